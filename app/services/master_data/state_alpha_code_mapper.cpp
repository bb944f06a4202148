/*
 * Looks up a state's two-letter code by a normalised form of its name. The table's keys and the
 * names asked for both go through _normalize, so spelling differences in case, spaces and
 * punctuation do not matter. getAlphaCode fills table_ through _load at the first lookup that
 * needs it, and _load and parse share the line reader _read. They differ on a bad line: parse lets
 * the DataError out, _load keeps the lines read before it.
 */
#include "state_alpha_code_mapper.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

#include "utils/data_error.h"
#include "services/master_data/app_data_store.h"

namespace orvanta {

namespace {
// Expects capitals, so _read upper-cases the cell first: "mh" passes as "MH", while "27" or "M1"
// does not.
bool isTwoLetterCode(const QString& code) {
    if (code.size() != 2) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return false;
    return true;
}

// Devanagari (Hindi) and Gurmukhi (Punjabi): state names may be written in either.
bool isIndicScript(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0900 && u <= 0x097F) || (u >= 0x0A00 && u <= 0x0A7F);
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
    for (const QChar c : lower) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            out += c;
        } else if (isIndicScript(c) && (c.isLetter() || c.isMark())) {
            out += c;
        }
    }
    return out;
}

// Fills the caller's table instead of returning one, so that the entries made before a throw
// survive in _load.
void StateAlphaCodeMapper::_read(const QString& text, std::map<QString, QString>& table) {
    QString body = text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // The pair goes first: replacing single carriage returns first would make two line ends of
    // each pair and put the line numbers in the error message out.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = body.split(QLatin1Char('\n'));
    // The first line is the heading; its width is the width of every line.
    const qsizetype width = lines.isEmpty() ? 0 : lines.front().split(QLatin1Char(',')).size();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty()) continue;
        // No quoting: a comma inside quotes splits the field like any other.
        const QStringList fields = line.split(QLatin1Char(','));
        // The width < 3 test refuses even lines that match a narrow heading, since fields.at(2)
        // below needs a third cell.
        if (fields.size() != width || width < 3)
            throw DataError(QStringLiteral("state_master.csv line %1: %2 cells where the "
                                           "heading has %3")
                                .arg(i + 1)
                                .arg(fields.size())
                                .arg(width));
        const QString code = fields.at(2).trimmed().toUpper();
        if (!isTwoLetterCode(code)) continue;
        // A name with no letters left after normalising would match every such name.
        const QString key = _normalize(fields.at(1));
        if (key.isEmpty()) continue;
        table[key] = code;
    }
}

std::map<QString, QString> StateAlphaCodeMapper::parse(const QString& text) {
    std::map<QString, QString> table;
    _read(text, table);
    return table;
}

std::map<QString, QString> StateAlphaCodeMapper::_load() {
    std::map<QString, QString> table;
    const auto bytes = AppDataStore::readDataFile(QStringLiteral("state_master.csv"));
    // The empty table is still stored by getAlphaCode, so an unreadable file is not tried again
    // until resetForTests().
    if (!bytes) return table;
    try {
        _read(QString::fromUtf8(*bytes), table);
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("StateAlphaCodeMapper: ") + e.message();
    }
    return table;
}

std::optional<QString> StateAlphaCodeMapper::getAlphaCode(const QString& name) {
    if (name.trimmed().isEmpty()) return std::nullopt;
    const QString key = _normalize(name);
    if (key.isEmpty()) return std::nullopt;
    // Tests whether a table is set, not whether it has entries; a mapper constructed with an empty
    // table therefore never reads the file.
    if (!table_) table_ = _load();
    const auto it = table_->find(key);
    if (it == table_->end()) return std::nullopt;
    return it->second;
}

}  // namespace orvanta
