#pragma once
// A company of a test's own beside an empty process: the process's data root, a folder that must
// stay empty, and a company database with a preference file in a folder of the test's own,
// handed to a state through OwnSources.
#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "fakes/item_bill_books.h"
#include "fakes/sample_company.h"
#include "fakes/temp_dir.h"
#include "services/db/database_helper.h"

namespace orvanta::test {

// Every file below `root`, hidden ones too.
inline QStringList filesUnder(const QString& root) {
    QStringList written;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        written << it.next();
    return written;
}

struct OwnCompany {
    OwnCompany() {
        EXPECT_TRUE(own.isValid());
        db = DatabaseHelper::instance().openDatabase(own.filePath(QStringLiteral("company.db")));
        sources = std::make_unique<OwnSources>(db, own.filePath(QStringLiteral("preferences.db")));
    }
    // Nothing of the process was used: no company selected or open, no file under its root.
    void expectProcessUntouched() const {
        EXPECT_TRUE(DatabaseHelper::instance().selectedCompany().isEmpty());
        EXPECT_FALSE(DatabaseHelper::instance().isCompanyOpen(kCo));
        EXPECT_EQ(filesUnder(processRoot.path()), QStringList());
    }
    const TempDataRoot processRoot;
    QTemporaryDir own;
    std::shared_ptr<SqliteDatabase> db;
    std::unique_ptr<OwnSources> sources;
};

}  // namespace orvanta::test
