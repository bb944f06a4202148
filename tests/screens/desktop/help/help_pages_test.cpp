// The shortcut-key page and the system information page: their rows, languages, wrapping cards,
// the value formatter, the Linux facts, the data folder's size and the loaders' failures.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>

#include "fakes/desktop_sources.h"
#include "language/app_strings.h"
#include "manual/help_key_lists.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/help/data_folder_size.h"
#include "screens/desktop/help/desktop_help_page.h"
#include "screens/desktop/help/desktop_manual_page.h"
#include "screens/desktop/help/desktop_system_info_page.h"
#include "screens/desktop/help/desktop_system_info_state.h"
#include "screens/desktop/help/system_info_format.h"
#include "screens/desktop/help/system_info_provider.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// processEvents leaves deleteLater requests pending, so they are sent explicitly after the six
// passes. Otherwise widgets already given up would still exist when a test looks again.
void settle() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Creates the parent folders first, since opening a file for writing does not. A failed
// ASSERT_TRUE returns from this helper only, and the calling test runs on. The bytes are flushed
// when f is destroyed at the end.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The top edges of the cards, to tell rows apart.
QSet<int> cardRows(const QList<QWidget*>& cards) {
    // Positions are mapped to the window because y() alone is relative to a card's own parent.
    // Cards side by side share one top edge, so three cards in a row give a set of size 1, and
    // wrapped cards give 2 or more.
    QSet<int> tops;
    for (QWidget* c : cards) tops.insert(c->mapTo(c->window(), QPoint(0, 0)).y());
    return tops;
}

class HelpPagesTest : public test::AppTestFixture {};

TEST_F(HelpPagesTest, HelpPageListsEveryKeyInTheInterfaceLanguage) {
    DesktopHelpPage page;
    ASSERT_EQ(page.cards().size(), 3);
    EXPECT_EQ(page.cardRows(0).size(), 23);
    EXPECT_EQ(page.cardRows(1).size(), 13);
    EXPECT_EQ(page.cardRows(2).size(), 3);
    EXPECT_EQ(page.title(), u("Shortcut Keys"));
    EXPECT_EQ(page.cardTitle(1), u("Hot Keys During Voucher Feeding"));
    EXPECT_EQ(page.cardRows(0)[7], std::make_pair(u("Alt/Ctrl + F8"), u("Sale")));
    EXPECT_EQ(page.cardRows(2)[1], std::make_pair(u("F2"), u("Change Date")));

    // The language is set before the event goes out, and sendEvent delivers it at once, so the
    // page's new texts can be read on the next line without running the event loop.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&page, &change);
    EXPECT_EQ(page.title(), AppStrings::get(u("dsk_help_shortcuts"), AppLanguage::hindi));
    // Guards the comparison above: if the Hindi lookup gave the English text, equality alone would
    // pass on a page that had not changed.
    EXPECT_NE(page.title(), u("Shortcut Keys"));
    EXPECT_EQ(page.cardTitle(0), AppStrings::get(u("dsk_help_general"), AppLanguage::hindi));
    const auto row = page.cardRows(0)[7];
    // The names of the keys stay as they are in Hindi; only the description is translated.
    EXPECT_EQ(row.first, u("Alt/Ctrl + F8"));
    EXPECT_EQ(row.second, AppStrings::get(u("vtype_sale"), AppLanguage::hindi));
    EXPECT_NE(row.second, u("Sale"));
    // Every description is on one line.
    for (int c = 0; c < 3; ++c)
        for (const auto& [key, text] : page.cardRows(c))
            EXPECT_FALSE(text.contains(u("\n"))) << key.toStdString();
    // "\r\n" counts as one break and becomes one space, not two.
    EXPECT_EQ(HelpKeyLists::oneLine(u("a\nb\r\nc")), u("a b c"));
}

