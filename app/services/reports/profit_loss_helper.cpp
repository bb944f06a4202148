/*
 * Turns a period's ledger movements into a trading and profit and loss account, and keeps the
 * stock ledger in step with a given closing stock. Balances become a map of debits less credits
 * without the year-closing journals; a builder sorts that map into headings; the gross and net
 * results come from the headings' signed nets, in whole milli-rupees, before conversion to rupees.
 * The shorter overloads fetch the database or the balances and end in the same calculation. The
 * stock functions read one ledger's balance instead, and the posting function books the gap
 * between that balance and the wanted figure as a journal.
 */
#include "profit_loss_helper.h"

#include <QtCore/QDate>
#include <QtCore/QSet>

#include "services/accounts/account_group_helper.h"
#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/fy/rules/financial_year_rules.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/journal_balance.h"
#include "services/vouchers/voucher_lines.h"
#include "services/vouchers/voucher_save.h"
#include "utils/clock.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const QString kPlStock = QStringLiteral("ACC_STOCK_IN_HAND");
// Takes the other side of the closing stock journal. It is kept out of the direct income heading
// because the stock figures already carry its effect.
const QString kPlStockAdjustment = QStringLiteral("ACC_STOCK_ADJUSTMENT");
const QString kPlRoundOff = QStringLiteral("ACC_ROUND_OFF");
const QString kPlBooksStart = QStringLiteral("2000-01-01");

// Used at the last step, once sums are exact: 1250 milli-rupees become 1.25.
double plRupees(qint64 milli) { return static_cast<double>(milli) / 1000.0; }

// A heading as it is built, its sums in whole milli-rupees so that sides and signs are exact.
struct PlHeadingSums {
    PLHeading heading;
    qint64 total = 0;
    qint64 net = 0;
    qint64 flipped = 0;

    // Copies the sums into the heading as rupees. Call it after the last change to the sums, since
    // the returned heading does not follow later ones.
    PLHeading done() {
        heading.total = plRupees(total);
        heading.net = plRupees(net);
        heading.flippedTotal = plRupees(flipped);
        return heading;
    }
};

// Reads one set of movements for all headings. It keeps references, so the database, the company
// id and the map must outlive it.
class PlBuilder {
  public:
    PlBuilder(SqliteDatabase& db, const QString& companyId, const LedgerBalanceMap& moved)
        : db_(db), companyId_(companyId), moved_(moved) {}

    // Rounds to milli-rupees here, so a tiny remainder left by adding doubles becomes exactly 0
    // and the tests on sign and zero can be trusted to mean something.
    qint64 movementOf(const QString& code) const { return money::toMilli(moved_.value(code)); }

    // Splits the groups' ledgers by the sign of their movement: those on the heading's own side go
    // to items, the others to flippedItems, both as magnitudes. For a debit heading with movements
    // of 500 and -80, total is 500, flipped is 80 and net is 420.
    PlHeadingSums heading(const QString& title, bool debitSide, const QStringList& groups,
                          const QSet<QString>& depreciation = {},
                          const QSet<QString>& exclude = {}) const {
        PlHeadingSums sums;
        sums.heading.title = title;
        for (const GroupLedger& ledger : AccountGroupHelper::ledgersIn(db_, companyId_, groups)) {
            // An excluded ledger enters neither list nor the net, so the caller must account for
            // it elsewhere or leave it out on purpose.
            if (exclude.contains(ledger.code)) continue;
            const qint64 m = movementOf(ledger.code);
            if (m == 0) continue;
            PLLineItem item{ledger.code, ledger.name, plRupees(m < 0 ? -m : m),
                            depreciation.contains(ledger.code)};
            // Debits are positive, so a debit heading owns m > 0 and a credit heading owns m < 0.
            // A sales ledger with more returns than sales therefore lands in the flipped list
            // instead of showing a negative amount.
            if ((debitSide && m > 0) || (!debitSide && m < 0)) {
                sums.total += m < 0 ? -m : m;
                sums.heading.items.push_back(std::move(item));
            } else {
                sums.flipped += m < 0 ? -m : m;
                sums.heading.flippedItems.push_back(std::move(item));
            }
            // The signed movement is added whichever list took the ledger; the results are
            // computed from this sum and not from the two magnitudes.
            sums.net += m;
        }
        return sums;
    }

