#pragma once
// One bill-wise item of a party as the voucher engine derives it: a bill or note, an opening
// bill or a journal that carries a party bill number, with what was cleared and deducted
// against it up to a date. Amounts are whole paise, rounded as they are read. A group's
// outstanding report holds some hundred thousand of them at once, so the texts that follow
// from the kind of item are made when asked for, not stored.
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace orvanta {

struct BillWiseItem {
    enum class Source : quint8 { invoice, openingBalance, journal };

    QString partyCode;  // the party the item belongs to
    QString refNo;      // bill number, opening bill reference ("Opening Balance" when blank), or
                        // the party bill number
    QString refDate;    // as stored (yyyy-mm-dd)
    QString drCr;       // "DR" or "CR"; an opening bill's stored side ("DR" when missing)
    qint64 refId = 0;   // the row id in the source's table
    qint64 original = 0;
    qint64 adjusted = 0;  // cleared by non-cancelled payments and receipts up to the date
    qint64 tds = 0;       // TDS journals up to the date
    Source source = Source::invoice;
    qint8 sign = 1;        // +1 adds to what is outstanding in the mode's direction, -1 reduces it
    bool payable = false;  // read for a payment: purchases and debit notes, not sales
    bool isNote = false;   // a credit or debit note rather than a bill

    // original - adjusted - tds, never below 0.
    qint64 balanceDue() const {
        const qint64 rest = original - adjusted - tds;
        return rest > 0 ? rest : 0;
    }
    // "invoice", "opening_balance" or "journal".
    QString sourceText() const;
    // "SALE", "CREDIT_NOTE", "PURCHASE", "DEBIT_NOTE", "OPENING" or "JOURNAL".
    QString vType() const;
};

// The same item as its statement reads it, for a caller that totals items without keeping
// them: the texts are the row's own UTF-8, good until the next row is read.
struct BillWiseRow {
    int party = -1;             // the index of its code among the codes asked for; -1 for none
    QByteArrayView partyCode;   // as stored
    QByteArrayView refNo;       // as stored; null for NULL (an opening bill's blank reference
                                // reads "Opening Balance" in its item)
    QByteArrayView refDate;     // as stored
    QByteArrayView side;        // an opening bill's stored side (null or empty for "DR");
                                // empty for other items
    qint64 refId = 0;
    qint64 original = 0;
    qint64 adjusted = 0;
    qint64 tds = 0;
    BillWiseItem::Source source = BillWiseItem::Source::invoice;
    qint8 sign = 1;
    bool isNote = false;

    qint64 balanceDue() const {
        const qint64 rest = original - adjusted - tds;
        return rest > 0 ? rest : 0;
    }
    // The item's ref_no as BillWiseItem::refNo holds it.
    QString refNoText() const;
};

}  // namespace orvanta
