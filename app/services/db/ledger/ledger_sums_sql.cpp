// The sums of the posting rule: every account's balances of a company in one statement.
//
// The statement's parts and grouped sources are generated from the posting rule (VoucherLines):
// each table whose rows make lines is read into a grouped source (the CTE named after its
// alias and "_sums"), which sums every amount its lines take per the columns that decide them
// (VoucherTable::sumsGroupBy) — once, or in the period form once for the dates before the
// period and once for those within it where the vouchers are read first; each kind of line then
// turns those few group totals into the lines of its accounts. What a line takes off (a sale's
// charges, a payment's extra lines) is taken off by a part of its own over the grouped lines,
// negated: one part a line for both its sides where they take off lines of the same table.
//
// ?1 is the company; ?2 the first day of the period (lines before it make the opening); ?3 the
// last day of the period (period form only). The range form sums the lines dated from ?3
// (included) to ?2 (excluded) into the "opening" columns and reads no stored openings: it is
// what the month totals cache holds, and what a read takes from the books around it.
#include "services/db/ledger/ledger_sums_sql.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include "services/db/ledger/voucher_lines.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

QString utf8Text(const char* text) {
    return QString::fromUtf8(text);
}

// "im.account_code" -> "im_account_code": the columns of the grouped sources.
QString grouped(const QString& sql) {
    static const QRegularExpression column = [] {
        QStringList aliases;
        for (const VoucherTable& t : VoucherLines::tables()) aliases << utf8Text(t.alias);
        return QRegularExpression(QStringLiteral("\\b(") + aliases.join(QLatin1Char('|')) +
                                  QStringLiteral(")\\.(\\w+)"));
    }();
    return QString(sql).replace(column, QStringLiteral("\\1_\\2"));
}
QString grouped(const char* sql) { return grouped(utf8Text(sql)); }

// The columns of `alias` that `sql` names.
QStringList columnsOf(const QString& sql, const char* alias) {
    QStringList columns;
    const QRegularExpression re(QStringLiteral("\\b") + utf8Text(alias) +
                                QStringLiteral("\\.(\\w+)"));
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const QString c = it.next().captured(1);
        if (!columns.contains(c)) columns << c;
    }
    return columns;
}

class BalanceSql {
  public:
    enum class Form { AsOf, Period, Range };
    explicit BalanceSql(Form form) : period_(form == Form::Period), range_(form == Form::Range) {
        QStringList quoted;
        for (const QString& code : VoucherLines::systemLedgerCodes())
            quoted << QLatin1Char('\'') + code + QLatin1Char('\'');
        notSystem_ = QStringLiteral(" NOT IN (") + quoted.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    }

    QString statement() const;

  private:
    // One amount a grouped source sums.
    struct Measure {
        QString expression;  // over the table's aliases
        QString name;        // its column in the grouped source, without the bucket
    };
    // A table read into a grouped source.
    struct Source {
        const VoucherTable* table;
        std::vector<Measure> measures;
        QString measure(const QString& expression) {
            for (const Measure& m : measures)
                if (m.expression == expression) return m.name;
            measures.push_back({expression, QStringLiteral("%1_m%2")
                                                .arg(utf8Text(table->alias))
                                                .arg(measures.size())});
            return measures.back().name;
        }
    };

    Source& sourceOf(std::vector<Source>& sources, const char* table) const {
        const VoucherTable& t = VoucherLines::table(table);
        for (Source& s : sources)
            if (s.table == &t) return s;
        sources.push_back({&t, {}});
        return sources.back();
    }

    // The buckets: "_o" before the period (or the range), and "_p" within the period.
    QStringList buckets() const {
        return period_ ? QStringList{QStringLiteral("_o"), QStringLiteral("_p")}
                       : QStringList{QStringLiteral("_o")};
    }

