#pragma once
// Amounts that the voucher screens hold as editable text, in whole paise.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace orvanta::amount_text {

// The text read as rupees in whole paise (half away from zero); 0 for anything that is not a
// finite number or lies beyond what money::toPaise takes.
qint64 paise(const QString& text);
// Whole paise with two decimals, no grouping, "-" in front below zero: -50000 -> "-500.00".
QString twoDecimals(qint64 paise);
// twoDecimals when above 0, else empty: what an amount field shows for an amount.
QString fieldText(qint64 paise);

}  // namespace orvanta::amount_text
