#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>

#include "company_test_env.h"
#include "services/helpers/helper_process.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;
using test::CompanyTestEnv;

namespace {
QString settingsText(CompanyTestEnv& env, const QString& id) {
    return QString::fromUtf8(CompanyTestEnv::read(env.file(id, u"settings.json"_s)));
}
}  // namespace

TEST(CompanyDataStore, NextCompanyIdTakesTheFirstFreeNumber) {
    struct Case {
        QStringList withDb;
        QStringList withoutDb;
        const char* expected;
    };
    QStringList upTo999;
    for (int n = 1; n <= 999; ++n)
        upTo999 << u"OVCOMP"_s + QString::number(n).rightJustified(3, u'0');
    const Case cases[] = {
        {{}, {}, "OVCOMP001"},
        {{u"OVCOMP001"_s, u"OVCOMP003"_s}, {}, "OVCOMP002"},
        {{u"OVCOMP001"_s, u"OVCOMP003"_s, u"ovcomp002"_s}, {}, "OVCOMP004"},
        {upTo999, {}, "OVCOMP1000"},
        {{u"OVCOMP002"_s}, {u"OVCOMP001"_s}, "OVCOMP001"},
    };
    for (const Case& c : cases) {
        CompanyTestEnv env;
        for (const QString& id : c.withDb)
            CompanyTestEnv::write(CompanyDataStore::dbPath(id), QByteArray());
        for (const QString& id : c.withoutDb) QDir().mkpath(CompanyDataStore::folderPath(id));
        EXPECT_EQ(CompanyDataStore::nextCompanyId(), QString::fromLatin1(c.expected));
        if (c.withDb.size() == 3) {
            EXPECT_EQ(CompanyDataStore::folderIds(),
                      (QStringList{u"OVCOMP001"_s, u"ovcomp002"_s, u"OVCOMP003"_s}));
        }
    }
}

// The file is a contract byte for byte: member order, one-space indent, sorted fields, the
// "saved_at" form, no line feed at the end; keys of OVCOMP001_OLD stay out of OVCOMP001's file.
TEST(CompanyDataStore, SettingsFileMatchesTheGoldenFile) {
    CompanyTestEnv env;
    env.makeCompany(u"OVCOMP001"_s, u"OVCOMP001"_s);
    env.makeCompany(u"OVCOMP001_OLD"_s, u"OVCOMP001_OLD"_s);
    PreferenceStore& prefs = env.prefs();
    prefs.setString(u"OVCOMP001_name"_s, u"शर्मा \"Traders\""_s);
    prefs.setBool(u"OVCOMP001_app_generated"_s, true);
    prefs.setInt(u"OVCOMP001_sales_starting_number"_s, 1500);
    prefs.setDouble(u"OVCOMP001_rate"_s, 12.5);
    prefs.setDouble(u"OVCOMP001_whole"_s, 3.0);
    prefs.setStringList(u"OVCOMP001_tags"_s, {u"a"_s, u"b"_s});
    prefs.setStringList(u"OVCOMP001_empty_list"_s, {});
    prefs.setString(u"OVCOMP001_Zone"_s, u"N"_s);
    prefs.setString(u"OVCOMP001_OLD_name"_s, u"Old books"_s);
    prefs.setString(u"OVCOMP0011_name"_s, u"not ours either"_s);
    Clock::setFixed(QDateTime(QDate(2025, 4, 1), QTime(9, 30, 15, 123), QTimeZone::utc()));

    EXPECT_EQ(
        CompanyDataStore::_prefKeys(u"OVCOMP001"_s, prefs, CompanyDataStore::folderIds()).size(),
        8);
    CompanyDataStore::flush(u"OVCOMP001"_s);

    const QByteArray golden =
        CompanyTestEnv::read(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                             u"/tests/fixtures/company/settings_golden.json"_s);
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(CompanyTestEnv::read(env.file(u"OVCOMP001"_s, u"settings.json"_s)), golden);
    EXPECT_EQ(prefs.getString(u"company_settings_stamp.OVCOMP001"_s),
              u"2025-04-01T09:30:15.123Z"_s);
    // Only the company asked for was written.
    EXPECT_FALSE(QFileInfo::exists(env.file(u"OVCOMP001_OLD"_s, u"settings.json"_s)));

    // Nothing changed: the file is left as it is, even at a later time.
    Clock::setFixed(QDateTime(QDate(2025, 4, 2), QTime(8, 0), QTimeZone::utc()));
    CompanyDataStore::flush();
    EXPECT_EQ(CompanyTestEnv::read(env.file(u"OVCOMP001"_s, u"settings.json"_s)), golden);
    EXPECT_EQ(env.settings(u"OVCOMP001_OLD"_s)["prefs"].dump(), R"({"name":"Old books"})");
}

