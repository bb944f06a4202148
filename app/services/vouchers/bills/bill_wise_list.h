#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <string>
#include <utility>
#include <vector>

#include "services/vouchers/bills/bill_wise_item.h"

namespace orvanta {

class SqliteDatabase;

// Bill-wise items held compact, for a caller that reads a whole group's: a small record an
// item with its date and side as values, the bill numbers side by side in one buffer and each
// party code once; the texts are made when asked for. Filled again, the list keeps its memory,
// so a caller that keeps it writes into pages it already has.
class BillWiseList {
  public:
    enum class Side : quint8 { dr, cr, other };
    struct Item {
        qint64 refId = 0;
        qint64 original = 0;
        qint64 adjusted = 0;
        qint64 tds = 0;
        quint32 refNoAt = 0;  // its bill number's first byte in the list's buffer; kNoRefNo
                              // for a NULL number
        quint32 refNoSize = 0;
        qint32 party = 0;  // its code's index in partyCodes()
        qint32 day = -1;   // the stored date as the number yyyymmdd; -1 for a text of another
                           // form, kept with its odd texts
        qint32 odd = -1;   // where its date or side of another form is kept; -1 for none
        BillWiseItem::Source source = BillWiseItem::Source::invoice;
        Side side = Side::dr;  // other: a stored side neither "DR" nor "CR", kept as odd
        qint8 sign = 1;
        bool isNote = false;

        qint64 balanceDue() const {
            const qint64 rest = original - adjusted - tds;
            return rest > 0 ? rest : 0;
        }
    };
    static constexpr quint32 kNoRefNo = 0xffffffffu;
    // A stored yyyy-mm-dd as the number yyyymmdd, which orders as the text does; -1 for any
    // other text.
    static int packedDay(QByteArrayView text);

    // Fills the list with the bill-wise items of `partyCodes` as
    // VoucherDbHelper::billWiseItemsOf reads them (in its order, or as read with `inOrder`
    // false), keeping the memory it has taken. RAISES DataError.
    void read(SqliteDatabase& db, const QStringList& partyCodes, const QString& companyId,
              const QString& voucherType, const QString& asOnDate, bool inOrder = true);

    // Empties the list for the items of `codes` read for a payment (`payable`) or not,
    // keeping what it has taken of memory.
    void start(const QStringList& codes, bool payable);
    // Room for `items` items without moving them as the list grows.
    void reserve(size_t items) { items_.reserve(items); }
    // Adds the item of a row read (a stored blank opening reference reads "Opening Balance").
    void add(const BillWiseRow& row);
    // By party code, and a party's items by date; on one date bills, then opening bills, then
    // journals, each by id. The dates compare as numbers when every one is a yyyy-mm-dd, else
    // as texts.
    void sortByPartyAndDate();

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const Item& operator[](size_t i) const { return items_[i]; }
    std::vector<Item>::const_iterator begin() const { return items_.begin(); }
    std::vector<Item>::const_iterator end() const { return items_.end(); }
    bool payable() const { return payable_; }
    // The codes asked for, then any other code a row carried.
    const QStringList& partyCodes() const { return codes_; }

    const QString& partyCode(const Item& it) const { return codes_[it.party]; }
    QString refNo(const Item& it) const;
    QString refDate(const Item& it) const;
    QString drCr(const Item& it) const;
    // "invoice", "opening_balance" or "journal".
    QString sourceText(const Item& it) const;
    // "SALE", "CREDIT_NOTE", "PURCHASE", "DEBIT_NOTE", "OPENING" or "JOURNAL".
    QString vType(const Item& it) const;
    // The item on its own, its texts made.
    BillWiseItem item(const Item& it) const;

  private:
    std::vector<Item> items_;
    std::string refNos_;  // UTF-8
    QStringList codes_;
    int asked_ = 0;                                 // how many of codes_ were asked for
    std::vector<std::pair<QString, QString>> odd_;  // a date and a side of another form
    bool payable_ = false;
    // The date asked for last, as the items of one date follow each other.
    mutable qint32 lastDay_ = -1;
    mutable QString lastDate_;
};

}  // namespace orvanta
