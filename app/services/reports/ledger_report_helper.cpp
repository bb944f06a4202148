#include "ledger_report_helper.h"

#include <QtCore/QHash>

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/vouchers/voucher_lines.h"

namespace orvanta {

namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }
// How a branch gives the label of a ledger it names. `subquery`: COALESCE(name_en, <fallback>)
// of the voucher's own company's ledger, NULL when the company has no such ledger. `none`:
// plain NULL (a sum reads no label, and its look-up per line is most of the cost of a
// balance). `deferred`: NULL, with the code to look up as label_code and how as label_mode
// (1 with its fallback, 2 without), for a caller that names the ledgers from one read of the
// company's names rather than one look-up per line. The deferred form also leaves out of the
// amounts what a line takes off apart (LinesTakenOff::apartInSums) and says in apart_side on
// which side it would have (1 debit, 2 credit, 0 none), for the caller to take it off.
enum class LabelForm { subquery, none, deferred };

constexpr int kLabelWithFallback = 1;
constexpr int kLabelWithoutFallback = 2;

// The other_label column (with label_code and label_mode when deferred) of a ledger's name.
QString ledgerLabel(LabelForm form, const QString& code, const QString& company, bool fallback) {
    switch (form) {
        case LabelForm::none:
            return QStringLiteral("NULL AS other_label");
        case LabelForm::deferred:
            return QStringLiteral("NULL AS other_label, ") + code +
                   QStringLiteral(" AS label_code, %1 AS label_mode")
                       .arg(fallback ? kLabelWithFallback : kLabelWithoutFallback);
        case LabelForm::subquery:
            break;
    }
    const QString name =
        fallback ? QStringLiteral("COALESCE(l.name_en, ") + code + QLatin1Char(')')
                 : QStringLiteral("l.name_en");
    return QStringLiteral("(SELECT ") + name +
           QStringLiteral(" FROM ledgers l WHERE l.company_id = ") + company +
           QStringLiteral(" AND l.account_code = ") + code + QStringLiteral(") AS other_label");
}

// The other_label column of a label that needs no ledger.
QString fixedLabel(LabelForm form, const QString& expression) {
    QString column = expression + QStringLiteral(" AS other_label");
    if (form == LabelForm::deferred) column += QStringLiteral(", NULL AS label_code, 0 AS label_mode");
    return column;
}

// The lines of an account, in its branch order: for a system ledger its own derived bill
// lines and then those that reach every ledger (S, P1, X, J); for any other account every
// line but the derived ones (I, P2, C1, C2, E, P1, X, J).
std::vector<const VoucherLine*> linesOf(const QString& accountCode) {
    const VoucherLine* own = VoucherLines::systemLine(accountCode);
    std::vector<const VoucherLine*> lines;
    if (own) lines.push_back(own);
    for (const VoucherLine& line : VoucherLines::lines()) {
        if (VoucherLines::isSystemLine(line) || (own && !line.reachesSystemLedgers)) continue;
        lines.push_back(&line);
    }
    return lines;
}

// The voucher columns every branch starts with: entry_date .. voucher_no.
QString voucherColumns(const VoucherTable& voucher) {
    const QString h = qs(voucher.alias) + QLatin1Char('.');
    const QString kind = QLatin1Char('\'') + qs(voucher.kind) + QLatin1Char('\'');
    return QStringLiteral("SELECT ") + h + qs(voucher.date) + QStringLiteral(" AS entry_date, ") +
           kind + QStringLiteral(" AS src_table, ") + h + QStringLiteral("id AS src_id, ") +
           (voucher.typeColumn ? h + qs(voucher.typeColumn) : kind) +
           QStringLiteral(" AS v_type, ") + h + qs(voucher.numberColumn) +
           QStringLiteral(" AS voucher_no, ");
}

