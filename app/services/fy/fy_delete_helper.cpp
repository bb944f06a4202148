/*
 * Deletes a company's newest financial year and puts the year before it back in use.
 * deleteLastYear first checks that two years exist, then has _backup write a copy of the database,
 * runs deleteLastYearInDb on the same connection and finally awaits _uploadSnapshot. The database
 * step is one transaction that detaches what stays from what goes, removes dependent rows ahead of
 * the vouchers they hang on, and moves the active flag last. A failure in the check, backup or
 * database step reaches the caller, while a failed upload is swallowed because the delete is
 * already committed.
 */
#include "fy_delete_helper.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/fy_delete_helper_p.h"
#include "utils/clock.h"

namespace orvanta {

using namespace Qt::Literals::StringLiterals;

// The ascending order is part of the contract: callers take back() as the newest year and the
// element before it as the year to reopen.
std::vector<int> FyDeleteHelper::years(SqliteDatabase& db, const QString& companyId) {
    std::vector<int> out;
    for (const QVariantMap& row :
         db.query(u"SELECT fy_start_year FROM financial_years WHERE company_id = ? "
                  u"ORDER BY fy_start_year"_s,
                  {companyId}))
        out.push_back(row.value(u"fy_start_year"_s).toInt());
    return out;
}

// ---- the newest year -------------------------------------------------------------------------

QCoro::Task<FyDeleteResult> FyDeleteHelper::deleteLastYear(QString companyId) {
    // Declared outside the inner block so that it outlives `db`, whose use ends before the
    // coroutine can suspend in the upload.
    FyDeleteResult result;
    {
        const auto db = DatabaseHelper::instance().database();
        const std::vector<int> all = years(*db, companyId);
        // Checked here although the database step checks again, so that a company with a single
        // year is refused before a backup file is written.
        fy_steps::requireTwoYears(all);
        // The copy has to come before the database step opens its transaction, since SQLite
        // refuses VACUUM inside one.
        const QString path = _backup(*db, companyId, all.back());
        result = deleteLastYearInDb(*db, companyId);
        result.backupPath = path;
    }
    co_await _uploadSnapshot(companyId);
    co_return result;
}

// Works from the outside in: first the links from kept rows to removed ones are cut, then child
// rows go, then their masters. The subqueries find children through the masters' company and date,
// so a master deleted too early would leave its children behind unseen.
FyDeleteResult FyDeleteHelper::deleteLastYearInDb(SqliteDatabase& db, const QString& companyId) {
    const std::vector<int> all = years(db, companyId);
    fy_steps::requireTwoYears(all);
    const int last = all.back();
    // Taken from the list rather than computed as last - 1, so a gap is handled: 2021, 2022, 2024
    // gives 2022. The check above guarantees that the index exists.
    const int previous = all[all.size() - 2];
    // For 2024 this is "2024-04-01". There is no upper limit in the statements below, so vouchers
    // dated beyond the year's end go too.
    const QString from = QString::number(last) + u"-04-01"_s;
    // Bound in this order by the plain "? ... ?" statements and, as ?1 and ?2, by those that use
    // the two values repeatedly.
    const QVariantList since{companyId, from};

    SqlTransaction txn = fy_steps::beginImmediate(db);
    // Adds up the rows removed from the payment, invoice, journal and contra master tables. Child
    // rows and the closing journal are left out.
    int count = 0;

    // Found by number, not date, so that it goes even when dated before the cut: deleting 2024
    // after 2023 removes "FYCLOSE-2023". Its entries are deleted first, because they are found
    // through the master row.
    const QString closing = u"FYCLOSE-"_s + QString::number(previous);
    db.execute(u"DELETE FROM journal_entries WHERE journal_id IN (SELECT id FROM journal_master "
               u"WHERE company_id = ? AND voucher_no = ?)"_s,
               {companyId, closing});
    db.execute(u"DELETE FROM journal_master WHERE company_id = ? AND voucher_no = ?"_s,
               {companyId, closing});

    // Clearances of earlier payments that settle what goes, then the payments' own rows.
    const QString bills = u"SELECT id FROM invoice_master WHERE company_id = ? AND invoice_date >= ?"_s;
    // Like `bills`, a subquery with two placeholders, so a statement holding one of them once can
    // be bound with `since` alone.
    const QString journals =
        u"SELECT id FROM journal_master WHERE company_id = ? AND voucher_date >= ?"_s;
    const QString payments =
        u"SELECT id FROM payment_voucher_master WHERE company_id = ? AND voucher_date >= ?"_s;
    // A kept payment that settled a bill, journal bill or advance that goes keeps the amount,
    // on account under its own number, date and side, so that its party's bill-wise view
    // still agrees with the ledger.
    db.execute(
        u"UPDATE payment_clearance_entries SET clearance_type = 'ON_ACCOUNT', "
        u"against_invoice_id = NULL, against_journal_id = NULL, against_clearance_id = "
        u"NULL, against_opening_bill_id = NULL, ref_no = (SELECT p.voucher_no FROM "
        u"payment_voucher_master p WHERE p.id = payment_voucher_id), ref_date = (SELECT "
        u"p.voucher_date FROM payment_voucher_master p WHERE p.id = payment_voucher_id), "
        u"dr_cr = (SELECT CASE WHEN p.voucher_type = 'RECEIPT' THEN 'CR' ELSE 'DR' END FROM "
        u"payment_voucher_master p WHERE p.id = payment_voucher_id) WHERE "
        u"payment_voucher_id IN (SELECT id FROM payment_voucher_master WHERE company_id = "
        u"?1 AND voucher_date < ?2) AND (against_invoice_id IN (SELECT id FROM "
        u"invoice_master WHERE company_id = ?1 AND invoice_date >= ?2) OR "
        u"against_journal_id IN (SELECT id FROM journal_master WHERE company_id = ?1 AND "
        u"voucher_date >= ?2) OR against_clearance_id IN (SELECT c.id FROM "
        u"payment_clearance_entries c JOIN payment_voucher_master p ON p.id = "
        u"c.payment_voucher_id WHERE p.company_id = ?1 AND p.voucher_date >= ?2))"_s,
        since);
    // So does an opening bill carried from an older delete that settles what goes: the
    // settlement stays in the opening balance, and the opening bill stands on its own.
    db.execute(
        u"UPDATE opening_balance_bills SET settles_kind = NULL, settles_id = NULL WHERE "_s +
            fy_steps::settlementsOfItemsDated(">="),
        since);
    // The update above has already cleared this link on the kept payments' rows, so they no longer
    // match and their amounts survive. Run before that update, this would delete them.
    db.execute(u"DELETE FROM payment_clearance_entries WHERE against_invoice_id IN ("_s + bills +
                   u")"_s,
               since);
    db.execute(u"DELETE FROM payment_clearance_entries WHERE against_journal_id IN ("_s +
                   journals + u")"_s,
               since);
    // Reads the clearances of the payments that go in order to find what points at them, so it
    // must run before those clearances are deleted below.
    db.execute(u"DELETE FROM payment_clearance_entries WHERE against_clearance_id IN ("
               u"SELECT c.id FROM payment_clearance_entries c JOIN payment_voucher_master p "
               u"ON p.id = c.payment_voucher_id WHERE p.company_id = ? AND p.voucher_date >= ?)"_s,
               since);
    // Catches the remaining clearances of the removed payments, such as those that settle an older
    // bill. That bill's settlement disappears with them.
    db.execute(u"DELETE FROM payment_clearance_entries WHERE payment_voucher_id IN ("_s + payments +
                   u")"_s,
               since);
    // The clearing dates of the extra lines go with their lines, as in the oldest-year delete,
    // so that no clearing date is left for a line that no longer exists.
    db.execute(u"DELETE FROM bank_reconciliation_status WHERE company_id = ? "
               u"AND src_table = 'PAYMENT_LINE' AND src_id IN (SELECT e.id FROM "
               u"payment_voucher_extra_lines e JOIN payment_voucher_master p "
               u"ON p.id = e.payment_voucher_id WHERE p.company_id = ? AND p.voucher_date >= ?)"_s,
               {companyId, companyId, from});
    // Only now, since the statement above looks up the ids of these lines.
    db.execute(u"DELETE FROM payment_voucher_extra_lines WHERE payment_voucher_id IN ("_s +
                   payments + u")"_s,
               since);
    db.execute(u"DELETE FROM tds_challans WHERE payment_voucher_id IN ("_s + payments + u")"_s,
               since);
    // The company is bound twice, once for the status rows and once inside the `payments`
    // subquery, so `since` does not fit here.
    db.execute(u"DELETE FROM bank_reconciliation_status WHERE company_id = ? "
               u"AND src_table = 'PAYMENT' AND src_id IN ("_s +
                   payments + u")"_s,
               {companyId, companyId, from});
    // Last of the payment group, as the statements above select by these rows.
    count += db.execute(
        u"DELETE FROM payment_voucher_master WHERE company_id = ? AND voucher_date >= ?"_s, since);

    db.execute(u"DELETE FROM invoice_item_entries WHERE invoice_id IN ("_s + bills + u")"_s, since);
    db.execute(u"DELETE FROM invoice_extra_charges WHERE invoice_id IN ("_s + bills + u")"_s, since);
    count += db.execute(u"DELETE FROM invoice_master WHERE company_id = ? AND invoice_date >= ?"_s,
                        since);

    db.execute(u"DELETE FROM journal_entries WHERE journal_id IN ("_s + journals + u")"_s, since);
    count += db.execute(u"DELETE FROM journal_master WHERE company_id = ? AND voucher_date >= ?"_s,
                        since);
    count += db.execute(
        u"DELETE FROM contra_voucher_master WHERE company_id = ? AND voucher_date >= ?"_s, since);

    db.execute(u"DELETE FROM stock_snapshots WHERE company_id = ? AND as_on_date >= ?"_s, since);
    // These two tables are matched by year text instead of a date: 2024 gives "2024-%", which
    // matches values starting with "2024-".
    const QVariantList yearText{companyId, QString(QString::number(last) + u"-%"_s)};
    db.execute(u"DELETE FROM fixed_asset_blocks WHERE company_id = ? AND financial_year LIKE ?"_s,
               yearText);
    db.execute(
        u"DELETE FROM asset_depreciation_schedule WHERE company_id = ? AND financial_year LIKE ?"_s,
        yearText);

    db.execute(u"DELETE FROM financial_years WHERE company_id = ? AND fy_start_year = ?"_s,
               {companyId, last});
    // The flag is cleared on all the company's years before one is set, so that exactly the
    // reopened year ends up active, whichever was active before.
    db.execute(u"UPDATE financial_years SET is_active = 0 WHERE company_id = ?"_s, {companyId});
    db.execute(u"UPDATE financial_years SET is_active = 1, is_closed = 0 "
               u"WHERE company_id = ? AND fy_start_year = ?"_s,
               {companyId, previous});

    // Until this point an exception leaves the books unchanged, the detached clearances included.
    txn.commit();
    FyDeleteResult result;
    result.fyStartYear = last;
    result.voucherCount = count;
    return result;
}

// ---- shared ----------------------------------------------------------------------------------

QString FyDeleteHelper::_backup(SqliteDatabase& db, const QString& companyId, int startYear) {
    const QString folder = CompanyDataStore::folderPath(companyId);
    QDir().mkpath(folder);
    // Read once, so that date and time in the name belong to the same instant even around
    // midnight. Start year 2024 at 07:08:09 on 6 May 2025 gives
    // "backup_before_fy_delete_2024_20250506_070809.db".
    const QDateTime now = Clock::now();
    const QString name = u"backup_before_fy_delete_"_s + QString::number(startYear) + u"_"_s +
                         now.toString(u"yyyyMMdd"_s) + u"_"_s + now.toString(u"HHmmss"_s) +
                         u".db"_s;
    const QString path = QDir(folder).filePath(name);
    // Written beside its final name and moved there whole, so that a failed copy never leaves
    // a file that looks like a backup.
    const QString partial = path + u".part"_s;
    // A leftover from an interrupted run would make VACUUM INTO fail, as it does not write over a
    // file that has content.
    QFile::remove(partial);
    try {
        db.execute(u"VACUUM INTO ?"_s, {partial});
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // QFile::rename does not overwrite, so a backup of the same second has to go first.
    if (QFile::exists(path)) QFile::remove(path);
    // Throwing here stops deleteLastYear before its database step, so no year is deleted without
    // its backup in place.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw DataError(u"The backup could not be written: "_s + path);
    }
    return path;
}

// Takes the id by value because the coroutine frame must own it across the awaits. Exceptions from
// the awaited calls surface inside the try block, so the caller never sees them.
QCoro::Task<> FyDeleteHelper::_uploadSnapshot(QString companyId) {
    try {
        auto& drive = DriveSyncService::instance();
        const DriveSyncStatus status = co_await drive.getStatus(companyId);
        if (status.linked) co_await drive.uploadFullSnapshot(companyId, u"fy_delete"_s);
    } catch (...) {
        // The delete stands whether or not the cloud copy could be replaced.
    }
}

}  // namespace orvanta