    // Gives the bare codes of some groups, so that a heading made of several groups can still mark
    // the ledgers of one of them.
    QSet<QString> codesOf(const QStringList& groups) const {
        QSet<QString> codes;
        for (const GroupLedger& ledger : AccountGroupHelper::ledgersIn(db_, companyId_, groups))
            codes.insert(ledger.code);
        return codes;
    }

  private:
    SqliteDatabase& db_;
    const QString& companyId_;
    const LedgerBalanceMap& moved_;
};

// Throws on a text that is no date. Without the test an invalid QDate would pass through addDays
// and come out as an empty string in the query.
QDate plParseDate(const QString& text) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) throw DataError(QStringLiteral("Not a date: ") + text);
    return date;
}

}  // namespace

// Goes back to milli-rupees before adding, so both sides of an account built by getProfitLoss
// agree exactly. With opening stock 100, purchases 600, direct expenses 50, sales 900 and closing
// stock 150, the gross profit is 300 and each trading side is 1050.
ProfitLossTotals ProfitLossTotals::of(const ProfitLossResult& r) {
    const auto m = [](double rupees) { return money::toMilli(rupees); };
    const qint64 gross = m(r.grossProfit);
    const qint64 nett = m(r.netProfit);
    // At most one of the two is above 0. A profit fills up the trading debit side and is carried
    // to the credit of the second account; a loss does the reverse.
    const qint64 grossProfit = gross > 0 ? gross : 0;
    const qint64 grossLoss = gross < 0 ? -gross : 0;
    ProfitLossTotals t;
    t.tradingDebit = plRupees(m(r.openingStock) + m(r.purchase.total) + m(r.directExpenses.total) +
                              m(r.sales.flippedTotal) + m(r.directIncome.flippedTotal) + grossProfit);
    t.tradingCredit = plRupees(m(r.closingStock) + m(r.sales.total) + m(r.directIncome.total) +
                               m(r.purchase.flippedTotal) + m(r.directExpenses.flippedTotal) +
                               grossLoss);
    // The nett result fills the smaller side in the same way. A gross profit of 300, expenses of
    // 122 with the round-off and income of 30 leave a nett profit of 208, and both sides come to
    // 330.
    t.plDebit = plRupees(m(r.indirectExpenses.total) + m(r.indirectIncome.flippedTotal) + grossLoss +
                         (nett > 0 ? nett : 0));
    t.plCredit = plRupees(grossProfit + m(r.indirectIncome.total) + m(r.indirectExpenses.flippedTotal) +
                          (nett < 0 ? -nett : 0));
    return t;
}

LedgerBalanceMap ProfitLossHelper::periodMovements(SqliteDatabase& db, const QString& companyId,
                                                   const QString& fromDate,
                                                   const QString& toDate) {
    return periodMovements(db, companyId, fromDate, toDate,
                           LedgerReportHelper::periodBalances(db, companyId, fromDate, toDate));
}

// Starts from the full balances and subtracts what the closing journals added. If sales of 1000
// give -1000 and the closing journal debits 1000, the period balance is 0; taking that 1000 away
// restores -1000.
LedgerBalanceMap ProfitLossHelper::periodMovements(SqliteDatabase& db, const QString& companyId,
                                                   const QString& fromDate, const QString& toDate,
                                                   const std::vector<LedgerBalance>& period) {
    LedgerBalanceMap moved;
    for (const LedgerBalance& b : period) moved.insert(b.accountCode, b.debit - b.credit);
    // The closing journals' lines as the ledger engine gives them: uncancelled, dated in the
    // period, every entry type it counts. The journals are found by their numbers (every text
    // that starts "FYCLOSE-" lies from "FYCLOSE-" up to "FYCLOSE."), a few entries of the
    // numbers' index, not by the period's dates, which would visit every journal of the year
    // (the unary plus keeps the company's and the dates' indexes out of the plan).
    SqlStatement closing(
        db, QStringLiteral("SELECT je.account_code, SUM(") +
                VoucherLines::netSql(VoucherLines::line("J")) +
                QStringLiteral(") FROM journal_master jm JOIN journal_entries je ON je.journal_id "
                               "= jm.id WHERE jm.voucher_no >= 'FYCLOSE-' AND jm.voucher_no < "
                               "'FYCLOSE.' AND +jm.company_id = ? AND jm.") +
                QString::fromLatin1(VoucherLines::kLiveCondition) +
                QStringLiteral(" AND +jm.voucher_date BETWEEN ? AND ? AND substr(jm.voucher_no, 1, "
                               "8) = 'FYCLOSE-' GROUP BY je.account_code"));
    // The values follow the order of the placeholders: company, first day, last day. Each row is
    // then subtracted from the account's movement, undoing the closing entry.
    closing.bindAll({companyId, fromDate, toDate});
    while (closing.step()) moved[closing.text(0)] -= closing.real(1);
    return moved;
}

