/*
 * Keeps the bill series of a company as a JSON list in one preference and handles what hangs on
 * their ids: new numbers, logo files and the bills that name them. Every change loads the whole
 * list, alters the copy and writes it all back, so changes for one company must not overlap. newId
 * and prefilled store nothing: an id is taken only once the series is saved. The overloads without
 * a PreferenceStore pass the shared instance to the others.
 */
#include "bill_series_store.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <algorithm>

#include "services/company/company_data_store.h"
#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

// Counting ids and checking them share this one pattern, so both agree on what a series id is. It
// is built once, on first use.
const QRegularExpression& idPattern() {
    static const QRegularExpression pattern(QStringLiteral("^S([0-9]+)$"));
    return pattern;
}

// Returns 0 both for an id of another form and for digits too large for qint64, so neither raises
// the highest number in newId.
qint64 numberOfId(const QString& id) {
    const auto match = idPattern().match(id);
    if (!match.hasMatch()) return 0;
    bool ok = false;
    const qint64 n = match.captured(1).toLongLong(&ok);
    return ok ? n : 0;
}

// Compares the cleaned texts only, without looking at the disk: "a/./b" equals "a/b", but a link
// and its target differ. Windows paths that differ only in case count as the same.
bool samePath(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
#else
    return QDir::cleanPath(a) == QDir::cleanPath(b);
#endif
}

}  // namespace

QString BillSeriesStore::_key(const QString& companyId) {
    return companyId + QStringLiteral("_bill_series");
}

bool BillSeriesStore::isValidId(const QString& seriesId) {
    return idPattern().match(seriesId).hasMatch();
}

std::vector<BillSeries> BillSeriesStore::loadAll(const QString& companyId) {
    return loadAll(PreferenceStore::instance(), companyId);
}

std::vector<BillSeries> BillSeriesStore::loadAll(const PreferenceStore& prefs,
                                                 const QString& companyId) {
    const QString text = prefs.getString(_key(companyId)).value_or(QString());
    if (text.isEmpty()) return {};
    // From a preference another machine's settings file may have filled: read bounded, so that
    // no deep value reaches the recursive steps of the series (their texts are dumped).
    const Json doc = OutsideJson::parseOrDiscarded(text, OutsideJson::kMaxStoredBytes);
    if (!doc.is_array()) return {};
    std::vector<BillSeries> list;
    for (const Json& element : doc)
        if (element.is_object()) list.push_back(BillSeries::fromJson(element));
    return list;
}

void BillSeriesStore::_saveAll(PreferenceStore& prefs, const QString& companyId,
                               const std::vector<BillSeries>& list) {
    // Starting from an array makes an empty list "[]"; a default Json would be written as "null".
    Json doc = Json::array();
    for (const BillSeries& s : list) doc.push_back(s.toJson());
    prefs.setString(_key(companyId), QString::fromStdString(doc.dump()));
}

void BillSeriesStore::save(const QString& companyId, const BillSeries& series) {
    save(PreferenceStore::instance(), companyId, series);
}

void BillSeriesStore::save(PreferenceStore& prefs, const QString& companyId,
                           const BillSeries& series) {
    // What loadAll skips is not in this list, so elements that are no objects, and keys BillSeries
    // does not know, are gone from the preference after the write.
    std::vector<BillSeries> list = loadAll(prefs, companyId);
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const BillSeries& s) { return s.id == series.id; });
    if (it != list.end()) {
        *it = series;
    } else {
        list.push_back(series);
    }
    _saveAll(prefs, companyId, list);
}

void BillSeriesStore::delete_(const QString& companyId, const QString& seriesId) {
    delete_(PreferenceStore::instance(), companyId, seriesId);
}

void BillSeriesStore::delete_(PreferenceStore& prefs, const QString& companyId,
                              const QString& seriesId) {
    std::vector<BillSeries> list = loadAll(prefs, companyId);
    // Matching is by exact id, and the list is written back even when nothing matched.
    std::erase_if(list, [&](const BillSeries& s) { return s.id == seriesId; });
    _saveAll(prefs, companyId, list);
}

// Gaps are not filled: S2 and S5 give S6, and an empty list gives S2. The highest number does come
// back once its series is deleted: with S2 and S3, deleting S3 makes the next id S3 again, and
// older bills may still carry that id in their snapshot.
QString BillSeriesStore::newId(const std::vector<BillSeries>& list) {
    qint64 highest = 0;
    for (const BillSeries& s : list) highest = std::max(highest, numberOfId(s.id));
    return QStringLiteral("S") + QString::number(std::max<qint64>(highest + 1, 2));
}

