// The GST returns in the program's real window, by the keys alone: the home shell's Alt+G, the
// date boxes and their picker, View, the summaries' two buttons and Esc back; and the pictures
// of the three screens (English and Hindi, and a summary whose load failed), with what they show
// checked as drawn.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <qcoro/qcorotimer.h>

#include <chrono>

#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/qstring_print.h"
#include "fakes/report_books.h"
#include "language/app_language_notifier.h"
#include "reports/gst/gst_return_company.h"
#include "reports/gst/gst_returns_screen.h"
#include "reports/gst/gstr1_summary_screen.h"
#include "reports/gst/gstr9_summary_screen.h"
#include "screens/app_test_fixture.h"
#include "services/cloud/drive_sync_service.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"
#include "utils/json.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;
using Return = GstReturnsScreenState::Return;

namespace {

// Decodes the literal as UTF-8, which the Hindi texts and the tick in the notices need;
// fromLatin1, used below for plain file names, would garble them.
QString k(const char* text) {
    return QString::fromUtf8(text);
}

// Keys pressed one after another, as steps that keep the focus where it is.
std::vector<Step> repeat(const char* keys, int times, const char* focus) {
    // The cast makes a negative count a huge one, so times must be zero or more. The steps carry
    // no check of their own, just the key and the focus expected after it.
    return std::vector<Step>(size_t(times), Step{keys, focus});
}

// Gives each test its own company with GST books, an empty downloads folder and a home shell with
// that company open. The tests press keys or push pages on the shell, wait for the page's state to
// stop loading, generating or exporting, and then read the widgets, the notices or the saved
// files. The language, the downloads folder and the sync service are settings of the whole
// process, so TearDown has to put them back.
class GstReturnsKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>(QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
        books_ = std::make_unique<GstBooks>(company_->db());
        writeGstReturnBooks(*books_);
        // Sends what the screens save to this test's temporary folder; saved() and overwrite()
        // find the files again through DocumentSaver::targetFolder().
        DocumentSaver::setDownloadsFolder(downloads_.path());
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), k("Shree Ganesh & Sons, Ludhiana"));
        writeGstReturnProfile(company_->id());
    }
    // Takes things down against the order of SetUp: the shell first, since its pages work on the
    // company, then the books before the company whose database they were built on, and the base
    // fixture last.
    void TearDown() override {
        h_.reset();
        // A test that stops while the screens are in Hindi would otherwise pass that language on
        // to the next one.
        appLanguageNotifier().setValue(AppLanguage::english);
        DocumentSaver::setDownloadsFolder(QString());
        books_.reset();
        company_.reset();
        DriveSyncService::resetForTests();
        AppTestFixture::TearDown();
    }
    // Gives null when the page on top is of another type, so it also serves as the condition of a
    // wait for a screen to appear.
    template <typename T>
    T* top() {
        return dynamic_cast<T*>(h_->topPage());
    }
    // Waits for the end of loading, not for its success: a failed load ends it too, which the last
    // part of the pictures test relies on. The extra settling gives the widgets time to show the
    // result.
    static void waitLoaded(GstSummaryPage* page) {
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !page->summaryState().loading(); }));
        HomeShellHarness::settle(100);
    }
    // Reads the bytes as they lie on disk, with no translation of line ends. A file that can't be
    // opened fails the test under its name and yields empty bytes; EXPECT is used because ASSERT
    // needs a function returning void.
    QByteArray saved(const QString& name) const {
        QFile f(QDir(DocumentSaver::targetFolder()).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    // Finds the expected file through ORVANTA_SOURCE_DIR, which therefore has to be set in the
    // environment of the test run.
    static QByteArray golden(const char* name) {
        QFile f(qEnvironmentVariable("ORVANTA_SOURCE_DIR") + k("/tests/fixtures/gst/") +
                QString::fromLatin1(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Joins the notice on show with those still queued, so a check with contains() holds whichever
    // of them is up at that moment. Empty when there is no page or the page has no bar.
    QString noticeShown() {
        NoticeBar* bar = h_->topPage() ? NoticeBar::of(h_->topPage()) : nullptr;
        if (!bar) return QString();
        QStringList all{bar->shownText()};
        all << bar->pendingTexts();
        return all.join(k(" | "));
    }
    // Replaces the whole content of a saved file; the text ends at its first null character.
    void overwrite(const QString& name, const char* bytes) const {
        QFile f(QDir(DocumentSaver::targetFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The window as shown, and for a summary also its whole body as it scrolls.
    void shot(const char* name) {
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(k("screenshots"));
        // Saving an image doesn't create folders, so the folder is made first; mkpath also
        // succeeds when it is already there.
        QDir().mkpath(dir);
        const QString file = QDir(dir).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(h_->app().grab().toImage().save(file));
        // Found by object name, so pages without such a body give one picture. Grabbing the
        // scrolled widget instead of the area takes in the parts outside the view:
        // gstr1_summary_en.png gets gstr1_summary_en_body.png beside it.
        if (auto* body = h_->topPage()->findChild<QScrollArea*>(k("gstSummaryBody"))) {
            // The path is copied before replace(), which changes the string it is called on.
            EXPECT_TRUE(body->widget()->grab().toImage().save(
                QString(file).replace(k(".png"), k("_body.png"))));
        }
    }
    // Sets the language and then hands each existing widget a LanguageChange event directly, so
    // texts are renewed at once. Widgets created later get no such event from here.
    static void language(AppLanguage lang) {
        appLanguageNotifier().setValue(lang);
        for (QWidget* widget : QApplication::allWidgets()) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(widget, &event);
        }
        HomeShellHarness::settle(100);
    }

    // Members are destroyed in reverse order, so the shell goes before the books, the books before
    // the company, and this log last.
    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<GstBooks> books_;
    QTemporaryDir downloads_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

// Builds the whole list of key presses first and runs it at the end. A step is the keys, the
// object name that must have the focus afterwards and, for some, a check made at that point, so
// each step depends on where the one before left the focus.
TEST_F(GstReturnsKeys, BothReturnsArePickedViewedAndSavedWithTheKeysAlone) {
    // The name Qt gives the day grid inside a QCalendarWidget; focus on it shows that the picker
    // is open.
    const char* calendar = "qt_calendar_calendarview";
    // Looked up anew at each call, because the steps are written down before the screen exists. It
    // gives null while a summary is on top, so box() belongs in steps that end on the returns
    // screen.
    auto returns = [&] { return top<GstReturnsScreen>(); };
    auto box = [&](Return card, bool starting) { return returns()->dateBoxText(card, starting); };
    std::vector<Step> steps{
        {"Alt+G", "gstr1StartDate", [&] { EXPECT_EQ(h_->depth(), 2); }},
        {"Tab", "gstr1EndDate"},
        {"Tab", "gstr1View"},
        {"Tab", "gstr9StartDate"},
        {"Tab", "gstr9EndDate"},
        {"Tab", "gstr9View"},
        // Without dates View says what is missing and opens nothing.
        {"Return", "gstr9View",
         [&] {
             EXPECT_EQ(h_->depth(), 2);
             EXPECT_TRUE(noticeShown().contains(k("Please select From and To date for GSTR-9")))
                 << noticeShown().toStdString();
         }},
        {"Shift+Tab", "gstr9EndDate"},
        {"Shift+Tab", "gstr9StartDate"},
        {"Shift+Tab", "gstr1View"},
        {"Shift+Tab", "gstr1EndDate"},
        {"Shift+Tab", "gstr1StartDate"},
        // Space opens the picker on today (31 March 2025); 30 days back is the 1st.
        {"Space", calendar},
    };
    const auto add = [&steps](const std::vector<Step>& more) {
        steps.insert(steps.end(), more.begin(), more.end());
    };
    add(repeat("Left", 30, calendar));
    add({
        {"Return", "gstr1StartDate",
         [&] {
             // Checks the date held in the state and, next, the text the box makes of it: 1 March
             // 2025 is shown as 01/03/2025.
             EXPECT_EQ(returns()->state().date(Return::gstr1, true), QDate(2025, 3, 1));
             EXPECT_EQ(box(Return::gstr1, true), k("01/03/2025"));
         }},
        {"Tab", "gstr1EndDate"},
        // Esc leaves the box as it was; Enter takes the date the picker shows.
        {"Return", calendar},
        {"Esc", "gstr1EndDate", [&] { EXPECT_EQ(box(Return::gstr1, false), k("DD/MM/YYYY")); }},
        {"Return", calendar},
        {"Return", "gstr1EndDate", [&] { EXPECT_EQ(box(Return::gstr1, false), k("31/03/2025")); }},
        {"Tab", "gstr1View"},
        {"Return", "gstExportExcel",
         [&] {
             auto* one = top<Gstr1SummaryScreen>();
             // The focus reaches the export button while the figures may still be loading, so the
             // table and the cards are read after this wait.
             waitLoaded(one);
             // The dates picked in the boxes arrive as ISO text: 01/03/2025 there is 2025-03-01
             // here.
             EXPECT_EQ(one->state().from(), k("2025-03-01"));
             EXPECT_EQ(one->state().to(), k("2025-03-31"));
             EXPECT_EQ(one->table()->rowCount(), 29);
             EXPECT_EQ(one->table()->cellText(0, 0), k("4A - B2B Regular"));
             EXPECT_EQ(one->table()->cellText(0, 2), k("2,483.00"));
             EXPECT_EQ(one->table()->cellText(0, 4), k("283.00"));
             // The last card is the sum of the three before it: 26.00 + 26.00 + 7,641.00 =
             // 7,693.00.
             EXPECT_EQ(one->cardTexts(),
                       QStringList({k("26.00"), k("26.00"), k("7,641.00"), k("7,693.00")}));
         }},
        {"Tab", "gstGenerateJson"},
        {"Return", "gstGenerateJson",
         [&] {
             auto* one = top<Gstr1SummaryScreen>();
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !one->state().generating(); }));
             EXPECT_EQ(one->state().notice(), k("JSON saved ✔️"));
             const QByteArray file = saved(k("03ABCDE1234F1Z5_GSTR1_032025.json"));
             // Comparing the parsed documents tells a difference in content from one in the
             // writing, such as spacing; the comparison of bytes after it is the stricter one.
             EXPECT_EQ(Json::parse(file.toStdString()), Json::parse(golden("gstr1_march_2025.json").toStdString()));
             EXPECT_EQ(file, golden("gstr1_march_2025.json"));
             // A marker in place of the JSON. Generating again gives the same bytes, so without it
             // a kept file and a replaced one would look alike in the next steps.
             overwrite(k("03ABCDE1234F1Z5_GSTR1_032025.json"), "the first file");
         }},
        // The same name again: the question, on its safe answer; Esc keeps the first file.
        {"Return", "keepFileButton",
         [&] {
             // The question is a window of its own and not a page of the shell, so top() wouldn't
             // find it.
             QWidget* dialog = QApplication::activeWindow();
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->objectName(), k("replaceFileDialog"));
             shot("gstr1_replace_question.png");
             // The dialog is grabbed separately because shot() grabs the main window. This save
             // relies on the shot() just before it having made the screenshots folder.
             EXPECT_TRUE(dialog->grab().toImage().save(
                 QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR"))
                     .filePath(k("screenshots/gstr1_replace_question_dialog.png"))));
         }},
        {"Esc", "gstGenerateJson",
         [&] {
             auto* one = top<Gstr1SummaryScreen>();
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !one->state().generating(); }));
             EXPECT_EQ(one->state().notice(), k("The file already there was kept."));
             // The marker is still there, so the refused save left the file untouched.
             EXPECT_EQ(saved(k("03ABCDE1234F1Z5_GSTR1_032025.json")), QByteArray("the first file"));
         }},
        {"Return", "keepFileButton"},
        {"Tab", "replaceFileButton"},
        {"Return", "gstGenerateJson",
         [&] {
             auto* one = top<Gstr1SummaryScreen>();
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !one->state().generating(); }));
             EXPECT_EQ(one->state().notice(), k("JSON saved ✔️"));
             // The marker has given way to the full return, which shows that the answer was acted
             // on.
             EXPECT_EQ(saved(k("03ABCDE1234F1Z5_GSTR1_032025.json")),
                       golden("gstr1_march_2025.json"));
         }},
        {"Esc", "gstr1View",
         [&] {
             EXPECT_EQ(h_->depth(), 2);
             // The returns screen stayed beneath the summary, so both dates are still in their
             // boxes.
             EXPECT_EQ(box(Return::gstr1, true), k("01/03/2025"));
             EXPECT_EQ(box(Return::gstr1, false), k("31/03/2025"));
         }},
        {"Tab", "gstr9StartDate"},
        {"Return", calendar},
    });
    // 31 March 2025, eleven months back is 28 April 2024, then 27 days back the 1st.
    add(repeat("PgUp", 11, calendar));
    // The day is 28 and not 31 because the first month back, February 2025, has 28 days and the
    // later months keep that day. Hence 27 steps reach the 1st, where March above took 30.
    add(repeat("Left", 27, calendar));
    add({
        {"Return", "gstr9StartDate",
         [&] { EXPECT_EQ(returns()->state().date(Return::gstr9, true), QDate(2024, 4, 1)); }},
        // The picker opens on today again; Esc keeps the date the box holds.
        {"Return", calendar},
        {"Esc", "gstr9StartDate", [&] { EXPECT_EQ(box(Return::gstr9, true), k("01/04/2024")); }},
        {"Tab", "gstr9EndDate"},
        {"Space", calendar},
        {"Return", "gstr9EndDate"},
        {"Tab", "gstr9View"},
        {"Return", "gstExportExcel",
         [&] {
             auto* nine = top<Gstr9SummaryScreen>();
             waitLoaded(nine);
             // The label follows from the dates picked: 1 April 2024 to 31 March 2025 is 2024-25.
             EXPECT_EQ(nine->state().fyLabel(), k("2024-25"));
             EXPECT_EQ(nine->periodLabel()->text(), k("FY 2024-25"));
             EXPECT_EQ(nine->table()->rowCount(), 27);
             EXPECT_EQ(nine->cardTexts(),
                       QStringList({k("26.00"), k("26.00"), k("7,641.00"), k("7,693.00")}));
         }},
        {"Return", "gstExportExcel",
         [&] {
             auto* nine = top<Gstr9SummaryScreen>();
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !nine->state().exporting(); }));
             EXPECT_EQ(nine->state().notice(), k("Excel saved ✔️"));
             // The line breaks on both sides make this match a whole row of the CSV. Amounts are
             // written there without grouping, 7641.00 where the card shows 7,641.00.
             EXPECT_TRUE(saved(k("GSTR9-Summary-FY2024-25.csv"))
                             .contains("\r\n4N - Supplies & Advances (H+M),151700.00,26.00,26.00,"
                                       "7641.00\r\n"));
         }},
        {"Tab", "gstGenerateJson"},
        {"Return", "gstGenerateJson",
         [&] {
             auto* nine = top<Gstr9SummaryScreen>();
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return !nine->state().generating(); }));
             // The name carries the month in which the period ends, 032025, although the year
             // began in April 2024.
             EXPECT_EQ(saved(k("03ABCDE1234F1Z5_GSTR9_032025.json")),
                       golden("gstr9_fy_2024_25.json"));
         }},
        {"Esc", "gstr9View", [&] { EXPECT_EQ(box(Return::gstr9, true), k("01/04/2024")); }},
        {"Esc", "dsk_nav_company", [&] { EXPECT_EQ(h_->depth(), 1); }},
    });
    // The checks hold references to this function's local variables, so the steps have to run
    // before it returns.
    h_->run(steps);
}

