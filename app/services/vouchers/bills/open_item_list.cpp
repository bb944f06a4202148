// OpenItemList: what a payment or receipt can still settle, its texts made when asked for.
#include "services/vouchers/bills/open_item_list.h"

#include <utility>

namespace orvanta {

void OpenItemList::add(OpenItem item) {
    order_.push_back(static_cast<quint32>(bills_.size() + amounts_.size()));
    amounts_.push_back(std::move(item));
}

OpenItem OpenItemList::item(size_t i) const {
    const quint32 at = order_[i];
    if (!isBill(at)) return amounts_[at - bills_.size()];
    const BillWiseList::Item& bill = bills_[at];
    OpenItem one;
    one.source = bills_.sourceText(bill);
    one.refId = bill.refId;
    one.refNo = bills_.refNo(bill);
    one.refDate = bills_.refDate(bill);
    if (flipped(bill))
        one.drCr =
            bill.side == BillWiseList::Side::cr ? QStringLiteral("DR") : QStringLiteral("CR");
    else
        one.drCr = bills_.drCr(bill);
    one.balanceDue = bill.balanceDue();
    return one;
}

qint64 OpenItemList::balanceDue(size_t i) const {
    const quint32 at = order_[i];
    return isBill(at) ? bills_[at].balanceDue() : amounts_[at - bills_.size()].balanceDue;
}

bool OpenItemList::offsets(size_t i) const {
    const quint32 at = order_[i];
    if (!isBill(at)) return amounts_[at - bills_.size()].drCr == QLatin1String("CR");
    const BillWiseList::Item& bill = bills_[at];
    // A side of another form is neither, and its opposite is "CR".
    return flipped(bill) ? bill.side != BillWiseList::Side::cr
                         : bill.side == BillWiseList::Side::cr;
}

}  // namespace orvanta
