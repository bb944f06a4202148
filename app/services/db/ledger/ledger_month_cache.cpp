#include "services/db/ledger/ledger_month_cache.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <algorithm>
#include <cmath>

#include "services/db/database_helper.h"
#include "services/db/ledger/ledger_sums_sql.h"
#include "services/db/ledger/voucher_lines.h"
#include "services/db/ledger_month_tables.h"
#include "services/db/sqlite_database.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// An amount past what a total is kept in (LedgerMonthCache::units).
class AmountBeyondTotals : public DataError {
  public:
    using DataError::DataError;
};

// ---- the objects -----------------------------------------------------------------------------

constexpr const auto& kTables = LedgerMonthTables::kNames;
// Tables of the cache's earlier layouts, dropped with it.
constexpr const char* kFormerTables[] = {"ledger_month_dirty"};

// A month's totals are the sums of its days' (ledger_month_days), both in whole paise. A write
// to a voucher's rows notes the voucher (ledger_month_touched) and, at its first write since
// the last refresh, the lines it made until then (ledger_month_before); a refresh takes those
// off its days and adds the lines it makes now. A day marked (ledger_month_marks: the rebuild,
// a bulk write, many vouchers at once) is derived again whole instead.
const char* const kCreateTables =
    "CREATE TABLE IF NOT EXISTS ledger_month_totals (company_id TEXT NOT NULL, account_code "
    "TEXT NOT NULL, month TEXT NOT NULL, debit INTEGER NOT NULL, credit INTEGER NOT NULL, "
    "PRIMARY KEY (company_id, month, account_code)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS idx_ledger_month_account ON ledger_month_totals (company_id, "
    "account_code, month, debit, credit);"
    "CREATE TABLE IF NOT EXISTS ledger_month_days (company_id TEXT NOT NULL, day TEXT NOT NULL, "
    "account_code TEXT NOT NULL, debit INTEGER NOT NULL, credit INTEGER NOT NULL, PRIMARY KEY "
    "(company_id, day, account_code)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS ledger_month_marks (company_id TEXT NOT NULL, day TEXT NOT "
    "NULL, PRIMARY KEY (company_id, day)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS ledger_month_touched (voucher_table TEXT NOT NULL, voucher_id "
    "NOT NULL, PRIMARY KEY (voucher_table, voucher_id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS ledger_month_before (voucher_table TEXT, voucher_id, "
    "company_id TEXT, day TEXT, account_code TEXT, debit REAL, credit REAL);"
    "CREATE TABLE IF NOT EXISTS ledger_month_version (version INTEGER NOT NULL);";

// More vouchers than this written since the last refresh mark their days instead: a day
// derived whole costs about as much as this many vouchers' lines read one by one.
constexpr qint64 kManyVouchers = 400;

// The tables whose rows decide lines are the posting rule's (VoucherLines::tables()): a voucher
// (its own company and date) or a line of one (the company and date of its voucher, found
// through its parent column).

QString u(const char* text) { return QString::fromUtf8(text); }

QString quoted(const char* text) { return QLatin1Char('\'') + u(text) + QLatin1Char('\''); }

