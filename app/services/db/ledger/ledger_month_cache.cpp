#include "services/db/ledger/ledger_month_cache.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <algorithm>
#include <bit>

#include "services/db/database_helper.h"
#include "services/db/ledger/ledger_sums_sql.h"
#include "services/db/ledger/voucher_lines.h"
#include "services/db/ledger_month_tables.h"
#include "services/db/sqlite_database.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// ---- the objects -----------------------------------------------------------------------------

constexpr const auto& kTables = LedgerMonthTables::kNames;
// Tables of the cache's earlier layouts, dropped with it.
constexpr const char* kFormerTables[] = {"ledger_month_dirty"};

// A month's totals are the sums of its days' (ledger_month_days), and a write marks the days
// it touches (ledger_month_marks): a save re-derives its day alone and sums that month's days.
const char* const kCreateTables =
    "CREATE TABLE IF NOT EXISTS ledger_month_totals (company_id TEXT NOT NULL, account_code "
    "TEXT NOT NULL, month TEXT NOT NULL, debit REAL NOT NULL, credit REAL NOT NULL, PRIMARY KEY "
    "(company_id, month, account_code)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS idx_ledger_month_account ON ledger_month_totals (company_id, "
    "account_code, month, debit, credit);"
    "CREATE TABLE IF NOT EXISTS ledger_month_days (company_id TEXT NOT NULL, day TEXT NOT NULL, "
    "account_code TEXT NOT NULL, debit REAL NOT NULL, credit REAL NOT NULL, PRIMARY KEY "
    "(company_id, day, account_code)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS ledger_month_marks (company_id TEXT NOT NULL, day TEXT NOT "
    "NULL, PRIMARY KEY (company_id, day)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS ledger_month_version (version INTEGER NOT NULL);";

// The tables whose rows decide lines are the posting rule's (VoucherLines::tables()): a voucher
// (its own company and date) or a line of one (the company and date of its voucher, found
// through its parent column).

QString u(const char* text) { return QString::fromUtf8(text); }

// Marks the day of each row `select` yields as (c, d): company and date. The probe keeps the
// statement free of a conflict clause, which the writer's own clause would override.
QString markSql(const QString& select) {
    return QStringLiteral("INSERT INTO ledger_month_marks (company_id, day) SELECT c, "
                          "substr(d, 1, 10) FROM (") +
           select +
           QStringLiteral(") WHERE c IS NOT NULL AND typeof(d) = 'text' AND NOT EXISTS (SELECT 1 "
                          "FROM ledger_month_marks m WHERE m.company_id = c AND m.day = "
                          "substr(d, 1, 10));");
}

QString voucherOf(const VoucherTable& s, const char* row) {
    const QString r = u(row);
    if (!s.isLines()) return QStringLiteral("SELECT ") + r + QStringLiteral(".company_id AS c, ") + r +
                           QLatin1Char('.') + u(s.date) + QStringLiteral(" AS d");
    return QStringLiteral("SELECT h.company_id AS c, h.") + u(VoucherLines::voucherOf(s).date) +
           QStringLiteral(" AS d FROM ") + u(s.voucher) + QStringLiteral(" h WHERE h.id = ") + r +
           QLatin1Char('.') + u(s.parent);
}

// The row an insert replaces: the same id (and, for journals and contras, the same number).
QString replacedOf(const VoucherTable& s) {
    if (!s.isLines()) {
        QString where = QStringLiteral("o.id = NEW.id");
        if (s.unique)
            where += QStringLiteral(" OR o.") + u(s.unique) + QStringLiteral(" = NEW.") +
                     u(s.unique);
        return QStringLiteral("SELECT o.company_id AS c, o.") + u(s.date) +
               QStringLiteral(" AS d FROM ") + u(s.name) + QStringLiteral(" o WHERE ") + where;
    }
    return QStringLiteral("SELECT h.company_id AS c, h.") + u(VoucherLines::voucherOf(s).date) +
           QStringLiteral(" AS d FROM ") + u(s.name) + QStringLiteral(" o JOIN ") + u(s.voucher) +
           QStringLiteral(" h ON h.id = o.") + u(s.parent) + QStringLiteral(" WHERE o.id = NEW.id");
}

