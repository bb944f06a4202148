// A company's settings.json as another machine may have written it: read through the data
// store's own reader from a company folder, then converted as the import converts it.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "fuzz_entry.h"
#include "services/company/company_data_store.h"
#include "services/paths/desktop_paths.h"

using namespace orvanta;

namespace {
const QString kCompany = QStringLiteral("OVCOMP001");

// A data root of the run's own, so nothing touches the real one.
QString settingsFile() {
    static QTemporaryDir root;
    static const QString path = [] {
        qputenv("SystemDrive", root.filePath(QStringLiteral("drive")).toUtf8());
        qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("xdg/config")).toUtf8());
        const QString folder = CompanyDataStore::folderPath(kCompany);
        QDir().mkpath(folder);
        return QDir(folder).filePath(QStringLiteral("settings.json"));
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QFile f(settingsFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    const auto settings = CompanyDataStore::_readSettings(kCompany);
    if (!settings) return 0;
    // The import's conversions: texts of list elements and the compact "prefs" text.
    for (const auto& [name, value] : settings->at("prefs").items()) {
        if (value.is_array())
            for (const auto& element : value) (void)element.dump();
    }
    (void)settings->at("prefs").dump();
    return 0;
}
