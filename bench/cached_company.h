#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include "ledger_books_generator.h"
#include "services/company/company_data_store.h"

namespace orvanta {

// Keeps everything the program's open touches inside `home` (the process's home and data
// folders point there) and makes the company's own file a link to the cached generated books
// named `name`, so that the program's books — the selected company's database — read them.
inline void linkCachedBooksAsCompany(const QString& home, const QString& name,
                                     const QString& companyId, LedgerBooksOptions options = {}) {
    for (const char* variable :
         {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.toLocal8Bit());
    const QString path = LedgerBooksGenerator::cachedBooks(QStringLiteral(ORVANTA_BENCH_CACHE_DIR),
                                                           name, companyId, options);
    const QString own = CompanyDataStore::dbPath(companyId);
    QDir().mkpath(QFileInfo(own).absolutePath());
    QFile::link(path, own);
}

}  // namespace orvanta
