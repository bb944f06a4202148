#pragma once
// The company's PAN and TAN and the party's PAN that a bill keeps in its company and party
// snapshots. A stored bill's snapshot wins (even an empty text); else the company profile
// preferences, and for the party its ledger's pan_no.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

#include "utils/json.h"

namespace orvanta {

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
    // A stored snapshot value as an object: a non-empty text holding a JSON object; an empty
    // object for anything else. Never fails.
    static Json _decode(const QVariant& stored);
};

}  // namespace orvanta
