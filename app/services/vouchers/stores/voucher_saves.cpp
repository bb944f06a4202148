// The saves of payments, receipts, contras and journals, and the queries the voucher screens
// ask while a voucher is entered.
#include <QtCore/QStringList>

#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/vouchers/journal_balance.h"
#include "services/vouchers/stores/bank_voucher_store.h"
#include "services/vouchers/stores/dc_voucher_store.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_save.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const QString kJournalMaster = QStringLiteral("journal_master");
const QString kJournalEntries = QStringLiteral("journal_entries");

}  // namespace

qint64 VoucherDbHelper::insertPaymentVoucher(const std::vector<RowMap>& clearances,
                                             const std::vector<RowMap>& extraLines,
                                             const RowMap& header,
                                             const std::optional<RowMap>& tdsChallan) {
    const QVariant type = header.value(QStringLiteral("voucher_type"));
    // The type falls back to PAYMENT only for the VoucherSave; the header is passed on to the
    // store unchanged.
    VoucherSave save(header.value(QStringLiteral("company_id")),
                     header.value(QStringLiteral("voucher_date")),
                     type.isValid() ? type.toString() : QStringLiteral("PAYMENT"));
    const qint64 id =
        BankVoucherStore::write(save, BankVoucher{header, clearances, extraLines, tdsChallan});
    save.commit();
    return id;
}

// A contra is a single row, so one logged insert is the entire voucher.
qint64 VoucherDbHelper::insertContraVoucher(const RowMap& row) {
    VoucherSave save(row.value(QStringLiteral("company_id")),
                     row.value(QStringLiteral("voucher_date")), QStringLiteral("CONTRA"));
    const qint64 id = save.insertLogged(QStringLiteral("contra_voucher_master"), row);
    save.commit();
    return id;
}

qint64 VoucherDbHelper::insertJournalVoucher(
    const RowMap& header, const std::vector<RowMap>& entries,
    const std::optional<RowMap>& linkedMaster,
    const std::optional<std::vector<RowMap>>& linkedEntries) {
    // Checked before the VoucherSave is created, so an unbalanced journal starts no save.
    journal_balance::require(entries);
    // The linked journal must balance by itself; a difference in one journal cannot be made up by
    // the other. It takes part only when both its header and its entries are given.
    if (linkedMaster && linkedEntries) journal_balance::require(*linkedEntries);
    VoucherSave save(header.value(QStringLiteral("company_id")),
                     header.value(QStringLiteral("voucher_date")), QStringLiteral("JOURNAL"));
    JournalVoucher journal{header, entries, std::nullopt};
    if (linkedMaster && linkedEntries) journal.tds = LinkedTdsJournal{*linkedMaster, *linkedEntries};
    // Both journals go through one VoucherSave, so the single commit below covers the main journal
    // and its linked one.
    const qint64 id = DcVoucherStore::write(save, journal);
    save.commit();
    return id;
}

