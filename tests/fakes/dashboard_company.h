#pragma once
// A company's real company.db in a fresh data root, selected as the open company, with its chart
// seeded, two parties, and the clock at 2026-03-05 10:00 (a Thursday in the last month of the
// 2025-26 year). The writers of Books put vouchers in.
#include <QtCore/QDateTime>

#include <memory>

#include "fakes/books_fixture.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"

namespace orvanta::test {

class DashboardCompany {
  public:
    static constexpr const char* kId = "OVCOMP001";

    explicit DashboardCompany(const QDateTime& now = QDateTime(QDate(2026, 3, 5), QTime(10, 0))) {
        Clock::setFixed(now);
        DatabaseHelper::instance().selectCompany(QString::fromLatin1(kId));
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, QString::fromLatin1(kId));
        books_->ledger(QStringLiteral("ACC_ASHA"), QStringLiteral("Asha Traders"),
                       QStringLiteral("GRP_SUNDRY_DEBTORS"));
        books_->ledger(QStringLiteral("ACC_BALAJI"), QStringLiteral("Balaji Stores"),
                       QStringLiteral("GRP_SUNDRY_CREDITORS"));
    }
    ~DashboardCompany() { Clock::reset(); }
    DashboardCompany(const DashboardCompany&) = delete;
    DashboardCompany& operator=(const DashboardCompany&) = delete;

    QString id() const { return QString::fromLatin1(kId); }
    SqliteDatabase& db() { return *db_; }
    std::shared_ptr<SqliteDatabase> handle() { return db_; }
    Books& books() { return *books_; }

    // A bill of `type` for `party` with `tax` as CGST and SGST halves.
    qint64 bill(const char* type, const char* no, const char* date, double grand, double tax = 0,
                const char* party = "ACC_ASHA", bool cancelled = false) {
        return books_->bill({.type = QString::fromLatin1(type),
                             .no = QString::fromLatin1(no),
                             .date = QString::fromLatin1(date),
                             .party = QString::fromLatin1(party),
                             .taxable = grand - tax,
                             .cgst = tax / 2,
                             .sgst = tax / 2,
                             .grand = grand,
                             .cancelled = cancelled});
    }

  private:
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace orvanta::test
