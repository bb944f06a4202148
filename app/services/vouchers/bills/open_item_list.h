#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <vector>

#include "services/vouchers/bills/bill_wise_list.h"

namespace orvanta {

class SqliteDatabase;

// One item a payment or receipt can still settle, its texts made.
struct OpenItem {
    QString source;  // "invoice", "opening_balance", "journal" or "clearance"
    qint64 refId = 0;
    QString refNo;
    QString refDate;  // as stored (yyyy-mm-dd)
    QString drCr;     // "DR" settled by the voucher, "CR" offsets what it settles
    qint64 balanceDue = 0;
    bool operator==(const OpenItem&) const = default;
};

// What a payment or receipt of a party can still settle, as
// VoucherDbHelper::getOpenItemsForParty gives it, held typed: the bill-wise items in their
// compact list and the few on-account amounts as records, in the order of the items by date.
// The texts of an item are made when asked for.
class OpenItemList {
  public:
    // Fills the list with the open items of `partyCode` for a voucher of `voucherType`
    // ("PAYMENT" or "RECEIPT"), keeping the memory it has taken. RAISES DataError.
    void read(SqliteDatabase& db, const QString& partyCode, const QString& companyId,
              const QString& voucherType);
    // Adds an item after those held.
    void add(OpenItem item);

    size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    // The i-th item. REQUIRES: i < size().
    OpenItem item(size_t i) const;
    qint64 balanceDue(size_t i) const;
    // Whether the i-th item offsets what the voucher settles (its side "CR").
    bool offsets(size_t i) const;

  private:
    // An item's place: below bills_.size() a bill-wise item, else an amount's index plus that.
    bool isBill(quint32 at) const { return at < bills_.size(); }
    bool flipped(const BillWiseList::Item& bill) const {
        return flip_ && bill.source == BillWiseItem::Source::openingBalance;
    }

    BillWiseList bills_;
    std::vector<OpenItem> amounts_;  // on-account amounts, and items added
    std::vector<quint32> order_;
    bool flip_ = false;  // read for a payment: opening bills take the other side
};

}  // namespace orvanta