ProfitLossResult ProfitLossHelper::getProfitLoss(const QString& companyId, const QString& fromDate,
                                                 const QString& toDate, double closingStock,
                                                 double openingStock) {
    return getProfitLoss(*LedgerReportHelper::_requireDb(), companyId, fromDate, toDate,
                         closingStock, openingStock);
}

ProfitLossResult ProfitLossHelper::getProfitLoss(SqliteDatabase& db, const QString& companyId,
                                                 const QString& fromDate, const QString& toDate,
                                                 double closingStock, double openingStock) {
    return getProfitLoss(db, companyId, fromDate, toDate,
                         LedgerReportHelper::periodBalances(db, companyId, fromDate, toDate),
                         closingStock, openingStock);
}

// The other overloads end here. The order matters: headings first, then the results from their
// nets, then the round-off line, and done() last.
ProfitLossResult ProfitLossHelper::getProfitLoss(SqliteDatabase& db, const QString& companyId,
                                                 const QString& fromDate, const QString& toDate,
                                                 const std::vector<LedgerBalance>& period,
                                                 double closingStock, double openingStock) {
    // The builder refers to this map, so it has to stay alive and unchanged while headings are
    // built.
    const LedgerBalanceMap moved = periodMovements(db, companyId, fromDate, toDate, period);
    const PlBuilder build(db, companyId, moved);

    PlHeadingSums purchase =
        build.heading(QStringLiteral("Purchase"), true, {QStringLiteral("GRP_PURCHASE")});
    PlHeadingSums sales = build.heading(QStringLiteral("Sale"), false, {QStringLiteral("GRP_SALES")});
    PlHeadingSums directExpenses = build.heading(QStringLiteral("Expenses (Direct/Mfg.)"), true,
                                                 {QStringLiteral("GRP_DIRECT_EXPENSE")});
    // The stock adjustment ledger is left out because closing less opening stock already holds the
    // change. If stock rises from 100 to 150 and a journal credits the adjustment by 50, counting
    // that ledger too would raise the gross profit by 100.
    PlHeadingSums directIncome =
        build.heading(QStringLiteral("Income (Direct/Opr.)"), false,
                      {QStringLiteral("GRP_DIRECT_INCOME")}, {}, {kPlStockAdjustment});
    // The indirect expenses heading mixes two groups, so the depreciation codes are gathered first
    // to mark their lines.
    const QSet<QString> depreciation = build.codesOf({QStringLiteral("GRP_DEPRECIATION")});
    // Read on its own because the ledger is excluded from both indirect headings below. It is then
    // counted once, on the side its sign gives, whichever of those groups holds it.
    const qint64 roundOff = build.movementOf(kPlRoundOff);
    PlHeadingSums indirectExpenses = build.heading(
        QStringLiteral("Expenses (Indirect/Admn.)"), true,
        {QStringLiteral("GRP_INDIRECT_EXPENSE"), QStringLiteral("GRP_DEPRECIATION")}, depreciation,
        {kPlRoundOff});
    // Gains and losses on assets sold are closed into the year's result with the other
    // incomes, so they stand beside them here.
    PlHeadingSums indirectIncome = build.heading(
        QStringLiteral("Income (Indirect)"), false,
        {QStringLiteral("GRP_INDIRECT_INCOME"), QStringLiteral("GRP_CAPITAL_GAINS")}, {},
        {kPlRoundOff});

    const qint64 opening = money::toMilli(openingStock);
    const qint64 closing = money::toMilli(closingStock);
    // Credit movements are negative, so subtracting a credit heading's net adds its income. With
    // closing stock 150, sales net -900, purchase net 600, opening stock 100 and direct expenses
    // 50, the result is 150 + 900 - 750 = 300.
    const qint64 gross =
        closing - sales.net - directIncome.net - (purchase.net + opening + directExpenses.net);
    // Nett: the gross result less the indirect expenses, plus the indirect incomes, less the
    // round-off (a debit round-off is an expense).
    const qint64 nett = gross - indirectExpenses.net - indirectIncome.net - roundOff;

    // The nett result already includes the round-off, so only the items and totals change here.
    // Without this the two sides of the account would differ by the round-off. A round-off of 0
    // adds no line.
    if (roundOff > 0) {
        indirectExpenses.heading.items.push_back(
            {kPlRoundOff, QStringLiteral("Rounded Off"), plRupees(roundOff), false});
        indirectExpenses.total += roundOff;
    } else if (roundOff < 0) {
        indirectIncome.heading.items.push_back(
            {kPlRoundOff, QStringLiteral("Rounded Off"), plRupees(-roundOff), false});
        indirectIncome.total += -roundOff;
    }
    // Cleared only now, because the nett result above needed both values; done() then copies the
    // zeros into the headings.
    indirectExpenses.net = 0;
    indirectIncome.net = 0;

    ProfitLossResult result;
    result.fromDate = fromDate;
    result.toDate = toDate;
    result.openingStock = openingStock;
    result.closingStock = closingStock;
    result.purchase = purchase.done();
    result.directExpenses = directExpenses.done();
    result.sales = sales.done();
    result.directIncome = directIncome.done();
    result.grossProfit = plRupees(gross);
    result.indirectExpenses = indirectExpenses.done();
    result.indirectIncome = indirectIncome.done();
    result.netProfit = plRupees(nett);
    return result;
}

