#pragma once
// The dates the voucher forms' date pickers offer (a voucher's own date, a TDS challan's):
// 1 January 2020 to 1 January 2035, or five years past today when that is later.
#include <QtCore/QDate>

#include <algorithm>

namespace orvanta {

struct PickerDates {
    static QDate first() { return QDate(2020, 1, 1); }
    static QDate last(const QDate& today) { return std::max(QDate(2035, 1, 1), today.addYears(5)); }
};

}  // namespace orvanta
