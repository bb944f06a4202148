/*
 * Runs yearly depreciation and asset disposals against a company database, then compares what was
 * written with figures worked out by hand. Assets are put straight into the ledgers, purchases and
 * sales come in as journals, and a fixed clock decides which years have begun or are locked. The
 * tests follow a run through its schedule rows, tax block rows, journal, ledger balances and sync
 * log, since these have to agree with each other. Others make a run or a disposal fail and check
 * that nothing of it stays. The clock has to be set before the engine is called, because journal
 * dates and voucher numbers come from it.
 */
#include <gtest/gtest.h>

#include "fakes/counting_drive_sync.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/assets/depreciation_engine.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// A drive that holds the company linked and records the full snapshots asked of it.
class LinkedDrive : public CountingDriveSync {
  public:
    // The list is held by reference, so the test reads the uploads from its own variable after the
    // service has taken ownership of the drive.
    LinkedDrive(Log& log, QStringList& snapshots) : CountingDriveSync(log), snapshots_(snapshots) {}
    QCoro::Task<DriveSyncStatus> getStatus(QString) override { co_return DriveSyncStatus{true, 0}; }
    QCoro::Task<bool> uploadFullSnapshot(QString companyId, QString reason) override {
        // Written as company and reason with a colon between, such as OVCOMP001:depreciation, so
        // one comparison checks both as well as the number of uploads.
        snapshots_ << companyId + QLatin1Char(':') + reason;
        co_return true;
    }

  private:
    QStringList& snapshots_;
};

