#pragma once
// The income-tax depreciation of one block of assets for a year (section 32 with the section 50
// rule): the block's written-down value of the year before, its additions at the full and the
// half rate and its sales give the year's depreciation, the block's closing value, and a
// short-term gain or loss when the sales exceed the block or no asset of it is left.
#include <QtCore/QString>

namespace orvanta {

struct AssetBlockComputation {
    QString blockId;
    double rate = 0;          // percent
    double opening = 0;       // O: the block's value at the start of the year
    double additionsFull = 0; // F: cost added that earns the full rate
    double additionsHalf = 0; // H: cost added that earns half the rate
    double sales = 0;         // S: sale values of the block's assets sold in the year
    bool assetLeft = true;    // some asset of the block is still held at the year's end

    // Figures worked out by compute().
    double depreciation = 0;  // whole rupees
    double closingWdv = 0;
    double gainOrLoss = 0;  // above 0 a short-term gain, below 0 a loss

    // Works the three figures out from the inputs: the sales first use up the opening and the
    // full-rate additions, then the half-rate ones; sales beyond all of them are a gain (no
    // depreciation, value 0); with no asset left the rest is a loss (no depreciation, value 0);
    // else depreciation = full base x rate / 100 + half base x rate / 200, up to the rupee.
    void compute();
};

}  // namespace orvanta
