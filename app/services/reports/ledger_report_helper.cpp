#include "ledger_report_helper.h"

#include <QtCore/QHash>

#include <iterator>
#include <limits>

#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"

namespace orvanta {

namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

// How a branch gives the label of a ledger it names. `subquery`: COALESCE(name_en, <fallback>)
// of the voucher's own company's ledger, NULL when the company has no such ledger. `none`:
// plain NULL (a sum reads no label, and its look-up per line is most of the cost of a
// balance). `deferred`: NULL, with the code to look up as label_code and how as label_mode
// (1 with its fallback, 2 without), for a caller that names the ledgers from one read of the
// company's names rather than one look-up per line.
enum class LabelForm { subquery, none, deferred };

constexpr int kLabelWithFallback = 1;
constexpr int kLabelWithoutFallback = 2;

// The other_label column (with label_code and label_mode when deferred) of a ledger's name.
QString ledgerLabel(LabelForm form, const char* codeColumn, const char* companyColumn,
                    const char* fallback) {
    switch (form) {
        case LabelForm::none:
            return QStringLiteral("NULL AS other_label");
        case LabelForm::deferred:
            return QStringLiteral("NULL AS other_label, ") + qs(codeColumn) +
                   QStringLiteral(" AS label_code, %1 AS label_mode").arg(kLabelWithFallback);
        case LabelForm::subquery:
            break;
    }
    return QStringLiteral("(SELECT COALESCE(l.name_en, ") + qs(fallback) +
           QStringLiteral(") FROM ledgers l WHERE l.company_id = ") + qs(companyColumn) +
           QStringLiteral(" AND l.account_code = ") + qs(codeColumn) +
           QStringLiteral(") AS other_label");
}

// The other_label column of a label that needs no ledger.
QString fixedLabel(LabelForm form, const QString& expression) {
    QString column = expression + QStringLiteral(" AS other_label");
    if (form == LabelForm::deferred) column += QStringLiteral(", NULL AS label_code, 0 AS label_mode");
    return column;
}

LedgerBranch branchI(const QString& company, const QString& account, LabelForm form) {
    return {QStringLiteral(
                "SELECT im.invoice_date AS entry_date, 'INVOICE' AS src_table, im.id AS src_id, "
                "im.voucher_type AS v_type, im.invoice_no AS voucher_no, ") +
                fixedLabel(form, QStringLiteral(
                    "CASE im.voucher_type WHEN 'SALE' THEN 'Sales' WHEN 'PURCHASE' THEN 'Purchase' "
                    "WHEN 'CREDIT_NOTE' THEN 'Sales Return' WHEN 'DEBIT_NOTE' THEN 'Purchase Return' "
                    "END")) +
                QStringLiteral(", CASE WHEN im.voucher_type IN ('SALE', 'DEBIT_NOTE') THEN im.grand_total ELSE 0 "
                "END AS debit, "
                "CASE WHEN im.voucher_type IN ('PURCHASE', 'CREDIT_NOTE') THEN im.grand_total "
                "ELSE 0 END AS credit "
                "FROM invoice_master im "
                "WHERE im.company_id = ? AND im.account_code = ? AND im.is_cancelled = 0"),
            {company, account}, QStringLiteral("im.invoice_date")};
}

// Sum of a payment's extra lines on one side (`sideTest` on x.line_side), 0 when none.
QString extraLinesSum(const char* sideTest) {
    return QStringLiteral(
               "COALESCE((SELECT SUM(x.amount) FROM payment_voucher_extra_lines x "
               "WHERE x.payment_voucher_id = pv.id AND x.line_side ") +
           qs(sideTest) + QStringLiteral("), 0)");
}

LedgerBranch branchP2(const QString& company, const QString& account, LabelForm labels) {
    const QString bankLines = extraLinesSum("= 'BANK'");
    return {QStringLiteral("SELECT pv.voucher_date AS entry_date, 'PAYMENT' AS src_table, "
                           "pv.id AS src_id, pv.voucher_type AS v_type, pv.voucher_no AS voucher_no, ") +
                ledgerLabel(labels, "pv.account_code", "pv.company_id", "pv.account_code") +
                QStringLiteral(", CASE WHEN pv.voucher_type = 'RECEIPT' THEN "
                               "pv.total_amount - ") +
                bankLines +
                QStringLiteral(" ELSE 0 END AS debit, CASE WHEN pv.voucher_type = 'PAYMENT' THEN "
                               "pv.total_amount - ") +
                bankLines +
                QStringLiteral(" ELSE 0 END AS credit FROM payment_voucher_master pv "
                               "WHERE pv.company_id = ? AND pv.bank_cash_account_code = ? "
                               "AND pv.is_cancelled = 0"),
            {company, account}, QStringLiteral("pv.voucher_date")};
}

LedgerBranch branchContra(const QString& company, const QString& account, bool debited,
                          LabelForm labels) {
    const char* own = debited ? "cv.dr_account_code" : "cv.cr_account_code";
    const char* other = debited ? "cv.cr_account_code" : "cv.dr_account_code";
    return {QStringLiteral("SELECT cv.voucher_date AS entry_date, 'CONTRA' AS src_table, "
                           "cv.id AS src_id, 'CONTRA' AS v_type, cv.voucher_no AS voucher_no, ") +
                ledgerLabel(labels, other, "cv.company_id", other) + QStringLiteral(", ") +
                (debited ? QStringLiteral("cv.total_amount AS debit, 0 AS credit ")
                         : QStringLiteral("0 AS debit, cv.total_amount AS credit ")) +
                QStringLiteral("FROM contra_voucher_master cv WHERE cv.company_id = ? AND ") +
                qs(own) + QStringLiteral(" = ? AND cv.is_cancelled = 0"),
            {company, account}, QStringLiteral("cv.voucher_date")};
}

// The charges drive the join (CROSS JOIN fixes the order in SQLite): a ledger has few charge
// rows, while the bills of a period are many.
LedgerBranch branchE(const QString& company, const QString& account, LabelForm form) {
    return {QStringLiteral(
                "SELECT im.invoice_date AS entry_date, 'INVOICE' AS src_table, im.id AS src_id, "
                "im.voucher_type AS v_type, im.invoice_no AS voucher_no, ") +
                fixedLabel(form, QStringLiteral("CASE im.voucher_type WHEN 'SALE' THEN 'Sales' "
                                                "WHEN 'PURCHASE' THEN 'Purchase' END")) +
                QStringLiteral(", CASE WHEN (im.voucher_type = 'PURCHASE' AND ec.amount > 0) OR "
                "(im.voucher_type = 'SALE' AND ec.amount < 0) THEN ABS(ec.amount) ELSE 0 END "
                "AS debit, "
                "CASE WHEN (im.voucher_type = 'SALE' AND ec.amount > 0) OR "
                "(im.voucher_type = 'PURCHASE' AND ec.amount < 0) THEN ABS(ec.amount) ELSE 0 END "
                "AS credit "
                "FROM invoice_extra_charges ec CROSS JOIN invoice_master im ON im.id = ec.invoice_id "
                "WHERE ec.account_code = ? AND im.company_id = ? AND im.is_cancelled = 0"),
            {account, company}, QStringLiteral("im.invoice_date")};
}

LedgerBranch branchP1(const QString& company, const QString& account, LabelForm labels) {
    const QString mainLines = extraLinesSum("<> 'BANK'");
    return {QStringLiteral("SELECT pv.voucher_date AS entry_date, 'PAYMENT' AS src_table, "
                           "pv.id AS src_id, pv.voucher_type AS v_type, pv.voucher_no AS voucher_no, ") +
                ledgerLabel(labels, "pv.bank_cash_account_code", "pv.company_id",
                            "pv.bank_cash_account_code") +
                QStringLiteral(", CASE WHEN pv.voucher_type = 'PAYMENT' THEN "
                               "pv.total_amount - ") +
                mainLines +
                QStringLiteral(" ELSE 0 END AS debit, CASE WHEN pv.voucher_type = 'RECEIPT' THEN "
                               "pv.total_amount - ") +
                mainLines +
                QStringLiteral(" ELSE 0 END AS credit FROM payment_voucher_master pv "
                               "WHERE pv.company_id = ? AND pv.account_code = ? "
                               "AND pv.is_cancelled = 0"),
            {company, account}, QStringLiteral("pv.voucher_date")};
}

LedgerBranch branchX(const QString& company, const QString& account, LabelForm form) {
    // A payment debits its party-side extra lines and credits its bank-side ones; a receipt
    // the reverse. The label is the other side's ledger, without a fallback.
    const QString opposite = QStringLiteral(
        "CASE WHEN x.line_side = 'BANK' THEN pv.account_code ELSE pv.bank_cash_account_code END");
    const QString label =
        form == LabelForm::none ? QStringLiteral("NULL AS other_label")
        : form == LabelForm::deferred
            ? QStringLiteral("NULL AS other_label, ") + opposite +
                  QStringLiteral(" AS label_code, %1 AS label_mode").arg(kLabelWithoutFallback)
            : QStringLiteral("(SELECT l.name_en FROM ledgers l WHERE l.company_id = pv.company_id "
                             "AND l.account_code = ") +
                  opposite + QStringLiteral(") AS other_label");
    return {QStringLiteral(
                "SELECT pv.voucher_date AS entry_date, 'PAYMENT' AS src_table, pv.id AS src_id, "
                "pv.voucher_type AS v_type, pv.voucher_no AS voucher_no, ") +
                label + QStringLiteral(", "
                "CASE WHEN (pv.voucher_type = 'PAYMENT') = (x.line_side <> 'BANK') "
                "THEN x.amount ELSE 0 END AS debit, "
                "CASE WHEN (pv.voucher_type = 'PAYMENT') = (x.line_side <> 'BANK') "
                "THEN 0 ELSE x.amount END AS credit "
                "FROM payment_voucher_extra_lines x "
                "JOIN payment_voucher_master pv ON pv.id = x.payment_voucher_id "
                "WHERE pv.company_id = ? AND x.account_code = ? AND pv.is_cancelled = 0"),
            {company, account}, QStringLiteral("pv.voucher_date")};
}

LedgerBranch branchJ(const QString& company, const QString& account, LabelForm form) {
    return {QStringLiteral(
                "SELECT jm.voucher_date AS entry_date, 'JOURNAL' AS src_table, jm.id AS src_id, "
                "'JOURNAL' AS v_type, jm.voucher_no AS voucher_no, ") +
                fixedLabel(form, QStringLiteral("COALESCE(NULLIF(jm.narration, ''), 'Journal Entry')")) +
                QStringLiteral(", CASE WHEN je.entry_type = 'DEBIT' THEN je.amount ELSE 0 END AS debit, "
                "CASE WHEN je.entry_type = 'CREDIT' THEN je.amount ELSE 0 END AS credit "
                "FROM journal_entries je JOIN journal_master jm ON jm.id = je.journal_id "
                "WHERE jm.company_id = ? AND je.account_code = ? AND jm.is_cancelled = 0"),
            {company, account}, QStringLiteral("jm.voucher_date")};
}

// The derived bill lines of one system ledger: which bills, their debit and credit, and the
// amount condition (empty when none). A tax total of 0 gives no line; a negative one (a bill
// whose discount outweighs its items) gives its line like a positive one, so the bill's lines
// still balance.
struct DerivedLines {
    const char* code;
    const char* types;
    const char* debit;
    const char* credit;
    const char* condition;
};

#define CHARGES "COALESCE((SELECT SUM(c.amount) FROM invoice_extra_charges c WHERE c.invoice_id = im.id), 0)"

constexpr DerivedLines kDerived[] = {
    {"ACC_SALES_LOCAL", "('SALE', 'CREDIT_NOTE')",
     "CASE WHEN im.voucher_type = 'CREDIT_NOTE' THEN im.taxable_amount ELSE 0 END",
     "CASE WHEN im.voucher_type = 'SALE' THEN im.taxable_amount - " CHARGES " ELSE 0 END", ""},
    {"ACC_PURCHASE_LOCAL", "('PURCHASE', 'DEBIT_NOTE')",
     "CASE WHEN im.voucher_type = 'PURCHASE' THEN im.taxable_amount - " CHARGES " ELSE 0 END",
     "CASE WHEN im.voucher_type = 'DEBIT_NOTE' THEN im.taxable_amount ELSE 0 END", ""},
    {"ACC_CGST_OUTPUT", "('SALE', 'CREDIT_NOTE')",
     "CASE WHEN im.voucher_type = 'CREDIT_NOTE' THEN im.cgst_total ELSE 0 END",
     "CASE WHEN im.voucher_type = 'SALE' THEN im.cgst_total ELSE 0 END", "im.cgst_total <> 0"},
    {"ACC_SGST_OUTPUT", "('SALE', 'CREDIT_NOTE')",
     "CASE WHEN im.voucher_type = 'CREDIT_NOTE' THEN im.sgst_total ELSE 0 END",
     "CASE WHEN im.voucher_type = 'SALE' THEN im.sgst_total ELSE 0 END", "im.sgst_total <> 0"},
    {"ACC_IGST_OUTPUT", "('SALE', 'CREDIT_NOTE')",
     "CASE WHEN im.voucher_type = 'CREDIT_NOTE' THEN im.igst_total ELSE 0 END",
     "CASE WHEN im.voucher_type = 'SALE' THEN im.igst_total ELSE 0 END", "im.igst_total <> 0"},
    {"ACC_CGST_INPUT", "('PURCHASE', 'DEBIT_NOTE')",
     "CASE WHEN im.voucher_type = 'PURCHASE' THEN im.cgst_total ELSE 0 END",
     "CASE WHEN im.voucher_type = 'DEBIT_NOTE' THEN im.cgst_total ELSE 0 END", "im.cgst_total <> 0"},
    {"ACC_SGST_INPUT", "('PURCHASE', 'DEBIT_NOTE')",
     "CASE WHEN im.voucher_type = 'PURCHASE' THEN im.sgst_total ELSE 0 END",
     "CASE WHEN im.voucher_type = 'DEBIT_NOTE' THEN im.sgst_total ELSE 0 END", "im.sgst_total <> 0"},
    {"ACC_IGST_INPUT", "('PURCHASE', 'DEBIT_NOTE')",
     "CASE WHEN im.voucher_type = 'PURCHASE' THEN im.igst_total ELSE 0 END",
     "CASE WHEN im.voucher_type = 'DEBIT_NOTE' THEN im.igst_total ELSE 0 END", "im.igst_total <> 0"},
    // Round-off: a positive amount is credited on sales and debit notes and debited on purchases
    // and credit notes; a negative one the other way round.
    {"ACC_ROUND_OFF", "('SALE', 'PURCHASE', 'CREDIT_NOTE', 'DEBIT_NOTE')",
     "CASE WHEN im.voucher_type IN ('PURCHASE', 'CREDIT_NOTE') AND im.round_off >= 0 "
     "THEN im.round_off WHEN im.voucher_type IN ('SALE', 'DEBIT_NOTE') AND im.round_off < 0 "
     "THEN -im.round_off ELSE 0 END",
     "CASE WHEN im.voucher_type IN ('SALE', 'DEBIT_NOTE') AND im.round_off >= 0 "
     "THEN im.round_off WHEN im.voucher_type IN ('PURCHASE', 'CREDIT_NOTE') AND im.round_off < 0 "
     "THEN -im.round_off ELSE 0 END",
     "im.round_off <> 0"},
};

const DerivedLines* derivedFor(const QString& accountCode) {
    for (const auto& d : kDerived)
        if (accountCode == QLatin1String(d.code)) return &d;
    return nullptr;
}

LedgerBranch branchS(const QString& company, const DerivedLines& d, LabelForm labels) {
    QString where = QStringLiteral("im.company_id = ? AND im.is_cancelled = 0 AND im.voucher_type IN ") +
                    qs(d.types);
    if (*d.condition) where += QStringLiteral(" AND ") + qs(d.condition);
    return {QStringLiteral("SELECT im.invoice_date AS entry_date, 'INVOICE' AS src_table, "
                           "im.id AS src_id, im.voucher_type AS v_type, im.invoice_no AS voucher_no, ") +
                ledgerLabel(labels, "im.account_code", "im.company_id", "im.account_code") +
                QStringLiteral(", ") + qs(d.debit) + QStringLiteral(" AS debit, ") +
                qs(d.credit) + QStringLiteral(" AS credit FROM invoice_master im WHERE ") + where,
            {company}, QStringLiteral("im.invoice_date")};
}

// The branch list of an account (LedgerReportHelper::_branches) with its labels in `form`.
std::vector<LedgerBranch> branchList(const QString& accountCode, const QString& companyId,
                                     LabelForm form) {
    if (const DerivedLines* d = derivedFor(accountCode)) {
        return {branchS(companyId, *d, form), branchP1(companyId, accountCode, form),
                branchX(companyId, accountCode, form), branchJ(companyId, accountCode, form)};
    }
    return {branchI(companyId, accountCode, form),
            branchP2(companyId, accountCode, form),
            branchContra(companyId, accountCode, true, form),
            branchContra(companyId, accountCode, false, form),
            branchE(companyId, accountCode, form),
            branchP1(companyId, accountCode, form),
            branchX(companyId, accountCode, form),
            branchJ(companyId, accountCode, form)};
}

// The lines of the bills' charges that a derived ledger takes off (sales the charges of
// sales, purchase those of purchases), one line per charge, on the side of that ledger's bill
// line and negated: summed with the bill lines taken without their charges they give the same
// total, while each bill no longer looks up its own charges. For balances only. Over the whole
// history before a date the charges drive the join (they are fewer than the bills); over a
// range of dates the bills of the range do, found by their date, so that a month is not read
// through every charge of every year.
LedgerBranch chargesTakenOff(const QString& company, const QString& accountCode, bool range) {
    const bool sales = accountCode == QLatin1String("ACC_SALES_LOCAL");
    return {QStringLiteral(
                "SELECT im.invoice_date AS entry_date, 'INVOICE' AS src_table, im.id AS src_id, "
                "im.voucher_type AS v_type, im.invoice_no AS voucher_no, NULL AS other_label, ") +
                (sales ? QStringLiteral("0 AS debit, -c.amount AS credit ")
                       : QStringLiteral("-c.amount AS debit, 0 AS credit ")) +
                QStringLiteral("FROM invoice_extra_charges c ") +
                (range ? QStringLiteral("JOIN") : QStringLiteral("CROSS JOIN")) +
                QStringLiteral(" invoice_master im ON "
                               "im.id = c.invoice_id WHERE im.company_id = ? AND "
                               "im.is_cancelled = 0 AND im.voucher_type = ") +
                (sales ? QStringLiteral("'SALE'") : QStringLiteral("'PURCHASE'")),
            {company},
            QStringLiteral("im.invoice_date")};
}

// The branches of an account for its sums: as the statement's, without labels, and for the
// sales and purchase ledgers with the bills' charges taken off in a branch of their own.
std::vector<LedgerBranch> sumBranches(const QString& accountCode, const QString& companyId,
                                      bool range) {
    std::vector<LedgerBranch> branches =
        LedgerReportHelper::_branches(accountCode, companyId, false);
    if (accountCode == QLatin1String("ACC_SALES_LOCAL") ||
        accountCode == QLatin1String("ACC_PURCHASE_LOCAL")) {
        branches.front().sql.replace(QStringLiteral(" - " CHARGES), QString());
        branches.push_back(chargesTakenOff(companyId, accountCode, range));
    }
    return branches;
}

// What a sales or purchase bill line takes off its taxable value, as the line's SQL writes it.
const char* const kChargesTakenOff = " - " CHARGES;

#undef CHARGES

// The branches joined by UNION ALL, each with `dateCondition` on its date column; `args`
// receives every bound value in placeholder order, each branch's followed by `dateArgs`.
QString unionOf(const std::vector<LedgerBranch>& branches, const QString& dateCondition,
                const QVariantList& dateArgs, QVariantList& args) {
    QStringList selects;
    for (const LedgerBranch& b : branches) {
        selects << b.sql + QStringLiteral(" AND ") + b.dateCol + dateCondition;
        args << b.args << dateArgs;
    }
    return selects.join(QStringLiteral(" UNION ALL "));
}

double realOf(const QVariant& v) { return v.isValid() ? v.toDouble() : 0.0; }

// The texts that repeat down a statement (dates, voucher types, the label opposite) made once
// and shared by every line that carries them: a long statement then costs one allocation a
// line (its voucher number) rather than six.
// One table per column: a column mostly repeats the text of the line before (a date, a voucher
// type), which is then answered without hashing.
class SharedTexts {
  public:
    QString of(QByteArrayView utf8) {
        if (utf8.data() == nullptr) return QString();  // NULL
        if (hasLast_ && utf8 == QByteArrayView(last_)) return lastText_;
        const QByteArray key = QByteArray::fromRawData(utf8.data(), utf8.size());
        const auto found = seen_.constFind(key);
        if (found != seen_.constEnd()) {
            remember(found.key(), *found);
            return *found;
        }
        const QString text = QString::fromUtf8(utf8);
        const auto added = seen_.insert(QByteArray(utf8.data(), utf8.size()), text);
        remember(added.key(), text);
        return text;
    }

