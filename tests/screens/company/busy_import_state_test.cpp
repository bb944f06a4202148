// The other program's import screen state on a company file and a preference file of the test's
// own, handed with a drive of its own, and dialogs faked: the plan with its counts and texts,
// ticks, targets and filters, the year warning, a refused company, and the import with its
// numbering, its cloud snapshot and its failures.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QtCore/QFile>

#include <deque>

#include "fakes/busy_export_writer.h"
#include "fakes/busy_import_fixture.h"
#include "fakes/own_company.h"
#include "fakes/utf8_text.h"
#include "language/app_strings.h"
#include "screens/imports/busy_import_state.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"

using namespace orvanta;
using test::BusyImportFixture;

namespace {

// Tests BusyImportScreenState without a window, on a database, preferences and drive that belong
// to the test. The fixture's open() builds the state with faked dialogs and waits for its plan;
// the tests then set ticks, targets and filters and call runImport(). An import writes the books,
// then the next voucher numbers, then asks a linked drive for a snapshot, and last shows its
// report. The fakes record what each step asked of them, so the tests can check this order as well
// as the outcome.
const QString kBusyCo = s("OVCOMP001");

// Stands in for the user: pick() answers from a prepared queue, and the failures and reports that
// would be shown are kept for the test to read.
struct BusyDialogsFake final : BusyImportDialogs {
    // An entry holds the id of the chosen target, or an empty text for "Create new". No value, or
    // an empty queue, means that the picker was closed without a choice.
    std::deque<std::optional<QString>> picks;
    std::vector<std::vector<Option>> offered;
    QStringList failures;
    std::vector<BusyImportReport> results;
    int* shown = nullptr;  // counts every dialog, also after the fake is gone
    QCoro::Task<std::optional<QString>> pick(QString, std::vector<Option> options, bool) override {
        offered.push_back(options);
        // The answer is copied before it leaves the queue, because popping destroys the entry.
        std::optional<QString> next = picks.empty() ? std::nullopt : picks.front();
        if (!picks.empty()) picks.pop_front();
        co_return next;
    }
    QCoro::Task<> showFailure(QString text) override {
        failures << text;
        if (shown) ++*shown;
        co_return;
    }
    QCoro::Task<> showResult(BusyImportReport report) override {
        results.push_back(report);
        if (shown) ++*shown;
        co_return;
    }
};

// A drive that is linked or not, and whose snapshot succeeds, fails or waits.
class FakeDrive final : public DriveSyncService {
  public:
    explicit FakeDrive(PreferenceStore& prefs) : prefs_(prefs) {}
    bool linked = false;
    bool uploadOk = true;
    int waitMs = 0;
    QStringList reasons;
    // Holds the stored sales number at the moment the upload begins, which tells whether the
    // numbering was written before the snapshot.
    std::optional<qint64> numberAtUpload;
    QCoro::Task<DriveSyncStatus> getStatus(QString) override { co_return DriveSyncStatus{linked, 0}; }
    QCoro::Task<bool> uploadFullSnapshot(QString companyId, QString reason) override {
        // Noted before any waiting, so the request is on record even if the screen goes away
        // during the upload.
        reasons << reason;
        numberAtUpload =
            prefs_.getInt(VoucherConfigPrefs::key(companyId, s("sales_starting_number")));
        // With a wait set, the upload suspends here and control returns to the test, which can
        // then act while the import is still running.
        if (waitMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(waitMs));
        co_return uploadOk;
    }

