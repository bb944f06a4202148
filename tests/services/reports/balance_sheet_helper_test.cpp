// The balance sheet engine: the worked books as on the year end, the same books after a year
// closing and with an earlier year left unclosed, the tax pairs, the 0.004 rules, the current
// year's result and the per-ledger values against the ledger engine.
#include <gtest/gtest.h>

#include "fakes/balance_sheet_books.h"
#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/fy/financial_year_helper.h"
#include "services/reports/balance_sheet_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kBsCo = s("OVCOMP001");

class BalanceSheetEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kBsCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kBsCo);
    }
    BalanceSheetResult bs(const char* date) {
        return BalanceSheetHelper::getBalanceSheet(s(date), kBsCo);
    }
    std::vector<BSSubGroup> liabilities(const char* date) {
        return BalanceSheetHelper::getCurrentLiabilitiesBreakdown(s(date), kBsCo);
    }
    std::vector<BSSubGroup> assets(const char* date) {
        return BalanceSheetHelper::getCurrentAssetsBreakdown(s(date), kBsCo);
    }
    void journal(const char* date, const char* dr, const char* cr, double amount) {
        books_->journal({.no = s("J%1").arg(++journals_), .date = s(date),
                         .lines = {{s(dr), s("DEBIT"), amount}, {s(cr), s("CREDIT"), amount}}});
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    int journals_ = 0;
};

// "title total: name amount, ..." of a heading or block, amounts to the paisa.
QString described(const QString& title, double total, const std::vector<BSLineItem>& items) {
    QString out = title + s(" ") + money::fixedText(total) + s(":");
    for (const BSLineItem& i : items) out += s(" ") + i.nameEn + s(" ") + money::fixedText(i.amount);
    return out;
}
QString described(const BSHeading& h) { return described(h.title, h.total, h.items); }
QStringList described(const std::vector<BSSubGroup>& blocks) {
    QStringList out;
    for (const BSSubGroup& b : blocks)
        out << described(b.title, b.total, b.items) + (b.asPerAnnexure ? s(" (party)") : QString());
    return out;
}

}  // namespace

TEST_F(BalanceSheetEngine, TheWorkedBooksBalanceAtTheYearEnd) {
    writeBalanceSheetBooks(*books_);
    const BalanceSheetResult r = bs("2026-03-31");
    EXPECT_EQ(described(r.capital), s("Capital Account 500000.00: Proprietor's Capital 500000.00"));
    EXPECT_EQ(money::toPaise(r.currentYearProfit), 2600000);
    EXPECT_EQ(described(r.loans), s("Loans (Liability) 0.00:"));
    EXPECT_EQ(described(r.fixedAssets), s("Fixed Assets 120000.00: Plant & Machinery 120000.00"));
    EXPECT_EQ(described(r.investments), s("Investments 0.00:"));
    EXPECT_TRUE(r.profitLossAccount.items.empty());
    EXPECT_EQ(money::toPaise(r.totalLiabilities), 61200000);
    EXPECT_EQ(money::toPaise(r.totalAssets), 61200000);
    EXPECT_EQ(described(liabilities("2026-03-31")),
              (QStringList{s("Duties & Taxes 9000.00: CGST 4500.00 SGST 4500.00"),
                           s("Sundry Creditors 77000.00: (party)")}));
    EXPECT_EQ(described(assets("2026-03-31")),
              (QStringList{s("Bank Accounts 280000.00: Sample Bank A/c 1234 280000.00"),
                           s("Cash-in-hand 76000.00: Cash 76000.00"),
                           s("Stock-in-hand 50000.00: Stock 50000.00"),
                           s("Sundry Debtors 86000.00: (party)")}));
    // The screen's view: the same three from one valuation.
    const BalanceSheetView view = BalanceSheetHelper::getView(*db_, s("2026-03-31"), kBsCo);
    EXPECT_EQ(described(view.result.capital), described(r.capital));
    EXPECT_EQ(view.result.currentYearProfit, r.currentYearProfit);
    EXPECT_EQ(view.result.totalLiabilities, r.totalLiabilities);
    EXPECT_EQ(view.result.totalAssets, r.totalAssets);
    EXPECT_EQ(described(view.liabilities), described(liabilities("2026-03-31")));
    EXPECT_EQ(described(view.assets), described(assets("2026-03-31")));
}

