/*
 * Readings of the time share one process-wide optional: the fixed moment while one is set, else
 * the system clock.
 */
#include "clock.h"

namespace orvanta {

std::optional<QDateTime>& Clock::fixed() {
    static std::optional<QDateTime> at;
    return at;
}

QDateTime Clock::now() { return fixed() ? *fixed() : QDateTime::currentDateTime(); }
void Clock::setFixed(const QDateTime& at) { fixed() = at; }
void Clock::reset() { fixed().reset(); }

}  // namespace orvanta