    // A part of the union: an account and its debits and credits per bucket; `debit` and
    // `credit` are templates in which "@" stands for the bucket.
    QString part(const QString& account, const QString& debit, const QString& credit,
                 const QString& from, const QString& where) const {
        QString sql = QStringLiteral("SELECT ") + account + QStringLiteral(" AS acc, NULL AS ob");
        const QStringList names = period_ ? QStringList{QStringLiteral("od"), QStringLiteral("oc"),
                                                        QStringLiteral("pd"), QStringLiteral("pc")}
                                          : QStringList{QStringLiteral("od"), QStringLiteral("oc")};
        int n = 0;
        for (const QString& b : buckets()) {
            sql += QStringLiteral(", SUM(") + QString(debit).replace(QLatin1Char('@'), b) +
                   QStringLiteral(") AS ") + names.at(n++);
            sql += QStringLiteral(", SUM(") + QString(credit).replace(QLatin1Char('@'), b) +
                   QStringLiteral(") AS ") + names.at(n++);
        }
        sql += QStringLiteral(" FROM ") + from;
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
        if (!account.startsWith(QLatin1Char('\''))) sql += QStringLiteral(" GROUP BY ") + account;
        return sql;
    }

    // CASE WHEN <when> THEN <value> END, or the value when `when` is empty.
    static QString when(const QString& condition, const QString& value) {
        if (condition.isEmpty()) return value;
        return QStringLiteral("CASE WHEN ") + condition + QStringLiteral(" THEN ") + value +
               QStringLiteral(" END");
    }

    QString lineParts(const VoucherLine& line, Source& source) const;
    QStringList takenOffParts(const VoucherLine& line, std::vector<Source>& sources) const;
    QString sourceSql(const Source& source) const;
    QString splitSourceSql(const Source& source, const QStringList& keys,
                           const QStringList& keyColumns) const;
    QString rowsSql(const VoucherTable& voucher) const;

    bool period_;
    bool range_;
    QString notSystem_;
};

QString BalanceSql::lineParts(const VoucherLine& line, Source& source) const {
    const QString account = grouped(line.account);
    const QString dw = line.debit.when ? grouped(line.debit.when) : QString();
    const QString cw = line.credit.when ? grouped(line.credit.when) : QString();
    QString debit = QStringLiteral("NULL");
    QString credit = QStringLiteral("NULL");
    if (line.negativeTurns) {
        // A negative amount turns to the other side as its magnitude.
        const QString a = utf8Text(line.debit.amount);
        const QString pos = source.measure(QStringLiteral("CASE WHEN ") + a +
                                           QStringLiteral(" > 0 THEN ") + a + QStringLiteral(" END")) +
                            QLatin1Char('@');
        const QString neg = source.measure(QStringLiteral("CASE WHEN ") + a +
                                           QStringLiteral(" < 0 THEN -") + a + QStringLiteral(" END")) +
                            QLatin1Char('@');
        debit = QStringLiteral("CASE WHEN ") + dw + QStringLiteral(" THEN ") + pos +
                QStringLiteral(" WHEN ") + cw + QStringLiteral(" THEN ") + neg + QStringLiteral(" END");
        credit = QStringLiteral("CASE WHEN ") + cw + QStringLiteral(" THEN ") + pos +
                 QStringLiteral(" WHEN ") + dw + QStringLiteral(" THEN ") + neg + QStringLiteral(" END");
    } else {
        if (line.debit.amount)
            debit = when(dw, source.measure(utf8Text(line.debit.amount)) + QLatin1Char('@'));
        if (line.credit.amount) {
            const QString m = source.measure(utf8Text(line.credit.amount)) + QLatin1Char('@');
            credit = line.credit.when && QByteArrayView(line.credit.when) ==
                                             QByteArrayView(VoucherLines::kOtherwise)
                         ? QString(QStringLiteral("CASE WHEN ") + dw +
                                   QStringLiteral(" THEN NULL ELSE ") + m + QStringLiteral(" END"))
                         : when(cw, m);
        }
    }
    return part(account, debit, credit, utf8Text(source.table->alias) + QStringLiteral("_sums"),
                line.reachesSystemLedgers ? QString() : account + notSystem_);
}

