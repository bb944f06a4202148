#pragma once
// Amounts that the voucher screens hold as editable text, in whole paise.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace orvanta::amount_text {

// The text read as rupees in whole paise (half away from zero); 0 for anything that is not a
// number or that the amount limit refuses (figure_limits::readAmount).
qint64 paise(const QString& text);
// "An amount must stay below Rs. 1,00,00,00,00,000.": what a field whose amount the limit
// refuses shows beside it, in the language in use.
QString tooLargeText();
// Whole paise with two decimals, no grouping, "-" in front below zero: -50000 -> "-500.00".
QString twoDecimals(qint64 paise);
// twoDecimals when above 0, else empty: what an amount field shows for an amount.
QString fieldText(qint64 paise);

}  // namespace orvanta::amount_text