  private:
    void remember(const QByteArray& key, const QString& text) {
        last_ = key;
        lastText_ = text;
        hasLast_ = true;
    }

    QHash<QByteArray, QString> seen_;
    QByteArray last_;
    QString lastText_;
    bool hasLast_ = false;
};

// The English names of a company's ledgers, read once for a statement when its first line
// needs one: the label of a line whose branch defers it (see LabelForm).
class StatementNames {
  public:
    StatementNames(SqliteDatabase& db, const QString& companyId) : db_(db), companyId_(companyId) {}

    // The ledger's name; its code when the name is NULL and `fallback`; empty when the company
    // has no such ledger (or no code was given).
    QString label(QByteArrayView code, bool fallback) {
        if (code.data() == nullptr) return QString();
        if (!read_) read();
        // A statement mostly names the same few ledgers line after line.
        if (!(hasLast_ && code == QByteArrayView(lastCode_))) {
            lastCode_ = QByteArray(code.data(), code.size());
            const auto found = names_.constFind(lastCode_);
            lastFound_ = found != names_.constEnd();
            lastName_ = lastFound_ ? *found : QString();
            hasLast_ = true;
        }
        if (!lastFound_) return QString();
        if (lastName_.isNull() && fallback) return QString::fromUtf8(code);
        return lastName_;
    }