// "<lines> <alias> JOIN <voucher> <alias> ON ..." of a table of lines; a voucher's own name.
QString fromOf(const VoucherTable& rows, const char* join) {
    if (!rows.isLines()) return qs(rows.name) + QLatin1Char(' ') + qs(rows.alias);
    const VoucherTable& voucher = VoucherLines::voucherOf(rows);
    return qs(rows.name) + QLatin1Char(' ') + qs(rows.alias) + QLatin1Char(' ') + qs(join) +
           QLatin1Char(' ') + qs(voucher.name) + QLatin1Char(' ') + qs(voucher.alias) +
           QStringLiteral(" ON ") + qs(voucher.alias) + QStringLiteral(".id = ") +
           qs(rows.alias) + QLatin1Char('.') + qs(rows.parent);
}

// "<alias>.company_id" and "<alias>.is_cancelled = 0" of a voucher.
QString companyOf(const VoucherTable& voucher) {
    return qs(voucher.alias) + QLatin1Char('.') + qs(VoucherLines::kCompanyColumn);
}
QString liveOf(const VoucherTable& voucher) {
    return qs(voucher.alias) + QLatin1Char('.') + qs(VoucherLines::kLiveCondition);
}

// The side (1 debit, 2 credit) a row's apart sum would be taken off, 0 when none.
QString apartSide(const VoucherLine& line) {
    QString cases;
    int sides = 0;
    for (const auto& [side, n] : {std::pair{&line.debit, 1}, std::pair{&line.credit, 2}}) {
        if (!side->less || !side->less->apartInSums) continue;
        ++sides;
        if (!side->when) return QString::number(n);
        cases += QStringLiteral(" WHEN ") + qs(side->when) + QStringLiteral(" THEN ") +
                 QString::number(n);
    }
    if (sides == 0) return QStringLiteral("0");
    return QStringLiteral("CASE") + cases + QStringLiteral(" ELSE 0 END");
}

// The branch of one kind of line for the account.
// `apartLeftOut`: without what the line takes off apart (see sumBranches, BillCharges).
// `linesFirst`: a table of lines is read before its vouchers whatever its own join says (over
// a long period an account's lines are far fewer than the vouchers of their dates).
LedgerBranch branchOf(const VoucherLine& line, const QString& company, const QString& account,
                      LabelForm form, bool apartLeftOut, bool linesFirst = false) {
    const VoucherTable& rows = VoucherLines::table(line.table);
    const VoucherTable& voucher = VoucherLines::voucherOf(rows);
    const QString label =
        line.label.kind == LabelKind::text
            ? fixedLabel(form, qs(line.label.sql))
            : ledgerLabel(form, qs(line.label.sql), companyOf(voucher),
                          line.label.kind == LabelKind::ledgerOrCode);
    QString sql = voucherColumns(voucher) + label + QStringLiteral(", ") +
                  VoucherLines::debitSql(line, apartLeftOut) + QStringLiteral(" AS debit, ") +
                  VoucherLines::creditSql(line, apartLeftOut) + QStringLiteral(" AS credit");
    if (form == LabelForm::deferred) sql += QStringLiteral(", ") + apartSide(line) +
                                            QStringLiteral(" AS apart_side");
    sql += QStringLiteral(" FROM ") + fromOf(rows, linesFirst ? "CROSS JOIN" : rows.join) +
           QStringLiteral(" WHERE ");
    const QString companyIs = companyOf(voucher) + QStringLiteral(" = ?");
    const QString accountIs = qs(line.account) + QStringLiteral(" = ?");
    QVariantList args;
    if (VoucherLines::isSystemLine(line)) {
        sql += companyIs + QStringLiteral(" AND ") + liveOf(voucher);
        args = {company};
    } else if (rows.linesDrive()) {
        sql += accountIs + QStringLiteral(" AND ") + companyIs + QStringLiteral(" AND ") +
               liveOf(voucher);
        args = {account, company};
    } else {
        sql += companyIs + QStringLiteral(" AND ") + accountIs + QStringLiteral(" AND ") +
               liveOf(voucher);
        args = {company, account};
    }
    if (line.only) sql += QStringLiteral(" AND ") + qs(line.only);
    return {sql, args, qs(voucher.alias) + QLatin1Char('.') + qs(voucher.date)};
}

