/*
 * Brings a database's tables, columns and indexes into line with the schema catalogue. The order
 * is fixed: stranded rows first, then tables and columns, then the clearance table's references,
 * then indexes. Each step runs through guarded, which gives it a savepoint and turns its exception
 * into a debug line, so a failed step is undone before the next one starts. The two restore
 * methods throw on failure and open no savepoint themselves, so a caller must supply one to have
 * them undone as a whole.
 */
#include "services/db/schema_repair.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

#include "utils/data_error.h"
#include "services/db/schema_catalogue.h"
#include "services/db/schema_tools.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

void guarded(SqliteDatabase& db, const std::function<void()>& part) {
    try {
        SqlSavepoint savepoint(db);
        part();
        // Reached only when part returned normally. After an exception the savepoint's destructor
        // rolls back before the handlers below run.
        savepoint.release();
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Schema repair: ") + e.message();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Schema repair: ") + QString::fromUtf8(e.what());
    }
}

// Compared specially in restoreStrandedRows, because copyRows replaces a blank value in this
// column on its way into the live table.
const QString kPaymentBankColumn = QStringLiteral("bank_cash_account_code");

// The column definition for ALTER TABLE ADD COLUMN: the type and default of the create schema.
// NOT NULL is kept only with a default, which SQLite requires for an added column.
QString addedColumnDefinition(const CatalogueColumn& column) {
    // Type INTEGER, not null, with default 0 gives INTEGER NOT NULL DEFAULT 0; without the default
    // it gives plain INTEGER, and existing rows then read NULL.
    QString definition = column.type;
    const bool hasDefault = column.defaultSql.isValid() && !column.defaultSql.isNull();
    if (column.notNull && hasDefault) definition += QStringLiteral(" NOT NULL");
    // The default is pasted in as SQL, so a text default must arrive with its own quotes.
    if (hasDefault) definition += QStringLiteral(" DEFAULT ") + column.defaultSql.toString();
    return definition;
}

bool refersTo(SqliteDatabase& db, const QString& table, const char* column, const char* target) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_list(?) WHERE "
                                    "\"from\" = ? AND \"table\" = ?"),
                     {table, QString::fromUtf8(column), QString::fromUtf8(target)})
               .value_or(0)
               .toInt() > 0;
}

}  // namespace

void SchemaRepair::run(SqliteDatabase& db) {
    // Comes before the tables are created: while the live table is missing, the working table can
    // simply be renamed into its place.
    guarded(db, [&db] {
        restoreStrandedRows(db, "payment_voucher_master_old_v17", "payment_voucher_master");
    });
    guarded(db, [&db] { restoreStrandedRows(db, "invoice_master_old_v5", "invoice_master"); });

    const SchemaCatalogue* current = nullptr;
    // If loading the catalogue throws, current stays null and the schema steps are skipped; the
    // rows restored above are kept.
    guarded(db, [&current] { current = &SchemaCatalogue::current(); });
    if (!current) return;
    for (const CatalogueObject& object : current->objects()) {
        if (object.type != QLatin1String("table")) continue;
        guarded(db, [&db, current, &object] {
            current->createIfMissing(db, object.name);
            const QStringList present = db.tableColumns(object.name);
            for (const CatalogueColumn& column : object.columns) {
                if (present.contains(column.name)) continue;
                SchemaTools::addColumnIfMissing(db, object.name, column.name,
                                                addedColumnDefinition(column));
            }
        });
    }
    guarded(db, [&db, current] { restoreClearanceReferences(db, *current); });
    // Indexes need a second pass, since one may name a column that the first pass has only just
    // added.
    for (const CatalogueObject& object : current->objects()) {
        if (object.type != QLatin1String("index")) continue;
        guarded(db, [&db, current, &object] { current->createIfMissing(db, object.name); });
    }
}

// SQLite's ALTER TABLE cannot add a foreign key to an existing column, hence the rebuild under the
// same name.
void SchemaRepair::restoreClearanceReferences(SqliteDatabase& db, const SchemaCatalogue& current) {
    const QString table = QStringLiteral("payment_clearance_entries");
    if (!db.tableExists(table)) return;
    if (refersTo(db, table, "against_clearance_id", "payment_clearance_entries") &&
        refersTo(db, table, "against_opening_bill_id", "opening_balance_bills"))
        return;
    // The table's indexes and triggers go with it; they are made again on the new one, as is
    // its AUTOINCREMENT counter, so the ids of deleted rows are not handed out again.
    QStringList attached;
    // Read before the rename, while tbl_name still matches. Rows without sql are the automatic
    // indexes of PRIMARY KEY and UNIQUE constraints, which CREATE TABLE makes again itself.
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN "
                                 "('index', 'trigger') AND sql IS NOT NULL ORDER BY rowid"),
                  {table}))
        attached << row.value(QStringLiteral("sql")).toString();
    // Also read before the rename, which moves the counter's row to the new table name.
    const std::optional<QVariant> counter =
        db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});

    const QString working = table + QStringLiteral("_old_refs");
    SchemaTools::renameTable(db, table, working);
    db.executeScript(current.require(table).sql);
    SchemaTools::copyRows(db, working, table, false);
    // Dropping the old table frees the names of its indexes and triggers for the statements
    // replayed next.
    db.executeScript(QStringLiteral("DROP TABLE ") + quoteIdentifier(working));
    for (const QString& sql : attached) db.executeScript(sql);
    if (counter && !counter->isNull()) {
        // The copy has already raised the new counter to the highest copied id. If that is 7 and
        // the old counter stood at 12, 12 is written and the next id is 13, not 8.
        const qint64 copied =
            db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table})
                .value_or(QVariant(0))
                .toLongLong();
        // sqlite_sequence has no unique key on name, so an insert alone would leave two rows for
        // the table.
        db.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table});
        db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                   {table, std::max(copied, counter->toLongLong())});
    }
}

