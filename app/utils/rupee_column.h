#pragma once
// A column of amounts printed in whole rupees that adds up to its printed total: each figure is
// the step of the rounded running sum, so the rupees shown add up to the rupees of the sum (a
// figure differs from its own rounding by a rupee at most, and only when paise are carried).
#include <QtCore/QtGlobal>

#include "utils/money.h"

namespace orvanta {

class RupeeColumn {
  public:
    // The column starts from `opening` (its first printed figure, counted as add() would).
    explicit RupeeColumn(double opening = 0) { add(opening); }

    // Adds a signed amount; answers the whole rupees to print for it, signed (not negative for
    // an amount that is not, not positive for one that is not). RAISES as money::toPaise().
    qint64 add(double amount) {
        paise_ += money::toPaise(amount);
        const qint64 before = rupees_;
        rupees_ = wholeRupees(paise_);
        return rupees_ - before;
    }
    // The whole rupees of the sum so far: the printed figures added up.
    qint64 total() const { return rupees_; }

  private:
    static qint64 wholeRupees(qint64 paise) {
        return paise >= 0 ? (paise + 50) / 100 : -((-paise + 50) / 100);
    }
    qint64 paise_ = 0;
    qint64 rupees_ = 0;
};

}  // namespace orvanta
