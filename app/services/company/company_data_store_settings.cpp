/*
 * Keeps a company's preferences in step with the settings.json in its folder. Preferences live
 * under keys of the form companyId_field, and _prefKeys decides which of them belong to the
 * company, for _export and _import alike. _export writes them as JSON when they differ from the
 * file; _import replaces them with the file's content. A write or an import records the file's
 * saved_at as a stamp in the preferences. _seedPrefsFromDb fills them from the `companies` row
 * instead.
 */
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimeZone>

#include <algorithm>

#include "company_data_store.h"
#include "company_data_store_detail.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "utils/clock.h"
#include "utils/outside_json.h"

namespace orvanta {

using namespace company_detail;

namespace {
const QString kSettingsFile = QStringLiteral("settings.json");

// Preference field <- `companies` column, in the order they are seeded.
constexpr std::pair<const char*, const char*> kProfileFields[] = {
    {"name", "name"},
    {"gstin", "gstin"},
    {"pan", "pan"},
    {"mobile", "mobile"},
    {"email", "email"},
    {"pincode", "pincode"},
    {"street", "street"},
    {"area", "area"},
    {"district", "district"},
    {"state", "state"},
    {"msme", "msme_reg_no"},
    {"proprietor_name", "proprietor_name"},
    {"father_name", "father_name"},
    {"proprietor_address", "proprietor_address"},
    {"upi_id", "upi_id"},
    {"bill_terms", "bill_terms"},
    {"financial_year", "financial_year"},
    {"tan", "tan_no"},
};

// The branches match the kinds _import reads back. Int and LongLong both become a 64-bit integer;
// a type without a branch, such as a date, is stored as its text.
Json toJson(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::LongLong:
        case QMetaType::Int:
            return static_cast<std::int64_t>(value.toLongLong());
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QStringList: {
            Json list = Json::array();
            for (const QString& s : value.toStringList()) list.push_back(toStd(s));
            return list;
        }
        default:
            return toStd(value.toString());
    }
}

// A preference list holds texts, so an element of another kind is kept as its JSON text: 5 becomes
// "5" and true becomes "true".
QString elementText(const Json& element) {
    return element.is_string() ? fromStd(element.get<std::string>()) : fromStd(element.dump());
}

// A company's settings are a few kilobytes; far more is not a settings file.
constexpr std::size_t kMaxSettingsBytes = 8 * 1024 * 1024;

QString settingsPath(const QString& companyId) {
    return QDir(CompanyDataStore::folderPath(companyId)).filePath(kSettingsFile);
}
}  // namespace

// The stamp holds the saved_at of the settings.json last written or imported for the company.
QString CompanyDataStore::_stampKey(const QString& companyId) {
    return QStringLiteral("company_settings_stamp.") + companyId;
}