// Each test starts on 20 March 2026, inside the financial year 2025-26, which runs from 1 April to
// 31 March. The helpers read the tables directly, so the figures compared are the stored ones and
// not only what the engine returns.
class DepreciationRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        at(2026, 3, 20);
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        // OR IGNORE keeps a group or ledger that the new company already has, instead of failing
        // on the duplicate.
        db_->execute(s("INSERT OR IGNORE INTO account_groups (company_id, group_code, name_en, "
                       "name_hi, nature, under_group_code) VALUES (?, 'GRP_PLANT', 'Plant', "
                       "'Plant', 'ASSET', 'GRP_FIXED_ASSETS')"),
                     {kCo});
        db_->execute(s("INSERT OR IGNORE INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code) VALUES (?, 'BANK1', 'Bank', 'Bank', 'GRP_BANK_ACCOUNTS')"),
                     {kCo});
    }
    void TearDown() override {
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    // Moves the fixed clock to 11:00 of a day. A test that runs another year moves it first,
    // because a year that has not begun or is locked is refused.
    static void at(int y, int m, int d) { Clock::setFixed(QDateTime(QDate(y, m, d), QTime(11, 0))); }

    // The opening balance stands for the cost. Whether a run counts it as opening value or as an
    // addition depends on the purchase date: 100,000 bought on 2025-10-03 is an addition of
    // 2025-26, while 85,000 bought on 2025-03-31 is opening value. Leaving out the date, or
    // passing a null block, stores NULL.
    void asset(const char* code, const char* name, double rate, double opening,
               const QVariant& bought = {}, const char* block = "PM15",
               const char* group = "GRP_PLANT") {
        db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code, opening_balance, asset_code, block_id, depreciation_rate, "
                       "purchase_date) VALUES (?, ?, ?, ?, ?, ?, 'PM', ?, ?, ?)"),
                     {kCo, s(code), s(name), s(name), s(group), opening,
                      block ? QVariant(s(block)) : QVariant(), rate, bought});
    }
    // Debits the asset and credits the bank with the same amount. The voucher number is made of
    // code and date, so two purchases of one asset on one day would get the same number.
    void purchase(const char* code, const char* date, double amount) {
        VoucherDbHelper::insertJournalVoucher(
            {{s("company_id"), kCo},
             {s("voucher_no"), QString(s("BUY-") + s(code) + s(date))},
             {s("voucher_date"), s(date)}},
            {{{s("account_code"), s(code)}, {s("entry_type"), s("DEBIT")}, {s("amount"), amount}},
             {{s("account_code"), s("BANK1")}, {s("entry_type"), s("CREDIT")}, {s("amount"), amount}}});
    }
    double balance(const char* code) {
        // The opening balance at a date later than the postings made here is the ledger's closing
        // balance.
        return LedgerReportHelper::getOpeningBalance(*db_, s(code), kCo, s("9999-12-31"));
    }
    // name -> (opening, full, half, deletion, before, dep, closing)
    std::map<QString, std::vector<double>> schedule(const char* fy) {
        std::map<QString, std::vector<double>> out;
        for (const auto& r : db_->query(
                 s("SELECT l.name_en, s.opening_wdv, s.additions_full_rate, "
                   "s.additions_half_rate, s.deletions, s.value_before_dep, s.depreciation_amount, "
                   "s.closing_wdv FROM asset_depreciation_schedule s JOIN ledgers l ON "
                   "l.company_id = s.company_id AND l.account_code = s.account_code WHERE "
                   "s.financial_year = ?"),
                 {s(fy)})) {
            std::vector<double> v;
            for (const char* c : {"opening_wdv", "additions_full_rate", "additions_half_rate",
                                  "deletions", "value_before_dep", "depreciation_amount",
                                  "closing_wdv"})
                v.push_back(r.value(s(c)).toDouble());
            // Keyed by name, so two assets of one name in a year would overwrite each other; the
            // tests give each asset its own.
            out[r.value(s("name_en")).toString()] = v;
        }
        return out;
    }
    // block -> (opening, dep, closing, gain)
    std::map<QString, std::vector<double>> blocks(const char* fy) {
        std::map<QString, std::vector<double>> out;
        for (const auto& r : db_->query(s("SELECT block_id, opening_wdv, depreciation_amount, "
                                          "closing_wdv, stcg_stcl_amount FROM fixed_asset_blocks "
                                          "WHERE financial_year = ?"),
                                        {s(fy)}))
            out[r.value(s("block_id")).toString()] = {
                r.value(s("opening_wdv")).toDouble(), r.value(s("depreciation_amount")).toDouble(),
                r.value(s("closing_wdv")).toDouble(), r.value(s("stcg_stcl_amount")).toDouble()};
        return out;
    }
    // The default condition is true for each row, so without one the whole table is counted.
    qint64 count(const char* table, const char* where = "1") {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table) + s(" WHERE ") + s(where))
            ->toLongLong();
    }
    std::vector<QVariantMap> liveDepreciationLines() {
        // Cancelled journals are left out, so after a repeated run only the lines of the replacing
        // journal come back, in the order they were posted.
        return db_->query(
            s("SELECT e.account_code, e.entry_type, e.amount FROM journal_entries e JOIN "
              "journal_master m ON m.id = e.journal_id WHERE m.voucher_no LIKE 'DEP-%' AND "
              "m.is_cancelled = 0 ORDER BY e.id"));
    }
    // The four machines of the year 2025-26, all in PM15 at 15 %.
    void fourMachines() {
        // The dates sit on the edges of the rules. The generator was bought on the last day of the
        // year before, so it is opening value; the drill press on the last day that earns the full
        // rate; the lathe one day later, at half rate. The lathe has no opening balance, so its
        // cost must be found in the purchase journal.
        asset("AC", "Air Conditioner", 15, 120000, s("2024-06-01"));
        asset("DP", "Drill Press", 15, 100000, s("2025-10-03"));
        asset("GEN", "Generator", 15, 85000, s("2025-03-31T10:00:00.000"));
        asset("LATHE", "Lathe Machine", 15, 0, s("2025-10-04T00:00:00.000"));
        purchase("LATHE", "2025-10-04", 100000);
        // The sale credits the air conditioner with 50,000 and leaves 70,000 of its 120,000 on the
        // ledger for the yearly run to write off.
        DepreciationEngine::disposeAssetNow(s("AC"), kCo, QDateTime(QDate(2025, 11, 15), QTime(0, 0)),
                                            s("BANK1"), 50000);
    }

    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
};

using Figures = std::vector<double>;

