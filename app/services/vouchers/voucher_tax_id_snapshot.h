#pragma once
// The company's PAN and TAN and the party's PAN that a bill keeps in its company and party
// snapshots. A stored bill's snapshot wins (even an empty text); else the company profile
// preferences, and for the party its ledger's pan_no.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QtCore/QStringList>

#include <optional>
#include <utility>
#include <vector>

#include "utils/json.h"

namespace orvanta {

class PreferenceStore;
class SqliteDatabase;

struct VoucherTaxIdSnapshot {
    QString companyPan;
    QString companyTan;
    QString partyPan;

    // The three identifiers for the bill `invoiceId` (none for a new bill) of `companyId` with
    // the party ledger `partyCode`, read from the database in force and the preferences:
    //   company PAN / TAN: the company snapshot's "pan" / "tan" when present and not null, else
    //     the preference "<companyId>_pan" / "<companyId>_tan", else empty;
    //   party PAN: the party snapshot's "pan" when present and not null; else, only when the
    //     snapshot has no "pan" key and `partyCode` is not empty, the ledger's pan_no; else
    //     empty.
    // RAISES DataError when a query fails.
    static VoucherTaxIdSnapshot load(const QString& companyId, std::optional<qint64> invoiceId,
                                     const QString& partyCode);
    // The same from `db` and `prefs`.
    static VoucherTaxIdSnapshot load(SqliteDatabase& db, const PreferenceStore& prefs,
                                     const QString& companyId, std::optional<qint64> invoiceId,
                                     const QString& partyCode);
    // A stored snapshot value as an object: a non-empty text holding a JSON object; an empty
    // object for anything else. Never fails.
    static Json _decode(const QVariant& stored);
};

// The letterhead a bill was made with, as its company snapshot keeps it.
struct BillLetterhead {
    QString name;
    QString address;
    QString gstin;
    QString msme;
    QString phone;
    QString email;
    std::optional<QString> logoPath;
    QString upiId;
    std::vector<std::pair<QString, QString>> bankDetails;
    QStringList termsAndConditions;

    // The snapshot object of the letterhead with the company's PAN and TAN of `ids`, keys in
    // their stored order; a bill kind's own keys (`ownKeys`) stand right after "name".
    Json snapshot(const VoucherTaxIdSnapshot& ids, const Json& ownKeys = Json::object()) const;
    // The letterhead address of a company profile: the street, then area and district joined by
    // ", " (the district left out when the area already names it, no case, after trimming),
    // ", " and the state, then "-" and the PIN code; blank parts and lines left out, lines
    // joined by a line feed.
    static QString joinAddress(const QString& street, const QString& area, const QString& district,
                           const QString& state, const QString& pincode);
    // Without blanks between keys and values (the bill-series use check searches this text).
    static QString compactText(const Json& object);
};

}  // namespace orvanta