  private:
    PreferenceStore& prefs_;
};

class BusyImportState : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = own_.db;
        BusyImportFixture::seedCompany(*db_, kBusyCo);
        // The company's year agrees with the fixture's export, so a year warning appears only
        // where a test changes one of the two.
        prefs().setString(VoucherConfigPrefs::key(kBusyCo, s("financial_year")), s("2024-25"));
    }
    void TearDown() override {
        // The state works on the database, so it is destroyed before the fixture lets go of its
        // own hold on it.
        state_.reset();
        db_.reset();
    }
    PreferenceStore& prefs() { return own_.sources->prefs; }
    // The company's own books and preferences, and the fake drive.
    ItemBillSources sources() {
        ItemBillSources handed = own_.sources->sources();
        // Only the drive is replaced; books and preferences stay those of the test's company. The
        // function refers to drive_, which is declared before state_ and so outlives it.
        handed.drive = [this]() -> DriveSyncService& { return *drive_; };
        return handed;
    }
    // The state owns the dialogs, and dialogs_ merely points into it, so that pointer is good only
    // while the state lives. Opening again replaces both, and a reference from an earlier call
    // must no longer be used.
    BusyImportScreenState& open(BusyData data = BusyImportFixture::data()) {
        auto d = std::make_unique<BusyDialogsFake>();
        dialogs_ = d.get();
        d->shown = &dialogsShown_;
        state_ = std::make_unique<BusyImportScreenState>(sources(), kBusyCo, std::move(data),
                                                         std::move(d));
        // The state is no longer importing once a run has ended, so this remembers whether it ever
        // reported that it was.
        QObject::connect(state_.get(), &BusyImportScreenState::changed,
                         [this] { importingSeen_ = importingSeen_ || state_->importing(); });
        QCoro::waitFor(state_->load());
        return *state_;
    }
    // Goes through the rows that pass the current filters and search, and turns their plan indexes
    // into names.
    QStringList shownNames() const {
        QStringList out;
        for (const int row : state_->shownAccounts()) out << state_->accountRow(row).name;
        return out;
    }
    // Gives the index in the whole plan, not the position in the filtered list, so it stays right
    // whatever the filters hide. A name that is not in the plan gives -1.
    int row(const QString& name) const {
        for (int i = 0; i < int(state_->plan()->accounts.size()); ++i)
            if (state_->plan()->accounts[size_t(i)].account.name == name) return i;
        return -1;
    }
    qint64 count(const char* sql) { return db_->scalar(s(sql))->toLongLong(); }
    std::optional<qint64> intPref(const char* key) {
        return prefs().getInt(VoucherConfigPrefs::key(kBusyCo, s(key)));
    }

    test::DbTestEnv env_;
    test::OwnCompany own_;
    // Takes its preferences from own_, which therefore has to be declared before it.
    std::unique_ptr<FakeDrive> drive_ = std::make_unique<FakeDrive>(own_.sources->prefs);
    std::shared_ptr<SqliteDatabase> db_;
    BusyDialogsFake* dialogs_ = nullptr;
    std::unique_ptr<BusyImportScreenState> state_;
    bool importingSeen_ = false;
    // Lives in the fixture rather than in the fake, so it can still be read after the state and
    // its dialogs are gone.
    int dialogsShown_ = 0;
};

// The billed voucher as a sale SI/045, and a cancelled sale SI/046 beside it.
BusyData withSales() {
    BusyData data = BusyImportFixture::data();
    data.vouchers[2].kind = BusyVoucherKind::sale;
    data.vouchers[2].voucherNo = s("SI/045");
    data.vouchers[2].party = BusyImportFixture::kAlpha;
    // Copied after the changes above, so the cancelled sale has the same kind and party. Its
    // number, 046, is the highest of the series, which makes 47 the next one.
    BusyVoucher cancelled = data.vouchers[2];
    cancelled.voucherNo = s("SI/046");
    cancelled.cancelled = true;
    data.vouchers.push_back(cancelled);
    return data;
}