TEST_F(DepreciationRuns, AYearFromTheBooksPostsOneJournalAndARepeatedRunReplacesIt) {
    fourMachines();
    const auto result = DepreciationEngine::runYear(kCo, s("2025-26"));
    ASSERT_EQ(result.rows.size(), 4u);
    // Drill press 100,000 at 15 % is 15,000, generator 85,000 at 15 % is 12,750, lathe 100,000 at
    // 7.5 % is 7,500, together 35,250. The sold asset earns no depreciation, and its remaining
    // 70,000 is not part of the total.
    const std::map<QString, Figures> expected{
        {s("Air Conditioner"), {120000, 0, 0, 50000, 70000, 0, 0}},
        {s("Drill Press"), {0, 100000, 0, 0, 100000, 15000, 85000}},
        {s("Generator"), {85000, 0, 0, 0, 85000, 12750, 72250}},
        {s("Lathe Machine"), {0, 0, 100000, 0, 100000, 7500, 92500}}};
    EXPECT_EQ(schedule("2025-26"), expected);
    EXPECT_EQ(result.totalDepreciation, 35250);

    const auto journal = db_->query(s("SELECT id, voucher_date, narration FROM journal_master "
                                      "WHERE voucher_no LIKE 'DEP-2025-26-%'"));
    ASSERT_EQ(journal.size(), 1u);
    // The year is still running on the fixed day, so the journal bears the day of the run and not
    // 31 March.
    EXPECT_EQ(journal[0].value(s("voucher_date")).toString(), s("2026-03-20"));
    EXPECT_EQ(journal[0].value(s("narration")).toString(),
              s("Auto depreciation — FY 2025-26 (Total: Rs. 35250.00)"));
    const auto lines = liveDepreciationLines();
    // Two lines for each of the four assets: the loss pair of the sold one and three depreciation
    // pairs.
    ASSERT_EQ(lines.size(), 8u);
    // The sold asset comes first: its rest is the loss of the sale.
    EXPECT_EQ(lines[0].value(s("account_code")).toString(), s("ACC_STCL_ASSETS"));
    EXPECT_EQ(lines[0].value(s("entry_type")).toString(), s("DEBIT"));
    EXPECT_EQ(lines[0].value(s("amount")).toDouble(), 70000);
    EXPECT_EQ(lines[1].value(s("account_code")).toString(), s("AC"));
    EXPECT_EQ(count("ledgers", "account_code = 'DP_DEP'"), 1);  // made when missing

    // After a run the ledger balance and the stored written-down value must be the same figure.
    // The balance is a sum of postings and is compared to the paisa; the stored value is compared
    // exactly.
    const auto balancesAreTheWdv = [this] {
        for (const auto& [code, wdv] : std::vector<std::pair<const char*, double>>{
                 {"AC", 0}, {"DP", 85000}, {"GEN", 72250}, {"LATHE", 92500}}) {
            EXPECT_TRUE(money::samePaise(balance(code), wdv)) << code;
            EXPECT_EQ(db_->scalar(s("SELECT current_wdv FROM ledgers WHERE account_code = ?"),
                                  {s(code)})->toDouble(), wdv) << code;
        }
    };
    balancesAreTheWdv();
    // Opening 120,000 + 85,000 = 205,000. With 200,000 added and 50,000 sold, 355,000 is left:
    // 100,000 of it at 7.5 % gives 7,500 and 255,000 at 15 % gives 38,250, so 45,750 in all and
    // 309,250 to close.
    const std::map<QString, Figures> block{{s("PM15"), {205000, 45750, 309250, 0}}};
    EXPECT_EQ(blocks("2025-26"), block);

    // The second run must start from the same figures although the first has already lowered the
    // ledgers. It cancels the earlier journal rather than deleting it, so one cancelled journal
    // stays and the live lines are again eight.
    DepreciationEngine::runYear(kCo, s("2025-26"));
    EXPECT_EQ(schedule("2025-26"), expected);
    EXPECT_EQ(blocks("2025-26"), block);
    EXPECT_EQ(count("journal_master", "voucher_no LIKE 'DEP-%' AND is_cancelled = 1"), 1);
    EXPECT_EQ(liveDepreciationLines().size(), 8u);
    balancesAreTheWdv();
    EXPECT_EQ(count("sync_log", "table_name = 'journal_master' AND operation = 'UPDATE'"), 1);

    // A year not begun is refused before anything is written.
    const qint64 logged = count("sync_log");
    EXPECT_THROW(DepreciationEngine::runYear(kCo, s("2026-27")), DataError);
    EXPECT_EQ(count("asset_depreciation_schedule", "financial_year = '2026-27'"), 0);
    EXPECT_EQ(count("sync_log"), logged);

    // The year refused above has begun by this day, so the same call now goes through.
    at(2027, 3, 20);
    const auto next = DepreciationEngine::runYear(kCo, s("2026-27"));
    // Each opening value is last year's closing value, and the sold air conditioner no longer
    // appears. Depreciation is rounded to whole rupees: 72,250 at 15 % is 10,837.50, booked as
    // 10,838.
    const std::map<QString, Figures> nextYear{
        {s("Drill Press"), {85000, 0, 0, 0, 85000, 12750, 72250}},
        {s("Generator"), {72250, 0, 0, 0, 72250, 10838, 61412}},
        {s("Lathe Machine"), {92500, 0, 0, 0, 92500, 13875, 78625}}};
    EXPECT_EQ(schedule("2026-27"), nextYear);
    EXPECT_EQ(next.totalDepreciation, 37463);
    // 309,250 at 15 % is 46,387.50, rounded to 46,388. This is more than the 37,463 of the books,
    // because the block lost only the sale price of 50,000 while the books wrote off the whole
    // asset.
    const std::map<QString, Figures> nextBlock{{s("PM15"), {309250, 46388, 262862, 0}}};
    EXPECT_EQ(blocks("2026-27"), nextBlock);
}

