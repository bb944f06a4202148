#pragma once
// What the account master's state files share.
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace orvanta {

namespace {

const QString kBankGroup = QStringLiteral("GRP_BANK_ACCOUNTS");

inline QString text(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

}  // namespace

}  // namespace orvanta
