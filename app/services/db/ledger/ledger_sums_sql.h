#pragma once
// The statements that sum the posting rule's lines of every account of a company at once
// (ledger_sums_sql.cpp says how they are made and what they bind), and the range form's
// totals, which the month totals cache holds.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "services/db/ledger/ledger_balance.h"

namespace orvanta {

class SqliteDatabase;

class LedgerSumsSql {
  public:
    // Every account's stored opening and the sums of its lines before ?2 (as-on form), and with
    // `period` those from ?2 to ?3 too; one row an account, in code order.
    static const QString& statementFor(bool period);
    // The sums of the lines dated from ?3 (included) to ?2 (excluded), stored openings unread.
    static const QString& rangeStatement();
    // Whether some voucher of the company is dated from ?2 (included) to ?3 (excluded).
    static const QString& rangeProbe();
    // What the range statement gives for a range without vouchers.
    static const QHash<QString, LedgerMovement>& emptyRangeTotals();

    // The debits and credits of every account's lines dated from `fromDate` (included) to
    // `beforeDate` (excluded). RAISES DataError.
    static QHash<QString, LedgerMovement> rangeTotals(SqliteDatabase& db, const QString& companyId,
                                                      const QVariant& fromDate,
                                                      const QVariant& beforeDate);
};

}  // namespace orvanta