TEST_F(HelpPagesTest, HelpCardsWrapOnANarrowPageAndStandInARowOnAWideOne) {
    DesktopHelpPage page;
    page.resize(1100, 1400);
    page.show();
    settle();
    EXPECT_GE(cardRows(page.cards()).size(), 2);
    page.resize(1500, 1400);
    settle();
    EXPECT_EQ(cardRows(page.cards()).size(), 1);
    // Pictures are written only when ORVANTA_SHOTS names a folder. They come after the checks
    // because taking them resizes the page and switches it to Hindi.
    const auto shot = qEnvironmentVariable("ORVANTA_SHOTS");
    if (!shot.isEmpty()) {
        QDir().mkpath(shot);
        page.grab().save(shot + u("/help_wide.png"));
        page.resize(1100, 1400);
        settle();
        page.grab().save(shot + u("/help_narrow.png"));
        appLanguageNotifier().setValue(AppLanguage::hindi);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&page, &change);
        page.resize(1500, 1000);
        settle();
        page.grab().save(shot + u("/help_hindi.png"));
    }
}

TEST_F(HelpPagesTest, ManualPageSearchesAndJumps) {
    DesktopManualPage page(DeploymentSettings::instance().maker);
    page.resize(1400, 900);
    page.show();
    // A widget has the focus only in an active window, so the page must be on screen before the
    // search box is asked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    settle();
    EXPECT_TRUE(page.searchBox()->hasFocus());
    EXPECT_EQ(page.foundLabel()->text(), QString());
    EXPECT_EQ(page.contentsPanel()->count(), 60);
    const auto shot = qEnvironmentVariable("ORVANTA_SHOTS");
    if (!shot.isEmpty()) page.grab().save(shot + u("/manual_top.png"));

    QScrollBar* bar = page.body()->verticalScrollBar();
    page.jumpTo(u("chapter:Vouchers"));
    const int vouchers = bar->value();
    EXPECT_GT(vouchers, 0);
    EXPECT_LT(vouchers, bar->maximum());
    // A click on a contents entry jumps too; the last block is clamped at the end.
    QListWidgetItem* support = page.contentsPanel()->item(page.contentsPanel()->count() - 1);
    // Makes sure the last entry is the expected one before it is clicked, as the check on the
    // scroll bar's end depends on it.
    ASSERT_EQ(support->data(Qt::UserRole).toString(), u("Support"));
    // An entry scrolled out of sight has a rectangle outside the viewport, and the click would
    // miss it.
    page.contentsPanel()->scrollToItem(support);
    QTest::mouseClick(page.contentsPanel()->viewport(), Qt::LeftButton, {},
                      page.contentsPanel()->visualItemRect(support).center());
    EXPECT_EQ(bar->value(), bar->maximum());

    // Typing filters the manual: the view, left at its end by the click above, returns to the top,
    // and chapters without a match leave the body.
    QTest::keyClicks(page.searchBox(), u("f12"));
    settle();
    EXPECT_EQ(page.foundLabel()->text(), u("10 found"));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(page.search().foundCount(), 10);
    EXPECT_FALSE(page.body()->toPlainText().contains(u("How to read this manual")));
    const int before = bar->value();
    page.jumpTo(u("chapter:Bank"));  // hidden by the search
    EXPECT_EQ(bar->value(), before);
    if (!shot.isEmpty()) page.grab().save(shot + u("/manual_search.png"));

    // An empty search brings all 60 contents entries back and clears the count.
    page.searchBox()->clear();
    settle();
    EXPECT_EQ(page.foundLabel()->text(), QString());
    EXPECT_EQ(page.contentsPanel()->count(), 60);
    // The checks follow without settle(), so the filter must act while the keys are being
    // delivered.
    QTest::keyClicks(page.searchBox(), u("zzz"));
    EXPECT_EQ(page.contentsPanel()->count(), 0);
    EXPECT_TRUE(page.body()->toPlainText().contains(u("Nothing found. Try another word.")));
}

// Waits, serving events, until `done` or five seconds have passed.
template <typename Done>
bool waitFor(Done done) {
    // The condition is tested before each 10 ms wait, so one that already holds costs nothing; 500
    // rounds make about five seconds. The final call decides the result, also after a timeout.
    for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
    return done();
}

