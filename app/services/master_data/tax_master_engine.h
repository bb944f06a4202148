#pragma once
// The income-tax engine's slab master. (Loading only; the computation lives beside it.)
#include <QtCore/QString>

#include <vector>

#include "services/master_data/tax_slab_row.h"

namespace orvanta {

class TaxMasterEngine {
  public:
    static QString assetPath() { return QStringLiteral("assets/data/tax_master_2026.csv"); }

    // Every slab row of the file, read once and then kept for the process. RAISES DataError for
    // an unreadable or empty file, a missing column, or a row it refuses (nothing is kept then):
    // a row of another width than the header, or a number cell that is not a finite number in
    // its range (rates and cess 0 to 100, amounts 0 or more), named by file, line and column.
    static std::vector<TaxSlabRow> _loadSlabs();
    // The rows of a slab master's text (the same rules, without the cache).
    static std::vector<TaxSlabRow> parseSlabs(const QString& text);

    // Forgets the kept rows.
    static void resetForTests();
};

}  // namespace orvanta