TEST_F(DepreciationRuns, BlocksTakeSalesBeyondTheirValueAsGainsAndAnEmptiedBlockAsALoss) {
    db_->execute(s("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, nature, "
                   "under_group_code) VALUES (?, 'GRP_FURN', 'F', 'F', 'ASSET', 'GRP_FIXED_ASSETS')"),
                 {kCo});
    asset("TABLE", "Table", 10, 40000, s("2024-05-01"), "FF10", "GRP_FURN");
    asset("LAPTOP", "Laptop", 40, 30000, s("2024-05-01"), "PM40");
    asset("PATA", "Patent A", 25, 20000, s("2024-05-01"), "INT25");
    asset("PATB", "Patent B", 25, 50000, s("2026-01-01"), "INT25");
    const QDateTime sold(QDate(2025, 9, 1), QTime(0, 0));
    DepreciationEngine::disposeAssetNow(s("TABLE"), kCo, sold, s("BANK1"), 55000);
    DepreciationEngine::disposeAssetNow(s("LAPTOP"), kCo, sold, s("BANK1"), 10000);
    DepreciationEngine::disposeAssetNow(s("PATA"), kCo, sold, s("BANK1"), 30000);

    DepreciationEngine::runYear(kCo, s("2025-26"));
    // The table's 55,000 exceeds its block's 40,000, a gain of 15,000. The laptop leaves 30,000 -
    // 10,000 = 20,000 in a block with no asset, a loss. For the patents, 20,000 + 50,000 - 30,000
    // leaves 40,000; the sale has used up the full-rate part, so all of it earns 12.5 %, which is
    // 5,000.
    const std::map<QString, Figures> expected{{s("FF10"), {40000, 0, 0, 15000}},
                                              {s("PM40"), {30000, 0, 0, -20000}},
                                              {s("INT25"), {20000, 5000, 35000, 0}}};
    EXPECT_EQ(blocks("2025-26"), expected);
    // The books depreciate patent B on its own full cost, 50,000 at 12.5 % = 6,250, untouched by
    // the sale of patent A that lowers the block's figure.
    EXPECT_EQ(schedule("2025-26").at(s("Patent B")), (Figures{0, 0, 50000, 0, 50000, 6250, 43750}));
    // The sale took the ledger to 40,000 - 55,000 = -15,000, and the run brings it back to nil by
    // booking the gain.
    EXPECT_TRUE(money::samePaise(balance("TABLE"), 0));  // Cr ACC_STCG_ASSETS 15,000

    // Waits for the coroutine to finish and hands back its value, so the totals can be compared
    // like plain numbers.
    const auto total = [](QCoro::Task<double> t) { return QCoro::waitFor(std::move(t)); };
    // The three blocks add up to 15,000 - 20,000 + 0.
    EXPECT_EQ(total(DepreciationEngine::getTotalBlockGain(kCo, s("2025-26"))), -5000);
    EXPECT_EQ(total(DepreciationEngine::getTotalItActDepreciation(kCo, s("2025-26"))), 5000);
    EXPECT_EQ(total(DepreciationEngine::getTotalBookDepreciation(kCo, s("2025-26"))), 6250);
    // The books lost 20,000 on the laptop and gained 15,000 on the table and 10,000 on patent A.
    EXPECT_EQ(total(DepreciationEngine::getBookSaleResult(kCo, s("2025-26"))), -5000);
    // The sold assets' ledgers were cleared by the first run, yet a repeat has to arrive at the
    // same gains and losses.
    DepreciationEngine::runYear(kCo, s("2025-26"));
    EXPECT_EQ(blocks("2025-26"), expected);
}

