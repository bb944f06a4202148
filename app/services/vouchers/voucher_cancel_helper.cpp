/*
 * Cancels a saved voucher by flag, inside one transaction that also adjusts the rows depending on
 * it. cancelVoucher runs the questions and checks, then hands over to _setCancelled, which does
 * the writing. Both call usedByLater: the first to refuse early, the second to decide under the
 * write lock. Errors travel as DataError up to cancelVoucher, which turns them into a notice and a
 * false result.
 */
#include "voucher_cancel_helper.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "services/cloud/drive_sync_service.h"
#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "services/vouchers/voucher_nav_helper.h"

namespace orvanta {

namespace {

void showFailure(VoucherDialogs& dialogs, const QString& error,
                 const char* debugPrefix = "Error setting is_cancelled: ") {
    // Logged before the screen test, so the error is still recorded when the screen has gone.
    qDebug().noquote() << QString::fromLatin1(debugPrefix) + error;
    if (dialogs.isShown())
        dialogs.showMessage(
            AppStrings::template_(QStringLiteral("vcancel_something_wrong_template"),
                                  {{QStringLiteral("error"), error}}),
            false);
}

}  // namespace

// Looks for a live voucher with a clearance entry whose against_clearance_id is one of this
// voucher's own entries. If voucher 5 owns entry 12 and live voucher 9 has an entry against 12,
// the message names voucher 9; once 9 is cancelled, 5 is free again. The v.id <> ? test keeps a
// voucher from blocking itself.
std::optional<QString> VoucherCancelHelper::usedByLater(SqliteDatabase& db, const QString& table,
                                                        qint64 voucherId) {
    if (table != QLatin1String("payment_voucher_master")) return std::nullopt;
    const auto later = db.query(
        QStringLiteral("SELECT v.voucher_no FROM payment_clearance_entries c "
                       "JOIN payment_voucher_master v ON v.id = c.payment_voucher_id "
                       "WHERE v.is_cancelled = 0 AND v.id <> ? AND c.against_clearance_id IN "
                       "(SELECT id FROM payment_clearance_entries WHERE payment_voucher_id = ?) "
                       "ORDER BY v.voucher_date, v.id LIMIT 1"),
        {voucherId, voucherId});
    if (later.empty()) return std::nullopt;
    return AppStrings::template_(QStringLiteral("vcancel_advance_used_template"),
                                 {{QStringLiteral("voucher"),
                                   later.front().value(QStringLiteral("voucher_no")).toString()}});
}

void VoucherCancelHelper::_setCancelled(SqliteDatabase& db, const QString& companyId,
                                        const QString& table, qint64 voucherId) {
    // Tested here as well because the table name becomes part of the SQL text, where it cannot be
    // a bound parameter, and this method can be called without cancelVoucher.
    if (!VoucherNavHelper::isVoucherTable(table))
        throw DataError(QStringLiteral("not a voucher table: ") + table);
    const QString batch = SyncLogHelper::newBatchId();
    const QString update = QStringLiteral("UPDATE ") + quoteIdentifier(table) +
                           QStringLiteral(" SET is_cancelled = 1 WHERE id = ?");
    // Immediate mode takes SQLite's write lock at the start, so no other connection can add a
    // settling voucher between the check below and the update.
    SqlTransaction txn(db, TransactionMode::Immediate);
    // Cancelled, the advance would leave the later voucher's settlement standing on nothing.
    if (const auto used = usedByLater(db, table, voucherId)) throw DataError(*used);
    // The update does not filter on is_cancelled, so a count of 0 means the id is missing, not
    // that the voucher was cancelled before. Throwing leaves before the commit.
    if (db.execute(update, {voucherId}) == 0)
        throw DataError(QStringLiteral("no voucher with id ") + QString::number(voucherId));
    SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("UPDATE"), table, voucherId);

