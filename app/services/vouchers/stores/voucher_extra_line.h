#pragma once
// One editable extra account line of a payment or receipt. The amount is kept as the text the
// user edits; it starts as the given amount with two decimals when that is above 0, else empty.
#include <QtCore/QString>

namespace orvanta {

class VoucherExtraLine {
  public:
    struct Init {
        QString accountCode{};
        double amount = 0.0;
        QString narration{};
    };
    VoucherExtraLine() : VoucherExtraLine(Init{}) {}
    explicit VoucherExtraLine(const Init& init);

    QString accountCode{};  // empty when none is chosen
    QString narration{};
    QString amountText{};

    // Releases what the line holds; whoever removes the line from its list calls it. The text
    // is a plain value here, so this only empties it.
    void dispose() { amountText.clear(); }
};

}  // namespace orvanta
