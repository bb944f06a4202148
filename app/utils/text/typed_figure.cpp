/*
 * Turns Devanagari and Gurmukhi digits into ASCII before readDecimal() sees the number, so that
 * only one set of digits reaches it.
 */
#include "utils/text/typed_figure.h"

#include "utils/text/decimal_text.h"

namespace orvanta {

namespace {

constexpr char16_t kDevanagariZero = u'\u0966';
constexpr char16_t kGurmukhiZero = u'\u0A66';

}  // namespace

QString withAsciiDigits(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The ten digits of a script follow one another, so the distance from its zero is the
        // digit: U+0969 less U+0966 is 3.
        if (u >= kDevanagariZero && u <= kDevanagariZero + 9)
            out += QChar(u'0' + (u - kDevanagariZero));
        else if (u >= kGurmukhiZero && u <= kGurmukhiZero + 9)
            out += QChar(u'0' + (u - kGurmukhiZero));
        else
            out += c;
    }
    return out;
}

std::optional<double> readTypedFigure(QStringView text) {
    const QString ascii = withAsciiDigits(text.trimmed());
    return readDecimal(ascii);
}

QString typedDigitRange() {
    // These ranges must cover the same digits that withAsciiDigits() converts.
    return QStringLiteral("0-9\u0966-\u096F\u0A66-\u0A6F");
}

}  // namespace orvanta
