/*
 * Writes a database out as text so that two of them can be compared as strings. The catalogue is
 * read first, in a fixed order, and gives the list of tables; each table's rows then follow, one
 * line per row.
 */
#include "db_dump.h"

#include "services/db/sqlite_database.h"

using namespace Qt::Literals::StringLiterals;

namespace orvanta::test {

namespace {

QString valueText(SqlStatement& row, int i) {
    const QVariant v = row.value(i);
    if (!v.isValid()) return u"NULL"_s;
    switch (v.typeId()) {
        case QMetaType::LongLong: return u"i:"_s + QString::number(v.toLongLong());
        // Seventeen significant digits tell any two different doubles apart, so a tiny change in
        // an amount shows in the dump.
        case QMetaType::Double: return u"r:"_s + QString::number(v.toDouble(), 'g', 17);
        case QMetaType::QByteArray: return u"b:"_s + QString::fromLatin1(v.toByteArray().toHex());
        // Quotes are doubled as in SQL, so a text holding a quote and a comma cannot look like two
        // values.
        default: return u"t:'"_s + v.toString().replace(u"'"_s, u"''"_s) + u"'"_s;
    }
}

}  // namespace

QString dumpDatabase(SqliteDatabase& db) {
    QString out = u"user_version "_s + QString::number(db.userVersion()) + u"\n"_s;
    QStringList tables;
    for (const QVariantMap& entry :
         db.query(u"SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"_s)) {
        out += entry.value(u"type"_s).toString() + u" "_s + entry.value(u"name"_s).toString() +
               u": "_s + entry.value(u"sql"_s).toString() + u"\n"_s;
        if (entry.value(u"type"_s).toString() == u"table"_s)
            tables << entry.value(u"name"_s).toString();
    }
    for (const QString& table : tables) {
        out += u"-- "_s + table + u"\n"_s;
        // A table declared WITHOUT ROWID has no such column and sorting by it would be an error;
        // its rows are left in the order the database gives them.
        const bool withoutRowid =
            db.scalar(u"SELECT sql LIKE '%WITHOUT ROWID%' FROM sqlite_master WHERE name = ?"_s,
                      {table})
                ->toBool();
        SqlStatement rows(db, u"SELECT * FROM "_s + quoteIdentifier(table) +
                                  (withoutRowid ? QString() : u" ORDER BY rowid"_s));
        while (rows.step()) {
            QStringList values;
            for (int i = 0; i < rows.columnCount(); ++i) values << valueText(rows, i);
            out += values.join(u", "_s) + u"\n"_s;
        }
    }
    return out;
}

}  // namespace orvanta::test
