#include "services/reports/drill_filter.h"

namespace orvanta {

QString drillFilterText(DrillFilter filter) {
    switch (filter) {
        case DrillFilter::depositsBefore:
            return QStringLiteral("DrillFilter.depositsBefore");
        case DrillFilter::depositsWithin:
            return QStringLiteral("DrillFilter.depositsWithin");
        case DrillFilter::paymentsBefore:
            return QStringLiteral("DrillFilter.paymentsBefore");
        case DrillFilter::paymentsWithin:
            return QStringLiteral("DrillFilter.paymentsWithin");
    }
    return QString();
}

DrillFilter drillFilterOf(const BankTxnRow& row, const QString& from) {
    // The drill-down holds entries up to its To date only, so on or after From is within.
    const bool before = row.date < from;
    if (row.countsAsDeposit())
        return before ? DrillFilter::depositsBefore : DrillFilter::depositsWithin;
    return before ? DrillFilter::paymentsBefore : DrillFilter::paymentsWithin;
}

}  // namespace orvanta
