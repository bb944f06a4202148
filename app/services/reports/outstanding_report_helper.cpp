/*
 * Works out party balances, open bills and ageing lines for a ledger group on a report date. A
 * balance is the ledger's stored opening plus the movement the ledger engine gives; the open items
 * come from the bill-wise reader, and what they leave unexplained becomes the on-account figure.
 * The group code decides whether receipts or payments are matched with the items, and whether
 * bill-wise and ageing balances keep their debit-positive sign or are turned round. Ageing has two
 * paths to the same kind of line: one pass over the items of a whole group, or one party's
 * finished bill list. Bill amounts are added in whole paise and turned into rupees at the end,
 * while balances stay doubles and are tested in milli-rupees.
 */
#include "services/reports/outstanding_report_helper.h"

#include <QtCore/QDate>
#include <QtCore/QHash>

#include <cstdlib>
#include <limits>
#include <utility>

#include "services/accounts/account_group_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/bills/bill_wise_list.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Lines before this never count in an outstanding balance.
const QString kOutstandingBooksStart = QStringLiteral("2000-01-01");
const QString kDebtors = QStringLiteral("GRP_SUNDRY_DEBTORS");

// The calendar date of a stored yyyy-mm-dd text, invalid for any other text. Read by hand: a
// group's ageing reads the dates of some hundred thousand bills.
QDate storedDay(const QString& text) {
    // Only the exact shape passes: ten characters with hyphens at offsets 4 and 7. "2024-3-15" is
    // refused for its length, and so is a date followed by a time.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return QDate();
    int parts[3] = {0, 0, 0};
    // Offsets and lengths of year, month and day, stepping over the hyphens: "2024-03-15" gives
    // 2024, 3 and 15.
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text[i].unicode();
            // Only the ASCII digits count, so a sign, a blank or a digit of another script makes
            // the whole text no date.
            if (c < u'0' || c > u'9') return QDate();
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    // QDate itself refuses impossible days: "2024-02-30" passes the digit test and still comes
    // back invalid, which is why callers test isValid().
    return QDate(parts[0], parts[1], parts[2]);
}

// Turns the caller's report date into a day or throws. The three dated reports call it first, so a
// malformed date fails before their statements run instead of being compared as text in SQL.
QDate reportDay(const QString& reportDate) {
    const QDate day = storedDay(reportDate);
    if (!day.isValid())
        throw DataError(QStringLiteral("The report date \"") + reportDate +
                        QStringLiteral("\" is not a date"));
    return day;
}

// The match is exact: any other code, that of a sub-group included, is treated as payable.
bool receivable(const QString& groupCode) { return groupCode == kDebtors; }

// The open items of one party: at least one paisa due, each with its age on the report day.
std::vector<OutstandingBill> openBills(const BillWiseList& items, const QString& partyName,
                                       const QDate& day) {
    // Nothing is sorted here: the bills keep the order in which the list holds its items.
    std::vector<OutstandingBill> bills;
    // A date's text and age, made once for the items that share it.
    qint32 lastDay = -1;
    // Never used unset: with lastDay at -1, the first open item takes the branch below whatever
    // its day is.
    QString lastDate;
    qint64 lastAge = 0;
    for (const BillWiseList::Item& it : items) {
        const qint64 due = it.balanceDue();
        // Settled items leave before their date is looked at, so a malformed date stops the report
        // only on a bill that is still open.
        if (due < 1) continue;
        OutstandingBill b;
        // A negative day is never taken as a match, even after another negative one, so such items
        // each have their own text parsed. Only equal days from 0 up share the text and age.
        if (it.day < 0 || it.day != lastDay) {
            const QString refDate = items.refDate(it);
            const QDate refDay = storedDay(refDate);
            if (!refDay.isValid())
                throw DataError(QStringLiteral("The bill \"") + items.refNo(it) +
                                QStringLiteral("\" of ") + partyName +
                                QStringLiteral(" has the date \"") + refDate +
                                QStringLiteral("\", which is not a date"));
            lastDay = it.day;
            lastDate = refDate;
            // Counted from bill to report: a bill of 2024-03-15 seen on 2024-04-20 is 36 days old,
            // and one dated after the report day gets a negative age.
            lastAge = refDay.daysTo(day);
        }
        b.source = items.sourceText(it);
        b.vType = items.vType(it);
        b.refId = it.refId;
        b.refNo = items.refNo(it);
        b.refDate = lastDate;
        b.sign = it.sign;
        b.original = money::fromPaise(it.original);
        b.adjusted = money::fromPaise(it.adjusted);
        b.tds = money::fromPaise(it.tds);
        b.balanceDue = money::fromPaise(due);
        b.age = static_cast<int>(lastAge);
        bills.push_back(std::move(b));
    }
    return bills;
}