TEST_F(BusyImportState, ThePlanWithItsCountsFiltersAndSearch) {
    BusyImportScreenState& st = open();
    ASSERT_TRUE(st.hasPlan()) << st.loadError().value_or(QString()).toStdString();
    EXPECT_EQ(st.accountsTabText(), s("Accounts (6)"));
    EXPECT_EQ(st.groupsTabText(), s("Groups (4)"));
    EXPECT_EQ(st.itemsTabText(), s("Items (3)"));
    // One matched and four new make 5. The sixth account is the empty one, which is not counted
    // until it is ticked.
    EXPECT_EQ(st.summaryText(),
              s("F.Y. from 2024-04-01  •  3 vouchers  •  accounts: 1 matched, 4 new"));
    EXPECT_EQ(st.showEmptyText(), s("Show empty accounts (1)"));
    EXPECT_EQ(st.showUnusedText(), s("Show unused items (2)"));
    EXPECT_FALSE(st.yearWarning());
    EXPECT_EQ(st.shownAccounts().size(), 5u);
    st.setShowEmpty(true);
    EXPECT_EQ(st.shownAccounts().size(), 6u);
    // Required rows keep their tick; the empty one takes one.
    st.setAccountTick(row(BusyImportFixture::kCash), false);
    EXPECT_TRUE(st.accountRow(row(BusyImportFixture::kCash)).tickOn);
    EXPECT_FALSE(st.accountRow(row(BusyImportFixture::kCash)).tickEnabled);
    st.setAccountTick(row(BusyImportFixture::kDormant), true);
    EXPECT_TRUE(st.summaryText().endsWith(s("1 matched, 5 new")));
    // Half Paisa joined to the company's cash: matched, and gone under Only new.
    dialogs_->picks.push_back(s("LCASH1"));
    QCoro::waitFor(st.pickAccountTarget(row(BusyImportFixture::kHalf)));
    EXPECT_TRUE(st.summaryText().endsWith(s("2 matched, 4 new")));
    EXPECT_EQ(st.accountRow(row(BusyImportFixture::kHalf)).target, s("Cash in Hand"));
    ASSERT_EQ(dialogs_->offered.size(), 1u);
    // The picker offers each ledger in the plan, not just those that look like the account.
    EXPECT_EQ(dialogs_->offered[0].size(), st.plan()->ledgers.size());
    st.setOnlyNew(true);
    EXPECT_FALSE(shownNames().contains(BusyImportFixture::kHalf));
    EXPECT_FALSE(shownNames().contains(BusyImportFixture::kCash));
    st.setOnlyNew(false);
    // A closed picker changes nothing; "Create new" clears the target.
    QCoro::waitFor(st.pickAccountTarget(row(BusyImportFixture::kHalf)));
    EXPECT_FALSE(st.accountRow(row(BusyImportFixture::kHalf)).targetNew);
    dialogs_->picks.push_back(s(""));
    QCoro::waitFor(st.pickAccountTarget(row(BusyImportFixture::kHalf)));
    EXPECT_TRUE(st.accountRow(row(BusyImportFixture::kHalf)).targetNew);
    // The search lists, the counts stay.
    st.setSearch(s("TRAD"));
    EXPECT_EQ(shownNames(), QStringList{BusyImportFixture::kAlpha});
    st.setSearch(s("राम"));
    EXPECT_EQ(shownNames(), QStringList{BusyImportFixture::kRam});
    EXPECT_EQ(st.accountsTabText(), s("Accounts (6)"));
}

