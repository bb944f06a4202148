/*
 * Forwards each request to the DatabaseHelper singleton and keeps no database itself; a unit of
 * work gets its company lease wrapped as a BooksUnit, so the work depends on that interface alone.
 */
#include "services/db/company_books.h"

#include "services/db/database_helper.h"

namespace orvanta {

namespace {

class LeaseUnit final : public BooksUnit {
  public:
    explicit LeaseUnit(CompanyLease& lease) : lease_(lease) {}
    std::shared_ptr<SqliteDatabase> database() override { return lease_.database(); }
    QCoro::Task<bool> carry(QCoro::Task<bool> task) override {
        co_return co_await lease_.carry(std::move(task));
    }

  private:
    CompanyLease& lease_;
};

}  // namespace

std::shared_ptr<SqliteDatabase> DatabaseBooks::database() {
    return DatabaseHelper::instance().database();
}

QCoro::Task<bool> DatabaseBooks::runWithCompany(QString companyId, Work work) {
    // A named body: GCC destroys a closure temporary inside co_await twice.
    auto body = [work = std::move(work)](CompanyLease& lease) -> QCoro::Task<bool> {
        // Lives in this coroutine's frame, which stays until the awaited work ends; work must not
        // keep the reference beyond that.
        LeaseUnit unit(lease);
        co_return co_await work(unit);
    };
    co_return co_await DatabaseHelper::instance().runWithCompany(std::move(companyId),
                                                                 std::move(body));
}

}  // namespace orvanta
