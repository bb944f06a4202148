/*
 * Handles the deposit of deducted tax: what a ledger owes and has paid for a month, when it falls
 * due, what lateness costs, and the challan details of the payment. The two sums take the same
 * ledger and month, so they can be set against each other. lateInterest builds on dueDate, and the
 * validity checks on the shared patterns. The only write is updateChallanDetails, which commits
 * the change together with its sync log before it asks for a cloud sync.
 */
#include "tds_payment_helper.h"

#include <QtCore/QStringList>

#include "services/cloud/drive_sync_service.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "utils/money.h"

namespace orvanta {

namespace {

constexpr double kInterestPerMonth = 0.015;

// SUM over no rows yields a null, not 0, so the null is turned into 0 here.
double sumOf(SqliteDatabase& db, const QString& sql, const QVariantList& args) {
    const auto v = db.scalar(sql, args);
    return v && !v->isNull() ? v->toDouble() : 0.0;
}

}  // namespace

// Only credits count, so a deposit debited to the ledger does not lower the figure. The month must
// be zero-padded like strftime's result: "2025-05" matches, "2025-5" finds nothing.
double TdsPaymentHelper::deductedInMonth(SqliteDatabase& db, const QString& companyId,
                                         const QString& tdsLedgerCode, const QString& tdsMonth) {
    return sumOf(db,
                 QStringLiteral("SELECT SUM(e.amount) FROM journal_entries e "
                                "JOIN journal_master m ON m.id = e.journal_id "
                                "WHERE e.account_code = ? AND e.entry_type = 'CREDIT' "
                                "AND m.company_id = ? AND m.is_cancelled = 0 "
                                "AND strftime('%Y-%m', m.voucher_date) = ?"),
                 {tdsLedgerCode, companyId, tdsMonth});
}

// tds_month is the month the tax was deducted in, not the month of payment. Interest is left out,
// as it does not reduce the tax owed.
double TdsPaymentHelper::paidForMonth(SqliteDatabase& db, const QString& companyId,
                                      const QString& tdsLedgerCode, const QString& tdsMonth) {
    return sumOf(db,
                 QStringLiteral("SELECT SUM(c.tds_amount) FROM tds_challans c "
                                "JOIN payment_voucher_master p ON p.id = c.payment_voucher_id "
                                "WHERE c.company_id = ? AND c.tds_ledger_code = ? "
                                "AND c.tds_month = ? AND p.is_cancelled = 0"),
                 {companyId, tdsLedgerCode, tdsMonth});
}

QDate TdsPaymentHelper::dueDate(int year, int month) {
    if (month == 3) return QDate(year, 4, 30);
    // Starting from the 1st keeps addMonths from shortening a day such as the 31st: May 2025 goes
    // to 1 June, and six days more give 7 June.
    return QDate(year, month, 1).addMonths(1).addDays(6);
}

double TdsPaymentHelper::lateInterest(int tdsMonth, int tdsYear, const QDateTime& paymentDate,
                                      double amount) {
    if (money::toPaise(amount) <= 0) return 0.0;
    const QDate paid = paymentDate.date();
    if (paid <= dueDate(tdsYear, tdsMonth)) return 0.0;
    // Tax of May 2025 paid on 10 June counts 6 - 5 + 1 = 2 months, so 12345 costs 370.35, raised
    // to 371. Across a year end, December 2025 paid on 10 January 2026 gives 12 + 1 - 12 + 1 = 2.
    // The due date lies in a later month than the deduction, so a late payment counts at least 2.
    const int months = (paid.year() - tdsYear) * 12 + paid.month() - tdsMonth + 1;
    return money::fromPaise(money::paiseUpToRupee(amount * kInterestPerMonth * months));
}

const QRegularExpression& TdsPaymentHelper::challanNoRegex() {
    static const QRegularExpression re(QStringLiteral("^[0-9]{5}$"));
    return re;
}

const QRegularExpression& TdsPaymentHelper::bsrRegex() {
    static const QRegularExpression re(QStringLiteral("^[0-9]{7}$"));
    return re;
}

// Trims only for the test. updateChallanDetails stores its texts as given, so a caller that
// accepts padded input must trim it before saving.
bool TdsPaymentHelper::isValidChallanNo(const QString& text) {
    return challanNoRegex().match(text.trimmed()).hasMatch();
}

bool TdsPaymentHelper::isValidBsr(const QString& text) {
    return bsrRegex().match(text.trimmed()).hasMatch();
}

// Ordering by id makes the choice steady when a payment has several challan rows: the lowest id is
// returned.
std::optional<QVariantMap> TdsPaymentHelper::challanForPayment(SqliteDatabase& db,
                                                               qint64 paymentVoucherId) {
    const auto rows = db.query(
        QStringLiteral("SELECT id, company_id, payment_voucher_id, tds_ledger_code, tds_month, "
                       "tds_amount, interest_amount, bsr_code, challan_no, challan_date "
                       "FROM tds_challans WHERE payment_voucher_id = ? ORDER BY id LIMIT 1"),
        {paymentVoucherId});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

int TdsPaymentHelper::updateChallanDetails(SqliteDatabase& db, const QString& bsrCode,
                                           const QString& challanDate, const QString& challanNo,
                                           qint64 paymentVoucherId) {
    // Logged like a save, so that the cloud copy (and a restore from it) keeps the details the
    // quarterly TDS return needs.
    const QString batch = SyncLogHelper::newBatchId();
    // Immediate mode takes the write lock before the rows are read, so no other connection can
    // change them between this read and the update, and the log names the rows that were updated.
    SqlTransaction txn(db, TransactionMode::Immediate);
    const auto rows = db.query(QStringLiteral("SELECT id, company_id FROM tds_challans "
                                              "WHERE payment_voucher_id = ? ORDER BY id"),
                               {paymentVoucherId});
    // Nothing has been written yet, so leaving without a commit loses nothing.
    if (rows.empty()) return 0;
    const int changed = db.execute(QStringLiteral("UPDATE tds_challans SET bsr_code = ?, "
                                                  "challan_no = ?, challan_date = ? "
                                                  "WHERE payment_voucher_id = ?"),
                                   {bsrCode, challanNo, challanDate, paymentVoucherId});
    QStringList companies;
    for (const QVariantMap& r : rows) {
        const QString company = r.value(QStringLiteral("company_id")).toString();
        // Logged through the same transaction, so an update cannot be kept without its log entry,
        // or the reverse.
        SyncLogHelper::logEntry(txn, batch, company, QStringLiteral("UPDATE"),
                                QStringLiteral("tds_challans"),
                                r.value(QStringLiteral("id")).toLongLong());
        if (!companies.contains(company)) companies << company;
    }
    // The sync is asked for only after the commit, so it cannot run ahead of the saved rows, and a
    // failure before this point schedules nothing. Each company is asked for once, however many
    // rows it has.
    txn.commit();
    for (const QString& company : companies) DriveSyncService::instance().scheduleSync(company);
    return changed;
}

}  // namespace orvanta
