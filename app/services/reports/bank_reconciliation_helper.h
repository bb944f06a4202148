#pragma once
// The data of the bank reconciliation: the bank-side entries of one bank ledger up to a date
// (payments and receipts with their extra lines, uncleared cheques of the account's opening,
// contras), the date each entry cleared in the bank, and the balance as per bank. Contras count
// as cleared on their own date. Clearing writes single statements without sync_log rows.
// Every date is yyyy-mm-dd text. All operations read the database of the ledger engine
// (LedgerReportHelper::_requireDb) and RAISE DataError.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <vector>

#include "services/reports/bank_recon_categorized_entries.h"
#include "services/reports/bank_recon_summary.h"
#include "services/reports/bank_txn_row.h"

namespace orvanta {

class SqliteDatabase;

class BankReconciliationHelper {
public:
    // The company's ledgers in GRP_BANK_ACCOUNTS itself (not its sub-groups), all columns, by
    // name_en.
    static std::vector<QVariantMap> getBankLedgers(const QString& companyId);
    static std::vector<QVariantMap> getBankLedgers(SqliteDatabase& db, const QString& companyId);
    // The bank-side rows of the non-cancelled payments and receipts on the bank dated up to
    // toIso, with their clearing dates, by date, voucher id, source table and source id.
    static std::vector<BankTxnRow> voucherRows(const QString& bankCode, const QString& companyId,
                                               const QString& toIso);
    // Every bank-side row up to toIso without a clearing date (a clearing after toIso counts
    // as cleared); by date, and within a date payments and receipts before opening items.
    static std::vector<BankTxnRow> getUnclearedEntries(const QString& bankCode,
                                                       const QString& companyId,
                                                       const QString& toIso);
    // The same with the uncleared rows of one payment or receipt merged into one entry (their
    // total, the rows in `lines`) at the place of its first row.
    static std::vector<BankTxnRow> getUnclearedVoucherEntries(const QString& bankCode,
                                                              const QString& companyId,
                                                              const QString& toIso);
    static BankReconSummary getSummary(const QString& bankCode, const QString& companyId,
                                       const QString& fromIso, const QString& toIso);
    static BankReconSummary getSummary(SqliteDatabase& db, const QString& bankCode,
                                       const QString& companyId, const QString& fromIso,
                                       const QString& toIso);
    static BankReconCategorizedEntries getCategorizedUnclearedEntries(const QString& bankCode,
                                                                      const QString& companyId,
                                                                      const QString& fromIso,
                                                                      const QString& toIso);

    // getSummary and getCategorizedUnclearedEntries of the same bank and dates from one read
    // of the uncleared rows (the print reads both).
    struct Reconciliation {
        BankReconSummary summary;
        BankReconCategorizedEntries entries;
    };
    static Reconciliation getReconciliation(const QString& bankCode, const QString& companyId,
                                            const QString& fromIso, const QString& toIso);
    static Reconciliation getReconciliation(SqliteDatabase& db, const QString& bankCode,
                                            const QString& companyId, const QString& fromIso,
                                            const QString& toIso);

    // Clears the row, or each of its merged lines one after another, on clrIso.
    static void setClearedForRow(const QString& bankCode, const QString& clrIso,
                                 const QString& companyId, const BankTxnRow& row);
    // Writes (replaces) one clearing date; for an opening item on the item itself.
    static void setClearedDate(const QString& bankCode, const QString& clrIso,
                               const QString& companyId, qint64 srcId, const QString& srcTable);
    // Removes one clearing date; nothing changes when there is none.
    static void unsetClearedDate(const QString& bankCode, const QString& companyId, qint64 srcId,
                                 const QString& srcTable);

    // One clearing of a set: the row (or its merged lines) clears on clrIso.
    struct Clearing {
        QString clrIso;
        BankTxnRow row;
    };
    // Every clearing by setClearedForRow, all in one transaction: when one write fails, none of
    // them stays. RAISES DataError with the failing write's message.
    static void setClearedAll(const QString& bankCode, const QString& companyId,
                              const std::vector<Clearing>& clearings);
    // Removes the clearing dates of the rows (or their merged lines), all in one transaction.
    // RAISES DataError; nothing is removed then.
    static void unsetClearedAll(const QString& bankCode, const QString& companyId,
                                const std::vector<BankTxnRow>& rows);

private:
    static std::vector<BankTxnRow> _paymentReceiptRows(SqliteDatabase& db, const QString& bankCode,
                                                       const QString& companyId,
                                                       const QString& toIso);
    static std::vector<BankTxnRow> _openingBankItemRows(SqliteDatabase& db,
                                                        const QString& bankCode,
                                                        const QString& companyId,
                                                        const QString& toIso);
    static std::vector<BankTxnRow> _contraRows(SqliteDatabase& db, const QString& bankCode,
                                               const QString& companyId, const QString& toIso);
    static std::vector<BankTxnRow> _allBankRows(SqliteDatabase& db, const QString& bankCode,
                                                const QString& companyId, const QString& toIso);
    // _paymentReceiptRows and _allBankRows without the cleared rows (the same rows, in the
    // same order, as filtering theirs).
    static std::vector<BankTxnRow> _unclearedPaymentReceiptRows(SqliteDatabase& db,
                                                                const QString& bankCode,
                                                                const QString& companyId,
                                                                const QString& toIso);
    static std::vector<BankTxnRow> _unclearedBankRows(SqliteDatabase& db, const QString& bankCode,
                                                      const QString& companyId,
                                                      const QString& toIso);
    // The summary of uncleared rows in _unclearedBankRows' order.
    static BankReconSummary _summaryOf(SqliteDatabase& db, const QString& bankCode,
                                       const QString& companyId, const QString& fromIso,
                                       const QString& toIso,
                                       const std::vector<BankTxnRow>& uncleared);
    // getUnclearedVoucherEntries' merging of uncleared rows.
    static std::vector<BankTxnRow> _merged(std::vector<BankTxnRow> uncleared);
    static BankReconCategorizedEntries _categorized(std::vector<BankTxnRow> merged,
                                                    const QString& fromIso);
    // The stored opening plus the lines dated 2000-01-01 to toIso.
    static double _bookBalance(SqliteDatabase& db, const QString& bankCode,
                               const QString& companyId, const QString& toIso);
    static double _ledgerOwnOpeningBalance(SqliteDatabase& db, const QString& bankCode,
                                           const QString& companyId);
};

}  // namespace orvanta