// A file that cannot be read, is no object, holds no preferences or nests too deep to read
// safely says nothing about them: the preferences stay and the file is written from them.
TEST(CompanyDataStore, UnusableSettingsFileIsRewrittenFromThePreferences) {
    const QByteArray files[] = {
        "{ not json",
        "[1, 2]",
        R"({"company_id": "OVCOMP001", "saved_at": "x"})",
        R"({"company_id": "OVCOMP001", "saved_at": "x", "prefs": {}})",
        R"({"company_id": "OVCOMP001", "saved_at": "x", "prefs": "name"})",
        // A list of 100,000 nested lists: turning it into text would overflow the stack.
        R"({"company_id": "OVCOMP001", "saved_at": "x", "prefs": {"name": [)" +
            QByteArray(100000, '[') + QByteArray(100000, ']') + "]}}",
    };
    for (const QByteArray& bytes : files) {
        CompanyTestEnv env;
        env.makeCompany(u"OVCOMP001"_s, u"OVCOMP001"_s, u"From the database"_s);
        env.prefs().setString(u"OVCOMP001_name"_s, u"Kept"_s);
        CompanyTestEnv::write(env.file(u"OVCOMP001"_s, u"settings.json"_s), bytes);

        EXPECT_EQ(env.list(), QStringList{u"OVCOMP001"_s}) << bytes.left(80).constData();
        EXPECT_EQ(env.prefs().getString(u"OVCOMP001_name"_s), u"Kept"_s);
        const Json written = env.settings(u"OVCOMP001"_s);
        EXPECT_EQ(written["company_id"], "OVCOMP001");
        EXPECT_EQ(written["prefs"].dump(), R"({"name":"Kept"})") << bytes.left(80).constData();
        EXPECT_EQ(env.prefs().getString(u"company_settings_stamp.OVCOMP001"_s),
                  QString::fromStdString(written["saved_at"].get<std::string>()));
    }
}

