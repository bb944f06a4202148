/*
 * Checks the start values of the app-wide notifiers and that setting an equal value sends no
 * signal; the reset at both ends keeps this shared state from leaking between tests.
 */
#include <gtest/gtest.h>

#include "models/notifiers/app_notifiers.h"

using namespace orvanta;

TEST(AppNotifiers, StartValuesAndOneSignalPerChange) {
    resetAppNotifiersForTests();
    EXPECT_TRUE(isGstApplicableNotifier().value());
    EXPECT_FALSE(isTdsApplicableNotifier().value());
    EXPECT_FALSE(isTdsDynamicNotifier().value());
    EXPECT_EQ(activeFYStartYearNotifier().value(), std::nullopt);

    int changes = 0;
    const QObject screen;
    QObject::connect(&activeFYStartYearNotifier(), &ValueNotifierBase::changed, &screen,
                     [&changes]() { ++changes; });
    activeFYStartYearNotifier().setValue(2025);
    // Repeating 2025 must stay silent, so three calls give two changes.
    activeFYStartYearNotifier().setValue(2025);
    activeFYStartYearNotifier().setValue(std::nullopt);
    EXPECT_EQ(changes, 2);
    resetAppNotifiersForTests();
}
