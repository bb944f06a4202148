#pragma once
// One sale voucher saved the way the voucher store saves one: the invoice_master header, five
// invoice_item_entries lines and a sync_log row for each of the six rows, all under one batch
// id in one SqlTransaction. Shared by the crash test (a child process writing these until it is
// killed) and the save benchmark, and meant for the voucher store's own tests of the same kind.
#include <QtCore/QString>

#include <iosfwd>

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

class SampleVoucher {
  public:
    static constexpr int kLines = 5;

    // Saves voucher `serial` of `companyId` (invoice_no "S/<serial>") and returns its id.
    // RAISES DataError (nothing of the voucher is stored then).
    static qint64 save(SqliteDatabase& db, const QString& companyId, qint64 serial);

    enum class State { Absent, Whole, Partial };
    // Whether voucher `serial` is there with every line and log row, missing, or in part.
    static State stateOf(SqliteDatabase& db, const QString& companyId, qint64 serial);
    // Every voucher of the company whose lines or log rows are incomplete, and every line or log
    // row without its voucher, described one per entry; empty when the file holds whole vouchers
    // only.
    static QStringList partialVouchers(SqliteDatabase& db, const QString& companyId);

    // The child side of a kill test: opens `path` (DatabaseHelper::openDatabase, as the program
    // does) and saves vouchers `firstSerial`, `firstSerial` + 1, ... until the process is
    // killed, writing "committed <serial>" to `out` (flushed) after each commit returned.
    // RAISES DataError when a save fails.
    [[noreturn]] static void saveUntilKilled(const QString& path, const QString& companyId,
                                             qint64 firstSerial, std::ostream& out);
};

}  // namespace orvanta::test
