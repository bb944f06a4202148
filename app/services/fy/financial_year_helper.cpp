/*
 * Keeps a company's rows in financial_years and posts the journal that closes a year. setActiveFY
 * makes sure the row exists, moves the active mark to it, and then either closes the year left
 * behind or has FyChangeTracker remember the chosen one. closeFinancialYear reads the year's
 * movements, reverses them ledger by ledger and puts the difference on ACC_PROFIT_LOSS, inside one
 * savepoint. The lock checks and the year of a date text come from FinancialYearRules, while the
 * notice months and the year texts are worked out here.
 */
#include "financial_year_helper.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

#include "services/accounts/account_group_helper.h"
#include "services/db/kept_statements.h"
#include "services/db/sqlite_database.h"
#include "services/fy/fy_change_tracker.h"
#include "services/fy/rules/financial_year_rules.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const QStringList& closingRoots() { return FinancialYearHelper::closingRootGroups(); }

// One line of the closing journal. The side is carried by entryType alone, so amount stays
// positive.
struct ClosingLine {
    QString accountCode;
    QString entryType;
    double amount;
};

// Reads only what stands before the first "-", so "2024-25" and a plain "2024" both give 2024; the
// part after the dash is not checked.
int startYearOfText(const QString& yearText) {
    bool ok = false;
    const int year = yearText.section(QLatin1Char('-'), 0, 0).toInt(&ok);
    if (!ok) throw DataError(QStringLiteral("Not a financial year: ") + yearText);
    return year;
}

}  // namespace

QString FinancialYearHelper::startDateFor(int startYear) {
    return QString::number(startYear) + QStringLiteral("-04-01");
}

QString FinancialYearHelper::endDateFor(int startYear) {
    return QString::number(startYear + 1) + QStringLiteral("-03-31");
}

// Dropping the first two digits of the following year keeps a century change at two digits: 1999
// gives "1999-00".
QString FinancialYearHelper::yearText(int startYear) {
    return QString::number(startYear) + QLatin1Char('-') + QString::number(startYear + 1).mid(2);
}

const QStringList& FinancialYearHelper::closingRootGroups() {
    return FinancialYearRules::closingRootGroups();
}

QString FinancialYearHelper::closingVoucherNo(int startYear) {
    return FinancialYearRules::closingVoucherNo(startYear);
}

std::optional<int> FinancialYearHelper::getActiveFYStartYear(SqliteDatabase& db,
                                                             const QString& companyId) {
    const auto v =
        KeptStatements::scalar(db,
                               QStringLiteral("SELECT fy_start_year FROM financial_years "
                                              "WHERE company_id = ? AND is_active = 1 LIMIT 1"),
                               {companyId});
    if (!v || !v->isValid()) return std::nullopt;
    return v->toInt();
}

std::vector<QVariantMap> FinancialYearHelper::getAllFYs(SqliteDatabase& db,
                                                        const QString& companyId) {
    return db.query(QStringLiteral("SELECT company_id, fy_start_year, start_date, end_date, "
                                   "is_active, is_closed FROM financial_years "
                                   "WHERE company_id = ? ORDER BY fy_start_year DESC"),
                    {companyId});
}

void FinancialYearHelper::ensureFYExists(SqliteDatabase& db, const QString& companyId,
                                         int startYear) {
    db.execute(QStringLiteral("INSERT OR IGNORE INTO financial_years (company_id, fy_start_year, "
                              "start_date, end_date, is_active, is_closed) "
                              "VALUES (?, ?, ?, ?, 0, 0)"),
               {companyId, startYear, startDateFor(startYear), endDateFor(startYear)});
}

std::optional<FyClosingResult> FinancialYearHelper::setActiveFY(SqliteDatabase& db,
                                                                const QString& companyId,
                                                                int startYear) {
    // Both answers must be taken before the writes below: afterwards the row exists in any case
    // and the active mark has moved, so neither the year left behind nor the newness of the row
    // could be told.
    const std::optional<int> previous = getActiveFYStartYear(db, companyId);
    const bool hadRow =
        db.scalar(QStringLiteral("SELECT 1 FROM financial_years WHERE company_id = ? AND "
                                 "fy_start_year = ?"),
                  {companyId, startYear})
            .has_value();
    ensureFYExists(db, companyId, startYear);
    {
        SqlTransaction txn(db);
        // The mark is cleared on all years of the company before one gets it, so two years are not
        // left active. The transaction keeps a failure between the two updates from leaving none.
        db.execute(QStringLiteral("UPDATE financial_years SET is_active = 0 WHERE company_id = ?"),
                   {companyId});
        db.execute(QStringLiteral("UPDATE financial_years SET is_active = 1 "
                                  "WHERE company_id = ? AND fy_start_year = ?"),
                   {companyId, startYear});
        txn.commit();
    }
    // Only moving on past a year hands its results forward; going back into an earlier year
    // must not close the later one, which has not ended.
    if (!hadRow && previous && *previous < startYear)
        return closeFinancialYear(db, companyId, *previous);
    // Reached when the year already had a row, when no year was active, or when the move goes
    // back. Going from 2024 to a new 2025 has returned above with the result for 2024.
    FyChangeTracker::rememberYear(db, companyId, startYear);
    return std::nullopt;
}