// The lines of the vouchers of `voucher` for which `which` holds (SQL over the voucher's
// alias), a row per voucher and account: v (its id), c (its company), d (its day), acc, dr and
// cr (the debits and credits of the account's lines, rupees). The conditions are the range
// sums': a live voucher of a company, dated by a text, and each line's own. With
// `untouchedOnly`, only vouchers not yet noted in ledger_month_touched.
QString linesOf(const VoucherTable& voucher, const QString& which, bool untouchedOnly) {
    const QString h = u(voucher.alias);
    QString where = QLatin1Char('(') + which + QStringLiteral(") AND ") + h + QLatin1Char('.') +
                    u(VoucherLines::kCompanyColumn) + QStringLiteral(" IS NOT NULL AND ") + h +
                    QLatin1Char('.') + u(VoucherLines::kLiveCondition) +
                    QStringLiteral(" AND typeof(") + h + QLatin1Char('.') + u(voucher.date) +
                    QStringLiteral(") = 'text'");
    if (untouchedOnly)
        where += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ledger_month_touched lmt WHERE "
                                "lmt.voucher_table = ") +
                 quoted(voucher.name) + QStringLiteral(" AND lmt.voucher_id = ") + h +
                 QStringLiteral(".id)");
    QStringList system;
    for (const QString& code : VoucherLines::systemLedgerCodes())
        system << QLatin1Char('\'') + code + QLatin1Char('\'');
    QStringList parts;
    for (const VoucherLine& line : VoucherLines::lines()) {
        const VoucherTable& t = VoucherLines::table(line.table);
        if (&VoucherLines::voucherOf(t) != &voucher) continue;
        const QString account = u(line.account);
        QString from = u(voucher.name) + QLatin1Char(' ') + h;
        if (t.isLines())
            from += QStringLiteral(" JOIN ") + u(t.name) + QLatin1Char(' ') + u(t.alias) +
                    QStringLiteral(" ON ") + u(t.alias) + QLatin1Char('.') + u(t.parent) +
                    QStringLiteral(" = ") + h + QStringLiteral(".id");
        QString condition = where + QStringLiteral(" AND ") + account + QStringLiteral(" IS NOT NULL");
        if (line.only) condition += QStringLiteral(" AND (") + u(line.only) + QLatin1Char(')');
        if (!line.reachesSystemLedgers)
            condition += QStringLiteral(" AND ") + account + QStringLiteral(" NOT IN (") +
                         system.join(QStringLiteral(", ")) + QLatin1Char(')');
        parts << QStringLiteral("SELECT ") + h + QStringLiteral(".id AS v, ") + h +
                     QLatin1Char('.') + u(VoucherLines::kCompanyColumn) +
                     QStringLiteral(" AS c, substr(") + h + QLatin1Char('.') + u(voucher.date) +
                     QStringLiteral(", 1, 10) AS d, ") + account + QStringLiteral(" AS acc, ") +
                     VoucherLines::debitSql(line) + QStringLiteral(" AS dr, ") +
                     VoucherLines::creditSql(line) + QStringLiteral(" AS cr FROM ") + from +
                     QStringLiteral(" WHERE ") + condition;
    }
    return QStringLiteral("SELECT v, c, d, acc, COALESCE(SUM(dr), 0) AS dr, COALESCE(SUM(cr), 0) "
                          "AS cr FROM (") +
           parts.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") GROUP BY v, c, d, acc");
}

