// Income tax counted afresh from the Act's rules in whole paise, for a table of incomes typed into
// the computation screen (both regimes; salary, business with a block gain u/s 50, house
// property, gains and losses u/s 111A and 112A; at, just below and just above the rebate limit
// and each surcharge threshold), and held to what the engine works out and to the computation as
// printed: each printed column's rows add up to its printed total, and each total is the count.
#include <gtest/gtest.h>

#include "books/income_tax_count.h"

using namespace orvanta::test;

TEST(IncomeTaxCount, TheEngineAndThePrintedComputationMakeTheCount) {
    struct Case {
        const char* name;
        Income in;
    };
    const Case cases[] = {
        // The rebate limit of the new regime, 12,00,000, and its marginal relief.
        {"new, 10 below the rebate limit", {true, 1274990}},
        {"new, at the rebate limit", {true, 1275000}},
        {"new, a rupee over by a 111A gain", {true, 1275000, 0, 1}},
        {"new, 10 over", {true, 1275010}},
        {"new, relief ends", {true, 1350000}},
        {"new, 111A at the limit", {true, 1175000, 0, 100000}},
        {"new, 112A a rupee over", {true, 1075000, 0, 0, 200001}},
        {"new, business and a block gain past the limit", {true, 1195000, 0, 0, 0, true, 15000}},
        // The old regime's rebate limit, 5,00,000, with a 111A gain.
        {"old, at the rebate limit", {false, 550000}},
        {"old, 10 over", {false, 550010}},
        {"old, a 111A gain a rupee over", {false, 450000, 0, 100001}},
        {"old, 111A within the limit", {false, 450000, 0, 100000}},
        {"old, 111A partly in the unused exemption", {false, 296553, 0, 58513}},
        {"old, 111A wholly in the unused exemption", {false, 242758, 0, 53787, 57315}},
        // House property and losses on the gains.
        {"old, house loss beyond 2,00,000", {false, 2050000, -300000}},
        {"new, house loss", {true, 2075000, -300000}},
        {"new, house income", {true, 1575000, 240000}},
        {"new, 111A loss against 112A", {true, 3075000, 0, -50000, 300000}},
        {"old, 112A loss", {false, 3050000, 0, 0, -50000}},
        {"old, 112A within the exemption", {false, 3050000, 0, 0, 125000}},
        // 50,00,000: 10 %.
        {"new, at 50 L", {true, 5075000}},
        {"new, 10 over 50 L", {true, 5075010}},
        {"new, 50 L and a rupee by 111A", {true, 5075000, 0, 1}},
        {"new, 50 L with gains, relief", {true, 4075000, 0, 1010003}},
        {"old, 10 over 50 L", {false, 5050010}},
        {"old, over 50 L by an income not of tens", {false, 5050007, 0, 3}},
        {"old, 50 L a rupee over by 112A", {false, 4050000, 0, 0, 1000001}},
        // 1,00,00,000: 15 %.
        {"new, at 1 Cr", {true, 10075000}},
        {"new, 10 over 1 Cr", {true, 10075010}},
        {"old, 1 Cr and a rupee by 111A", {false, 10050000, 0, 1}},
        {"new, 1 Cr crossed by gains", {true, 9075000, 0, 1000003}},
        {"old, 1 Cr crossed with gains, the surcharge on a half paisa",
         {false, 16443639, 0, 3314325, 545132}},
        // 2,00,00,000: 25 % on the normal income only.
        {"new, at 2 Cr", {true, 20075000}},
        {"new, 10 over 2 Cr", {true, 20075010}},
        {"old, 10 over 2 Cr", {false, 20050010}},
        {"new, 2 Cr crossed by gains only", {true, 19075000, 0, 2000000}},
        {"new, 10 over 2 Cr with gains", {true, 20075010, 0, 5000003}},
        {"new, 2 Cr crossed with gains, the threshold's surcharge on a half paisa",
         {true, 20812166, 0, 1254862, 326364}},
        // 5,00,00,000: 37 % in the old regime, 25 % in the new.
        {"old, at 5 Cr", {false, 50050000}},
        {"old, 10 over 5 Cr", {false, 50050010}},
        {"old, 10 over 5 Cr with gains", {false, 50050010, 0, 10000003, 2000000}},
        {"new, 10 over 5 Cr", {true, 50075010}},
        {"old, business over 5 Cr and a block gain", {false, 50000000, 0, 0, 0, true, 20}},
    };
    for (const Case& c : cases) {
        const QStringList faults = computationFaults(QString::fromUtf8(c.name), c.in);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    }
}