TEST_F(DepreciationRuns, CostWithin180DaysOfTheYearsEndEarnsHalfTheRate) {
    struct Case {
        const char* bought;
        const char* fy;
        // The calendar year in which the financial year ends. The run is made on 1 March of it,
        // when that year has begun and is not yet locked.
        int clock;
        double full, half, dep;
    };
    // 2023-24 ends after a 29-day February; 2025-26 after a 28-day one.
    for (const Case& c : {Case{"2023-10-04", "2023-24", 2024, 100000, 0, 15000},
                          Case{"2023-10-05T09:30:00", "2023-24", 2024, 0, 100000, 7500},
                          Case{"2025-10-03", "2025-26", 2026, 100000, 0, 15000},
                          Case{"2025-10-04", "2025-26", 2026, 0, 100000, 7500}}) {
        // The cases reuse one account code, so the ledger of the case before has to make way for
        // the new purchase date.
        db_->execute(s("DELETE FROM ledgers WHERE account_code = 'M'"));
        asset("M", "Machine", 15, 100000, s(c.bought));
        at(c.clock, 3, 1);
        DepreciationEngine::runYear(kCo, s(c.fy));
        // Positions 1, 2 and 5 are the full-rate additions, the half-rate additions and the
        // depreciation. Counting both ends, 2025-10-03 to 2026-03-31 is 180 days and earns the
        // full rate, while 2025-10-04 gives 179 and half of it. The leap day moves that edge to
        // 2023-10-04 and 2023-10-05.
        const Figures row = schedule(c.fy).at(s("Machine"));
        EXPECT_EQ(row[1], c.full) << c.bought;
        EXPECT_EQ(row[2], c.half) << c.bought;
        EXPECT_EQ(row[5], c.dep) << c.bought;
    }
}

TEST_F(DepreciationRuns, SkipsWhatWasNotHeldAndWritesNothingWhenTheJournalFails) {
    asset("ZERO", "No Rate", 0, 5000, s("2024-01-01"));
    asset("LATER", "Bought Later", 15, 5000, s("2026-04-01"));
    asset("GEN", "Generator", 15, 85000, s("2024-01-01"));
    DepreciationEngine::disposeAssetNow(s("ZERO"), kCo, QDateTime(QDate(2025, 5, 1), QTime(9, 0)),
                                        s("BANK1"), 0);
    EXPECT_EQ(count("journal_master"), 0);  // a sale for nothing posts no journal
    EXPECT_EQ(db_->scalar(s("SELECT disposal_date FROM ledgers WHERE account_code = 'ZERO'"))
                  ->toString(),
              s("2025-05-01T09:00:00.000"));

    const qint64 logged = count("sync_log");
    // Fails the second journal line, when the header and the first line are already in, so the run
    // has something to take back.
    int statements = 0;
    db_->setFailureHook([&](const QString& sql) -> QString {
        if (sql.startsWith(s("INSERT INTO \"journal_entries\"")) && ++statements == 2)
            return s("disk full");
        return {};
    });
    EXPECT_THROW(DepreciationEngine::runYear(kCo, s("2025-26")), DataError);
    db_->setFailureHook({});
    // Schedule, blocks, journal, written-down values and log rows belong to one save: if the
    // journal fails, none of them may stay.
    EXPECT_EQ(count("asset_depreciation_schedule"), 0);
    EXPECT_EQ(count("fixed_asset_blocks"), 0);
    EXPECT_EQ(count("journal_master"), 0);
    EXPECT_EQ(count("ledgers", "current_wdv IS NOT NULL"), 0);
    EXPECT_EQ(count("sync_log"), logged);

    // The same run works once the failure is gone. Only the generator is left in it: one asset has
    // a rate of 0 and the other was bought the day after the year ended.
    const auto result = DepreciationEngine::runYear(kCo, s("2025-26"));
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].accountCode, s("GEN"));
}