TEST(CompanyDataStore, ListingSeedsRepairsAndDropsOnlyNeverSavedEmptyFolders) {
    CompanyTestEnv env;
    // Seeded from its row: no preference keys and no file yet.
    env.makeCompany(u"OVCOMP001"_s, u"OVCOMP001"_s, u"Seeded Traders"_s);
    // Never saved: no row, no file, no keys, nothing else in the folder.
    env.makeCompany(u"OVCOMP002"_s);
    // Never saved, but the folder holds a backup: left alone and off the list.
    env.makeCompany(u"OVCOMP003"_s);
    CompanyTestEnv::write(env.file(u"OVCOMP003"_s, u"backup_before_fy_delete_2024.db"_s), "x");
    // A copied folder: database and settings file of OVCOMP001.
    env.makeCompany(u"OVCOMP004"_s, u"OVCOMP001"_s, u"Copy"_s);
    CompanyTestEnv::write(env.file(u"OVCOMP004"_s, u"settings.json"_s),
                          R"({"company_id": "OVCOMP001", "saved_at": "2024-01-01T00:00:00.000Z",
                              "prefs": {"flag": false, "l": ["1", "b"], "n": 7, "name": "Copy"}})");
    // Not a company.
    QDir().mkpath(CompanyDataStore::folderPath(u"OVCOMP005"_s));

    EXPECT_EQ(env.list(), (QStringList{u"OVCOMP001"_s, u"OVCOMP004"_s}));
    PreferenceStore& prefs = env.prefs();

    EXPECT_EQ(prefs.getString(u"OVCOMP001_name"_s), u"Seeded Traders"_s);
    EXPECT_EQ(prefs.getString(u"OVCOMP001_pan"_s), u"AAAPA1234A"_s);
    EXPECT_FALSE(prefs.contains(u"OVCOMP001_tan"_s));  // empty in the row
    EXPECT_EQ(env.settings(u"OVCOMP001"_s)["prefs"].dump(),
              R"({"name":"Seeded Traders","pan":"AAAPA1234A"})");

    EXPECT_FALSE(QFileInfo::exists(CompanyDataStore::folderPath(u"OVCOMP002"_s)));
    EXPECT_TRUE(QFileInfo::exists(env.file(u"OVCOMP003"_s, u"company.db"_s)));
    EXPECT_TRUE(QFileInfo::exists(env.file(u"OVCOMP003"_s, u"backup_before_fy_delete_2024.db"_s)));

    // The copy now names its own folder, in the database and in the file, which keeps its
    // "saved_at".
    EXPECT_EQ(env.open(u"OVCOMP004"_s)->scalar(u"SELECT id FROM companies"_s)->toString(),
              u"OVCOMP004"_s);
    const Json copy = env.settings(u"OVCOMP004"_s);
    EXPECT_EQ(copy["company_id"], "OVCOMP004");
    EXPECT_EQ(copy["saved_at"], "2024-01-01T00:00:00.000Z");
    EXPECT_EQ(prefs.getString(u"company_settings_stamp.OVCOMP004"_s),
              u"2024-01-01T00:00:00.000Z"_s);
    EXPECT_EQ(prefs.getInt(u"OVCOMP004_n"_s), 7);
    EXPECT_EQ(prefs.getBool(u"OVCOMP004_flag"_s), false);
    EXPECT_EQ(prefs.getStringList(u"OVCOMP004_l"_s), (QStringList{u"1"_s, u"b"_s}));

    // Deleting a company takes its folder and stamp, not its keys.
    CompanyDataStore::deleteCompany(u"OVCOMP001"_s);
    EXPECT_FALSE(QFileInfo::exists(CompanyDataStore::folderPath(u"OVCOMP001"_s)));
    EXPECT_FALSE(prefs.contains(u"company_settings_stamp.OVCOMP001"_s));
    EXPECT_TRUE(prefs.contains(u"OVCOMP001_name"_s));

    // A never-saved company open in another window is listed without being touched.
    env.makeCompany(u"OVCOMP006"_s);
    test::HelperProcess other({u"company"_s, u"OVCOMP006"_s});
    ASSERT_EQ(other.readLine(), u"acquired true"_s);
    EXPECT_EQ(env.list(), (QStringList{u"OVCOMP004"_s, u"OVCOMP006"_s}));
    EXPECT_TRUE(QFileInfo::exists(env.file(u"OVCOMP006"_s, u"company.db"_s)));
}

