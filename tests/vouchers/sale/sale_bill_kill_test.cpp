// A sale bill survives its window being killed the moment the save reported success, and a
// window killed inside the save's transaction leaves nothing of the bill behind.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <signal.h>

#include <chrono>
#include <optional>
#include <random>

#include "fakes/sample_company.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "fakes/utf8_text.h"

using namespace orvanta;

namespace {

using orvanta::test::kCo;

class SaleBillKill : public ::testing::Test {
  protected:
    void SetUp() override {
        PreferenceStore::instance().setString(kCo + s("_name"), s("Orvanta Traders"));
        PreferenceStore::instance().setString(kCo + s("_gstin"), s("03AAACO1234A1Z5"));
        DatabaseHelper::instance().selectCompany(kCo);
        auto db = DatabaseHelper::instance().database();
        path_ = db->path();
        // The children's party: a customer of Delhi.
        db->execute(s("INSERT OR IGNORE INTO ledgers (company_id, account_code, name_en, name_hi, "
                      "group_code, gstin) VALUES (?, 'PARTY1', 'Sharma Stores', 'Sharma Stores', "
                      "'GRP_SUNDRY_DEBTORS', '07BBBCP5678B1Z2')"),
                    {kCo});
        db.reset();
        DatabaseHelper::instance().releaseCompany(kCo);
    }

    // Runs the child until it prints a line, then kills it as a crash would.
    QString runAndKill(const char* mode) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR"))
                        .filePath(s("tests/orvanta_sale_bill_child")),
                    {s(mode), kCo});
        EXPECT_TRUE(child.waitForStarted(10000));
        while (!child.canReadLine())
            if (!child.waitForReadyRead(30000)) break;
        const QString line = QString::fromUtf8(child.readLine()).trimmed();
        // Only a running child is killed: a pid of 0 would name this whole process group.
        const qint64 pid = child.processId();
        if (child.state() == QProcess::Running && pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
        child.waitForFinished(60000);
        return line;
    }

    // Starts a window that saves a bill and kills it after `wait` (or once it has saved).
    void killSavingAfter(std::chrono::milliseconds wait) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR"))
                        .filePath(s("tests/orvanta_sale_bill_child")),
                    {s("save"), kCo});
        ASSERT_TRUE(child.waitForStarted(10000));
        child.waitForReadyRead(int(wait.count()));
        const qint64 pid = child.processId();
        if (child.state() == QProcess::Running && pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
        child.waitForFinished(60000);
    }
    // The bills in the books.
    int bills() {
        SqliteDatabase db(path_);
        return int(count(db, "invoice_master"));
    }

    // The preference store of the child windows, as it stands now.
    static PreferenceStore childPrefs() {
        return PreferenceStore(QDir(DesktopPaths::systemFolder())
                                   .filePath(QString::fromLatin1(PreferenceStore::kFileName)));
    }

    qint64 count(SqliteDatabase& db, const char* table) {
        return db.scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }

    test::DbTestEnv env_;
    QString path_;
};

}  // namespace

TEST_F(SaleBillKill, AReportedSaveIsOnDisk) {
    ASSERT_EQ(runAndKill("save"), s("saved"));
    SqliteDatabase db(path_);
    EXPECT_EQ(db.scalar(s("PRAGMA integrity_check"))->toString(), s("ok"));
    EXPECT_EQ(count(db, "invoice_master"), 1);
    EXPECT_EQ(count(db, "invoice_item_entries"), 5);
    EXPECT_EQ(count(db, "invoice_extra_charges"), 1);
    EXPECT_EQ(count(db, "sync_log"), 7);
    EXPECT_EQ(db.scalar(s("SELECT COUNT(DISTINCT batch_id) FROM sync_log"))->toInt(), 1);
}

TEST_F(SaleBillKill, AKillInsideTheTransactionLeavesNothing) {
    ASSERT_EQ(runAndKill("hold"), s("inside"));
    SqliteDatabase db(path_);
    EXPECT_EQ(db.scalar(s("PRAGMA integrity_check"))->toString(), s("ok"));
    for (const char* table :
         {"invoice_master", "invoice_item_entries", "invoice_extra_charges", "sync_log"})
        EXPECT_EQ(count(db, table), 0) << table;
}

// A window killed after the bill's commit, at the write that moves the bill counter, leaves a
// whole bill and a counter one behind; a window killed at any other moment leaves its bill whole
// or not at all. Kill after kill, each next window proposes and saves the next number, and once
// the kills stop the counter stands one past the books again.
TEST_F(SaleBillKill, AKillAtTheCounterWriteStillGivesTheNextBillsTheNextNumbers) {
    const QString key = kCo + s("_sales_starting_number");
    std::mt19937 random(20261216);
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(runAndKill("counter"), s("counter"));
        // The counter never moved: the books are ahead of it.
        const std::optional<qint64> counter = childPrefs().getInt(key);
        EXPECT_TRUE(!counter || *counter < 1001 + bills());
        killSavingAfter(std::chrono::milliseconds(random() % 400));
    }
    ASSERT_EQ(runAndKill("save"), s("saved"));
    ASSERT_EQ(runAndKill("save"), s("saved"));

    SqliteDatabase db(path_);
    EXPECT_EQ(db.scalar(s("PRAGMA integrity_check"))->toString(), s("ok"));
    QStringList numbers;
    for (const QVariantMap& row :
         db.query(s("SELECT m.invoice_no AS no, (SELECT COUNT(*) FROM invoice_item_entries e "
                    "WHERE e.invoice_id = m.id) AS items, (SELECT COUNT(*) FROM "
                    "invoice_extra_charges c WHERE c.invoice_id = m.id) AS charges FROM "
                    "invoice_master m ORDER BY m.id"))) {
        numbers << row.value(s("no")).toString();
        EXPECT_EQ(row.value(s("items")).toInt(), 5) << numbers.back().toStdString();
        EXPECT_EQ(row.value(s("charges")).toInt(), 1) << numbers.back().toStdString();
    }
    // At least the bills of the counter kills and the two last saves, numbered without a gap.
    const int saved = int(numbers.size());
    EXPECT_GE(saved, kRounds + 2);
    QStringList expected;
    for (int n = 1001; n < 1001 + saved; ++n) expected << s("OV/Sales/") + QString::number(n);
    EXPECT_EQ(numbers, expected);
    // Every bill's rows and log rows under one batch each.
    EXPECT_EQ(count(db, "sync_log"), 7 * saved);
    EXPECT_EQ(db.scalar(s("SELECT COUNT(DISTINCT batch_id) FROM sync_log"))->toInt(), saved);
    EXPECT_EQ(childPrefs().getInt(key), 1001 + saved);
}