// With ids 1, 2 and 3 stranded, and a live table holding an identical 1 and a different 2, row 1
// is deleted, row 3 is copied and row 2 stays behind.
void SchemaRepair::restoreStrandedRows(SqliteDatabase& db, const char* workingTable,
                                       const char* liveTable) {
    const QString working = QString::fromUtf8(workingTable);
    const QString live = QString::fromUtf8(liveTable);
    if (!db.tableExists(working)) return;
    if (!db.tableExists(live)) {
        SchemaTools::renameTable(db, working, live);
        return;
    }
    const QString w = quoteIdentifier(working);
    const QString l = quoteIdentifier(live);

    // A stranded row that stands in the live table as it is (the copy got that far) goes.
    const QStringList liveColumns = db.tableColumns(live);
    // Only columns that both tables have are compared, and with IS rather than =, so that two
    // NULLs count as equal.
    QStringList same;
    for (const QString& column : db.tableColumns(working)) {
        if (!liveColumns.contains(column) || column == QLatin1String("id")) continue;
        const QString c = quoteIdentifier(column);
        // The copy gives a payment without a bank or cash account ACC_CASH.
        if (live == QLatin1String("payment_voucher_master") && column == kPaymentBankColumn)
            same << QStringLiteral("l.") + c + QStringLiteral(" IS COALESCE(NULLIF(w.") + c +
                        QStringLiteral(", ''), 'ACC_CASH')");
        else
            same << QStringLiteral("l.") + c + QStringLiteral(" IS w.") + c;
    }
    same.prepend(QStringLiteral("l.id = w.id"));
    db.execute(
        QStringLiteral("DELETE FROM ") + w + QStringLiteral(" AS w WHERE EXISTS (SELECT 1 FROM ") +
        l + QStringLiteral(" AS l WHERE ") + same.join(QStringLiteral(" AND ")) + QLatin1Char(')'));

    // A different row whose id was taken meanwhile cannot be merged: the stranded voucher's
    // lines name the same parent id as the live voucher's. It stays where it is.
    QStringList taken;
    // Gathered before the copy: afterwards the copied ids would be in the live table too, and
    // conflicts could not be told from restored rows.
    for (const QVariantMap& row : db.query(QStringLiteral("SELECT id FROM ") + w +
                                           QStringLiteral(" WHERE id IN (SELECT id FROM ") + l +
                                           QStringLiteral(") ORDER BY id")))
        taken << row.value(QStringLiteral("id")).toString();

    const QStringList defaulted = SchemaTools::copyRows(db, working, live, true);
    if (!defaulted.isEmpty()) {
        qDebug().noquote() << QStringLiteral(
                                  "Schema repair: payments without a bank or cash "
                                  "account were given ACC_CASH, ids ") +
                                  defaulted.join(QStringLiteral(", "));
    }
    // Without a conflict the working table has served its purpose. Otherwise the conflicting ids
    // go into the DELETE below as one JSON array, such as [1,4], so that a list of any length
    // needs a single parameter.
    if (taken.isEmpty()) {
        db.executeScript(QStringLiteral("DROP TABLE ") + w);
        return;
    }
    // Only the rows that are now in the live table under their own id go.
    db.execute(
        QStringLiteral("DELETE FROM ") + w + QStringLiteral(" WHERE id IN (SELECT id FROM ") + l +
            QStringLiteral(") AND id NOT IN (SELECT value FROM json_each(?))"),
        {QVariant(QString(QLatin1Char('[') + taken.join(QLatin1Char(',')) + QLatin1Char(']')))});
    qDebug().noquote() << QStringLiteral("Schema repair: ") + working +
                              QStringLiteral(" keeps rows whose id another row of ") + live +
                              QStringLiteral(" has, ids ") + taken.join(QStringLiteral(", "));
}

}  // namespace orvanta