// What a line takes off its debit and its credit, in one part where both sides take lines of
// the same table (a payment's extra lines): the grouped lines are read once for both sides.
QStringList BalanceSql::takenOffParts(const VoucherLine& line, std::vector<Source>& sources) const {
    const auto taken = [&](const LineSide& side) -> QString {
        const LinesTakenOff& less = *side.less;
        Source& source = sourceOf(sources, less.table);
        QString condition = side.when ? grouped(side.when) : QString();
        if (less.only) {
            if (!condition.isEmpty()) condition += QStringLiteral(" AND ");
            condition += grouped(less.only);
        }
        const QString m = source.measure(utf8Text(source.table->alias) + QLatin1Char('.') +
                                         utf8Text(less.amount)) +
                          QLatin1Char('@');
        return QStringLiteral("-") + when(condition, m);
    };
    const auto partOf = [&](const char* table, const QString& debit, const QString& credit) {
        const QString account = grouped(line.account);
        return part(account, debit, credit,
                    utf8Text(VoucherLines::table(table).alias) + QStringLiteral("_sums"),
                    line.reachesSystemLedgers ? QString() : account + notSystem_);
    };
    const QString none = QStringLiteral("NULL");
    const LinesTakenOff* debit = line.debit.less;
    const LinesTakenOff* credit = line.credit.less;
    if (debit && credit && QByteArrayView(debit->table) == QByteArrayView(credit->table))
        return {partOf(debit->table, taken(line.debit), taken(line.credit))};
    QStringList parts;
    if (debit) parts << partOf(debit->table, taken(line.debit), none);
    if (credit) parts << partOf(credit->table, none, taken(line.credit));
    return parts;
}

// The voucher rows of the range, each table read once by a date index and kept apart
// (MATERIALIZED), so that the grouping cannot pull the plan back onto a walk over every
// voucher in account order: the columns the posting rule names.
QString BalanceSql::rowsSql(const VoucherTable& voucher) const {
    QString named;
    for (const VoucherLine& line : VoucherLines::lines())
        named += QLatin1Char(' ') + utf8Text(line.account) + QLatin1Char(' ') +
                 utf8Text(line.debit.when) + QLatin1Char(' ') + utf8Text(line.debit.amount) +
                 QLatin1Char(' ') + utf8Text(line.credit.when) + QLatin1Char(' ') +
                 utf8Text(line.credit.amount);
    for (const VoucherTable& t : VoucherLines::tables()) named += QLatin1Char(' ') + utf8Text(t.sumsGroupBy);
    QStringList columns{QStringLiteral("id"), utf8Text(voucher.date)};
    for (const QString& c : columnsOf(named, voucher.alias))
        if (!columns.contains(c)) columns << c;
    const QString date = utf8Text(voucher.date);
    return utf8Text(voucher.alias) + QStringLiteral("_rows AS MATERIALIZED (SELECT ") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + utf8Text(voucher.name) +
           QStringLiteral(" WHERE ") + utf8Text(VoucherLines::kCompanyColumn) +
           QStringLiteral(" = ?1 AND ") + utf8Text(VoucherLines::kLiveCondition) +
           QStringLiteral(" AND ") + date + QStringLiteral(" >= ?3 AND ") + date +
           QStringLiteral(" < ?2)");
}

