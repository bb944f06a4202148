// JSON text kept in the preferences or in the books, as another machine's settings file or
// company file may bring it: read through the bill series, cheque format and change-snapshot
// readers, and as a drive backup's manifest, batch file and snapshot, then written out again as
// the program writes it (the recursive steps a deep value would overflow).
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "fuzz_entry.h"
#include "services/cheques/cheque_format_store.h"
#include "services/cloud/drive_backup_file.h"
#include "services/cloud/drive_http.h"
#include "services/cloud/drive_manifest.h"
#include "services/fy/fy_change_tracker.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "utils/data_error.h"

using namespace orvanta;

namespace {
const QString kCompany = QStringLiteral("OVCOMP001");

// A preference store of the run's own (in memory when the system has /dev/shm), so nothing
// touches the real one.
PreferenceStore& prefs() {
    static QTemporaryDir root(QDir(QStringLiteral("/dev/shm")).exists()
                                  ? QStringLiteral("/dev/shm/stored_json_fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/stored_json_fuzz-XXXXXX"));
    static PreferenceStore* store = [] {
        qputenv("SystemDrive", root.filePath(QStringLiteral("drive")).toUtf8());
        qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("xdg/config")).toUtf8());
        // The readers tell of every wrongly typed member on the debug output.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return &PreferenceStore::instance();
    }();
    return *store;
}

// The path of a file holding `bytes`, as a download from the drive leaves it.
QString downloaded(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("batch_1.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    PreferenceStore& store = prefs();

    store.setString(kCompany + QStringLiteral("_bill_series"), text);
    for (const BillSeries& series : BillSeriesStore::loadAll(kCompany))
        (void)series.toJson().dump();

    store.setString(ChequeFormatStore::formatsKey(kCompany), text);
    for (const auto& entry : ChequeFormatStore::loadAll(kCompany))
        (void)entry.second.toJson().dump();

    try {
        const DriveManifest manifest = DriveManifest::fromText(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        (void)manifest.toText();
        (void)manifest.lastFullSnapshotFile();
        (void)manifest.incrementalFiles();
        const DriveManifest copy = manifest;
        FUZZ_REQUIRE(copy.json() == manifest.json());
    } catch (const DriveAccessError&) {
        // Refused in words: the run stops with its debug line.
    }

    const QString path = downloaded(data, size);
    for (const auto kind : {DriveBackupFile::Kind::batch, DriveBackupFile::Kind::snapshot}) {
        const Json file = DriveBackupFile::read(path, kind);
        FUZZ_REQUIRE(file.is_discarded() != DriveBackupFile::decodes(path, kind));
        if (file.is_discarded()) continue;
        (void)file.dump(-1, ' ', false, Json::error_handler_t::replace);
        (void)(file == Json(file));
    }

    try {
        const Json snapshot = FyChangeTracker::_decodeSnapshot(text, 2023);
        FUZZ_REQUIRE(snapshot.is_object() && snapshot["v"].is_object());
        (void)snapshot.dump();
        (void)(snapshot == Json(snapshot));
    } catch (const DataError&) {
        // Refused in words: what the change check reports.
    }
    return 0;
}
