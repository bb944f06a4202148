/*
 * Keeps the annual return's sums per company and day, so that a period is added up from its days
 * and not from its bills. Triggers on bills, their lines and charges, and ledgers only mark the
 * dates a write touches; the next read derives those days again, clears the marks and sums the
 * stored rows. So refresh() has to run before these tables are read, which read() sees to and
 * readWithHsn() gets by calling read() first. When refreshing fails or a stored sum cannot be read
 * back, the result is empty and Gstr9JsonBuilder::build derives from the bills.
 */
#include "services/tax/returns/gstr9_kept_totals.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <vector>

#include "services/db/database_helper.h"
#include "services/db/derived_tables.h"
#include "services/db/sqlite_database.h"
#include "services/tax/returns/gst_read_support.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

QString kt(const char* text) {
    return QString::fromUtf8(text);
}

// Header sums in whole milli-rupees; the nil-rated lines as GstSum keeps them (its exact units
// as a decimal text, and the part beyond them as a double).
const char* const kKeptTables =
    "CREATE TABLE IF NOT EXISTS gstr9_kept_days (company_id TEXT NOT NULL, day TEXT NOT NULL, "
    "part TEXT NOT NULL, taxable INTEGER NOT NULL, cgst INTEGER NOT NULL, sgst INTEGER NOT NULL, "
    "igst INTEGER NOT NULL, nil_units TEXT NOT NULL, nil_outside REAL NOT NULL, PRIMARY KEY "
    "(company_id, day, part)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS gstr9_kept_hsn (company_id TEXT NOT NULL, day TEXT NOT NULL, "
    "inward INTEGER NOT NULL, code TEXT, rate REAL NOT NULL, unit TEXT, first_bill INTEGER NOT "
    "NULL, first_place INTEGER NOT NULL, quantity INTEGER NOT NULL, taxable_units TEXT NOT NULL, "
    "taxable_outside REAL NOT NULL, cgst_units TEXT NOT NULL, cgst_outside REAL NOT NULL, "
    "sgst_units TEXT NOT NULL, sgst_outside REAL NOT NULL, igst_units TEXT NOT NULL, "
    "igst_outside REAL NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_gstr9_kept_hsn ON gstr9_kept_hsn (company_id, day);"
    "CREATE TABLE IF NOT EXISTS gstr9_kept_marks (company_id TEXT NOT NULL, day TEXT NOT NULL, "
    "PRIMARY KEY (company_id, day)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS gstr9_kept_version (version INTEGER NOT NULL);";

// The bill types the return reads (GstBillLines::kIndexedTypes).
const char* const kKeptTypes = "('SALE', 'CREDIT_NOTE', 'PURCHASE', 'DEBIT_NOTE')";

// Marks the date of each row `select` yields as (c, d, t): company, date and bill type. The
// probe keeps the statement free of a conflict clause, which the writer's own would override.
QString keptMarkSql(const QString& select) {
    // DISTINCT folds the bills of one date into one mark: a ledger with 40 sale bills on 12 dates
    // adds at most 12. Rows without a company or date are passed over, since the mark's columns
    // are NOT NULL and the error would fail the write that fired the trigger.
    return QStringLiteral(
               "INSERT INTO gstr9_kept_marks (company_id, day) SELECT DISTINCT c, d "
               "FROM (") +
           select + QStringLiteral(") WHERE c IS NOT NULL AND d IS NOT NULL AND t IN ") +
           kt(kKeptTypes) +
           QStringLiteral(
               " AND NOT EXISTS (SELECT 1 FROM gstr9_kept_marks m WHERE "
               "m.company_id = c AND m.day = d);");
}

QString keptBillOf(const char* row) {
    // There is no FROM here: NEW and OLD are readable as they stand in a trigger, and the one
    // caller that passes an alias appends its own.
    const QString r = kt(row);
    return QStringLiteral("SELECT %1.company_id AS c, %1.invoice_date AS d, %1.voucher_type AS t")
        .arg(r);
}

QString keptBillOfLine(const char* row) {
    // Yields no row when the line's bill is already gone; the bill's own delete trigger marks that
    // date.
    return QStringLiteral(
               "SELECT h.company_id AS c, h.invoice_date AS d, h.voucher_type AS t "
               "FROM invoice_master h WHERE h.id = %1.invoice_id")
        .arg(kt(row));
}

