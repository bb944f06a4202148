#pragma once
// One statement run through a statement the connection keeps prepared
// (SqlStatement::KeepPrepared): for the few fixed texts every save runs again and again (its
// inserts into tables whose month totals triggers make preparing cost more than running, its
// log rows, its number and year reads). The connection keeps the 32 texts used last.
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <optional>

#include "services/db/sqlite_database.h"

namespace orvanta {

class KeptStatements {
  public:
    // As SqliteDatabase::execute: runs the statement; returns the number of rows changed.
    static int execute(SqliteDatabase& db, const QString& sql, const QVariantList& params = {}) {
        SqlStatement st(db, sql, SqlStatement::KeepPrepared{});
        st.bindAll(params);
        while (st.step()) {
        }
        return db.changes();
    }

    // As SqliteDatabase::scalar: the first column of the first row, or nullopt when there is none.
    static std::optional<QVariant> scalar(SqliteDatabase& db, const QString& sql,
                                          const QVariantList& params = {}) {
        SqlStatement st(db, sql, SqlStatement::KeepPrepared{});
        st.bindAll(params);
        if (!st.step()) return std::nullopt;
        return st.value(0);
    }
};

}  // namespace orvanta