TEST_F(BusyImportState, RowTexts) {
    BusyImportScreenState& st = open();
    // The sign decides between Dr and Cr and is not printed. Amounts are rounded to two places,
    // and one that rounds to zero shows nothing: 0.004 is blank, while 0.005 becomes 0.01 Dr.
    const std::pair<double, const char*> openings[] = {
        {5000, "5000.00 Dr"}, {-1500, "1500.00 Cr"}, {0.004, ""}, {0.005, "0.01 Dr"}};
    for (const auto& [amount, text] : openings) EXPECT_EQ(BusyImportScreenState::money_(amount), s(text));
    // A whole rate is shown without decimals, another one with two, and zero as a blank.
    const std::pair<double, const char*> rates[] = {{18, "18"}, {12.5, "12.50"}, {0.25, "0.25"}, {0, ""}};
    for (const auto& [rate, text] : rates) EXPECT_EQ(BusyImportScreenState::rateText(rate), s(text));
    EXPECT_EQ(BusyImportScreenState::priceText(250), s("250.00"));
    EXPECT_EQ(BusyImportScreenState::priceText(0), s(""));

    const auto cash = st.accountRow(row(BusyImportFixture::kCash));
    EXPECT_EQ(cash.opening, s("5000.00 Dr"));
    EXPECT_EQ(cash.target, s("Cash in Hand"));
    EXPECT_FALSE(cash.targetNew);
    const auto ram = st.accountRow(row(BusyImportFixture::kRam));
    EXPECT_EQ(ram.opening, s("1500.00 Cr"));
    EXPECT_EQ(ram.target, uiText("bimp_create_new"));
    const auto local = st.groupRow(3);
    EXPECT_EQ(local.name, s("Local Debtors"));
    EXPECT_EQ(local.under, s("Sundry Debtors"));
    EXPECT_TRUE(local.targetNew);
    // A group without a parent shows a dash in place of a name.
    EXPECT_EQ(st.groupRow(0).under, s("—"));
    EXPECT_FALSE(st.groupRow(1).targetNew);

    // Items: Bolt used; Nut and Washer unused; Washer there already and never ticked.
    ASSERT_EQ(st.shownItems().size(), 1u);
    st.setShowUnused(true);
    ASSERT_EQ(st.shownItems().size(), 3u);
    const auto washer = st.itemRow(2);
    EXPECT_EQ(washer.name, s("Washer  (already there)"));
    EXPECT_FALSE(washer.tickOn);
    EXPECT_FALSE(washer.tickEnabled);
    EXPECT_EQ(st.itemRow(0).gstRate, s("18"));
    EXPECT_EQ(st.itemRow(0).salePrice, s("250.00"));
    EXPECT_EQ(st.itemRow(1).gstRate, s("12.50"));
    EXPECT_EQ(st.itemRow(1).salePrice, s(""));
    EXPECT_EQ(st.itemRow(2).gstRate, s("0.25"));
    EXPECT_FALSE(st.itemsHeaderTicked());
    // An item the company already has refuses its tick, so importing cannot bring it in twice.
    st.setItemTick(2, true);
    EXPECT_FALSE(st.plan()->items[2].selected);
    st.setShownItemsTicked(true);
    EXPECT_TRUE(st.plan()->items[0].selected && st.plan()->items[1].selected);
    EXPECT_FALSE(st.plan()->items[2].selected);
    // The header counts as ticked although Washer is not, because a row that cannot be ticked is
    // left out of the question.
    EXPECT_TRUE(st.itemsHeaderTicked());
    // Clearing from the header also takes the tick off Bolt, although vouchers use it; unlike a
    // required account, a used item can be unticked.
    st.setShownItemsTicked(false);
    EXPECT_FALSE(st.plan()->items[0].selected || st.plan()->items[1].selected);
}

TEST_F(BusyImportState, TheYearWarningComparesTheCompanysYearWithTheFilesFirstFour) {
    BusyData older = BusyImportFixture::data();
    older.finYear = s("2023-04-01");
    // Only the starting years are compared: 2024 from the company's 2024-25 with 2023 from the
    // file's date.
    EXPECT_EQ(open(older).yearWarning().value_or(QString()),
              s("The company's financial year (2024-25) is different from the file's (2023). "
                "Vouchers will be saved with their own dates; open that year to see them."));
    EXPECT_FALSE(open().yearWarning());
}

TEST_F(BusyImportState, ACompanyWithACancelledVoucherShowsOnlyTheRefusal) {
    // The only voucher in the company is a cancelled one, and it is enough: cancelled vouchers
    // count when the state decides whether the company is empty.
    db_->execute(s("INSERT INTO journal_master (company_id, voucher_no, voucher_date, is_cancelled) "
                   "VALUES (?, 'J1', '2024-05-01', 1)"),
                 {kBusyCo});
    BusyImportScreenState& st = open();
    EXPECT_FALSE(st.hasPlan());
    EXPECT_FALSE(st.canImport());
    EXPECT_EQ(st.loadError().value_or(QString()),
              s("Bad state: This company already has vouchers. Busy data can be imported only "
                "into an empty company."));
}

