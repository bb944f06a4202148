/*
 * Runs gtest cases under a QCoreApplication, or exits with 1 when the file selection fails.
 */
#include "fakes/test_files.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!orvanta::testing_support::keepCasesOfNamedFiles(argc, argv)) return 1;
    return RUN_ALL_TESTS();
}
