#pragma once
// The numbers of one voucher series already in the books. A series is a fixed text followed by a
// whole number ("OV/Sales/007", "JV-1042"); its counter lives in the preferences and is written
// after the voucher's commit, so a window killed between the two leaves the counter behind the
// books. The next number therefore never falls below one past the highest the books hold.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class SqliteDatabase;

class VoucherSeriesNumber {
  public:
    // Where a kind of voucher keeps its numbers.
    enum class Books { sales, creditNotes, debitNotes, journals, contras };

    // The highest number of the series `prefix` of `companyId` in `db`: numbers that are
    // `prefix` followed by one to eighteen digits (cancelled vouchers count); nothing when the
    // books hold none. RAISES DataError.
    static std::optional<qint64> highestInBooks(SqliteDatabase& db, Books books,
                                                const QString& companyId, const QString& prefix);

    // The number a counter gives next: `counted`, or one past `highest` when that is more.
    static qint64 atLeastPastBooks(qint64 counted, std::optional<qint64> highest) {
        return highest && *highest >= counted ? *highest + 1 : counted;
    }
};

}  // namespace orvanta
