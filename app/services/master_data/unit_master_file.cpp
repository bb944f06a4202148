#include "unit_master_file.h"

#include <QtCore/QStringList>

#include "utils/data_error.h"

namespace orvanta {

UnitTable UnitMasterFile::read(const QString& text) {
    UnitTable lines;
    const QStringList all = text.split(u'\n');
    for (qsizetype i = 1; i < all.size(); ++i) {
        if (all.at(i).trimmed().isEmpty()) continue;
        // No quoting in this file: a comma inside a name would shift it, so the line is refused.
        const QStringList parts = all.at(i).split(u',');
        if (parts.size() != 2)
            throw DataError(QStringLiteral("unit_master.csv line %1: %2 cells where a unit has 2")
                                .arg(i + 1)
                                .arg(parts.size()));
        if (parts.at(0).trimmed().isEmpty()) continue;
        lines.emplace_back(parts.at(0).trimmed().toUpper(), parts.at(1).trimmed());
    }
    return lines;
}

}  // namespace orvanta