// Notes the vouchers of `voucher` that `ids` (a SELECT of one column, i) names. No conflict
// clause: the writer's own would override it.
QString touchSql(const VoucherTable& voucher, const QString& ids) {
    const QString name = quoted(voucher.name);
    return QStringLiteral("INSERT INTO ledger_month_touched (voucher_table, voucher_id) SELECT "
                          "DISTINCT ") +
           name + QStringLiteral(", i FROM (") + ids +
           QStringLiteral(") WHERE i IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                          "ledger_month_touched lmt WHERE lmt.voucher_table = ") +
           name + QStringLiteral(" AND lmt.voucher_id = i);");
}

// The same, the lines of those not yet noted kept first as they stand before the write.
QString noteSql(const VoucherTable& voucher, const QString& ids) {
    const QString h = u(voucher.alias);
    return QStringLiteral("INSERT INTO ledger_month_before (voucher_table, voucher_id, company_id, "
                          "day, account_code, debit, credit) SELECT ") +
           quoted(voucher.name) + QStringLiteral(", v, c, d, acc, dr, cr FROM (") +
           linesOf(voucher, h + QStringLiteral(".id IN (") + ids + QLatin1Char(')'), true) +
           QStringLiteral(");") + touchSql(voucher, ids);
}

// The vouchers a row names: a voucher itself, a line its parent.
QString idsOf(const VoucherTable& s, const char* row) {
    const QString r = u(row);
    return QStringLiteral("SELECT ") + r + QLatin1Char('.') +
           (s.isLines() ? u(s.parent) : QStringLiteral("id")) + QStringLiteral(" AS i");
}

// The vouchers of the rows an insert replaces: the same id (and, for journals and contras, the
// same number), and the new row's own.
QString replacedIdsOf(const VoucherTable& s) {
    if (!s.isLines()) {
        QString where = QStringLiteral("o.id = NEW.id");
        if (s.unique)
            where += QStringLiteral(" OR o.") + u(s.unique) + QStringLiteral(" = NEW.") +
                     u(s.unique);
        return QStringLiteral("SELECT o.id AS i FROM ") + u(s.name) + QStringLiteral(" o WHERE ") +
               where;
    }
    return idsOf(s, "NEW") + QStringLiteral(" UNION SELECT o.") + u(s.parent) +
           QStringLiteral(" AS i FROM ") + u(s.name) + QStringLiteral(" o WHERE o.id = NEW.id");
}

struct Trigger {
    QString name;
    QString sql;
};

// Before each write the vouchers it touches are noted with their lines as they stand; after
// an insert, the new voucher is noted too (its id may be known only then, and before the
// insert it made no lines).
std::vector<Trigger> buildTriggers() {
    std::vector<Trigger> triggers;
    for (const VoucherTable& s : VoucherLines::tables()) {
        const QString table = u(s.name);
        const VoucherTable& voucher = VoucherLines::voucherOf(s);
        const auto add = [&](const char* suffix, const char* when, const QString& body) {
            const QString name = QStringLiteral("ledger_month_") + table + QLatin1Char('_') +
                                 u(suffix);
            triggers.push_back({name, QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') +
                                          u(when) + QStringLiteral(" ON ") + table +
                                          QStringLiteral(" BEGIN ") + body +
                                          QStringLiteral(" END")});
        };
        add("ins", "AFTER INSERT", touchSql(voucher, idsOf(s, "NEW")));
        add("upd", "BEFORE UPDATE",
            noteSql(voucher, idsOf(s, "OLD") + QStringLiteral(" UNION ") + idsOf(s, "NEW")));
        add("del", "BEFORE DELETE", noteSql(voucher, idsOf(s, "OLD")));
        add("rep", "BEFORE INSERT", noteSql(voucher, replacedIdsOf(s)));
    }
    return triggers;
}

const std::vector<Trigger>& triggers() {
    static const std::vector<Trigger> all = buildTriggers();
    return all;
}

// ---- months and bounds -----------------------------------------------------------------------
// Texts compare here as SQLite compares them (UTF-8 bytes, which is code point order), and a
// month counts characters as substr() does: both work on code points, not UTF-16 units.

constexpr char32_t kLastCodePoint = 0x10FFFF;

QList<uint> codePoints(const QString& s) { return s.toUcs4(); }

QString fromCodePoints(const QList<uint>& cps) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size());
}

constexpr int kMonthLength = 7;
constexpr int kDayLength = 10;

// The month of a date (or of a day): its first seven characters.
QString monthOf(const QString& date) {
    return fromCodePoints(codePoints(date).mid(0, kMonthLength));
}

int lengthOf(const QString& s) { return static_cast<int>(codePoints(s).size()); }

int compareTexts(const QString& a, const QString& b) {
    const QList<uint> x = codePoints(a);
    const QList<uint> y = codePoints(b);
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())) return -1;
    if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end())) return 1;
    return 0;
}

// A bound above every text (SQLite orders every blob after every text).
QVariant aboveAllTexts() { return QVariant(QByteArray(1, '\xff')); }

// The least text above every text that starts with `prefix`, or aboveAllTexts().
QVariant pastPrefix(const QString& prefix) {
    QList<uint> cps = codePoints(prefix);
    while (!cps.isEmpty() && cps.back() >= kLastCodePoint) cps.removeLast();
    if (cps.isEmpty()) return aboveAllTexts();
    uint next = cps.back() + 1;
    if (next >= 0xD800 && next <= 0xDFFF) next = 0xE000;
    cps.back() = next;
    return fromCodePoints(cps);
}

// The least text above `text`: `text` followed by the character U+0000.
QString justAbove(const QString& text) { return text + QChar(u'\0'); }

// The dates of a month's (or a day's) rows, those of which `prefix` is the first `length`
// characters: [from, before).
std::pair<QString, QVariant> datesOf(const QString& prefix, int length) {
    if (lengthOf(prefix) < length) return {prefix, justAbove(prefix)};  // that text alone
    return {prefix, pastPrefix(prefix)};
}

// Where a read of the dates before `before` splits: the cached months below it are those of
// monthBefore() and, when `before` falls inside a month, that month's dates up to `before` are
// derived (partialFrom() gives its first date).
std::optional<QString> partialMonthOf(const QString& before) {
    if (lengthOf(before) <= 7) return std::nullopt;
    return monthOf(before);
}

// ---- the rebuild and recompute ---------------------------------------------------------------

