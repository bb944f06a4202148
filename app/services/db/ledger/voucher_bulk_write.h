#pragma once
// Many voucher rows of one company written in one go, inside the caller's transaction.
//
// Row by row, each voucher row pays for the month totals cache's triggers (they mark the day
// of every voucher row written) and for every index of its table, one entry at a time. While a
// VoucherBulkWrite is open the triggers are lifted, when they are exactly the cache's own, and a
// voucher table that holds no rows at all loses its non-unique indexes. finish() makes the
// indexes again from their own statements (one sort instead of an insert a row), puts the
// triggers back and marks every day of the company's vouchers at once; the annual return's kept
// sums' triggers on the bills and their lines are lifted and put back alike, and every date of
// the company's bills marked. Those are the marks
// the triggers would have made only when the company had no vouchers before (nothing of it was
// replaced or moved away from a day) and every row written is the company's: the caller
// makes sure of both. Unique indexes stay, so that a duplicate fails at its row. A rollback
// brings everything back; a bulk write left without finish() finishes when it is destroyed.
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace orvanta {

class SqliteDatabase;

class VoucherBulkWrite {
  public:
    // RAISES DataError.
    VoucherBulkWrite(SqliteDatabase& db, const QString& companyId);
    ~VoucherBulkWrite();
    VoucherBulkWrite(const VoucherBulkWrite&) = delete;
    VoucherBulkWrite& operator=(const VoucherBulkWrite&) = delete;

    // RAISES DataError.
    void finish();
    // Every row written was moved to `companyId` (which had no vouchers either) before
    // finish(): it marks that company's months.
    void movedTo(const QString& companyId) { companyId_ = companyId; }

    // Whether any of invoice_master, payment_voucher_master, journal_master and
    // contra_voucher_master holds a row of the company. RAISES DataError.
    static bool companyHasVouchers(SqliteDatabase& db, const QString& companyId);

  private:
    SqliteDatabase& db_;
    QString companyId_;
    bool finished_ = false;
    std::vector<std::pair<QString, QString>> triggers_;  // name, CREATE statement
    // The annual return's kept sums' triggers on the bills and their lines (DerivedTables).
    std::vector<std::pair<QString, QString>> returnTriggers_;
    std::vector<std::pair<QString, QString>> indexes_;
};

}  // namespace orvanta