TEST(CompanyDataStore, LogoStaysInTheFolderAndIsAdoptedAgainAfterACopy) {
    CompanyTestEnv env;
    env.makeCompany(u"OVCOMP001"_s, u"OVCOMP001"_s);
    PreferenceStore& prefs = env.prefs();
    const QString outside = QDir::cleanPath(CompanyDataStore::root() + u"/../photo.svg"_s);
    CompanyTestEnv::write(outside, "<svg/>");

    // A chosen image is copied in as logo.png (svg is no logo extension); the old logo goes.
    CompanyTestEnv::write(env.file(u"OVCOMP001"_s, u"Logo.JPG"_s), "old");
    const QString adopted = CompanyDataStore::adoptLogo(u"OVCOMP001"_s, outside);
    EXPECT_EQ(adopted, QFileInfo(env.file(u"OVCOMP001"_s, u"logo.png"_s)).absoluteFilePath());
    EXPECT_EQ(CompanyTestEnv::read(adopted), "<svg/>");
    EXPECT_FALSE(QFileInfo::exists(env.file(u"OVCOMP001"_s, u"Logo.JPG"_s)));
    // Already in the folder, or missing: the path comes back unchanged.
    EXPECT_EQ(CompanyDataStore::adoptLogo(u"OVCOMP001"_s, adopted), adopted);
    EXPECT_EQ(CompanyDataStore::adoptLogo(u"OVCOMP001"_s, u"/no/such.png"_s), u"/no/such.png"_s);

    // The preference names a file elsewhere: the listing adopts it into the folder.
    QFile::remove(adopted);
    CompanyTestEnv::write(env.file(u"OVCOMP001"_s, u"logo.tiff"_s), "not a logo");
    prefs.setString(u"OVCOMP001_logo_path"_s, outside);
    env.list();
    EXPECT_EQ(prefs.getString(u"OVCOMP001_logo_path"_s), adopted);
    EXPECT_TRUE(QFileInfo::exists(adopted));

    // The folder copied as OVCOMP002: its file names OVCOMP001's logo, its own copy wins.
    QDir().mkpath(CompanyDataStore::folderPath(u"OVCOMP002"_s));
    for (const QString& name : {u"company.db"_s, u"settings.json"_s, u"logo.png"_s})
        QFile::copy(env.file(u"OVCOMP001"_s, name), env.file(u"OVCOMP002"_s, name));
    env.list();
    const QString copiedLogo =
        QFileInfo(env.file(u"OVCOMP002"_s, u"logo.png"_s)).absoluteFilePath();
    EXPECT_EQ(prefs.getString(u"OVCOMP002_logo_path"_s), copiedLogo);
    EXPECT_EQ(QString::fromStdString(
                  env.settings(u"OVCOMP002"_s)["prefs"]["logo_path"].get<std::string>()),
              copiedLogo);

    // A preference naming a missing file, with no logo in the folder, goes.
    QFile::remove(copiedLogo);
    prefs.setString(u"OVCOMP002_logo_path"_s, u"/gone/logo.png"_s);
    env.list();
    EXPECT_FALSE(prefs.contains(u"OVCOMP002_logo_path"_s));
}

// Two windows on one preference file: a window does not overwrite a file that the other wrote
// since its own last read or write, and its next listing imports only that file.
TEST(CompanyDataStore, StampRuleAcrossTwoWindows) {
    CompanyTestEnv env;
    PreferenceStore& prefs = env.prefs();
    for (const QString& id : {u"OVCOMP001"_s, u"OVCOMP002"_s}) {
        env.makeCompany(id, id);
        prefs.setString(id + u"_name"_s, id + u" here"_s);
        prefs.setString(id + u"_old"_s, u"x"_s);
    }
    env.list();
    const QByteArray second = CompanyTestEnv::read(env.file(u"OVCOMP002"_s, u"settings.json"_s));

    {
        test::HelperProcess other({u"edit"_s, u"OVCOMP001"_s, u"name"_s, u"There"_s, u"old"_s});
        EXPECT_TRUE(other.readLine().startsWith(u"saved_at "_s));
        ASSERT_TRUE(other.finishedCleanly());
    }
    const QString written = settingsText(env, u"OVCOMP001"_s);
    EXPECT_TRUE(written.contains(u"There"_s));

    // This window still holds the old values and stamps: a flush leaves the other's file.
    prefs.setString(u"OVCOMP002_extra"_s, u"mine"_s);
    CompanyDataStore::flush(QString(), &prefs);
    EXPECT_EQ(settingsText(env, u"OVCOMP001"_s), written);
    EXPECT_NE(CompanyTestEnv::read(env.file(u"OVCOMP002"_s, u"settings.json"_s)), second);

    // The listing imports the changed file only: OVCOMP002 keeps its own new key.
    env.list();
    EXPECT_EQ(prefs.getString(u"OVCOMP001_name"_s), u"There"_s);
    EXPECT_FALSE(prefs.contains(u"OVCOMP001_old"_s));
    EXPECT_EQ(settingsText(env, u"OVCOMP001"_s), written);
    EXPECT_EQ(prefs.getString(u"OVCOMP002_extra"_s), u"mine"_s);
    EXPECT_TRUE(settingsText(env, u"OVCOMP002"_s).contains(u"mine"_s));
}