// The branch list of an account (LedgerReportHelper::_branches) with its labels in `form`;
// the deferred form leaves out what a line takes off apart. `linesFirst` as in branchOf.
std::vector<LedgerBranch> branchList(const QString& accountCode, const QString& companyId,
                                     LabelForm form, bool linesFirst = false) {
    std::vector<LedgerBranch> branches;
    for (const VoucherLine* line : linesOf(accountCode))
        branches.push_back(branchOf(*line, companyId, accountCode, form,
                                    form == LabelForm::deferred, linesFirst));
    return branches;
}

// The lines a line takes off apart, one per line taken off, on the side it is taken off and
// negated: summed with the line taken without them they give the same total, while each
// voucher no longer sums its own. For balances only. Over the whole history before a date the
// lines taken off drive the join (they are fewer than the vouchers); over a range of dates
// the vouchers of the range do, found by their date, so that a month is not read through
// every such line of every year.
LedgerBranch takenOffBranch(const VoucherLine& line, const LineSide& side, bool onDebit,
                            const QString& company, const QString& account, bool range) {
    const LinesTakenOff& less = *side.less;
    const VoucherTable& voucher = VoucherLines::voucherOf(VoucherLines::table(line.table));
    const VoucherTable& rows = VoucherLines::table(less.table);
    const QString amount = QStringLiteral("-") + qs(rows.alias) + QLatin1Char('.') + qs(less.amount);
    QString sql = voucherColumns(voucher) + QStringLiteral("NULL AS other_label, ") +
                  (onDebit ? QString(amount + QStringLiteral(" AS debit, 0 AS credit "))
                           : QString(QStringLiteral("0 AS debit, ") + amount +
                                     QStringLiteral(" AS credit "))) +
                  QStringLiteral("FROM ") + qs(less.table) + QLatin1Char(' ') + qs(rows.alias) +
                  QLatin1Char(' ') + (range ? QStringLiteral("JOIN") : QStringLiteral("CROSS JOIN")) +
                  QLatin1Char(' ') + qs(voucher.name) + QLatin1Char(' ') + qs(voucher.alias) +
                  QStringLiteral(" ON ") + qs(voucher.alias) + QStringLiteral(".id = ") +
                  qs(rows.alias) + QLatin1Char('.') + qs(rows.parent) + QStringLiteral(" WHERE ") +
                  companyOf(voucher) + QStringLiteral(" = ? AND ") + liveOf(voucher);
    QVariantList args{company};
    if (!VoucherLines::isSystemLine(line)) {
        sql += QStringLiteral(" AND ") + qs(line.account) + QStringLiteral(" = ?");
        args << account;
    }
    if (side.when) sql += QStringLiteral(" AND ") + qs(side.when);
    if (less.only) sql += QStringLiteral(" AND ") + qs(less.only);
    return {sql, args, qs(voucher.alias) + QLatin1Char('.') + qs(voucher.date)};
}

// The branches of an account for its sums: as the statement's, without labels, and with what
// a line takes off apart in a branch of its own.
std::vector<LedgerBranch> sumBranches(const QString& accountCode, const QString& companyId,
                                      bool range) {
    const std::vector<const VoucherLine*> lines = linesOf(accountCode);
    std::vector<LedgerBranch> branches;
    for (const VoucherLine* line : lines)
        branches.push_back(branchOf(*line, companyId, accountCode, LabelForm::none, true));
    for (const VoucherLine* line : lines) {
        for (const auto& [side, onDebit] : {std::pair{&line->debit, true}, std::pair{&line->credit, false}}) {
            if (side->less && side->less->apartInSums)
                branches.push_back(
                    takenOffBranch(*line, *side, onDebit, companyId, accountCode, range));
        }
    }
    return branches;
}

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

