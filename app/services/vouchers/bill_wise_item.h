#pragma once
// One bill-wise item of a party as the voucher engine derives it: a bill or note, an opening
// bill or a journal that carries a party bill number, with what was cleared and deducted
// against it up to a date. Amounts are whole paise, rounded as they are read.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace orvanta {

struct BillWiseItem {
    enum class Source { invoice, openingBalance, journal };

    QString partyCode;  // the party the item belongs to
    Source source = Source::invoice;
    QString vType;     // "SALE", "CREDIT_NOTE", "PURCHASE", "DEBIT_NOTE", "OPENING", "JOURNAL"
    qint64 refId = 0;  // the row id in the source's table
    QString refNo;     // bill number, opening bill reference ("Opening Balance" when blank), or
                       // the party bill number
    QString refDate;   // as stored (yyyy-mm-dd)
    QString drCr;      // "DR" or "CR"
    int sign = 1;      // +1 adds to what is outstanding in the mode's direction, -1 reduces it
    qint64 original = 0;
    qint64 adjusted = 0;  // cleared by non-cancelled payments and receipts up to the date
    qint64 tds = 0;       // TDS journals up to the date
    // original - adjusted - tds, never below 0.
    qint64 balanceDue() const {
        const qint64 rest = original - adjusted - tds;
        return rest > 0 ? rest : 0;
    }
    // "invoice", "opening_balance" or "journal".
    QString sourceText() const;
};

}  // namespace orvanta