// The sale bills of a party ledger's row: their side may follow its GSTIN.
QString keptSalesOfLedger(const char* row) {
    return QStringLiteral(
               "SELECT h.company_id AS c, h.invoice_date AS d, h.voucher_type AS t "
               "FROM invoice_master h WHERE h.company_id = %1.company_id AND "
               "h.account_code = %1.account_code AND h.voucher_type = 'SALE'")
        .arg(kt(row));
}

struct KeptTrigger {
    QString name;
    QString sql;
};

std::vector<KeptTrigger> buildKeptTriggers() {
    std::vector<KeptTrigger> out;
    // `when` is the trigger's time, `only` its condition (none when empty).
    const auto add = [&](const char* table, const char* suffix, const char* when,
                         const QString& body, const QString& only = {}) {
        // For example "gstr9_kept_invoice_master_ins". The prefix has to stay, because intact()
        // finds the triggers by it.
        const QString name =
            QStringLiteral("gstr9_kept_") + kt(table) + QLatin1Char('_') + kt(suffix);
        out.push_back({name, QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') +
                                 kt(when) + QStringLiteral(" ON ") + kt(table) +
                                 (only.isEmpty() ? QString() : QStringLiteral(" WHEN ") + only) +
                                 QStringLiteral(" BEGIN ") + body + QStringLiteral(" END")});
    };
    // A bill: only the columns the return reads move its sums.
    QStringList changed;
    // IS NOT treats NULL as a value, so a column going from NULL to a text fires the trigger,
    // where <> would give NULL and fire nothing. A further bill column that the sums come to
    // depend on has to be listed here, or its changes leave the kept day stale.
    for (const char* c : {"company_id", "voucher_type", "invoice_no", "invoice_date",
                          "account_code", "is_cancelled", "taxable_amount", "cgst_total",
                          "sgst_total", "igst_total", "party_snapshot_json"})
        changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(kt(c));
    add("invoice_master", "ins", "AFTER INSERT", keptMarkSql(keptBillOf("NEW")));
    // Both rows are marked: a bill moved from the 3rd to the 5th has to leave the sums of one day
    // and enter those of the other. When the day is the same, the second insert finds the mark and
    // adds nothing.
    add("invoice_master", "upd", "AFTER UPDATE",
        keptMarkSql(keptBillOf("OLD")) + keptMarkSql(keptBillOf("NEW")), changed.join(kt(" OR ")));
    add("invoice_master", "del", "AFTER DELETE", keptMarkSql(keptBillOf("OLD")));
    // INSERT OR REPLACE removes the old row without firing delete triggers unless recursive
    // triggers are on, so the date of the row about to be replaced is marked beforehand.
    add("invoice_master", "rep", "BEFORE INSERT",
        keptMarkSql(keptBillOf("o") +
                    QStringLiteral(" FROM invoice_master o WHERE o.id = NEW.id")));
    for (const char* table : {"invoice_item_entries", "invoice_extra_charges"}) {
        add(table, "ins", "AFTER INSERT", keptMarkSql(keptBillOfLine("NEW")));
        add(table, "upd", "AFTER UPDATE",
            keptMarkSql(keptBillOfLine("OLD")) + keptMarkSql(keptBillOfLine("NEW")));
        add(table, "del", "AFTER DELETE", keptMarkSql(keptBillOfLine("OLD")));
        // The line being replaced may belong to another bill than the new one, so the bill is
        // reached through the old row's invoice_id.
        add(table, "rep", "BEFORE INSERT",
            keptMarkSql(QStringLiteral("SELECT h.company_id AS c, h.invoice_date AS d, "
                                       "h.voucher_type AS t FROM ") +
                        kt(table) +
                        QStringLiteral(" o JOIN invoice_master h ON h.id = o.invoice_id WHERE "
                                       "o.id = NEW.id")));
    }
    add("ledgers", "ins", "AFTER INSERT", keptMarkSql(keptSalesOfLedger("NEW")));
    // Edits to a ledger's other columns mark nothing. A changed account code marks the sale bills
    // under the old code and those under the new one.
    add("ledgers", "upd", "AFTER UPDATE",
        keptMarkSql(keptSalesOfLedger("OLD")) + keptMarkSql(keptSalesOfLedger("NEW")),
        kt("OLD.gstin IS NOT NEW.gstin OR OLD.account_code IS NOT NEW.account_code OR "
           "OLD.company_id IS NOT NEW.company_id"));
    add("ledgers", "del", "AFTER DELETE", keptMarkSql(keptSalesOfLedger("OLD")));
    return out;
}