// Works inside the caller's transaction and does not commit, so the caller decides whether the
// journal stays. It writes one master row and two entries of equal amount: a TDS of 500 debits the
// party 500 and credits the TDS ledger 500.
qint64 VoucherDbHelper::insertAutoTdsJournal(SqlTransaction& txn, qint64 invoiceId,
                                             const QString& batchId, const QString& companyId,
                                             const QString& narration, const QString& partyCode,
                                             const AutoTds& tds, const QString& voucherDate,
                                             const QString& voucherNo) {
    SqliteDatabase& db = txn.database();
    // Pairs every insert with its log entry under the caller's batch. A row added here without
    // going through this helper would be stored but missing from the sync log.
    const auto logged = [&](const QString& table, const RowMap& row) {
        const qint64 id = VoucherSave::insertRow(db, table, row);
        SyncLogHelper::logEntry(txn, batchId, companyId, QStringLiteral("INSERT"), table, id);
        return id;
    };
    // The master goes first because both entries need its id. Its tds_against_invoice_id is what
    // ItemBillStore::read later finds the journal by.
    const qint64 journalId =
        logged(kJournalMaster, {{QStringLiteral("company_id"), companyId},
                                {QStringLiteral("voucher_no"), voucherNo},
                                {QStringLiteral("voucher_date"), voucherDate},
                                {QStringLiteral("narration"), narration},
                                {QStringLiteral("is_cancelled"), 0},
                                {QStringLiteral("tds_against_invoice_id"), invoiceId}});
    // Both entries take the amount from the same place, which keeps the journal balanced by
    // construction.
    const auto entry = [&](const QString& account, const char* type) {
        return RowMap{{QStringLiteral("journal_id"), journalId},
                      {QStringLiteral("account_code"), account},
                      {QStringLiteral("entry_type"), QString::fromLatin1(type)},
                      {QStringLiteral("amount"), tds.amount}};
    };
    logged(kJournalEntries, entry(partyCode, "DEBIT"));
    // Only the credit entry gets the section, the base and the party. ItemBillStore::read looks
    // for the CREDIT entry to get the section and base back, so these columns must stay on this
    // side.
    RowMap credit = entry(tds.ledgerCode, "CREDIT");
    credit.insert(QStringLiteral("tds_section_code"), tds.sectionCode);
    // The base is rounded to two decimals here, while the amount is stored as the caller gave it.
    credit.insert(QStringLiteral("tds_base_amount"), money::round(tds.baseAmount, 2));
    credit.insert(QStringLiteral("tds_party_code"), partyCode);
    logged(kJournalEntries, credit);
    return journalId;
}

std::vector<QVariantMap> VoucherDbHelper::getBankCashAccounts(const QString& companyId) {
    return getBankCashAccounts(*sharedDatabase(), companyId);
}

std::vector<QVariantMap> VoucherDbHelper::getBankCashAccounts(SqliteDatabase& db,
                                                              const QString& companyId) {
    // Sorting by group code puts the bank accounts ahead of cash in hand, since GRP_BANK_ACCOUNTS
    // comes first alphabetically; names order the ledgers within each group.
    return db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? "
                                   "AND group_code IN ('GRP_CASH_IN_HAND', 'GRP_BANK_ACCOUNTS') "
                                   "ORDER BY group_code ASC, name_en ASC"),
                    {companyId});
}

std::optional<QVariantMap> VoucherDbHelper::findDuplicateVoucher(const QString& supplierCode,
                                                                 const QString& companyId,
                                                                 const QString& billNo) {
    return findDuplicateVoucher(*sharedDatabase(), supplierCode, companyId, billNo);
}

std::optional<QVariantMap> VoucherDbHelper::findDuplicateVoucher(SqliteDatabase& db,
                                                                 const QString& supplierCode,
                                                                 const QString& companyId,
                                                                 const QString& billNo) {
    // The number is matched per supplier, so two suppliers may use the same bill number without a
    // hit. Of several matches the lowest id is returned. The company is bound first, although the
    // parameters of this method begin with the supplier.
    const auto rows = db.query(
        QStringLiteral("SELECT * FROM invoice_master WHERE company_id = ? AND voucher_type = "
                       "'PURCHASE' AND account_code = ? AND invoice_no = ? ORDER BY id LIMIT 1"),
        {companyId, supplierCode, billNo});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// The search covers all of journal_master without regard to company. Nothing is reserved by it, so
// the number should be used in the same transaction, as ItemBillStore::save does.
QString VoucherDbHelper::uniqueJournalVoucherNo(SqliteDatabase& db, const QString& wanted) {
    const auto taken = [&db](const QString& no) {
        return db
            .scalar(QStringLiteral("SELECT 1 FROM journal_master WHERE voucher_no = ? LIMIT 1"),
                    {no})
            .has_value();
    };
    if (!taken(wanted)) return wanted;
    // Counting starts at 2 because the wanted number itself is the first. With JV-5 and JV-5-2
    // taken, the result is JV-5-3. The loop has no limit but ends at the first gap.
    for (int n = 2;; ++n) {
        const QString candidate = wanted + QLatin1Char('-') + QString::number(n);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace orvanta
