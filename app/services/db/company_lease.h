#pragma once
// A unit of work's hold on one company database. DatabaseHelper::runWithCompany makes one for
// the life of the unit and hands it to the body; while any lease on a company lives, the
// company's database stays open (unless the company is released outright, as its deletion
// does). Not copyable: the unit's coroutine owns it.
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <type_traits>

#include "services/db/company_scope.h"
#include "services/db/scoped_await.h"

namespace orvanta {

class DatabaseHelper;
class SqliteDatabase;

class CompanyLease {
public:
    // Counts one more unit of work on the company. Opens nothing.
    CompanyLease(DatabaseHelper& helper, const QString& companyId);
    // Counts the unit out and closes the database when the company is now neither leased nor
    // selected. Never raises.
    ~CompanyLease();
    CompanyLease(const CompanyLease&) = delete;
    CompanyLease& operator=(const CompanyLease&) = delete;

    const QString& companyId() const { return state_->companyId; }

    // The company's database, opened (and created or upgraded) on first need. RAISES DataError
    // when it cannot be opened, and when the company was released while this unit ran (its
    // file may be gone; it is never reopened behind the unit's back).
    std::shared_ptr<SqliteDatabase> database();

    // co_await lease.carry(x): awaits x (a QCoro task or any awaitable) and resumes the body
    // with this unit in force, so that code after the await, and the helpers it calls, reach
    // this company through DatabaseHelper::database() again. An await without carry resumes
    // the body with no unit in force; code there must use database() of the lease.
    template <typename Awaitable>
    auto carry(Awaitable&& awaitable) {
        return detail::ScopedAwait<Awaitable>(state_, std::forward<Awaitable>(awaitable));
    }

    // Runs the body up to its first pause with this unit in force; the body takes the lease or
    // nothing.
    template <typename Body>
    auto start(Body& body) {
        CompanyScope::Entry entry(state_);
        if constexpr (std::is_invocable_v<Body&, CompanyLease&>) {
            return std::invoke(body, *this);
        } else {
            return std::invoke(body);
        }
    }

private:
    DatabaseHelper& helper_;
    std::shared_ptr<LeaseState> state_;
};

}  // namespace orvanta