struct Trigger {
    QString name;
    QString sql;
};

std::vector<Trigger> buildTriggers() {
    std::vector<Trigger> triggers;
    for (const VoucherTable& s : VoucherLines::tables()) {
        const QString table = u(s.name);
        const auto add = [&](const char* suffix, const char* when, const QString& body) {
            const QString name = QStringLiteral("ledger_month_") + table + QLatin1Char('_') +
                                 u(suffix);
            triggers.push_back({name, QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') +
                                          u(when) + QStringLiteral(" ON ") + table +
                                          QStringLiteral(" BEGIN ") + body +
                                          QStringLiteral(" END")});
        };
        add("ins", "AFTER INSERT", markSql(voucherOf(s, "NEW")));
        add("upd", "AFTER UPDATE", markSql(voucherOf(s, "OLD")) + markSql(voucherOf(s, "NEW")));
        add("del", "AFTER DELETE", markSql(voucherOf(s, "OLD")));
        add("rep", "BEFORE INSERT", markSql(replacedOf(s)));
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

// Whether two stored totals are the very same number, bit for bit: the cache keeps exactly
// what the derivation gave, so a total is rewritten unless it is unchanged (no money compare).
bool sameNumber(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }

// The day's totals derived afresh from its vouchers, the rows that differ written. Returns
// the accounts whose totals of the day changed.
QSet<QString> recomputeDay(SqliteDatabase& db, const QString& companyId, const QString& day) {
    QHash<QString, LedgerMovement> stored;
    {
        SqlStatement st(db, QStringLiteral("SELECT account_code, debit, credit FROM "
                                           "ledger_month_days WHERE company_id = ? AND day = ?"));
        st.bindAll({companyId, day});
        while (st.step()) stored.insert(st.text(0), LedgerMovement{st.real(1), st.real(2)});
    }
    const auto [from, before] = datesOf(day, kDayLength);
    const QHash<QString, LedgerMovement> totals =
        LedgerSumsSql::rangeTotals(db, companyId, from, before);
    QSet<QString> changed;
    SqlStatement write(db, QStringLiteral("INSERT OR REPLACE INTO ledger_month_days (company_id, "
                                          "day, account_code, debit, credit) VALUES (?, ?, ?, ?, "
                                          "?)"));
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it) {
        // A day whose lines have gone keeps no rows: the same days as a rebuild.
        if (it->debit == 0.0 && it->credit == 0.0) continue;
        const auto old = stored.constFind(it.key());
        const bool same = old != stored.constEnd() && sameNumber(old->debit, it->debit) &&
                          sameNumber(old->credit, it->credit);
        if (old != stored.constEnd()) stored.erase(old);
        if (same) continue;
        write.reset();
        write.bindAll({companyId, day, it.key(), it->debit, it->credit});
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

// Re-derives the marked `days` of the company (`beforeEach` is called before each), sums the
// changed accounts of their months afresh from their days and clears the company's marks.
void recomputeMarked(SqliteDatabase& db, const QString& companyId, const QStringList& days,
                     const std::function<void()>& beforeEach = {}) {
    QStringList months;
    QHash<QString, QSet<QString>> changed;
    for (const QString& day : days) {
        if (beforeEach) beforeEach();
        const QString month = monthOf(day);
        if (!months.contains(month)) months << month;
        changed[month].unite(recomputeDay(db, companyId, day));
    }
    for (const QString& month : months) recomputeMonth(db, companyId, month, changed.value(month));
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
    for (const auto& [company, days] : marked)
        recomputeMarked(db, company, days, [&] {
            if (progress) progress(done, total);
            ++done;
        });
    if (progress && total > 0) progress(done, total);
}

bool LedgerMonthCache::refresh(SqliteDatabase& db, const QString& companyId) {
    if (!intact(db)) return false;
    const QStringList days = markedDays(db, companyId);
    if (days.isEmpty()) return true;
    try {
        SqlSavepoint savepoint(db);
        recomputeMarked(db, companyId, days);
        savepoint.release();
        return true;
    } catch (const DataError&) {
        return false;  // the savepoint rolled back: the days stay marked and this read derives
    }
}

}  // namespace orvanta