TEST_F(GstReturnsKeys, PicturesOfTheScreensShowTheirFiguresInEnglishAndHindi) {
    ASSERT_TRUE(h_->press("Alt+G"));
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return top<GstReturnsScreen>() != nullptr; }));
    GstReturnsScreen* returns = top<GstReturnsScreen>();
    // Dates are set straight in the state, as the picker has its own test above. The end of GSTR-9
    // is left out, so the pictures show a filled box and an empty one.
    returns->state().choose(Return::gstr1, true, QDate(2025, 3, 1));
    returns->state().choose(Return::gstr1, false, QDate(2025, 3, 31));
    returns->state().choose(Return::gstr9, true, QDate(2024, 4, 1));
    HomeShellHarness::settle(100);
    EXPECT_EQ(returns->dateBoxText(Return::gstr1, true), k("01/03/2025"));
    EXPECT_EQ(returns->dateBoxText(Return::gstr9, false), k("DD/MM/YYYY"));
    EXPECT_EQ(returns->viewButton(Return::gstr9)->text(), k("View GSTR-9"));
    // Both cards and their boxes are on screen, one below the other.
    const QRect view1 = returns->viewButton(Return::gstr1)->geometry();
    // Both positions are mapped to the screen first, since a widget's own y counts from its parent
    // and the two may have different parents.
    EXPECT_LT(returns->viewButton(Return::gstr1)->mapTo(returns, QPoint()).y(),
              returns->dateBox(Return::gstr9, true)->mapTo(returns, QPoint()).y());
    // In whole pixels this means at least twice the width of a date box: for a box of 150 the
    // button must have 300 or more.
    EXPECT_GT(view1.width(), 2 * returns->dateBox(Return::gstr1, true)->width() - 1);
    shot("gst_returns_en.png");
    language(AppLanguage::hindi);
    EXPECT_EQ(returns->viewButton(Return::gstr1)->text(), k("GSTR-1 देखें"));
    shot("gst_returns_hi.png");
    language(AppLanguage::english);

    // Both summaries go through the same checks by way of their common base page; annual picks the
    // page built and the texts, width and picture names that differ.
    for (bool annual : {false, true}) {
        SCOPED_TRACE(annual ? "GSTR-9" : "GSTR-1");
        GstSummaryPage* page = nullptr;
        if (annual)
            page = new Gstr9SummaryScreen(processReportSources(), company_->id(), k("2024-04-01"),
                                          k("2025-03-31"), k("2024-25"));
        else
            page = new Gstr1SummaryScreen(processReportSources(), company_->id(), k("2025-03-01"),
                                          k("2025-03-31"));
        h_->shell()->content()->push(page);
        waitLoaded(page);
        EXPECT_EQ(page->nameLabel()->text(), k("Shree Ganesh & Sons, Ludhiana"));
        EXPECT_EQ(page->addressLabel()->text(), k("12 Mall Rd, Civil Lines, Punjab-141001"));
        EXPECT_EQ(page->gstinLabel()->text(), k("GSTIN : 03ABCDE1234F1Z5"));
        EXPECT_EQ(page->headingLabel()->text(), annual ? k("GSTR-9 (Annual Return)") : k("GSTR-1"));
        EXPECT_EQ(page->periodLabel()->text(),
                  annual ? k("FY 2024-25") : k("From 01-03-2025 to 31-03-2025"));
        EXPECT_EQ(page->table()->width(), annual ? 700 : 900);
        EXPECT_EQ(page->exportButton()->text(), k("Export to Excel"));
        EXPECT_EQ(page->exportButton()->width(), page->jsonButton()->width());
        EXPECT_TRUE(page->exportButton()->isVisible() && page->jsonButton()->isVisible());
        shot(annual ? "gstr9_summary_en.png" : "gstr1_summary_en.png");
        // While the JSON waits on its saver, its button is off and shows its ring; Export stays
        // usable.
        bool letGo = false;
        // Holds the save back until letGo is set, so the busy state lasts long enough to be
        // checked. The bytes and the name are taken by value because the coroutine is suspended
        // while it still needs them.
        page->summaryState().setSaver(
            [&letGo](QByteArray bytes, QString name) -> QCoro::Task<std::optional<QString>> {
                // Each co_await returns to the event loop, so the window goes on drawing and the
                // test can go on checking; a blocking wait here would stop both.
                while (!letGo) {
                    QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(5));
                    co_await std::move(pause);
                }
                // Once released, the bytes go through the real saver. The two returns were saved
                // under different names in the test above, and the downloads folder starts empty,
                // so no question about replacing a file comes up.
                QCoro::Task<std::optional<QString>> saving =
                    DocumentSaver::saveBytes(std::move(bytes), std::move(name));
                co_return co_await std::move(saving);
            });
        QTest::mouseClick(page->jsonButton(), Qt::LeftButton);
        HomeShellHarness::settle(100);
        auto* json = static_cast<GstBusyButton*>(page->jsonButton());
        EXPECT_TRUE(json->busy());
        EXPECT_FALSE(json->isEnabled());
        EXPECT_TRUE(page->exportButton()->isEnabled());
        EXPECT_TRUE(json->findChild<CircularProgressIndicator*>()->isVisible());
        shot(annual ? "gstr9_summary_json_busy.png" : "gstr1_summary_json_busy.png");
        letGo = true;
        // Also keeps letGo valid: the saver reads it by reference, so the save has to be over
        // before this pass of the loop ends.
        ASSERT_TRUE(HomeShellHarness::waitFor([&] { return json->isEnabled(); }));
        EXPECT_FALSE(json->findChild<CircularProgressIndicator*>()->isVisible());
        language(AppLanguage::hindi);
        EXPECT_EQ(page->jsonButton()->text(), k("JSON बनाएँ"));
        shot(annual ? "gstr9_summary_hi.png" : "gstr1_summary_hi.png");
        language(AppLanguage::english);
        ASSERT_TRUE(h_->press("Esc"));
        // Waits until the returns screen is on top again, so that the next summary is pushed at
        // the same depth.
        ASSERT_TRUE(HomeShellHarness::waitFor([&] { return h_->depth() == 2; }));
    }

    // A load that fails: the letterhead, the heading and an empty table, the error in the
    // plain notice bar, and Export to Excel saves nothing.
    company_->db().execute(k("UPDATE invoice_master SET taxable_amount = 'abc' WHERE invoice_no "
                             "= 'OV/Sales/1003'"));
    auto* failed = new Gstr1SummaryScreen(processReportSources(), company_->id(), k("2025-03-01"),
                                          k("2025-03-31"));
    h_->shell()->content()->push(failed);
    waitLoaded(failed);
    EXPECT_FALSE(failed->ringShown());
    EXPECT_TRUE(failed->table()->isVisible());
    EXPECT_EQ(failed->table()->rowCount(), 0);
    EXPECT_EQ(failed->nameLabel()->text(), k("Shree Ganesh & Sons, Ludhiana"));
    // The message names the bill whose amount can't be read, so the user can find it.
    EXPECT_TRUE(noticeShown().contains(k("OV/Sales/1003"))) << noticeShown().toStdString();
    EXPECT_EQ(NoticeBar::of(failed)->shownTone(), NoticeBar::Tone::plain);
    // The cards stay blank instead of showing 0.00, which would pass for a real total.
    EXPECT_EQ(failed->cardTexts(), QStringList({QString(), QString(), QString(), QString()}));
    shot("gstr1_summary_failed_load.png");
    QTest::mouseClick(failed->exportButton(), Qt::LeftButton);
    HomeShellHarness::settle(100);
    // The folder is new for this test and the loop above saved JSON alone, so a CSV here could
    // come from nothing but this click.
    EXPECT_EQ(QDir(DocumentSaver::targetFolder()).entryList({k("*.csv")}), QStringList());
}