TEST_F(HelpPagesTest, ManualPagePrintsAndSavesItsPdfOneBuildAtATime) {
    std::vector<Json> printed;
    // Each call to the print channel is answered with true, but only printPdfWithDialog is
    // recorded, so printed.size() counts print dialogs.
    fakes_.fake("print", [&](const std::string& method, const Json& args) {
        if (method == "printPdfWithDialog") printed.push_back(args);
        return Json(true);
    });
    QTemporaryDir dir;
    // Has no extension, so that saving has to add ".pdf". The fake dialog below captures the
    // variable by reference: assigning it later changes the answer of the next dialog.
    QString chosen = dir.filePath(u("Manual"));
    fakes_.fake("file_dialog",
                [&](const std::string&, const Json&) { return Json(chosen.toStdString()); });
    fakes_.fakeAll({"launcher"});

    // Held by pointer because the test destroys the page in the middle of a build.
    auto page = std::make_unique<DesktopManualPage>(DeploymentSettings::instance().maker);
    page->show();
    // Starts at zero, so the builder stops in acquire() until release() is called here. This works
    // only because the build runs off the GUI thread; on it, the click below would never return.
    QSemaphore go;
    page->setPdfBuilder([&](const std::optional<QByteArray>& logo) {
        EXPECT_TRUE(logo.has_value());  // the product logo from the assets
        go.acquire();
        return ManualPdfResult{QByteArray("%PDF-1.6 manual")};
    });
    EXPECT_EQ(page->printButton()->text(), u("Print"));
    EXPECT_EQ(page->savePdfButton()->text(), u("Save PDF"));
    QTest::mouseClick(page->printButton(), Qt::LeftButton);
    // The busy state is set by the time the click returns, and it blocks both buttons, so a second
    // build cannot start beside the first.
    EXPECT_TRUE(page->busy());
    EXPECT_FALSE(page->printButton()->isEnabled());
    EXPECT_FALSE(page->savePdfButton()->isEnabled());
    QTest::mouseClick(page->savePdfButton(), Qt::LeftButton);  // ignored while building
    go.release();
    // The finished PDF reaches the print channel through the event loop, so the test must keep
    // serving events here.
    ASSERT_TRUE(waitFor([&] { return !printed.empty(); }));
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(page->printButton()->isEnabled());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].at("name"), "Orvanta How to Use.pdf");
    // The page format is A4 portrait, 210 by 297 mm.
    EXPECT_DOUBLE_EQ(printed[0].at("format").at("widthMm").get<double>(), 210.0);
    EXPECT_DOUBLE_EQ(printed[0].at("format").at("heightMm").get<double>(), 297.0);
    // JSON carries no raw bytes, so the PDF travels as base64 and is decoded before comparing.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(printed[0].at("bytes"))),
              QByteArray("%PDF-1.6 manual"));

    // Save PDF writes the bytes under the chosen name with ".pdf" added.
    go.release();
    QTest::mouseClick(page->savePdfButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(chosen + u(".pdf")); }));
    // Still the one call from printing: saving must not open the print dialog.
    EXPECT_EQ(fakes_.callsTo("print").size(), 1u);

    // A failing build, and a folder that cannot be written, are told; the buttons come back.
    NoticeBar* notices = NoticeBar::of(page.get());
    // An exception thrown by the builder comes back as a notice, its message prefixed with "PDF:
    // ", and busy() must end on this path too.
    page->setPdfBuilder([](const std::optional<QByteArray>&) -> ManualPdfResult {
        throw DataError(u("the layout broke"));
    });
    QTest::mouseClick(page->savePdfButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->busy(); }));
    EXPECT_EQ(notices->shownText(), u("PDF: the layout broke"));
    EXPECT_TRUE(page->savePdfButton()->isEnabled());
    // Clears the first failure, so that the next wait cannot be met by old text.
    notices->dismiss();
    page->setPdfBuilder(
        [](const std::optional<QByteArray>&) { return ManualPdfResult{QByteArray("%PDF")}; });
    // The build succeeds this time, and the write fails because the parent folder does not exist.
    chosen = dir.filePath(u("no/such/folder/Manual.pdf"));
    QTest::mouseClick(page->savePdfButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return notices->shownText().startsWith(u("PDF: Could not write")); }))
        << notices->shownText().toStdString();

    // A page closed while its PDF builds: the print dialog still opens, once.
    page->setPdfBuilder([&](const std::optional<QByteArray>&) {
        go.acquire();
        return ManualPdfResult{QByteArray("%PDF late")};
    });
    QTest::mouseClick(page->printButton(), Qt::LeftButton);
    // Destroys the page while its build is still waiting, so the result has to reach the print
    // dialog without touching the page.
    page.reset();
    go.release();
    ASSERT_TRUE(waitFor([&] { return printed.size() == 2; }));
    // Leaves time for an unwanted extra dialog to appear; without it the count of 2 would be read
    // as soon as it was reached.
    QTest::qWait(50);
    EXPECT_EQ(printed.size(), 2u);
}

