#pragma once
// One account of a trial balance: its code, English name and signed balance (debit positive).
#include <QtCore/QString>

namespace orvanta {

struct TrialBalanceRow {
    QString accountCode;
    QString nameEn;
    double balance = 0.0;  // never below half a milli-rupee in size in a result
};

}  // namespace orvanta
