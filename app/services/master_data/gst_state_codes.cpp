/*
 * Translates between GST state codes, state names and GSTINs. Code to name uses the fixed table
 * below, while name to code reads "state_master.csv" through AppDataStore, so a refreshed file can
 * change the second direction but not the first. Nothing is cached.
 */
#include "gst_state_codes.h"

#include <QtCore/QStringList>

#include <array>
#include <utility>

#include "services/master_data/app_data_store.h"
#include "services/master_data/state_alpha_code_mapper.h"

namespace orvanta {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 36> kStates = {{
    {"01", "Jammu & Kashmir"},
    {"02", "Himachal Pradesh"},
    {"03", "Punjab"},
    {"04", "Chandigarh"},
    {"05", "Uttarakhand"},
    {"06", "Haryana"},
    {"07", "Delhi"},
    {"08", "Rajasthan"},
    {"09", "Uttar Pradesh"},
    {"10", "Bihar"},
    {"11", "Sikkim"},
    {"12", "Arunachal Pradesh"},
    {"13", "Nagaland"},
    {"14", "Manipur"},
    {"15", "Mizoram"},
    {"16", "Tripura"},
    {"17", "Meghalaya"},
    {"18", "Assam"},
    {"19", "West Bengal"},
    {"20", "Jharkhand"},
    {"21", "Odisha"},
    {"22", "Chhattisgarh"},
    {"23", "Madhya Pradesh"},
    {"24", "Gujarat"},
    {"26", "Dadra & Nagar Haveli and Daman & Diu"},
    {"27", "Maharashtra"},
    {"29", "Karnataka"},
    {"30", "Goa"},
    {"31", "Lakshadweep"},
    {"32", "Kerala"},
    {"33", "Tamil Nadu"},
    {"34", "Puducherry"},
    {"35", "Andaman & Nicobar Islands"},
    {"36", "Telangana"},
    {"37", "Andhra Pradesh"},
    {"38", "Ladakh"},
}};

// QChar::isDigit() also accepts decimal digits of other scripts; the bound of 128 leaves just
// ASCII 0 to 9.
bool isTwoDigits(const QString& code) {
    return code.size() == 2 && code.at(0).isDigit() && code.at(1).isDigit() &&
           code.at(0).unicode() < 128 && code.at(1).unicode() < 128;
}

}  // namespace

std::optional<QString> GstStateCodes::nameOf(const QString& code) {
    // The match is exact, so a caller trims first: "03" finds Punjab, while "3" or " 03" finds
    // nothing.
    for (const auto& [c, name] : kStates)
        if (code == QLatin1String(c)) return QString::fromUtf8(name);
    return std::nullopt;
}

QString GstStateCodes::labelOf(const QString& code) {
    const auto name = nameOf(code);
    if (!name) return {};
    return *name + QStringLiteral(" (") + code + QLatin1Char(')');
}

QString GstStateCodes::codeOfGstin(const QString& gstin) {
    const QString trimmed = gstin.trimmed();
    // The two characters are not checked against the table: " 03ABC" gives "03" and "XY1" gives
    // "XY", for which labelOf() then returns an empty text.
    return trimmed.size() < 2 ? QString() : trimmed.left(2);
}

std::optional<QString> GstStateCodes::codeOfStateName(const QString& name) {
    const QString key = StateAlphaCodeMapper::_normalize(name);
    // An empty key must stop here, or it would match a row whose name cell is blank.
    if (key.isEmpty()) return std::nullopt;
    const auto bytes = AppDataStore::readDataFile(QStringLiteral("state_master.csv"));
    if (!bytes) return std::nullopt;
    QString text = QString::fromUtf8(*bytes);
    // CRLF becomes two line feeds, and the empty line between them falls to the field-count test
    // below. A lone CR ends a row too.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::optional<QString> found;
    // The heading line is skipped; a later line of the same name wins, as in the code mapper.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char(','));
        if (fields.size() < 2) continue;
        QString code = fields.at(0).trimmed();
        if (code.startsWith(QChar(0xFEFF))) code.remove(0, 1);
        // Codes are not padded: a row that writes "7" instead of "07" is passed over.
        if (!isTwoDigits(code)) continue;
        if (StateAlphaCodeMapper::_normalize(fields.at(1)) == key) found = code;
    }
    return found;
}

}  // namespace orvanta
