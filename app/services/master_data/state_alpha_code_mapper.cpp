#include "state_alpha_code_mapper.h"

#include <QtCore/QStringList>

#include "services/master_data/app_data_store.h"

namespace orvanta {

namespace {
bool isTwoLetterCode(const QString& code) {
    if (code.size() != 2) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return false;
    return true;
}
}  // namespace

StateAlphaCodeMapper& StateAlphaCodeMapper::instance() {
    static StateAlphaCodeMapper mapper;
    return mapper;
}

void StateAlphaCodeMapper::resetForTests() {
    instance().table_.reset();
}

QString StateAlphaCodeMapper::_normalize(const QString& name) {
    const QString lower = name.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) out += c;
    return out;
}

std::map<QString, QString> StateAlphaCodeMapper::_load() {
    std::map<QString, QString> table;
    const auto bytes = AppDataStore::readDataFile(QStringLiteral("state_master.csv"));
    if (!bytes) return table;
    QString text = QString::fromUtf8(*bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        // No quoting: a comma inside quotes splits the field like any other.
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 3) continue;
        const QString code = fields.at(2).trimmed().toUpper();
        if (!isTwoLetterCode(code)) continue;
        table[_normalize(fields.at(1))] = code;
    }
    return table;
}

std::optional<QString> StateAlphaCodeMapper::getAlphaCode(const QString& name) {
    if (name.trimmed().isEmpty()) return std::nullopt;
    if (!table_) table_ = _load();
    const auto it = table_->find(_normalize(name));
    if (it == table_->end()) return std::nullopt;
    return it->second;
}

}  // namespace orvanta
