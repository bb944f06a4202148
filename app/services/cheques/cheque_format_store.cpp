/*
 * Keeps the cheque formats of a company as one JSON text in the preferences, beside an on/off
 * switch for cheque printing. Each change is a full cycle: read parses the stored text into a
 * list, save or remove edits that list, and _saveAll writes the whole of it back. Nothing is
 * cached between calls, so lookups parse the text again. Text that can't be parsed is copied to a
 * backup key before a save replaces it.
 */
#include "cheque_format_store.h"

#include <QtCore/QDebug>

#include "services/prefs/preference_store.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {
QString switchKey(const QString& companyId) {
    return companyId + QStringLiteral("_payment_cheque_printing");
}

// The result of one read. `text` is the raw preference, carried along so that keepUnreadable can
// copy it unchanged.
struct Stored {
    ChequeFormats formats;
    bool unreadable = false;  // text there, but no JSON object
    QString text;
};

Stored read(const QString& companyId) {
    Stored s;
    s.text = PreferenceStore::instance()
                 .getString(ChequeFormatStore::formatsKey(companyId))
                 .value_or(QString());
    // A missing preference and an empty one both mean no formats yet. `unreadable` stays false, so
    // a first save makes no backup.
    if (s.text.isEmpty()) return s;
    // Read bounded: the text may come from another machine's settings file.
    const Json doc = OutsideJson::parseOrDiscarded(s.text, OutsideJson::kMaxStoredBytes);
    // Valid JSON of another kind, such as [] or 5, is treated like text that does not parse.
    if (doc.is_discarded() || !doc.is_object()) {
        qDebug().noquote() << QStringLiteral("Cheque format: the stored formats of ") + companyId +
                                  QStringLiteral(" are not a JSON object, read as none");
        s.unreadable = true;
        return s;
    }
    for (const auto& [code, value] : doc.items()) {
        if (!value.is_object()) {
            qDebug().noquote() << QStringLiteral("Cheque format: the entry of ") +
                                      QString::fromStdString(code) +
                                      QStringLiteral(" is not an object, skipped");
            continue;
        }
        s.formats.emplace_back(QString::fromStdString(code), ChequeFormat::fromJson(value));
    }
    return s;
}

// Unreadable text is kept aside before anything is written over it.
void keepUnreadable(const QString& companyId, const Stored& s) {
    // Has to run before _saveAll, which overwrites the only other copy of the text. The backup key
    // holds one text, so a later unreadable one replaces the earlier.
    if (s.unreadable)
        PreferenceStore::instance().setString(ChequeFormatStore::backupKey(companyId), s.text);
}
}  // namespace

QString ChequeFormatStore::formatsKey(const QString& companyId) {
    return companyId + QStringLiteral("_cheque_formats");
}

QString ChequeFormatStore::backupKey(const QString& companyId) {
    return companyId + QStringLiteral("_cheque_formats_bak");
}

ChequeFormats ChequeFormatStore::loadAll(const QString& companyId) {
    try {
        // Exceptions from reading end here as an empty list, which suits callers that only display
        // or look up formats.
        return read(companyId).formats;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Cheque format: load error: ") +
                                  QString::fromUtf8(e.what());
        return {};
    }
}

std::optional<ChequeFormat> ChequeFormatStore::load(const QString& companyId,
                                                    const QString& accountCode) {
    for (const auto& [code, format] : loadAll(companyId))
        if (code == accountCode) return format;
    return std::nullopt;
}

void ChequeFormatStore::save(const QString& companyId, const QString& accountCode,
                             const ChequeFormat& format) {
    // Uses read and not loadAll: if reading throws, the exception leaves save before anything is
    // written. With loadAll's empty list, the other accounts' formats would be overwritten.
    Stored s = read(companyId);
    bool replaced = false;
    for (auto& [code, existing] : s.formats)
        if (code == accountCode) {
            // Assigning in place keeps the account's position in the stored order.
            existing = format;
            replaced = true;
        }
    if (!replaced) s.formats.emplace_back(accountCode, format);
    keepUnreadable(companyId, s);
    _saveAll(companyId, s.formats);
}

void ChequeFormatStore::remove(const QString& companyId, const QString& accountCode) {
    Stored s = read(companyId);
    const auto before = s.formats.size();
    std::erase_if(s.formats, [&](const auto& entry) { return entry.first == accountCode; });
    // With no match nothing is written. Unreadable text yields no formats, so it leaves here too
    // and stays as it was.
    if (s.formats.size() == before) return;
    keepUnreadable(companyId, s);
    _saveAll(companyId, s.formats);
}

void ChequeFormatStore::_saveAll(const QString& companyId, const ChequeFormats& formats) {
    Json doc = Json::object();
    for (const auto& [code, format] : formats) doc[code.toStdString()] = format.toJson();
    PreferenceStore::instance().setString(formatsKey(companyId),
                                          QString::fromStdString(doc.dump()));
}

bool ChequeFormatStore::isEnabled(const QString& companyId) {
    return isEnabled(PreferenceStore::instance(), companyId);
}

bool ChequeFormatStore::isEnabled(const PreferenceStore& prefs, const QString& companyId) {
    // An unset switch counts as on, so a company that never touched it has cheque printing
    // enabled.
    return prefs.getBool(switchKey(companyId)).value_or(true);
}

void ChequeFormatStore::setEnabled(const QString& companyId, bool enabled) {
    setEnabled(PreferenceStore::instance(), companyId, enabled);
}

void ChequeFormatStore::setEnabled(PreferenceStore& prefs, const QString& companyId, bool enabled) {
    prefs.setBool(switchKey(companyId), enabled);
}

}  // namespace orvanta
