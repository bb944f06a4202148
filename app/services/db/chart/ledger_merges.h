#pragma once
// One-time data migrations that bring an older company database's masters and books in line
// with the current chart of accounts. The schema upgrade runs them, inside its transaction;
// they write no sync_log rows.
namespace orvanta {

class SqliteDatabase;

class LedgerMerges {
public:
    // Retires the sales-return and purchase-return ledgers: each year-end closing journal's line
    // on a return ledger moves to the local and interstate sales (purchase) ledgers, split by
    // that year's credit-note (debit-note) taxable value; the return ledgers are then deleted
    // where no voucher and no opening balance needs them. Also gives the discount ledger its
    // current name. RAISES DataError.
    static void mergeReturnLedgers(SqliteDatabase& db);
    // Folds ACC_SALES_INTERSTATE into ACC_SALES_LOCAL and ACC_PURCHASE_INTERSTATE into
    // ACC_PURCHASE_LOCAL: opening balances added, every voucher column re-pointed, the
    // interstate rows deleted. RAISES DataError.
    static void mergeInterstateLedgers(SqliteDatabase& db);
    // Seeds every company's default groups and ledgers, then gives groups and ledgers that still
    // carry an earlier default name or place the current one. RAISES DataError.
    static void applyBusyStyleMasters(SqliteDatabase& db);
};

}  // namespace orvanta