const std::vector<KeptTrigger>& keptTriggers() {
    static const std::vector<KeptTrigger> all = buildKeptTriggers();
    return all;
}

QStringList keptMarkedDays(SqliteDatabase& db, const QString& companyId) {
    QStringList days;
    SqlStatement st(db, QStringLiteral("SELECT day FROM gstr9_kept_marks WHERE company_id = ? "
                                       "ORDER BY day"));
    st.bind(1, companyId);
    while (st.step()) days << st.text(0);
    return days;
}

// A part with nothing in it gets no row; read() adds up the rows it finds, so a missing one counts
// as zero. Both pieces of the nil-rated sum are tested, as either can be non-zero alone.
bool isEmptyPart(const Gstr9BillTotals::Part& p) {
    return p.sums.taxable == 0 && p.sums.cgst == 0 && p.sums.sgst == 0 && p.sums.igst == 0 &&
           p.nil.keptUnits() == "0" && p.nil.keptOutside() == 0.0;
}

// Derives each of the company's `days` afresh from its bills, writes its parts and clears the
// company's marks.
void deriveKeptDays(SqliteDatabase& db, const QString& companyId, const QStringList& days) {
    GstLedgerGstins ledgers(db, companyId);
    ledgers.of({});  // read once, shared by every day's sums
    SqlStatement drop(db, QStringLiteral("DELETE FROM gstr9_kept_days WHERE company_id = ? AND "
                                         "day = ?"));
    SqlStatement dropHsn(db, QStringLiteral("DELETE FROM gstr9_kept_hsn WHERE company_id = ? AND "
                                            "day = ?"));
    SqlStatement writeHsn(db, QStringLiteral("INSERT INTO gstr9_kept_hsn (company_id, day, "
                                             "inward, code, rate, unit, first_bill, first_place, "
                                             "quantity, taxable_units, taxable_outside, "
                                             "cgst_units, cgst_outside, sgst_units, sgst_outside, "
                                             "igst_units, igst_outside) VALUES (?, ?, ?, ?, ?, ?, "
                                             "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    SqlStatement write(db, QStringLiteral("INSERT INTO gstr9_kept_days (company_id, day, part, "
                                          "taxable, cgst, sgst, igst, nil_units, nil_outside) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QString& day : days) {
        Gstr9BillTotals totals(ledgers);
        std::vector<Gstr9HsnGroup> hsn;
        // Goes straight to the bills of this one day; Gstr9JsonBuilder::build would come back here
        // through readWithHsn().
        Gstr9JsonBuilder::_addBillsAndHsn(db, companyId, day, day, totals, hsn);
        // The day's old rows go even when no bill is left on it, and the day then simply has none.
        // The HSN table has no unique key, so rows left behind would be counted twice without any
        // error.
        drop.reset();
        drop.bindAll({companyId, day});
        drop.step();
        dropHsn.reset();
        dropHsn.bindAll({companyId, day});
        dropHsn.step();
        for (const Gstr9HsnGroup& g : hsn) {
            QVariantList row{companyId,
                             day,
                             g.inward ? 1 : 0,
                             g.code,
                             g.rate,
                             g.unit,
                             g.first.first,
                             static_cast<qint64>(g.first.second),
                             g.quantity.keptMillionths()};
            // These eight values follow the nine above in the column order of writeHsn, and
            // readWithHsn() takes them back in the same order.
            for (const GstSum* sum :
                 {&g.amounts.taxable, &g.amounts.cgst, &g.amounts.sgst, &g.amounts.igst})
                row << QString::fromStdString(sum->keptUnits()) << sum->keptOutside();
            writeHsn.reset();
            writeHsn.bindAll(row);
            writeHsn.step();
        }
        for (const Gstr9BillTotals::Part& p : totals.parts()) {
            if (isEmptyPart(p)) continue;
            write.reset();
            write.bindAll({companyId, day, QString::fromUtf8(p.name), p.sums.taxable, p.sums.cgst,
                           p.sums.sgst, p.sums.igst, QString::fromStdString(p.nil.keptUnits()),
                           p.nil.keptOutside()});
            write.step();
        }
    }
    // Comes last, so a failure on the way leaves the days marked. It clears all the company's
    // marks, so `days` has to be the full list from keptMarkedDays().
    db.execute(QStringLiteral("DELETE FROM gstr9_kept_marks WHERE company_id = ?"), {companyId});
}

}  // namespace

qint64 Gstr9KeptTotals::version() {
    static const qint64 computed = [] {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The table and trigger texts are hashed along, so changing either makes stored tables
        // count as outdated. A change in how the sums are derived that leaves these texts alone
        // shows only if kVersion changes.
        hash.addData(QByteArray::number(kVersion));
        hash.addData(QByteArray(kKeptTables));
        for (const KeptTrigger& t : keptTriggers()) hash.addData(t.sql.toUtf8());
        const QByteArray digest = hash.result();
        quint64 v = 0;
        // Takes the digest's first eight bytes, highest first; dropping two bits leaves a number
        // below 2^62, which is never negative as a qint64.
        for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<quint8>(digest[i]);
        return static_cast<qint64>(v >> 2);
    }();
    return computed;
}

bool Gstr9KeptTotals::intact(SqliteDatabase& db) {
    if (db.userVersion() > DatabaseHelper::kSchemaVersion) return false;
    QHash<QString, QString> present;
    int tables = 0;
    // In GLOB the underscore stands for itself, while in LIKE it would match any character.
    SqlStatement st(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name GLOB "
                                       "'gstr9_kept_*' AND type IN ('table', 'trigger')"));
    while (st.step()) {
        if (st.text(0) == QLatin1String("table")) {
            if (DerivedTables::isDerived(st.text(1))) ++tables;
        } else {
            present.insert(st.text(1), st.text(2));
        }
    }
    if (tables != static_cast<int>(std::size(DerivedTables::kReturnNames))) return false;
    if (present.size() != static_cast<qsizetype>(keptTriggers().size())) return false;
    // SQLite keeps the text a trigger was created with, so a trigger altered by hand or made from
    // other SQL differs here and the tables are built anew.
    for (const KeptTrigger& t : keptTriggers())
        if (present.value(t.name) != t.sql) return false;
    SqlStatement stored(db, QStringLiteral("SELECT version FROM gstr9_kept_version"));
    // Exactly one row with this version passes: no row, a NULL, another number or a second row all
    // fail.
    if (!stored.step() || stored.isNull(0) || stored.int64(0) != version()) return false;
    return !stored.step();
}

