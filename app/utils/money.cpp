#include "money.h"

#include <charconv>
#include <cmath>

namespace orvanta::money {

double round(double value, int decimals) {
    const double factor = std::pow(10.0, decimals);
    // Nudge by a relative epsilon so that 2.675 (stored as 2.67499999...) rounds as written.
    const double scaled = value * factor;
    const double nudged = scaled + std::copysign(std::abs(scaled) * 1e-12, scaled);
    return std::round(nudged) / factor;
}

qint64 toPaise(double rupees) { return static_cast<qint64>(std::llround(round(rupees, 2) * 100.0)); }

bool samePaise(double a, double b) { return toPaise(a) == toPaise(b); }

bool withinPaise(double a, double b, qint64 tolerancePaise) {
    return std::llabs(toPaise(a) - toPaise(b)) <= tolerancePaise;
}

bool withinMilli(double a, double b, qint64 toleranceMilli) {
    const auto milli = [](double v) { return static_cast<qint64>(std::llround(round(v, 3) * 1000.0)); };
    return std::llabs(milli(a) - milli(b)) <= toleranceMilli;
}

bool isSettled(double amount) { return std::abs(amount) < 0.01; }

QString formatIndian(double value, int decimals) {
    const double r = round(value, decimals);
    const bool negative = r < 0 && toPaise(r) != 0;
    QString digits = QString::number(std::abs(r), 'f', decimals);
    QString whole = digits;
    QString frac;
    const int dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        whole = digits.left(dot);
        frac = digits.mid(dot);
    }
    QString grouped;
    if (whole.size() <= 3) {
        grouped = whole;
    } else {
        grouped = whole.right(3);
        QString rest = whole.left(whole.size() - 3);
        while (rest.size() > 2) {
            grouped = rest.right(2) + QLatin1Char(',') + grouped;
            rest.chop(2);
        }
        if (!rest.isEmpty()) grouped = rest + QLatin1Char(',') + grouped;
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + frac;
}

QString shortestText(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

}  // namespace orvanta::money
