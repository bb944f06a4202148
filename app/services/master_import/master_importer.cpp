#include "master_importer.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace orvanta {

UnitTable MasterImporter::parseUnits(const QString& text) {
    UnitTable table;
    for (const char* code : {"PCS", "KG", "GM", "LTR", "ML", "MTR", "BOX", "SET", "DOZ", "BAG"})
        table.emplace_back(QString::fromLatin1(code), QString::fromLatin1(code));
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(u',');
        if (parts.size() < 2 || parts.at(0).trimmed().isEmpty()) continue;
        const QString code = parts.at(0).trimmed().toUpper();
        const QString name = parts.at(1).trimmed();
        auto it = std::find_if(table.begin(), table.end(),
                               [&](const auto& entry) { return entry.first == code; });
        if (it == table.end())
            table.emplace_back(code, name);
        else
            it->second = name;
    }
    return table;
}

}  // namespace orvanta
