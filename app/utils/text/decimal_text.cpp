#include "utils/text/decimal_text.h"

#include <QtCore/QString>

#include <cmath>

namespace orvanta {

std::optional<double> readDecimal(QStringView s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto digit = [&](qsizetype at) { return s[at] >= u'0' && s[at] <= u'9'; };
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    // Counted on both sides of the point: ".5" and "5." pass, "." does not.
    qsizetype digits = 0;
    while (i < n && digit(i)) ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && digit(i)) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
        qsizetype exp = 0;
        while (i < n && digit(i)) ++i, ++exp;
        if (exp == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    bool ok = false;
    const double v = s.toString().toDouble(&ok);
    // "1e400" fits the pattern but overflows, so it is refused here.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace orvanta