// Converted to UTC first, since the pattern appends Z as a literal: 10:00 at +05:30 is written as
// 04:30:00.000Z.
QString CompanyDataStore::_savedAtText(const QDateTime& moment) {
    // The clock keeps milliseconds, so the optional microsecond digits never apply.
    return moment.toTimeZone(QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QStringList CompanyDataStore::_prefKeys(const QString& companyId, const PreferenceStore& prefs,
                                        const QStringList& allIds) {
    const QString prefix = companyId + QLatin1Char('_');
    QStringList nested;  // other companies whose identifier begins with this one's prefix
    // With ids "a" and "a_b", the key "a_b_name" starts with "a_" but belongs to "a_b", so it is
    // skipped below, while "a_name" is kept. If allIds left out "a_b", its keys would pass for
    // those of "a" and _import would remove them.
    for (const QString& other : allIds) {
        if (other != companyId && other.startsWith(prefix)) nested << other + QLatin1Char('_');
    }
    QStringList keys;
    for (const QString& key : prefs.keys()) {
        if (!key.startsWith(prefix)) continue;
        if (std::any_of(nested.begin(), nested.end(),
                        [&](const QString& p) { return key.startsWith(p); }))
            continue;
        keys << key;
    }
    return keys;
}

// A missing, unreadable, oversized or malformed file gives nullopt, as does one without
// preferences. A returned value has a non-empty "prefs" object, which lets _export call
// at("prefs") without a check.
std::optional<Json> CompanyDataStore::_readSettings(const QString& companyId) {
    QFile file(settingsPath(companyId));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The file may come from another machine: bounded before it is read whole, and parsed
    // with the limits of outside JSON.
    if (file.size() > qint64(kMaxSettingsBytes)) {
        qDebug().noquote() << QStringLiteral("CompanyDataStore: settings.json of ") + companyId +
                                  QStringLiteral(" refused: larger than %1 bytes")
                                      .arg(qulonglong(kMaxSettingsBytes));
        return std::nullopt;
    }
    Json settings;
    try {
        settings = OutsideJson::parse(file.readAll(), kMaxSettingsBytes);
    } catch (const OutsideJsonError& e) {
        qDebug().noquote() << QStringLiteral("CompanyDataStore: settings.json of ") + companyId +
                                  QStringLiteral(" refused: ") + e.message();
        return std::nullopt;
    }
    if (!settings.is_object()) return std::nullopt;
    // A file without preferences would wipe the company's keys on import; it says nothing.
    const auto prefs = settings.find("prefs");
    if (prefs == settings.end() || !prefs->is_object() || prefs->empty()) return std::nullopt;
    return settings;
}

void CompanyDataStore::_import(const QString& companyId, PreferenceStore& prefs,
                               const QStringList& allIds, const Json& settings) {
    // Removed first, so that a preference absent from the file does not survive the import.
    for (const QString& key : _prefKeys(companyId, prefs, allIds)) prefs.remove(key);
    Json prefsObject = Json::object();
    if (const auto it = settings.find("prefs"); it != settings.end() && it->is_object())
        prefsObject = *it;
    // Names in the file carry no company id: "gstin" becomes "c1_gstin" for company c1. A null or
    // a nested object matches no branch and sets nothing.
    for (const auto& [name, value] : prefsObject.items()) {
        const QString key = companyId + QLatin1Char('_') + fromStd(name);
        if (value.is_boolean()) {
            prefs.setBool(key, value.get<bool>());
        } else if (value.is_number_integer()) {
            prefs.setInt(key, value.get<std::int64_t>());
        } else if (value.is_number_float()) {
            prefs.setDouble(key, value.get<double>());
        } else if (value.is_string()) {
            prefs.setString(key, fromStd(value.get<std::string>()));
        } else if (value.is_array()) {
            QStringList list;
            for (const Json& element : value) list << elementText(element);
            prefs.setStringList(key, list);
        }
    }
    const QString savedAt = memberText(settings, "saved_at");
    // A file carrying another company's id is rewritten under this one with the same saved_at, and
    // _writeSettings sets the stamp. A matching file needs the stamp alone.
    if (memberString(settings, "company_id") == companyId)
        prefs.setString(_stampKey(companyId), savedAt);
    else
        _writeSettings(companyId, prefs, prefsObject, savedAt);
}

void CompanyDataStore::_export(const QString& companyId, PreferenceStore& prefs,
                               const QStringList& allIds) {
    QStringList keys = _prefKeys(companyId, prefs, allIds);
    std::sort(keys.begin(), keys.end());
    // The 1 is the underscore: for company "c1" the length is 3, and "c1_gstin" gives "gstin".
    const qsizetype prefixLength = companyId.size() + 1;
    Json prefsObject = Json::object();
    for (const QString& key : keys)
        prefsObject[toStd(key.mid(prefixLength))] = toJson(prefs.get(key));
    // With nothing to export, an existing file stays as it is.
    if (prefsObject.empty()) return;

    // Unchanged preferences under the same id skip the write, so saved_at and the stamp stay put.
    // A file _readSettings refuses counts as different and is overwritten.
    if (const std::optional<Json> current = _readSettings(companyId)) {
        if (memberString(*current, "company_id") == companyId &&
            current->at("prefs").dump() == prefsObject.dump())
            return;
    }
    _writeSettings(companyId, prefs, prefsObject, _savedAtText(Clock::now()));
}

void CompanyDataStore::_writeSettings(const QString& companyId, PreferenceStore& prefs,
                                      const Json& prefsObject, const QString& savedAt) {
    const QString folder = folderPath(companyId);
    if (!QDir(folder).exists())
        throw DataError(QStringLiteral("The company folder is missing: ") + folder);
    Json settings = Json::object();
    settings["company_id"] = toStd(companyId);
    settings["saved_at"] = toStd(savedAt);
    settings["prefs"] = prefsObject;
    const std::string text = settings.dump(1);

    // QSaveFile writes to a temporary file and replaces settings.json at commit(), so a failed or
    // short write leaves the old one in place.
    QSaveFile file(QDir(folder).filePath(kSettingsFile));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw DataError(QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") +
                        file.errorString());
    // Set after the commit, so a failed write leaves the stamp unchanged.
    prefs.setString(_stampKey(companyId), savedAt);
}

// A coroutine that takes references: companyId and prefs must outlive the returned task. A company
// without a row changes nothing.
QCoro::Task<void> CompanyDataStore::_seedPrefsFromDb(const QString& companyId,
                                                     PreferenceStore& prefs) {
    DatabaseHelper& helper = DatabaseHelper::instance();
    const std::optional<QVariantMap> row =
        co_await helper.runWithCompany(companyId, [&]() -> QCoro::Task<std::optional<QVariantMap>> {
            co_return helper.getCompany(companyId);
        });
    if (!row) co_return;
    for (const auto& [field, column] : kProfileFields) {
        const QString value = row->value(QString::fromLatin1(column)).toString();
        // An empty column is passed over, so it does not blank a preference already set. For
        // company c1, a value in msme_reg_no goes to "c1_msme".
        if (!value.isEmpty())
            prefs.setString(companyId + QLatin1Char('_') + QString::fromLatin1(field), value);
    }
}

}  // namespace orvanta
