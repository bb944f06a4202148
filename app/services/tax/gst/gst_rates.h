#pragma once
// The GST rates an item may carry: those in force (0, 5, 18 and 40 for most goods, 3 for gold,
// 0.25 for rough diamonds) and 12 and 28, which older items still hold.
#include <QtCore/QString>

#include <vector>

namespace orvanta {

class GstRates {
  public:
    // 0, 0.25, 3, 5, 12, 18, 28, 40 in percent, ascending.
    static const std::vector<double>& standard();
    // Whether `percent` is one of standard(), compared in thousandths of a percent (18 and
    // 18.0 are, 18.5 and 7 are not).
    static bool isStandard(double percent);
    // The rate as the forms show it: without decimals when whole ("18"), else in its shortest
    // form ("0.25").
    static QString text(double percent);
};

}  // namespace orvanta
