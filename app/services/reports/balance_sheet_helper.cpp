#include "services/reports/balance_sheet_helper.h"

#include <QtCore/QDate>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <cmath>
#include <utility>

#include "services/accounts/account_group_helper.h"
#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/fy/rules/financial_year_rules.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "services/vouchers/voucher_lines.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Lines before this never count in a balance sheet.
const QString kBsBooksStart = QStringLiteral("2000-01-01");

struct BsTaxPair {
    const char* name;
    const char* output;
    const char* input;
};

constexpr BsTaxPair kBsTaxPairs[] = {{"CGST", "ACC_CGST_OUTPUT", "ACC_CGST_INPUT"},
                                     {"SGST", "ACC_SGST_OUTPUT", "ACC_SGST_INPUT"},
                                     {"IGST", "ACC_IGST_OUTPUT", "ACC_IGST_INPUT"}};

const QSet<QString>& bsTaxLedgers() {
    static const QSet<QString> codes = [] {
        QSet<QString> s;
        for (const BsTaxPair& p : kBsTaxPairs) {
            s.insert(QString::fromLatin1(p.output));
            s.insert(QString::fromLatin1(p.input));
        }
        return s;
    }();
    return codes;
}

QStringList bsGroups(std::initializer_list<const char*> codes) {
    QStringList out;
    for (const char* c : codes) out << QString::fromLatin1(c);
    return out;
}

// Adds a line of a signed balance unless it rounds to no paisa.
void bsAppend(BSHeading& h, const QString& name, double balance, QString textKey = QString()) {
    if (money::isSettled(balance)) return;
    h.items.push_back({name, std::abs(balance), std::move(textKey), balance});
    h.net += balance;
}

// What one call reads once: the company, its database and every account's balance on the date;
// for a whole sheet (`withYear`) also the balances on the eve of the date's financial year and
// the year's period balances, which its profit and loss account takes.
struct BsBooks {
    SqliteDatabase& db;
    QString companyId;
    QString asOnDate;
    LedgerBalanceMap balances;
    // withYear only: the year's first day, the balances at the end of the day before it, and
    // LedgerReportHelper::periodBalances from that first day to the date.
    QString yearStart;
    LedgerBalanceMap yearEve;
    std::vector<LedgerBalance> year;

    BsBooks(SqliteDatabase& d, QString company, QString date, bool withYear = false)
        : db(d), companyId(std::move(company)), asOnDate(std::move(date)) {
        if (!withYear) {
            balances = BalanceSheetHelper::_balancesOn(db, companyId, asOnDate);
            return;
        }
        yearStart = BalanceSheetHelper::_fyStartFor(asOnDate);
        const QString eve = QDate::fromString(yearStart, QStringLiteral("yyyy-MM-dd"))
                                .addDays(-1)
                                .toString(QStringLiteral("yyyy-MM-dd"));
        year = LedgerReportHelper::periodBalances(db, companyId, yearStart, asOnDate);
        // Both balances from the year's one valuation: its openings hold the stored openings
        // and every line before the year, less the lines before 2000 (which never count) and
        // those dated after the eve but before the year's first day (texts such as
        // "2024-03-31 10:00"). Dates that break that order (a year that starts before 2000, a
        // date before its year's start) are valued apart.
        if (yearStart.toUtf8() < kBsBooksStart.toUtf8() || asOnDate.toUtf8() < yearStart.toUtf8()) {
            balances = BalanceSheetHelper::_balancesOn(db, companyId, asOnDate);
            yearEve = BalanceSheetHelper::_balancesOn(db, companyId, eve);
            return;
        }
        const QHash<QString, LedgerMovement> early = LedgerReportHelper::derivedRangeTotals(
            db, companyId, QStringLiteral(""), kBsBooksStart);
        const QHash<QString, LedgerMovement> afterEve = LedgerReportHelper::derivedRangeTotals(
            db, companyId, QString(eve + QChar(u'\0')), yearStart);
        const auto net = [](const QHash<QString, LedgerMovement>& totals, const QString& code) {
            const LedgerMovement m = totals.value(code);
            return m.debit - m.credit;
        };
        for (const LedgerBalance& b : year) {
            const double counted = b.opening - net(early, b.accountCode);
            yearEve.insert(b.accountCode, counted - net(afterEve, b.accountCode));
            balances.insert(b.accountCode, counted + b.debit - b.credit);
        }
    }

