#pragma once
// Numbers typed by people or written by other programs: a decimal only, never a word.
#include <QtCore/QStringView>

#include <optional>

namespace orvanta {

// Digits with an optional sign, point and exponent ("-12", "1250.50", ".5", "1e3"), finite;
// nothing for anything else (the empty text, "nan", "inf", "0x10", "1e400", "12abc").
std::optional<double> readDecimal(QStringView text);

}  // namespace orvanta
