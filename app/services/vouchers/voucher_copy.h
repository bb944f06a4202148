#pragma once
// A copied voucher: what the copy key of a voucher screen takes and the paste key of another
// screen of the same type fills in.
#include <QtCore/QString>

#include <map>
#include <utility>
#include <vector>

#include "models/desktop_item_line.h"
#include "services/vouchers/dc_line.h"

namespace orvanta {

struct VoucherCopy {
    QString voucherType{};
    QString partyCode{};  // empty for vouchers made of account lines
    std::vector<DesktopItemLine> itemLines{};
    std::vector<DcLine> dcLines{};
    // (account code, amount as typed) of a bill's extra charges.
    std::vector<std::pair<QString, QString>> extraCharges{};
    QString narration{};  // trimmed
    // Further settings; payments and receipts carry "instType".
    std::map<QString, QString> extra{};

    // True when there are neither item lines nor account lines (charges and narration alone do
    // not make a copy).
    bool isEmpty() const { return itemLines.empty() && dcLines.empty(); }
    // The item lines for a paste: same name, unit, quantity, rate and description, an empty HSN
    // code, GST rate 0 and valuesFixed false, so the grid fills them from the item master of the
    // company they land in.
    std::vector<DesktopItemLine> linesForPaste() const;
};

}  // namespace orvanta