    // A heading of the groups' ledgers; the GST ledgers never stand under their own names.
    BSHeading heading(const QStringList& groups, const QString& title) const {
        BSHeading h;
        h.title = title;
        for (const GroupLedger& l : AccountGroupHelper::ledgersIn(db, companyId, groups)) {
            if (bsTaxLedgers().contains(l.code)) continue;
            bsAppend(h, l.name, balances.value(l.code));
        }
        h.total = std::abs(h.net);
        return h;
    }

    // "Duties & Taxes": each GST tax netted over its output and input ledgers, then the other
    // ledgers of the group.
    BSHeading dutiesAndTaxes() const {
        BSHeading h;
        h.title = QStringLiteral("Duties & Taxes");
        for (const BsTaxPair& p : kBsTaxPairs) {
            // Added in whole paise: 18,000.10 less 12,000.10 is 6,000.00, not 5,999.999...
            const double sum = money::fromPaise(
                money::toPaise(balances.value(QString::fromLatin1(p.output))) +
                money::toPaise(balances.value(QString::fromLatin1(p.input))));
            bsAppend(h, QString::fromLatin1(p.name), sum);
        }
        for (const GroupLedger& l :
             AccountGroupHelper::ledgersIn(db, companyId, bsGroups({"GRP_DUTIES_TAXES"}))) {
            if (bsTaxLedgers().contains(l.code)) continue;
            bsAppend(h, l.name, balances.value(l.code));
        }
        h.total = std::abs(h.net);
        return h;
    }
};

struct BsBlock {
    BSHeading heading;
    bool party = false;
};

std::vector<BsBlock> bsLiabilityBlocks(const BsBooks& books) {
    return {
        {books.dutiesAndTaxes(), false},
        {books.heading(bsGroups({"GRP_OUTSTANDING_LIAB"}),
                       QStringLiteral("Provisions / Expenses Payable")),
         false},
        {books.heading(bsGroups({"GRP_SUNDRY_CREDITORS"}), QStringLiteral("Sundry Creditors")),
         true},
        {books.heading(bsGroups({"GRP_SUSPENSE"}), QStringLiteral("Suspense Account")), false},
        // GRP_CURRENT_LIAB expands through user-made groups only: the seeded sub-groups above
        // are not repeated here.
        {books.heading(bsGroups({"GRP_CURRENT_LIAB"}), QStringLiteral("Others")), false},
    };
}

std::vector<BsBlock> bsAssetBlocks(const BsBooks& books) {
    return {
        {books.heading(bsGroups({"GRP_BANK_ACCOUNTS"}), QStringLiteral("Bank Accounts")), false},
        {books.heading(bsGroups({"GRP_CASH_IN_HAND"}), QStringLiteral("Cash-in-hand")), false},
        {books.heading(bsGroups({"GRP_STOCK_IN_HAND"}), QStringLiteral("Stock-in-hand")), false},
        {books.heading(bsGroups({"GRP_SUNDRY_DEBTORS"}), QStringLiteral("Sundry Debtors")), true},
        {books.heading(bsGroups({"GRP_LOANS_ADVANCES_ASSET"}), QStringLiteral("Loans & Advances")),
         false},
        {books.heading(bsGroups({"GRP_SECURITIES_DEPOSITS"}),
                       QStringLiteral("Securities & Deposits")),
         false},
        {books.heading(bsGroups({"GRP_PRE_OPERATIVE_EXP"}),
                       QStringLiteral("Pre-Operative Expenses")),
         false},
        {books.heading(bsGroups({"GRP_CURRENT_ASSETS"}),
                       QStringLiteral("Advance Tax / TDS / Others")),
         false},
    };
}

double bsNetOf(const std::vector<BsBlock>& blocks) {
    double net = 0;
    for (const BsBlock& b : blocks) net += b.heading.net;
    return net;
}

