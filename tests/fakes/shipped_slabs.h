// The tax slabs the program ships (assets/data/tax_master_2026.csv of the source tree), read once.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <vector>

#include "services/master_data/tax_master_engine.h"

namespace orvanta::test {

inline const std::vector<TaxSlabRow>& shippedSlabRows() {
    static const std::vector<TaxSlabRow> rows = [] {
        QFile f(QDir(qEnvironmentVariable("ORVANTA_SOURCE_DIR"))
                    .filePath(QStringLiteral("assets/data/tax_master_2026.csv")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return TaxMasterEngine::parseSlabs(QString::fromUtf8(f.readAll()));
    }();
    return rows;
}

}  // namespace orvanta::test
