#pragma once
// One voucher of a closed year that differs from the year's snapshot.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

struct FyVoucherChange {
    QString kind;         // "ADDED", "CHANGED", "DELETED", "CANCELLED" or "RESTORED"
    QString voucherType;  // of the present voucher, or of the snapshot's when it is gone
    QString voucherNo;
    QString date;
    QString party;
    std::optional<double> oldAmount;  // nothing for "ADDED"
    std::optional<double> newAmount;  // nothing for "DELETED"
};

}  // namespace orvanta