// What a group's ageing adds up for one party: its open items' balances in their age
// buckets and in all, how many there are, and the first of them with no date.
struct AgeingTally {
    // Paise, signed by the item's direction, for ages up to 30, 31 to 60, 61 to 90 and above 90. A
    // bucket can go below zero when the reducing items outweigh the others.
    qint64 buckets[4] = {0, 0, 0, 0};
    qint64 pending = 0;
    // Counted apart from the amounts because open items can cancel out: a bill of 500 and a credit
    // note of 500 leave pending at 0, yet the party must keep its line.
    int openBills = 0;
    std::optional<std::pair<QString, QString>> undated;  // its ref_no and stored date
};

// The Julian day of a stored yyyy-mm-dd given as UTF-8, nothing for any other text: each
// date of the rows read once, the date before answering most rows.
class AgeingDays {
  public:
    // Tries the last date first, then the hash, and builds a QDate only for a date not met before.
    // The packed number itself holds the digits, so equal dates need no text comparison.
    std::optional<qint64> of(QByteArrayView utf8) {
        const int packed = BillWiseList::packedDay(utf8);
        if (packed < 0) return std::nullopt;
        if (packed != lastPacked_) {
            auto found = byPacked_.constFind(packed);
            if (found == byPacked_.constEnd()) {
                // Undoes the packing: 20240315 / 10000 is 2024, 20240315 / 100 % 100 is 3 and
                // 20240315 % 100 is 15.
                const QDate d(packed / 10000, packed / 100 % 100, packed % 100);
                // An impossible date is stored too, under kNoDay, so its next occurrence is
                // answered without building it again.
                found = byPacked_.insert(packed, d.isValid() ? d.toJulianDay() : kNoDay);
            }
            lastPacked_ = packed;
            lastJd_ = *found;
        }
        if (lastJd_ == kNoDay) return std::nullopt;
        return lastJd_;
    }

  private:
    static constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();
    QHash<int, qint64> byPacked_;
    // No packed date equals -1, since negative ones return early, so the first date always goes to
    // the hash.
    int lastPacked_ = -1;
    qint64 lastJd_ = kNoDay;
};

// Debit minus credit of every account's lines from 2000-01-01 to the report date.
QHash<QString, double> movementsTo(SqliteDatabase& db, const QString& companyId,
                                   const QString& reportDate) {
    // Holds the whole company's accounts, not just the group's. The opening in each LedgerBalance
    // is left out on purpose: it would bring in lines dated before the start, while callers add
    // the stored opening themselves.
    QHash<QString, double> out;
    for (const LedgerBalance& b :
         LedgerReportHelper::periodBalances(db, companyId, kOutstandingBooksStart, reportDate))
        out.insert(b.accountCode, b.debit - b.credit);
    return out;
}

}  // namespace

double PartyBillWise::billsTotal() const {
    qint64 paise = 0;
    // Each bill is rounded to paise before adding, so no binary remainder builds up: three bills
    // of 0.10 give 10 + 10 + 10 = 30 paise, where adding doubles gives 0.30000000000000004.
    for (const OutstandingBill& b : bills) paise += money::toPaise(b.pending());
    return money::fromPaise(paise);
}

