#pragma once
// The trading and profit and loss account of a period: six headings of ledgers chosen by their
// account groups, the round-off as a line of its own, the gross and the net result, and the
// stock figures around it (the opening stock from the books, the closing stock as typed, booked
// by a journal so the books agree with it).
//
// Every movement is debits less credits of the lines the ledger engine derives for the period,
// the year-closing journals ("FYCLOSE-...") left out: a closed year still shows its headings.
// A movement that rounds to no milli-rupee is a summation residue and counts as none.
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "services/reports/ledger_balance.h"

namespace orvanta {

class SqliteDatabase;

// One ledger of a heading.
struct PLLineItem {
    QString accountCode;  // "ACC_ROUND_OFF" for the Rounded Off line
    QString nameEn;       // "Rounded Off" for the Rounded Off line
    double amount = 0.0;  // magnitude of the ledger's movement in the period, never negative
    bool isDepreciation = false;  // a ledger of the depreciation group
};

// One heading of the account.
struct PLHeading {
    QString title;
    double total = 0.0;  // sum of the amounts of `items`
    // Signed sum of the movements of every ledger listed (both lists), debit positive; 0 in the
    // two indirect headings of a result.
    double net = 0.0;
    std::vector<PLLineItem> items;         // on the heading's own side, in ledger-name order
    std::vector<PLLineItem> flippedItems;  // on the other side, in ledger-name order
    double flippedTotal = 0.0;             // sum of the amounts of `flippedItems`
};

struct ProfitLossResult {
    QString fromDate;  // the period the result is of (yyyy-mm-dd)
    QString toDate;
    double openingStock = 0.0;
    double closingStock = 0.0;
    PLHeading purchase;        // "Purchase"
    PLHeading directExpenses;  // "Expenses (Direct/Mfg.)"
    PLHeading sales;           // "Sale"
    PLHeading directIncome;    // "Income (Direct/Opr.)"
    double grossProfit = 0.0;  // above 0 a gross profit, below 0 a gross loss
    PLHeading indirectExpenses;  // "Expenses (Indirect/Admn.)", Rounded Off last when a debit
    PLHeading indirectIncome;    // "Income (Indirect)", Rounded Off last when a credit
    double netProfit = 0.0;      // above 0 a net profit, below 0 a net loss
};

// The side totals of the two accounts, as the screen and the documents show them: each side's
// stock figure, own-side heading totals, the other headings' flipped totals and its result line.
struct ProfitLossTotals {
    double tradingDebit = 0.0;
    double tradingCredit = 0.0;
    double plDebit = 0.0;
    double plCredit = 0.0;

    static ProfitLossTotals of(const ProfitLossResult& result);
};

class ProfitLossHelper {
  public:
    // The account of from..to (yyyy-mm-dd, both included) with the two stock figures as given.
    // Headings and their groups (each expanded by AccountGroupHelper::inClause):
    //   "Purchase" GRP_PURCHASE (debit), "Sale" GRP_SALES (credit), "Expenses (Direct/Mfg.)"
    //   GRP_DIRECT_EXPENSE (debit), "Income (Direct/Opr.)" GRP_DIRECT_INCOME without
    //   ACC_STOCK_ADJUSTMENT (credit), "Expenses (Indirect/Admn.)" GRP_INDIRECT_EXPENSE and
    //   GRP_DEPRECIATION without ACC_ROUND_OFF (debit; depreciation ledgers marked), "Income
    //   (Indirect)" GRP_INDIRECT_INCOME and GRP_CAPITAL_GAINS without ACC_ROUND_OFF (credit).
    // Reads through the database of the unit of work in force (LedgerReportHelper::_requireDb).
    // Writes nothing but the month totals a read recomputes. RAISES DataError.
    static ProfitLossResult getProfitLoss(const QString& companyId, const QString& fromDate,
                                          const QString& toDate, double closingStock,
                                          double openingStock);
    static ProfitLossResult getProfitLoss(SqliteDatabase& db, const QString& companyId,
                                          const QString& fromDate, const QString& toDate,
                                          double closingStock, double openingStock);
    // The same from the period's balances already read: `period` is what
    // LedgerReportHelper::periodBalances gives for from..to. RAISES DataError.
    static ProfitLossResult getProfitLoss(SqliteDatabase& db, const QString& companyId,
                                          const QString& fromDate, const QString& toDate,
                                          const std::vector<LedgerBalance>& period,
                                          double closingStock, double openingStock);

    // The stock ledger's balance at the end of `date`: its stored opening balance (0 without a
    // row or value) plus its movement from 2000-01-01 to the date. Note the order: the date
    // comes first. RAISES DataError.
    static double getStockBalance(const QString& date, const QString& companyId);
    static double getStockBalance(SqliteDatabase& db, const QString& date,
                                  const QString& companyId);

    // The stock balance at the end of the calendar day before `periodStart`.
    // RAISES DataError, also for a period start that is no yyyy-mm-dd date.
    static double getOpeningStock(const QString& companyId, const QString& periodStart);
    static double getOpeningStock(SqliteDatabase& db, const QString& companyId,
                                  const QString& periodStart);

    // Whether the closing stock at `date` may no longer be booked: from 1 April 00:00:00 after
    // the end of the date's financial year on (Clock::now()). RAISES DataError for a date
    // whose year and month are no numbers.
    static bool isClosingStockLocked(const QString& date);

    // Brings the stock ledger's balance at `periodEnd` to `closingStock` by one journal
    // "STOCKADJ-<epoch ms>" (the next free millisecond when taken) dated the period end,
    // narration "Closing Stock Adjustment (auto)": stock Dr and ACC_STOCK_ADJUSTMENT Cr by the
    // difference rounded to paise (the sides swapped when the stock falls). Saved as any voucher
    // is (VoucherSave: lock test, one transaction, sync_log rows of one batch, sync request).
    // Writes nothing when the difference is below 0.01. Returns the journal's id, or nothing.
    // The first form writes into the company database in force. RAISES DataError (nothing
    // written then).
    static std::optional<qint64> postClosingStockAdjustment(const QString& periodEnd,
                                                            const QString& companyId,
                                                            double closingStock);
    static std::optional<qint64> postClosingStockAdjustment(std::shared_ptr<SqliteDatabase> db,
                                                            const QString& periodEnd,
                                                            const QString& companyId,
                                                            double closingStock);

    // Debits less credits of every account's lines dated from..to (both included), the lines
    // of the year-closing journals (numbers beginning "FYCLOSE-") left out; an account without
    // lines is absent. The movements of the year tools and both statements. RAISES DataError.
    static LedgerBalanceMap periodMovements(SqliteDatabase& db, const QString& companyId,
                                            const QString& fromDate, const QString& toDate);
    // The same from the period's balances already read (as getProfitLoss above).
    static LedgerBalanceMap periodMovements(SqliteDatabase& db, const QString& companyId,
                                            const QString& fromDate, const QString& toDate,
                                            const std::vector<LedgerBalance>& period);
};

}  // namespace orvanta