// The texts that repeat down a statement (dates, voucher types, the label opposite), each made
// once into one list for the statement and shared by every line that carries it.
class TextList {
  public:
    // The text at `place`; a null text for -1 (NULL).
    const QString& at(qint32 place) const { return place < 0 ? null_ : texts_[size_t(place)]; }
    qint32 add(QString text) {
        texts_.push_back(std::move(text));
        return static_cast<qint32>(texts_.size() - 1);
    }

  private:
    std::vector<QString> texts_;
    QString null_;
};

// The place in a TextList of a column's text, made there the first time its bytes are seen.
// One table per column: a column mostly repeats the text of the line before (a date, a voucher
// type), which is then answered without hashing.
class SharedTexts {
  public:
    explicit SharedTexts(TextList& list) : list_(list) {}

    // -1 for NULL; `make` makes the text of bytes not seen before.
    template <typename Make>
    qint32 of(QByteArrayView utf8, Make&& make) {
        if (utf8.data() == nullptr) return -1;  // NULL
        if (hasLast_ && utf8 == QByteArrayView(last_)) return lastPlace_;
        const QByteArray key = QByteArray::fromRawData(utf8.data(), utf8.size());
        auto found = seen_.constFind(key);
        if (found == seen_.constEnd())
            found = seen_.insert(QByteArray(utf8.data(), utf8.size()), list_.add(make(utf8)));
        last_ = found.key();
        lastPlace_ = *found;
        hasLast_ = true;
        return lastPlace_;
    }
    qint32 of(QByteArrayView utf8) {
        return of(utf8, [](QByteArrayView bytes) { return QString::fromUtf8(bytes); });
    }

  private:
    TextList& list_;
    QHash<QByteArray, qint32> seen_;
    QByteArray last_;
    qint32 lastPlace_ = -1;
    bool hasLast_ = false;
};

// The dates, voucher kinds and voucher types of statements, kept for the life of the program
// once seen: every line carries one of each, and a text kept here is shared by the lines without
// a count of its holders to raise and lower (a long statement's rows would otherwise change
// such a count a few times a line as they are made and freed). Short ASCII texts only, and a
// bounded number of them (a century of dates and the kinds fit many times over); past that, or
// for any other text, a text of its own.
QString lastingText(QByteArrayView utf8) {
    constexpr qsizetype kLongest = 24;
    constexpr size_t kMost = 1 << 16;
    const qsizetype n = utf8.size();
    if (n == 0 || n > kLongest) return QString::fromUtf8(utf8);
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) return QString::fromUtf8(utf8);
    struct Kept {
        std::mutex guard;
        std::unordered_map<std::string, std::unique_ptr<char16_t[]>> texts;
    };
    static Kept* const kept = new Kept;  // never freed: rows may outlive every other static
    const std::lock_guard lock(kept->guard);
    std::string key(utf8.data(), size_t(n));
    auto found = kept->texts.find(key);
    if (found == kept->texts.end()) {
        if (kept->texts.size() >= kMost) return QString::fromUtf8(utf8);
        auto text = std::make_unique<char16_t[]>(size_t(n) + 1);
        for (qsizetype i = 0; i < n; ++i) text[size_t(i)] = static_cast<unsigned char>(utf8[i]);
        found = kept->texts.emplace(std::move(key), std::move(text)).first;
    }
    return QString::fromRawData(reinterpret_cast<const QChar*>(found->second.get()), n);
}

