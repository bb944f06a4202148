/*
 * Runs gtest cases under a QApplication, choosing the offscreen platform before constructing it
 * unless the environment already names one.
 */
#include "fakes/test_files.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!orvanta::testing_support::keepCasesOfNamedFiles(argc, argv)) return 1;
    return RUN_ALL_TESTS();
}