std::vector<OutstandingParty> OutstandingReportHelper::getPartiesInGroup(SqliteDatabase& db,
                                                                         const QString& companyId,
                                                                         const QString& groupCode) {
    const GroupInClause in = AccountGroupHelper::inClause(db, companyId, {groupCode});
    SqlStatement st(db, QStringLiteral("SELECT account_code, name_en, CAST(opening_balance AS "
                                       "REAL) FROM ledgers WHERE company_id = ? AND group_code "
                                       "IN (") +
                            in.placeholders + QStringLiteral(") ORDER BY name_en ASC"));
    // The binding order follows the question marks in the text: company first, then one code for
    // each placeholder in the IN list.
    QVariantList args{companyId};
    for (const QString& code : in.codes) args.push_back(code);
    st.bindAll(args);
    std::vector<OutstandingParty> parties;
    while (st.step()) {
        // A missing name becomes an empty text and a missing opening becomes 0, so neither keeps a
        // ledger out of the list.
        parties.push_back(
            {st.text(0), st.isNull(1) ? QString() : st.text(1), st.isNull(2) ? 0.0 : st.real(2)});
    }
    return parties;
}

std::vector<PartyBalance> OutstandingReportHelper::getGroupSummary(SqliteDatabase& db,
                                                                   const QString& companyId,
                                                                   const QString& groupCode,
                                                                   const QString& reportDate) {
    // Called only for its check; the day it returns is not needed here.
    reportDay(reportDate);
    const std::vector<OutstandingParty> parties = getPartiesInGroup(db, companyId, groupCode);
    const QHash<QString, double> moved = movementsTo(db, companyId, reportDate);
    std::vector<PartyBalance> rows;
    for (const OutstandingParty& p : parties) {
        // An account absent from the map has no movement and counts as 0. The sign is not turned
        // for payables: a supplier with opening -2000, debits 500 and credits 1500 shows as -3000.
        const double balance = p.opening + moved.value(p.accountCode);
        // Exactly zero to the milli-rupee: books netting to 5.6e-17 are settled, 0.004 is not.
        if (money::toMilli(balance) == 0) continue;
        rows.push_back({p.accountCode, p.nameEn, balance});
    }
    return rows;
}

PartyBillWise OutstandingReportHelper::billWiseForParty(SqliteDatabase& db,
                                                        const QString& accountCode,
                                                        const QString& companyId,
                                                        const QString& groupCode,
                                                        const QString& reportDate) {
    const QDate day = reportDay(reportDate);
    const bool debtors = receivable(groupCode);
    // The name serves only the message about a bad bill date, and the code stands in when the
    // ledger has no row or no name.
    QString name = accountCode;
    double opening = 0.0;
    {
        // Should several rows carry the code, the one with the lowest rowid gives name and
        // opening. With no row the opening stays 0 and the items and lines are still reported.
        SqlStatement st(db, QStringLiteral("SELECT name_en, CAST(opening_balance AS REAL) FROM "
                                           "ledgers WHERE company_id = ? AND account_code = ? "
                                           "ORDER BY rowid LIMIT 1"));
        st.bindAll({companyId, accountCode});
        if (st.step()) {
            if (!st.isNull(0) && !st.text(0).isEmpty()) name = st.text(0);
            opening = st.isNull(1) ? 0.0 : st.real(1);
        }
    }
    BillWiseList items;
    items.read(db, QStringList{accountCode}, companyId,
               debtors ? QStringLiteral("RECEIPT") : QStringLiteral("PAYMENT"), reportDate);
    PartyBillWise out;
    out.bills = openBills(items, name, day);
    // A busy party has thousands of lines: its cached months answer for all but the months the
    // dates cut, as they do for the group's balances.
    const QString dayAfter = day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // The end of the range is excluded, hence the day after: for a report on 2024-03-31 the range
    // ends at 2024-04-01 and the 31st still counts.
    std::optional<LedgerMovement> m = LedgerMonthTotals::accountTotals(
        db, accountCode, companyId, kOutstandingBooksStart, dayAfter);
    // Without an answer from the month totals, the same range is derived from the vouchers, so
    // both ways must keep the same bounds.
    if (!m)
        m = LedgerReportHelper::derivedAccountRangeTotals(db, accountCode, companyId,
                                                          kOutstandingBooksStart, dayAfter);
    const double balance = opening + m->debit - m->credit;
    // Turned round for payables: the -3000 of a supplier who is owed 3000 becomes 3000, the
    // direction in which its bills are counted. onAccount() subtracts one from the other and
    // depends on this.
    out.balance = debtors ? balance : -balance;
    return out;
}

