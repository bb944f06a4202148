/*
 * Splits one block's yearly sums, held as integer paise, into depreciation and a closing value, or
 * a gain or loss alone.
 */
#include "asset_block_computation.h"

#include <algorithm>

#include "utils/money.h"

namespace orvanta {

void AssetBlockComputation::compute() {
    const qint64 o = money::toPaise(opening);
    const qint64 f = money::toPaise(additionsFull);
    const qint64 h = money::toPaise(additionsHalf);
    const qint64 s = money::toPaise(sales);
    const qint64 held = o + f + h - s;
    depreciation = 0;
    closingWdv = 0;
    gainOrLoss = 0;
    if (held < 0) {
        gainOrLoss = money::fromPaise(-held);
        return;
    }
    if (!assetLeft) {
        gainOrLoss = money::fromPaise(-held);
        return;
    }
    const qint64 fullBase = std::max<qint64>(0, o + f - s);
    // Sales beyond the opening and full-rate cost eat into the half-rate cost: opening 100000,
    // half 50000 and sales 120000 leave bases 0 and 30000, so 15 percent gives 2250.
    const qint64 halfBase = std::max<qint64>(0, h - std::max<qint64>(0, s - o - f));
    const double raw =
        money::fromPaise(fullBase) * rate / 100.0 + money::fromPaise(halfBase) * rate / 200.0;
    const qint64 dep = money::toPaise(raw) > 0 ? money::paiseUpToRupee(raw) : 0;
    depreciation = money::fromPaise(dep);
    closingWdv = money::fromPaise(held - dep);
}

}  // namespace orvanta
