#pragma once
// The largest figures a bill line takes. The money arithmetic is exact to the paisa well beyond
// them (whole paise in 64 bits, a tax of whole rupees times rate hundredths), also summed over
// many lines, so a cell refuses a figure at or above its limit instead of handing it on.
#include <QtCore/QString>

#include <cmath>
#include <optional>

#include "utils/text/typed_figure.h"

namespace orvanta::figure_limits {

// Characters a quantity, rate or amount cell takes ("99999999999.999").
inline constexpr int kMaxLength = 15;
// A quantity stays below 10^10 (10,00,00,00,000).
inline constexpr double kQuantityLimit = 1e10;
// A rate, an amount and a line's quantity x rate stay below 10^11 rupees (1,00,00,00,00,000).
inline constexpr double kAmountLimit = 1e11;

inline bool quantityFits(double quantity) {
    return std::isfinite(quantity) && std::fabs(quantity) < kQuantityLimit;
}
inline bool amountFits(double amount) {
    return std::isfinite(amount) && std::fabs(amount) < kAmountLimit;
}

// A field's text that reads as a number the amount limit refuses ("999999999999"); false for
// a blank text, one that is no number, and every amount that fits.
inline bool refusesAmount(const QString& text) {
    const std::optional<double> value = readTypedFigure(text);
    return value && !amountFits(*value);
}

// The one reading of a typed amount: the text as readTypedFigure reads it (Devanagari and
// Gurmukhi digits too), or nothing for a blank text, one that is no number and one the amount
// limit refuses. Every figure a form hands on to the money arithmetic comes from here.
inline std::optional<double> readAmount(const QString& text) {
    const std::optional<double> value = readTypedFigure(text);
    if (!value || !amountFits(*value)) return std::nullopt;
    return value;
}

// The message shown beside a field whose amount the limit refuses, as a string-table key with
// its {max}: "An amount must stay below Rs. {max}.".
inline constexpr const char* kAmountTooLargeKey = "figure_amount_too_large_template";

}  // namespace orvanta::figure_limits
