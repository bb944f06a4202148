#pragma once
// Small pieces shared by the CompanyDataStore sources.
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QString>

#include <exception>
#include <optional>

#include "utils/data_error.h"
#include "utils/json.h"

namespace orvanta::company_detail {

inline void debugLine(const QString& text) {
    qDebug().noquote() << text;
}

inline QString fromStd(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string toStd(const QString& s) {
    return s.toStdString();
}

// A member as text: a text as it is, a missing or null member as the empty text, anything else
// as its compact JSON.
inline QString memberText(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return QString();
    if (it->is_string()) return fromStd(it->get<std::string>());
    return fromStd(it->dump());
}

// A member that is a text; nothing for any other kind.
inline std::optional<QString> memberString(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return fromStd(it->get<std::string>());
}

// The database file and the files SQLite keeps beside it.
inline bool isDatabaseFile(const QString& name) {
    return name == QLatin1String("company.db") || name == QLatin1String("company.db-wal") ||
           name == QLatin1String("company.db-shm") || name == QLatin1String("company.db-journal");
}

inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

}  // namespace orvanta::company_detail
