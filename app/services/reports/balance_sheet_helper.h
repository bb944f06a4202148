#pragma once
// The balance sheet of a company as on a date: the ledgers of fixed account groups under their
// headings, the duties and taxes netted per tax, the results of earlier years, the current
// year's profit or loss from its 1 April, the two side totals, and the annexures that break the
// current liabilities and current assets into their blocks. Reads only; nothing is cached.
//
// Every ledger is valued once per call from the month totals: its stored opening plus the
// debits less the credits of its lines dated from 2000-01-01 to the date (both included), as
// the ledger engine derives them; a whole sheet takes that, the balances on the eve of the
// year and the year's profit and loss from one valuation of the books. A balance that rounds to no paisa is neither listed nor
// counted. The side totals are the sums of what the sheet lists: the six GST ledgers count
// only through their tax lines (never under their own names, wherever they stand), and the
// current liabilities and assets count as the blocks of their annexures.
#include <QtCore/QString>

#include <vector>

#include "services/reports/balance_sheet_result.h"
#include "services/reports/ledger_balance.h"

namespace orvanta {

class SqliteDatabase;

// What the balance sheet screen's view shows: the sheet and both annexures of one date.
struct BalanceSheetView {
    BalanceSheetResult result;
    std::vector<BSSubGroup> assets;
    std::vector<BSSubGroup> liabilities;
};

class BalanceSheetHelper {
  public:
    // The balance sheet as on `asOnDate` (yyyy-mm-dd). On the database of the unit of work in
    // force (LedgerReportHelper::_requireDb), or on `db`. RAISES DataError.
    static BalanceSheetResult getBalanceSheet(const QString& asOnDate, const QString& companyId);
    static BalanceSheetResult getBalanceSheet(SqliteDatabase& db, const QString& asOnDate,
                                              const QString& companyId);
    // The current liabilities' blocks, in order: "Duties & Taxes", "Provisions / Expenses
    // Payable", "Sundry Creditors" (a party block), "Suspense Account", "Others"; each only
    // when it has items (the party block when its total is not settled). RAISES DataError.
    static std::vector<BSSubGroup> getCurrentLiabilitiesBreakdown(const QString& asOnDate,
                                                                  const QString& companyId);
    static std::vector<BSSubGroup> getCurrentLiabilitiesBreakdown(SqliteDatabase& db,
                                                                  const QString& asOnDate,
                                                                  const QString& companyId);
    // The current assets' blocks, in order: "Bank Accounts", "Cash-in-hand", "Stock-in-hand",
    // "Sundry Debtors" (a party block), "Loans & Advances", "Securities & Deposits",
    // "Pre-Operative Expenses", "Advance Tax / TDS / Others"; as above. RAISES DataError.
    static std::vector<BSSubGroup> getCurrentAssetsBreakdown(const QString& asOnDate,
                                                             const QString& companyId);
    static std::vector<BSSubGroup> getCurrentAssetsBreakdown(SqliteDatabase& db,
                                                             const QString& asOnDate,
                                                             const QString& companyId);

    // getBalanceSheet, getCurrentAssetsBreakdown and getCurrentLiabilitiesBreakdown of the
    // date from one valuation of the ledgers. RAISES DataError.
    static BalanceSheetView getView(SqliteDatabase& db, const QString& asOnDate,
                                    const QString& companyId);

    // The first day of the financial year holding a yyyy-mm-dd date: "<year>-04-01", the
    // date's year from April on, the year before from January to March.
    // RAISES DataError when the text does not begin with a year and a month.
    static QString _fyStartFor(const QString& date);
    // Every account's balance as on the date (yyyy-mm-dd): stored opening plus the debits less
    // the credits of its lines from 2000-01-01 to the date. RAISES DataError.
    static LedgerBalanceMap _balancesOn(SqliteDatabase& db, const QString& companyId,
                                        const QString& asOnDate);
};

}  // namespace orvanta