void Gstr9KeptTotals::drop(SqliteDatabase& db) {
    DerivedTables::dropReturnSums(db);
}

void Gstr9KeptTotals::ensure(SqliteDatabase& db) {
    if (intact(db)) return;
    // The tables are created with IF NOT EXISTS, so one left standing would keep its old columns
    // and rows.
    drop(db);
    db.executeScript(kt(kKeptTables));
    db.execute(QStringLiteral("INSERT INTO gstr9_kept_version (version) VALUES (?)"), {version()});
    for (const KeptTrigger& t : keptTriggers()) db.execute(t.sql);
    // Marking every date that has a bill lets the first fill run through the same derivation as a
    // later refresh.
    db.execute(QStringLiteral("INSERT INTO gstr9_kept_marks (company_id, day) SELECT DISTINCT "
                              "company_id, invoice_date FROM invoice_master WHERE voucher_type "
                              "IN ") +
               kt(kKeptTypes) +
               QStringLiteral(" AND company_id IS NOT NULL AND invoice_date IS NOT NULL"));
    QStringList companies;
    SqlStatement st(db, QStringLiteral("SELECT DISTINCT company_id FROM gstr9_kept_marks"));
    while (st.step()) companies << st.text(0);
    for (const QString& company : companies)
        deriveKeptDays(db, company, keptMarkedDays(db, company));
}