  private:
    void read() {
        read_ = true;
        SqlStatement st(db_, QStringLiteral("SELECT account_code, name_en FROM ledgers "
                                            "WHERE company_id = ?"));
        st.bind(1, companyId_);
        while (st.step()) {
            const QByteArrayView code = st.utf8(0);
            if (code.data() == nullptr) continue;
            names_.insert(QByteArray(code.data(), code.size()),
                          st.isNull(1) ? QString() : st.text(1));
        }
    }

    SqliteDatabase& db_;
    const QString& companyId_;
    bool read_ = false;
    QHash<QByteArray, QString> names_;
    bool hasLast_ = false;
    QByteArray lastCode_;
    bool lastFound_ = false;
    QString lastName_;
};

// The charges a statement of the sales or purchase ledger takes off its bill lines (a sale's
// line, or a purchase's, is the taxable value less the bill's charges), read once after the
// lines in one pass over the charge index for the range of those bills' ids, instead of a sum
// per line. Each bill's charges are added in the index's order (by amount), as the sum per
// line adds them.
class BillCharges {
  public:
    explicit BillCharges(const QString& accountCode) {
        if (accountCode == QLatin1String("ACC_SALES_LOCAL")) {
            billType_ = "SALE";
        } else if (accountCode == QLatin1String("ACC_PURCHASE_LOCAL")) {
            billType_ = "PURCHASE";
            onDebit_ = true;
        }
    }