// Debits and credits in millionths of a rupee (LedgerMonthCache::units()).
struct Units {
    qint64 debit = 0;
    qint64 credit = 0;
    bool none() const { return debit == 0 && credit == 0; }
};

// The day's totals derived afresh from its vouchers, the rows that differ written. Returns
// the accounts whose totals of the day changed.
QSet<QString> recomputeDay(SqliteDatabase& db, const QString& companyId, const QString& day) {
    QHash<QString, Units> stored;
    {
        SqlStatement st(db, QStringLiteral("SELECT account_code, debit, credit FROM "
                                           "ledger_month_days WHERE company_id = ? AND day = ?"));
        st.bindAll({companyId, day});
        while (st.step()) stored.insert(st.text(0), Units{st.int64(1), st.int64(2)});
    }
    const auto [from, before] = datesOf(day, kDayLength);
    const QHash<QString, LedgerMovement> totals =
        LedgerSumsSql::rangeTotals(db, companyId, from, before);
    QSet<QString> changed;
    SqlStatement write(db, QStringLiteral("INSERT OR REPLACE INTO ledger_month_days (company_id, "
                                          "day, account_code, debit, credit) VALUES (?, ?, ?, ?, "
                                          "?)"));
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it) {
        const Units now{LedgerMonthCache::units(it->debit), LedgerMonthCache::units(it->credit)};
        // A day whose lines have gone keeps no rows: the same days as a rebuild.
        if (now.none()) continue;
        const auto old = stored.constFind(it.key());
        const bool same = old != stored.constEnd() && old->debit == now.debit &&
                          old->credit == now.credit;
        if (old != stored.constEnd()) stored.erase(old);
        if (same) continue;
        write.reset();
        write.bindAll({companyId, day, it.key(), now.debit, now.credit});
        write.step();
        changed.insert(it.key());
    }
    // The accounts that had lines on the day and have none now.
    SqlStatement gone(db, QStringLiteral("DELETE FROM ledger_month_days WHERE company_id = ? AND "
                                         "day = ? AND account_code = ?"));
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        gone.reset();
        gone.bindAll({companyId, day, it.key()});
        gone.step();
        changed.insert(it.key());
    }
    return changed;
}

// The month's totals of `accounts` as the sums of their days' (no voucher read): the whole
// month at once when they are many.
void recomputeMonth(SqliteDatabase& db, const QString& companyId, const QString& month,
                    const QSet<QString>& accounts) {
    constexpr qsizetype kFewAccounts = 64;
    if (accounts.isEmpty()) return;
    const auto [from, before] = datesOf(month, kMonthLength);
    QVariantList args{companyId, month, from, before};
    QString only;
    if (accounts.size() <= kFewAccounts) {
        QStringList marks;
        for (const QString& code : accounts) {
            args << code;
            marks << QStringLiteral("?") + QString::number(args.size());
        }
        only = QStringLiteral(" AND account_code IN (") + marks.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    }
    // ?3 and ?4 (the days' bounds) stand unused here: the codes keep their numbers.
    SqlStatement drop(db, QStringLiteral("DELETE FROM ledger_month_totals WHERE company_id = ?1 "
                                         "AND month = ?2") +
                              only);
    drop.bindAll(only.isEmpty() ? QVariantList{companyId, month} : args);
    drop.step();
    SqlStatement sum(db, QStringLiteral("INSERT INTO ledger_month_totals (company_id, "
                                        "account_code, month, debit, credit) SELECT ?1, "
                                        "account_code, ?2, SUM(debit), SUM(credit) FROM "
                                        "ledger_month_days WHERE company_id = ?1 AND day >= ?3 "
                                        "AND day < ?4") +
                             only +
                             QStringLiteral(" GROUP BY account_code HAVING SUM(debit) <> 0 OR "
                                            "SUM(credit) <> 0"));
    sum.bindAll(args);
    sum.step();
}

// What the vouchers written since the last refresh changed: per company, day (or month) and
// account, their lines now less their lines before.
using Changes = QHash<QString, QHash<QString, QHash<QString, Units>>>;