// Voucher numbers, one to a line and rarely repeated, made as texts that share blocks of memory
// a few thousand characters long rather than each taking one of its own: a long statement would
// otherwise make and free a small allocation a line. An ASCII number (as voucher numbers are) is
// widened from SQLite's bytes straight into the block; any other is made as a text of its own.
// A number kept after its statement keeps its block alive: a few kilobytes at most.
class NumberTexts {
  public:
    QString of(QByteArrayView utf8) {
        if (utf8.data() == nullptr) return QString();  // NULL
        const qsizetype n = utf8.size();
        if (n == 0 || n >= kBlock / 8) return QString::fromUtf8(utf8);
        if (free_ < n + 1) newBlock();
        char16_t* const at = next_;
        for (qsizetype i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0x80) return QString::fromUtf8(utf8);
            at[i] = c;
        }
        at[n] = u'\0';  // as every text of its own ends
        next_ += n + 1;
        free_ -= n + 1;
        QString::DataPointer& block = block_.data_ptr();
        block.d_ptr()->ref();
        return QString(QString::DataPointer(block.d_ptr(), at, n));
    }

  private:
    static constexpr qsizetype kBlock = 2048;

    void newBlock() {
        block_ = QString(kBlock, Qt::Uninitialized);
        next_ = reinterpret_cast<char16_t*>(block_.data());
        free_ = kBlock;
    }

    QString block_;
    char16_t* next_ = nullptr;
    qsizetype free_ = 0;
};

// A statement's line as read, before its row is made: its texts as places in the statement's
// list of texts and its voucher number as bytes kept aside. The lines are read and counted
// first, and each row is then written once into its place in the list the caller holds.
struct ReadLine {
    qint64 srcId;
    double debit;
    double credit;
    qint32 date;
    qint32 kind;
    qint32 type;
    qint32 label;
    qint32 numberSize;   // -1: NULL
    qsizetype numberAt;  // where the number's bytes start in the read's buffer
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
            // Looked for in place; kept as the table's own key, copied only when not there.
            const auto found = names_.constFind(QByteArray::fromRawData(code.data(), code.size()));
            lastFound_ = found != names_.constEnd();
            lastCode_ = lastFound_ ? found.key() : QByteArray(code.data(), code.size());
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

// What a statement's lines take off apart (a sale's or a purchase's line is its taxable value
// less the bill's charges), read once after the lines in one pass over the index of the lines
// taken off for the range of the noted vouchers' ids, instead of a sum per line. Each
// voucher's lines are added in the index's order (by amount), as the sum per line adds them.
// REQUIRES: the account's lines take off apart from one table at most.
class ApartLines {
  public:
    explicit ApartLines(const QString& accountCode) {
        for (const VoucherLine* line : linesOf(accountCode))
            for (const LineSide* side : {&line->debit, &line->credit})
                if (side->less && side->less->apartInSums) less_ = side->less;
    }

    bool active() const { return less_ != nullptr; }

    // A line at `index` in the statement, of the voucher `voucherId`, whose apart sum is taken
    // off its debit or its credit.
    void note(size_t index, qint64 voucherId, bool onDebit) {
        lines_.push_back({index, voucherId, onDebit});
        lowest_ = std::min(lowest_, voucherId);
        highest_ = std::max(highest_, voucherId);
    }

    // Takes each noted voucher's sum off its line.
    void apply(SqliteDatabase& db, std::vector<ReadLine>& read) {
        if (lines_.empty()) return;
        const VoucherTable& lines = VoucherLines::table(less_->table);
        const QString parent = qs(lines.alias) + QLatin1Char('.') + qs(lines.parent);
        const QString amount = qs(lines.alias) + QLatin1Char('.') + qs(less_->amount);
        QHash<qint64, double> sums;
        SqlStatement st(db, QStringLiteral("SELECT ") + parent + QStringLiteral(", ") + amount +
                                QStringLiteral(" FROM ") + qs(less_->table) + QLatin1Char(' ') +
                                qs(lines.alias) + QStringLiteral(" WHERE ") + parent +
                                QStringLiteral(" BETWEEN ? AND ?") +
                                (less_->only ? QStringLiteral(" AND ") + qs(less_->only)
                                             : QString()) +
                                QStringLiteral(" ORDER BY ") + parent + QStringLiteral(", ") +
                                amount);
        st.bindAll({lowest_, highest_});
        while (st.step()) {
            if (st.isNull(1)) continue;  // SUM leaves NULL out
            sums[st.int64(0)] += st.real(1);
        }
        if (sums.isEmpty()) return;
        for (const Noted& n : lines_) {
            const auto found = sums.constFind(n.voucherId);
            if (found == sums.constEnd()) continue;
            ReadLine& line = read[n.index];
            (n.onDebit ? line.debit : line.credit) -= *found;
        }
    }

