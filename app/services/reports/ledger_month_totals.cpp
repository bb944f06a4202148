/*
 * Answers balance questions from stored month sums and derives only the stretches of dates that
 * cut through a month. A public read first passes readable(), which brings the company's marked
 * days up to date; only then may the private helpers touch the cached rows. totalsWithin() joins
 * the whole months with the cut ones at either end, and the public reads add the stored openings
 * where a balance is asked. When readable() says no, the read gives nullopt and leaves the
 * derivation to its caller.
 */
#include "ledger_month_totals.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <algorithm>
#include <atomic>

#include "services/db/sqlite_database.h"
#include "services/reports/ledger_report_helper.h"

namespace orvanta {

namespace {

// Shared by the whole process and read from any thread that asks for a balance, hence atomic.
std::atomic<bool> cacheEnabled{true};

// ---- the reads -------------------------------------------------------------------------------

// Sums of the cached months of the company whose every date lies in [from, before): `from`
// absent means from the first. REQUIRES: no marked month of the company.
QHash<QString, LedgerMovement> cachedTotals(SqliteDatabase& db, const QString& companyId,
                                            const std::optional<QString>& from,
                                            const QString& before, const QString* account) {
    // A month sorts before its own dates, so `month < ?2` alone would also take the month that
    // `before` cuts: for 2024-05-15, "2024-05" is smaller and is dropped by ?3, while "2024-04"
    // stays. A month shorter than seven characters is a complete date in itself and is kept.
    QString sql = QStringLiteral(
        "SELECT account_code, SUM(debit), SUM(credit) FROM ledger_month_totals WHERE company_id "
        "= ?1 AND month < ?2 AND (length(month) < 7 OR month <> ?3)");
    QVariantList args{companyId, before, LedgerMonthText::monthOf(before)};
    if (from) {
        // The same order shuts out the month `from` cuts: "2024-04" is less than "2024-04-10". It
        // is less than "2024-04-01" too, so a period starting on the 1st leaves its first month to
        // totalsWithin().
        sql += QStringLiteral(" AND month >= ?4");
        args << *from;
    }
    if (account) {
        // The number depends on whether `from` was bound: ?5 with it, ?4 without.
        sql += QStringLiteral(" AND account_code = ?") + QString::number(args.size() + 1);
        args << *account;
    }
    SqlStatement st(db, sql + QStringLiteral(" GROUP BY account_code"));
    st.bindAll(args);
    QHash<QString, LedgerMovement> totals;
    while (st.step())
        totals.insert(st.text(0), LedgerMovement{LedgerMonthCache::rupees(st.int64(1)),
                                                 LedgerMonthCache::rupees(st.int64(2))});
    return totals;
}

// The cached totals of one month, of every account or of `account` alone. REQUIRES: the month
// is not marked.
QHash<QString, LedgerMovement> monthTotals(SqliteDatabase& db, const QString& companyId,
                                           const QString& month, const QString* account) {
    SqlStatement st(db, QStringLiteral("SELECT account_code, debit, credit FROM "
                                       "ledger_month_totals WHERE company_id = ? AND month = ?") +
                            (account ? QStringLiteral(" AND account_code = ?") : QString()));
    QVariantList args{companyId, month};
    if (account) args << *account;
    st.bindAll(args);
    QHash<QString, LedgerMovement> totals;
    while (st.step())
        totals.insert(st.text(0), LedgerMovement{LedgerMonthCache::rupees(st.int64(1)),
                                                 LedgerMonthCache::rupees(st.int64(2))});
    return totals;
}

// An account not yet in `into` starts from zero.
void addInto(QHash<QString, LedgerMovement>& into, const QHash<QString, LedgerMovement>& more) {
    for (auto it = more.constBegin(); it != more.constEnd(); ++it) {
        LedgerMovement& m = into[it.key()];
        m.debit += it->debit;
        m.credit += it->credit;
    }
}

// An account whose lines cancel out stays in the map with zeros, and one found only in `less`
// turns negative.
void takeFrom(QHash<QString, LedgerMovement>& from, const QHash<QString, LedgerMovement>& less) {
    for (auto it = less.constBegin(); it != less.constEnd(); ++it) {
        LedgerMovement& m = from[it.key()];
        m.debit -= it->debit;
        m.credit -= it->credit;
    }
}

// The derived totals of the lines dated in [from, before): of every account, or of `account`
// alone.
QHash<QString, LedgerMovement> derivedTotals(SqliteDatabase& db, const QString& companyId,
                                             const QVariant& from, const QVariant& before,
                                             const QString* account) {
    if (!account) return LedgerReportHelper::derivedRangeTotals(db, companyId, from, before);
    QHash<QString, LedgerMovement> one;
    one.insert(*account, LedgerReportHelper::derivedAccountRangeTotals(db, *account, companyId,
                                                                       from, before));
    return one;
}

// Every line of the company dated in [from, before) (`from` absent: every date before), as
// cached months plus the derived dates of the months the bounds cut; of every account, or of
// `account` alone.
QHash<QString, LedgerMovement> totalsWithin(SqliteDatabase& db, const QString& companyId,
                                            const std::optional<QString>& from,
                                            const QString& before,
                                            const QString* account = nullptr) {
    // Takes the whole months only; the code below adds the cut month at each end exactly once.
    QHash<QString, LedgerMovement> totals = cachedTotals(db, companyId, from, before, account);
    const std::optional<QString> upper = LedgerMonthText::partialMonthOf(before);
    const std::optional<QString> lower = from ? LedgerMonthText::partialMonthOf(*from) : std::nullopt;
    // An empty range needs no more work: no month can be both at or after `from` and before
    // `before`, so `totals` is empty as well.
    if (from && LedgerMonthText::compareTexts(*from, before) >= 0) return totals;
    // Both bounds cut the same month, say 2024-05-10 and 2024-05-20. Handling the ends separately
    // would count these days twice.
    if (lower && upper && *lower == *upper) {
        addInto(totals, derivedTotals(db, companyId, *from, before, account));
        return totals;
    }
    if (lower) {
        // From `from` to the end of its month, or to `before` when that comes first.
        const QVariant monthEnd = LedgerMonthText::pastPrefix(*lower);
        // The end is pulled back to `before` if that comes first. A byte-array month end cannot be
        // compared as text, so `before` is used then too.
        QVariant end = monthEnd;
        if (end.typeId() != QMetaType::QByteArray && LedgerMonthText::compareTexts(end.toString(), before) > 0)
            end = before;
        else if (end.typeId() == QMetaType::QByteArray)
            end = before;
        // To the month's end from its first half (a period that starts on the 1st), the dates
        // before `from` are the fewer: its cached total less those, as for the upper month.
        if (end == monthEnd && LedgerMonthText::compareTexts(*from, *lower + QStringLiteral("-16")) < 0) {
            // The cached total covers the entire month, so this way is open only if the range runs
            // to the month's end. From 2024-04-05, April's total less the lines of the 1st to the
            // 4th remains.
            addInto(totals, monthTotals(db, companyId, *lower, account));
            takeFrom(totals, derivedTotals(db, companyId, *lower, *from, account));
        } else {
            // From 2024-04-20 the remaining days are the fewer and are summed directly.
            addInto(totals, derivedTotals(db, companyId, *from, end, account));
        }
    }
    if (upper) {
        QString start = *upper;
        if (from && LedgerMonthText::compareTexts(*from, start) > 0) start = *from;
        // From the middle of the month on, the dates after `before` are the fewer (none at all
        // for a month's last day): its cached total less those is cheaper than those before.
        if (start == *upper && LedgerMonthText::compareTexts(before, *upper + QStringLiteral("-16")) > 0) {
            // For a `before` of 2024-05-21 this is May's total less the lines from the 21st on. It
            // needs `start` at the month's beginning, since the cached total cannot leave out
            // earlier days.
            addInto(totals, monthTotals(db, companyId, *upper, account));
            takeFrom(totals, derivedTotals(db, companyId, before, LedgerMonthText::pastPrefix(*upper), account));
        } else {
            // Up to and including the 16th as `before`, the days ahead of it are derived: for
            // 2024-05-10, the 1st to the 9th.
            addInto(totals, derivedTotals(db, companyId, start, before, account));
        }
    }
    return totals;
}

// With the cache turned off, refresh() is not even called, so marked days stay marked. A true
// result is what cachedTotals() and monthTotals() require.
bool readable(SqliteDatabase& db, const QString& companyId) {
    return cacheEnabled.load() && LedgerMonthTotals::refresh(db, companyId);
}

}  // namespace

void LedgerMonthTotals::setEnabled(bool enabled) { cacheEnabled.store(enabled); }

// ---- the reads -------------------------------------------------------------------------------

std::optional<LedgerBalanceMap> LedgerMonthTotals::balancesAsOf(SqliteDatabase& db,
                                                                const QString& companyId,
                                                                const QString& beforeDate) {
    if (!readable(db, companyId)) return std::nullopt;
    LedgerBalanceMap balances;
    // Gives each ledger with a code an entry, even one without a single line.
    SqlStatement st(db, QStringLiteral("SELECT account_code, CAST(opening_balance AS REAL) FROM "
                                       "ledgers WHERE company_id = ?"));
    st.bind(1, companyId);
    while (st.step())
        if (!st.isNull(0)) balances[st.text(0)] += st.real(1);
    // Lines may name an account that has no ledger; it joins the map here with an opening of zero.
    const auto totals = totalsWithin(db, companyId, std::nullopt, beforeDate);
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it)
        balances[it.key()] += it->debit - it->credit;
    return balances;
}

