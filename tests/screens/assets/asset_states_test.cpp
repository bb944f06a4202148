/*
 * Runs the buy, sell and depreciation schedule states against a company in SQLite and checks both
 * the text they offer and the rows they leave in the tables. The fixture installs a counting sync
 * service, opens the company and adds a plant group and a bank; the tests then insert asset
 * ledgers and build a state over the process-wide sources. Ledgers go in before a state loads,
 * because assets and accounts are picked by their index in the loaded lists. Selling reads the
 * balance that purchase journals leave, and the schedule shows what a depreciation run has stored.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/qstring_print.h"
#include "fakes/report_books.h"
#include "fakes/utf8_text.h"
#include "screens/assets/buy_asset_state.h"
#include "screens/assets/depreciation_schedule_state.h"
#include "screens/assets/sell_asset_state.h"
#include "services/assets/depreciation_engine.h"
#include "services/cloud/drive_sync_service.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using Gst = BuyAssetState::GstType;

class AssetStates : public ::testing::Test {
  protected:
    void SetUp() override {
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        // db() goes through company_, so this can run only after the company is made. GRP_PLANT
        // lies under GRP_FIXED_ASSETS, which puts the tests' assets one level below that group.
        db().execute(s("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, "
                       "nature, under_group_code) VALUES (?, 'GRP_PLANT', 'Plant', 'Plant', "
                       "'ASSET', 'GRP_FIXED_ASSETS')"),
                     {company_->id()});
        // This is the account that selectCredit(0) finds in the purchase tests, and the expected
        // journals name it as BANK1.
        company_->books().ledger(s("BANK1"), s("State Bank"), s("GRP_BANK_ACCOUNTS"));
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the company goes while the counting sync
        // service is still installed.
        company_.reset();
        DriveSyncService::resetForTests();
    }
    SqliteDatabase& db() { return company_->db(); }
    // Inserts an asset ledger straight into the table, with no voucher behind it. The opening
    // balance is in rupees. A default QVariant binds NULL, so leaving out the date means not yet
    // purchased, and passing QVariant() as the asset code makes a ledger without one. Block PM15
    // and the rate of 15 are the same for every ledger made here.
    void asset(const char* code, const char* name, double opening, const QVariant& bought = {},
               const QVariant& assetCode = s("PM")) {
        db().execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code, opening_balance, asset_code, block_id, depreciation_rate, "
                       "purchase_date) VALUES (?, ?, ?, ?, 'GRP_PLANT', ?, ?, 'PM15', 15, ?)"),
                     {company_->id(), s(code), s(name), s(name), opening, assetCode, bought});
    }
    // Waits for load() to finish before handing the state over, because the select calls that
    // follow need filled lists. Insert the ledgers a test wants to pick before calling this.
    std::unique_ptr<BuyAssetState> buyer() {
        auto b = std::make_unique<BuyAssetState>(*processSources().books, company_->id());
        QCoro::waitFor(b->load());
        return b;
    }
    // (account, side, amount) of the lines.
    static std::vector<std::tuple<QString, QString, double>> lines(const BuyAssetState& b) {
        std::vector<std::tuple<QString, QString, double>> out;
        for (const RowMap& r : b.journalLines())
            out.emplace_back(r.value(s("account_code")).toString(), r.value(s("entry_type")).toString(),
                             r.value(s("amount")).toDouble());
        return out;
    }
    // The result is dereferenced without a check, so the query must return a row, as COUNT does
    // even on an empty table.
    qint64 count(const char* sql) { return db().scalar(s(sql))->toLongLong(); }

    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
};

}  // namespace

TEST_F(AssetStates, ThePurchaseJournalTakesEachGstHalfToThePaisa) {
    asset("LATHE", "Lathe Machine", 0);
    auto b = buyer();
    b->selectAsset(0);
    b->selectCredit(0);
    b->setGstType(Gst::intraState);
    // No rate is typed in this test, so the figures rest on the state's starting rate of 18 %: 900
    // for each half, 10000 + 900 + 900 = 11800. That is already whole rupees, hence the round-off
    // of 0.00 and no line for it.
    b->setAmountText(s("10000"));
    using L = std::vector<std::tuple<QString, QString, double>>;
    EXPECT_EQ(lines(*b), (L{{s("LATHE"), s("DEBIT"), 10000},
                            {s("ACC_CGST_INPUT"), s("DEBIT"), 900},
                            {s("ACC_SGST_INPUT"), s("DEBIT"), 900},
                            {s("BANK1"), s("CREDIT"), 11800}}));
    EXPECT_EQ(b->roundOffText(), s("0.00"));
    EXPECT_EQ(b->grandTotalText(), s("Grand Total: ₹11800.00"));

    // 1000.40 at 18 % IGST is 180.072: taken as 180.07, and the typed round-off -0.47 credited.
    b->setGstType(Gst::interState);
    // Typed before the amount, to show that changing the amount leaves a round-off that is not
    // zero alone: 1000.40 + 180.07 - 0.47 = 1180.00. The journal line carries 0.47 without its
    // sign, since the credit side already expresses it.
    b->setRoundOffText(s("-0.47"));
    b->setAmountText(s("1000.40"));
    EXPECT_EQ(lines(*b), (L{{s("LATHE"), s("DEBIT"), 1000.40},
                            {s("ACC_IGST_INPUT"), s("DEBIT"), 180.07},
                            {s("ACC_ROUND_OFF"), s("CREDIT"), 0.47},
                            {s("BANK1"), s("CREDIT"), 1180.00}}));
    EXPECT_EQ(b->taxLine(), s("IGST: ₹180.07"));
    EXPECT_EQ(b->grandTotalText(), s("Grand Total: ₹1180.00"));

    b->setGstType(Gst::intraState);
    // A zero round-off lets the next amount bring a new proposal. Each half is rounded on its own:
    // 9 % of 1000.40 is 90.036, taken as 90.04, so the tax is 180.08 here against 180.07 under
    // IGST. The sum of 1180.48 then gives the proposal of -0.48.
    b->setRoundOffText(s("0"));
    b->setAmountText(s("1000.40"));
    EXPECT_EQ(b->taxLine(), s("CGST: ₹90.04   SGST: ₹90.04"));
    EXPECT_EQ(b->roundOffText(), s("-0.48"));

    // A proposal stays once made; no GST type means no tax line whatever the rate says.
    b->setRoundOffText(s("0"));
    // 1 + 0.09 + 0.09 = 1.18, so -0.18 is proposed. At 10 the sum is 11.80, which -0.18 does not
    // bring to a whole rupee, yet the value stays because it is no longer zero.
    b->setAmountText(s("1"));
    EXPECT_EQ(b->roundOffText(), s("-0.18"));
    b->setAmountText(s("10"));
    EXPECT_EQ(b->roundOffText(), s("-0.18"));
    b->setGstType(Gst::none);
    EXPECT_EQ(b->taxLine(), QString());
    EXPECT_EQ(lines(*b).size(), 3u);  // asset, round-off, bank

    for (const char* bad : {"0", "-5", "abc"}) {
        b->setAmountText(s(bad));
        // Stops the test when there is no error, because the next line dereferences the result.
        ASSERT_TRUE(b->validate()) << bad;
        EXPECT_EQ(b->validate()->message, s("Enter a valid amount")) << bad;
    }
}

TEST_F(AssetStates, ASupplierInTheCompanysStateGivesCgstAndSgst) {
    // The first two digits of a GSTIN are the state code. The company has 27, Balaji gets 27 as
    // well and Karnataka Tools gets 29, so the first supplier is within the state and the second
    // outside it.
    db().execute(s("INSERT OR REPLACE INTO companies (id, name, gstin) VALUES (?, 'Shree', "
                   "'27AAAAA0000A1Z5')"),
                 {company_->id()});
    db().execute(s("UPDATE ledgers SET gstin = ? WHERE account_code = 'ACC_BALAJI'"),
                 {s("27BBBBB1111B1Z5")});
    company_->books().ledger(s("ACC_KA"), s("Karnataka Tools"), s("GRP_SUNDRY_CREDITORS"));
    db().execute(s("UPDATE ledgers SET gstin = '29CCCCC2222C1Z5' WHERE account_code = 'ACC_KA'"));
    company_->books().ledger(s("ACC_NOGST"), s("Local Hardware"), s("GRP_SUNDRY_CREDITORS"));
    auto b = buyer();
    // The credit list depends on the side chosen, so this comes before the indexes below are used;
    // they now count through parties instead of banks.
    b->setCreditSide(BuyAssetState::CreditSide::party);
    ASSERT_EQ(b->creditAccounts().size(), 3u);  // Balaji, Karnataka, Local by name
    b->selectCredit(0);
    EXPECT_EQ(b->gstType(), Gst::intraState);
    b->selectCredit(1);
    EXPECT_EQ(b->gstType(), Gst::interState);
    // The check holds because index 1 was selected just before: the interState it set is what a
    // supplier without a GSTIN leaves in place.
    b->selectCredit(2);
    EXPECT_EQ(b->gstType(), Gst::interState);  // no GSTIN: as it was
}

TEST_F(AssetStates, APurchaseIsOneSaveThatDatesTheAssetOnceAndALockedDayWritesNothing) {
    asset("LATHE", "Lathe Machine", 0);
    // Already has a purchase date, unlike the lathe, so the two cover a first purchase and a later
    // one.
    asset("OLD", "Old Press", 0, s("2024-01-10"));
    auto b = buyer();
    ASSERT_EQ(b->assets().size(), 2u);
    b->selectAsset(0);  // Lathe Machine
    b->selectCredit(0);
    b->setPurchaseDay(QDate(2025, 10, 4));
    b->setAmountText(s("100000"));
    b->setRoundOffText(s("0"));
    EXPECT_TRUE(QCoro::waitFor(b->save()));
    EXPECT_EQ(b->notice(), s("Asset purchase saved successfully"));
    // The day is stored as an ISO timestamp at midnight with milliseconds, not as a bare date.
    EXPECT_EQ(db().scalar(s("SELECT purchase_date FROM ledgers WHERE account_code = 'LATHE'"))->toString(),
              s("2025-10-04T00:00:00.000"));
    const auto journal = db().query(s("SELECT voucher_no, narration FROM journal_master"));
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].value(s("voucher_no")).toString().startsWith(s("ASP-")));
    EXPECT_EQ(journal[0].value(s("narration")).toString(), s("Fixed Asset purchase — Lathe Machine"));
    // One distinct batch_id means that the rows logged by this save travel together. The single
    // ledgers entry is the lathe receiving its date.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT batch_id) FROM sync_log"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log WHERE table_name = 'ledgers'"), 1);

    // The old press keeps its date; a purchase in the locked year 2023-24 is refused whole.
    b->selectAsset(1);
    // The financial year runs from April to March, so 15 March 2024 still belongs to 2023-24.
    b->setPurchaseDay(QDate(2024, 3, 15));
    // Taken before the attempt, so that the refused save can be shown to add nothing to the log
    // the first purchase left.
    const qint64 logged = count("SELECT COUNT(*) FROM sync_log");
    EXPECT_FALSE(QCoro::waitFor(b->save()));
    EXPECT_TRUE(b->noticeIsError());
    EXPECT_TRUE(b->notice().contains(s("locked"))) << b->notice().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), logged);
}

TEST_F(AssetStates, TheSellScreenOffersHeldAssetsAtTheirLedgerBalance) {
    // Opening balance 0, so the book value checked below can come only from the journal entered
    // for it.
    asset("LATHE", "Lathe Machine", 0, s("2025-10-04T00:00:00.000"));
    asset("GEN", "Generator", 85000, s("2024-06-10T15:30:00.000"));
    // Two ledgers that must not be offered: this one has no asset code, and the next gets a
    // disposal date.
    asset("NOCODE", "Shelf", 500, {}, QVariant());
    asset("SOLD", "Scrapped Fan", 100, s("2024-01-01"));
    db().execute(s("UPDATE ledgers SET disposal_date = '2025-01-01' WHERE account_code = 'SOLD'"));
    company_->books().journal({.no = s("BUY-1"),
                               .date = s("2025-10-04"),
                               .lines = {{s("LATHE"), s("DEBIT"), 100000},
                                         {s("BANK1"), s("CREDIT"), 100000}}});
    SellAssetState st(*processSources().books, company_->id());
    QCoro::waitFor(st.load());
    ASSERT_EQ(st.assets().size(), 2u);  // Generator, Lathe Machine
    // The list is in name order, which puts the lathe at index 1. Its value is the opening 0 plus
    // the debit of 100000.
    st.selectAsset(1);
    EXPECT_EQ(st.bookValueLine(), s("Current book value (WDV): ₹ 100000.00"));

    st.selectAsset(0);
    st.selectAccount(0);
    // An empty value has a message of its own, while a negative one and text that is no number
    // share the other. The asset and account are chosen first, so the sale value is what
    // validate() has left to complain about.
    for (const auto& [text, message] : std::vector<std::pair<const char*, const char*>>{
             {"", "Enter Sale Value"}, {"-1", "Enter a valid amount"}, {"x", "Enter a valid amount"}}) {
        st.setSaleValueText(s(text));
        ASSERT_TRUE(st.validate()) << text;
        EXPECT_EQ(st.validate()->message, s(message));
    }
    st.setSaleValueText(s("60000"));
    // One day before the generator was bought on 2024-06-10. The refused save leaves the entries
    // in place, so correcting the day is enough for the next attempt.
    st.setDisposalDay(QDate(2024, 6, 9));
    EXPECT_FALSE(QCoro::waitFor(st.save()));
    EXPECT_EQ(st.notice(), s("Disposal date cannot be before the purchase date"));
    st.setDisposalDay(QDate(2025, 6, 10));
    st.setNarration(s("Sold to Ram Lal"));
    EXPECT_TRUE(QCoro::waitFor(st.save()));
    EXPECT_EQ(db().scalar(s("SELECT narration FROM journal_master WHERE voucher_no LIKE 'ASD-%'"))
                  ->toString(),
              s("Sold to Ram Lal"));
    // Loading again drops the generator, now disposed of, and leaves the lathe.
    QCoro::waitFor(st.load());
    EXPECT_EQ(st.assets().size(), 1u);
}

TEST_F(AssetStates, TheScheduleSortsByCharacterCodeAndShowsTheBlocks) {
    asset("ZETA", "Zeta Press", 10000, s("2024-01-01"));
    asset("ALPHA", "alpha drill", 20000, s("2024-01-01"));
    DepreciationScheduleState st(processReportSources(), company_->id());
    EXPECT_EQ(st.financialYear(), s("2025-26"));
    EXPECT_EQ(st.startText(), s("01.04.2025"));
    EXPECT_EQ(st.endText(), s("31.03.2026"));
    QCoro::waitFor(st.load());
    // load() shows what is stored and calculates nothing, so the list stays empty until run().
    EXPECT_TRUE(st.rows().empty());
    QCoro::waitFor(st.run());
    EXPECT_EQ(st.notice(), s("Depreciation calculated for F.Y. 2025-26."));
    ASSERT_EQ(st.rows().size(), 2u);
    // Capital Z (90) comes before small a (97) by character code; an order that ignored case would
    // put the drill first.
    EXPECT_EQ(st.rows()[0].name, s("Zeta Press"));
    // Index 5 is the depreciation column: 15 % of 10000 and of 20000 is 1500 + 3000 = 4500.
    EXPECT_EQ(st.totals()[5], 4500);
    EXPECT_EQ(st.blockLines(), QStringList{s("Income-tax depreciation (blocks): ₹4,500")});
    // The stored schedule row outlives its ledger, so a reload still has two rows to show.
    db().execute(s("DELETE FROM ledgers WHERE account_code = 'ZETA'"));
    QCoro::waitFor(st.load());
    EXPECT_EQ(st.rows()[0].name, s("ZETA"));  // no ledger: the code, sorted by it

    // Whole rupees with Indian grouping, the last three digits and then pairs. A true zero is a
    // dash, but 0.3 is not zero and rounds to "0"; the printed schedule below gives a dash for
    // that same 0.3.
    for (const auto& [v, text] : std::vector<std::pair<double, const char*>>{
             {1234567.5, "12,34,568"}, {-2500.4, "-2,500"}, {0, "-"}, {0.3, "0"}})
        EXPECT_EQ(DepreciationScheduleState::screenAmount(v), s(text)) << v;
    EXPECT_EQ(DepreciationSchedulePdfGenerator::amountText(0.3), s("-"));
    EXPECT_EQ(DepreciationSchedulePdfGenerator::rateText(15), s("15%"));
}

// Buy Asset with a rate of -18 once saved Dr Machine 1000 / Cr Bank 820: the GST lines were
// left out while the credit took the negative tax. A rate the program does not know and a figure
// the journal cannot hold are refused beside their field, the journal stays balanced, and a
// save writes nothing.
TEST_F(AssetStates, AnUnknownRateOrAFigureTooLargeIsRefusedBesideItsFieldAndNothingSaved) {
    asset("MACH", "Machine A", 0);
    auto b = buyer();
    b->selectAsset(0);
    b->selectCredit(0);
    b->setGstType(Gst::intraState);
    // Adds up in whole paise, so that fractions held as doubles cannot make equal sides look
    // different.
    const auto balanced = [&] {
        qint64 debit = 0, credit = 0;
        for (const auto& [account, side, amount] : lines(*b))
            (side == s("DEBIT") ? debit : credit) += money::toPaise(amount);
        return debit == credit;
    };
    using F = BuyAssetState::Field;
    const QString tooLarge = s("An amount must stay below Rs. 1,00,00,00,00,000.");
    const QString unknownRate =
        s("Invalid GST Rate! Must be one of: 0%, 0.25%, 3%, 5%, 12%, 18%, 28%, 40%");

    // Twenty nines once ended the program in the round-off proposal.
    b->setAmountText(s("99999999999999999999"));
    EXPECT_EQ(b->fieldNote(F::amount), tooLarge);
    EXPECT_EQ(b->basePaise(), 0);
    ASSERT_TRUE(b->validate());
    EXPECT_EQ(b->validate()->field, F::amount);
    b->setAmountText(s("1000"));
    EXPECT_EQ(b->fieldNote(F::amount), QString());

    // 7 and 18.5 are ordinary numbers within the range of the listed rates and are still refused:
    // the rate must be one of the list, not merely between its ends.
    struct Case {
        const char* rate;
        bool known;
    } cases[] = {{"-18", false}, {"7", false},  {"18.5", false}, {"abc", false}, {"", false},
                 {"1e300", false}, {"0", true}, {"0.25", true},  {"3", true},    {"5", true},
                 {"12", true},   {"18", true},  {"28", true},    {"40", true}};
    for (const Gst type : {Gst::intraState, Gst::interState}) {
        b->setGstType(type);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.rate);
            b->setGstRateText(s(c.rate));
            // Checked for refused rates too. An unknown rate gives a tax of 0 paise, so the credit
            // equals the asset's debit and no tax enters on one side alone.
            EXPECT_TRUE(balanced());
            const auto error = b->validate();
            if (c.known) {
                EXPECT_FALSE(error);
                EXPECT_EQ(b->fieldNote(F::gstRate), QString());
            } else {
                ASSERT_TRUE(error);
                EXPECT_EQ(error->field, F::gstRate);
                EXPECT_EQ(error->message, unknownRate);
                EXPECT_EQ(b->gstPaise(), 0);
                // An empty rate is refused by validate() as well, but what its field note says is
                // not checked here.
                if (*c.rate) {
                    EXPECT_EQ(b->fieldNote(F::gstRate), unknownRate);
                }
            }
        }
    }
    // Without GST the rate is not asked for.
    b->setGstType(Gst::none);
    b->setGstRateText(s("-18"));
    EXPECT_EQ(b->fieldNote(F::gstRate), QString());
    EXPECT_FALSE(b->validate());

    b->setGstType(Gst::intraState);
    b->setRoundOffText(s("99999999999999999999"));
    EXPECT_EQ(b->fieldNote(F::roundOff), tooLarge);
    // Clears the oversized round-off first, so that the rate alone stands in the way of the save.
    b->setRoundOffText(s("0"));
    b->setGstRateText(s("-18"));
    EXPECT_FALSE(QCoro::waitFor(b->save()));
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), 0);
}

// A round-off of -2000 on a machine of 1000 + 18 % once saved Cash credited -820 and Rounded
// Off credited 2000: the profit and loss gained 2,000 from buying a machine. A round-off may
// change the total, never take it to nothing or below; the journal's own guard refuses a line
// of nothing or less whichever screen hands it on.
TEST_F(AssetStates, ARoundOffThatTakesTheTotalToNothingOrBelowIsRefusedBesideIt) {
    asset("MACH", "Machine A", 0);
    auto b = buyer();
    b->selectAsset(0);
    b->selectCredit(0);
    b->setGstType(Gst::intraState);
    b->setGstRateText(s("18"));
    b->setAmountText(s("1000"));
    b->setPurchaseDay(QDate(2025, 10, 4));
    using F = BuyAssetState::Field;
    const QString refused = s("The round-off may not take the total to zero or below");
    struct Case {
        const char* roundOff;
        bool saved;
    } cases[] = {{"-2000", false}, {"-1180", false}, {"-1180.01", false}, {"-1179.99", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roundOff);
        b->setRoundOffText(s(c.roundOff));
        EXPECT_EQ(b->fieldNote(F::roundOff), c.saved ? QString() : refused);
        // Counted afresh for each case, so a refused round-off must add no journal and the
        // accepted one exactly one.
        const qint64 journals = count("SELECT COUNT(*) FROM journal_master");
        EXPECT_EQ(QCoro::waitFor(b->save()), c.saved);
        EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master"), journals + (c.saved ? 1 : 0));
        if (!c.saved) {
            ASSERT_TRUE(b->validate());
            EXPECT_EQ(b->validate()->field, F::roundOff);
        }
    }
    // The one purchase saved credits the bank its single paisa; no line is nothing or less.
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries WHERE amount <= 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_entries WHERE account_code = 'BANK1' AND "
                    "entry_type = 'CREDIT' AND amount = 0.01"),
              1);
}