  private:
    struct Noted {
        size_t index;
        qint64 voucherId;
        bool onDebit;
    };
    const LinesTakenOff* less_ = nullptr;
    std::vector<Noted> lines_;
    qint64 lowest_ = std::numeric_limits<qint64>::max();
    qint64 highest_ = std::numeric_limits<qint64>::min();
};

}  // namespace

std::shared_ptr<SqliteDatabase> LedgerReportHelper::_requireDb() {
    return DatabaseHelper::instance().helperDatabase();
}

bool LedgerReportHelper::isSystemLedger(const QString& accountCode) {
    return VoucherLines::systemLine(accountCode) != nullptr;
}

QStringList LedgerReportHelper::systemLedgerCodes() {
    return VoucherLines::systemLedgerCodes();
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
    LedgerStatementReader reader(db, accountCode, companyId, fromDate, toDate);
    std::vector<LedgerRow> rows;
    reader.read(rows);
    return rows;
}

// The statement names the ledgers opposite from one read of the company's names, and the
// sales and purchase ledgers take each bill's charges off from one read of the charges of its
// bills (ApartLines), instead of a look-up per line inside the statement; the lines are those
// of the branches (_branches) all the same. A read to the end of the period reads the tables
// of lines before their vouchers; a stretch of a few days leaves the order to SQLite, which
// finds the vouchers of those days by their date.
struct LedgerStatementReader::Parts {
    Parts(SqliteDatabase& db, const QString& accountCode, const QString& companyId)
        : names(db, companyId),
          stretchBranches(branchList(accountCode, companyId, LabelForm::deferred)),
          branches(branchList(accountCode, companyId, LabelForm::deferred, true)) {}

    StatementNames names;
    std::vector<LedgerBranch> stretchBranches;
    std::vector<LedgerBranch> branches;
    bool stamped = false;
    qint64 changes = 0;
    QVariant dataVersion;
    // The lines of the read under way (kept from one stretch to the next) and the bytes of
    // their voucher numbers.
    std::vector<ReadLine> read;
    QByteArray numbers;
};

// Lines as read kept by a reader between its stretches (a stretch of a few days has far
// fewer).
constexpr size_t kKeptReadLines = 4096;

LedgerStatementReader::LedgerStatementReader(SqliteDatabase& db, QString accountCode,
                                             QString companyId, QString fromDate,
                                             QString toDate)
    : db_(db),
      accountCode_(std::move(accountCode)),
      companyId_(std::move(companyId)),
      fromDate_(std::move(fromDate)),
      toDate_(std::move(toDate)),
      parts_(std::make_unique<Parts>(db_, accountCode_, companyId_)) {}

LedgerStatementReader::~LedgerStatementReader() = default;

bool LedgerStatementReader::booksChanged() {
    if (!parts_->stamped) return false;
    return sqlite3_total_changes64(db_.handle()) != parts_->changes ||
           db_.scalar(QStringLiteral("PRAGMA data_version")).value_or(QVariant()) !=
               parts_->dataVersion;
}