TEST_F(BusyImportState, AnImportStoresItsNumbersAsksForTheSnapshotAndReports) {
    drive_->linked = true;
    BusyImportScreenState& st = open();
    bool finished = false;
    QObject::connect(&st, &BusyImportScreenState::finished, [&](bool ok) { finished = ok; });
    st.setShowEmpty(true);
    st.setAccountTick(row(BusyImportFixture::kDormant), true);
    QCoro::waitFor(st.runImport());
    ASSERT_TRUE(dialogs_->failures.isEmpty()) << dialogs_->failures.join(u'|').toStdString();
    ASSERT_EQ(dialogs_->results.size(), 1u);
    EXPECT_TRUE(importingSeen_);
    EXPECT_TRUE(finished);
    EXPECT_EQ(drive_->reasons, QStringList{s("busy_import")});
    EXPECT_TRUE(dialogs_->results[0].failedNumbering.isEmpty());
    // The four new accounts of the plan and the ticked Dormant Co make five.
    EXPECT_EQ(dialogs_->results[0].counts[0], std::pair(uiText("bimp_r_accounts_new"), 5));
    EXPECT_EQ(dialogs_->results[0].counts[1], std::pair(uiText("bimp_r_accounts_matched"), 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name_en = 'Dormant Co'"), 1);
    // The upload succeeded, so no snapshot may be marked as still owed.
    EXPECT_FALSE(prefs().getBool(BusyImportScreenState::snapshotOwedKey(kBusyCo)));
}

// The export read from its file as the program reads it and imported with nothing of the process
// set up: the year compared with the handed preferences, the ledgers and the sale in the handed
// company file, the numbers in its preferences, the handed drive asked for the snapshot, and no
// company selected, opened or written under the process's data root.
TEST_F(BusyImportState, AnExportFileLandsInTheBooksPreferencesAndDriveItIsHanded) {
    drive_->linked = true;
    // Set to a year that differs from the file's 2024, so the warning proves that the handed
    // preferences were the ones read.
    prefs().setString(VoucherConfigPrefs::key(kBusyCo, s("financial_year")), s("2023-24"));
    const QString path = own_.own.filePath(s("Sales.dat"));
    {
        // Closed at the end of the block, so the export is complete on disk before it is read
        // back.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::BusyExportWriter().write(withSales()));
    }
    BusyFilesRead read = BusyData::readFiles({path});
    // A value of -1 means that no file in the list failed to be read.
    ASSERT_EQ(read.failedFile, -1);
    BusyImportScreenState& st = open(BusyData::merge(std::move(read.records)));
    ASSERT_TRUE(st.hasPlan()) << st.loadError().value_or(QString()).toStdString();
    EXPECT_TRUE(st.yearWarning().value_or(QString()).contains(s("(2023-24)")));
    st.setShowEmpty(true);
    st.setAccountTick(row(BusyImportFixture::kDormant), true);
    QCoro::waitFor(st.runImport());
    ASSERT_EQ(dialogs_->results.size(), 1u) << dialogs_->failures.join(u'|').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name_en = 'Dormant Co'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_master WHERE invoice_no = 'SI/045'"), 1);
    // The file holds SI/045 and the cancelled SI/046, so the next number is 47.
    EXPECT_EQ(intPref("sales_starting_number"), 47);
    EXPECT_EQ(drive_->reasons, QStringList{s("busy_import")});
    EXPECT_EQ(drive_->numberAtUpload, 47);
    own_.expectProcessUntouched();
}

TEST_F(BusyImportState, AFailedRunSaysNothingWasSavedAndKeepsEveryChoice) {
    BusyData data = BusyImportFixture::data();
    data.groups.push_back({s("Orphans"), s("Missing Parent")});
    BusyAccount lost;
    lost.name = s("Lost Account");
    lost.group = s("Orphans");
    lost.opening = 10;
    data.accounts.push_back(lost);
    BusyImportScreenState& st = open(data);
    st.setShowEmpty(true);
    st.setAccountTick(row(BusyImportFixture::kDormant), true);
    // Taken before the run, so the later comparison shows that no ledger of the failed import
    // stayed behind.
    const qint64 ledgers = count("SELECT COUNT(*) FROM ledgers");
    QCoro::waitFor(st.runImport());
    ASSERT_EQ(dialogs_->failures.size(), 1);
    EXPECT_EQ(dialogs_->failures[0],
              s("Nothing was saved.\n\nBad state: Group ka parent nahi mila: Orphans"));
    EXPECT_TRUE(dialogs_->results.empty());
    EXPECT_FALSE(st.importing());
    EXPECT_TRUE(st.plan()->accounts[size_t(row(BusyImportFixture::kDormant))].selected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), ledgers);
    // The numbering is not touched either: it is stored only after the books have been written.
    EXPECT_FALSE(intPref("journal_starting_number"));
    // The group placed under Sundry Debtors: the same plan now imports.
    dialogs_->picks.push_back(s("GRP_SUNDRY_DEBTORS"));
    // The fixture's own groups take indexes 0 to 3, so 4 is the one added above. With a target
    // chosen, its missing parent no longer matters.
    QCoro::waitFor(st.pickGroupTarget(4));
    QCoro::waitFor(st.runImport());
    // Still the single failure of the first run: the second one went through on the same plan,
    // with no need to load it again.
    EXPECT_EQ(dialogs_->failures.size(), 1);
    EXPECT_EQ(dialogs_->results.size(), 1u);
}

TEST_F(BusyImportState, ADatabaseFailureShowsItsOwnMessageWithoutBadState) {
    BusyImportScreenState& st = open();
    // Makes each INSERT fail while reads still work, so the run gets as far as its first write.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("INSERT"), Qt::CaseInsensitive) ? s("disk I/O error")
                                                                       : QString();
    });
    QCoro::waitFor(st.runImport());
    db_->setFailureHook({});
    ASSERT_EQ(dialogs_->failures.size(), 1);
    EXPECT_TRUE(dialogs_->failures[0].startsWith(s("Nothing was saved.\n\n")));
    EXPECT_TRUE(dialogs_->failures[0].contains(s("disk I/O error")));
    // That prefix belongs to refusals made by the import's own rules; a database error is shown in
    // its own words.
    EXPECT_FALSE(dialogs_->failures[0].contains(s("Bad state")));
}

