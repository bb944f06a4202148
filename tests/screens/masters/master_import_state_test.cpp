// The spreadsheet import's screen state on a real company file with dialogs faked: the plan
// shown with its counts, texts and tones, ticks and targets, filters, the template, and an
// import that saves everything or nothing.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <deque>

#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/imports/master_import_state.h"
#include "services/accounts/default_accounts_data.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"
#include "utils/files/sheet_file.h"
#include "utils/money.h"

using namespace orvanta;

namespace {

using orvanta::test::kCo;

// Runs the import screen's state object without a window, against a real company database. Dialogs
// answers the state's questions from queues that a test fills beforehand and records what was
// shown and offered. Each coroutine is driven to its end with QCoro::waitFor, so the checks after
// it see the settled state. SetUp gives the company a ledger and an item, fixture() writes a
// workbook that meets both, and open() queues a path and has the state choose it.
QString q(const char* c) {
    return QString::fromUtf8(c);
}
// Lets r() take QString cells beside plain literals. The attribute keeps the compiler quiet when
// no call picks this overload.
[[maybe_unused]] QString q(const QString& c) {
    return c;
}
template <typename... T>
QStringList r(const T&... cells) {
    return QStringList{q(cells)...};
}

// An empty queue answers nullopt, which the state takes as a closed dialog. For picks that is not
// the same as a QString without text, which stands for Create new.
struct Dialogs final : MasterImportDialogs {
    std::deque<std::optional<QString>> opens, saves, picks;
    std::vector<std::pair<QString, bool>> messages;
    std::vector<std::vector<Option>> offered;
    std::vector<bool> withCreateNew;
    QCoro::Task<std::optional<QString>> chooseFileToOpen() override {
        std::optional<QString> next = opens.empty() ? std::nullopt : opens.front();
        if (!opens.empty()) opens.pop_front();
        co_return next;
    }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString) override {
        std::optional<QString> next = saves.empty() ? std::nullopt : saves.front();
        if (!saves.empty()) saves.pop_front();
        co_return next;
    }
    QCoro::Task<> showMessage(QString text, bool error) override {
        messages.emplace_back(text, error);
        co_return;
    }
    QCoro::Task<std::optional<QString>> pick(QString, std::vector<Option> options,
                                             bool createNew) override {
        // Recorded once per opened picker, so the size tells a test whether a picker was opened at
        // all.
        offered.push_back(options);
        withCreateNew.push_back(createNew);
        std::optional<QString> next = picks.empty() ? std::nullopt : picks.front();
        if (!picks.empty()) picks.pop_front();
        co_return next;
    }
};

