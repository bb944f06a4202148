#pragma once
// The voucher tables: bills with their item and charge lines, payments and receipts with their
// clearances, extra lines and TDS challans, journals with their entries, and contra vouchers.
// Line tables carry no company_id; they belong to a company through their header row.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace orvanta {

class SqliteDatabase;

class VoucherDbHelper {
public:
    // Runs the thirteen statements, each after the one before: invoice_master,
    // idx_invoice_master_lookup, invoice_item_entries, invoice_extra_charges,
    // idx_invoice_extra_charges_invoice, payment_voucher_master, idx_payment_voucher_lookup,
    // payment_clearance_entries, payment_voucher_extra_lines (if missing), tds_challans (if
    // missing), journal_master, journal_entries, contra_voucher_master. Opens no transaction of
    // its own. RAISES DataError at the first statement that fails (a plain CREATE of a name that
    // exists); the statements after it do not run.
    static void createVoucherTables(SqliteDatabase& db);
    // The names of the thirteen objects, in creation order.
    static QStringList voucherObjectNames();

    // The database every voucher query runs on: the one handed over for the unit of work in
    // force, else that unit's company, else the selected company, else the in-memory database
    // (DatabaseHelper::helperDatabase). RAISES DataError when that database cannot be opened or
    // was closed under a running unit of work.
    static std::shared_ptr<SqliteDatabase> sharedDatabase();
};

}  // namespace orvanta