// Adds `change` to the row of `table` (ledger_month_days or ledger_month_totals, its period
// column `period`), the row dropped when it comes to no amounts.
void addTo(SqliteDatabase& db, const char* table, const char* period, const QString& companyId,
           const QString& when, const QString& account, const Units& change) {
    const QString t = u(table);
    const QString p = u(period);
    SqlStatement add(db, QStringLiteral("INSERT INTO ") + t +
                             QStringLiteral(" (company_id, account_code, ") + p +
                             QStringLiteral(", debit, credit) VALUES (?1, ?2, ?3, ?4, ?5) ON "
                                            "CONFLICT (company_id, ") +
                             p +
                             QStringLiteral(", account_code) DO UPDATE SET debit = debit + ?4, "
                                            "credit = credit + ?5"),
                     SqlStatement::KeepPrepared{});
    add.bindAll({companyId, account, when, change.debit, change.credit});
    add.step();
    SqlStatement none(db, QStringLiteral("DELETE FROM ") + t +
                              QStringLiteral(" WHERE company_id = ?1 AND account_code = ?2 AND ") +
                              p + QStringLiteral(" = ?3 AND debit = 0 AND credit = 0"),
                      SqlStatement::KeepPrepared{});
    none.bindAll({companyId, account, when});
    none.step();
}

// Many vouchers written: their days, before and now, marked to be derived again whole.
void markTouchedDays(SqliteDatabase& db) {
    db.execute(QStringLiteral("INSERT OR IGNORE INTO ledger_month_marks (company_id, day) SELECT "
                              "DISTINCT company_id, day FROM ledger_month_before"));
    for (const VoucherTable& v : VoucherLines::tables()) {
        if (v.isLines()) continue;
        const QString date = u(v.date);
        db.execute(QStringLiteral("INSERT OR IGNORE INTO ledger_month_marks (company_id, day) "
                                  "SELECT DISTINCT company_id, substr(") +
                       date + QStringLiteral(", 1, 10) FROM ") + u(v.name) +
                       QStringLiteral(" WHERE id IN (SELECT voucher_id FROM ledger_month_touched "
                                      "WHERE voucher_table = ?) AND company_id IS NOT NULL AND "
                                      "typeof(") +
                       date + QStringLiteral(") = 'text'"),
                   {u(v.name)});
    }
    db.execute(QStringLiteral("DELETE FROM ledger_month_touched"));
    db.execute(QStringLiteral("DELETE FROM ledger_month_before"));
}

// The lines of the vouchers written since the last refresh, put into their days: the lines
// each made before its first write taken off, those it makes now added; a marked day is left
// to its derivation. Returns the changes of the months.
Changes applyTouched(SqliteDatabase& db) {
    Changes days;
    {
        SqlStatement st(db, QStringLiteral("SELECT company_id, day, account_code, debit, credit "
                                           "FROM ledger_month_before"));
        while (st.step()) {
            Units& p = days[st.text(0)][st.text(1)][st.text(2)];
            p.debit -= LedgerMonthCache::units(st.real(3));
            p.credit -= LedgerMonthCache::units(st.real(4));
        }
    }
    for (const VoucherTable& v : VoucherLines::tables()) {
        if (v.isLines()) continue;
        SqlStatement st(db,
                        linesOf(v,
                                u(v.alias) + QStringLiteral(".id IN (SELECT voucher_id FROM "
                                                            "ledger_month_touched WHERE "
                                                            "voucher_table = ") +
                                    quoted(v.name) + QLatin1Char(')'),
                                false),
                        SqlStatement::KeepPrepared{});
        while (st.step()) {
            Units& p = days[st.text(1)][st.text(2)][st.text(3)];
            p.debit += LedgerMonthCache::units(st.real(4));
            p.credit += LedgerMonthCache::units(st.real(5));
        }
    }
    db.execute(QStringLiteral("DELETE FROM ledger_month_touched"));
    db.execute(QStringLiteral("DELETE FROM ledger_month_before"));
    Changes months;
    SqlStatement marked(db, QStringLiteral("SELECT 1 FROM ledger_month_marks WHERE company_id = ? "
                                           "AND day = ?"),
                        SqlStatement::KeepPrepared{});
    for (auto c = days.constBegin(); c != days.constEnd(); ++c) {
        for (auto d = c->constBegin(); d != c->constEnd(); ++d) {
            marked.reset();
            marked.bindAll({c.key(), d.key()});
            if (marked.step()) continue;
            QHash<QString, Units>& month = months[c.key()][monthOf(d.key())];
            for (auto a = d->constBegin(); a != d->constEnd(); ++a) {
                if (a->none()) continue;
                addTo(db, "ledger_month_days", "day", c.key(), d.key(), a.key(), *a);
                Units& m = month[a.key()];
                m.debit += a->debit;
                m.credit += a->credit;
            }
        }
    }
    return months;
}