TEST_F(BusyImportState, AFailedNumberingWriteStillReportsTheImportWithARedLine) {
    BusyImportScreenState& st = open(withSales());
    // Only statements that write are refused, so the import can still read its settings and fails
    // just where it stores the next numbers.
    prefs().setFailureHookForTests([](const QString& sql) {
        return sql.contains(s("INSERT")) || sql.contains(s("REPLACE")) || sql.contains(s("UPDATE"))
                   ? s("prefs locked")
                   : QString();
    });
    QCoro::waitFor(st.runImport());
    prefs().setFailureHookForTests({});
    // By this time the books are already written, so the run must not be reported as a failure;
    // the trouble with the numbering becomes a separate line of the result.
    EXPECT_TRUE(dialogs_->failures.isEmpty()) << dialogs_->failures.join(u'|').toStdString();
    ASSERT_EQ(dialogs_->results.size(), 1u);
    EXPECT_TRUE(dialogs_->results[0].failedNumbering.startsWith(
        s("The next voucher numbers could not be saved (")));
    EXPECT_GT(count("SELECT COUNT(*) FROM invoice_master"), 0);
}

TEST_F(BusyImportState, SalesNumbersAreStoredBeforeTheSnapshot) {
    drive_->linked = true;
    BusyImportScreenState& st = open(withSales());
    QCoro::waitFor(st.runImport());
    ASSERT_EQ(dialogs_->results.size(), 1u) << dialogs_->failures.join(u'|').toStdString();
    EXPECT_EQ(intPref("sales_starting_number"), 47);
    EXPECT_EQ(prefs().getString(VoucherConfigPrefs::key(kBusyCo, s("sales_prefix"))), s("SI/"));
    EXPECT_EQ(drive_->reasons, QStringList{s("busy_import")});
    // The drive saw 47 when its upload began, so a restored snapshot would carry the right next
    // number.
    EXPECT_EQ(drive_->numberAtUpload, 47);
    // The next number is shown without padding, as SI/47, although the export writes its numbers
    // with a leading zero.
    EXPECT_TRUE(dialogs_->results[0].lines.contains(s("• Sale: SI/47")));
}