class MasterImportState : public ::testing::Test {
  protected:
    void SetUp() override {
        // The notifiers and the clock outlive a test, so they are set here and put back in
        // TearDown.
        resetAppNotifiersForTests();
        isGstApplicableNotifier().setValue(true);
        QFile units(qEnvironmentVariable("ORVANTA_SOURCE_DIR") + s("/assets/data/unit_master.csv"));
        ASSERT_TRUE(units.open(QIODevice::ReadOnly));
        env_.writeDataFile(s("unit_master.csv"), units.readAll());
        Clock::setFixed(QDateTime(QDate(2025, 6, 10), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        DefaultAccountsData::seedCompany(*db_, kCo);
        db_->execute(
            s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
              "is_system, is_gst_ledger, opening_balance, city, email) VALUES (?, "
              "'USR_ACC_7', 'Bharat Steel', 'Bharat Steel', 'GRP_SUNDRY_CREDITORS', 'N', "
              "0, 0, '', 'bs@example.com')"),
            {kCo});
        db_->execute(
            s("INSERT INTO items (company_id, item_name, unit) VALUES (?, 'Bolt 10mm', 'PCS')"),
            {kCo});
        // The state takes ownership, so a bare pointer is kept first for the tests to queue
        // answers. It is valid until TearDown resets state_.
        auto d = std::make_unique<Dialogs>();
        dialogs_ = d.get();
        state_ = std::make_unique<MasterImportScreenState>(kCo, std::move(d));
        // busy() is false again by the time a test can look, so this keeps a note of it having
        // been true at some change.
        QObject::connect(state_.get(), &MasterImportScreenState::changed,
                         [this] { busySeen_ = busySeen_ || state_->busy(); });
    }
    void TearDown() override {
        state_.reset();
        db_.reset();
        Clock::reset();
        resetAppNotifiersForTests();
    }

    // f closes as the function returns, so the bytes are on disk when the caller gets the path.
    QString save(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The example workbook.
    QString fixture() {
        // Gupta's opening is -300 with no Dr/Cr cell, to show that the sign alone chooses the
        // side. Ready at once are Ravi, Bharat Steel and Nut 8mm; the repeated name, the unknown
        // group and the existing bolt are not.
        return save(s("masters.xlsx"),
                    SheetFile::writeXlsx(
                        {{s("Accounts"),
                          {r("Name", "Group", "Opening Balance", "Dr/Cr", "City"),
                           r("Ravi Traders", "Sundry Debtors", "1250.5", "Dr"),
                           r("RAVI traders", "Sundry Debtors", "10", "Dr"),
                           r("Bharat Steel", "", "", "", "Ludhiana"),
                           r("Gupta & Sons", "Debtorz", "-300")}},
                         {s("Items"),
                          {r("Item Name", "Unit", "HSN", "GST %"),
                           r("Nut 8mm", "PCS", "7318", "18"), r("bolt-10mm", "PCS", "", "18")}}}));
    }
    void open(const QString& path) {
        dialogs_->opens.push_back(path);
        QCoro::waitFor(state_->chooseFile());
    }
    // Binds nothing, so the query must carry its own values; it must also return a row.
    qint64 count(const char* sql) { return db_->scalar(s(sql))->toLongLong(); }

    test::DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    QTemporaryDir dir_;
    Dialogs* dialogs_ = nullptr;
    std::unique_ptr<MasterImportScreenState> state_;
    bool busySeen_ = false;
};

TEST_F(MasterImportState, TheFileBesideTheCompanyWithItsCountsTextsAndTones) {
    open(fixture());
    ASSERT_TRUE(state_->hasPlan())
        << (dialogs_->messages.empty() ? "" : dialogs_->messages[0].first.toStdString());
    EXPECT_TRUE(busySeen_);
    EXPECT_FALSE(state_->busy());
    EXPECT_EQ(state_->accountsTabText(), s("Accounts (4)"));
    EXPECT_EQ(state_->itemsTabText(), s("Items (2)"));
    EXPECT_EQ(state_->summaryText(), s("masters.xlsx  ·  to be saved: 2 accounts, 1 items"));
    EXPECT_EQ(state_->importText(), s("Import (3)"));

    const auto ravi = state_->accountRow(0);
    EXPECT_TRUE(ravi.tickOn && ravi.tickEnabled && ravi.clickable);
    EXPECT_EQ(ravi.opening, s("1250.50 Dr"));
    EXPECT_EQ(ravi.group, s("Sundry Debtors"));
    EXPECT_EQ(ravi.target, s("Create New"));
    EXPECT_TRUE(ravi.targetNew);
    const auto twice = state_->accountRow(1);
    EXPECT_FALSE(twice.tickOn || twice.tickEnabled || twice.clickable);
    EXPECT_EQ(twice.remark, s("Same name twice in the file"));
    EXPECT_EQ(twice.remarkTone, MasterImportScreenState::Tone::orange);
    const auto bharat = state_->accountRow(2);
    EXPECT_EQ(bharat.target, s("Bharat Steel"));
    EXPECT_EQ(bharat.remark, s("Blank details will be filled"));
    EXPECT_EQ(bharat.remarkTone, MasterImportScreenState::Tone::grey);
    EXPECT_EQ(bharat.opening, QString());
    const auto gupta = state_->accountRow(3);
    EXPECT_EQ(gupta.remark, s("Group not found — choose one"));
    EXPECT_TRUE(gupta.groupMissing && gupta.groupIsBox);
    EXPECT_EQ(gupta.group, s("Debtorz"));
    EXPECT_FALSE(gupta.tickEnabled);
    EXPECT_EQ(gupta.opening, s("300.00 Cr"));

    const auto nut = state_->itemRow(0);
    EXPECT_TRUE(nut.tickOn && nut.tickEnabled);
    EXPECT_EQ(nut.hsn, s("7318"));
    EXPECT_EQ(nut.gstRate, s("18"));
    const auto bolt = state_->itemRow(1);
    // bolt-10mm is matched to Bolt 10mm, so neither the capitals nor the hyphen make it a new
    // item.
    EXPECT_FALSE(bolt.tickOn || bolt.tickEnabled);
    EXPECT_EQ(bolt.remark, s("already there"));
    EXPECT_EQ(bolt.remarkTone, MasterImportScreenState::Tone::grey);

    // Without GST the HSN and rate are neither shown nor checked.
    isGstApplicableNotifier().setValue(false);
    // The same plan gave 7318 and 18 above, so the row reads the notifier when it is asked and not
    // when the file is opened.
    EXPECT_EQ(state_->itemRow(0).hsn, QString());
    EXPECT_EQ(state_->itemRow(0).gstRate, QString());
}

TEST_F(MasterImportState, TicksTargetsAndFiltersChangeWhatTheyShould) {
    open(fixture());
    ASSERT_TRUE(state_->hasPlan());
    // A group chosen for Gupta: its tick, never cleared, is on again.
    dialogs_->picks.push_back(s("GRP_SUNDRY_DEBTORS"));
    QCoro::waitFor(state_->pickGroup(3));
    EXPECT_FALSE(dialogs_->withCreateNew.back());
    EXPECT_TRUE(state_->accountRow(3).tickOn && state_->accountRow(3).tickEnabled);
    EXPECT_EQ(state_->accountRow(3).group, s("Sundry Debtors"));
    EXPECT_EQ(state_->importText(), s("Import (4)"));
    // Create new on Bharat Steel: a new row without a group.
    dialogs_->picks.push_back(QString());
    QCoro::waitFor(state_->pickTarget(2));
    EXPECT_TRUE(dialogs_->withCreateNew.back());
    // Bharat Steel's group cell is blank in the file. As long as the row pointed to an existing
    // ledger that did not matter; as a new one it needs a group.
    EXPECT_TRUE(state_->accountRow(2).groupMissing);
    EXPECT_EQ(state_->accountRow(2).group, s("Choose Group"));
    EXPECT_EQ(state_->accountRow(2).remark, s("Group not found — choose one"));
    // An existing ledger picked for Ravi: blanks to fill, no opening shown.
    dialogs_->picks.push_back(s("USR_ACC_7"));
    QCoro::waitFor(state_->pickTarget(0));
    EXPECT_EQ(state_->accountRow(0).remark, s("Blank details will be filled"));
    // The file gives 1250.5 Dr for Ravi, so the blank comes from the new target and not from an
    // empty cell.
    EXPECT_EQ(state_->accountRow(0).opening, QString());
    // A closed picker changes nothing; the duplicate's boxes open nothing.
    const size_t asked = dialogs_->offered.size();
    // picks is empty by now, so this picker answers nullopt. It still adds one entry to offered,
    // while pickTarget(1) on the duplicate adds none, hence asked + 1.
    QCoro::waitFor(state_->pickGroup(3));
    EXPECT_EQ(state_->accountRow(3).group, s("Sundry Debtors"));
    QCoro::waitFor(state_->pickTarget(1));
    EXPECT_EQ(dialogs_->offered.size(), asked + 1);

    // Taken before the filters, to show that the search and the only-new switch narrow the lists
    // without changing what will be imported.
    const QString summary = state_->summaryText();
    const QString button = state_->importText();
    state_->setSearch(s("ravi"));
    EXPECT_EQ(state_->shownAccounts(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(state_->shownItems().empty());
    state_->setSearch(QString());
    state_->setOnlyNew(true);
    // Row 0 now points to USR_ACC_7 and drops out. Bharat Steel at 2 was turned into a new ledger
    // above and stays, as do the duplicate at 1 and Gupta at 3.
    EXPECT_EQ(state_->shownAccounts(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(state_->shownItems(), (std::vector<int>{0}));  // the existing item is not new
    EXPECT_EQ(state_->summaryText(), summary);
    EXPECT_EQ(state_->importText(), button);

    for (int i = 0; i < 4; ++i) state_->setAccountTick(i, false);
    state_->setItemTick(0, false);
    EXPECT_EQ(state_->importText(), s("Import (0)"));
    EXPECT_FALSE(state_->canImport());
}

TEST_F(MasterImportState, FilesThatGiveNothingAndCancelledDialogs) {
    QCoro::waitFor(state_->chooseFile());  // cancelled
    EXPECT_FALSE(busySeen_);
    EXPECT_TRUE(dialogs_->messages.empty());
    open(save(s("readme.csv"), "How to fill,Group names of this company\nA,B\n"));
    EXPECT_FALSE(state_->hasPlan());
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_TRUE(dialogs_->messages[0].second);
    EXPECT_TRUE(dialogs_->messages[0].first.startsWith(
        s("\"readme.csv\" could not be read.\n\nNo accounts or items were found.")))
        << dialogs_->messages[0].first.toStdString();
    // Starts with the two letters of a zip file, which an xlsx is, but holds no archive. The state
    // must end in a message and drop busy again.
    open(save(s("broken.xlsx"), QByteArray("PK") + QByteArray(20, 'x')));
    EXPECT_TRUE(
        dialogs_->messages.back().first.startsWith(s("\"broken.xlsx\" could not be read.\n\n")));
    EXPECT_FALSE(state_->busy());
}

// A file past 64 MiB is refused before it is read, whatever its kind, with the reason under
// "could not be read"; a smaller one is read a piece at a time, the share read told on the
// way, and the text of a UTF-16 file without its mark says what it is.
TEST_F(MasterImportState, LargeFilesAreRefusedAndReadingShowsItsProgress) {
    QFile big(dir_.filePath(s("masters.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("Name,Group\n");
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(big.resize(SheetFile::kLargestFile + 1));  // sparse: no disk to speak of
    big.close();
    open(big.fileName());
    EXPECT_FALSE(state_->hasPlan());
    EXPECT_FALSE(state_->busy());
    ASSERT_EQ(dialogs_->messages.size(), 1u);
    EXPECT_EQ(dialogs_->messages[0].first,
              s("\"masters.csv\" could not be read.\n\nThis file is too large to import: a file "
                "may hold at most 64 MB and two million cells."));

    QByteArray text = "Name,Group\nRavi Traders,Sundry Debtors\n";
    // Just over three pieces long, so four reads are needed: the first three end at 33, 66 and 99
    // percent and the short last one at 100. Shares are cut and not rounded, as two thirds show as
    // 66. The growing size in each name keeps the names different.
    while (text.size() < 3 * MasterImportScreenState::kReadPiece + 100)
        text += "Mohan Lal " + QByteArray::number(text.size()) + ",Sundry Debtors\n";
    QStringList shown;
    QObject::connect(state_.get(), &MasterImportScreenState::changed, [&] {
        // The signal may come several times with the same text, so a text is kept only when it
        // differs from the last one.
        if (!state_->busyText().isEmpty() && (shown.isEmpty() || shown.back() != state_->busyText()))
            shown << state_->busyText();
    });
    open(save(s("long.csv"), text));
    EXPECT_TRUE(state_->hasPlan()) << dialogs_->messages.back().first.toStdString();
    const QStringList expected = {s("Reading the file… 0%"), s("Reading the file… 33%"),
                                  s("Reading the file… 66%"), s("Reading the file… 99%"),
                                  s("Reading the file… 100%")};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(state_->busyText(), QString());

    // Leaves the review of long.csv, so that hasPlan() below speaks of the next file.
    state_->chooseAnotherFile();
    // The length is given because the literal holds NULs, at which QByteArray would otherwise stop
    // after the first letter. 18 characters of two bytes each, low byte first, make 36.
    const QByteArray utf16("N\0a\0m\0e\0,\0G\0r\0o\0u\0p\0\n\0R\0a\0v\0i\0,\0X\0\n\0", 36);
    open(save(s("utf16.csv"), utf16));
    EXPECT_FALSE(state_->hasPlan());
    EXPECT_EQ(dialogs_->messages.back().first,
              s("\"utf16.csv\" could not be read.\n\nThis text file is saved as UTF-16 (it holds "
                "NUL bytes). Save it as CSV UTF-8 and choose it again."));
}

TEST_F(MasterImportState, CellTexts) {
    // The sign turns into the side, so -300 reads 300.00 Cr. 0.004 is zero at two decimals and
    // gives no text, and the thousands are not separated.
    const std::pair<double, const char*> openings[] = {
        {1250.5, "1250.50 Dr"}, {-300, "300.00 Cr"}, {0.004, ""}, {1234567.891, "1234567.89 Dr"}};
    for (const auto& [v, t] : openings) EXPECT_EQ(money::drCrText(v), q(t)) << t;
    // Whole rates have no decimals, others have two, and 0 gives no text.
    const std::pair<double, const char*> rates[] = {{18, "18"},   {12.5, "12.50"}, {0.25, "0.25"},
                                                    {250, "250"}, {99.5, "99.50"}, {0, ""}};
    for (const auto& [v, t] : rates) EXPECT_EQ(MasterImportScreenState::rateText(v), q(t)) << t;
}

TEST_F(MasterImportState, TheTemplateIsSavedReadsBackAndImportsWhenFilled) {
    QStringList twelve;
    for (int i = 1; i <= 12; ++i) twelve << s("Group %1").arg(i, 2, 10, QChar(u'0'));
    const std::vector<SheetTable> sheets = MasterImportScreenState::templateSheets(twelve);
    ASSERT_EQ(sheets.size(), 3u);
    // One heading row and twelve group rows. The notes in the first column take nine rows, so by
    // rows[12] that cell is empty and only the group is left.
    EXPECT_EQ(sheets[2].rows.size(), 13u);
    EXPECT_EQ(sheets[2].rows[6][0], s("GST %: 0, 0.25, 3, 5, 12, 18, 28 or 40."));
    EXPECT_EQ(sheets[2].rows[12], r("", "Group 12"));

    dialogs_->saves.push_back(std::nullopt);  // cancelled: nothing
    QCoro::waitFor(state_->saveTemplate());
    EXPECT_TRUE(dialogs_->messages.empty());
    // A name without an ending gets .xlsx, while T.XLSX keeps its capitals and gets no second
    // ending.
    for (const char* name : {"tmpl", "T.XLSX"}) {
        dialogs_->saves.push_back(dir_.filePath(q(name)));
        QCoro::waitFor(state_->saveTemplate());
    }
    EXPECT_TRUE(QFile::exists(dir_.filePath(s("tmpl.xlsx"))));
    EXPECT_TRUE(QFile::exists(dir_.filePath(s("T.XLSX"))));
    EXPECT_EQ(dialogs_->messages.back().first, s("Template saved:\n") + dir_.filePath(s("T.XLSX")));

    QFile saved(dir_.filePath(s("tmpl.xlsx")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    std::vector<SheetTable> back = SheetFile::read(saved.readAll());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].name, s("Accounts"));
    EXPECT_EQ(back[1].name, s("Items"));
    EXPECT_EQ(back[2].name, s("Read me"));
    const qint64 groups =
        count("SELECT COUNT(*) FROM account_groups WHERE company_id = 'OVCOMP001'");
    // The longer of the nine notes and the group list sets the length, plus the heading row: 12
    // groups gave 13 above, 4 would give 10.
    EXPECT_EQ(qint64(back[2].rows.size()), 1 + std::max<qint64>(9, groups));

    // Filled in and chosen: two accounts and two items under one batch.
    back[0].rows.push_back(r("Kamal Traders", "Sundry Debtors", "100", "Dr"));
    back[0].rows.push_back(r("Lata Stores", "Sundry Creditors", "50", "Cr"));
    back[1].rows.push_back(r("Washer", "PCS", "7318", "18"));
    back[1].rows.push_back(r("Screw", "", "", "5"));
    open(save(s("filled.xlsx"), SheetFile::writeXlsx(back)));
    ASSERT_TRUE(state_->hasPlan());
    // Taken before the import, which saves four rows but must add a single batch_id.
    const qint64 batches = count("SELECT COUNT(DISTINCT batch_id) FROM sync_log");
    QCoro::waitFor(state_->runImport());
    EXPECT_EQ(dialogs_->messages.back().first,
              s("Import complete.\n\nNew accounts: 2\nAccounts updated: 0\nNew items: 2"));
    EXPECT_EQ(count("SELECT COUNT(DISTINCT batch_id) FROM sync_log"), batches + 1);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM ledgers WHERE name_en IN ('Kamal Traders', 'Lata Stores')"), 2);
}

TEST_F(MasterImportState, AFailedImportKeepsTheReviewAndAnotherTrySaves) {
    open(fixture());
    ASSERT_TRUE(state_->hasPlan());
    dialogs_->picks.push_back(s("GRP_SUNDRY_DEBTORS"));
    QCoro::waitFor(state_->pickGroup(3));
    state_->setItemTick(0, true);
    const qint64 ledgers = count("SELECT COUNT(*) FROM ledgers");
    const qint64 logs = count("SELECT COUNT(*) FROM sync_log");
    // A text returned here makes the statement fail with it; an empty string lets it pass. Failing
    // on the item insert shows that the ledgers and log lines of the same import do not stay
    // either, since their counts are compared below.
    db_->setFailureHook([](const QString& sql) {
        return sql.startsWith(s("INSERT INTO items")) ? s("disk full") : QString();
    });
    QCoro::waitFor(state_->runImport());
    db_->setFailureHook({});
    ASSERT_TRUE(state_->hasPlan());
    // The chosen group is still there, so the second try needs no new pick.
    EXPECT_EQ(state_->accountRow(3).group, s("Sundry Debtors"));
    EXPECT_TRUE(dialogs_->messages.back().second);
    EXPECT_TRUE(
        dialogs_->messages.back().first.startsWith(s("Import failed. Nothing was saved.\n\n")));
    EXPECT_TRUE(dialogs_->messages.back().first.contains(s("disk full")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), ledgers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), logs);

    QCoro::waitFor(state_->runImport());
    EXPECT_FALSE(state_->hasPlan());
    EXPECT_EQ(dialogs_->messages.back().first,
              s("Import complete.\n\nNew accounts: 2\nAccounts updated: 1\nNew items: 1"));
    EXPECT_EQ(
        db_->scalar(s("SELECT city FROM ledgers WHERE account_code = 'USR_ACC_7'"))->toString(),
        s("Ludhiana"));
}

}  // namespace
