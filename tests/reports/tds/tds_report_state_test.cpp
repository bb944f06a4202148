/*
 * Tests the state behind the TDS report screen without any widgets: what it selects on opening,
 * what each quarter loads, and which notice and path an export leaves behind. The fixture only
 * prepares an empty set of books, a pinned clock, a company name and a temporary download folder;
 * a test adds its own years and entries and then calls opened(). The state's work is done in
 * coroutines, which the tests run to their end with QCoro::waitFor before they read the result.
 * Only the overlap test keeps one load pending on purpose.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

#include "fakes/report_books.h"
#include "fakes/tds_books.h"
#include "reports/tds/tds_report_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"
#include "utils/report_format.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString t(const char* text) {
    return QString::fromUtf8(text);
}

const QString kStateCo = QStringLiteral("OVCOMP001");

class TdsScreenState : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                                    t("/assets/data/final_sme_tds_master_2025.csv"),
                                env_.dataFile(t("final_sme_tds_master_2025.csv"))));
        TdsMasterService::resetForTests();
        // The day must be set before a state opens, because the opening quarter and period are
        // worked out from it.
        Clock::setFixed(QDateTime(QDate(2025, 8, 15), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kStateCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kStateCo);
        PreferenceStore::instance().setString(kStateCo + t("_name"),
                                              t("Shree Ganesh & Sons, Ludhiana"));
        DocumentSaver::setDownloadsFolder(downloads_.filePath(t("Downloads")));
    }
    void TearDown() override {
        DocumentSaver::setDownloadsFolder(QString());
        Clock::reset();
        db_.reset();
        TdsMasterService::resetForTests();
    }
    // Returns a state whose first load has finished. Accounts and year are read while opening, so
    // a test that changes those tables calls this again for a new state.
    std::unique_ptr<TdsReportScreenState> opened() {
        auto state = std::make_unique<TdsReportScreenState>(processReportSources(), kStateCo);
        QCoro::waitFor(state->open());
        return state;
    }

    DbTestEnv env_;
    QTemporaryDir downloads_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

TEST_F(TdsScreenState, OpeningPicksTheQuarterAndThePeriodOfTheYear) {
    struct Case {
        QDate today;
        std::optional<int> active;
        int year, quarter;
        const char* from;
        const char* to;
    };
    // A day inside the active year gives its own quarter and a period ending that day: 15 August
    // is in quarter 2. A day outside it, as with 2023, gives quarter 1 and the whole year. With no
    // active year the date decides, and February 2026 still belongs to the year that began in
    // April 2025.
    const Case cases[] = {
        {QDate(2025, 8, 15), 2025, 2025, 2, "01-04-2025", "15-08-2025"},
        {QDate(2025, 8, 15), 2023, 2023, 1, "01-04-2023", "31-03-2024"},
        {QDate(2026, 3, 31), 2025, 2025, 4, "01-04-2025", "31-03-2026"},
        {QDate(2026, 2, 10), std::nullopt, 2025, 4, "01-04-2025", "10-02-2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // Rows from the previous case would otherwise still be there, and the last case needs the
        // table empty.
        db_->execute(t("DELETE FROM financial_years"));
        if (c.active) books_->year(*c.active, true);
        Clock::setFixed(QDateTime(c.today, QTime(9, 0)));
        const auto state = opened();
        EXPECT_EQ(state->fyStartYear(), c.year);
        EXPECT_EQ(state->quarter(), c.quarter);
        EXPECT_EQ(TdsReportScreenState::display(state->from()), t(c.from));
        EXPECT_EQ(TdsReportScreenState::display(state->to()), t(c.to));
        EXPECT_FALSE(state->loading());
    }
    // The last case still holds here, with no year stored and a day in February 2026, so this
    // heading comes from the date alone.
    EXPECT_EQ(opened()->yearHeading(), t("FY 2025-26"));
    EXPECT_EQ(opened()->companyName(), t("Shree Ganesh & Sons, Ludhiana"));
}

TEST_F(TdsScreenState, TheAccountChosenFirstAndTheButtonsItEnables) {
    auto state = opened();
    EXPECT_EQ(state->selectedAccount(), t("ACC_TDS_JOB_WORK"));
    EXPECT_TRUE(state->canViewLedger());
    // The list holds every ACC_TDS_ account by name, TDS receivable too.
    bool receivable = false;
    for (const auto& a : state->accounts()) receivable |= a.code == t("ACC_TDS_RECEIVABLE");
    EXPECT_TRUE(receivable);

    // With the preferred account gone, the choice falls to the first in the list.
    db_->execute(t("DELETE FROM ledgers WHERE account_code = 'ACC_TDS_JOB_WORK'"));
    state = opened();
    ASSERT_FALSE(state->accounts().empty());
    EXPECT_EQ(state->selectedAccount(), state->accounts().front().code);
    EXPECT_EQ(state->selectedAccountName(), state->accounts().front().name);

    // substr compares the eight characters exactly; in a LIKE pattern each underscore would match
    // any character.
    db_->execute(t("DELETE FROM ledgers WHERE substr(account_code, 1, 8) = 'ACC_TDS_'"));
    state = opened();
    EXPECT_TRUE(state->accounts().empty());
    EXPECT_EQ(state->selectedAccount(), std::nullopt);
    EXPECT_FALSE(state->canViewLedger());
    EXPECT_FALSE(state->canExportLedger());
}

TEST_F(TdsScreenState, AQuarterShowsItsCardsAndAnEmptyOneOffersNoExport) {
    books_->year(2025, true);
    seedTdsQuarter(*books_);
    auto state = opened();  // 15 August: the second quarter, which is empty
    EXPECT_EQ(state->quarter(), 2);
    EXPECT_TRUE(state->sections().empty());
    EXPECT_FALSE(state->canExportQuarter());

    // The same state moves from the empty quarter to the seeded one, so the export must become
    // available without opening again.
    QCoro::waitFor(state->chooseQuarter(1));
    ASSERT_EQ(state->sections().size(), 1u);
    const TdsReportSection& s = state->sections()[0];
    EXPECT_EQ(s.headLabel(), t("JOB WORK"));
    EXPECT_EQ(s.parties[0].partyName, t("Beta Traders"));
    // Beta has tax but no job work amount in the quarter, so a party with a zero amount must still
    // be listed.
    EXPECT_EQ(TdsReportScreenState::rupees(s.parties[0].totalAmount()), t("₹0"));
    EXPECT_EQ(TdsReportScreenState::rupees(s.parties[0].totalTds()), t("₹150"));
    EXPECT_EQ(TdsReportScreenState::sectionSummary(s),
              t("TDS: ₹650 · Interest: ₹3 · Deposited (challans): ₹353"));
    EXPECT_TRUE(state->canExportQuarter());

    QCoro::waitFor(state->exportQuarter());
    EXPECT_EQ(state->savedPath(), t("Download/Orvanta/TDS-Q1-FY2025-26.csv"));
    ASSERT_TRUE(state->notice().has_value());
    EXPECT_EQ(state->notice()->text, t("Excel saved ✔️"));
    EXPECT_FALSE(state->notice()->error);
    EXPECT_FALSE(state->exporting());

    // The ledger file follows the period, not the chosen quarter: quarter 1 is selected, yet the
    // name runs to 15 August. Its path replaces that of the quarterly file.
    QCoro::waitFor(state->exportLedger());
    EXPECT_EQ(state->savedPath(),
              t("Download/Orvanta/TDS-Ledger-TDS-Job-Work-2025-04-01-to-2025-08-15.csv"));
}

TEST_F(TdsScreenState, BothFilesAskBeforeTheyReplaceOneOfTheSameName) {
    books_->year(2025, true);
    seedTdsQuarter(*books_);
    auto state = opened();
    QCoro::waitFor(state->chooseQuarter(1));
    const QDir folder(DocumentSaver::targetFolder());
    // Nothing has been saved yet, so the folder has to be made before the earlier files can be put
    // there.
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QString files[] = {t("TDS-Q1-FY2025-26.csv"),
                             t("TDS-Ledger-TDS-Job-Work-2025-04-01-to-2025-08-15.csv")};
    // Each file is closed when old goes out of scope, so its text is on disk before the exports
    // look for it.
    for (const QString& name : files) {
        QFile old(folder.filePath(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the earlier file");
    }
    const auto contents = [&](const QString& name) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    QStringList asked;
    bool replace = false;
    // The name is taken by value, so the coroutine keeps its own copy. The answer is read from
    // replace at each call, which lets one handler serve both passes.
    state->setReplaceQuestion([&](QString name) -> QCoro::Task<bool> {
        asked << name;
        co_return replace;
    });
    // Refusing comes first on purpose: it must leave the earlier text in place for the second pass
    // to replace. In the other order the files would already be overwritten when the refusal is
    // tried.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Replace" : "Escape");
        replace = yes;
        asked.clear();
        QCoro::waitFor(state->exportQuarter());
        QCoro::waitFor(state->exportLedger());
        // One question for each export, with the bare file name and in the order the exports ran.
        EXPECT_EQ(asked, QStringList(std::begin(files), std::end(files)));
        for (const QString& name : files)
            EXPECT_EQ(contents(name) == QByteArray("the earlier file"), !yes) << name.toStdString();
        ASSERT_TRUE(state->notice().has_value());
        // Keeping the old file is the user's choice, so its notice is not marked as an error.
        EXPECT_EQ(state->notice()->text, yes ? t("Excel saved ✔️") : t("The file already there was kept."));
        EXPECT_FALSE(state->notice()->error);
        EXPECT_FALSE(state->exporting());
    }
}

TEST_F(TdsScreenState, AFailedSaveAndAFailedLoadEndInAnErrorNotice) {
    books_->year(2025, true);
    seedTdsQuarter(*books_);
    auto state = opened();
    QCoro::waitFor(state->chooseQuarter(1));
    QFile blocker(downloads_.filePath(t("Downloads")));
    // A plain file now stands where the download folder should be, so the folder can't be created
    // and the save fails.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCoro::waitFor(state->exportQuarter());
    ASSERT_TRUE(state->notice().has_value());
    EXPECT_EQ(state->notice()->text, t("Error saving Excel"));
    EXPECT_TRUE(state->notice()->error);
    EXPECT_FALSE(state->exporting());
    // The loaded cards are still there after a failed save, and the export can be tried again.
    EXPECT_TRUE(state->canExportQuarter());

    // Only statements that mention tds_challans fail, which breaks the load partway through the
    // report.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(t("tds_challans")) ? t("disk I/O error") : QString();
    });
    // Quarter 1 is already selected, but choosing it again still reloads. When that load fails,
    // the cards shown before are dropped, so old figures don't stand under an error.
    QCoro::waitFor(state->chooseQuarter(1));
    db_->setFailureHook({});
    EXPECT_FALSE(state->loading());
    EXPECT_TRUE(state->sections().empty());
    ASSERT_TRUE(state->notice().has_value());
    EXPECT_TRUE(state->notice()->error);
    EXPECT_TRUE(state->notice()->text.contains(t("disk I/O error")));
}

TEST_F(TdsScreenState, OfOverlappingLoadsOnlyTheLatestIsShown) {
    books_->year(2025, true);
    auto state = opened();
    // Put in place after opening, so only the two loads below use it. Each result carries its
    // quarter in the ledger name, which shows whose answer is on screen.
    state->setQuarterBuilder(
        [](QString, TdsQuarter q) -> QCoro::Task<std::vector<TdsReportSection>> {
            // Quarter 1 is held for 80 ms while quarter 2 answers at once, so the older request
            // finishes last.
            if (q.quarter == 1) co_await QCoro::sleepFor(std::chrono::milliseconds(80));
            TdsReportSection s;
            s.ledgerName = QStringLiteral("Q") + QString::number(q.quarter);
            co_return std::vector<TdsReportSection>{s};
        });
    // A QCoro task starts running when it is called, so this load is already under way when the
    // second begins. The task is kept so that it can be awaited afterwards.
    QCoro::Task<> first = state->chooseQuarter(1);  // held by the fake
    QCoro::waitFor(state->chooseQuarter(2));
    ASSERT_EQ(state->sections().size(), 1u);
    EXPECT_EQ(state->sections()[0].ledgerName, t("Q2"));
    // Lets the late answer for quarter 1 arrive; it must change neither the quarter nor the cards.
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(state->quarter(), 2);
    EXPECT_EQ(state->sections()[0].ledgerName, t("Q2"));
    EXPECT_FALSE(state->loading());
}

// A text is taken as it is and a map only through its companyId key. Another key, a number or an
// empty variant gives an empty id: 5 is not turned into "5".
TEST(TdsScreenArgument, TheCompanyIdComesFromATextOrAMap) {
    EXPECT_EQ(TdsReportScreenState::companyIdFrom(t("C1")), t("C1"));
    EXPECT_EQ(TdsReportScreenState::companyIdFrom(QVariantMap{{t("companyId"), t("C2")}}), t("C2"));
    EXPECT_EQ(TdsReportScreenState::companyIdFrom(QVariantMap{{t("id"), t("C3")}}), t(""));
    EXPECT_EQ(TdsReportScreenState::companyIdFrom(5), t(""));
    EXPECT_EQ(TdsReportScreenState::companyIdFrom(QVariant()), t(""));
}

}  // namespace
