#pragma once
// Which uncleared bank-side entries a bank reconciliation drill-down lists: deposits or
// payments, dated before the period's From date or within the period.
#include <QtCore/QString>

#include "services/reports/bank_txn_row.h"

namespace orvanta {

enum class DrillFilter { depositsBefore, depositsWithin, paymentsBefore, paymentsWithin };

// "DrillFilter." and the value's name ("DrillFilter.depositsBefore").
QString drillFilterText(DrillFilter filter);

// The filter a row shows under: a deposit by BankTxnRow::countsAsDeposit (its deposit flag, or
// without one a receipt), otherwise a payment; before when its date sorts before `from`, else
// within. Both dates are yyyy-mm-dd and compare as text.
DrillFilter drillFilterOf(const BankTxnRow& row, const QString& from);

}  // namespace orvanta
