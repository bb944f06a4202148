#pragma once
// Where a screen's state finds its company's books: asked on every call, never holding a
// database handle of its own, so that what it reads and saves follows the company in force
// exactly as DatabaseHelper decides (the unit of work, else the selected company, else the
// shared in-memory database). The program hands its states DatabaseBooks; a test hands them
// books over a database of its own.
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace orvanta {

class SqliteDatabase;

// One unit of work's hold on a company's books.
class BooksUnit {
  public:
    virtual ~BooksUnit() = default;
    // The company's database. RAISES DataError when it cannot be had.
    virtual std::shared_ptr<SqliteDatabase> database() = 0;
    // Awaits `task` and comes back with the company in force again, for the helpers that ask
    // DatabaseHelper for the database in force. Passes on the task's error.
    virtual QCoro::Task<bool> carry(QCoro::Task<bool> task) = 0;
};

class CompanyBooks {
  public:
    virtual ~CompanyBooks() = default;
    // The database for a read now. RAISES DataError when it cannot be had.
    virtual std::shared_ptr<SqliteDatabase> database() = 0;
    // Runs `work` as one unit of work on the company's books and returns its result or passes
    // on its error; the books stay open for the unit until the work ends. `work` is kept alive
    // until then.
    using Work = std::function<QCoro::Task<bool>(BooksUnit&)>;
    virtual QCoro::Task<bool> runWithCompany(QString companyId, Work work) = 0;
};

// The program's books: DatabaseHelper, asked on every call (its selection, its leases of
// runWithCompany and its in-memory database when no company is in force).
class DatabaseBooks final : public CompanyBooks {
  public:
    std::shared_ptr<SqliteDatabase> database() override;
    QCoro::Task<bool> runWithCompany(QString companyId, Work work) override;
};

// Runs `f(SqliteDatabase&)` as one unit of work on `books` and returns its result, or passes on
// its error. `f` is the caller's named object and must outlive the awaiting of the task.
template <typename F>
QCoro::Task<std::invoke_result_t<F&, SqliteDatabase&>> runOnBooks(CompanyBooks& books,
                                                                  QString companyId, F& f) {
    std::optional<std::invoke_result_t<F&, SqliteDatabase&>> result;
    CompanyBooks::Work work = [&f, &result](BooksUnit& unit) -> QCoro::Task<bool> {
        const std::shared_ptr<SqliteDatabase> db = unit.database();
        result.emplace(f(*db));
        co_return true;
    };
    auto running = books.runWithCompany(std::move(companyId), std::move(work));
    co_await std::move(running);
    co_return std::move(*result);
}

}  // namespace orvanta