    // The TDS journal of a bill or of a journal bill goes with it.
    QString link;
    if (table == QLatin1String("invoice_master")) link = QStringLiteral("tds_against_invoice_id");
    if (table == QLatin1String("journal_master")) link = QStringLiteral("tds_against_journal_id");
    // An empty link means the table has no TDS journals to follow. For bill 7 the query finds live
    // journals with tds_against_invoice_id = 7; those already cancelled are left out and get no
    // second log row. Only this one level is followed, not journals linked to the ones found.
    if (!link.isEmpty()) {
        const auto linked = db.query(QStringLiteral("SELECT id FROM journal_master WHERE ") + link +
                                         QStringLiteral(" = ? AND is_cancelled = 0 ORDER BY id"),
                                     {voucherId});
        const QString journals = QStringLiteral("journal_master");
        for (const QVariantMap& row : linked) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            db.execute(QStringLiteral("UPDATE journal_master SET is_cancelled = 1 WHERE id = ?"),
                       {id});
            SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("UPDATE"), journals, id);
        }
    }
    // What a deleted year's voucher settled of this bill, journal bill or advance was carried
    // as an opening bill that settles it; with the item cancelled it stands on account again,
    // as the party's ledger still has it.
    QString settled;
    // Each condition holds exactly one placeholder, filled by voucherId after companyId in the
    // query below. For a payment voucher settles_id holds a clearance entry's id, not the
    // voucher's, hence the subselect.
    if (table == QLatin1String("invoice_master"))
        settled = QStringLiteral("settles_kind IN ('invoice', 'invoice_tds') AND settles_id = ?");
    else if (table == QLatin1String("journal_master"))
        settled = QStringLiteral("settles_kind IN ('journal', 'journal_tds') AND settles_id = ?");
    else if (table == QLatin1String("payment_voucher_master"))
        settled = QStringLiteral("settles_kind = 'clearance' AND settles_id IN (SELECT id FROM "
                                 "payment_clearance_entries WHERE payment_voucher_id = ?)");
    if (!settled.isEmpty()) {
        const QString openings = QStringLiteral("opening_balance_bills");
        for (const QVariantMap& row :
             db.query(QStringLiteral("SELECT id FROM opening_balance_bills WHERE company_id = ? "
                                     "AND ") +
                          settled + QStringLiteral(" ORDER BY id"),
                      {companyId, voucherId})) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // Kind and id are cleared together, since settles_id has a meaning only along with its
            // kind.
            db.execute(QStringLiteral("UPDATE opening_balance_bills SET settles_kind = NULL, "
                                      "settles_id = NULL WHERE id = ?"),
                       {id});
            SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("UPDATE"), openings, id);
        }
    }
    // The sync request follows the commit, so it is made only for a cancellation that is stored;
    // any throw above skips both.
    txn.commit();
    DriveSyncService::instance().scheduleSync(companyId);
}

// The strings are taken by value because the coroutine outlives the call's temporaries while it
// waits on a dialog. dialogs is a reference, so the caller must keep it alive until the task ends.
QCoro::Task<bool> VoucherCancelHelper::cancelVoucher(QString companyId, VoucherDialogs& dialogs,
                                                     bool hasEwayBill, QString table,
                                                     QString voucherDate, qint64 voucherId,
                                                     QString voucherType) {
    if (!dialogs.isShown()) co_return false;
    if (!VoucherNavHelper::isVoucherTable(table)) {
        showFailure(dialogs, QStringLiteral("not a voucher table: ") + table);
        co_return false;
    }
    if (hasEwayBill) {
        const bool cancelledOnPortal = co_await dialogs.askEwayBillCancelled();
        // The screen may have closed while the question was open, so it is tested again after the
        // wait.
        if (!cancelledOnPortal || !dialogs.isShown()) co_return false;
    }
    std::shared_ptr<SqliteDatabase> db;
    try {
        // Fetched once and held across the user check, so the early test and the update run on the
        // same database object.
        db = VoucherDbHelper::saveDatabase();
        if (const auto message = VoucherLockHelper::checkLocked(voucherDate, voucherType)) {
            dialogs.showMessage(*message, false);
            co_return false;
        }
    } catch (const DataError& e) {
        showFailure(dialogs, e.message());
        co_return false;
    }
    try {
        // Asked before the user check to spare a pointless confirmation. _setCancelled asks again,
        // because another voucher may settle the advance while the dialog is open.
        if (const auto used = usedByLater(*db, table, voucherId)) {
            dialogs.showMessage(*used, false);
            co_return false;
        }
    } catch (const DataError& e) {
        showFailure(dialogs, e.message());
        co_return false;
    }
    if (!dialogs.isShown()) co_return false;
    bool confirmed = false;
    try {
        // The check reads the company's user from its file, which can fail.
        confirmed = co_await dialogs.confirmCompanyUser(
            companyId, AppStrings::of(QStringLiteral("sec_cancel_reason")));
    } catch (const DataError& e) {
        showFailure(dialogs, e.message(), "Error checking the company user: ");
        co_return false;
    }
    if (!confirmed) {
        if (dialogs.isShown())
            dialogs.showMessage(AppStrings::of(QStringLiteral("vcancel_verification_cancelled")),
                                false);
        co_return false;
    }
    try {
        _setCancelled(*db, companyId, table, voucherId);
    } catch (const DataError& e) {
        showFailure(dialogs, e.message());
        co_return false;
    }
    // The result is true even if the screen has closed by now; only the notice depends on it.
    if (dialogs.isShown())
        dialogs.showMessage(AppStrings::of(QStringLiteral("vcancel_voucher_cancelled")), true);
    co_return true;
}

}  // namespace orvanta