TEST(SystemInfoFormatTest, TurnsFactsIntoText) {
    // 1572864 / 1048576 = 1.5, shown with two decimals.
    EXPECT_EQ(SystemInfoFormat::megabytes(1572864), u("1.50 MB"));
    EXPECT_EQ(SystemInfoFormat::megabytes(0), u("0.00 MB"));
    EXPECT_EQ(SystemInfoFormat::gigabytes(16384), u("16.00 GB"));
    // The build number decides the name: 22631 turns "Windows 10 Pro" into Windows 11, while 19045
    // below leaves it as 10.
    EXPECT_EQ(SystemInfoFormat::operatingSystem(u("Windows 10 Pro"), u("23H2"), u("22631")),
              u("Windows 11 Pro 23H2 (Build 22631)"));
    EXPECT_EQ(SystemInfoFormat::operatingSystem(u("Windows 10 Pro"), u("22H2"), u("19045")),
              u("Windows 10 Pro 22H2 (Build 19045)"));
    // A build that is not a plain number, such as a kernel release, is passed through and the name
    // is kept.
    EXPECT_EQ(SystemInfoFormat::operatingSystem(u("Debian GNU/Linux"), u("12 (bookworm)"),
                                                u("6.1.0-18-amd64")),
              u("Debian GNU/Linux 12 (bookworm) (Build 6.1.0-18-amd64)"));
    EXPECT_EQ(SystemInfoFormat::scale(1.25), u("125%"));
    // Each side is rounded to whole pixels, not cut: 2879.6 gives 2880 and 1619.7 gives 1620.
    EXPECT_EQ(SystemInfoFormat::resolution(2879.6, 1619.7), u("2880 x 1620"));
    EXPECT_EQ(SystemInfoFormat::date(QDate(2026, 3, 5)), u("05-03-2026"));
    EXPECT_EQ(SystemInfoFormat::time(QTime(9, 5, 7)), u("09:05:07"));
    EXPECT_EQ(SystemInfoFormat::financialYear(2025), u("2025-26"));
    EXPECT_EQ(SystemInfoFormat::financialYear(2099), u("2099-00"));
    EXPECT_EQ(SystemInfoFormat::financialYear(std::nullopt), u("Not Available"));

    // The first flag marks loopback addresses and the second link-local ones. Either drops the
    // entry, so two of the six are left, in their order here and joined by " + ".
    const QList<NetworkAddress> addresses{
        {u("127.0.0.1"), true, false},   {u("192.168.1.4"), false, false},
        {u("169.254.3.9"), false, true}, {u("fe80::1"), false, true},
        {u("::1"), true, false},         {u("2001:db8::5"), false, false}};
    EXPECT_EQ(SystemInfoFormat::addresses(addresses), u("192.168.1.4 + 2001:db8::5"));
    EXPECT_EQ(SystemInfoFormat::addresses({{u("127.0.0.1"), true, false}}), u("Not Available"));

    using P = std::pair<QString, QString>;
    // The pair is the default printer's name and the number of printers. With no default only the
    // name is missing, and the count is still known.
    EXPECT_EQ(SystemInfoFormat::printers(QList<PrinterEntry>{{u("A"), false}, {u("B"), false}}),
              P(u("Not Available"), u("2")));
    // When two entries claim to be the default, the last one wins.
    EXPECT_EQ(SystemInfoFormat::printers(QList<PrinterEntry>{{u("A"), true}, {u("B"), true}}),
              P(u("B"), u("2")));
    // Without a list the count is unknown too, unlike a list that has no default.
    EXPECT_EQ(SystemInfoFormat::printers(std::nullopt), P(u("Not Available"), u("Not Available")));
}