std::vector<BSSubGroup> bsSubGroups(const std::vector<BsBlock>& blocks) {
    std::vector<BSSubGroup> out;
    for (const BsBlock& b : blocks) {
        if (b.party) {
            if (!money::isSettled(b.heading.total))
                out.push_back({b.heading.title, {}, b.heading.total, true, b.heading.net});
        } else if (!b.heading.items.empty()) {
            out.push_back({b.heading.title, b.heading.items, b.heading.total, false, b.heading.net});
        }
    }
    return out;
}

// Debits less credits per account of the lines of the year's own closing journal dated up to
// the date (that journal is dated the year's last day).
QHash<QString, double> bsOwnClosingLines(SqliteDatabase& db, const QString& companyId,
                                         const QString& asOnDate) {
    QHash<QString, double> out;
    SqlStatement st(
        db, QStringLiteral("SELECT je.account_code, SUM(") +
                VoucherLines::netSql(VoucherLines::line("J")) +
                QStringLiteral(") FROM journal_master jm JOIN journal_entries je ON je.journal_id "
                               "= jm.id WHERE jm.company_id = ? AND jm.") +
                QString::fromLatin1(VoucherLines::kLiveCondition) +
                QStringLiteral(" AND jm.voucher_no = ? AND jm.voucher_date BETWEEN ? AND ? GROUP "
                               "BY je.account_code"));
    st.bindAll({companyId,
                FinancialYearRules::closingVoucherNo(
                    FinancialYearRules::fyStartYearForDate(asOnDate)),
                kBsBooksStart, asOnDate});
    while (st.step()) out.insert(st.text(0), st.real(1));
    return out;
}

// "Profit & Loss Account": the Profit & Loss group's ledgers without what the year's own
// closing posted to them (the current year's result holds that), and the income and expense
// that earlier years left standing in their ledgers, unclosed.
BSHeading bsProfitLossAccount(const BsBooks& books, const LedgerBalanceMap& before) {
    BSHeading h;
    h.title = QStringLiteral("Profit & Loss Account");
    const QHash<QString, double> closing =
        bsOwnClosingLines(books.db, books.companyId, books.asOnDate);
    for (const GroupLedger& l :
         AccountGroupHelper::ledgersIn(books.db, books.companyId, bsGroups({"GRP_PROFIT_LOSS"}))) {
        if (bsTaxLedgers().contains(l.code)) continue;
        bsAppend(h, l.name, books.balances.value(l.code) - closing.value(l.code));
    }
    qint64 unclosed = 0;
    for (const GroupLedger& l : AccountGroupHelper::ledgersIn(books.db, books.companyId,
                                               FinancialYearRules::closingRootGroups()))
        unclosed += money::toPaise(before.value(l.code));
    bsAppend(h, QStringLiteral("Earlier Years not Closed"), money::fromPaise(unclosed),
             QStringLiteral("bs_pl_unclosed_years"));
    h.total = std::abs(h.net);
    return h;
}

// The sheet of the books' date, with the blocks of both annexures it totals.
// REQUIRES: books read withYear.
BalanceSheetResult bsSheet(const BsBooks& books, const std::vector<BsBlock>& liabilityBlocks,
                           const std::vector<BsBlock>& assetBlocks) {
    SqliteDatabase& db = books.db;
    const QString& companyId = books.companyId;
    const QString& asOnDate = books.asOnDate;
    BalanceSheetResult r;
    r.capital = books.heading(bsGroups({"GRP_CAPITAL", "GRP_RESERVES_SURPLUS"}),
                              QStringLiteral("Capital Account"));
    r.loans = books.heading(
        bsGroups({"GRP_LOANS", "GRP_SECURED_LOANS", "GRP_UNSECURED_LOANS", "GRP_BANK_OD"}),
        QStringLiteral("Loans (Liability)"));
    const double currentLiabilities = bsNetOf(liabilityBlocks);
    r.fixedAssets = books.heading(bsGroups({"GRP_FIXED_ASSETS"}), QStringLiteral("Fixed Assets"));
    r.investments = books.heading(bsGroups({"GRP_INVESTMENTS"}), QStringLiteral("Investments"));
    const double currentAssets = bsNetOf(assetBlocks);

    // Every account on the eve of the year: the earlier years' results and the opening stock.
    const LedgerBalanceMap& before = books.yearEve;
    r.profitLossAccount = bsProfitLossAccount(books, before);
    const QString stock = QStringLiteral("ACC_STOCK_IN_HAND");
    const double p = ProfitLossHelper::getProfitLoss(db, companyId, books.yearStart, asOnDate,
                                                     books.year, books.balances.value(stock),
                                                     before.value(stock))
                         .netProfit;
    // A result that rounds to no paisa is no result: neither side shows a line for it.
    r.currentYearProfit = money::isSettled(p) ? 0.0 : p;

    r.totalLiabilities = -r.capital.net - r.profitLossAccount.net - r.loans.net -
                         currentLiabilities + (r.currentYearProfit > 0 ? r.currentYearProfit : 0);
    r.totalAssets = r.fixedAssets.net + r.investments.net + currentAssets +
                    (r.currentYearProfit < 0 ? -r.currentYearProfit : 0);
    return r;
}

}  // namespace