    bool active() const { return billType_ != nullptr; }
    QLatin1String billType() const { return QLatin1String(billType_); }

    // A line of such a bill, at `index` in the statement.
    void note(size_t index, qint64 billId) {
        lines_.push_back({index, billId});
        lowest_ = std::min(lowest_, billId);
        highest_ = std::max(highest_, billId);
    }

    // Takes each noted bill's charges off its line.
    void apply(SqliteDatabase& db, std::vector<std::vector<LedgerRow>>& blocks, size_t blockSize) {
        if (lines_.empty()) return;
        QHash<qint64, double> sums;
        SqlStatement st(db, QStringLiteral("SELECT invoice_id, amount FROM invoice_extra_charges "
                                           "WHERE invoice_id BETWEEN ? AND ? "
                                           "ORDER BY invoice_id, amount"));
        st.bindAll({lowest_, highest_});
        while (st.step()) {
            if (st.isNull(1)) continue;  // SUM leaves NULL out
            sums[st.int64(0)] += st.real(1);
        }
        if (sums.isEmpty()) return;
        for (const auto& [index, billId] : lines_) {
            const auto found = sums.constFind(billId);
            if (found == sums.constEnd()) continue;
            LedgerRow& row = blocks[index / blockSize][index % blockSize];
            (onDebit_ ? row.debit : row.credit) -= *found;
        }
    }

