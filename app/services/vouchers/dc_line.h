#pragma once
// One debit or credit account line of a payment, receipt, contra or journal.
#include <QtCore/QString>

namespace orvanta {

struct DcLine {
    QString side{};         // "D" debit, "C" credit
    QString accountCode{};  // empty while no account is chosen
    QString accountName{};
    double amount = 0.0;  // rupees
    QString narration{};

    bool isDebit() const { return side == QLatin1String("D"); }
    bool operator==(const DcLine&) const = default;
};

}  // namespace orvanta
