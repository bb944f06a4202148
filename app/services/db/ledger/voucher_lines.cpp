#include "services/db/ledger/voucher_lines.h"

#include <QtCore/QByteArrayView>

#include <stdexcept>

namespace orvanta {

namespace {

// ---- the tables ------------------------------------------------------------------------------

constexpr VoucherTable kTables[] = {
    // name, alias, date, kind, type column, number column, unique, voucher, parent, join,
    // sums grouped by, lines drive the sums
    // The bills and the payments are grouped in the order of their covering indexes (party,
    // type), so they are summed without a sort.
    {"invoice_master", "im", "invoice_date", "INVOICE", "voucher_type", "invoice_no", nullptr,
     nullptr, nullptr, nullptr, "im.account_code, im.voucher_type", false},
    {"payment_voucher_master", "pv", "voucher_date", "PAYMENT", "voucher_type", "voucher_no",
     nullptr, nullptr, nullptr, nullptr, "pv.account_code, pv.bank_cash_account_code, pv.voucher_type",
     false},
    {"contra_voucher_master", "cv", "voucher_date", "CONTRA", nullptr, "voucher_no", "voucher_no",
     nullptr, nullptr, nullptr, "cv.dr_account_code, cv.cr_account_code", false},
    {"journal_master", "jm", "voucher_date", "JOURNAL", nullptr, "voucher_no", "voucher_no",
     nullptr, nullptr, nullptr, nullptr, false},
    // A ledger has few charge rows while the bills of a period are many: the charges drive
    // (CROSS JOIN fixes the order in SQLite), in a statement and in the sums.
    {"invoice_extra_charges", "ec", nullptr, nullptr, nullptr, nullptr, nullptr, "invoice_master",
     "invoice_id", "CROSS JOIN", "ec.account_code, im.voucher_type", true},
    {"payment_voucher_extra_lines", "x", nullptr, nullptr, nullptr, nullptr, nullptr,
     "payment_voucher_master", "payment_voucher_id", "JOIN",
     "x.account_code, pv.account_code, pv.bank_cash_account_code, pv.voucher_type, x.line_side",
     true},
    // The journals drive their sums: each finds its entries in an index that holds all the sum
    // reads, where the entries in account order would each look up their journal.
    {"journal_entries", "je", nullptr, nullptr, nullptr, nullptr, nullptr, "journal_master",
     "journal_id", "JOIN", "je.account_code, je.entry_type", false},
};

// ---- what lines take off ---------------------------------------------------------------------

// A bill's charges, taken off its sales or purchase line.
constexpr LinesTakenOff kCharges = {"invoice_extra_charges", "amount", nullptr, true};
// A payment's extra lines on the party's side, taken off the party's line; on the bank's side,
// off the bank's.
constexpr LinesTakenOff kMainLines = {"payment_voucher_extra_lines", "amount",
                                      "x.line_side <> 'BANK'", false};
constexpr LinesTakenOff kBankLines = {"payment_voucher_extra_lines", "amount",
                                      "x.line_side = 'BANK'", false};

// ---- the lines -------------------------------------------------------------------------------

constexpr const char* kBillSides =
    "CASE im.voucher_type WHEN 'SALE' THEN 'Sales' WHEN 'PURCHASE' THEN 'Purchase' "
    "WHEN 'CREDIT_NOTE' THEN 'Sales Return' WHEN 'DEBIT_NOTE' THEN 'Purchase Return' END";

#define SALE_TYPES "im.voucher_type IN ('SALE', 'CREDIT_NOTE')"
#define PURCHASE_TYPES "im.voucher_type IN ('PURCHASE', 'DEBIT_NOTE')"
constexpr const char* kIsSale = "im.voucher_type = 'SALE'";
constexpr const char* kIsPurchase = "im.voucher_type = 'PURCHASE'";
constexpr const char* kIsCreditNote = "im.voucher_type = 'CREDIT_NOTE'";
constexpr const char* kIsDebitNote = "im.voucher_type = 'DEBIT_NOTE'";
constexpr LineLabel kBillParty = {LabelKind::ledgerOrCode, "im.account_code"};

// A tax total of 0 gives no line; a negative one (a bill whose discount outweighs its items)
// gives its line like a positive one, so the bill's lines still balance.
#define TAX_LINE(code, types, total, onDebit, onCredit)                                    \
    {"S", "invoice_master", "'" code "'", true, types " AND " total " <> 0",                \
     {onDebit, total, nullptr}, {onCredit, total, nullptr}, false, kBillParty}

constexpr VoucherLine kLines[] = {
    // I: the party of a bill, its grand total.
    {"I", "invoice_master", "im.account_code", false, nullptr,
     {"im.voucher_type IN ('SALE', 'DEBIT_NOTE')", "im.grand_total", nullptr},
     {"im.voucher_type IN ('PURCHASE', 'CREDIT_NOTE')", "im.grand_total", nullptr}, false,
     {LabelKind::text, kBillSides}},
    // P2: the bank or cash account of a payment or receipt, less its bank-side extra lines.
    {"P2", "payment_voucher_master", "pv.bank_cash_account_code", false, nullptr,
     {"pv.voucher_type = 'RECEIPT'", "pv.total_amount", &kBankLines},
     {"pv.voucher_type = 'PAYMENT'", "pv.total_amount", &kBankLines}, false,
     {LabelKind::ledgerOrCode, "pv.account_code"}},
    // C1 and C2: the debited and the credited account of a contra.
    {"C1", "contra_voucher_master", "cv.dr_account_code", false, nullptr,
     {nullptr, "cv.total_amount", nullptr}, {nullptr, nullptr, nullptr}, false,
     {LabelKind::ledgerOrCode, "cv.cr_account_code"}},
    {"C2", "contra_voucher_master", "cv.cr_account_code", false, nullptr,
     {nullptr, nullptr, nullptr}, {nullptr, "cv.total_amount", nullptr}, false,
     {LabelKind::ledgerOrCode, "cv.dr_account_code"}},
    // E: the ledger of a bill's extra charge; a note's charge gives a line of zero amounts.
    {"E", "invoice_extra_charges", "ec.account_code", false, nullptr,
     {kIsPurchase, "ec.amount", nullptr}, {kIsSale, "ec.amount", nullptr}, true,
     {LabelKind::text, "CASE im.voucher_type WHEN 'SALE' THEN 'Sales' WHEN 'PURCHASE' THEN "
                       "'Purchase' END"}},
    // P1: the party of a payment or receipt, less its party-side extra lines.
    {"P1", "payment_voucher_master", "pv.account_code", true, nullptr,
     {"pv.voucher_type = 'PAYMENT'", "pv.total_amount", &kMainLines},
     {"pv.voucher_type = 'RECEIPT'", "pv.total_amount", &kMainLines}, false,
     {LabelKind::ledgerOrCode, "pv.bank_cash_account_code"}},
    // X: an extra line of a payment or receipt. A payment debits its party-side extra lines
    // and credits its bank-side ones; a receipt the reverse. The label is the other side's
    // ledger, without a fallback.
    {"X", "payment_voucher_extra_lines", "x.account_code", true, nullptr,
     {"(pv.voucher_type = 'PAYMENT') = (x.line_side <> 'BANK')", "x.amount", nullptr},
     {VoucherLines::kOtherwise, "x.amount", nullptr}, false,
     {LabelKind::ledger,
      "CASE WHEN x.line_side = 'BANK' THEN pv.account_code ELSE pv.bank_cash_account_code END"}},
    // J: a journal entry.
    {"J", "journal_entries", "je.account_code", true, nullptr,
     {"je.entry_type = 'DEBIT'", "je.amount", nullptr},
     {"je.entry_type = 'CREDIT'", "je.amount", nullptr}, false,
     {LabelKind::text, "COALESCE(NULLIF(jm.narration, ''), 'Journal Entry')"}},

    // S: the lines the nine system ledgers take from the bills' totals. A sale credits sales
    // with its taxable value less its charges (their own ledgers take them); a credit note
    // debits it with its whole taxable value (the note screens write no charges).
    {"S", "invoice_master", "'ACC_SALES_LOCAL'", true, SALE_TYPES,
     {kIsCreditNote, "im.taxable_amount", nullptr}, {kIsSale, "im.taxable_amount", &kCharges},
     false, kBillParty},
    {"S", "invoice_master", "'ACC_PURCHASE_LOCAL'", true, PURCHASE_TYPES,
     {kIsPurchase, "im.taxable_amount", &kCharges}, {kIsDebitNote, "im.taxable_amount", nullptr},
     false, kBillParty},
    TAX_LINE("ACC_CGST_OUTPUT", SALE_TYPES, "im.cgst_total", kIsCreditNote, kIsSale),
    TAX_LINE("ACC_SGST_OUTPUT", SALE_TYPES, "im.sgst_total", kIsCreditNote, kIsSale),
    TAX_LINE("ACC_IGST_OUTPUT", SALE_TYPES, "im.igst_total", kIsCreditNote, kIsSale),
    TAX_LINE("ACC_CGST_INPUT", PURCHASE_TYPES, "im.cgst_total", kIsPurchase, kIsDebitNote),
    TAX_LINE("ACC_SGST_INPUT", PURCHASE_TYPES, "im.sgst_total", kIsPurchase, kIsDebitNote),
    TAX_LINE("ACC_IGST_INPUT", PURCHASE_TYPES, "im.igst_total", kIsPurchase, kIsDebitNote),
    // Round-off: a positive amount is debited on purchases and credit notes and credited on
    // sales and debit notes; a negative one goes the other way round.
    {"S", "invoice_master", "'ACC_ROUND_OFF'", true,
     "im.voucher_type IN ('SALE', 'PURCHASE', 'CREDIT_NOTE', 'DEBIT_NOTE') AND im.round_off <> 0",
     {"im.voucher_type IN ('PURCHASE', 'CREDIT_NOTE')", "im.round_off", nullptr},
     {"im.voucher_type IN ('SALE', 'DEBIT_NOTE')", "im.round_off", nullptr}, true, kBillParty},
};

#undef TAX_LINE
#undef SALE_TYPES
#undef PURCHASE_TYPES

QString u(const char* text) { return QString::fromUtf8(text); }

// Both set and equal.
bool same(const char* a, const char* b) { return a && b && QByteArrayView(a) == QByteArrayView(b); }

// The code a system ledger's line names, without its quotes; empty for any other line.
QByteArrayView systemCodeOf(const VoucherLine& line) {
    if (!VoucherLines::isSystemLine(line)) return {};
    const QByteArrayView quoted(line.account);
    return quoted.sliced(1, quoted.size() - 2);
}

QString amountOf(const LineSide& side, bool apartLeftOut, const VoucherLine& line) {
    QString amount = u(side.amount);
    if (side.less && !(apartLeftOut && side.less->apartInSums))
        amount += QStringLiteral(" - ") +
                  VoucherLines::takenOffSql(*side.less,
                                            VoucherLines::voucherOf(VoucherLines::table(line.table))
                                                .alias);
    return amount;
}

// A side of a line whose negative amounts turn to the other side.
QString turningSide(const LineSide& own, const LineSide& other, const QString& amount) {
    return QStringLiteral("CASE WHEN (") + u(own.when) + QStringLiteral(" AND ") + amount +
           QStringLiteral(" > 0) OR (") + u(other.when) + QStringLiteral(" AND ") + amount +
           QStringLiteral(" < 0) THEN ABS(") + amount + QStringLiteral(") ELSE 0 END");
}

QString sideSql(const VoucherLine& line, const LineSide& side, bool apartLeftOut) {
    if (!side.amount) return QStringLiteral("0");
    const QString amount = amountOf(side, apartLeftOut, line);
    if (line.negativeTurns) {
        const LineSide& other = &side == &line.debit ? line.credit : line.debit;
        return turningSide(side, other, amount);
    }
    if (!side.when) return amount;
    if (same(side.when, VoucherLines::kOtherwise))
        return QStringLiteral("CASE WHEN ") + u(line.debit.when) + QStringLiteral(" THEN 0 ELSE ") +
               amount + QStringLiteral(" END");
    return QStringLiteral("CASE WHEN ") + u(side.when) + QStringLiteral(" THEN ") + amount +
           QStringLiteral(" ELSE 0 END");
}

}  // namespace

bool VoucherTable::linesDrive() const { return same(join, "CROSS JOIN"); }

std::span<const VoucherTable> VoucherLines::tables() { return kTables; }

const VoucherTable& VoucherLines::table(const char* name) {
    for (const VoucherTable& t : kTables)
        if (same(t.name, name)) return t;
    throw std::invalid_argument(std::string("no voucher table ") + name);
}

const VoucherTable& VoucherLines::voucherOf(const VoucherTable& t) {
    return t.isLines() ? table(t.voucher) : t;
}

std::span<const VoucherLine> VoucherLines::lines() { return kLines; }

const VoucherLine& VoucherLines::line(const char* branch) {
    for (const VoucherLine& l : kLines)
        if (!isSystemLine(l) && same(l.branch, branch)) return l;
    throw std::invalid_argument(std::string("no line of branch ") + branch);
}

bool VoucherLines::isSystemLine(const VoucherLine& line) { return same(line.branch, "S"); }

const VoucherLine* VoucherLines::systemLine(const QString& accountCode) {
    for (const VoucherLine& line : kLines) {
        const QByteArrayView code = systemCodeOf(line);
        if (!code.isEmpty() && accountCode == QLatin1String(code.data(), code.size())) return &line;
    }
    return nullptr;
}

QStringList VoucherLines::systemLedgerCodes() {
    QStringList codes;
    for (const VoucherLine& line : kLines) {
        const QByteArrayView code = systemCodeOf(line);
        if (!code.isEmpty()) codes << QString::fromUtf8(code);
    }
    return codes;
}

QString VoucherLines::debitSql(const VoucherLine& line, bool apartLeftOut) {
    return sideSql(line, line.debit, apartLeftOut);
}

QString VoucherLines::creditSql(const VoucherLine& line, bool apartLeftOut) {
    return sideSql(line, line.credit, apartLeftOut);
}

namespace {

// "FROM <lines> <alias> WHERE <alias>.<parent> = <voucher>.id [AND <only>]" of a LinesTakenOff.
QString linesOfVoucher(const LinesTakenOff& less, const char* voucherAlias) {
    const VoucherTable& lines = VoucherLines::table(less.table);
    const QString alias = u(lines.alias);
    QString sql = QStringLiteral(" FROM ") + u(less.table) + QLatin1Char(' ') + alias +
                  QStringLiteral(" WHERE ") + alias + QLatin1Char('.') + u(lines.parent) +
                  QStringLiteral(" = ") + u(voucherAlias) + QStringLiteral(".id");
    if (less.only) sql += QStringLiteral(" AND ") + u(less.only);
    return sql;
}

}  // namespace

QString VoucherLines::takenOffSql(const LinesTakenOff& less, const char* voucherAlias) {
    return QStringLiteral("COALESCE((SELECT SUM(") + u(table(less.table).alias) +
           QLatin1Char('.') + u(less.amount) + QLatin1Char(')') +
           linesOfVoucher(less, voucherAlias) + QStringLiteral("), 0)");
}

QString VoucherLines::anySql(const LinesTakenOff& less, const char* voucherAlias) {
    return QStringLiteral("EXISTS (SELECT 1") + linesOfVoucher(less, voucherAlias) +
           QLatin1Char(')');
}

QString VoucherLines::netSql(const VoucherLine& line) {
    return QStringLiteral("(") + debitSql(line) + QStringLiteral(") - (") + creditSql(line) +
           QStringLiteral(")");
}

QString VoucherLines::amountSql(const VoucherLine& line) {
    return amountOf(line.debit.amount ? line.debit : line.credit, false, line);
}

QString VoucherLines::ruleText() {
    const auto text = [](const char* t) { return t ? u(t) : QStringLiteral("-"); };
    QStringList parts{u(kCompanyColumn), u(kLiveCondition)};
    for (const VoucherTable& t : kTables)
        parts << QStringList{text(t.name), text(t.alias), text(t.date), text(t.kind),
                             text(t.typeColumn), text(t.voucher), text(t.parent)}
                     .join(QLatin1Char(','));
    for (const VoucherLine& l : kLines)
        parts << QStringList{text(l.branch), text(l.table), text(l.account),
                             l.reachesSystemLedgers ? QStringLiteral("1") : QStringLiteral("0"),
                             text(l.only), debitSql(l), creditSql(l)}
                     .join(QLatin1Char(','));
    return parts.join(QLatin1Char('\n'));
}

}  // namespace orvanta
