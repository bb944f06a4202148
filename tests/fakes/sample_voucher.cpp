#include "sample_voucher.h"

#include <QtCore/QStringList>

#include <ostream>

#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"

namespace orvanta::test {

namespace {
QString numberOf(qint64 serial) {
    return QStringLiteral("S/") + QString::number(serial);
}
}  // namespace

qint64 SampleVoucher::save(SqliteDatabase& db, const QString& companyId, qint64 serial) {
    const QString batch = SyncLogHelper::newBatchId();
    const QString insert = QStringLiteral("INSERT");
    SqlTransaction txn(db, TransactionMode::Immediate);
    db.execute(QStringLiteral(
                   "INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                   "invoice_date, account_code, company_state_code, customer_state_code, "
                   "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, round_off, "
                   "grand_total, narration) VALUES (?, 'SALE', ?, '2024-06-15', 'USR_ACC_1', "
                   "'27', '27', 'B2B', 500, 45, 45, 0, 0, 590, ?)"),
               {companyId, numberOf(serial), QStringLiteral("Sale of five items")});
    const qint64 header = db.lastInsertRowId();
    SyncLogHelper::logEntry(txn, batch, companyId, insert, QStringLiteral("invoice_master"),
                            header);
    for (int line = 1; line <= kLines; ++line) {
        db.execute(QStringLiteral("INSERT INTO invoice_item_entries (invoice_id, item_name, "
                                  "hsn_cd, uqc_code, quantity, rate, gst_rate, cgst_amount, "
                                  "sgst_amount, igst_amount) VALUES (?, ?, '0401', 'NOS', 1, "
                                  "100, 18, 9, 9, 0)"),
                   {header, QString(QStringLiteral("Item ") + QString::number(line))});
        SyncLogHelper::logEntry(txn, batch, companyId, insert,
                                QStringLiteral("invoice_item_entries"), db.lastInsertRowId());
    }
    txn.commit();
    return header;
}

SampleVoucher::State SampleVoucher::stateOf(SqliteDatabase& db, const QString& companyId,
                                            qint64 serial) {
    const auto header = db.scalar(
        QStringLiteral("SELECT id FROM invoice_master WHERE company_id = ? AND invoice_no = ?"),
        {companyId, numberOf(serial)});
    if (!header) return State::Absent;
    const qint64 lines =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM invoice_item_entries WHERE invoice_id = ?"),
                  {*header})
            ->toLongLong();
    const qint64 logged =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_log WHERE batch_id = (SELECT batch_id "
                                 "FROM sync_log WHERE table_name = 'invoice_master' AND "
                                 "record_id = ?)"),
                  {*header})
            ->toLongLong();
    return lines == kLines && logged == kLines + 1 ? State::Whole : State::Partial;
}

QStringList SampleVoucher::partialVouchers(SqliteDatabase& db, const QString& companyId) {
    QStringList found;
    for (const QVariantMap& row : db.query(
             QStringLiteral("SELECT h.invoice_no AS no, (SELECT COUNT(*) FROM invoice_item_entries "
                            "l WHERE l.invoice_id = h.id) AS lines, (SELECT COUNT(*) FROM sync_log "
                            "s WHERE s.batch_id = (SELECT batch_id FROM sync_log WHERE table_name "
                            "= 'invoice_master' AND record_id = h.id)) AS logged FROM "
                            "invoice_master h WHERE h.company_id = ?"),
             {companyId})) {
        if (row.value(QStringLiteral("lines")).toInt() != kLines ||
            row.value(QStringLiteral("logged")).toInt() != kLines + 1)
            found << row.value(QStringLiteral("no")).toString() + QStringLiteral(": ") +
                         row.value(QStringLiteral("lines")).toString() +
                         QStringLiteral(" lines, ") +
                         row.value(QStringLiteral("logged")).toString() +
                         QStringLiteral(" log rows");
    }
    const qint64 orphanLines =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM invoice_item_entries WHERE invoice_id NOT "
                                 "IN (SELECT id FROM invoice_master)"))
            ->toLongLong();
    if (orphanLines > 0) found << QString::number(orphanLines) + QStringLiteral(" lines alone");
    const qint64 orphanLog =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_log s WHERE table_name = "
                                 "'invoice_item_entries' AND record_id NOT IN (SELECT id FROM "
                                 "invoice_item_entries)"))
            ->toLongLong();
    if (orphanLog > 0) found << QString::number(orphanLog) + QStringLiteral(" log rows alone");
    return found;
}

void SampleVoucher::saveUntilKilled(const QString& path, const QString& companyId,
                                    qint64 firstSerial, std::ostream& out) {
    const auto db = DatabaseHelper::instance().openDatabase(path);
    for (qint64 serial = firstSerial;; ++serial) {
        save(*db, companyId, serial);
        out << "committed " << serial << std::endl;
    }
}

}  // namespace orvanta::test