// Every ledger valued from the month totals equals its stored opening plus its statement's
// lines from 2000 to the date, as the ledger engine derives them.
TEST_F(BalanceSheetEngine, EveryLedgerIsValuedAsItsStatementSumsUp) {
    writeBalanceSheetBooks(*books_);
    journal("1999-12-31", "USR_ACC_ALPHA", "ACC_CASH", 7);  // before the books: never counts
    for (const char* date : {"2025-06-30", "2026-03-31"}) {
        const LedgerBalanceMap values = BalanceSheetHelper::_balancesOn(*db_, kBsCo, s(date));
        int compared = 0;
        for (const QVariantMap& l : LedgerReportHelper::getAllLedgersForDropdown(kBsCo)) {
            const QString code = l.value(s("account_code")).toString();
            double expected = l.value(s("opening_balance")).toDouble();
            for (const LedgerRow& row :
                 LedgerReportHelper::getLedgerEntries(code, kBsCo, s("2000-01-01"), s(date)))
                expected += row.debit - row.credit;
            EXPECT_TRUE(money::withinMilli(values.value(code), expected, 0))
                << code.toStdString() << " on " << date;
            ++compared;
        }
        EXPECT_GT(compared, 90);
    }
}

// A whole sheet values its books once, from the year's period balances: the lines before 2000
// and those dated after the eve of the year but before its 1 April (a text such as
// "2025-03-31 10:00") count on the date and not on the eve, as when each is valued apart.
TEST_F(BalanceSheetEngine, TheSheetsOneValuationCountsEachLineWhereTheSeparateOnesDo) {
    writeBalanceSheetBooks(*books_);
    journal("1999-12-31", "ACC_STOCK_IN_HAND", "ACC_CASH", 7);       // never counts
    journal("2025-03-31 10:00", "ACC_STOCK_IN_HAND", "ACC_CASH", 11);  // after the eve
    journal("2025-03-31", "ACC_STOCK_IN_HAND", "ACC_CASH", 13);        // on the eve
    for (const char* date : {"2025-06-30", "2026-03-31"}) {
        const BalanceSheetView view = BalanceSheetHelper::getView(*db_, s(date), kBsCo);
        EXPECT_EQ(described(view.assets), described(assets(date))) << date;
        EXPECT_EQ(described(view.liabilities), described(liabilities(date))) << date;
        const QString start = BalanceSheetHelper::_fyStartFor(s(date));
        const double profit =
            ProfitLossHelper::getProfitLoss(*db_, kBsCo, start, s(date),
                                            ProfitLossHelper::getStockBalance(*db_, s(date), kBsCo),
                                            ProfitLossHelper::getOpeningStock(*db_, kBsCo, start))
                .netProfit;
        EXPECT_EQ(money::toPaise(view.result.currentYearProfit), money::toPaise(profit)) << date;
        EXPECT_EQ(money::toPaise(bs(date).totalAssets), money::toPaise(view.result.totalAssets));
    }
}

// After the year is closed into Profit & Loss the year end is unchanged (its own closing is
// left out on both sides), and a date in the next year shows the closed result as the
// Profit & Loss Account, balanced.
TEST_F(BalanceSheetEngine, AClosedYearStandsAsTheProfitAndLossAccountAfterTheCapital) {
    writeBalanceSheetBooks(*books_);
    books_->year(2025, true);
    ASSERT_TRUE(FinancialYearHelper::setActiveFY(*db_, kBsCo, 2026).has_value());
    ASSERT_EQ(db_->scalar(s("SELECT COUNT(*) FROM journal_master WHERE voucher_no = "
                            "'FYCLOSE-2025'"))->toInt(), 1);

    const BalanceSheetResult yearEnd = bs("2026-03-31");
    EXPECT_EQ(money::toPaise(yearEnd.currentYearProfit), 2600000);
    EXPECT_TRUE(yearEnd.profitLossAccount.items.empty());
    EXPECT_EQ(money::toPaise(yearEnd.totalLiabilities), 61200000);
    EXPECT_EQ(money::toPaise(yearEnd.totalAssets), 61200000);

    const BalanceSheetResult next = bs("2026-04-30");
    EXPECT_EQ(next.currentYearProfit, 0.0);
    EXPECT_EQ(described(next.profitLossAccount),
              s("Profit & Loss Account 26000.00: Profit & Loss 26000.00"));
    EXPECT_EQ(money::toPaise(next.totalLiabilities), 61200000);
    EXPECT_EQ(money::toPaise(next.totalAssets), 61200000);
}

