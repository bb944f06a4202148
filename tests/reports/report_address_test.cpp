/*
 * Checks how a company's stored address parts become the address and contact text of a report. The
 * plain test hands literal parts to ReportAddress::lines, while the fixture test stores them as
 * preferences keyed by company and field and reads them back through block and contact.
 * Preferences and paths are process-wide state, so the fixture resets both before and after its
 * test.
 */
#include <gtest/gtest.h>

#include "fakes/qstring_print.h"
#include "fakes/sample_company.h"
#include "fakes/temp_dir.h"
#include "fakes/utf8_text.h"
#include "reports/report_address.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"

using namespace orvanta;

namespace {

using orvanta::test::kCo;

class ReportAddressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset();
        DesktopPaths::init();
    }
    void TearDown() override { reset(); }
    static void reset() {
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    static void put(const char* field, const char* value) {
        PreferenceStore::instance().setString(kCo + s("_") + s(field), s(value));
    }
    test::TempDataRoot temp_;
};

}  // namespace

TEST(ReportAddressLines, StreetThenAreaStateAndPin) {
    // Parts are trimmed, and a blank one goes together with its separator: " Punjab " with a blank
    // area and pin leaves just "Punjab". The dash belongs to the pin, so a pin alone still prints
    // as "-141001".
    struct Case {
        const char *street, *area, *state, *pin, *block;
    } cases[] = {
        {"12 Mall Rd", "Civil Lines", "Punjab", "141001", "12 Mall Rd\nCivil Lines, Punjab-141001"},
        {"", "", "", "141001", "-141001"},
        {" 12 Mall Rd ", "  ", " Punjab ", " ", "12 Mall Rd\nPunjab"},
        {"", "Civil Lines", "", "141001", "Civil Lines-141001"},
        {"12 Mall Rd", "", "", "", "12 Mall Rd"},
        {" ", "", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportAddress::lines(s(c.street), s(c.area), s(c.state), s(c.pin)), s(c.block))
            << c.block;
}

TEST_F(ReportAddressTest, BlockAndContactFromTheProfile) {
    PreferenceStore& prefs = PreferenceStore::instance();
    EXPECT_EQ(ReportAddress::block(prefs, kCo), QString());
    put("street", "12 Mall Rd");
    put("area", "Civil Lines");
    put("district", "Ludhiana");  // the report letterhead leaves the district out
    put("state", "Punjab");
    put("pincode", "141001");
    EXPECT_EQ(ReportAddress::block(prefs, kCo), s("12 Mall Rd\nCivil Lines, Punjab-141001"));
    // The keys begin with the company code, so what was stored for kCo stays out of another
    // company's block.
    EXPECT_EQ(ReportAddress::block(prefs, s("OTHER")), QString());

    put("mobile", " 9876543210");
    put("email", "bills@ganesh.in");
    put("msme", "UDYAM-PB-12-0001234");
    ReportContact c = ReportAddress::contact(prefs, kCo);
    EXPECT_EQ(c.mobile, s(" 9876543210"));  // as stored: each document trims what it prints
    EXPECT_EQ(c.email, s("bills@ganesh.in"));
    EXPECT_EQ(c.msme, QString());  // no switch: not shown
    // The stored number is the same throughout; only the switch changes, and false hides it just
    // as a missing switch does.
    prefs.setBool(kCo + s("_show_msme_number"), true);
    EXPECT_EQ(ReportAddress::contact(prefs, kCo).msme, s("UDYAM-PB-12-0001234"));
    prefs.setBool(kCo + s("_show_msme_number"), false);
    EXPECT_EQ(ReportAddress::contact(prefs, kCo).msme, QString());
}
