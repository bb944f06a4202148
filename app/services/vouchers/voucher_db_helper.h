#pragma once
// The voucher tables: bills with their item and charge lines, payments and receipts with their
// clearances, extra lines and TDS challans, journals with their entries, and contra vouchers.
// Line tables carry no company_id; they belong to a company through their header row.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/row_map.h"
#include "services/vouchers/bills/bill_wise_item.h"

namespace orvanta {

class SqliteDatabase;
class SqlTransaction;

class VoucherDbHelper {
  public:
    // The voucher tables and their indexes: VoucherSchema::create (services/db/voucher_schema.h).
    static void createVoucherTables(SqliteDatabase& db);
    // VoucherSchema::objectNames: the names of the thirteen objects, in creation order.
    static QStringList voucherObjectNames();

    // The database every voucher query runs on: the one handed over for the unit of work in
    // force, else that unit's company, else the selected company, else the in-memory database
    // (DatabaseHelper::helperDatabase). RAISES DataError when that database cannot be opened or
    // was closed under a running unit of work.
    static std::shared_ptr<SqliteDatabase> sharedDatabase();
    // sharedDatabase() for a write. RAISES DataError("Database not initialized") when that is
    // the shared in-memory database (no company in force), and as sharedDatabase().
    static std::shared_ptr<SqliteDatabase> saveDatabase();

    // ---- saves (voucher_saves.cpp): each one transaction with a sync_log "INSERT" row after
    // every row, under one batch id, on disk when it returns, then the company's sync request.
    // Each returns the new header's id. RAISES DataError before anything is written for "Database
    // not initialized", a company_id or voucher_date that is not text and a locked date (the lock
    // message); and for any database error, with nothing of the voucher kept.

    // A payment or receipt: the header to payment_voucher_master (its voucher_type decides the
    // lock test, "PAYMENT" when absent), then each clearance to payment_clearance_entries, each
    // extra line to payment_voucher_extra_lines and the TDS challan to tds_challans, every line
    // with payment_voucher_id = the new id.
    static qint64 insertPaymentVoucher(const std::vector<RowMap>& clearances,
                                       const std::vector<RowMap>& extraLines, const RowMap& header,
                                       const std::optional<RowMap>& tdsChallan = std::nullopt);
    // One contra_voucher_master row; lock test as "CONTRA". A taken voucher_no stores nothing.
    static qint64 insertContraVoucher(const RowMap& row);
    // A journal and its entries (journal_id filled in); lock test as "JOURNAL". With both
    // linkedMaster and linkedEntries, a second journal in the same transaction: linkedMaster
    // with tds_against_journal_id = the first journal's id, its entries, all their log rows
    // carrying linkedMaster's company_id. Returns the first journal's id.
    static qint64 insertJournalVoucher(
        const RowMap& header, const std::vector<RowMap>& entries,
        const std::optional<RowMap>& linkedMaster = std::nullopt,
        const std::optional<std::vector<RowMap>>& linkedEntries = std::nullopt);
    // The TDS a bill's automatic journal takes: `amount` to `ledgerCode` under `sectionCode`
    // on `baseAmount` (rupees).
    struct AutoTds {
        double amount = 0;
        QString ledgerCode;
        QString sectionCode;
        double baseAmount = 0;
    };
    // The automatic TDS journal of a bill inside the caller's open transaction and batch (no
    // lock test, no sync request): a journal_master row (tds_against_invoice_id = the invoice)
    // with a "DEBIT" entry to the party and a "CREDIT" entry to the TDS ledger of the amount,
    // the credit carrying tds_section_code, tds_base_amount and tds_party_code as every TDS
    // line does; each of the three logged. Returns the journal's id. RAISES DataError.
    static qint64 insertAutoTdsJournal(SqlTransaction& txn, qint64 invoiceId,
                                       const QString& batchId, const QString& companyId,
                                       const QString& narration, const QString& partyCode,
                                       const AutoTds& tds, const QString& voucherDate,
                                       const QString& voucherNo);

    // ---- queries --------------------------------------------------------------------------

    // The company's ledgers in GRP_CASH_IN_HAND and GRP_BANK_ACCOUNTS (not their sub-groups), by
    // group_code then name_en: banks before cash. RAISES DataError.
    static std::vector<QVariantMap> getBankCashAccounts(const QString& companyId);
    static std::vector<QVariantMap> getBankCashAccounts(SqliteDatabase& db,
                                                        const QString& companyId);
    // The first "PURCHASE" of the company with that supplier and bill number, cancelled ones
    // included; nothing when there is none. RAISES DataError.
    static std::optional<QVariantMap> findDuplicateVoucher(const QString& supplierCode,
                                                           const QString& companyId,
                                                           const QString& billNo);
    static std::optional<QVariantMap> findDuplicateVoucher(SqliteDatabase& db,
                                                           const QString& supplierCode,
                                                           const QString& companyId,
                                                           const QString& billNo);
    // `wanted` when no journal of the whole table has it, else the first free of wanted-2,
    // wanted-3, ... RAISES DataError.
    static QString uniqueJournalVoucherNo(SqliteDatabase& db, const QString& wanted);

