/*
 * Builds ALTER TABLE and INSERT ... SELECT statements from table and column names that are known
 * only at run time. Names cannot be bound as parameters, so those passed in are quoted with
 * quoteIdentifier. No method here opens a transaction; a caller that chains them, as a table
 * rebuild does, must supply the savepoint.
 */
#include "services/db/schema_tools.h"

#include "utils/data_error.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

// Switches PRAGMA legacy_alter_table on for its life and restores the earlier setting after.
class LegacyAlterScope {
public:
    explicit LegacyAlterScope(SqliteDatabase& db) : db_(db) {
        was_ = db_.scalar(QStringLiteral("PRAGMA legacy_alter_table")).value_or(0).toInt() != 0;
        // If the setting was already on, neither constructor nor destructor changes it, so in
        // nested scopes only the outermost one switches it off.
        if (!was_) db_.executeScript(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    }
    ~LegacyAlterScope() {
        if (was_ || !db_.isOpen()) return;
        // An exception leaving a destructor would end the program, so a failure here is swallowed.
        try {
            db_.executeScript(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        } catch (...) {
        }
    }
    LegacyAlterScope(const LegacyAlterScope&) = delete;
    LegacyAlterScope& operator=(const LegacyAlterScope&) = delete;

private:
    SqliteDatabase& db_;
    bool was_ = false;
};

const QString kBankColumn = QStringLiteral("bank_cash_account_code");

}  // namespace

void SchemaTools::addColumnIfMissing(SqliteDatabase& db, const QString& table,
                                     const QString& column, const QString& definition) {
    // Makes the call repeatable, since adding a column twice is an error. A missing table yields
    // no columns, so the ALTER below runs and raises.
    if (db.tableColumns(table).contains(column)) return;
    db.executeScript(QStringLiteral("ALTER TABLE ") + quoteIdentifier(table) +
                     QStringLiteral(" ADD COLUMN ") + quoteIdentifier(column) +
                     QLatin1Char(' ') + definition);
}

void SchemaTools::renameTable(SqliteDatabase& db, const QString& from, const QString& to) {
    LegacyAlterScope legacy(db);
    db.executeScript(QStringLiteral("ALTER TABLE ") + quoteIdentifier(from) +
                     QStringLiteral(" RENAME TO ") + quoteIdentifier(to));
}

QStringList SchemaTools::copyRows(SqliteDatabase& db, const QString& from, const QString& to,
                                  bool onlyMissingIds) {
    const QStringList source = db.tableColumns(from);
    const QStringList target = db.tableColumns(to);
    const bool payments = to == QLatin1String("payment_voucher_master") && target.contains(kBankColumn);

    QStringList names;
    QStringList values;
    for (const QString& column : target) {
        // Added further down with an expression as its value; taking it here too would list it
        // twice.
        if (payments && column == kBankColumn) continue;
        // A target column that the source lacks is left out of the INSERT and takes its default.
        if (!source.contains(column)) continue;
        names << quoteIdentifier(column);
        values << quoteIdentifier(column);
    }
    QString where;
    if (onlyMissingIds) {
        where = QStringLiteral(" WHERE id NOT IN (SELECT id FROM ") + quoteIdentifier(to) +
                QLatin1Char(')');
    }

    QStringList defaulted;
    QVariantList params;
    if (payments) {
        names << quoteIdentifier(kBankColumn);
        if (source.contains(kBankColumn)) {
            // NULLIF turns '' into NULL and COALESCE turns NULL into the bound code: 'A1' stays
            // 'A1', while '' and NULL become ACC_CASH.
            values << QStringLiteral("COALESCE(NULLIF(bank_cash_account_code, ''), ?)");
            const QString blank = (where.isEmpty() ? QStringLiteral(" WHERE ")
                                                   : where + QStringLiteral(" AND ")) +
                                  QStringLiteral("(bank_cash_account_code IS NULL OR "
                                                 "bank_cash_account_code = '')");
            // Collected before the INSERT: with onlyMissingIds, the same condition would find none
            // of these rows once they were copied.
            for (const QVariantMap& row : db.query(QStringLiteral("SELECT id FROM ") +
                                                   quoteIdentifier(from) + blank +
                                                   QStringLiteral(" ORDER BY id")))
                defaulted << row.value(QStringLiteral("id")).toString();
        } else {
            // Without the source column each copied row gets the code, so all their ids are
            // reported.
            values << QStringLiteral("?");
            for (const QVariantMap& row : db.query(QStringLiteral("SELECT id FROM ") +
                                                   quoteIdentifier(from) + where +
                                                   QStringLiteral(" ORDER BY id")))
                defaulted << row.value(QStringLiteral("id")).toString();
        }
        // Either branch above put exactly one placeholder into values, so one parameter fits both.
        params << QStringLiteral("ACC_CASH");
    }
    if (names.isEmpty())
        throw DataError(QStringLiteral("No column of ") + from + QStringLiteral(" fits ") + to);
    db.execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(to) + QStringLiteral(" (") +
                   names.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                   values.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                   quoteIdentifier(from) + where,
               params);
    return defaulted;
}

}  // namespace orvanta