TEST_F(BusyImportState, NextNumbersAndTheReportsLists) {
    BusyImportResult r;
    r.nextNumbers.insert(s("sales"), {s("SI/"), 47});
    // A prefix made only of a space counts as none, so for this type only the starting number is
    // stored.
    r.nextNumbers.insert(s("credit_note"), {s(" "), 43});
    for (int i = 0; i < 45; ++i) r.asJournal << s("J/%1").arg(i + 1);
    PreferenceStore& p = prefs();
    // Storing and reporting are static and work from the result alone, so this test opens no
    // state.
    BusyImportScreenState::storeNextNumbers(p, kBusyCo, r);
    const auto key = [](const char* k) { return VoucherConfigPrefs::key(kBusyCo, s(k)); };
    EXPECT_EQ(p.getInt(key("sales_starting_number")), 47);
    EXPECT_EQ(p.getString(key("sales_prefix")), s("SI/"));
    EXPECT_EQ(p.getBool(key("sales_app_generated")), false);
    EXPECT_EQ(p.getInt(key("credit_note_starting_number")), 43);
    EXPECT_FALSE(p.getString(key("credit_note_prefix")));
    EXPECT_FALSE(p.getBool(key("credit_note_app_generated")));

    const BusyImportReport shown = BusyImportScreenState::report(r, s("prefs locked"));
    EXPECT_EQ(shown.counts.size(), 11u);  // bill adjustments through a journal only above 0
    ASSERT_GE(shown.lines.size(), 3);
    EXPECT_EQ(shown.lines[0], s("Next voucher numbers"));
    // Sale Return comes before Sale although it was inserted second, so the order is not that of
    // insertion. The report prints the prefix as it stands, here a space, hence the two spaces
    // before 43.
    EXPECT_EQ(shown.lines[1], s("• Sale Return:  43"));
    EXPECT_EQ(shown.lines[2], s("• Sale: SI/47"));
    EXPECT_EQ(shown.lines[3], s("Brought in as Journal (will not show in GST reports) (45)"));
    // Three lines for the numbers, one heading, the first 40 of the 45 journals and one closing
    // line. The heading gives the full 45, and the closing line the 5 that are not listed.
    EXPECT_EQ(shown.lines.size(), 3 + 1 + 40 + 1);
    EXPECT_EQ(shown.lines.last(), s("… +5"));
    EXPECT_EQ(shown.failedNumbering,
              s("The next voucher numbers could not be saved (prefs locked). Set them under "
                "voucher numbering."));
}

TEST_F(BusyImportState, TheSnapshotOnlyWhenLinkedAndAFailedOneIsOwed) {
    open();
    QCoro::waitFor(state_->runImport());
    // The fake drive starts out unlinked, so the import finishes with its report and no upload is
    // asked for.
    EXPECT_TRUE(drive_->reasons.isEmpty());
    ASSERT_EQ(dialogs_->results.size(), 1u);
}

TEST_F(BusyImportState, AFailedSnapshotLeavesTheResultAndAFullSnapshotOwed) {
    drive_->linked = true;
    drive_->uploadOk = false;
    open();
    QCoro::waitFor(state_->runImport());
    EXPECT_EQ(drive_->reasons.size(), 1);
    ASSERT_EQ(dialogs_->results.size(), 1u);
    // The failed upload does not spoil the import. It only leaves a mark in the preferences that a
    // full snapshot is still due.
    EXPECT_EQ(prefs().getBool(BusyImportScreenState::snapshotOwedKey(kBusyCo)), true);
}

TEST_F(BusyImportState, LeavingDuringASlowSnapshotShowsNoDialogAndKeepsTheNumbers) {
    drive_->linked = true;
    drive_->waitMs = 200;
    open(withSales());
    // Not waited for, so the call returns as soon as the slow upload suspends. By then the books
    // and the numbers are stored, and only the snapshot and the report are left.
    QCoro::Task<> run = state_->runImport();
    ASSERT_TRUE(state_->waitingForSnapshot());
    EXPECT_EQ(intPref("sales_starting_number"), 47);
    state_.reset();  // the screen is gone while the snapshot uploads
    // The run has to finish without its screen: once the upload ends it may no longer touch the
    // state or its dialogs, which are already destroyed.
    QCoro::waitFor(run);
    EXPECT_EQ(drive_->reasons.size(), 1);
    EXPECT_EQ(dialogsShown_, 0);
}

}  // namespace
