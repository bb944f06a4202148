// The GST returns screen's state without widgets: the four dates, the check before a summary
// opens, and the arguments it opens with.
#include <gtest/gtest.h>

#include "reports/gst/gst_returns_state.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using Return = GstReturnsScreenState::Return;

QString r(const char* text) {
    return QString::fromUtf8(text);
}

// Clock holds its fixed time outside the fixture, so SetUp pins it and TearDown gives it back;
// without the reset, later tests in the same process would still read 10 June 2025. The members
// are built in order, so env_ is in place before state_ is made and is destroyed after it.
class GstReturnsState : public ::testing::Test {
  protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2025, 6, 10), QTime(9, 0))); }
    void TearDown() override { Clock::reset(); }

    DbTestEnv env_;
    GstReturnsScreenState state_{r("OVCOMP001")};
};

}  // namespace

TEST_F(GstReturnsState, EachCardNeedsItsOwnTwoDates) {
    state_.choose(Return::gstr1, true, QDate(2025, 3, 1));
    state_.choose(Return::gstr1, false, QDate(2025, 3, 31));
    // GSTR-9 has just its From date here. If the two cards shared a To date, the 31 March picked
    // for GSTR-1 would complete the pair and open() would hand back a value.
    state_.choose(Return::gstr9, true, QDate(2024, 4, 1));
    // The GSTR-1 dates do not count for GSTR-9.
    EXPECT_FALSE(state_.open(Return::gstr9).has_value());
    EXPECT_EQ(state_.notice(), r("Please select From and To date for GSTR-9"));
    const auto one = state_.open(Return::gstr1);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->companyId, r("OVCOMP001"));
    EXPECT_EQ(one->from, r("2025-03-01"));
    EXPECT_EQ(one->to, r("2025-03-31"));

    // A state with no dates at all refuses too, and the notice names the card that was asked for.
    GstReturnsScreenState fresh(r("OVCOMP001"));
    EXPECT_FALSE(fresh.open(Return::gstr1).has_value());
    EXPECT_EQ(fresh.notice(), r("Please select From and To date for GSTR-1"));
}

TEST_F(GstReturnsState, ADismissedPickerKeepsTheDateAndTheBoxesShowWhatIsSet) {
    EXPECT_EQ(state_.boxText(Return::gstr9, false), r("DD/MM/YYYY"));
    state_.choose(Return::gstr9, false, QDate(2025, 3, 31));
    EXPECT_EQ(state_.boxText(Return::gstr9, false), r("31/03/2025"));
    // An empty optional stands for a picker closed without a choice. It must leave the stored date
    // alone, so 31/03/2025 survives.
    state_.choose(Return::gstr9, false, std::nullopt);
    EXPECT_EQ(state_.date(Return::gstr9, false), QDate(2025, 3, 31));
    EXPECT_EQ(state_.boxText(Return::gstr9, true), r("DD/MM/YYYY"));
    EXPECT_EQ(state_.boxText(Return::gstr1, false), r("DD/MM/YYYY"));
    // The picker opens on today whatever the box holds, within 2015 to 2035.
    EXPECT_EQ(GstReturnsScreenState::pickerStart(), QDate(2025, 6, 10));
    EXPECT_EQ(GstReturnsScreenState::firstPickable(), QDate(2015, 1, 1));
    EXPECT_EQ(GstReturnsScreenState::lastPickable(), QDate(2035, 1, 1));
}

TEST_F(GstReturnsState, TheGstr9PeriodIsPassedOnAsPickedWithItsYearLabel) {
    struct Case {
        QDate from, to;
        const char* label;
    };
    // The label is the year of From, a hyphen and the last two digits of the year of To. It is not
    // worked out from an April to March year: January to December 2025 gives 2025-25, and the
    // reversed dates give 2025-24.
    const Case cases[] = {
        {QDate(2024, 4, 1), QDate(2025, 3, 31), "2024-25"},
        {QDate(2025, 1, 1), QDate(2025, 12, 31), "2025-25"},
        // An ending before the start goes on unchanged.
        {QDate(2025, 3, 31), QDate(2024, 4, 1), "2025-24"},
        {QDate(2019, 4, 1), QDate(2020, 3, 31), "2019-20"},
    };
    // One state serves all the cases. Each pass overwrites both dates, so nothing of the previous
    // period is left when open() is called.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        state_.choose(Return::gstr9, true, c.from);
        state_.choose(Return::gstr9, false, c.to);
        const auto nine = state_.open(Return::gstr9);
        ASSERT_TRUE(nine.has_value());
        EXPECT_EQ(nine->from, c.from.toString(Qt::ISODate));
        EXPECT_EQ(nine->to, c.to.toString(Qt::ISODate));
        EXPECT_EQ(nine->fyLabel, r(c.label));
    }
}
