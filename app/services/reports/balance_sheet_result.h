#pragma once
// The balance sheet as on a date, as the screen, the PDF and the sheet draw it: headings of
// ledgers with their signed nets, the current year's result, the side totals, and the blocks
// of the two annexures. Amounts are rupees; a line's amount is a magnitude, a net is signed
// with debit positive.
#include <QtCore/QString>

#include <vector>

namespace orvanta {

struct BSLineItem {
    QString nameEn = {};  // the ledger's name_en, a tax's name ("CGST") or a line of the system's own
    double amount = 0.0;  // magnitude of the balance, never negative
    // The string-table key of a line of the system's own (the screen shows it translated;
    // documents print nameEn); empty for a ledger or a tax.
    QString textKey = {};
    double net = 0.0;  // the signed balance, debit positive
};

struct BSHeading {
    QString title;
    double total = 0.0;  // magnitude of net
    double net = 0.0;    // signed sum of the listed lines' balances, debit positive
    std::vector<BSLineItem> items;  // ledger-name order (taxes first under duties and taxes)
};

// One block of an annexure.
struct BSSubGroup {
    QString title;
    std::vector<BSLineItem> items;  // empty for a party block
    double total = 0.0;             // the total of the heading it was made from
    // The Sundry Creditors and Sundry Debtors blocks: one line without items, linked to the
    // outstanding report on screen and marked "(As Per Annexure)" in print.
    bool asPerAnnexure = false;
    double net = 0.0;  // the signed net of that heading, debit positive
};

// The figure a line shows in its side's column, as the side's total counts it: a credit on the
// liabilities side and a debit on the assets side are positive; a balance of the other kind (a
// loss of earlier years in the Profit & Loss Account, input tax above output tax, an advance to
// a creditor) is negative, so that every column adds up to its printed total.
inline double bsShownOnSide(double net, bool liabilitiesSide) {
    return liabilitiesSide ? -net : net;
}

struct BalanceSheetResult {
    BSHeading capital;              // "Capital Account"
    double currentYearProfit = 0.0;  // profit (> 0) or loss (< 0) from the year's 1 April
    BSHeading loans;                // "Loans (Liability)"
    BSHeading fixedAssets;          // "Fixed Assets"
    BSHeading investments;          // "Investments"
    double totalLiabilities = 0.0;
    double totalAssets = 0.0;
    // "Profit & Loss Account": the results of earlier years, closed into the Profit & Loss
    // group or still standing in the income and expense ledgers ("Earlier Years not Closed").
    // Shown after the capital's lines, and only when it has items.
    BSHeading profitLossAccount;
};

}  // namespace orvanta
