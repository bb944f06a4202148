/*
 * Holds the application's observable values as function-local statics: the first call of a getter
 * builds its notifier with the start value, and later calls return that same object.
 */
#include "app_notifiers.h"

namespace orvanta {

namespace {
// Never destroyed: screens may still be connected when the process ends.
template <typename T>
ValueNotifier<T>& make(T initial) {
    return *new ValueNotifier<T>(std::move(initial));
}
}  // namespace

ValueNotifier<bool>& isGstApplicableNotifier() {
    static ValueNotifier<bool>& n = make(true);
    return n;
}

ValueNotifier<bool>& isTdsApplicableNotifier() {
    static ValueNotifier<bool>& n = make(false);
    return n;
}

ValueNotifier<bool>& isTdsDynamicNotifier() {
    static ValueNotifier<bool>& n = make(false);
    return n;
}

ValueNotifier<std::optional<int>>& activeFYStartYearNotifier() {
    static ValueNotifier<std::optional<int>>& n = make(std::optional<int>());
    return n;
}

void resetAppNotifiersForTests() {
    // The blockers last until the function returns, so the four writes below change the values
    // while changed() stays silent. A screen already connected keeps what it shows until it reads
    // value() again.
    const QSignalBlocker a(isGstApplicableNotifier());
    const QSignalBlocker b(isTdsApplicableNotifier());
    const QSignalBlocker c(isTdsDynamicNotifier());
    const QSignalBlocker d(activeFYStartYearNotifier());
    isGstApplicableNotifier().setValue(true);
    isTdsApplicableNotifier().setValue(false);
    isTdsDynamicNotifier().setValue(false);
    activeFYStartYearNotifier().setValue(std::nullopt);
}

}  // namespace orvanta