TEST(LinuxSystemInfoTest, ReadsTheSystemFilesUnderItsRoot) {
    // The provider reads its files below this folder instead of "/", so the result does not depend
    // on the machine running the test.
    QTemporaryDir root;
    writeFile(root.filePath(u("etc/os-release")),
              "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
              "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n");
    writeFile(root.filePath(u("proc/sys/kernel/osrelease")), "6.1.0-18-amd64\n");
    writeFile(root.filePath(u("proc/sys/kernel/hostname")), "ledger-pc\n");
    // The kernel gives kB: 16777216 / 1024 = 16384 MB.
    writeFile(root.filePath(u("proc/meminfo")), "MemTotal:       16777216 kB\nMemFree: 1 kB\n");
    // The two processor blocks count as 2 cores, while the model name is reported once.
    writeFile(root.filePath(u("proc/cpuinfo")),
              "processor\t: 0\nmodel name\t: Test CPU @ 3.00GHz\n\nprocessor\t: 1\n"
              "model name\t: Test CPU @ 3.00GHz\n");
    writeFile(root.filePath(u("etc/machine-id")), "0123456789abcdef\n");
    // The lookup below captures env by reference, and the provider asks it anew on each call, so
    // entries added later take effect on the same provider.
    QMap<QString, QString> env{{u("USER"), u("asha")}, {u("LANG"), u("en_IN.UTF-8")}};
    LinuxSystemInfoProvider p(root.path(), [&](const char* n) { return env.value(u(n)); });
    EXPECT_EQ(p.computerName(), u("ledger-pc"));
    EXPECT_EQ(p.productName(), u("Debian GNU/Linux"));
    EXPECT_EQ(p.displayVersion(), u("12 (bookworm)"));
    EXPECT_EQ(p.buildNumber(), u("6.1.0-18-amd64"));
    EXPECT_EQ(p.processor(), u("Test CPU @ 3.00GHz"));
    EXPECT_EQ(p.cores(), 2);
    EXPECT_EQ(p.memoryMegabytes(), 16384);
    EXPECT_EQ(p.machineId(), u("0123456789abcdef"));
    EXPECT_EQ(p.locale(), u("en_IN.UTF-8"));
    EXPECT_EQ(p.userName(), u("asha"));
    // USERNAME now wins over USER, and PROCESSOR_IDENTIFIER over the model name in cpuinfo.
    env[u("USERNAME")] = u("ravi");
    env[u("PROCESSOR_IDENTIFIER")] = u("Intel64 Family 6");
    EXPECT_EQ(p.userName(), u("ravi"));
    EXPECT_EQ(p.processor(), u("Intel64 Family 6"));

    // With no files and no variables, numbers come back as nullopt rather than 0 and texts as
    // empty strings.
    LinuxSystemInfoProvider empty(root.filePath(u("none")), [](const char*) { return QString(); });
    EXPECT_EQ(empty.cores(), std::nullopt);
    EXPECT_EQ(empty.memoryMegabytes(), std::nullopt);
    EXPECT_EQ(empty.computerName(), QString());
}

