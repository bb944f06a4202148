/*
 * Turns a company into a date range, its active financial year, and probes the books within that
 * range once for GST and once for TDS to fill the two flags of TaxIdLocks. Both probes select a
 * constant with LIMIT 1, since only the existence of a posting matters. The GST probe looks at
 * bills first and reads the journals only when no bill matches.
 */
#include "tax_id_lock_helper.h"

#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "utils/clock.h"

namespace orvanta {

TaxIdLocks TaxIdLockHelper::getLocks(SqliteDatabase& db, const QString& companyId) {
    if (companyId.isEmpty()) return TaxIdLocks::none();
    int year = 0;
    if (const auto active = FinancialYearHelper::getActiveFYStartYear(db, companyId)) {
        year = *active;
    } else {
        // The fallback year is named by the April it starts in: 31 March 2025 gives 2024 and 1
        // April 2025 gives 2025.
        const QDate today = Clock::today();
        year = today.month() >= 4 ? today.year() : today.year() - 1;
    }
    const QString from = FinancialYearHelper::startDateFor(year);
    const QString to = FinancialYearHelper::endDateFor(year);
    return {_hasGstPosting(db, companyId, from, to), _hasTdsPosting(db, companyId, from, to)};
}

bool TaxIdLockHelper::_hasGstPosting(SqliteDatabase& db, const QString& companyId,
                                     const QString& from, const QString& to) {
    if (db.scalar(QStringLiteral("SELECT 1 FROM invoice_master WHERE company_id = ? AND "
                                 "invoice_date BETWEEN ? AND ? AND "
                                 "cgst_total + sgst_total + igst_total > 0 LIMIT 1"),
                  {companyId, from, to}))
        return true;
    // The company is bound twice because the ledger's GST flag is looked up among this company's
    // own ledgers; a flag on the same code in another company must not count.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM journal_entries je JOIN journal_master jm ON "
                               "jm.id = je.journal_id WHERE jm.company_id = ? AND "
                               "jm.voucher_date BETWEEN ? AND ? AND je.amount > 0 AND "
                               "je.account_code IN (SELECT l.account_code FROM ledgers l WHERE "
                               "l.company_id = ? AND l.is_gst_ledger = 1) LIMIT 1"),
                {companyId, from, to, companyId})
        .has_value();
}

bool TaxIdLockHelper::_hasTdsPosting(SqliteDatabase& db, const QString& companyId,
                                     const QString& from, const QString& to) {
    // An underscore matches any character in LIKE, so both are escaped to be taken literally.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM journal_entries je JOIN journal_master jm ON "
                               "jm.id = je.journal_id WHERE jm.company_id = ? AND "
                               "jm.voucher_date BETWEEN ? AND ? AND je.amount > 0 AND "
                               "je.account_code LIKE 'ACC\\_TDS\\_%' ESCAPE '\\' LIMIT 1"),
                {companyId, from, to})
        .has_value();
}

}  // namespace orvanta
