/*
 * Tests the preference store on a real file under a temporary root: values keep their types over a
 * reopen, stores opened on the same file keep separate views, and four processes write at once.
 * The store is reached through the process-wide instance() or as separate PreferenceStore objects,
 * which play the part of windows. A store shows the file as it was when opened or reloaded, plus
 * its own writes, so the tests open a new one to see what really reached the disk.
 */
#include <gtest/gtest.h>
#include <QtCore/QDir>

#include <limits>
#include <memory>
#include <vector>

#include "fakes/temp_dir.h"
#include "services/helpers/helper_process.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"

using namespace orvanta;
using test::HelperProcess;

namespace {

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        // Comes before the first instance() because the store's file lies in the system folder, as
        // the first test checks.
        DesktopPaths::init();
    }
    void TearDown() override { reset(); }
    // Also run by TearDown, while temp_ is still alive.
    static void reset() {
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    test::TempDataRoot temp_;
};

}  // namespace

TEST_F(PreferenceStoreTest, ValuesKeepTheirTypesAcrossAReopen) {
    {
        // The block ends this reference before the reset, so the checks after it go through a
        // newly obtained instance.
        PreferenceStore& prefs = PreferenceStore::instance();
        EXPECT_EQ(QFileInfo(prefs.filePath()).absolutePath(), DesktopPaths::systemFolder());
        prefs.setBool(QStringLiteral("b"), false);
        // The lowest 64-bit value would be lost in a 32-bit column or conversion.
        prefs.setInt(QStringLiteral("i"), std::numeric_limits<qint64>::min());
        // 0.1 has no exact binary form and is compared with ==, so a text form with too few digits
        // would fail.
        prefs.setDouble(QStringLiteral("d"), 0.1);
        prefs.setString(QStringLiteral("s"), QStringLiteral("ਪੰਜਾਬੀ 'x'"));
        // A comma inside an item and an empty last item rule out storing a list as text joined by
        // commas.
        prefs.setStringList(QStringLiteral("l"), {QStringLiteral("a,b"), QString()});
        prefs.setStringList(QStringLiteral("empty"), {});
        prefs.set(QStringLiteral("v"), QVariant(7));
        prefs.setString(QStringLiteral("gone"), QStringLiteral("x"));
        prefs.remove(QStringLiteral("gone"));
    }
    PreferenceStore::resetForTests();
    const PreferenceStore& prefs = PreferenceStore::instance();
    // The getters return an optional: a stored false must come back as false and not as nullopt,
    // which stands for a missing value. The same goes for the empty list below.
    EXPECT_EQ(prefs.getBool(QStringLiteral("b")), false);
    EXPECT_EQ(prefs.getInt(QStringLiteral("i")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(prefs.getDouble(QStringLiteral("d")), 0.1);
    EXPECT_EQ(prefs.getString(QStringLiteral("s")), QStringLiteral("ਪੰਜਾਬੀ 'x'"));
    EXPECT_EQ(prefs.getStringList(QStringLiteral("l")),
              (QStringList{QStringLiteral("a,b"), QString()}));
    EXPECT_EQ(prefs.getStringList(QStringLiteral("empty")), QStringList());
    EXPECT_EQ(prefs.getInt(QStringLiteral("v")), 7);
    EXPECT_FALSE(prefs.contains(QStringLiteral("gone")));
    // A value is read only as the type it was written with.
    EXPECT_EQ(prefs.getInt(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(prefs.getString(QStringLiteral("i")), std::nullopt);
}

TEST_F(PreferenceStoreTest, EachWindowKeepsItsOwnViewAndWritesOnlyItsOwnKeys) {
    const QString file = PreferenceStore::instance().filePath();
    PreferenceStore first(file);
    PreferenceStore second(file);
    // Both stores write the same key, so the file can keep just one of the two ids while each view
    // keeps its own.
    ActiveCompany::setId(QStringLiteral("OVCOMP001"), first);
    ActiveCompany::setId(QStringLiteral("OVCOMP002"), second);
    first.setString(QStringLiteral("only_first"), QStringLiteral("1"));

    // Each window sees the company it opened; the other's write does not reach its view.
    EXPECT_EQ(ActiveCompany::id(first), QStringLiteral("OVCOMP001"));
    EXPECT_EQ(ActiveCompany::id(second), QStringLiteral("OVCOMP002"));
    EXPECT_FALSE(second.contains(QStringLiteral("only_first")));
    // This view does not know only_first. If the store wrote its whole view back instead of the
    // one key, that entry would vanish from the file, which the store opened next would show.
    second.setString(QStringLiteral("only_second"), QStringLiteral("2"));

    PreferenceStore later(file);
    EXPECT_TRUE(later.contains(QStringLiteral("only_first")));
    EXPECT_TRUE(later.contains(QStringLiteral("only_second")));
    second.reload();
    EXPECT_TRUE(second.contains(QStringLiteral("only_first")));

    ActiveCompany::clear(first);
    EXPECT_EQ(ActiveCompany::id(first), QString());
    // An empty id that is stored counts as no company, just like a cleared one.
    first.setString(QString::fromLatin1(ActiveCompany::kIdKey), QString());
    EXPECT_EQ(ActiveCompany::id(first), QString());
}

// Four windows opening a store that does not exist yet and writing at once: no write waits
// out the busy time-out and fails, and every key comes back with its type.
TEST_F(PreferenceStoreTest, FourProcessesWritingAtOnceOnAFreshFileKeepAllTheirKeys) {
    // A multiple of five, so each process writes 300 keys of each of the five types.
    constexpr int kCount = 1500;
    const QStringList prefixes = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("d")};
    // Creating the file is part of the race, so nothing may have opened the store before the
    // helpers do.
    ASSERT_FALSE(QFileInfo::exists(
        QDir(DesktopPaths::systemFolder()).filePath(QString::fromLatin1(PreferenceStore::kFileName))));
    std::vector<std::unique_ptr<HelperProcess>> windows;
    for (const QString& prefix : prefixes)
        windows.push_back(std::make_unique<HelperProcess>(
            QStringList{QStringLiteral("prefs"), prefix, QString::number(kCount)}));
    // The signal goes out once all four processes have been created, so that their writes overlap.
    for (auto& w : windows) w->write("go\n");
    // 6,000 durable commits between them: on a loaded machine that takes minutes, not seconds.
    for (auto& w : windows) {
        // The wait is up to 300,000 ms, five minutes, for each process.
        EXPECT_EQ(w->readLine(300000), QStringLiteral("done"));
        ASSERT_TRUE(w->finishedCleanly());
    }

    // First opened here, after the helpers have ended, so its view holds what all of them wrote.
    const PreferenceStore& prefs = PreferenceStore::instance();
    // Exactly 4 x 1,500 = 6,000 keys: none lost and none extra.
    EXPECT_EQ(prefs.keys().size(), prefixes.size() * kCount);
    for (const QString& prefix : prefixes) {
        for (int i = 0; i < kCount; ++i) {
            const QString key = prefix + QLatin1Char('_') + QString::number(i);
            SCOPED_TRACE(key.toStdString());
            // Must follow the same pattern as the helper's writes. For example, 5 gives the bool
            // false, 10 the bool true, 7 the double 7.25 and 8 the text "v8".
            switch (i % 5) {
                case 0:
                    EXPECT_EQ(prefs.getBool(key), i % 2 == 0);
                    break;
                case 1:
                    EXPECT_EQ(prefs.getInt(key), i);
                    break;
                case 2:
                    EXPECT_EQ(prefs.getDouble(key), i + 0.25);
                    break;
                case 3:
                    EXPECT_EQ(prefs.getString(key), QStringLiteral("v") + QString::number(i));
                    break;
                default:
                    EXPECT_EQ(prefs.getStringList(key),
                              (QStringList{QStringLiteral("a"), QString::number(i)}));
            }
        }
    }
}