TEST_F(BalanceSheetEngine, AnEarlierYearLeftUnclosedStillBalances) {
    writeBalanceSheetBooks(*books_);
    books_->year(2025, true);
    books_->year(2026, false);  // the row exists: moving on closes nothing
    ASSERT_FALSE(FinancialYearHelper::setActiveFY(*db_, kBsCo, 2026).has_value());
    const BalanceSheetResult r = bs("2026-04-30");
    EXPECT_EQ(described(r.profitLossAccount),
              s("Profit & Loss Account 26000.00: Earlier Years not Closed 26000.00"));
    ASSERT_EQ(r.profitLossAccount.items.size(), 1u);
    EXPECT_EQ(r.profitLossAccount.items[0].textKey, s("bs_pl_unclosed_years"));
    EXPECT_EQ(money::toPaise(r.totalLiabilities), 61200000);
    EXPECT_EQ(money::toPaise(r.totalAssets), 61200000);
}

// A first year with a stored Profit & Loss opening (what deleting the first year writes) shows
// it under the heading and balances.
TEST_F(BalanceSheetEngine, AStoredProfitAndLossOpeningShowsAndBalances) {
    books_->ledger(s("USR_ACC_CAPITAL"), s("Proprietor's Capital"), s("GRP_CAPITAL"), -40000);
    for (const auto& [code, opening] : {std::pair{"ACC_PROFIT_LOSS", -5000.0},
                                        std::pair{"ACC_CASH", 45000.0}})
        db_->execute(s("UPDATE ledgers SET opening_balance = ? WHERE company_id = ? AND "
                       "account_code = ?"),
                     {opening, kBsCo, s(code)});
    const BalanceSheetResult r = bs("2025-09-30");
    EXPECT_EQ(described(r.profitLossAccount),
              s("Profit & Loss Account 5000.00: Profit & Loss 5000.00"));
    EXPECT_EQ(money::toPaise(r.totalLiabilities), 4500000);
    EXPECT_EQ(money::toPaise(r.totalAssets), 4500000);
}

TEST_F(BalanceSheetEngine, TaxesNetPerPairAndResiduesNeitherShowNorCount) {
    books_->ledger(s("USR_ACC_CAPITAL"), s("Owner"), s("GRP_CAPITAL"), 3000);  // a debit
    books_->ledger(s("USR_ACC_TINY"), s("Tiny Loan"), s("GRP_UNSECURED_LOANS"), -0.004);
    books_->ledger(s("USR_ACC_C1"), s("Crumb Creditor"), s("GRP_SUNDRY_CREDITORS"), -0.004);
    journal("2025-05-01", "ACC_CASH", "ACC_CGST_OUTPUT", 18000);
    journal("2025-05-02", "ACC_CGST_INPUT", "ACC_CASH", 12000);
    journal("2025-05-03", "ACC_IGST_INPUT", "ACC_CASH", 500);
    journal("2025-05-04", "ACC_CASH", "ACC_IGST_OUTPUT", 400);  // input above output
    const BalanceSheetResult r = bs("2025-12-31");
    EXPECT_EQ(described(r.capital), s("Capital Account 3000.00: Owner 3000.00"));
    EXPECT_EQ(money::toPaise(r.capital.net), 300000);
    EXPECT_EQ(described(r.loans), s("Loans (Liability) 0.00:"));
    EXPECT_EQ(described(liabilities("2025-12-31")),
              QStringList{s("Duties & Taxes 5900.00: CGST 6000.00 IGST 100.00")});
    // L = -3,000 (the capital in debit) + 6,000 - 100; A = cash 18,000 - 12,000 - 500 + 400.
    EXPECT_EQ(money::toPaise(r.totalLiabilities), 290000);
    EXPECT_EQ(money::toPaise(r.totalAssets), 590000);

    // 12,500.00 of creditors: one party block without items.
    books_->ledger(s("USR_ACC_C2"), s("Real Creditor"), s("GRP_SUNDRY_CREDITORS"), -12500);
    const auto blocks = liabilities("2025-12-31");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(described({blocks[1]}), QStringList{s("Sundry Creditors 12500.00: (party)")});
}

