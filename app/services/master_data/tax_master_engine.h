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
    // an unreadable or empty file, a missing column or a short row (nothing is kept then).
    static std::vector<TaxSlabRow> _loadSlabs();
    // The rows of a slab master's text (the same rules, without the cache).
    static std::vector<TaxSlabRow> parseSlabs(const QString& text);

    // Forgets the kept rows.
    static void resetForTests();
};

}  // namespace orvanta
