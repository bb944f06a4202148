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
// Amounts below one paisa count as settled.
bool isSettled(double amount);

// 1234567.891 -> "12,34,567.89" (rounded as round() does, Indian grouping, "-" in front when
// the rounded amount is below zero). RAISES DataError for NaN or an infinity.
// REQUIRES: decimals >= 0.
QString formatIndian(double value, int decimals = 2);
// The shortest text that reads back as the same double ("0.1", "12", "1e+21").
QString shortestText(double value);

}  // namespace orvanta::money
