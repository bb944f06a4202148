/*
 * Tests a rate against a fixed list and writes rates as text; the list is built on first use and
 * then shared by reference.
 */
#include "gst_rates.h"

#include <cmath>

#include "utils/money.h"

namespace orvanta {

const std::vector<double>& GstRates::standard() {
    static const std::vector<double> rates = {0, 0.25, 3, 5, 12, 18, 28, 40};
    return rates;
}

bool GstRates::isStandard(double percent) {
    if (!std::isfinite(percent) || percent < 0 || percent > 100) return false;
    const qint64 milli = money::toMilli(percent);
    for (double rate : standard())
        if (money::toMilli(rate) == milli) return true;
    return false;
}

QString GstRates::text(double percent) {
    // The 1e15 bound keeps the cast to qint64 in range; 0.25 fails the floor test.
    if (std::isfinite(percent) && percent == std::floor(percent) && std::fabs(percent) < 1e15)
        return QString::number(static_cast<qint64>(percent));
    return money::shortestText(percent);
}

}  // namespace orvanta
