#pragma once
// Money is rupees as double in storage; every comparison and rounding goes through here.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace orvanta::money {

// Rounds half away from zero to `decimals` places (2: paise), from the shortest decimal text
// that reads back as `value` (2.675 gives 2.68); exact for every amount up to 10^13 rupees.
// NaN and infinities come back unchanged.
double round(double value, int decimals = 2);
// Whole paise of an amount, rounded as round() does. RAISES DataError for NaN, an infinity or
// an amount beyond +-4.6 * 10^16 rupees (2^62 paise, so the difference of two amounts fits).
qint64 toPaise(double rupees);
// True when two amounts are equal to the paisa.
bool samePaise(double a, double b);
// True when |a - b| is within `tolerancePaise` paise.
bool withinPaise(double a, double b, qint64 tolerancePaise);
// Amounts that round to no paisa count as settled: 0.004 is, 0.005 (one paisa) is not.
bool isSettled(double amount);
// True when the amount rounds to more than `paise` whole paise: with 1, 0.015 (two paise) is
// and 0.01 or 100.11 - 100.10 (one paisa) is not.
bool exceedsPaise(double amount, qint64 paise);
// Whole paise back to rupees.
double fromPaise(qint64 paise);
// True when the amount's shortest exact decimal text has more than two decimals: 12.345 and
// 0.001 are, 12.34, 12.340 and 1e10 are not; false for NaN and the infinities.
bool finerThanPaise(double rupees);
// Tax and interest: rounded to paise as toPaise() does, then up to the next whole rupee, in
// whole paise (1234.561 -> 123500, 1234.00 -> 123400, 1000.004 -> 100000, 1000.01 -> 100100;
// -10.5 -> -1000). RAISES as toPaise().
qint64 paiseUpToRupee(double rupees);
// Whole milli-rupees of an amount, half away from zero, for tolerances finer than a paisa.
// RAISES DataError for NaN, an infinity or an amount beyond 2^62 milli-rupees (about
// +-4.6 * 10^15 rupees).
qint64 toMilli(double rupees);
// True when |a - b| is within `toleranceMilli` milli-rupees (11: 0.011 still matches).
// RAISES as toMilli().
bool withinMilli(double a, double b, qint64 toleranceMilli);

// Whole rupees of quantity x rate, computed on the two numbers as written (their shortest
// decimal texts) and rounded half away from zero: 7 x 8.714285714285714 is 61 and 0.3 x 5 is 2,
// where the binary product would say 60.99999999999999 or 1.4999999999999998.
// RAISES DataError for NaN, an infinity or a product beyond 64 bits.
qint64 roundedProductRupees(double quantity, double rate);
// Whole paise of quantity x rate in the same way: 3 x 0.335 is 101 (1.005 rounds up).
// RAISES as roundedProductRupees().
qint64 roundedProductPaise(double quantity, double rate);
// A GST rate in hundredths of a percent (18 -> 1800, 0.25 -> 25), rounded as toPaise() does.
// RAISES DataError as toPaise().
qint64 rateHundredths(double percent);
// The tax on a whole-rupee taxable value at a rate in hundredths of a percent, split into
// `parts` equal shares (1: IGST, 2: each of CGST and SGST), rounded up to the next whole rupee
// in integers: 100 at 28 % is exactly 28, 1201 at 1 % is 13, 31 at 18 % in halves is 3.
// Below zero the ceiling still points up (-5.58 gives -5).
// REQUIRES: parts >= 1; RAISES DataError when taxable x rate leaves 64 bits.
qint64 taxRoundedUp(qint64 taxableRupees, qint64 rateHundredths, int parts);

// The whole-rupee amount on which a tax of `taxPaise` was taken at a rate in hundredths of a
// percent, halves away from zero, in integers: 1.15 at 2 % (115, 200) is 58 where the binary
// quotient 1.15 / 0.02 says 57.49999999999999; 150 at 20 % is 750.
// REQUIRES: rateHundredths > 0; RAISES DataError when tax x 100 leaves 64 bits.
qint64 baseRupeesFromTax(qint64 taxPaise, qint64 rateHundredths);

// 1234567.891 -> "12,34,567.89" (rounded as round() does, Indian grouping, "-" in front when
// the rounded amount is below zero). RAISES DataError for NaN or an infinity.
// REQUIRES: decimals >= 0.
QString formatIndian(double value, int decimals = 2);
// 1234567.891 -> "1234567.89": rounded and signed as formatIndian(), without grouping.
// RAISES DataError for NaN or an infinity. REQUIRES: decimals >= 0.
QString fixedText(double value, int decimals = 2);
// The shortest text that reads back as the same double ("0.1", "12", "1e+21").
QString shortestText(double value);
// An opening as the import screens show it: "1250.50 Dr", "300.00 Cr" (debit positive), no
// grouping; "" when it rounds to no paisa. RAISES DataError as toPaise().
QString drCrText(double amount);

}  // namespace orvanta::money
