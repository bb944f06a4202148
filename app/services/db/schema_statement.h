#pragma once
// One named CREATE statement of the company schema, and the names of a list of them.
#include <QtCore/QStringList>

#include <span>

namespace orvanta {

struct SchemaStatement {
    const char* name;  // the table or index it creates
    const char* sql;
};

inline QStringList schemaStatementNames(std::span<const SchemaStatement> statements) {
    QStringList names;
    for (const auto& s : statements) names << QString::fromUtf8(s.name);
    return names;
}

}  // namespace orvanta