  private:
    const char* billType_ = nullptr;
    bool onDebit_ = false;
    std::vector<std::pair<size_t, qint64>> lines_;
    qint64 lowest_ = std::numeric_limits<qint64>::max();
    qint64 highest_ = std::numeric_limits<qint64>::min();
};

}  // namespace

std::shared_ptr<SqliteDatabase> LedgerReportHelper::_requireDb() {
    return DatabaseHelper::instance().helperDatabase();
}

bool LedgerReportHelper::isSystemLedger(const QString& accountCode) {
    return derivedFor(accountCode) != nullptr;
}

QStringList LedgerReportHelper::systemLedgerCodes() {
    QStringList codes;
    for (const auto& d : kDerived) codes << QString::fromUtf8(d.code);
    return codes;
}

std::vector<LedgerBranch> LedgerReportHelper::_branches(const QString& accountCode,
                                                        const QString& companyId, bool labels) {
    return branchList(accountCode, companyId, labels ? LabelForm::subquery : LabelForm::none);
}

std::vector<LedgerRow> LedgerReportHelper::getLedgerEntries(const QString& accountCode,
                                                            const QString& companyId,
                                                            const QString& fromDate,
                                                            const QString& toDate) {
    return getLedgerEntries(*_requireDb(), accountCode, companyId, fromDate, toDate);
}

