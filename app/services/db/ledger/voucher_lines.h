#pragma once
// The posting rule: which ledger lines each voucher table makes, stated once as data.
//
// Postings are never stored. A bill, a payment or receipt, a contra, a journal and the lines
// they hold (a bill's extra charges, a payment's extra lines, a journal's entries) each make
// lines of accounts, and every report reads those lines through what is generated from the
// table below: the account statement's branches (LedgerReportHelper::_branches), the balances
// of every account at once (period, as-on and range forms), the upkeep of the month totals
// (which tables mark which months) and the few reads of one journal's lines (the year's closing
// journal in the P&L and the balance sheet). A change to a voucher kind's lines is made here
// alone; the month totals' stored version follows ruleText(), so their cache is rebuilt.
//
// Every SQL piece below is written over the tables' aliases (im, ec, pv, x, cv, jm, je) and
// holds no value from outside: the generated statements bind company, account and dates.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <span>

namespace orvanta {

// A stored table whose rows make lines: a voucher (its own company, date and cancel mark) or a
// table of the lines of one (the company, date and cancel mark of its voucher, through `parent`).
struct VoucherTable {
    const char* name;
    const char* alias;
    // vouchers: the date column, the source kind of its lines, its voucher type column
    // (nullptr: the type is the source kind), its number column and another column an INSERT OR
    // REPLACE matches on (nullptr: none but the id)
    const char* date;
    const char* kind;
    const char* typeColumn;
    const char* numberColumn;
    const char* unique;
    // lines: the voucher table, the column naming the voucher and how the lines are joined to
    // their voucher in a statement ("CROSS JOIN": the lines drive, being the fewer)
    const char* voucher;
    const char* parent;
    const char* join;
    // The columns the balances of every account group this table's rows by: every column its
    // lines' accounts and conditions name (nullptr: the table makes no lines of its own).
    const char* sumsGroupBy;
    // Whether those balances read the lines first and find their voucher (rather than the
    // vouchers first), outside a range of dates.
    bool linesDriveSums;

    bool isLines() const { return voucher != nullptr; }
    // Whether the lines drive the join to their voucher (their own conditions come first).
    bool linesDrive() const;
};

// Some of a voucher's own lines, summed and taken off an amount of the voucher (a sale's sales
// line is its taxable value less its charges).
struct LinesTakenOff {
    const char* table;    // the lines' table
    const char* amount;   // the column summed
    const char* only;     // which of the lines (SQL over the table's alias), nullptr: all
    // The sums of balances take these off in lines of their own, read from the lines' table,
    // rather than one sum per voucher (the lines are few, the vouchers many).
    bool apartInSums;
};

// One side of a line: the amount when `when` holds (nullptr: always), less `less` when set;
// `amount` nullptr: the side is always 0.
struct LineSide {
    const char* when;
    const char* amount;
    const LinesTakenOff* less;
};

// What a line shows opposite its account.
enum class LabelKind {
    text,          // `sql` gives the text
    ledger,        // the name of the ledger whose code `sql` gives; none without that ledger
    ledgerOrCode,  // the same, or the code when the ledger's name is NULL
};

struct LineLabel {
    LabelKind kind;
    const char* sql;
};

// One kind of line a table's rows make.
struct VoucherLine {
    // The statement's branch: "I", "P2", "C1", "C2", "E", "P1", "X", "J"; "S" for the lines a
    // system ledger takes from the bills' totals.
    const char* branch;
    const char* table;    // a VoucherTable name
    // The account: a column, or for "S" the system ledger's code, quoted.
    const char* account;
    // Whether a system ledger receives these lines (a system ledger's bill lines come from the
    // "S" lines alone: it never receives a bill's party, bank, contra or charge lines).
    bool reachesSystemLedgers;
    // Rows that give no line at all (nullptr: none). REQUIRES: such a row gives 0 on both
    // sides, as sums may read it.
    const char* only;
    LineSide debit;
    // `when` kOtherwise: credit whenever the debit's `when` does not hold (NULL included).
    LineSide credit;
    // A negative amount goes to the other side as its magnitude. REQUIRES: both sides have
    // the same amount and their `when` never both hold.
    bool negativeTurns;
    LineLabel label;
};

class VoucherLines {
  public:
    // The credit's `when` of a line whose credit is every case its debit is not.
    static constexpr const char* kOtherwise = "ELSE";
    // Every voucher table names its company in this column, and a voucher makes lines only
    // while this holds of it (a cancelled voucher makes none).
    static constexpr const char* kCompanyColumn = "company_id";
    static constexpr const char* kLiveCondition = "is_cancelled = 0";

    // The tables whose rows make lines, vouchers first.
    static std::span<const VoucherTable> tables();
    // The table named `name`. REQUIRES: one of tables().
    static const VoucherTable& table(const char* name);
    // The voucher a table's rows belong to: the table itself for a voucher.
    static const VoucherTable& voucherOf(const VoucherTable& table);

    // Every kind of line, in the statement's branch order of an ordinary account: I, P2, C1,
    // C2, E, P1, X, J, and then the "S" lines of the nine system ledgers.
    static std::span<const VoucherLine> lines();
    // The line of `branch`, one of I, P2, C1, C2, E, P1, X, J.
    static const VoucherLine& line(const char* branch);
    // Whether the line is one of the "S" lines of the system ledgers.
    static bool isSystemLine(const VoucherLine& line);
    // The "S" line of a system ledger, nullptr for any other code.
    static const VoucherLine* systemLine(const QString& accountCode);
    // The nine system ledgers' codes, in the table's order.
    static QStringList systemLedgerCodes();

    // SQL of a line's debit or credit of one row, 0 when it has none; with `apartLeftOut` the
    // sums taken off apart (LinesTakenOff::apartInSums) are not taken off.
    static QString debitSql(const VoucherLine& line, bool apartLeftOut = false);
    static QString creditSql(const VoucherLine& line, bool apartLeftOut = false);
    // SQL of a LinesTakenOff sum for the voucher of `voucherAlias`, 0 when there are none.
    static QString takenOffSql(const LinesTakenOff& less, const char* voucherAlias);
    // SQL of whether the voucher of `voucherAlias` has any of the lines a LinesTakenOff sums.
    static QString anySql(const LinesTakenOff& less, const char* voucherAlias);
    // SQL of a line's debit less its credit of one row.
    static QString netSql(const VoucherLine& line);
    // SQL of what one row's line amounts to on whichever side it falls (its debit's amount, or
    // its credit's when the debit has none), less what it takes off.
    static QString amountSql(const VoucherLine& line);
    // Text that changes whenever what a line of any kind amounts to changes: every table's
    // columns and every line's account, condition, sides and turning (not its label).
    static QString ruleText();
};

}  // namespace orvanta
