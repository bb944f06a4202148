/*
 * Writes numbered sale vouchers in one of two shapes and counts their rows back, to tell whether a
 * save that was cut short left all of a voucher or none of it. Both writers put a header, its item
 * lines and a sync log entry for each row into one transaction, and the bill shape adds extra
 * charges. The checks compare those counts with kLines and kCharges, so a change to what a writer
 * inserts must be matched there. A check has to be given the shape the voucher was written in.
 * saveUntilKilled repeats the save in a loop and reports each serial once it is committed.
 */
#include "sample_voucher.h"

#include <QtCore/QStringList>

#include <ostream>

#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_save.h"
#include "utils/clock.h"

namespace orvanta::test {

namespace {
// Serial 7 becomes "S/7". Both writers store this number and stateOf looks the voucher up by it,
// so the two sides must share this one form.
QString numberOf(qint64 serial) {
    return QStringLiteral("S/") + QString::number(serial);
}
}  // namespace

// The transaction is opened as Immediate, which makes SQLite take the write lock at the start and
// not at the first insert. The header totals are fixed for five lines of 100 at 18%: 500 taxable,
// 45 + 45 tax, 590 in all.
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
    // Read before anything else is inserted, because the connection's last row id moves with the
    // next insert.
    const qint64 header = db.lastInsertRowId();
    // The header's entry carries the same batch id as the entries of the lines. stateOf and
    // partialVouchers find the batch through this entry and count the rest from it.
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
    // The header, the lines and their log entries become visible to other connections together,
    // here.
    txn.commit();
    return header;
}

// The same voucher through VoucherSave, dated today, with two charges added. The totals include
// the charges: 5 x 100 + 2 x 30 = 560 taxable, 9% of it twice is 50.40 + 50.40, which makes
// 660.80, and 0.20 of round-off brings it to 661.
qint64 SampleVoucher::saveBill(const std::shared_ptr<SqliteDatabase>& db, const QString& companyId,
                               qint64 serial) {
    const QString date = Clock::today().toString(Qt::ISODate);
    VoucherSave save(db, companyId, date, QStringLiteral("SALE"));
    const qint64 header =
        save.insertLogged(QStringLiteral("invoice_master"),
                          {{QStringLiteral("company_id"), companyId},
                           {QStringLiteral("voucher_type"), QStringLiteral("SALE")},
                           {QStringLiteral("invoice_no"), numberOf(serial)},
                           {QStringLiteral("invoice_date"), date},
                           {QStringLiteral("account_code"), QStringLiteral("USR_ACC_1")},
                           {QStringLiteral("company_state_code"), QStringLiteral("27")},
                           {QStringLiteral("customer_state_code"), QStringLiteral("27")},
                           {QStringLiteral("supply_type"), QStringLiteral("B2B")},
                           {QStringLiteral("taxable_amount"), 560.0},
                           {QStringLiteral("cgst_total"), 50.4},
                           {QStringLiteral("sgst_total"), 50.4},
                           {QStringLiteral("igst_total"), 0.0},
                           {QStringLiteral("round_off"), 0.2},
                           {QStringLiteral("grand_total"), 661.0},
                           {QStringLiteral("narration"), QStringLiteral("Sale of five items")}});
    for (int line = 1; line <= kLines; ++line) {
        save.insertLogged(QStringLiteral("invoice_item_entries"),
                          {{QStringLiteral("invoice_id"), header},
                           {QStringLiteral("item_name"),
                            QString(QStringLiteral("Item ") + QString::number(line))},
                           {QStringLiteral("hsn_cd"), QStringLiteral("0401")},
                           {QStringLiteral("uqc_code"), QStringLiteral("NOS")},
                           {QStringLiteral("quantity"), 1.0},
                           {QStringLiteral("rate"), 100.0},
                           {QStringLiteral("gst_rate"), 18.0},
                           {QStringLiteral("cgst_amount"), 9.0},
                           {QStringLiteral("sgst_amount"), 9.0},
                           {QStringLiteral("igst_amount"), 0.0}});
    }
    // The number of names in this list must equal kCharges, or a fully saved bill would be judged
    // Partial.
    for (const char* charge : {"Freight", "Packing"}) {
        save.insertLogged(QStringLiteral("invoice_extra_charges"),
                          {{QStringLiteral("invoice_id"), header},
                           {QStringLiteral("account_code"), QStringLiteral("ACC_FREIGHT_OUTWARD")},
                           {QStringLiteral("description"), QString::fromUtf8(charge)},
                           {QStringLiteral("amount"), 30.0}});
    }
    save.commit();
    return header;
}