std::vector<LedgerRow> LedgerReportHelper::getLedgerEntries(SqliteDatabase& db,
                                                            const QString& accountCode,
                                                            const QString& companyId,
                                                            const QString& fromDate,
                                                            const QString& toDate) {
    // The statement names the ledgers opposite from one read of the company's names, and the
    // sales and purchase ledgers take each bill's charges off from one read of the charges of
    // its bills, instead of a look-up per line inside the statement; the lines are those of the
    // branches (_branches) all the same.
    StatementNames names(db, companyId);
    std::vector<LedgerBranch> branches = branchList(accountCode, companyId, LabelForm::deferred);
    BillCharges charges(accountCode);
    if (charges.active()) branches.front().sql.replace(QString::fromUtf8(kChargesTakenOff), QString());

    QVariantList args;
    const QString sql = unionOf(branches, QStringLiteral(" BETWEEN ? AND ?"), {fromDate, toDate},
                                args) +
                        QStringLiteral(" ORDER BY entry_date ASC, src_id ASC");
    SqlStatement st(db, sql);
    st.bindAll(args);
    // The lines are gathered in blocks and moved once into a list of their exact size: a list
    // grown by doubling would move every line again at each step and, for a long statement,
    // end up to twice as large as its lines.
    // Blocks of 512 lines (90 KB) are taken from the heap and reused from one statement to
    // the next, where larger ones would each be fresh pages of memory.
    constexpr size_t kBlock = 512;
    std::vector<std::vector<LedgerRow>> blocks;
    size_t count = 0;
    SharedTexts dates, kinds, types, labels;
    // Columns: entry_date, src_table, src_id, v_type, voucher_no, other_label, label_code,
    // label_mode, debit, credit.
    while (st.step()) {
        if (blocks.empty() || blocks.back().size() == kBlock) {
            blocks.emplace_back();
            blocks.back().reserve(kBlock);
        }
        QString date = dates.of(st.utf8(0));
        QString kind = kinds.of(st.utf8(1));
        const qint64 srcId = st.int64(2);
        QString type = types.of(st.utf8(3));
        const int labelMode = static_cast<int>(st.int64(7));
        QString label = labelMode == 0 ? labels.of(st.utf8(5))
                                       : names.label(st.utf8(6), labelMode == kLabelWithFallback);
        // Of a system ledger only the derived bill lines come from the bills.
        if (charges.active() && type == charges.billType() && kind == QLatin1String("INVOICE"))
            charges.note(count, srcId);
        blocks.back().emplace_back(std::move(date), std::move(kind), srcId, std::move(type),
                                   st.text(4), std::move(label), st.real(8), st.real(9));
        ++count;
    }
    if (charges.active()) charges.apply(db, blocks, kBlock);
    if (blocks.size() == 1) {
        blocks.front().shrink_to_fit();
        return std::move(blocks.front());
    }
    std::vector<LedgerRow> rows;
    rows.reserve(count);
    for (auto& block : blocks) {
        std::move(block.begin(), block.end(), std::back_inserter(rows));
        std::vector<LedgerRow>().swap(block);
    }
    return rows;
}