QString BalanceSheetHelper::_fyStartFor(const QString& date) {
    return QString::number(FinancialYearRules::fyStartYearForDate(date)) +
           QStringLiteral("-04-01");
}

LedgerBalanceMap BalanceSheetHelper::_balancesOn(SqliteDatabase& db, const QString& companyId,
                                                 const QString& asOnDate) {
    LedgerBalanceMap out;
    for (const LedgerBalance& b :
         LedgerReportHelper::periodBalances(db, companyId, kBsBooksStart, asOnDate))
        out.insert(b.accountCode, b.debit - b.credit);
    // The stored openings from the ledgers themselves: periodBalances' opening also holds lines
    // dated before 2000, which never count.
    SqlStatement st(db, QStringLiteral("SELECT account_code, CAST(opening_balance AS REAL) FROM "
                                       "ledgers WHERE company_id = ?"));
    st.bind(1, companyId);
    while (st.step()) {
        if (st.isNull(1)) continue;
        out[st.text(0)] += st.real(1);
    }
    return out;
}

BalanceSheetResult BalanceSheetHelper::getBalanceSheet(const QString& asOnDate,
                                                       const QString& companyId) {
    return getBalanceSheet(*LedgerReportHelper::_requireDb(), asOnDate, companyId);
}

BalanceSheetResult BalanceSheetHelper::getBalanceSheet(SqliteDatabase& db,
                                                       const QString& asOnDate,
                                                       const QString& companyId) {
    const BsBooks books(db, companyId, asOnDate, true);
    return bsSheet(books, bsLiabilityBlocks(books), bsAssetBlocks(books));
}

BalanceSheetView BalanceSheetHelper::getView(SqliteDatabase& db, const QString& asOnDate,
                                             const QString& companyId) {
    const BsBooks books(db, companyId, asOnDate, true);
    const std::vector<BsBlock> liabilities = bsLiabilityBlocks(books);
    const std::vector<BsBlock> assets = bsAssetBlocks(books);
    return {bsSheet(books, liabilities, assets), bsSubGroups(assets), bsSubGroups(liabilities)};
}


std::vector<BSSubGroup> BalanceSheetHelper::getCurrentLiabilitiesBreakdown(
    const QString& asOnDate, const QString& companyId) {
    return getCurrentLiabilitiesBreakdown(*LedgerReportHelper::_requireDb(), asOnDate, companyId);
}

std::vector<BSSubGroup> BalanceSheetHelper::getCurrentLiabilitiesBreakdown(
    SqliteDatabase& db, const QString& asOnDate, const QString& companyId) {
    return bsSubGroups(bsLiabilityBlocks(BsBooks(db, companyId, asOnDate)));
}

std::vector<BSSubGroup> BalanceSheetHelper::getCurrentAssetsBreakdown(const QString& asOnDate,
                                                                      const QString& companyId) {
    return getCurrentAssetsBreakdown(*LedgerReportHelper::_requireDb(), asOnDate, companyId);
}

std::vector<BSSubGroup> BalanceSheetHelper::getCurrentAssetsBreakdown(SqliteDatabase& db,
                                                                      const QString& asOnDate,
                                                                      const QString& companyId) {
    return bsSubGroups(bsAssetBlocks(BsBooks(db, companyId, asOnDate)));
}

}  // namespace orvanta