// Re-derives the marked `days` of the company (`beforeEach` is called before each), sums the
// changed accounts of their months afresh from their days, adds the other `changes` of the
// months to them and clears the company's marks.
void recomputeMarked(SqliteDatabase& db, const QString& companyId, const QStringList& days,
                     const std::function<void()>& beforeEach = {}, const Changes& changes = {}) {
    QStringList months;
    QHash<QString, QSet<QString>> changed;
    for (const QString& day : days) {
        if (beforeEach) beforeEach();
        const QString month = monthOf(day);
        if (!months.contains(month)) months << month;
        changed[month].unite(recomputeDay(db, companyId, day));
    }
    for (const QString& month : months) recomputeMonth(db, companyId, month, changed.value(month));
    for (auto c = changes.constBegin(); c != changes.constEnd(); ++c)
        for (auto m = c->constBegin(); m != c->constEnd(); ++m)
            for (auto a = m->constBegin(); a != m->constEnd(); ++a) {
                // An account summed again from its days already holds the change.
                if (a->none() || (c.key() == companyId && changed.value(m.key()).contains(a.key())))
                    continue;
                addTo(db, "ledger_month_totals", "month", c.key(), m.key(), a.key(), *a);
            }
    db.execute(QStringLiteral("DELETE FROM ledger_month_marks WHERE company_id = ?"), {companyId});
}

// The marked days of the company, in order.
QStringList markedDays(SqliteDatabase& db, const QString& companyId) {
    QStringList days;
    SqlStatement st(db, QStringLiteral("SELECT day FROM ledger_month_marks WHERE company_id = ? "
                                       "ORDER BY day"));
    st.bind(1, companyId);
    while (st.step()) days << st.text(0);
    return days;
}

}  // namespace

// ---- months and bounds -----------------------------------------------------------------------

QString LedgerMonthText::monthOf(const QString& date) { return orvanta::monthOf(date); }
int LedgerMonthText::compareTexts(const QString& a, const QString& b) {
    return orvanta::compareTexts(a, b);
}
QVariant LedgerMonthText::pastPrefix(const QString& prefix) { return orvanta::pastPrefix(prefix); }
QString LedgerMonthText::justAbove(const QString& text) { return orvanta::justAbove(text); }
std::optional<QString> LedgerMonthText::partialMonthOf(const QString& before) {
    return orvanta::partialMonthOf(before);
}

// ---- upkeep ----------------------------------------------------------------------------------

qint64 LedgerMonthCache::units(double rupees) {
    // Beyond this an amount, or the sum of two, leaves the 64 bits a total is kept in.
    constexpr double kLimit = 4.6e12;
    if (!std::isfinite(rupees) || std::fabs(rupees) > kLimit)
        throw AmountBeyondTotals(
            QStringLiteral("an amount the month totals cannot hold: %1").arg(rupees));
    return std::llround(rupees * kUnitsPerRupee);
}

double LedgerMonthCache::rupees(qint64 units) {
    return static_cast<double>(units) / kUnitsPerRupee;
}


qint64 LedgerMonthCache::version() {
    static const qint64 computed = [] {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArray::number(kVersion));
        hash.addData(VoucherLines::ruleText().toUtf8());
        for (const Trigger& t : triggers()) hash.addData(t.sql.toUtf8());
        const QByteArray digest = hash.result();
        quint64 v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<quint8>(digest[i]);
        return static_cast<qint64>(v >> 2);
    }();
    return computed;
}

QStringList LedgerMonthCache::tableNames() { return LedgerMonthTables::names(); }

void LedgerMonthCache::drop(SqliteDatabase& db) {
    for (const Trigger& t : triggers())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + t.name);
    for (const char* t : kTables) db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + u(t));
    for (const char* t : kFormerTables) db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + u(t));
}

