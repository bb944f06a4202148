#pragma once
// A case that only makes pictures for a reviewer, with nothing a fault would break asserted, runs
// when ORVANTA_PICTURES is set (scripts/pictures sets it); the test suite skips it.
#include <gtest/gtest.h>
#include <QtCore/QtGlobal>

#define ORVANTA_PICTURES_ONLY()                                                     \
    do {                                                                            \
        if (!qEnvironmentVariableIsSet("ORVANTA_PICTURES"))                         \
            GTEST_SKIP() << "pictures for a reviewer: scripts/pictures makes them"; \
    } while (0)
