#pragma once
// Money is rupees as double in storage; every comparison and rounding goes through here.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace orvanta::money {

// Rounds half away from zero to `decimals` places (2: paise).
double round(double value, int decimals = 2);
// Whole paise of an amount, half away from zero.
qint64 toPaise(double rupees);
// True when two amounts are equal to the paisa.
bool samePaise(double a, double b);
// True when |a - b| is within `tolerancePaise` paise.
bool withinPaise(double a, double b, qint64 tolerancePaise);
// True when |a - b| is within `toleranceMilli` thousandths of a rupee, each amount first taken to
// whole milli-rupees (half away from zero): the few tolerances finer than a paisa.
bool withinMilli(double a, double b, qint64 toleranceMilli);
// Amounts below one paisa count as settled.
bool isSettled(double amount);

// 1234567.891 -> "12,34,567.89" (two decimals, Indian grouping, "-" in front when negative).
QString formatIndian(double value, int decimals = 2);
// The shortest text that reads back as the same double ("0.1", "12", "1e+21").
QString shortestText(double value);

}  // namespace orvanta::money
