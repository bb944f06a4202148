#pragma once
// The one reading of a figure a person types into a field. The program speaks English, Hindi
// and Punjabi, and a user may type the digits of the language on screen: Devanagari ०-९ and
// Gurmukhi ੦-੯ count as 0-9 (१२३४५ is 12345).
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace orvanta {

// The text with every Devanagari and Gurmukhi digit replaced by its ASCII digit; every other
// character as it was.
QString withAsciiDigits(QStringView text);

// The trimmed text, its digits read as withAsciiDigits reads them, as readDecimal reads a
// decimal ("1250.50", "-12", "१२३४५", "੧੦.੫"); nothing for a blank text, one that is no
// number ("12abc", "1,000", "nan") and one beyond a finite double ("1e400").
std::optional<double> readTypedFigure(QStringView text);

// The digits a figure field lets through, as the inside of a regular expression's character
// class: ASCII, Devanagari and Gurmukhi ("0-9" and the two ranges).
QString typedDigitRange();

}  // namespace orvanta