double LedgerReportHelper::getOpeningBalance(const QString& accountCode, const QString& companyId,
                                             const QString& beforeDate) {
    return getOpeningBalance(*_requireDb(), accountCode, companyId, beforeDate);
}

double LedgerReportHelper::getOpeningBalance(SqliteDatabase& db, const QString& accountCode,
                                             const QString& companyId,
                                             const QString& beforeDate) {
    if (auto cached = LedgerMonthTotals::openingBalance(db, accountCode, companyId, beforeDate))
        return *cached;
    return derivedOpeningBalance(db, accountCode, companyId, beforeDate);
}

LedgerMovement LedgerReportHelper::derivedAccountRangeTotals(SqliteDatabase& db,
                                                             const QString& accountCode,
                                                             const QString& companyId,
                                                             const QVariant& fromDate,
                                                             const QVariant& beforeDate) {
    QVariantList args;
    QStringList selects;
    for (const LedgerBranch& b : sumBranches(accountCode, companyId, true)) {
        selects << b.sql + QStringLiteral(" AND ") + b.dateCol + QStringLiteral(" >= ? AND ") +
                       b.dateCol + QStringLiteral(" < ?");
        args << b.args << fromDate << beforeDate;
    }
    SqlStatement st(db, QStringLiteral("SELECT COALESCE(SUM(debit), 0), COALESCE(SUM(credit), 0) "
                                       "FROM (") +
                            selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(")"),
                    SqlStatement::KeepPrepared{});
    st.bindAll(args);
    if (!st.step()) return {};
    return LedgerMovement{st.real(0), st.real(1)};
}