TEST(DataFolderSizeTest, CountsFilesInSubFoldersButNotLinksNorVanishedFiles) {
    QTemporaryDir dir;
    EXPECT_EQ(DataFolderSize::bytes(dir.filePath(u("missing"))), 0);
    writeFile(dir.filePath(u("a/company.db")), QByteArray(1000, 'x'));
    writeFile(dir.filePath(u("a/b/c/deep.bin")), QByteArray(572864, 'y'));
    // The size works out at 999000 bytes, so the three files make 1000 + 572864 + 999000 =
    // 1572864, exactly 1.50 MB.
    writeFile(dir.filePath(u("top.txt")),
              QByteArray(1048576 - 1000 - 572864 + 1572864 - 1048576, 'z'));
    // Lies outside the measured folder and is reached through one link to the file and one to its
    // folder. Following either would add 5,000,000 bytes and spoil the 1.50 MB.
    QTemporaryDir outside;
    writeFile(outside.filePath(u("large.bin")), QByteArray(5'000'000, 'L'));
    ASSERT_TRUE(QFile::link(outside.filePath(u("large.bin")), dir.filePath(u("a/link.bin"))));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(u("linkdir"))));
    EXPECT_EQ(SystemInfoFormat::megabytes(DataFolderSize::bytes(dir.path())), u("1.50 MB"));

    writeFile(dir.filePath(u("a/company.db-journal")), QByteArray(777, 'j'));
    // The callback gets each file's path before its size is taken. Deleting the journal there
    // imitates a file that vanishes during the count: it adds nothing, where 1573641 would mean
    // its 777 bytes were included.
    const qint64 seen = DataFolderSize::bytes(dir.path(), [](const QString& path) {
        if (path.endsWith(u("-journal"))) QFile::remove(path);
    });
    EXPECT_EQ(seen, 1572864);
}

// Gives the page constant facts in place of the machine's. The empty address list leads to "Not
// Available" for the IP address, and build 22631 makes the page say Windows 11.
class FixedProvider final : public SystemInfoProvider {
  public:
    QString computerName() const override { return u("pc"); }
    QString productName() const override { return u("Windows 10 Pro"); }
    QString displayVersion() const override { return u("23H2"); }
    QString buildNumber() const override { return u("22631"); }
    QString processor() const override { return u("cpu"); }
    std::optional<int> cores() const override { return 8; }
    std::optional<qint64> memoryMegabytes() const override { return 16384; }
    QString machineId() const override { return u("mid"); }
    QString locale() const override { return u("en_IN"); }
    QString userName() const override { return u("asha"); }
    QList<NetworkAddress> addresses() const override { return {}; }
    QString executableFolder() const override { return u("/opt/orvanta"); }
};

class SystemInfoPageTest : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The page shows the system date and time, so the clock is stopped to make both
        // predictable.
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7)));
        // Logical size times ratio gives the resolution expected below: 1536 x 1.25 = 1920 and 864
        // x 1.25 = 1080.
        fakes_.fake("screen_info", [](const std::string&, const Json&) {
            return Json{{"bounds", {{"x", 0}, {"y", 0}, {"width", 1536}, {"height", 864}}},
                        {"pixelRatio", 1.25}};
        });
    }
    // The fixed clock is given back before the base fixture is torn down, so it does not reach
    // later tests.
    void TearDown() override {
        Clock::reset();
        AppTestFixture::TearDown();
    }
    // Sets what the print channel answers to "printers"; other methods get null. A JSON string
    // instead of an array is the signal to throw, as if there were no printing system. Call it
    // before building the page, which then loads from this fake.
    void printers(Json list) {
        fakes_.fake("print", [list](const std::string& m, const Json&) -> Json {
            if (m != "printers") return nullptr;
            if (list.is_string()) throw std::runtime_error("no printing system");
            return list;
        });
    }
};