void LedgerStatementReader::read(std::vector<LedgerRow>& rows, const QString& before) {
    if (atEnd_) return;
    const QString& from = next_.isNull() ? fromDate_ : next_;
    // A stretch that ends within the period: the dates from `from` and before `before`.
    const bool stretch = !before.isNull() && before <= toDate_;
    if (stretch && before <= from) return;
    if (stretch && !parts_->stamped) {
        parts_->stamped = true;
        parts_->changes = sqlite3_total_changes64(db_.handle());
        parts_->dataVersion = db_.scalar(QStringLiteral("PRAGMA data_version")).value_or(QVariant());
    }
    ApartLines apart(accountCode_);
    QVariantList args;
    QStringList selects;
    // A stretch's dates lie within the period as they are before its end: one range, which
    // the date indexes seek at both ends.
    for (const LedgerBranch& b : stretch ? parts_->stretchBranches : parts_->branches) {
        if (stretch) {
            selects << b.sql + QStringLiteral(" AND ") + b.dateCol + QStringLiteral(" >= ? AND ") +
                           b.dateCol + QStringLiteral(" < ?");
            args << b.args << from << before;
        } else {
            selects << b.sql + QStringLiteral(" AND ") + b.dateCol + QStringLiteral(" BETWEEN ? AND ?");
            args << b.args << from << toDate_;
        }
    }
    SqlStatement st(db_, selects.join(QStringLiteral(" UNION ALL ")) +
                             QStringLiteral(" ORDER BY entry_date ASC, src_id ASC"));
    st.bindAll(args);
    std::vector<ReadLine>& read = parts_->read;
    read.clear();
    QByteArray& numbers = parts_->numbers;
    numbers.clear();
    TextList texts;
    SharedTexts dates(texts), kinds(texts), types(texts), labels(texts), named(texts),
        namedOrCode(texts);
    const auto lasting = [](QByteArrayView bytes) { return lastingText(bytes); };
    StatementNames& names = parts_->names;
    // Columns: entry_date, src_table, src_id, v_type, voucher_no, other_label, label_code,
    // label_mode, debit, credit, apart_side.
    while (st.step()) {
        const qint64 srcId = st.int64(2);
        const int labelMode = static_cast<int>(st.int64(7));
        qint32 label = -1;
        if (labelMode == 0)
            label = labels.of(st.utf8(5));
        else if (labelMode == kLabelWithFallback)
            label = namedOrCode.of(
                st.utf8(6), [&names](QByteArrayView code) { return names.label(code, true); });
        else
            label = named.of(st.utf8(6),
                             [&names](QByteArrayView code) { return names.label(code, false); });
        if (const qint64 side = st.int64(10); side != 0) apart.note(read.size(), srcId, side == 1);
        const QByteArrayView number = st.utf8(4);
        read.push_back({srcId, st.real(8), st.real(9), dates.of(st.utf8(0), lasting),
                        kinds.of(st.utf8(1), lasting), types.of(st.utf8(3), lasting), label,
                        number.data() ? static_cast<qint32>(number.size()) : -1, numbers.size()});
        numbers.append(number);
    }
    if (apart.active()) apart.apply(db_, read);
    if (stretch)
        next_ = before;
    else
        atEnd_ = true;
    rows.reserve(rows.size() + read.size());
    NumberTexts numberTexts;
    for (const ReadLine& line : read) {
        const QByteArrayView number =
            line.numberSize < 0
                ? QByteArrayView()
                : QByteArrayView(numbers.constData() + line.numberAt, line.numberSize);
        rows.emplace_back(texts.at(line.date), texts.at(line.kind), line.srcId, texts.at(line.type),
                          numberTexts.of(number), texts.at(line.label), line.debit, line.credit);
    }
    // A long statement's lines as read are not kept for the next.
    if (read.capacity() > kKeptReadLines) {
        std::vector<ReadLine>().swap(read);
        QByteArray().swap(numbers);
    }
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
    return getAllLedgersForDropdown(*_requireDb(), companyId);
}

std::vector<QVariantMap> LedgerReportHelper::getAllLedgersForDropdown(SqliteDatabase& db,
                                                                      const QString& companyId) {
    QStringList cols;
    for (const QString& c : db.tableColumns(QStringLiteral("ledgers"))) cols << quoteIdentifier(c);
    return db.query(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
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
