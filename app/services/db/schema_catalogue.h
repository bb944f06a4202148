#pragma once
// The catalogue of a new (version-40) company database: every table and index with the SQL
// that creates it, and every column with its type, NOT NULL flag and default. It is read once
// per process from a database built in memory by the create schema, so that upgrades and
// repairs create exactly what a new database has.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <vector>

namespace orvanta {

class SqliteDatabase;

struct CatalogueColumn {
    QString name;
    QString type;
    bool notNull = false;
    QVariant defaultSql;  // the DEFAULT clause's SQL text as stored; invalid when none
    int primaryKeyIndex = 0;
};

struct CatalogueObject {
    QString type;  // "table" or "index"
    QString name;
    QString tableName;
    QString sql;
    std::vector<CatalogueColumn> columns;  // tables only
};

class SchemaCatalogue {
public:
    // The catalogue of the create schema, built on first use. RAISES DataError.
    static const SchemaCatalogue& current();
    // Reads the catalogue of any open database (tables and indexes with their SQL, SQLite's
    // own objects left out), in creation order.
    static SchemaCatalogue read(SqliteDatabase& db);

    const std::vector<CatalogueObject>& objects() const { return objects_; }
    // The object of that name, or nullptr.
    const CatalogueObject* find(const QString& name) const;
    // RAISES DataError when the create schema has no such object.
    const CatalogueObject& require(const QString& name) const;
    // Creates the table or index in `db` with the create schema's SQL unless `db` has an
    // object of that name. Returns true when it created it. RAISES DataError.
    bool createIfMissing(SqliteDatabase& db, const QString& name) const;

private:
    std::vector<CatalogueObject> objects_;
};

// True when the database has a table or index of that name.
bool schemaObjectExists(SqliteDatabase& db, const QString& name);

}  // namespace orvanta
