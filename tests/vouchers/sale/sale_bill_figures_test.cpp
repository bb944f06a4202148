// The sale bill's figures: whole-rupee GST per line, charges of both signs, the inter-state
// decision, the e-way bill test and the place of supply.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "fakes/item_bill_books.h"
#include "fakes/item_bill_parties.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "utils/data_error.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"
#include "vouchers/common/eway/eway_bill_rules.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The first two characters of a GSTIN are its state code, and the tests turn on them: 03 against
// 03 is an intra-state sale, 03 against 07 an inter-state one.
const QString kOwn = s("03AAACO1234A1Z5");    // Punjab
const QString kLocal = s("03BBBCP5678B1Z2");  // Punjab
const QString kDelhi = s("07CCCCD9012C1Z9");  // Delhi

// The default HSN is not empty, so a line takes the substitute code 9988 only where a test passes
// "" on purpose.
DesktopItemLine line(double qty, double rate, double gst, const char* hsn = "1001") {
    DesktopItemLine l;
    l.name = s("Item");
    l.hsn = s(hsn);
    l.unit = s("PCS");
    l.gstRate = gst;
    l.quantity = qty;
    l.rate = rate;
    return l;
}

// The amount stays text because the screen receives it as typed, which lets a test pass "ten" or
// "-5". A nullopt account stands for a row where no ledger was picked, which is a different case
// from an account of blanks.
SaleChargeRow charge(std::optional<QString> account, const char* amount) {
    return {std::move(account), QString(), s(amount)};
}

// The charge rows as a user keys them: two rows to each press of the add button, the ledger
// picked from those offered (none for a row without one), the amount typed.
void keyCharges(SaleBillScreenState& state, const std::vector<SaleChargeRow>& rows) {
    // Rows are addressed by index, so the pair holding row i must exist before its account or
    // amount is set. Six charges take three presses, at i = 0, 2 and 4; a single charge leaves the
    // second row of its pair untouched.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % 2 == 0) state._addExtraChargeRows();
        if (rows[i].account)
            state.chooseChargeAccount(
                int(i), {{s("account_code"), *rows[i].account}, {s("name_en"), *rows[i].account}});
        state.setChargeAmount(int(i), rows[i].amountText);
    }
}

