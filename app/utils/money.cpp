#include "money.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "utils/data_error.h"

namespace orvanta::money {

namespace {

// |value| = digits x 10^exponent, from the shortest decimal text that reads back as value.
// Rounding this text rather than the binary value is what makes 2.675 round up, as written.
struct Decimal {
    std::string digits;  // no leading zeros; "0" for zero
    int exponent = 0;
    bool negative = false;
};

// REQUIRES: value is finite.
Decimal shortestDecimal(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view text(buf, std::size_t(res.ptr - buf));  // "-2.675e+00"
    Decimal d;
    if (text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    for (const char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    std::string_view power = text.substr(e + 1);
    if (power.front() == '+') power.remove_prefix(1);
    int exponent = 0;
    std::from_chars(power.data(), power.data() + power.size(), exponent);
    d.exponent = exponent - int(d.digits.size() - 1);
    return d;
}

// |value| x 10^decimals rounded half away from zero, as decimal digits without leading zeros.
// REQUIRES: d.exponent + decimals < 0 or small enough for the digits to be written out.
std::string scaledDigits(const Decimal& d, int decimals) {
    const long shift = long(d.exponent) + decimals;
    std::string n;
    if (shift >= 0) {
        n = d.digits + std::string(std::size_t(shift), '0');
    } else {
        const long keep = long(d.digits.size()) + shift;
        if (keep < 0) return "0";
        n = d.digits.substr(0, std::size_t(keep));
        if (d.digits[std::size_t(keep)] >= '5') {
            long i = long(n.size()) - 1;
            while (i >= 0 && n[std::size_t(i)] == '9') n[std::size_t(i--)] = '0';
            if (i < 0)
                n.insert(n.begin(), '1');
            else
                ++n[std::size_t(i)];
        }
    }
    const std::size_t first = n.find_first_not_of('0');
    return first == std::string::npos ? "0" : n.substr(first);
}

// 2^62 paise or milli-rupees: amounts and the difference of two amounts stay inside 64 bits.
constexpr std::int64_t kUnitsLimit = std::int64_t(1) << 62;

// Away from a half unit the binary amount and its shortest decimal text round to the same
// unit: below 2^40 units the two lie within 2^-11 of a unit of each other once scaled. Reports
// round some hundred thousand bills this way without writing out their digits. Nothing for an
// amount near a half, beyond that range or not a number: those go the way of the digits.
std::optional<qint64> unitsClearOfHalf(double scaled) {
    if (!(std::abs(scaled) < 0x1p40)) return std::nullopt;
    const double below = std::floor(scaled);
    const double part = scaled - below;
    if (part >= 0.49 && part <= 0.51) return std::nullopt;
    return static_cast<qint64>(below) + (part > 0.5 ? 1 : 0);
}

}  // namespace

double round(double value, int decimals) {
    if (!std::isfinite(value) || value == 0) return value;
    // To paise, clear of a half: the paise toPaise() counts, as the nearest double (what the
    // digits below give too, a zero keeping the amount's sign), without writing them out.
    if (decimals == 2)
        if (const std::optional<qint64> paise = unitsClearOfHalf(value * 100.0))
            return *paise == 0 ? std::copysign(0.0, value) : static_cast<double>(*paise) / 100.0;
    const Decimal d = shortestDecimal(value);
    // Already a whole number at that many decimals.
    if (long(d.exponent) + decimals >= 0) return value;
    const std::string text =
        (d.negative ? "-" : "") + scaledDigits(d, decimals) + "e" + std::to_string(-decimals);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

namespace {

// The amount in whole units of 10^-decimals rupees, from its shortest decimal text; `unit`
// names them in the errors. RAISES DataError for NaN, infinities and beyond kUnitsLimit.
qint64 toUnits(double rupees, int decimals, const QString& unit) {
    if (!std::isfinite(rupees))
        throw DataError(QStringLiteral("An amount that is not a number has no ") + unit);
    const auto tooLarge = [&] {
        return DataError(QStringLiteral("The amount ") + shortestText(rupees) +
                         QStringLiteral(" is too large to count in ") + unit);
    };
    // Units are never fewer than rupees, so this is past the limit too; it spares writing out
    // the digits of a huge amount.
    if (std::abs(rupees) > static_cast<double>(kUnitsLimit)) throw tooLarge();
    const Decimal d = shortestDecimal(rupees);
    const std::string digits = scaledDigits(d, decimals);
    std::int64_t units = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), units);
    if (res.ec != std::errc() || units > kUnitsLimit) throw tooLarge();
    return d.negative ? -units : units;
}

}  // namespace

qint64 toPaise(double rupees) {
    if (const auto paise = unitsClearOfHalf(rupees * 100.0)) return *paise;
    return toUnits(rupees, 2, QStringLiteral("paise"));
}

bool samePaise(double a, double b) {
    return toPaise(a) == toPaise(b);
}

bool withinPaise(double a, double b, qint64 tolerancePaise) {
    return std::llabs(toPaise(a) - toPaise(b)) <= tolerancePaise;
}

bool isSettled(double amount) { return toPaise(amount) == 0; }

bool exceedsPaise(double amount, qint64 paise) { return toPaise(amount) > paise; }

double fromPaise(qint64 paise) { return static_cast<double>(paise) / 100.0; }

qint64 paiseUpToRupee(double rupees) {
    const qint64 paise = toPaise(rupees);
    const qint64 rest = paise % 100;  // takes the sign of paise
    return rest > 0 ? paise - rest + 100 : paise - rest;
}

qint64 toMilli(double rupees) {
    if (const auto milli = unitsClearOfHalf(rupees * 1000.0)) return *milli;
    return toUnits(rupees, 3, QStringLiteral("milli-rupees"));
}

bool withinMilli(double a, double b, qint64 toleranceMilli) {
    return std::llabs(toMilli(a) - toMilli(b)) <= toleranceMilli;
}

namespace {

// A number of at most six decimals below 10^9 in magnitude as its millionths: the decimal
// m x 10^-6 that reads back as the number is then its shortest decimal's value, as two such
// decimals lie at least 10^-6 apart, more than the spacing of doubles there. Nothing for any
// other number.
std::optional<std::int64_t> exactMillionths(double value) {
    if (!(std::abs(value) < 1e9)) return std::nullopt;
    const std::int64_t m = std::llround(value * 1e6);
    if (static_cast<double>(m) / 1e6 != value) return std::nullopt;
    return m;
}

// quantity x rate x 10^shift on the two numbers as written, halves away from zero.
qint64 roundedProduct(double quantity, double rate, int shift) {
    if (!std::isfinite(quantity) || !std::isfinite(rate))
        throw DataError(QStringLiteral("An amount that is not a number has no rupees"));
    // Quantities and rates as keyed, of a few decimals: the product of their millionths, below
    // 10^30, divided once, without writing out their digits.
    if (const auto q = exactMillionths(quantity), r = exactMillionths(rate); q && r) {
        __extension__ typedef __int128 Signed;
        const Signed product = Signed(*q) * Signed(*r);
        const Signed magnitude = product < 0 ? -product : product;
        Signed divisor = 1;
        for (int i = 0; i < 12 - shift; ++i) divisor *= 10;
        const Signed whole = (magnitude + divisor / 2) / divisor;  // half away from zero
        if (whole <= Signed(std::numeric_limits<std::int64_t>::max()))
            return static_cast<qint64>(product < 0 ? -whole : whole);
    }
    __extension__ typedef unsigned __int128 Wide;
    const auto mantissa = [](const Decimal& d) {
        std::uint64_t m = 0;
        std::from_chars(d.digits.data(), d.digits.data() + d.digits.size(), m);
        return m;  // at most 17 digits: a double's shortest text
    };
    const Decimal a = shortestDecimal(quantity);
    const Decimal b = shortestDecimal(rate);
    Wide product = Wide(mantissa(a)) * Wide(mantissa(b));  // below 10^34
    int exponent = a.exponent + b.exponent + shift;
    const Wide limit = Wide(std::numeric_limits<std::int64_t>::max());
    const auto tooLarge = [&] {
        return DataError(QStringLiteral("The amount ") + shortestText(quantity) +
                         QStringLiteral(" x ") + shortestText(rate) +
                         (shift == 0 ? QStringLiteral(" is too large to count in rupees")
                                     : QStringLiteral(" is too large to count in paise")));
    };
    for (; exponent > 0; --exponent) {
        if (product > limit) throw tooLarge();
        product *= 10;
    }
    if (exponent < -38) {
        product = 0;  // below 10^-4: rounds to nothing
    } else if (exponent < 0) {
        Wide divisor = 1;
        for (int i = 0; i < -exponent; ++i) divisor *= 10;
        const Wide rest = product % divisor;
        product /= divisor;
        if (rest >= divisor - rest) ++product;  // half away from zero
    }
    if (product > limit) throw tooLarge();
    const auto whole = static_cast<std::int64_t>(product);
    return a.negative != b.negative ? -whole : whole;
}

}  // namespace

qint64 roundedProductRupees(double quantity, double rate) {
    return roundedProduct(quantity, rate, 0);
}

qint64 roundedProductPaise(double quantity, double rate) {
    return roundedProduct(quantity, rate, 2);
}

qint64 rateHundredths(double percent) {
    return toPaise(percent);
}

qint64 taxRoundedUp(qint64 taxableRupees, qint64 rateHundredths, int parts) {
    qint64 numerator = 0;
    if (__builtin_mul_overflow(taxableRupees, rateHundredths, &numerator))
        throw DataError(QStringLiteral("The tax on ") + QString::number(taxableRupees) +
                        QStringLiteral(" is too large to count in rupees"));
    const qint64 divisor = qint64(10000) * (parts < 1 ? 1 : parts);
    qint64 quotient = numerator / divisor;  // truncates toward zero
    if (numerator % divisor > 0) ++quotient;
    return quotient;
}

qint64 baseRupeesFromTax(qint64 taxPaise, qint64 rateHundredths) {
    // base = (paise / 100) / (rate / 10000) = paise * 100 / rate rupees
    qint64 numerator = 0;
    if (__builtin_mul_overflow(taxPaise, qint64(100), &numerator))
        throw DataError(QStringLiteral("The tax of ") + QString::number(taxPaise) +
                        QStringLiteral(" paise is too large to count its base"));
    const qint64 d = rateHundredths < 1 ? 1 : rateHundredths;
    const bool negative = numerator < 0;
    const qint64 n = negative ? -numerator : numerator;
    qint64 quotient = n / d;
    if ((n % d) * 2 >= d) ++quotient;
    return negative ? -quotient : quotient;
}

namespace {

// The rounded amount as sign, whole digits and the decimals (after a point when there are any).
struct FixedParts {
    bool negative = false;
    QString whole;
    QString fraction;  // "" or "." and the decimals
};

FixedParts fixedParts(double value, int decimals) {
    if (!std::isfinite(value))
        throw DataError(QStringLiteral("An amount that is not a number cannot be shown"));
    if (decimals < 0) decimals = 0;
    const Decimal d = shortestDecimal(value);
    std::string digits = scaledDigits(d, decimals);
    FixedParts out;
    // Only an amount that still holds a digit after rounding keeps its minus: -0.004 is 0.00.
    out.negative = d.negative && digits != "0";
    if (digits.size() <= std::size_t(decimals))
        digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
    const QString all = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    out.whole = all.left(all.size() - decimals);
    if (decimals > 0) out.fraction = QLatin1Char('.') + all.right(decimals);
    return out;
}

}  // namespace

QString formatIndian(double value, int decimals) {
    const FixedParts parts = fixedParts(value, decimals);
    const QString& whole = parts.whole;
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
    return (parts.negative ? QStringLiteral("-") : QString()) + grouped + parts.fraction;
}

QString fixedText(double value, int decimals) {
    const FixedParts parts = fixedParts(value, decimals);
    return (parts.negative ? QStringLiteral("-") : QString()) + parts.whole + parts.fraction;
}

bool finerThanPaise(double rupees) {
    if (!std::isfinite(rupees)) return false;
    char buf[400];  // a double's fixed text has at most 309 digits before the point
    const auto res = std::to_chars(buf, buf + sizeof buf, rupees, std::chars_format::fixed);
    if (res.ec != std::errc()) return false;
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t point = text.find('.');
    return point != std::string_view::npos && text.size() - point - 1 > 2;
}

QString shortestText(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

QString drCrText(double amount) {
    const qint64 paise = toPaise(amount);
    if (paise == 0) return {};
    return fixedText(fromPaise(std::llabs(paise)), 2) +
           (paise > 0 ? QStringLiteral(" Dr") : QStringLiteral(" Cr"));
}

}  // namespace orvanta::money
