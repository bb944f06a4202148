// The portal's taxpayer answer read into a taxpayer: the address split into its parts, the
// derived values and the error answer.
#include <gtest/gtest.h>

#include "services/gst_lookup/gst_taxpayer.h"

using namespace orvanta;

namespace {

// Builds the shared answer around one address. The lower-case GSTIN, blank trade name and padded
// status are deliberate: the tests below expect them upper-cased, passed over and trimmed.
Json answerWithAddress(const char* adr) {
    return {{"gstin", "23abcde1234f1z5"},
            {"lgnm", "Sharma Traders Pvt Ltd"},
            {"tradeNam", " "},
            {"sts", " Active "},
            {"pradr", {{"adr", adr}}}};
}

// The expected parts read from the end of the address: in the Noida row 201301 is the PIN, then
// come state, district and town, and the first three parts stay as the line. In the Main Bazar row
// a PIN is found but no state before it, so the rest remains in the line.
TEST(GstTaxpayer, SplitsThePortalAddressIntoItsParts) {
    struct Case {
        const char* adr;
        const char* pincode;
        const char* state;
        const char* district;
        // Empty when the part before the district repeats it: "Indore, Indore" gives the district
        // once, and the repeat does not reach the address line either.
        const char* town;
        const char* addressLine;
        // Town and district joined by a comma, the district alone when there is no town, empty
        // when both are missing.
        const char* city;
    } cases[] = {
        {"12, MG Road, Indore, Indore, Madhya Pradesh, 452001", "452001", "Madhya Pradesh",
         "Indore", "", "12, MG Road", "Indore"},
        {"Plot 4, Phase 2, Sector 5, Noida, Gautam Buddha Nagar, Uttar Pradesh, 201301", "201301",
         "Uttar Pradesh", "Gautam Buddha Nagar", "Noida", "Plot 4, Phase 2, Sector 5",
         "Noida, Gautam Buddha Nagar"},
        // A PIN with a blank inside is no PIN: every part stays in the line.
        {"7, Station Road, Kota, Kota, Rajasthan, 324 001", "", "", "", "",
         "7, Station Road, Kota, Kota, Rajasthan, 324 001", ""},
        {"Shop 1, Main Bazar, 141001", "141001", "", "", "", "Shop 1, Main Bazar", ""},
        // With no state or district the parts without a letter or digit drop out.
        {" , Shop 2 ,, - , Ghanta Ghar", "", "", "", "", "Shop 2, Ghanta Ghar", ""},
    };
    for (const Case& c : cases) {
        const auto t = GstTaxpayer::fromPortalJson(answerWithAddress(c.adr));
        // Stops the test before an empty result is dereferenced; the streamed address tells which
        // row failed.
        ASSERT_TRUE(t) << c.adr;
        EXPECT_EQ(t->pincode, QString::fromUtf8(c.pincode)) << c.adr;
        EXPECT_EQ(t->state, QString::fromUtf8(c.state)) << c.adr;
        EXPECT_EQ(t->district, QString::fromUtf8(c.district)) << c.adr;
        EXPECT_EQ(t->town, QString::fromUtf8(c.town)) << c.adr;
        EXPECT_EQ(t->addressLine, QString::fromUtf8(c.addressLine)) << c.adr;
        EXPECT_EQ(t->city(), QString::fromUtf8(c.city)) << c.adr;
    }
    const auto indore = GstTaxpayer::fromPortalJson(answerWithAddress(cases[0].adr));
    // The unsplit text is kept whole beside its parts.
    EXPECT_EQ(indore->address, QString::fromUtf8(cases[0].adr));
    EXPECT_EQ(indore->gstin, QStringLiteral("23ABCDE1234F1Z5"));
}

TEST(GstTaxpayer, ReadsValuesAndDerivesNameAndStatus) {
    Json answer = answerWithAddress("1, Gali 2, 110006");
    answer["rgdt"] = "01/07/2017";
    answer["cxdt"] = nullptr;
    answer["dty"] = 12;  // not text: its JSON text
    const auto t = GstTaxpayer::fromPortalJson(answer);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(t->displayName(), QStringLiteral("Sharma Traders Pvt Ltd"));  // blank trade name
    EXPECT_EQ(t->registeredOn, QStringLiteral("01/07/2017"));
    // A null QString equals an empty one, so this holds for either.
    EXPECT_EQ(t->cancelledOn, QString());
    EXPECT_EQ(t->taxpayerType, QStringLiteral("12"));

    // The same answer is changed and read again: a trade name that is not blank now wins over the
    // legal name, without its outer blanks.
    answer["tradeNam"] = " Sharma Kirana ";
    answer["sts"] = "Cancelled";
    const auto other = GstTaxpayer::fromPortalJson(answer);
    EXPECT_EQ(other->displayName(), QStringLiteral("Sharma Kirana"));
    EXPECT_FALSE(other->isActive());

    // No principal address object: an empty address, no failure.
    answer["pradr"] = "12, MG Road";
    EXPECT_EQ(GstTaxpayer::fromPortalJson(answer)->address, QString());
}

TEST(GstTaxpayer, RefusesAnswersWithoutAFullGstinAndReadsErrors) {
    // 14 characters, one short of a full GSTIN of 15.
    EXPECT_FALSE(GstTaxpayer::fromPortalJson({{"gstin", "23ABCDE1234F1Z"}, {"sts", "Active"}}));
    EXPECT_FALSE(GstTaxpayer::fromPortalJson(Json::array({1})));
    EXPECT_FALSE(GstTaxpayer::fromPortalJson({{"errorCode", "SWEB_9000"}}));

    EXPECT_EQ(GstTaxpayer::errorOf({{"errorCode", "SWEB_9000"}, {"message", "Invalid Captcha"}}),
              QStringLiteral("SWEB_9000 Invalid Captcha"));
    // An empty message leaves no trailing blank after the code.
    EXPECT_EQ(GstTaxpayer::errorOf({{"errorCode", "SWEB_9000"}, {"message", ""}}),
              QStringLiteral("SWEB_9000"));
    // A null code counts as no error, which is nullopt and not an empty text.
    EXPECT_EQ(GstTaxpayer::errorOf({{"errorCode", nullptr}}), std::nullopt);
    EXPECT_EQ(GstTaxpayer::errorOf(Json("text")), std::nullopt);
}

}  // namespace