// The shipped state file, so that ledger states resolve as they do for a user.
void useShippedStateFile(const DbTestEnv& env) {
    // ORVANTA_SOURCE_DIR must name the source tree. Without it the path does not resolve, and the
    // assertion fails here rather than later as an unexplained wrong state.
    QFile shipped(qEnvironmentVariable("ORVANTA_SOURCE_DIR") + s("/assets/data/state_master.csv"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    env.writeDataFile(s("state_master.csv"), shipped.readAll());
}

// Members are built in declaration order, and state_ takes both dialogs_ and kCompany, so it has
// to stay below them. env_ comes first and is therefore destroyed last, after the screen state
// that runs on top of it.
class SaleBillFigures : public ::testing::Test {
  protected:
    void SetUp() override {
        // The notifiers, such as the GST switch, are shared by the whole process, so they are
        // reset before and after each test to keep one test's setting out of the next.
        resetAppNotifiersForTests();
        useShippedStateFile(env_);
        // The company's GSTIN as its set-up leaves it.
        PreferenceStore::instance().setString(kCompany + s("_gstin"), kOwn);
        // state_ was constructed before SetUp ran, so the GSTIN stored just above reaches its
        // letterhead only through this load.
        state_._loadCompanyProfile();
    }
    void TearDown() override { resetAppNotifiersForTests(); }
    // The company's own GSTIN as its set-up leaves it, read into the letterhead.
    void ownGstin(SaleBillScreenState& state, const QString& gstin) {
        // The preference belongs to the company, not to one screen state. Another state of the
        // same company sees the new GSTIN at its next profile load, while one already loaded keeps
        // what it read.
        PreferenceStore::instance().setString(kCompany + s("_gstin"), gstin);
        state._loadCompanyProfile();
    }

    DbTestEnv env_;
    RecordingVoucherDialogs dialogs_;
    const QString kCompany = s("OVCOMP001");
    SaleBillScreenState state_{test::processSources(), kCompany, dialogs_};
};

}  // namespace

// Two roundings are pinned here. Products go to the nearest rupee with halves away from zero, so
// 1.5 gives 2 and -1.5 gives -2; taxes go up to the next whole rupee.
TEST(SaleBillMoney, ProductsAndTaxesAreExactInWholeRupees) {
    // Products of the numbers as written: the binary ones are a hair off.
    EXPECT_EQ(money::roundedProductRupees(7, 61.0 / 7), 61);
    EXPECT_EQ(money::roundedProductRupees(3, 10.333), 31);
    EXPECT_EQ(money::roundedProductRupees(0.3, 5), 2);  // 1.5, not 1.4999999999999998
    EXPECT_EQ(money::roundedProductRupees(2, 99.75), 200);
    EXPECT_EQ(money::roundedProductRupees(-0.3, 5), -2);
    EXPECT_EQ(money::roundedProductRupees(0, 10.333), 0);
    EXPECT_EQ(money::roundedProductRupees(1e-30, 1e-30), 0);
    // The product, 1e310, is beyond what a double can hold, so the call has to throw instead of
    // returning a meaningless rupee count.
    EXPECT_THROW(money::roundedProductRupees(1e300, 1e10), DataError);

    // With two parts the rate is halved before rounding, so each half rounds up by itself: 31 at
    // 18 is 5.58, giving 6 as one tax, but 2.79, giving 3, for each half. Up means towards
    // positive, so -5.58 becomes -5. An exact result is not raised: 10000 at 0.01 is 1, while
    // 10001 gives 2.
    struct Case {
        qint64 taxable;
        double rate;
        int parts;
        qint64 tax;
    };
    const Case cases[] = {
        {100, 28, 1, 28},  {100, 28, 2, 14},    {100, 12, 1, 12},    {1201, 1, 1, 13},
        {31, 18, 2, 3},    {31, 18, 1, 6},      {2500, 40, 2, 500},  {400, 0.25, 1, 1},
        {400, 0.25, 2, 1}, {1000, 3, 2, 15},    {0, 18, 2, 0},       {-31, 18, 1, -5},
        {1, 0.01, 1, 1},   {10000, 0.01, 1, 1}, {10001, 0.01, 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(money::taxRoundedUp(c.taxable, money::rateHundredths(c.rate), c.parts), c.tax)
            << c.taxable << " @ " << c.rate << " / " << c.parts;
}

// The worked bills, each as an intra-state (party 03) and an inter-state (party 07) sale.
TEST_F(SaleBillFigures, WorkedBills) {
    const QString freight = s("ACC_FREIGHT_OUTWARD");
    const QString discount = s("ACC_DISCOUNT_ALLOWED");
    // cgst is the amount of one half, and SGST is expected to equal it. The two grand totals can
    // differ because two halves rounded up may exceed one IGST rounded up.
    struct Case {
        const char* what;
        std::vector<DesktopItemLine> lines;
        std::vector<SaleChargeRow> charges;
        bool gst;
        double taxable, cgst, grandIntra, igst, grandInter;
    };
    // Charges are taxed apart from the lines. In the empty HSN case the line gives 12.5, so 13,
    // and the freight of 99.5, taken as 100, gives 2.5, so 3: a half of 16, where 600 taxed at
    // once would give 15. With two rates, the freight's 13 of IGST matches 60 at 18 plus 40 at 5,
    // that is 12.8 rounded up. The discount takes off 8 of IGST, 7.2 rounded up, leaving 180 - 8 =
    // 172.
    const std::vector<Case> cases = {
        {"3 x 10.333 @18", {line(3, 10.333, 18)}, {}, true, 31, 3, 37, 6, 37},
        {"2 x 50 @28", {line(2, 50, 28)}, {}, true, 100, 14, 128, 28, 128},
        {"two rates and freight",
         {line(6, 100, 18, "1001"), line(4, 100, 5, "2002")},
         {charge(freight, "100")},
         true,
         1100,
         71,
         1242,
         141,
         1241},
        {"discount", {line(1, 1000, 18)}, {charge(discount, "40")}, true, 960, 86, 1132, 172, 1132},
        {"empty HSN, freight 99.5",
         {line(1, 500, 5, "")},
         {charge(freight, "99.5")},
         true,
         600,
         16,
         632,
         30,
         630},
        {"40 %", {line(1, 2500, 40)}, {}, true, 2500, 500, 3500, 1000, 3500},
        {"rows that do not count",
         {line(2, 99.75, 12), line(1, 0.5, 12)},
         {charge(freight, "12.4"), charge(freight, "0"), charge(std::nullopt, "50"),
          charge(s("  "), "50"), charge(freight, "-5"), charge(freight, "ten")},
         true,
         213,
         14,
         241,
         27,
         240},
        {"GST off", {line(3, 10.333, 18)}, {charge(freight, "12.5")}, false, 44, 0, 44, 0, 44},
    };
    // Each bill gets a new screen state for each direction, so no charge rows or party carry over.
    // The GST switch is set before the state is built, and the grid comes last so that the figures
    // checked cover the party and the charges too.
    for (const Case& c : cases) {
        for (const bool inter : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (inter ? " inter" : " intra"));
            isGstApplicableNotifier().setValue(c.gst);
            SaleBillScreenState state(test::processSources(), kCompany, dialogs_);
            state._loadCompanyProfile();
            state.setPartyGstin(inter ? kDelhi : kLocal);
            keyCharges(state, c.charges);
            state._onGridChanged(c.lines);
            EXPECT_EQ(state.party()._isInterState, inter);
            EXPECT_EQ(state.figures()._subtotal, c.taxable);
            EXPECT_EQ(state.figures()._totalCgst, inter ? 0 : c.cgst);
            EXPECT_EQ(state.figures()._totalSgst, inter ? 0 : c.cgst);
            EXPECT_EQ(state.figures()._totalIgst, inter ? c.igst : 0);
            EXPECT_EQ(state.figures()._grandTotal, inter ? c.grandInter : c.grandIntra);
        }
    }
    // The last case switched GST off; this puts the shared switch back on.
    isGstApplicableNotifier().setValue(true);
}

TEST_F(SaleBillFigures, LinesCarryTheirOwnWholeRupeeTaxes) {
    state_.setPartyGstin(kLocal);
    // One line for each rule: a rounded product, a plain rate, an empty HSN, a zero quantity and
    // the 40 % rate. The halves follow from the taxable values, for example 600 at 9 % is 54 and
    // 400 at 2.5 % is 10.
    state_._onGridChanged({line(3, 10.333, 18), line(6, 100, 18), line(4, 100, 5, ""),
                           line(0, 12.5, 18), line(1, 2500, 40)});
    ASSERT_EQ(state_.figures()._items.size(), 5u);
    const auto& i = state_.figures()._items;
    EXPECT_DOUBLE_EQ(i[0].rate, 31.0 / 3);  // quantity x rate gives the rounded taxable value
    EXPECT_EQ(SaleBillScreenState::lineTaxable(i[0]), 31);
    EXPECT_EQ(i[0].cgstAmount, 3);
    EXPECT_EQ(i[1].cgstAmount, 54);
    EXPECT_EQ(i[2].cgstAmount, 10);
    EXPECT_EQ(i[2].hsnCd, s("9988"));
    EXPECT_EQ(i[3].rate, 12.5);  // quantity 0 keeps the typed rate
    EXPECT_EQ(i[3].cgstAmount + i[3].sgstAmount + i[3].igstAmount, 0);
    EXPECT_EQ(i[4].sgstAmount, 500);
    for (const InvoiceItemModel& m : i) {
        EXPECT_EQ(m.cgstAmount, m.sgstAmount);
        EXPECT_EQ(m.igstAmount, 0);
        EXPECT_EQ(m.discountAmount, 0);
    }
    // HSN of blanks stays as typed.
    EXPECT_EQ(state_._buildItemModel(s("  "), s("X"), s("PCS"), 5, 1, 1).hsnCd, s("  "));

    // With GST off the built item loses its rate as well as its taxes: 18 goes in and 0 comes out.
    isGstApplicableNotifier().setValue(false);
    const InvoiceItemModel off = state_._buildItemModel(s("1001"), s("X"), s("PCS"), 18, 1, 100);
    EXPECT_EQ(off.gstRate, 0);
    EXPECT_EQ(off.cgstAmount + off.sgstAmount + off.igstAmount, 0);
}

// The party's GSTIN decides when there is one, then the state named in the chosen party's ledger.
// If that state is blank or unknown, the sale counts as being within the company's own state.
TEST_F(SaleBillFigures, ThePartysStateDecidesIntraOrInterState) {
    state_.setPartyGstin(kLocal);
    state_._onGridChanged({line(2, 50, 28), line(3, 10.333, 18)});
    EXPECT_EQ(state_.figures()._items[0].cgstAmount, 14);

    // Buyers of Delhi with a GSTIN and, without one, of the states their ledgers name.
    saveParties(*DatabaseHelper::instance().database(), kCompany,
                {{"Delhi Mart", "07CCCCD9012C1Z9", "Delhi"},
                 {"Buyer Punjab", "", "Punjab"},
                 {"Buyer Delhi", "", "Delhi"},
                 {"Buyer New Delhi", "", "  new delhi "},
                 {"Buyer Nowhere", "", ""},
                 {"Buyer Atlantis", "", "Atlantis"}});
    // The parties were saved straight to the database, so the screen can offer them only after
    // this load, which is a coroutine and has to be run to its end first.
    QCoro::waitFor(state_._loadDbMasterData());

    // Another state's party rebuilds every line to IGST.
    chooseParty(state_, s("Delhi Mart"));
    EXPECT_EQ(state_.partyGstin(), kDelhi);
    EXPECT_TRUE(state_.party()._isInterState);
    // The lines were entered while the party was local, with CGST of 14 on the first. No grid
    // change follows, so these figures show that choosing the party alone rebuilds them: 100 at 28
    // is 28, and 31 at 18 is 5.58, so 6.
    EXPECT_EQ(state_.figures()._items[0].igstAmount, 28);
    EXPECT_EQ(state_.figures()._items[1].igstAmount, 6);
    EXPECT_EQ(state_.figures()._items[0].cgstAmount + state_.figures()._items[1].sgstAmount, 0);
    EXPECT_EQ(state_.customerStateCode(), s("07"));
    EXPECT_EQ(state_.placeOfSupply(), s("Delhi (07)"));

    // Then a chosen party without GSTIN: its ledger's state decides.
    struct Case {
        const char* party;
        bool inter;
        const char* customerCode;
        const char* place;
    };
    // The state name is matched without regard to outer blanks or case, and "new delhi" resolves
    // to the same code 07 as "Delhi". The last two parties name no usable state and fall back to
    // Punjab, the company's own.
    const Case cases[] = {
        {"Buyer Punjab", false, "03", "Punjab (03)"},
        {"Buyer Delhi", true, "07", "Delhi (07)"},
        {"Buyer New Delhi", true, "07", "Delhi (07)"},
        {"Buyer Nowhere", false, "03", "Punjab (03)"},
        {"Buyer Atlantis", false, "03", "Punjab (03)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.party);
        ASSERT_TRUE(state_.party()._isInterState);  // as the party of Delhi left it
        chooseParty(state_, s(c.party));
        EXPECT_EQ(state_.partyGstin(), QString());
        EXPECT_EQ(state_.party()._isInterState, c.inter);
        EXPECT_EQ(state_.figures()._items[0].igstAmount, c.inter ? 28 : 0);
        EXPECT_EQ(state_.figures()._items[0].cgstAmount, c.inter ? 0 : 14);
        EXPECT_EQ(state_.customerStateCode(), s(c.customerCode));
        EXPECT_EQ(state_.placeOfSupply(), s(c.place));
        // Going back to the Delhi party gives each case the same inter-state start, so an
        // intra-state result is a real change and not a leftover.
        chooseParty(state_, s("Delhi Mart"));
    }

    // Without a chosen party a GSTIN of one character changes nothing; the second decides.
    SaleBillScreenState typed(test::processSources(), kCompany, dialogs_);
    typed._loadCompanyProfile();
    typed.setPartyGstin(kDelhi);
    ASSERT_TRUE(typed.party()._isInterState);
    typed.setPartyGstin(s("0"));
    EXPECT_TRUE(typed.party()._isInterState);
    // Two characters are enough to compare states. The lone "0" before it kept the earlier
    // inter-state decision instead of resetting it.
    typed.setPartyGstin(s("03"));
    EXPECT_FALSE(typed.party()._isInterState);

    // An own GSTIN of one character still changes nothing.
    ownGstin(typed, s("0"));
    EXPECT_EQ(typed.letterhead()._myGstin, s("0"));
    typed.setPartyGstin(kDelhi);
    // Delhi would be inter-state against 03, but the own GSTIN now has no full state code to
    // compare with, so the intra-state decision made by "03" stands.
    EXPECT_FALSE(typed.party()._isInterState);
}

TEST_F(SaleBillFigures, PlaceOfSupplyLabels) {
    // The label is looked up from the first two characters after trimming. Codes without a label,
    // and text too short to hold a code, give an empty string rather than an error.
    EXPECT_EQ(SaleBillScreenState::_gstStateLabel(s(" 03ABC ")), s("Punjab (03)"));
    EXPECT_EQ(SaleBillScreenState::_gstStateLabel(s("01X")), s("Jammu & Kashmir (01)"));
    EXPECT_EQ(SaleBillScreenState::_gstStateLabel(s("25X")), QString());
    EXPECT_EQ(SaleBillScreenState::_gstStateLabel(s("28X")), QString());
    EXPECT_EQ(SaleBillScreenState::_gstStateLabel(s("3")), QString());
    state_.setPartyGstin(s("99ZZZ"));
    EXPECT_EQ(state_.placeOfSupply(), QString());
}

TEST_F(SaleBillFigures, EwayBillIsMandatoryAboveTheStatesLimit) {
    // The limits file: Punjab's own limit within the state, and 75000 to other states.
    env_.writeDataFile(s("eway_bill_state_thresholds.csv"),
                       "state_code,state_name,intra_state_limit,inter_state_limit\n"
                       "03,Punjab,100000,75000\n");
    struct Case {
        const char* what;
        const char* own;    // the own GSTIN's state code, empty for none
        const char* party;  // the party GSTIN's state code, empty for none
        double total;
        bool gst;
        bool mandatory;
    };
    // A total must exceed the limit, not just reach it. States absent from the file, such as 09
    // and 07, fall back to 50000, as does a company without a GSTIN. The limit is picked by the
    // seller's state, so a sale from 07 to 03 is measured against 50000 and not Punjab's 75000.
    const Case cases[] = {
        {"GST off", "03", "03", 500000, false, false},
        {"total 0", "03", "03", 0, true, false},
        {"negative", "03", "07", -100000, true, false},
        {"own 03 at the limit", "03", "03", 100000, true, false},
        {"own 03 a rupee above", "03", "03", 100001, true, true},
        {"own 09 has no limit of its own", "09", "09", 50001, true, true},
        {"own 09 at 50000", "09", "09", 50000, true, false},
        {"inter from 03: its own inter limit", "03", "07", 75000, true, false},
        {"inter from 03 above it", "03", "07", 75001, true, true},
        {"inter from 07: 50000", "07", "03", 50001, true, true},
        {"no own GSTIN", "", "", 50001, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        isGstApplicableNotifier().setValue(c.gst);
        SaleBillScreenState state(test::processSources(), kCompany, dialogs_);
        const QString own = s(c.own);
        ownGstin(state, own.isEmpty() ? QString() : own + s("AAACO1234A1Z5"));
        // The limits file is read here, so it has to be written before this call; the own GSTIN
        // and the party only choose which of its limits applies.
        state._loadEwayBillThresholds();
        if (*c.party) state.setPartyGstin(s(c.party) + s("BBBCP5678B1Z2"));
        EXPECT_EQ(state.party()._isInterState, *c.party && own != s(c.party));
        // A single piece at a GST rate of 0 makes the grand total equal the case's total, which
        // the next check confirms before the limit is tested.
        state._onGridChanged({line(1, c.total, 0)});
        EXPECT_EQ(money::toPaise(state.figures()._grandTotal), money::toPaise(c.total));
        EXPECT_EQ(state._isEwayBillMandatory(), c.mandatory);
    }
    // A sale bill's total is whole rupees; the limits themselves are strict to the paisa.
    EwayBillLimits limits;
    // Only the inter-state limit is added, yet the checks below still expect 100000 for sales
    // within 03, so that figure must already be in a default EwayBillLimits.
    limits.interState.insert(s("03"), 75000);
    EXPECT_FALSE(limits.mandatory(true, money::toPaise(100000.00), false, s("03")));
    EXPECT_TRUE(limits.mandatory(true, money::toPaise(100000.01), false, s("03")));
    EXPECT_TRUE(limits.mandatory(true, money::toPaise(50000.01), false, s("09")));
    EXPECT_TRUE(limits.mandatory(true, money::toPaise(75000.01), true, s("03")));
    EXPECT_TRUE(limits.mandatory(true, money::toPaise(50000.01), true, s("07")));
    EXPECT_TRUE(limits.mandatory(true, money::toPaise(50000.01), false, QString()));
}

// The flag says that an e-way file was made for the bill as it stands. A changed bill no longer
// matches that file, so recomputing drops the flag; the view load passes false because it
// recomputes without changing the bill.
TEST_F(SaleBillFigures, EveryRecomputeButTheViewLoadClearsTheEwayJsonFlag) {
    QTemporaryDir downloads;
    ASSERT_TRUE(downloads.isValid());
    // The file is really written, so the downloads folder is pointed at a temporary directory that
    // is removed when the test ends.
    DocumentSaver::setDownloadsFolder(downloads.path());
    saveParties(*DatabaseHelper::instance().database(), kCompany,
                {{"Sharma Stores", "03BBBCP5678B1Z2", "Punjab"}});
    QCoro::waitFor(state_._loadDbMasterData());
    chooseParty(state_, s("Sharma Stores"));
    state_._onGridChanged({line(1, 100, 18)});
    // The e-way file made, as its button makes it.
    const auto makeEwayFile = [&] {
        QCoro::waitFor(state_._showEwayBillJsonDialog());
        ASSERT_TRUE(state_.eway()._ewayJsonGenerated);
    };
    makeEwayFile();
    state_._calculateTotals(false);  // the view load
    EXPECT_TRUE(state_.eway()._ewayJsonGenerated);
    // Each change must clear the flag by itself, so the loop makes the file again before every
    // one. The move to the Delhi party stands last, so each file is made while the party is still
    // the Punjab one.
    const std::vector<std::function<void()>> changes = {
        [&] { state_._onGridChanged({line(2, 100, 18)}); },
        [&] { state_._calculateTotals(); },
        [&] { state_.setPartyGstin(kDelhi); },
    };
    for (const auto& change : changes) {
        makeEwayFile();
        change();
        EXPECT_FALSE(state_.eway()._ewayJsonGenerated);
    }
    // The folder is a process-wide setting, and the temporary directory disappears with this test,
    // so the override must not outlive it.
    DocumentSaver::setDownloadsFolder(QString());
}

// This test decides the sign of a charge: the discount ledger lowers the taxable value, as in the
// worked bill where 1000 less 40 gives 960, while freight raises it. A row without an account is
// not a discount.
TEST_F(SaleBillFigures, DiscountAccountIsTheTrimmedCode) {
    EXPECT_TRUE(SaleBillScreenState::_isDiscountAccount(s(" ACC_DISCOUNT_ALLOWED ")));
    EXPECT_FALSE(SaleBillScreenState::_isDiscountAccount(std::nullopt));
    EXPECT_FALSE(SaleBillScreenState::_isDiscountAccount(s("ACC_FREIGHT_OUTWARD")));
}
