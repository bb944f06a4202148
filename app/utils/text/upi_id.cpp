/*
 * Tests a UPI id against one pattern anchored at both ends, after trimming blanks.
 */
#include "upi_id.h"

#include <QtCore/QRegularExpression>

namespace orvanta {

bool UpiId::isWellFormed(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+@[A-Za-z0-9.-]+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

}  // namespace orvanta