// Absent means that no header has this number; item or charge rows left without a header are not
// seen here, only in partialVouchers. A header without a log entry of its own has no batch to look
// up, so its log count is 0 and it is Partial.
SampleVoucher::State SampleVoucher::stateOf(SqliteDatabase& db, const QString& companyId,
                                            qint64 serial, Shape shape) {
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
    const qint64 charges =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM invoice_extra_charges WHERE invoice_id = ?"),
                  {*header})
            ->toLongLong();
    const int wantCharges = shape == Shape::Bill ? kCharges : 0;
    // The 1 is the header's own log entry: a bill of five lines and two charges needs 5 + 2 + 1 =
    // 8 log rows, the other shape 5 + 0 + 1 = 6. Too many rows make a voucher Partial just as too
    // few do.
    return lines == kLines && charges == wantCharges && logged == kLines + wantCharges + 1
               ? State::Whole
               : State::Partial;
}

// An empty list means that nothing incomplete was found. The headers checked are those of
// `companyId`, all measured against the one `shape`, so a company holding both shapes gets entries
// for whole vouchers too.
QStringList SampleVoucher::partialVouchers(SqliteDatabase& db, const QString& companyId,
                                           Shape shape) {
    const int wantCharges = shape == Shape::Bill ? kCharges : 0;
    QStringList found;
    // The counts are subqueries and not joins, so a header that has no lines or charges still
    // gives a row, with 0 in it.
    for (const QVariantMap& row : db.query(
             QStringLiteral("SELECT h.invoice_no AS no, (SELECT COUNT(*) FROM invoice_item_entries "
                            "l WHERE l.invoice_id = h.id) AS lines, (SELECT COUNT(*) FROM "
                            "invoice_extra_charges c WHERE c.invoice_id = h.id) AS charges, "
                            "(SELECT COUNT(*) FROM sync_log "
                            "s WHERE s.batch_id = (SELECT batch_id FROM sync_log WHERE table_name "
                            "= 'invoice_master' AND record_id = h.id)) AS logged FROM "
                            "invoice_master h WHERE h.company_id = ?"),
             {companyId})) {
        // A bill that lost one line but kept its log would read "S/3: 4 lines, 2 charges, 8 log
        // rows".
        if (row.value(QStringLiteral("lines")).toInt() != kLines ||
            row.value(QStringLiteral("charges")).toInt() != wantCharges ||
            row.value(QStringLiteral("logged")).toInt() != kLines + wantCharges + 1)
            found << row.value(QStringLiteral("no")).toString() + QStringLiteral(": ") +
                         row.value(QStringLiteral("lines")).toString() +
                         QStringLiteral(" lines, ") +
                         row.value(QStringLiteral("charges")).toString() +
                         QStringLiteral(" charges, ") +
                         row.value(QStringLiteral("logged")).toString() +
                         QStringLiteral(" log rows");
    }
    // This count and the two after it cover the whole database, not just `companyId`, since a row
    // without its header can no longer be tied to a company.
    const qint64 orphanLines =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM invoice_item_entries WHERE invoice_id NOT "
                                 "IN (SELECT id FROM invoice_master)"))
            ->toLongLong();
    if (orphanLines > 0) found << QString::number(orphanLines) + QStringLiteral(" lines alone");
    const qint64 orphanCharges =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM invoice_extra_charges WHERE invoice_id NOT "
                                 "IN (SELECT id FROM invoice_master)"))
            ->toLongLong();
    if (orphanCharges > 0)
        found << QString::number(orphanCharges) + QStringLiteral(" charges alone");
    // Log entries whose item line or charge does not exist. Entries for the header table are not
    // looked at.
    const qint64 orphanLog =
        db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM sync_log s WHERE table_name = "
                                 "'invoice_item_entries' AND record_id NOT IN (SELECT id FROM "
                                 "invoice_item_entries)) + (SELECT COUNT(*) FROM sync_log s "
                                 "WHERE table_name = 'invoice_extra_charges' AND record_id NOT "
                                 "IN (SELECT id FROM invoice_extra_charges))"))
            ->toLongLong();
    if (orphanLog > 0) found << QString::number(orphanLog) + QStringLiteral(" log rows alone");
    return found;
}

// The loop has no end of its own: it stops when the process is killed or a call throws. Serials
// rise by one from `firstSerial`, so a reader of `out` knows which voucher was being written after
// the last one reported.
void SampleVoucher::saveUntilKilled(const QString& path, const QString& companyId,
                                    qint64 firstSerial, std::ostream& out, Shape shape) {
    const auto db = DatabaseHelper::instance().openDatabase(path);
    for (qint64 serial = firstSerial;; ++serial) {
        if (shape == Shape::Bill)
            saveBill(db, companyId, serial);
        else
            save(*db, companyId, serial);
        // A read after each save recomputes the months the save marked, so that the kill may
        // also land inside the cache's recompute.
        LedgerReportHelper::balancesAsOf(*db, companyId, QStringLiteral("9999-12-31"));
        // Printed after the commit and flushed by std::endl, so each serial that was read is one
        // that must be Whole. A kill between the commit and this line leaves one more voucher
        // saved than reported, so the serial after the last one read may be Whole or Absent.
        out << "committed " << serial << std::endl;
    }
}

}  // namespace orvanta::test