double LedgerReportHelper::derivedOpeningBalance(SqliteDatabase& db, const QString& accountCode,
                                                 const QString& companyId,
                                                 const QString& beforeDate) {
    // The stored opening is read in the same statement, as a scalar subquery.
    QVariantList args{companyId, accountCode};
    const QString lines =
        unionOf(sumBranches(accountCode, companyId, false), QStringLiteral(" < ?"), {beforeDate},
                args);
    const QString sql =
        QStringLiteral("SELECT COALESCE(CAST((SELECT o.opening_balance FROM ledgers o "
                       "WHERE o.company_id = ? AND o.account_code = ? LIMIT 1) AS REAL), 0.0) "
                       "AS opening, COALESCE(SUM(debit), 0) AS total_debit, "
                       "COALESCE(SUM(credit), 0) AS total_credit FROM (") +
        lines + QStringLiteral(")");
    SqlStatement st(db, sql, SqlStatement::KeepPrepared{});
    st.bindAll(args);
    if (!st.step()) return 0.0;
    return realOf(st.value(0)) + realOf(st.value(1)) - realOf(st.value(2));
}

std::vector<QVariantMap> LedgerReportHelper::getAllLedgersForDropdown(const QString& companyId) {
    auto db = _requireDb();
    QStringList cols;
    for (const QString& c : db->tableColumns(QStringLiteral("ledgers"))) cols << quoteIdentifier(c);
    return db->query(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM ledgers WHERE company_id = ? ORDER BY name_en ASC"),
                     {companyId});
}

QString LedgerReportHelper::typeLabel(const QString& voucherType) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"SALE", "Sale"},         {"PURCHASE", "Purchase"}, {"CREDIT_NOTE", "Sale Ret."},
        {"DEBIT_NOTE", "Purc. Ret."}, {"RECEIPT", "Receipt"}, {"PAYMENT", "Payment"},
        {"JOURNAL", "Journal"},   {"CONTRA", "Contra"}};
    for (const auto& [code, label] : kLabels)
        if (voucherType == QLatin1String(code)) return QString::fromUtf8(label);
    return voucherType;
}

QString LedgerReportHelper::routeNameFor(const QString& voucherType) {
    static const std::pair<const char*, const char*> kRoutes[] = {
        {"SALE", "/sales"},         {"PURCHASE", "/purchase"}, {"CREDIT_NOTE", "/credit-note"},
        {"DEBIT_NOTE", "/debit-note"}, {"RECEIPT", "/receipt"}, {"PAYMENT", "/payment"},
        {"JOURNAL", "/journal"},    {"CONTRA", "/contra"}};
    for (const auto& [code, route] : kRoutes)
        if (voucherType == QLatin1String(code)) return QString::fromUtf8(route);
    return QStringLiteral("/reports");
}

}  // namespace orvanta