// True means that no day of the company was left marked and its rows can be summed. With the
// tables intact and three days marked, only those three are derived; otherwise ensure() builds the
// sums of every company, not just this one.
bool Gstr9KeptTotals::refresh(SqliteDatabase& db, const QString& companyId) {
    try {
        if (db.userVersion() > DatabaseHelper::kSchemaVersion) return false;
        const bool made = intact(db);
        const QStringList days = made ? keptMarkedDays(db, companyId) : QStringList();
        if (made && days.isEmpty()) return true;
        // Deleting a day's rows, writing the new ones and clearing the marks take effect together
        // or not at all.
        SqlSavepoint savepoint(db);
        if (made)
            deriveKeptDays(db, companyId, days);
        else
            ensure(db);
        savepoint.release();
        return true;
    } catch (const DataError&) {
        return false;  // rolled back: the dates stay marked and this read derives
    }
}

namespace {

// The kept sum in columns `at` (its units) and `at` + 1; nothing when they do not hold one.
std::optional<GstSum> keptSumAt(const SqlStatement& st, int at) {
    const QByteArrayView units = st.utf8(at);
    return GstSum::kept(std::string_view(units.data(), static_cast<size_t>(units.size())),
                        st.real(at + 1));
}

}  // namespace

std::optional<Gstr9KeptTotals::WithHsn> Gstr9KeptTotals::readWithHsn(SqliteDatabase& db,
                                                                     const QString& companyId,
                                                                     const QString& from,
                                                                     const QString& to) {
    // Has to come first: its refresh makes the tables exist and brings the HSN rows selected below
    // up to date.
    std::optional<Gstr9BillTotals> totals = read(db, companyId, from, to);
    if (!totals) return std::nullopt;
    WithHsn out{std::move(*totals), {}};
    // A key met on five days comes back as five groups. They are neither merged nor ordered here,
    // since G9HsnTable::addGroup joins them and `first` settles their place.
    SqlStatement st(db, QStringLiteral("SELECT inward, code, rate, unit, first_bill, first_place, "
                                       "quantity, taxable_units, taxable_outside, cgst_units, "
                                       "cgst_outside, sgst_units, sgst_outside, igst_units, "
                                       "igst_outside FROM gstr9_kept_hsn WHERE company_id = ? AND "
                                       "day BETWEEN ? AND ?"));
    st.bindAll({companyId, from, to});
    while (st.step()) {
        Gstr9HsnGroup g{st.int64(0) != 0,
                        st.text(1),
                        st.real(2),
                        st.text(3),
                        {st.int64(4), static_cast<size_t>(st.int64(5))},
                        GstQuantitySum::kept(st.int64(6)),
                        {}};
        GstSum* sums[] = {&g.amounts.taxable, &g.amounts.cgst, &g.amounts.sgst, &g.amounts.igst};
        for (int i = 0; i < 4; ++i) {
            // The units stand in columns 7, 9, 11 and 13, each followed by its outside part.
            const std::optional<GstSum> sum = keptSumAt(st, 7 + 2 * i);
            // One unreadable sum gives up the whole result, so no total comes out with a part
            // missing.
            if (!sum) return std::nullopt;
            *sums[i] = *sum;
        }
        out.hsn.push_back(std::move(g));
    }
    return out;
}

std::optional<Gstr9BillTotals> Gstr9KeptTotals::read(SqliteDatabase& db, const QString& companyId,
                                                     const QString& from, const QString& to) {
    if (!refresh(db, companyId)) return std::nullopt;
    Gstr9BillTotals totals(db, companyId);
    // Days compare as text, which follows the calendar for yyyy-mm-dd dates; both ends are
    // included.
    SqlStatement st(db, QStringLiteral("SELECT part, taxable, cgst, sgst, igst, nil_units, "
                                       "nil_outside FROM gstr9_kept_days WHERE company_id = ? AND "
                                       "day BETWEEN ? AND ?"));
    st.bindAll({companyId, from, to});
    while (st.step()) {
        const std::optional<GstSum> nil = keptSumAt(st, 5);
        if (!nil) return std::nullopt;
        totals.addPart(
            {st.utf8(0).toByteArray(), {st.int64(1), st.int64(2), st.int64(3), st.int64(4)}, *nil});
    }
    return totals;
}

}  // namespace orvanta