bool LedgerMonthCache::intact(SqliteDatabase& db) {
    // A newer program's file may be written without these triggers.
    if (db.userVersion() > DatabaseHelper::kSchemaVersion) return false;
    QHash<QString, QString> present;
    int tables = 0;
    SqlStatement st(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name GLOB "
                                       "'ledger_month_*' AND type IN ('table', 'trigger')"));
    while (st.step()) {
        if (st.text(0) == QLatin1String("table")) {
            if (tableNames().contains(st.text(1))) ++tables;
        } else {
            present.insert(st.text(1), st.text(2));
        }
    }
    if (tables != static_cast<int>(std::size(kTables))) return false;
    if (present.size() != static_cast<qsizetype>(triggers().size())) return false;
    for (const Trigger& t : triggers())
        if (present.value(t.name) != t.sql) return false;
    SqlStatement stored(db, QStringLiteral("SELECT version FROM ledger_month_version"));
    if (!stored.step() || stored.isNull(0) || stored.int64(0) != version()) return false;
    return !stored.step();
}

void LedgerMonthCache::ensure(SqliteDatabase& db, const Progress& progress) {
    if (intact(db)) return;
    drop(db);
    db.executeScript(u(kCreateTables));
    db.execute(QStringLiteral("INSERT INTO ledger_month_version (version) VALUES (?)"),
               {version()});
    for (const Trigger& t : triggers()) db.execute(t.sql);
    for (const VoucherTable& s : VoucherLines::tables()) {
        if (s.isLines()) continue;
        db.execute(QStringLiteral("INSERT OR IGNORE INTO ledger_month_marks (company_id, day) "
                                  "SELECT DISTINCT company_id, substr(") +
                   u(s.date) + QStringLiteral(", 1, 10) FROM ") + u(s.name) +
                   QStringLiteral(" WHERE company_id IS NOT NULL AND typeof(") + u(s.date) +
                   QStringLiteral(") = 'text'"));
    }
    std::vector<std::pair<QString, QStringList>> marked;
    int total = 0;
    SqlStatement companies(db, QStringLiteral("SELECT DISTINCT company_id FROM "
                                              "ledger_month_marks ORDER BY company_id"));
    while (companies.step()) {
        const QString company = companies.text(0);
        marked.emplace_back(company, markedDays(db, company));
        total += static_cast<int>(marked.back().second.size());
    }
    int done = 0;
    for (const auto& [company, days] : marked) {
        // A company whose books hold an amount beyond what a total is kept in keeps its days
        // marked: its reads derive (refresh() fails for it), and its books still open.
        try {
            SqlSavepoint savepoint(db);
            recomputeMarked(db, company, days, [&] {
                if (progress) progress(done, total);
                ++done;
            });
            savepoint.release();
        } catch (const AmountBeyondTotals&) {
        }
    }
    if (progress && total > 0) progress(done, total);
}

bool LedgerMonthCache::refresh(SqliteDatabase& db, const QString& companyId) {
    if (!intact(db)) return false;
    const qint64 touched =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ledger_month_touched")).value_or(0).toLongLong();
    if (touched == 0 && markedDays(db, companyId).isEmpty()) return true;
    // The totals are derived data and the notes they take go with them: outside a writer's
    // transaction, in the write-ahead log, their commit is appended without a sync of its own
    // (whole or absent after a power cut, the next durable commit taking it to disk), so a
    // read does not wait for the disk.
    const bool unsynced =
        !db.inTransaction() &&
        db.scalar(QStringLiteral("PRAGMA journal_mode")).value_or(QVariant()).toString() ==
            QLatin1String("wal");
    if (unsynced) db.executeScript(QStringLiteral("PRAGMA synchronous = NORMAL"));
    const struct SyncBack {
        SqliteDatabase& db;
        bool due;
        ~SyncBack() {
            if (!due) return;
            try {
                db.executeScript(QStringLiteral("PRAGMA synchronous = FULL"));
            } catch (const DataError&) {
                // The connection fails as a whole then: the next statement says so.
            }
        }
    } syncBack{db, unsynced};
    try {
        SqlSavepoint savepoint(db);
        if (touched > kManyVouchers) markTouchedDays(db);
        const Changes changes = applyTouched(db);
        recomputeMarked(db, companyId, markedDays(db, companyId), {}, changes);
        savepoint.release();
        return true;
    } catch (const DataError&) {
        return false;  // the savepoint rolled back: the marks and notes stay, this read derives
    }
}

}  // namespace orvanta