double ProfitLossHelper::getStockBalance(const QString& date, const QString& companyId) {
    return getStockBalance(*LedgerReportHelper::_requireDb(), date, companyId);
}

// Uses the period balances directly and not periodMovements, so lines of year-closing journals on
// the stock ledger do count in this balance.
double ProfitLossHelper::getStockBalance(SqliteDatabase& db, const QString& date,
                                         const QString& companyId) {
    const auto stored = db.scalar(QStringLiteral("SELECT CAST(opening_balance AS REAL) FROM ledgers "
                                                 "WHERE company_id = ? AND account_code = ? LIMIT 1"),
                                  {companyId, kPlStock});
    // A missing ledger row or an invalid value counts as an opening balance of 0.
    const double opening = stored && stored->isValid() ? stored->toDouble() : 0.0;
    // Stays 0 when the stock ledger has no entry in the balances, which leaves the opening balance
    // alone.
    qint64 moved = 0;
    for (const LedgerBalance& b : LedgerReportHelper::periodBalances(db, companyId, kPlBooksStart, date)) {
        if (b.accountCode == kPlStock) {
            moved = money::toMilli(b.debit - b.credit);
            break;
        }
    }
    return plRupees(money::toMilli(opening) + moved);
}

double ProfitLossHelper::getOpeningStock(const QString& companyId, const QString& periodStart) {
    return getOpeningStock(*LedgerReportHelper::_requireDb(), companyId, periodStart);
}

double ProfitLossHelper::getOpeningStock(SqliteDatabase& db, const QString& companyId,
                                         const QString& periodStart) {
    // The calendar day before: a day of 23 or 25 hours still has one day before it.
    const QDate before = plParseDate(periodStart).addDays(-1);
    // For a period starting 2024-04-01 this asks for the balance at the end of 2024-03-31, so
    // entries dated on the first day are not part of the opening stock.
    return getStockBalance(db, before.toString(QStringLiteral("yyyy-MM-dd")), companyId);
}

