/*
 * Builds the create schema once in a throwaway in-memory database and reads its tables, columns
 * and indexes back from sqlite_master, so the SQL to create them comes from SQLite itself. Lookups
 * then search that list by exact name, and a missing object is created in a target database by
 * running its stored SQL there. The target is only queried for the name first; an existing object
 * is never compared or altered.
 */
#include "services/db/schema_catalogue.h"

#include "utils/data_error.h"
#include "services/db/company_schema.h"
#include "services/db/hsn_master_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/voucher_schema.h"

namespace orvanta {

bool schemaObjectExists(SqliteDatabase& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), {name})
        .has_value();
}

const SchemaCatalogue& SchemaCatalogue::current() {
    // The static local runs this lambda once; if it throws, nothing is kept and the next call
    // builds again.
    static const SchemaCatalogue catalogue = [] {
        // The tables and indexes of the create schema, without its HSN/SAC rows.
        SqliteDatabase db(QStringLiteral(":memory:"));
        for (const QString& name : CompanySchema::statementNames())
            db.executeScript(CompanySchema::statement(name));
        VoucherSchema::create(db);
        HsnMasterHelper::createHsnTable(db);
        return read(db);
    }();
    return catalogue;
}

SchemaCatalogue SchemaCatalogue::read(SqliteDatabase& db) {
    SchemaCatalogue catalogue;
    // The escape makes the underscore literal; unescaped it would match any character, so a table
    // named sqlite2 would be dropped too.
    const auto rows = db.query(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table', 'index') "
        "AND name NOT LIKE 'sqlite~_%' ESCAPE '~' ORDER BY rowid"));
    for (const QVariantMap& row : rows) {
        CatalogueObject object;
        object.type = row.value(QStringLiteral("type")).toString();
        object.name = row.value(QStringLiteral("name")).toString();
        object.tableName = row.value(QStringLiteral("tbl_name")).toString();
        object.sql = row.value(QStringLiteral("sql")).toString();
        if (object.type == QLatin1String("table")) {
            SqlStatement st(db, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk "
                                               "FROM pragma_table_info(?) ORDER BY cid"));
            st.bind(1, object.name);
            while (st.step()) {
                // pk is the 1-based place in the primary key, 0 outside it: PRIMARY KEY (a, b)
                // gives 1 and 2.
                object.columns.push_back({st.text(0), st.text(1), st.int64(2) != 0, st.value(3),
                                          static_cast<int>(st.int64(4))});
            }
        }
        catalogue.objects_.push_back(std::move(object));
    }
    return catalogue;
}

const CatalogueObject* SchemaCatalogue::find(const QString& name) const {
    for (const CatalogueObject& object : objects_) {
        if (object.name == name) return &object;
    }
    return nullptr;
}

const CatalogueObject& SchemaCatalogue::require(const QString& name) const {
    const CatalogueObject* object = find(name);
    if (!object) throw DataError(QStringLiteral("The schema has no object ") + name);
    return *object;
}

bool SchemaCatalogue::createIfMissing(SqliteDatabase& db, const QString& name) const {
    const CatalogueObject& object = require(name);
    if (schemaObjectExists(db, name)) return false;
    // A table's SQL doesn't include its separate indexes; each needs its own call, after the table
    // exists.
    db.executeScript(object.sql);
    return true;
}

}  // namespace orvanta