// The current year's result: a profit adds to the liabilities, a loss to the assets, from the
// 1 April of the date's year.
TEST_F(BalanceSheetEngine, TheCurrentYearRunsFromItsFirstOfApril) {
    EXPECT_EQ(BalanceSheetHelper::_fyStartFor(s("2026-02-15")), s("2025-04-01"));
    EXPECT_EQ(BalanceSheetHelper::_fyStartFor(s("2026-04-01")), s("2026-04-01"));
    books_->ledger(s("USR_ACC_CAPITAL"), s("Owner"), s("GRP_CAPITAL"), -100000);
    db_->execute(s("UPDATE ledgers SET opening_balance = 100000 WHERE company_id = ? AND "
                   "account_code = 'ACC_CASH'"),
                 {kBsCo});
    journal("2025-04-01", "ACC_SALARY", "ACC_CASH", 12000);
    const BalanceSheetResult loss = bs("2026-02-15");
    EXPECT_EQ(money::toPaise(loss.currentYearProfit), -1200000);
    EXPECT_EQ(money::toPaise(loss.totalLiabilities), 10000000);
    EXPECT_EQ(money::toPaise(loss.totalAssets), 10000000);  // cash 88,000 + the loss

    journal("2026-04-01", "ACC_CASH", "ACC_INTEREST_RECEIVED", 500);
    const BalanceSheetResult next = bs("2026-04-01");
    EXPECT_EQ(money::toPaise(next.currentYearProfit), 50000);  // the salary is last year's
    EXPECT_EQ(described(next.profitLossAccount),
              s("Profit & Loss Account 12000.00: Earlier Years not Closed 12000.00"));
    EXPECT_EQ(money::toPaise(next.totalLiabilities), money::toPaise(next.totalAssets));

    journal("2026-04-02", "ACC_SALARY", "ACC_CASH", 500);
    EXPECT_EQ(bs("2026-04-02").currentYearProfit, 0.0);
}

// The year's result is the profit and loss account's: the stock booked by a closing-stock
// journal counts once (as closing less opening stock), a capital gain counts, and the sheet
// balances, also in the next year with the stock change left unclosed.
TEST_F(BalanceSheetEngine, TheStockBookedAndACapitalGainKeepTheSheetBalanced) {
    writeBalanceSheetBooks(*books_);
    journal("2026-03-31", "ACC_STOCK_IN_HAND", "ACC_STOCK_ADJUSTMENT", 7500);
    journal("2025-12-01", "ACC_CASH", "ACC_STCG_ASSETS", 1000);
    const BalanceSheetResult r = bs("2026-03-31");
    EXPECT_EQ(money::toPaise(r.currentYearProfit), 3450000);  // 26,000 + 7,500 + 1,000
    const QString from = s("2025-04-01"), to = s("2026-03-31");
    const ProfitLossResult pl = ProfitLossHelper::getProfitLoss(
        *db_, kBsCo, from, to, ProfitLossHelper::getStockBalance(*db_, to, kBsCo),
        ProfitLossHelper::getOpeningStock(*db_, kBsCo, from));
    EXPECT_EQ(money::toPaise(pl.netProfit), 3450000) << "the profit and loss account's own";
    EXPECT_EQ(money::toPaise(r.totalLiabilities), 62050000);
    EXPECT_EQ(money::toPaise(r.totalAssets), 62050000);
    const BalanceSheetResult next = bs("2026-06-30");
    EXPECT_EQ(next.currentYearProfit, 0.0);
    EXPECT_EQ(described(next.profitLossAccount),
              s("Profit & Loss Account 34500.00: Earlier Years not Closed 34500.00"));
    EXPECT_EQ(money::toPaise(next.totalLiabilities), money::toPaise(next.totalAssets));
}
