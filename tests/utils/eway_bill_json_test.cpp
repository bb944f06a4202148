// The portal's upload file: member order, integer and real members, and the edge values.
#include <gtest/gtest.h>

#include "services/tax/gst/eway_bill_json_builder.h"

using namespace orvanta;

namespace {

// Builds a line with a fixed name and unit, so that the cases differ only in code, quantity, rate
// and tax. The one name is expected back as both productName and productDesc.
InvoiceItemModel item(const char* hsn, double qty, double rate, double gst) {
    InvoiceItemModel m;
    m.itemName = QStringLiteral("Cotton yarn");
    m.hsnCd = QString::fromLatin1(hsn);
    m.uqcCode = QStringLiteral("KGS");
    m.quantity = qty;
    m.rate = rate;
    m.gstRate = gst;
    return m;
}

// The compact text is compared as a whole, which checks the order of the members and whether a
// number is written as 0 or 0.0.
std::string dumped(const Json& j) {
    return j.dump();
}

}  // namespace

// Blanks around the number and one sign are accepted, and 07 is read as decimal. Whatever is not
// wholly a whole number gives 0 and no error: a blank inside, a decimal point, an exponent, a lone
// sign, or twenty nines, which do not fit 64 bits.
TEST(EwayBillJson, WholeNumbersOfTexts) {
    const std::pair<const char*, qint64> cases[] = {
        {"141001", 141001}, {" 120 ", 120},
        {"07", 7},          {"+5", 5},
        {"-3", -3},         {"12.5", 0},
        {"14 1001", 0},     {"", 0},
        {"  ", 0},          {"+", 0},
        {"AB", 0},          {"3A", 0},
        {"1e3", 0},         {"99999999999999999999", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ewayBillWholeNumber(QString::fromLatin1(text)), value) << text;
}

TEST(EwayBillJson, ItemRatesFollowTheSupply) {
    struct Case {
        InvoiceItemModel line;
        bool inter;
        const char* expected;
    };
    // Within a state the rate of 18 is split into 9.0 and 9.0; between states it stands whole
    // under igstRate. The side that does not apply is the integer 0, while a zero rate that does
    // apply is the real 0.0, as the last case shows. The taxable amount is the raw product, so 3 x
    // 0.1 keeps its binary tail, and an empty code becomes 0.
    const Case cases[] = {
        {item("9988", 2, 50, 18), false,
         R"({"productName":"Cotton yarn","productDesc":"Cotton yarn","hsnCode":9988,"quantity":2.0,"qtyUnit":"KGS","taxableAmount":100.0,"cgstRate":9.0,"sgstRate":9.0,"igstRate":0,"cessRate":0})"},
        {item("9988", 2, 50, 18), true,
         R"({"productName":"Cotton yarn","productDesc":"Cotton yarn","hsnCode":9988,"quantity":2.0,"qtyUnit":"KGS","taxableAmount":100.0,"cgstRate":0,"sgstRate":0,"igstRate":18.0,"cessRate":0})"},
        {item("", 3, 0.1, 0), false,
         R"({"productName":"Cotton yarn","productDesc":"Cotton yarn","hsnCode":0,"quantity":3.0,"qtyUnit":"KGS","taxableAmount":0.30000000000000004,"cgstRate":0.0,"sgstRate":0.0,"igstRate":0,"cessRate":0})"},
    };
    for (const Case& c : cases) EXPECT_EQ(dumped(_ewayBillItemJson(c.line, c.inter)), c.expected);
}

TEST(EwayBillJson, DocumentMembersInThePortalsOrder) {
    EwayBillJsonInput in;
    in.docDate = QStringLiteral("05/04/2025");
    in.docNo = QStringLiteral("OV/Sales/1024");
    in.docType = QStringLiteral("INV");
    in.fromGstin = QStringLiteral(" 03AAACO1234A1Z5");  // as held: untrimmed
    in.fromTrdName = QStringLiteral("ओरवंता वस्त्र");
    in.fromAddr1 = QStringLiteral("Plot 4\nFocal Point");
    in.fromPlace = QStringLiteral("Ludhiana");
    // The blank inside makes this no whole number, so the pincode is written as 0 and the document
    // is still built.
    in.fromPincode = QStringLiteral("14 1001");
    in.fromStateCode = QStringLiteral("AB");  // a GSTIN that begins with letters
    // A GSTIN of blanks counts as none and is written as "URP", whereas the seller's one above
    // keeps its leading blank.
    in.toGstin = QStringLiteral("   ");
    in.toTrdName = QStringLiteral("Buyer \"A\"");
    in.toPincode = QStringLiteral("110001");
    // Written twice, as toStateCode and actToStateCode, both the number 7 without its zero.
    in.toStateCode = QStringLiteral("07");
    in.totalValue = 500;
    in.cgstValue = 0;
    in.igstValue = 25;
    in.totInvValue = 525;
    in.transDistance = QStringLiteral(" 120 ");
    in.isInterState = true;
    const Json j = buildEwayBillJson(in);
    // Fields not set above still appear: texts as "", sgstValue as 0.0 and the item list as [].
    // The members stay in place even when they have no value.
    EXPECT_EQ(
        dumped(j),
        R"({"supplyType":"O","subSupplyType":"1","subSupplyDesc":"","docType":"INV","docNo":"OV/Sales/1024",)"
        R"("docDate":"05/04/2025","fromGstin":" 03AAACO1234A1Z5","fromTrdName":"ओरवंता वस्त्र",)"
        R"("fromAddr1":"Plot 4\nFocal Point","fromPlace":"Ludhiana","fromPincode":0,"fromStateCode":0,)"
        R"("actFromStateCode":0,"toGstin":"URP","toTrdName":"Buyer \"A\"","toAddr1":"","toPlace":"",)"
        R"("toPincode":110001,"toStateCode":7,"actToStateCode":7,"transactionType":1,"totalValue":500.0,)"
        R"("cgstValue":0.0,"sgstValue":0.0,"igstValue":25.0,"cessValue":0,"totInvValue":525.0,)"
        R"("transporterId":"","transporterName":"","transDocNo":"","transMode":"1","transDistance":120,)"
        R"("transDocDate":"","vehicleNo":"","vehicleType":"R","itemList":[]})");
    // The file form is indented by two blanks, unlike the compact text above, and holds the same
    // members.
    const QByteArray bytes = ewayBillJsonBytes(j);
    EXPECT_TRUE(bytes.startsWith("{\n  \"supplyType\": \"O\",\n"));  // no byte-order mark
    EXPECT_TRUE(bytes.contains("\"fromTrdName\": \"ओरवंता वस्त्र\""));
    // An empty list stays on one line, and the file ends in a line break.
    EXPECT_TRUE(bytes.endsWith("\"itemList\": []\n}\n"));
}