void FinancialYearHelper::bootstrapIfNeeded(SqliteDatabase& db, const QString& companyId,
                                            int startYear) {
    // Without an active year setActiveFY has no previous year to close, so the result dropped here
    // is always empty.
    if (!getActiveFYStartYear(db, companyId)) setActiveFY(db, companyId, startYear);
}

FyClosingResult FinancialYearHelper::closeFinancialYear(SqliteDatabase& db,
                                                        const QString& companyId, int startYear) {
    FyClosingResult result;
    result.fyStartYear = startYear;
    const auto closed =
        db.scalar(QStringLiteral("SELECT is_closed FROM financial_years WHERE company_id = ? AND "
                                 "fy_start_year = ?"),
                  {companyId, startYear});
    // Leaves before any total is read or written, so the caller gets the flag and the year but no
    // computed figures.
    if (closed && closed->isValid() && closed->toInt() == 1) {
        result.alreadyClosed = true;
        return result;
    }

    // Half a journal would keep its unique number and block every later closing of the year.
    SqlSavepoint savepoint(db);
    const QString from = startDateFor(startYear);
    const QString to = endDateFor(startYear);
    const GroupRootMap roots = AccountGroupHelper::rootMap(db, companyId, closingRoots());
    // Marks and arguments grow together, one "?" for each group code, after the company id that
    // fills the first placeholder. Three codes give "?, ?, ?" and four arguments.
    QStringList marks;
    QVariantList args{companyId};
    for (const QString& code : roots.codes()) {
        marks << QStringLiteral("?");
        args << code;
    }
    const auto ledgers = db.query(QStringLiteral("SELECT account_code, group_code FROM ledgers "
                                                 "WHERE company_id = ? AND group_code IN (") +
                                      marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                                  args);

    // Totals and lines in whole paise: a movement of 0.31 less three of 0.10 is one paisa,
    // not the 0.0099999... its doubles add up to.
    QHash<QString, double> movements;
    // Debit positive, by account code. A ledger without an entry here reads as 0 further down and
    // so gets no closing line.
    for (const LedgerBalance& b : LedgerReportHelper::periodBalances(db, companyId, from, to))
        movements.insert(b.accountCode, b.debit - b.credit);

    std::vector<ClosingLine> lines;
    // A list searched by root, not a hash, so the groups come out in the order in which their
    // first moving ledger was met.
    std::vector<std::pair<QString, qint64>> breakdown;
    qint64 sum = 0;
    for (const QVariantMap& ledger : ledgers) {
        const QString code = ledger.value(QStringLiteral("account_code")).toString();
        const QString group = ledger.value(QStringLiteral("group_code")).toString();
        // A ledger in a user-made group counts under the root above it; a group the map does not
        // hold stands for itself.
        const QString root = roots.contains(group) ? roots.rootOf(group) : group;
        const qint64 total = money::toPaise(movements.value(code));
        // If no ledger moved, lines stays empty: no journal is written, yet the year is still
        // marked closed below.
        if (total == 0) continue;
        // Each ledger is posted on the side opposite to its balance, which brings it to zero: an
        // expense of 600.00 debit is credited 600.00, and sales of 1000.00 credit are debited
        // 1000.00.
        lines.push_back(total > 0
                            ? ClosingLine{code, QStringLiteral("CREDIT"), money::fromPaise(total)}
                            : ClosingLine{code, QStringLiteral("DEBIT"), money::fromPaise(-total)});
        auto it = std::find_if(breakdown.begin(), breakdown.end(),
                               [&](const auto& entry) { return entry.first == root; });
        if (it == breakdown.end())
            breakdown.emplace_back(root, total);
        else
            it->second += total;
        sum += total;
    }
    // Converted only after adding up in paise. The sign stays debit positive, so a group of income
    // shows as a negative figure.
    for (const auto& [root, total] : breakdown)
        result.groupBreakdown.emplace_back(root, money::fromPaise(total));

    if (!lines.empty()) {
        // ACC_PROFIT_LOSS takes the side that makes debits and credits equal. With sales of
        // 1000.00 and expenses of 600.00 the sum is -40000 paise, so it is credited 400.00. At a
        // sum of 0 the lines already balance and none is added.
        if (sum > 0)
            lines.push_back({QStringLiteral("ACC_PROFIT_LOSS"), QStringLiteral("DEBIT"),
                             money::fromPaise(sum)});
        else if (sum < 0)
            lines.push_back({QStringLiteral("ACC_PROFIT_LOSS"), QStringLiteral("CREDIT"),
                             money::fromPaise(-sum)});
        db.execute(QStringLiteral("INSERT INTO journal_master (company_id, voucher_no, "
                                  "voucher_date, narration, is_cancelled) VALUES (?, ?, ?, ?, 0)"),
                   {companyId, closingVoucherNo(startYear), to,
                    QString(QStringLiteral("FY ") + yearText(startYear) +
                            QStringLiteral(" Closing Entry (auto)"))});
        // Must be read before the entries go in, since each of those inserts may replace the last
        // row id.
        const qint64 journalId = db.lastInsertRowId();
        for (const ClosingLine& line : lines) {
            db.execute(QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, "
                                      "entry_type, amount) VALUES (?, ?, ?, ?)"),
                       {journalId, line.accountCode, line.entryType, line.amount});
        }
    }
    // Inside the same savepoint as the journal, so a year cannot be marked closed without its
    // entries, or keep them while still open.
    db.execute(QStringLiteral("UPDATE financial_years SET is_closed = 1 WHERE company_id = ? AND "
                              "fy_start_year = ?"),
               {companyId, startYear});
    savepoint.release();
    // The sum is debit positive, so the sign is turned to make a profit positive: -40000 paise
    // becomes 400.00, and a loss comes out negative.
    result.netProfitLoss = money::fromPaise(-sum);
    return result;
}

