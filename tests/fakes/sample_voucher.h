#pragma once
// One sale voucher saved the way the voucher store saves one: the invoice_master header, five
// invoice_item_entries lines and a sync_log row for each of the six rows, all under one batch
// id in one SqlTransaction. Shared by the crash test (a child process writing these until it is
// killed) and the save benchmark, and meant for the voucher store's own tests of the same kind.
//
// The bill shape is a sale bill saved through the voucher save routine (VoucherSave): the
// header, five item lines and two extra charges, each followed by its log row (eight under one
// batch id), dated today so that no lock stands in the way, with the durable commit and the
// sync request of every save.
#include <QtCore/QString>

#include <iosfwd>
#include <memory>

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

class SampleVoucher {
  public:
    static constexpr int kLines = 5;
    static constexpr int kCharges = 2;  // of a bill

    enum class Shape { Voucher, Bill };

    // Saves voucher `serial` of `companyId` (invoice_no "S/<serial>") and returns its id.
    // RAISES DataError (nothing of the voucher is stored then).
    static qint64 save(SqliteDatabase& db, const QString& companyId, qint64 serial);
    // Saves bill `serial` (invoice_no "S/<serial>") through the voucher save routine and returns
    // its id. REQUIRES: `db` is not the shared in-memory database. RAISES DataError (nothing of
    // the bill is stored then).
    static qint64 saveBill(const std::shared_ptr<SqliteDatabase>& db, const QString& companyId,
                           qint64 serial);

    enum class State { Absent, Whole, Partial };
    // Whether voucher `serial` is there with every line, charge and log row of its shape,
    // missing, or in part.
    static State stateOf(SqliteDatabase& db, const QString& companyId, qint64 serial,
                         Shape shape = Shape::Voucher);
    // Every voucher of the company whose lines, charges or log rows are incomplete, and every
    // line, charge or log row without its voucher, described one per entry; empty when the file
    // holds whole vouchers only.
    static QStringList partialVouchers(SqliteDatabase& db, const QString& companyId,
                                       Shape shape = Shape::Voucher);

    // The child side of a kill test: opens `path` (DatabaseHelper::openDatabase, as the program
    // does) and saves vouchers of `shape` `firstSerial`, `firstSerial` + 1, ... until the
    // process is killed, writing "committed <serial>" to `out` (flushed) after each commit
    // returned and the company's balances read back through the month totals cache. RAISES DataError when a save fails.
    [[noreturn]] static void saveUntilKilled(const QString& path, const QString& companyId,
                                             qint64 firstSerial, std::ostream& out,
                                             Shape shape = Shape::Voucher);
};

}  // namespace orvanta::test