std::optional<std::vector<LedgerBalance>> LedgerMonthTotals::periodBalances(
    SqliteDatabase& db, const QString& companyId, const QString& fromDate, const QString& toDate) {
    // totalsWithin() excludes its upper bound, so the last day is turned into a bound just above
    // it to keep its lines in.
    const QString end = LedgerMonthText::justAbove(toDate);
    // Must come before totalsWithin(): this call does the readable() check for both.
    auto openings = balancesAsOf(db, companyId, fromDate);
    if (!openings) return std::nullopt;
    const auto within = totalsWithin(db, companyId, fromDate, end);
    QHash<QString, LedgerBalance> byCode;
    for (auto it = openings->constBegin(); it != openings->constEnd(); ++it) {
        LedgerBalance& b = byCode[it.key()];
        b.accountCode = it.key();
        b.opening = it.value();
    }
    // Also brings in accounts whose first lines fall inside the period, with an opening of zero.
    for (auto it = within.constBegin(); it != within.constEnd(); ++it) {
        LedgerBalance& b = byCode[it.key()];
        b.accountCode = it.key();
        b.debit = it->debit;
        b.credit = it->credit;
    }
    std::vector<LedgerBalance> balances;
    balances.reserve(byCode.size());
    for (LedgerBalance& b : byCode) {
        b.closing = b.opening + b.debit - b.credit;
        balances.push_back(std::move(b));
    }
    // A QHash has no order of its own, so the list is sorted by code to come out the same each
    // time.
    std::sort(balances.begin(), balances.end(), [](const LedgerBalance& a, const LedgerBalance& b) {
        return LedgerMonthText::compareTexts(a.accountCode, b.accountCode) < 0;
    });
    return balances;
}

