#include "app_strings.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

#include <array>
#include <functional>
#include <string_view>

#include "language/app_language_notifier.h"
#include "language/string_table_file.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

using Texts = std::array<QString, kAppLanguageCount>;

// The table's key hashes and compares its UTF-16 data with the standard library. Through Qt 6.4's
// own string hash a lookup ran about six times slower here, the time lost in stalls on the vector
// instructions right after the hash (key comparison, copy of the returned text);
// app_strings_bench measures it.
struct TableKey {
    QString text;
    std::u16string_view view() const noexcept {
        return {reinterpret_cast<const char16_t*>(text.constData()),
                static_cast<size_t>(text.size())};
    }
    friend bool operator==(const TableKey& a, const TableKey& b) noexcept {
        return a.view() == b.view();
    }
};
size_t qHash(const TableKey& key, size_t seed) noexcept {
    return std::hash<std::u16string_view>{}(key.view()) ^ seed;
}

const QHash<TableKey, Texts>& table() {
    static const QHash<TableKey, Texts> rows = [] {
        QHash<TableKey, Texts> out;
        try {
            const auto parsed = StringTableFile::readCompiledIn();
            out.reserve(static_cast<qsizetype>(parsed.size()));
            for (const auto& row : parsed) out.insert(TableKey{row.key}, row.texts);
        } catch (const DataError& e) {
            // Lookups never fail: without a table every key shows as itself.
            qWarning().noquote() << QStringLiteral("AppStrings error: ") + e.message();
        }
        return out;
    }();
    return rows;
}

}  // namespace

QString AppStrings::get(const QString& key, AppLanguage language) {
    const auto& rows = table();
    const auto it = rows.constFind(TableKey{key});
    if (it == rows.cend()) return key;
    const int index = static_cast<int>(language);
    if (index > 0 && index < kAppLanguageCount && !(*it)[index].isEmpty()) return (*it)[index];
    const QString& english = (*it)[static_cast<int>(AppLanguage::english)];
    return english.isEmpty() ? key : english;
}

QString AppStrings::of(const QString& key) {
    return get(key, appLanguageNotifier().value());
}

QString AppStrings::template_(const QString& key, const Values& values) {
    QString text = of(key);
    for (const auto& [name, value] : values)
        text.replace(QString(QLatin1Char('{') % name % QLatin1Char('}')), value);
    return text;
}

}  // namespace orvanta