std::vector<PartyAgeing> OutstandingReportHelper::getAgeing(SqliteDatabase& db,
                                                            const QString& companyId,
                                                            const QString& groupCode,
                                                            const QString& reportDate) {
    const QDate day = reportDay(reportDate);
    const qint64 reportJd = day.toJulianDay();
    const bool debtors = receivable(groupCode);
    const std::vector<OutstandingParty> parties = getPartiesInGroup(db, companyId, groupCode);
    // The position of a code in this list is its party's index in `parties` and in `tallies`;
    // r.party relies on the three staying in step.
    QStringList codes;
    codes.reserve(static_cast<qsizetype>(parties.size()));
    for (const OutstandingParty& p : parties) codes.push_back(p.accountCode);
    // A party's line totals its open items, so each item is added to its party's buckets as it
    // is read and none is kept: the items come in no particular order.
    std::vector<AgeingTally> tallies(parties.size());
    AgeingDays days;
    VoucherDbHelper::eachBillWiseRow(
        db, codes, companyId, debtors ? QStringLiteral("RECEIPT") : QStringLiteral("PAYMENT"),
        reportDate, [&](const BillWiseRow& r) {
            // A negative party index would wrap to a huge one in the cast below, so such rows are
            // passed over first.
            if (r.party < 0) return;
            const qint64 due = r.balanceDue();
            if (due < 1) return;
            AgeingTally& t = tallies[static_cast<size_t>(r.party)];
            const std::optional<qint64> jd = days.of(r.refDate);
            // Noted here and thrown later: rows arrive in no set order, and waiting lets the error
            // name the first affected party in party order.
            if (!jd) {
                // The party's first bill with no date answers for it, as its bills are listed.
                if (!t.undated) t.undated = std::make_pair(r.refNoText(), QString::fromUtf8(r.refDate));
                return;
            }
            const qint64 age = reportJd - *jd;
            // The upper limits belong to the younger bucket: 30 goes to the first, 31 and 60 to
            // the second, 61 and 90 to the third, 91 to the last. A negative age falls in the
            // first.
            const int bucket = age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3;
            const qint64 pending = r.sign < 0 ? -due : due;
            t.buckets[bucket] += pending;
            t.pending += pending;
            ++t.openBills;
        });
    const QHash<QString, double> moved = movementsTo(db, companyId, reportDate);

    // Equal codes share the tally of the first of them.
    QHash<QString, size_t> firstOf;
    std::vector<PartyAgeing> rows;
    for (size_t i = 0; i < parties.size(); ++i) {
        const OutstandingParty& p = parties[i];
        // For a code at positions 2 and 5, the first visit finds nothing and falls back on 2,
        // which the next line stores; the second visit then reads tally 2 as well.
        const AgeingTally& t = tallies[firstOf.value(p.accountCode, i)];
        if (!firstOf.contains(p.accountCode)) firstOf.insert(p.accountCode, i);
        // Comes before the drop-out test, so a party whose balance is nil still raises the error
        // when an open bill has no date.
        if (t.undated)
            throw DataError(QStringLiteral("The bill \"") + t.undated->first +
                            QStringLiteral("\" of ") +
                            (p.nameEn.isEmpty() ? p.accountCode : p.nameEn) +
                            QStringLiteral(" has the date \"") + t.undated->second +
                            QStringLiteral("\", which is not a date"));
        const double raw = p.opening + moved.value(p.accountCode);
        const double balance = debtors ? raw : -raw;
        // Below 0.01 in whole milli-rupees: 0.009 drops out, 5.01 - 5.00 (0.0099999999999998)
        // stays.
        if (t.openBills == 0 && std::llabs(money::toMilli(balance)) < 10) continue;
        PartyAgeing line;
        line.accountCode = p.accountCode;
        line.partyName = p.nameEn;
        line.upTo30 = money::fromPaise(t.buckets[0]);
        line.days31To60 = money::fromPaise(t.buckets[1]);
        line.days61To90 = money::fromPaise(t.buckets[2]);
        line.above90 = money::fromPaise(t.buckets[3]);
        // For a debtor with opening 1000, debits 5000 and credits 2000 the balance is 4000; with
        // 3500 pending on open items, 500 is left on account. It goes negative when the items
        // exceed the balance.
        line.onAccount = balance - money::fromPaise(t.pending);
        line.netBalance = balance;
        rows.push_back(std::move(line));
    }
    return rows;
}