TEST_F(SystemInfoPageTest, LoadsFourCardsWithoutACompany) {
    printers(Json::array(
        {{{"name", "Laser"}, {"default", false}}, {{"name", "Ink"}, {"default", false}}}));
    prefs();
    DesktopSystemInfoPage page(test::processDesktopSources(), std::make_shared<FixedProvider>());
    page.resize(1200, 900);
    page.show();
    QSignalSpy done(&page, &DesktopSystemInfoPage::loaded);
    // The load ends only once events are served, so the spy made after show() still catches its
    // signal.
    EXPECT_TRUE(page.state().loading());
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(page.state().loading());
    ASSERT_EQ(page.state().sections().size(), 4);
    EXPECT_EQ(page.cards().size(), 4);
    // Finds a row by section key and label. "<missing>" is unlike any expected value, so a row
    // that is absent cannot pass for one reading "Not Available".
    const auto value = [&](const char* section, const char* label) {
        for (const auto& [l, v] : page.state().rows(u(section)))
            if (l == u(label)) return v;
        return u("<missing>");
    };
    EXPECT_EQ(value("dsk_sysinfo_product", "Installed Path"), u("/opt/orvanta"));
    EXPECT_EQ(value("dsk_sysinfo_data", "Location of Data"), CompanyDataStore::root());
    EXPECT_EQ(value("dsk_sysinfo_data", "No. of Companies"), u("0"));
    EXPECT_EQ(value("dsk_sysinfo_data", "Open Company"), u("Not Available"));
    EXPECT_EQ(value("dsk_sysinfo_data", "Financial Year"), u("Not Available"));
    EXPECT_EQ(value("dsk_sysinfo_data", "Google Drive Account"), u("Not Available"));
    EXPECT_EQ(value("dsk_sysinfo_computer", "Operating System"),
              u("Windows 11 Pro 23H2 (Build 22631)"));
    EXPECT_EQ(value("dsk_sysinfo_computer", "Memory (RAM)"), u("16.00 GB"));
    // Neither printer is marked as default, so the name is unknown while the count below is still
    // 2.
    EXPECT_EQ(value("dsk_sysinfo_computer", "Default Printer"), u("Not Available"));
    EXPECT_EQ(value("dsk_sysinfo_computer", "No. of Printers Installed"), u("2"));
    EXPECT_EQ(value("dsk_sysinfo_computer", "User Logged In"), u("asha"));
    EXPECT_EQ(value("dsk_sysinfo_other", "IP Address"), u("Not Available"));
    EXPECT_EQ(value("dsk_sysinfo_other", "System Date"), u("05-03-2026"));
    EXPECT_EQ(value("dsk_sysinfo_other", "System Time"), u("09:05:07"));
    // The window channel answers no ratio here.
    EXPECT_EQ(value("dsk_sysinfo_other", "Screen Scale"), u("Not Available"));
    // Computed from the screen's own ratio of 1.25, so it is known even though the scale above is
    // not.
    EXPECT_EQ(value("dsk_sysinfo_other", "Screen Resolution"), u("1920 x 1080"));
    const auto shot = qEnvironmentVariable("ORVANTA_SHOTS");
    if (!shot.isEmpty()) {
        settle();
        page.grab().save(shot + u("/system_info.png"));
    }
}

TEST_F(SystemInfoPageTest, AFailingPrinterListAndAFailingLoader) {
    printers(Json("fail"));
    prefs();
    // This page is never shown: loading starts without show().
    DesktopSystemInfoPage page(test::processDesktopSources(), std::make_shared<FixedProvider>());
    QSignalSpy done(&page, &DesktopSystemInfoPage::loaded);
    ASSERT_TRUE(done.wait(5000));
    InfoRows computer = page.state().rows(u("dsk_sysinfo_computer"));
    // The printer error does not stop the load. The card keeps its 8 rows, and only the values
    // that needed the list read "Not Available".
    ASSERT_EQ(computer.size(), 8);
    EXPECT_EQ(computer[5].second, u("Not Available"));
    EXPECT_EQ(computer[6].second, u("Not Available"));

    // A loader that throws yields a single "Error" row with the exception's message, so one
    // failing card does not take the page down.
    const InfoRows rows =
        DesktopSystemInfoState::_safe([]() -> InfoRows { throw std::runtime_error("disk gone"); });
    EXPECT_EQ(rows, (InfoRows{{u("Error"), u("disk gone")}}));
}

TEST_F(SystemInfoPageTest, ClosingWhileLoadingLeavesNothingBehind) {
    // The printer list never answers while the page is closed.
    printers(Json::array());
    prefs();
    // Allocated with new so that it can be deleted at a chosen moment, after a single round of
    // events.
    auto* page =
        new DesktopSystemInfoPage(test::processDesktopSources(), std::make_shared<FixedProvider>());
    page->show();
    QCoreApplication::processEvents();
    delete page;
    // Serves whatever the load still had queued. A callback that used the deleted page would run
    // here, so getting past this line is the real check of the test.
    settle();
    SUCCEED();
}

}  // namespace