QString BalanceSql::sourceSql(const Source& source) const {
    const VoucherTable& t = *source.table;
    const VoucherTable& voucher = VoucherLines::voucherOf(t);
    const QString h = utf8Text(voucher.alias);
    const QString date = h + QLatin1Char('.') + utf8Text(voucher.date);
    const QStringList keys = utf8Text(t.sumsGroupBy).split(QStringLiteral(", "));
    QStringList columns;
    for (const QString& k : keys) columns << k + QStringLiteral(" AS ") + grouped(k);
    // The period form of a table read by its vouchers sums each bucket in a grouping of its
    // own over the bucket's dates, every amount summed plainly: one sum a row and amount
    // instead of a test of the date and a sum for each bucket. Where the lines drive, both
    // buckets come from one walk over the lines, which a grouping per bucket would walk twice.
    if (period_ && (!t.isLines() || !t.linesDriveSums))
        return splitSourceSql(source, keys, columns);
    for (const Measure& m : source.measures) {
        if (!period_) {
            columns << QStringLiteral("SUM(") + m.expression + QStringLiteral(") AS ") + m.name +
                           QStringLiteral("_o");
        } else {
            columns << QStringLiteral("SUM(CASE WHEN ") + date + QStringLiteral(" < ?2 THEN ") +
                           m.expression + QStringLiteral(" END) AS ") + m.name +
                           QStringLiteral("_o");
            columns << QStringLiteral("SUM(CASE WHEN ") + date + QStringLiteral(" >= ?2 THEN ") +
                           m.expression + QStringLiteral(" END) AS ") + m.name +
                           QStringLiteral("_p");
        }
    }
    // The range form reads its few dates' vouchers (<alias>_rows) and finds their lines; the
    // other forms read the lines first where they are the fewer (VoucherTable::linesDriveSums).
    const QString head = range_ ? QString(h + QStringLiteral("_rows ") + h)
                                : QString(utf8Text(voucher.name) + QLatin1Char(' ') + h);
    QString from;
    if (!t.isLines()) {
        from = head;
    } else {
        const QString lines = utf8Text(t.name) + QLatin1Char(' ') + utf8Text(t.alias);
        const QString on = h + QStringLiteral(".id = ") + utf8Text(t.alias) + QLatin1Char('.') +
                           utf8Text(t.parent);
        from = !range_ && t.linesDriveSums
                   ? QString(lines + QStringLiteral(" CROSS JOIN ") + head + QStringLiteral(" ON ") + on)
                   : QString(head + QStringLiteral(" CROSS JOIN ") + lines + QStringLiteral(" ON ") + on);
    }
    QString where;
    if (!range_)
        where = h + QLatin1Char('.') + utf8Text(VoucherLines::kCompanyColumn) +
                QStringLiteral(" = ?1 AND ") + h + QLatin1Char('.') +
                utf8Text(VoucherLines::kLiveCondition) + QStringLiteral(" AND ") + date +
                (period_ ? QStringLiteral(" <= ?3") : QStringLiteral(" < ?2"));
    return utf8Text(t.alias) + QStringLiteral("_sums AS (SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ") + from + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
           QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString BalanceSql::splitSourceSql(const Source& source, const QStringList& keys,
                                   const QStringList& keyColumns) const {
    const VoucherTable& t = *source.table;
    const VoucherTable& voucher = VoucherLines::voucherOf(t);
    const QString h = utf8Text(voucher.alias);
    const QString date = h + QLatin1Char('.') + utf8Text(voucher.date);
    QString from = utf8Text(voucher.name) + QLatin1Char(' ') + h;
    if (t.isLines())
        from += QStringLiteral(" CROSS JOIN ") + utf8Text(t.name) + QLatin1Char(' ') +
                utf8Text(t.alias) + QStringLiteral(" ON ") + h + QStringLiteral(".id = ") +
                utf8Text(t.alias) + QLatin1Char('.') + utf8Text(t.parent);
    const QString live = h + QLatin1Char('.') + utf8Text(VoucherLines::kCompanyColumn) +
                         QStringLiteral(" = ?1 AND ") + h + QLatin1Char('.') +
                         utf8Text(VoucherLines::kLiveCondition) + QStringLiteral(" AND ");
    const auto bucket = [&](bool opening) -> QString {
        QStringList columns = keyColumns;
        for (const Measure& m : source.measures) {
            const QString sum = QStringLiteral("SUM(") + m.expression + QLatin1Char(')');
            columns << (opening ? sum : QStringLiteral("NULL")) + QStringLiteral(" AS ") + m.name +
                           QStringLiteral("_o");
            columns << (opening ? QStringLiteral("NULL") : sum) + QStringLiteral(" AS ") + m.name +
                           QStringLiteral("_p");
        }
        const QString dates =
            opening
                ? QString(date + QStringLiteral(" < ?2"))
                : QString(date + QStringLiteral(" >= ?2 AND ") + date + QStringLiteral(" <= ?3"));
        return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE ") + live + dates +
               QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));
    };
    return utf8Text(t.alias) + QStringLiteral("_sums AS (") + bucket(true) +
           QStringLiteral(" UNION ALL ") + bucket(false) + QLatin1Char(')');
}

