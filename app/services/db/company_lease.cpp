/*
 * Forwards taking, opening and returning a lease to DatabaseHelper, which must outlive the lease
 * because the destructor still calls it.
 */
#include "company_lease.h"

#include "services/db/database_helper.h"

namespace orvanta {

CompanyLease::CompanyLease(DatabaseHelper& helper, const QString& companyId)
    : helper_(helper), state_(helper.takeLease(companyId)) {}

CompanyLease::~CompanyLease() { helper_.returnLease(*state_); }

std::shared_ptr<SqliteDatabase> CompanyLease::database() { return helper_.leaseDatabase(*state_); }

}  // namespace orvanta
