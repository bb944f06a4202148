// The money functions: an input is a number as text ("2.675") or, after a "B", the eight bytes
// of a double. Properties: toPaise(round(x)) is the decimal rounding of x's shortest text for
// |x| <= 10^13; formatIndian reads back as the rounded amount, with its sign; amounts without
// paise (NaN, infinities, past the range) raise DataError.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz_entry.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace {
// Half away from zero to paise from the shortest fixed-notation text: written independently
// of money.cpp (which works from the scientific form).
long long decimalPaise(double x) {
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    std::string t(buf, res.ptr);
    const bool negative = t[0] == '-';
    if (negative) t.erase(0, 1);
    const auto dot = t.find('.');
    std::string whole = dot == std::string::npos ? t : t.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    frac += "000";
    long long paise = std::stoll(whole) * 100 + (frac[0] - '0') * 10 + (frac[1] - '0');
    if (frac[2] >= '5') ++paise;
    return negative ? -paise : paise;
}

bool raises(double x) {
    try {
        orvanta::money::toPaise(x);
    } catch (const orvanta::DataError&) {
        return true;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvanta;
    double x = 0;
    if (size == 9 && data[0] == 'B') {
        std::memcpy(&x, data + 1, sizeof x);
    } else {
        const char* begin = reinterpret_cast<const char*>(data);
        if (std::from_chars(begin, begin + size, x).ec != std::errc()) return 0;
    }
    if (!std::isfinite(x) || std::abs(x) > 4.7e16) {
        FUZZ_REQUIRE(raises(x));
        if (!std::isfinite(x)) {
            bool formatRaised = false;
            try {
                money::formatIndian(x);
            } catch (const DataError&) {
                formatRaised = true;
            }
            FUZZ_REQUIRE(formatRaised);
        }
        return 0;
    }
    if (std::abs(x) > 4.6e16) return 0;  // the edge of the range: either answer is fine
    const double r = money::round(x);
    FUZZ_REQUIRE(money::round(r) == r);
    FUZZ_REQUIRE(money::toPaise(r) == money::toPaise(x));
    if (std::abs(x) <= 1e13) {
        FUZZ_REQUIRE(money::toPaise(x) == decimalPaise(x));
        FUZZ_REQUIRE(std::abs(r - x) <= 0.005 + std::abs(x) * 1e-15);
    }
    for (int decimals = 0; decimals <= 4; ++decimals) {
        const QString text = money::formatIndian(x, decimals);
        std::string plain = text.toStdString();
        std::erase(plain, ',');
        double back = 0;
        FUZZ_REQUIRE(std::from_chars(plain.data(), plain.data() + plain.size(), back).ec ==
                     std::errc());
        FUZZ_REQUIRE(back == money::round(x, decimals));
        FUZZ_REQUIRE(text.startsWith(u'-') == (back < 0));
    }
    return 0;
}