BillSeries BillSeriesStore::prefilled(const QString& companyId, const QString& seriesId) {
    return prefilled(PreferenceStore::instance(), companyId, seriesId);
}

BillSeries BillSeriesStore::prefilled(const PreferenceStore& prefs, const QString& companyId,
                                      const QString& seriesId) {
    // The profile keys are not the JSON keys of a series: bank_name fills bankName, ifsc_code
    // ifsc, branch_address branch and bill_terms terms. An absent preference gives an empty text.
    // The values are copied, so a later change of the profile leaves a saved series as it was.
    const auto text = [&](const char* key) {
        return prefs.getString(companyId + QLatin1Char('_') + QString::fromLatin1(key))
            .value_or(QString());
    };
    BillSeries s;
    s.id = seriesId;
    s.street = text("street");
    s.area = text("area");
    s.district = text("district");
    s.pincode = text("pincode");
    s.mobile = text("mobile");
    s.email = text("email");
    s.bankName = text("bank_name");
    s.accountNo = text("account_no");
    s.ifsc = text("ifsc_code");
    s.branch = text("branch_address");
    s.terms = text("bill_terms");
    s.isJobWorker = prefs.getBool(companyId + QStringLiteral("_is_job_worker")).value_or(false);
    return s;
}

QString BillSeriesStore::adoptLogo(const QString& companyId, const QString& seriesId,
                                   const QString& pickedPath) {
    const QFileInfo picked(pickedPath);
    // The id becomes part of a file name below, so its form is checked before any path is built
    // from it.
    if (!isValidId(seriesId) || !picked.isFile()) return pickedPath;
    try {
        const QString folder = CompanyDataStore::folderPath(companyId);
        const QString fileName = picked.fileName();
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        // "Logo.PNG" gives ".png", "a.tar.gz" gives ".gz" and "logo" gives ".png". The target name
        // hangs on id and extension, so a second .png replaces the first, while a .jpg gets a file
        // of its own.
        const QString ext = dot >= 0 ? fileName.mid(dot).toLower() : QStringLiteral(".png");
        const QString target = QDir(folder).filePath(QStringLiteral("series_") + seriesId +
                                                     QStringLiteral("_logo") + ext);
        // The picked file may be the adopted logo itself, as when a series is saved again
        // unchanged; there is nothing to copy then.
        if (samePath(picked.absoluteFilePath(), target)) return target;
        if (!QDir().mkpath(folder)) return pickedPath;
        QFile source(pickedPath);
        if (!source.open(QIODevice::ReadOnly)) return pickedPath;
        const QByteArray bytes = source.readAll();
        // Written beside the target and renamed into place, so an older logo is replaced whole.
        QSaveFile out(target);
        // The order matters: commit() runs only after every byte was accepted. On an earlier
        // return the QSaveFile is destroyed uncommitted, which drops its temporary file and leaves
        // an existing logo untouched.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return pickedPath;
        return target;
    } catch (const std::exception&) {
        return pickedPath;
    }
}

bool BillSeriesStore::isUsed(SqliteDatabase& db, const QString& companyId,
                             const QString& seriesId) {
    if (!isValidId(seriesId)) throw DataError(QStringLiteral("Not a bill series id: ") + seriesId);
    // A snapshot that is no JSON names no series (json_extract would fail on it).
    return db
        .scalar(QStringLiteral("SELECT id FROM invoice_master WHERE company_id = ? AND "
                               "CASE WHEN json_valid(company_snapshot_json) "
                               "THEN json_extract(company_snapshot_json, '$.seriesId') END = ? "
                               "LIMIT 1"),
                {companyId, seriesId})
        .has_value();
}

QString BillSeriesStore::idOfSnapshot(const QString& snapshot) {
    if (snapshot.isEmpty()) return {};
    // The snapshot may come from another machine's file: bounded before anything dumps it.
    Json doc;
    // A snapshot the bounded reader refuses counts as naming no series; the error does not reach
    // the caller.
    try {
        doc = OutsideJson::parse(snapshot.toUtf8(), 1 << 20);
    } catch (const OutsideJsonError&) {
        return {};
    }
    if (!doc.is_object()) return {};
    const auto it = doc.find("seriesId");
    if (it == doc.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // A seriesId of 7 comes back as "7", so the result need not have the form of a series id;
    // isValidId tells.
    return QString::fromStdString(it->dump());
}

}  // namespace orvanta