std::optional<LedgerMovement> LedgerMonthTotals::accountTotals(SqliteDatabase& db,
                                                               const QString& accountCode,
                                                               const QString& companyId,
                                                               const QString& fromDate,
                                                               const QString& beforeDate) {
    if (!readable(db, companyId)) return std::nullopt;
    const auto within = totalsWithin(db, companyId, fromDate, beforeDate, &accountCode);
    // An account without lines in the range gives a zero movement, which is an answer and differs
    // from nullopt.
    return within.value(accountCode);
}

std::optional<double> LedgerMonthTotals::openingBalance(SqliteDatabase& db,
                                                        const QString& accountCode,
                                                        const QString& companyId,
                                                        const QString& beforeDate) {
    if (!readable(db, companyId)) return std::nullopt;
    const std::optional<QVariant> stored = db.scalar(
        QStringLiteral("SELECT CAST(opening_balance AS REAL) FROM ledgers WHERE company_id = ? AND "
                       "account_code = ? LIMIT 1"),
        {companyId, accountCode});
    // No such ledger and a NULL opening both count as zero.
    double balance = stored && stored->isValid() ? stored->toDouble() : 0.0;
    const auto cached = cachedTotals(db, companyId, std::nullopt, beforeDate, &accountCode);
    for (const LedgerMovement& m : cached) balance += m.debit - m.credit;
    if (const auto month = LedgerMonthText::partialMonthOf(beforeDate)) {
        // The cut month is derived from its start: before 2024-05-21, the cache covers the months
        // up to April and this adds 1 to 20 May.
        const LedgerMovement m = LedgerReportHelper::derivedAccountRangeTotals(
            db, accountCode, companyId, *month, beforeDate);
        balance += m.debit - m.credit;
    }
    return balance;
}

}  // namespace orvanta