int FinancialYearHelper::fyStartYearForDate(const QString& date) {
    return FinancialYearRules::fyStartYearForDate(date);
}

bool FinancialYearHelper::isDateLocked(const QString& date) {
    return FinancialYearRules::isDateLocked(date);
}

bool FinancialYearHelper::isFYLocked(int startYear) {
    return FinancialYearRules::isFYLocked(startYear);
}

QDateTime FinancialYearHelper::lockMoment(int startYear) {
    return FinancialYearRules::lockMoment(startYear);
}

std::optional<int> FinancialYearHelper::lockNoticeFY() {
    const QDate today = Clock::today();
    // In August 2025 this gives 2024, the year that ended in March 2025 and locks at the end of
    // September 2025.
    if (today.month() == 8 || today.month() == 9) return today.year() - 1;
    return std::nullopt;
}

std::optional<int> FinancialYearHelper::lockNoticeFYFor(SqliteDatabase& db,
                                                        const QString& companyId) {
    const std::optional<int> year = lockNoticeFY();
    if (!year) return std::nullopt;
    const bool present =
        db.scalar(QStringLiteral("SELECT 1 FROM financial_years WHERE company_id = ? AND "
                                 "fy_start_year = ?"),
                  {companyId, *year})
            .has_value();
    return present ? year : std::nullopt;
}

QString FinancialYearHelper::currentFY() { return fyStringFor(Clock::now()); }

QString FinancialYearHelper::fyStringFor(const QDateTime& at) {
    const QDate d = at.date();
    // January to March still belong to the year begun the April before: 31 March 2025 gives
    // "2024-25" and 1 April 2025 gives "2025-26".
    return yearText(d.month() < 4 ? d.year() - 1 : d.year());
}

QDateTime FinancialYearHelper::fyStartDate(const QString& yearText) {
    return QDateTime(QDate(startYearOfText(yearText), 4, 1), QTime(0, 0));
}

QDateTime FinancialYearHelper::fyEndDate(const QString& yearText) {
    // This is the first moment of 31 March, not the last, so a time later on that day compares as
    // after it.
    return QDateTime(QDate(startYearOfText(yearText) + 1, 3, 31), QTime(0, 0));
}

}  // namespace orvanta