QString BalanceSql::statement() const {
    std::vector<Source> sources;
    sources.reserve(VoucherLines::tables().size());
    QStringList parts;
    if (!range_)
        parts << QStringLiteral(
                     "SELECT account_code AS acc, CAST(opening_balance AS REAL) AS ob, "
                     "NULL AS od, NULL AS oc") +
                     (period_ ? QStringLiteral(", NULL AS pd, NULL AS pc") : QString()) +
                     QStringLiteral(" FROM ledgers WHERE company_id = ?1");
    for (const VoucherLine& line : VoucherLines::lines())
        parts << lineParts(line, sourceOf(sources, line.table));
    // Every sum a line takes off, in the balances taken off from the lines themselves.
    for (const VoucherLine& line : VoucherLines::lines()) parts << takenOffParts(line, sources);

    QStringList ctes;
    if (range_) {
        QStringList vouchers;
        for (const Source& s : sources) {
            const VoucherTable& v = VoucherLines::voucherOf(*s.table);
            if (!vouchers.contains(utf8Text(v.name))) {
                vouchers << utf8Text(v.name);
                ctes << rowsSql(v);
            }
        }
    }
    for (const Source& s : sources) ctes << sourceSql(s);

    QString totals =
        QStringLiteral("COALESCE(SUM(ob), 0), COALESCE(SUM(od), 0), COALESCE(SUM(oc), 0)");
    if (period_) totals += QStringLiteral(", COALESCE(SUM(pd), 0), COALESCE(SUM(pc), 0)");
    return QStringLiteral("WITH ") + ctes.join(QStringLiteral(", ")) + QStringLiteral(" SELECT acc, ") +
           totals + QStringLiteral(" FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") WHERE acc IS NOT NULL GROUP BY acc ORDER BY acc");
}

}  // namespace

const QString& LedgerSumsSql::statementFor(bool period) {
    static const QString asOf = BalanceSql(BalanceSql::Form::AsOf).statement();
    static const QString within = BalanceSql(BalanceSql::Form::Period).statement();
    return period ? within : asOf;
}

const QString& LedgerSumsSql::rangeStatement() {
    static const QString range = BalanceSql(BalanceSql::Form::Range).statement();
    return range;
}

// Whether some voucher of the company is dated from ?2 (included) to ?3 (excluded): lines come
// only from vouchers, so a range without one has none, and a few index probes answer what the
// range statement would take a millisecond to find empty (emptyRangeTotals()).
const QString& LedgerSumsSql::rangeProbe() {
    static const QString probe = []() -> QString {
        QStringList exists;
        for (const VoucherTable& t : VoucherLines::tables()) {
            if (t.isLines()) continue;
            const QString date = utf8Text(t.date);
            exists << QStringLiteral("EXISTS (SELECT 1 FROM ") + utf8Text(t.name) +
                          QStringLiteral(" WHERE ") + utf8Text(VoucherLines::kCompanyColumn) +
                          QStringLiteral(" = ?1 AND ") + date + QStringLiteral(" >= ?2 AND ") +
                          date + QStringLiteral(" < ?3)");
        }
        return QStringLiteral("SELECT ") + exists.join(QStringLiteral(" OR "));
    }();
    return probe;
}

// What the range statement gives for a range without vouchers: a row of no amounts for each
// account the rule names by its code (a line summed without grouping still yields its row).
const QHash<QString, LedgerMovement>& LedgerSumsSql::emptyRangeTotals() {
    static const QHash<QString, LedgerMovement> totals = [] {
        QHash<QString, LedgerMovement> t;
        for (const VoucherLine& line : VoucherLines::lines()) {
            const QString account = utf8Text(line.account);
            if (account.size() >= 2 && account.startsWith(QLatin1Char('\'')))
                t.insert(account.mid(1, account.size() - 2)
                             .replace(QStringLiteral("''"), QStringLiteral("'")),
                         LedgerMovement{});
        }
        return t;
    }();
    return totals;
}

QHash<QString, LedgerMovement> LedgerSumsSql::rangeTotals(SqliteDatabase& db,
                                                          const QString& companyId,
                                                          const QVariant& fromDate,
                                                          const QVariant& beforeDate) {
    SqlStatement probe(db, rangeProbe(), SqlStatement::KeepPrepared{});
    probe.bindAll({companyId, fromDate, beforeDate});
    if (!probe.step() || probe.int64(0) == 0) return emptyRangeTotals();
    QHash<QString, LedgerMovement> totals;
    SqlStatement st(db, rangeStatement(), SqlStatement::KeepPrepared{});
    st.bindAll({companyId, beforeDate, fromDate});
    while (st.step()) totals.insert(st.text(0), LedgerMovement{st.real(2), st.real(3)});
    return totals;
}

}  // namespace orvanta