TEST_F(DepreciationRuns, ALockedYearWritesNothingAndALinkedCompanyGetsAFullSnapshot) {
    asset("GEN", "Generator", 15, 85000, s("2023-01-01"));
    const qint64 logged = count("sync_log");
    // 2023-24's journal would be dated 31 March 2024, in a year locked since September 2024.
    EXPECT_THROW(DepreciationEngine::runYear(kCo, s("2023-24")), DataError);
    EXPECT_EQ(count("asset_depreciation_schedule"), 0);
    EXPECT_EQ(count("ledgers", "current_wdv IS NOT NULL"), 0);
    EXPECT_EQ(count("sync_log"), logged);

    QStringList snapshots;
    // Put in place after the refused run, so the snapshot list can only hold what the successful
    // one asks for.
    DriveSyncService::setInstance(std::make_unique<LinkedDrive>(sync_, snapshots));
    const auto rows =
        QCoro::waitFor(DepreciationEngine::runAssetWiseDepreciation(kCo, s("2025-26")));
    ASSERT_EQ(rows.size(), 1u);
    // 85,000 at 15 % for a full year.
    EXPECT_EQ(rows[0].value(s("depreciation")).toDouble(), 12750);
    EXPECT_EQ(snapshots, QStringList{s("OVCOMP001:depreciation")});
}

TEST_F(DepreciationRuns, ADisposalIsOneSaveAndALockedDateWritesNothing) {
    asset("AC", "Air Conditioner", 15, 120000, s("2023-06-01"));
    // The narration is only blanks, so the default text with the asset's code is expected further
    // down.
    DepreciationEngine::disposeAssetNow(s("AC"), kCo, QDateTime(QDate(2025, 11, 15), QTime(0, 0)),
                                        s("BANK1"), 50000, s("  "));
    EXPECT_EQ(db_->scalar(s("SELECT disposal_date FROM ledgers WHERE account_code = 'AC'"))->toString(),
              s("2025-11-15T00:00:00.000"));
    const auto journal = db_->query(s("SELECT voucher_no, voucher_date, narration FROM journal_master"));
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].value(s("voucher_no")).toString().startsWith(s("ASD-")));
    EXPECT_EQ(journal[0].value(s("narration")).toString(), s("Fixed Asset disposal — AC"));
    const auto lines = db_->query(s("SELECT account_code, entry_type FROM journal_entries ORDER BY id"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value(s("account_code")).toString(), s("BANK1"));
    EXPECT_EQ(lines[1].value(s("account_code")).toString(), s("AC"));
    EXPECT_EQ(count("sync_log"), 4);  // the ledger, the header, two lines
    // One batch identifier over the four rows shows that the ledger change and its journal were
    // logged as a single save.
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(DISTINCT batch_id) FROM sync_log"))->toLongLong(), 1);

    // A number already taken moves on to the next millisecond.
    const QString taken = s("ASD-") + QString::number(Clock::epochMillis());
    db_->execute(s("UPDATE journal_master SET voucher_no = ?"), {taken});
    asset("FAN", "Fan", 15, 500, s("2023-06-01"));
    DepreciationEngine::disposeAssetNow(s("FAN"), kCo, QDateTime(QDate(2025, 11, 16), QTime(0, 0)),
                                        s("BANK1"), 100);
    // The taken number is the smaller of the two, so MIN finds it; the digits after the four
    // characters of the prefix, plus one, must be the number given to the second disposal.
    EXPECT_EQ(count("journal_master", "voucher_no = 'ASD-' || (CAST(SUBSTR((SELECT MIN(voucher_no) "
                                      "FROM journal_master), 5) AS INTEGER) + 1)"),
              1);

    asset("OLD", "Old Press", 15, 1000, s("2023-05-01"));
    const qint64 logged = count("sync_log");
    // Caught by hand so that the message can be checked too: the refusal has to come from the
    // locked year 2023-24 and not from some other rule.
    try {
        DepreciationEngine::disposeAssetNow(s("OLD"), kCo, QDateTime(QDate(2024, 3, 15), QTime(0, 0)),
                                            s("BANK1"), 500);
        ADD_FAILURE() << "a locked date was accepted";
    } catch (const DataError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(s("locked"))) << e.what();
    }
    // The asset must not be marked as sold when its journal was refused.
    EXPECT_TRUE(db_->scalar(s("SELECT disposal_date FROM ledgers WHERE account_code = 'OLD'"))
                    ->isNull());
    EXPECT_EQ(count("sync_log"), logged);
    // A negative price is refused, whereas a price of 0 is accepted and posts no journal.
    EXPECT_THROW(DepreciationEngine::disposeAssetNow(s("OLD"), kCo, QDateTime::currentDateTime(),
                                                     s("BANK1"), -5),
                 DataError);
}

}  // namespace
