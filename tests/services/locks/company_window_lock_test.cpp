/*
 * Tests the window slots and the company locks against real helper processes, since a lock matters
 * only between processes. A helper gets a command, tries it and prints one line with the outcome;
 * reading that line is also what tells the test that the attempt is over. A helper that got a lock
 * keeps it until it is killed or released, so the tests hold on to their helpers for as long as
 * the lock is needed. The lock class keeps state for the whole process, which is reset around each
 * test.
 */
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "fakes/temp_dir.h"
#include "services/company/company_data_store.h"
#include "services/helpers/helper_process.h"
#include "services/locks/company_window_lock.h"
#include "services/paths/desktop_paths.h"

using namespace orvanta;
using test::HelperProcess;

namespace {

// temp_ is built before SetUp and destroyed after TearDown, so both resets run while the temporary
// data root still exists.
class CompanyWindowLockTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Runs before and after a test, so a lock held by this process neither reaches the test nor
    // outlives it.
    static void reset() {
        CompanyWindowLock::resetForTests();
        CompanyDataStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    static QString lockFile(const QString& name) {
        return DesktopPaths::normalDataRoot() + QStringLiteral("/.locks/") + name;
    }

    // The window slots some process holds, found with a lock probe of our own.
    static std::vector<int> heldSlots() {
        std::vector<int> held;
        for (int n = 1; n <= 4; ++n) {
            const QByteArray path =
                QFile::encodeName(lockFile(QStringLiteral("window_%1.lock").arg(n)));
            // Without O_CREAT the probe creates no lock file, and a missing one counts as not
            // held. O_CLOEXEC keeps the descriptor out of programs started later.
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            // LOCK_NB makes a held lock fail at once instead of waiting. When the probe does get
            // the lock, it gives it back straight away, or it would itself block the slot.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
                held.push_back(n);
            else
                ::flock(fd, LOCK_UN);
            ::close(fd);
        }
        return held;
    }

    test::TempDataRoot temp_;
};

using Slots = std::vector<int>;

}  // namespace

TEST_F(CompanyWindowLockTest, FourProcessesTakeTheSlotsInOrderAndAKilledOneFreesItsSlot) {
    std::vector<std::unique_ptr<HelperProcess>> windows;
    for (int i = 1; i <= 4; ++i) {
        windows.push_back(std::make_unique<HelperProcess>(QStringList{QStringLiteral("slot")}));
        ASSERT_EQ(windows.back()->readLine(), QStringLiteral("slot true"));
        // After the i-th helper the slots 1 to i must be held: for i = 3 that is {1, 2, 3}.
        Slots expected;
        for (int n = 1; n <= i; ++n) expected.push_back(n);
        EXPECT_EQ(heldSlots(), expected);
    }
    HelperProcess fifth({QStringLiteral("slot")});
    EXPECT_EQ(fifth.readLine(), QStringLiteral("slot false"));

    // The second helper holds slot 2 and is killed without a chance to clean up, so the slot can
    // only come free because the system drops the locks of a dead process. The next helper then
    // fills the gap.
    windows[1]->killHard();
    EXPECT_EQ(heldSlots(), (Slots{1, 3, 4}));
    HelperProcess next({QStringLiteral("slot")});
    EXPECT_EQ(next.readLine(), QStringLiteral("slot true"));
    EXPECT_EQ(heldSlots(), (Slots{1, 2, 3, 4}));

    // This process finds none free either; holding one, it keeps it.
    EXPECT_FALSE(CompanyWindowLock::acquireWindowSlot());
    // Killing the first helper frees slot 1, which this process takes. The second call succeeds
    // although no slot is left, so it must be answered from the slot already held.
    windows[0]->killHard();
    EXPECT_TRUE(CompanyWindowLock::acquireWindowSlot());
    EXPECT_TRUE(CompanyWindowLock::acquireWindowSlot());
    HelperProcess late({QStringLiteral("slot")});
    EXPECT_EQ(late.readLine(), QStringLiteral("slot false"));
}

TEST_F(CompanyWindowLockTest, ACompanyIsHeldByOneProcessWhateverTheCaseOfItsIdentifier) {
    auto other = std::make_unique<HelperProcess>(
        QStringList{QStringLiteral("company"), QStringLiteral("OVCOMP001")});
    ASSERT_EQ(other->readLine(), QStringLiteral("acquired true"));

    // The helper locked the upper-case spelling; the other spellings must meet the same lock.
    EXPECT_FALSE(CompanyWindowLock::acquire(QStringLiteral("ovcomp001")));
    EXPECT_TRUE(CompanyWindowLock::isOpenElsewhere(QStringLiteral("OvComp001")));
    CompanyWindowLock::release(QStringLiteral("OVCOMP001"));  // not ours: nothing happens
    CompanyWindowLock::release(QString());
    EXPECT_TRUE(CompanyWindowLock::isOpenElsewhere(QStringLiteral("OVCOMP001")));
    HelperProcess third({QStringLiteral("company"), QStringLiteral("OVComp001")});
    EXPECT_EQ(third.readLine(), QStringLiteral("acquired false"));

    // The lock must be free again after a hard kill, without any release by its holder.
    other->killHard();
    EXPECT_TRUE(CompanyWindowLock::acquire(QStringLiteral("OVCOMP001")));
    EXPECT_TRUE(CompanyWindowLock::acquire(QStringLiteral("ovcomp001")));  // already ours
    // A lock of this process does not count as elsewhere, while the helper below, asking about the
    // same company, sees it as held.
    EXPECT_FALSE(CompanyWindowLock::isOpenElsewhere(QStringLiteral("OvComp001")));
    {
        HelperProcess probe({QStringLiteral("elsewhere"), QStringLiteral("ovcomp001")});
        EXPECT_EQ(probe.readLine(), QStringLiteral("elsewhere true"));
        HelperProcess taker({QStringLiteral("company"), QStringLiteral("ovCOMP001")});
        EXPECT_EQ(taker.readLine(), QStringLiteral("acquired false"));
    }

    // One release gives up the lock, however often it was acquired.
    CompanyWindowLock::release(QStringLiteral("OvComp001"));
    HelperProcess probe({QStringLiteral("elsewhere"), QStringLiteral("OVCOMP001")});
    EXPECT_EQ(probe.readLine(), QStringLiteral("elsewhere false"));
    // The lock file stays after the release, so its presence says nothing about who holds the
    // company. A single lower-case name shows that all the spellings used above lead to one file.
    EXPECT_EQ(QDir(DesktopPaths::normalDataRoot() + QStringLiteral("/.locks"))
                  .entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("company_ovcomp001.lock")});
}

// A plain file in the place of the folder makes creating the folder fail. The data root has to be
// made first, or the blocking file could not be opened either.
TEST_F(CompanyWindowLockTest, NothingCanBeLockedWhenTheLockFolderCannotBeMade) {
    const QString locks = DesktopPaths::normalDataRoot() + QStringLiteral("/.locks");
    QDir().mkpath(DesktopPaths::normalDataRoot());
    QFile blocker(locks);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(CompanyWindowLock::acquireWindowSlot());
    EXPECT_FALSE(CompanyWindowLock::acquire(QStringLiteral("OVCOMP001")));
    // When the lock cannot be examined, the company counts as open elsewhere, the answer that
    // keeps a caller from going ahead.
    EXPECT_TRUE(CompanyWindowLock::isOpenElsewhere(QStringLiteral("OVCOMP001")));
}