// A date in the financial year that starts in 2024 gives an end year of 2025, so the lock holds
// from midnight at the start of 1 April 2025, local time.
bool ProfitLossHelper::isClosingStockLocked(const QString& date) {
    const int endYear = FinancialYearRules::fyStartYearForDate(date) + 1;
    // All of 31 March is still the year's own: the lock starts with 1 April.
    return Clock::now() >= QDateTime(QDate(endYear, 4, 1), QTime(0, 0));
}

std::optional<qint64> ProfitLossHelper::postClosingStockAdjustment(const QString& periodEnd,
                                                                   const QString& companyId,
                                                                   double closingStock) {
    return postClosingStockAdjustment(LedgerReportHelper::_requireDb(), periodEnd, companyId,
                                      closingStock);
}

std::optional<qint64> ProfitLossHelper::postClosingStockAdjustment(
    std::shared_ptr<SqliteDatabase> db, const QString& periodEnd, const QString& companyId,
    double closingStock) {
    // Measured against the balance as it stands, earlier adjustments included. A wanted 150.00
    // against 100.00 gives 50000 milli-rupees; posting the same figure again finds no difference
    // and writes nothing, so repeated calls do not pile up.
    const qint64 difference =
        money::toMilli(closingStock) - money::toMilli(getStockBalance(*db, periodEnd, companyId));
    // The bounds are 10 milli-rupees, or 0.01 rupee. This also covers what rounding leaves behind:
    // a difference of 12344 is posted as 12.34, and the remaining 4 starts no new journal.
    if (difference > -10 && difference < 10) return std::nullopt;
    // The amount is a magnitude; the direction is carried by the debit and credit sides chosen
    // below.
    const double amount = money::round(plRupees(difference < 0 ? -difference : difference));

    // Created after the early return, so a call with nothing to book starts no save.
    VoucherSave save(db, companyId, periodEnd, QStringLiteral("JOURNAL"));
    qint64 millis = Clock::epochMillis();
    // The query has no company condition, so a number used by any company in this database counts
    // as taken.
    const auto taken = [&save](const QString& no) {
        return save.database()
            .scalar(QStringLiteral("SELECT 1 FROM journal_master WHERE voucher_no = ? LIMIT 1"), {no})
            .has_value();
    };
    // When STOCKADJ-1000 is taken, 1001 is tried next, and so on until a number is free.
    QString number = QStringLiteral("STOCKADJ-") + QString::number(millis);
    while (taken(number)) number = QStringLiteral("STOCKADJ-") + QString::number(++millis);

    // The journal row goes in first because both entries need its id.
    const qint64 journalId = save.insertLogged(
        QStringLiteral("journal_master"),
        {{QStringLiteral("company_id"), companyId},
         {QStringLiteral("voucher_no"), number},
         {QStringLiteral("voucher_date"), periodEnd},
         {QStringLiteral("narration"), QStringLiteral("Closing Stock Adjustment (auto)")},
         {QStringLiteral("is_cancelled"), 0}});
    const bool rises = difference > 0;
    const auto entry = [&](const QString& account, bool debit) -> RowMap {
        return {{QStringLiteral("journal_id"), journalId},
                {QStringLiteral("account_code"), account},
                {QStringLiteral("entry_type"),
                 debit ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT")},
                {QStringLiteral("amount"), amount}};
    };
    // Stock is debited when it rises and credited when it falls, and the adjustment ledger takes
    // the opposite side with the same amount. For a rise of 50 that is stock debit 50, adjustment
    // credit 50.
    const std::vector<RowMap> entries{entry(kPlStock, rises), entry(kPlStockAdjustment, !rises)};
    // Tested before either entry is inserted and before the commit, so an unbalanced pair cannot
    // become a saved journal.
    journal_balance::require(entries);
    for (const RowMap& row : entries) save.insertLogged(QStringLiteral("journal_entries"), row);
    // The id is returned only after the commit, so a caller that receives one has a journal that
    // was saved.
    save.commit();
    return journalId;
}

}  // namespace orvanta