    // A party's bill-wise items as of a date (default everything), by ref_date: its bills not
    // cancelled and dated up to the date ("PURCHASE" "DR" +1 and "DEBIT_NOTE" "CR" -1 for a
    // "PAYMENT", "SALE" and "CREDIT_NOTE" for any other type); its opening bills whatever their
    // date, with the stored side ("DR" when missing) and sign +1 when that side is "CR" on a
    // payment or "DR" on a receipt, but not those that settle another item; on a payment, its
    // journals with a party bill number that credit it ("DR" +1). Each a map of source, v_type,
    // ref_id, ref_no, ref_date, dr_cr, sign, original, adjusted (clearances of non-cancelled
    // vouchers up to the date, and the opening bills dated up to it that settle the item), tds
    // (TDS journals up to the date, and the opening bills up to it that settle the item as TDS)
    // and balance_due (original - adjusted - tds, never below 0).
    // RAISES DataError.
    static std::vector<QVariantMap> getBillWiseItems(
        const QString& partyCode, const QString& companyId, const QString& voucherType,
        const QString& asOnDate = QStringLiteral("9999-12-31"));

    // The same items, typed, of every party in `partyCodes` at once: one statement per source
    // (bills, opening bills, journals) whatever the number of parties, and for more than one
    // party the bills' clearances and TDS in one grouped pass each. Party by party in the order
    // of their codes, each party's items by ref_date, on one date bills before opening bills
    // before journals, each by id: getBillWiseItems' order, which is this list's map view.
    // With `inOrder` false they come as read, for a caller that only totals each party's.
    // RAISES DataError.
    static std::vector<BillWiseItem> billWiseItemsOf(SqliteDatabase& db,
                                                     const QStringList& partyCodes,
                                                     const QString& companyId,
                                                     const QString& voucherType,
                                                     const QString& asOnDate,
                                                     bool inOrder = true);
    // The same items as they are read (the order of `inOrder` false), each handed to `take`
    // as its row and never kept: for a caller that totals a whole group's items.
    // RAISES DataError.
    static void eachBillWiseRow(SqliteDatabase& db, const QStringList& partyCodes,
                                const QString& companyId, const QString& voucherType,
                                const QString& asOnDate,
                                const std::function<void(const BillWiseRow&)>& take);

    // The sum over the company's non-cancelled sale bills of their balance due as
    // getBillWiseItems gives it (every clearance and TDS journal, whatever its date), in one
    // statement. RAISES DataError.
    static double pendingSaleBalance(SqliteDatabase& db, const QString& companyId);

    // What a payment or receipt of the type can still settle, by ref_date (on one date: bills,
    // opening bills, journals, then on-account amounts, each kind by row id): the bill-wise items
    // with a balance due above 0.01 and the party's on-account clearances of non-cancelled
    // vouchers of the type whose rest after their uses (and the opening bills that settle
    // them) is above 0.01 (source "clearance"). Each a map
    // of source, ref_id, ref_no, ref_date, dr_cr, balance_due. dr_cr "DR" is an item the voucher
    // settles, "CR" one that offsets it: on a payment, opening bills and on-account amounts take
    // the opposite of their stored side (a missing side counting as "DR"), so a supplier's
    // opening bill is settled and an earlier advance offsets. RAISES DataError.
    static std::vector<QVariantMap> getOpenItemsForParty(const QString& partyCode,
                                                         const QString& companyId,
                                                         const QString& voucherType);
    static std::vector<QVariantMap> getOpenItemsForParty(SqliteDatabase& db,
                                                         const QString& partyCode,
                                                         const QString& companyId,
                                                         const QString& voucherType);

    // First in, first out over the items in order: stops once 0.01 or less is left; a "CR"
    // item takes its whole balance and adds it to what is left; any other takes the smaller of
    // its balance and what is left. Copies of the items reached, with allocated and selected
    // (true).
    static std::vector<QVariantMap> suggestFifoAllocation(const std::vector<QVariantMap>& openItems,
                                                          double amount);
    // The same rule in whole paise over (offsets, balance due) pairs, for a caller that keeps
    // its items parsed: the amount allocated to each item reached, in order; the items after
    // the last one given are not reached.
    struct FifoItem {
        bool offsets = false;  // a "CR" item
        qint64 balanceDue = 0;
    };
    static std::vector<qint64> suggestFifoPaise(const std::vector<FifoItem>& items, qint64 amount);
};

}  // namespace orvanta