std::vector<PartyBalance> OutstandingReportHelper::getGroupSummary(const QString& companyId,
                                                                   const QString& groupCode,
                                                                   const QString& reportDate) {
    // The temporary shared pointer lives until the end of the full expression, so the database
    // stays held for the whole call. Keeping only the reference past that statement would lose
    // this hold.
    return getGroupSummary(*LedgerReportHelper::_requireDb(), companyId, groupCode, reportDate);
}

PartyBillWise OutstandingReportHelper::billWiseForParty(const QString& accountCode,
                                                        const QString& companyId,
                                                        const QString& groupCode,
                                                        const QString& reportDate) {
    return billWiseForParty(*LedgerReportHelper::_requireDb(), accountCode, companyId, groupCode,
                            reportDate);
}

std::vector<PartyAgeing> OutstandingReportHelper::getAgeing(const QString& companyId,
                                                            const QString& groupCode,
                                                            const QString& reportDate) {
    return getAgeing(*LedgerReportHelper::_requireDb(), companyId, groupCode, reportDate);
}

// Needs no database: age, sign and the direction of the balance were settled in billWiseForParty,
// so the balance must not be turned again. The bucket limits and drop-out threshold match those
// written out in getAgeing, and a change to one has to be made in the other for the two to agree.
std::optional<PartyAgeing> OutstandingReportHelper::_ageingForParty(const QString& accountCode,
                                                                    const QString& partyName,
                                                                    const PartyBillWise& billWise) {
    // Below 0.01 in whole milli-rupees: 0.009 drops out, 5.01 - 5.00 (0.0099999999999998) stays.
    if (billWise.bills.empty() && std::llabs(money::toMilli(billWise.balance)) < 10)
        return std::nullopt;
    qint64 buckets[4] = {0, 0, 0, 0};
    for (const OutstandingBill& b : billWise.bills) {
        const int bucket = b.age <= 30 ? 0 : b.age <= 60 ? 1 : b.age <= 90 ? 2 : 3;
        // The rupee amounts go back to whole paise before adding, so the four buckets sum to the
        // same paise as billsTotal(), which onAccount() subtracts.
        buckets[bucket] += money::toPaise(b.pending());
    }
    PartyAgeing line;
    line.accountCode = accountCode;
    line.partyName = partyName;
    line.upTo30 = money::fromPaise(buckets[0]);
    line.days31To60 = money::fromPaise(buckets[1]);
    line.days61To90 = money::fromPaise(buckets[2]);
    line.above90 = money::fromPaise(buckets[3]);
    line.onAccount = billWise.onAccount();
    line.netBalance = billWise.balance;
    return line;
}

}  // namespace orvanta
