#pragma once

#include <QtCore/QString>

namespace orvanta::test {

// The company the store, voucher and screen tests file their rows under.
inline const QString kCo = QStringLiteral("OVCOMP001");

}  // namespace orvanta::test
