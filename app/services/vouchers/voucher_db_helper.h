#pragma once
// The voucher tables: bills with their item and charge lines, payments and receipts with their
// clearances, extra lines and TDS challans, journals with their entries, and contra vouchers.
// Line tables carry no company_id; they belong to a company through their header row.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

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

    // A party's bill-wise items as of a date (default everything), by ref_date: its bills not
    // cancelled and dated up to the date ("PURCHASE" "DR" +1 and "DEBIT_NOTE" "CR" -1 for a
    // "PAYMENT", "SALE" and "CREDIT_NOTE" for any other type); its opening bills whatever their
    // date, with the stored side ("DR" when missing) and sign +1 when that side is "CR" on a
    // payment or "DR" on a receipt; on a payment, its journals with a party bill number that
    // credit it ("DR" +1). Each a map of source, v_type, ref_id, ref_no, ref_date, dr_cr, sign,
    // original, adjusted (clearances of non-cancelled vouchers up to the date), tds (TDS
    // journals up to the date) and balance_due (original - adjusted - tds, never below 0).
    // RAISES DataError.
    static std::vector<QVariantMap> getBillWiseItems(
        const QString& partyCode, const QString& companyId, const QString& voucherType,
        const QString& asOnDate = QStringLiteral("9999-12-31"));

    // What a payment or receipt of the type can still settle, by ref_date: the bill-wise items
    // with a balance due above 0.01 and the party's on-account clearances of non-cancelled
    // vouchers of the type whose unadjusted rest is above 0.01 (source "clearance"). Each a map
    // of source, ref_id, ref_no, ref_date, dr_cr, balance_due. dr_cr "DR" is an item the voucher
    // settles, "CR" one that offsets it: on a payment, opening bills and on-account amounts take
    // the opposite of their stored side (a missing side counting as "DR"), so a supplier's
    // opening bill is settled and an earlier advance offsets. RAISES DataError.
    static std::vector<QVariantMap> getOpenItemsForParty(const QString& partyCode,
                                                         const QString& companyId,
                                                         const QString& voucherType);

    // First in, first out over the items in order: stops once 0.01 or less is left; a "CR"
    // item takes its whole balance and adds it to what is left; any other takes the smaller of
    // its balance and what is left. Copies of the items reached, with allocated and selected
    // (true).
    static std::vector<QVariantMap> suggestFifoAllocation(const std::vector<QVariantMap>& openItems,
                                                          double amount);
};

}  // namespace orvanta
