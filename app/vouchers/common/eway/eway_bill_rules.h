#pragma once
// The e-way bill rules a sale bill and a debit note share: the limits by state from the limits
// file, when a bill needs an e-way bill or is offered one, the number the portal issues, and the
// logged update that stores it on a saved bill.
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanta {

struct EwayBillLimits {
    // Within the state: 100000 for eight states, 50000 elsewhere.
    QMap<QString, double> intraState = builtInIntraState();
    QMap<QString, double> interState;  // 50000 for every state

    static QMap<QString, double> builtInIntraState();
    static constexpr double kDefaultLimit = 50000;

    double intraLimit(const QString& ownStateCode) const {
        return intraState.value(ownStateCode, kDefaultLimit);
    }
    double interLimit(const QString& ownStateCode) const {
        return interState.value(ownStateCode, kDefaultLimit);
    }

    // The limits file ("assets/data/eway_bill_state_thresholds.csv" through the data store):
    // the first line skipped, blank lines and lines of fewer than three fields too; field 1 the
    // code, field 3 the limit within the state, field 4 the limit to other states; a field that
    // reads as no number is left out. None when no limit within a state was read (both maps
    // then stay as built in). RAISES DataError when the file cannot be read.
    static std::optional<EwayBillLimits> readFile();

    // Both limits are looked up by the own state code (where the goods leave from); the
    // comparisons are strict and in whole paise. Mandatory: GST applies, a total above 0 and
    // above the limit of its kind.
    bool mandatory(bool gstApplies, qint64 totalPaise, bool interState,
                   const QString& ownStateCode) const;
    // The sections show: GST applies, a total above 0, and an inter-state bill or one above the
    // limit within the state.
    bool required(bool gstApplies, qint64 totalPaise, bool interState,
                  const QString& ownStateCode) const;
};

class SqliteDatabase;

namespace EwayBillNumber {
// Exactly 12 decimal digits.
bool isTwelveDigits(const QString& text);
// Every decimal digit of a pasted text, in order.
QString digitsOf(const QString& text);
// One bound UPDATE of the bill's number and date (NULL for an invalid QVariant) with its
// sync_log "UPDATE" row, in one transaction on `db`. RAISES DataError (also when no bill has
// the id).
void store(SqliteDatabase& db, const QString& companyId, qint64 invoiceId, const QVariant& number,
           const QVariant& date);
}  // namespace EwayBillNumber

}  // namespace orvanta
