#pragma once
// What a sale or purchase bill has left for a new credit or debit note against it: each item's
// quantity sold (bought) less what the notes against the bill that are not cancelled returned,
// and the bill's taxable value and taxes less theirs. A note never returns more than that.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <map>
#include <optional>
#include <vector>

namespace orvanta {

class SqliteDatabase;

struct NoteBillLeft {
    // A note's line as the check reads it.
    struct Line {
        QString itemName;
        double quantity = 0;
    };

    bool cancelled = false;
    // Quantities in thousandths, by item name as stored (the same item on two lines adds up).
    std::map<QString, qint64> quantityMilli;
    qint64 taxablePaise = 0, cgstPaise = 0, sgstPaise = 0, igstPaise = 0;
    // The bill's grand total less the notes' grand totals, their round-offs included.
    qint64 grandPaise = 0;

    // The bill `billId` of the company and the notes of `noteType` ("CREDIT_NOTE" or
    // "DEBIT_NOTE") linked to it by original_invoice_id. Nothing when there is no such bill.
    // RAISES DataError when a read fails.
    static std::optional<NoteBillLeft> read(SqliteDatabase& db, const QString& companyId,
                                            qint64 billId, const QString& noteType);

    // A quantity in thousandths, halves away from zero.
    static qint64 milli(double quantity);
    // The note's first line (by item name, its lines added up) that returns more of its item
    // than is left, as a message (the item, what is left, what the note returns); empty when
    // every line fits. An item the bill does not hold has nothing left.
    QString quantityRefusal(const std::vector<Line>& lines) const;
    // The lines return every item's quantity that is left: the note may then take exactly the
    // taxable value and taxes left, whatever line-by-line rounding of earlier notes gave.
    bool takesAll(const std::vector<Line>& lines) const;
    // Why a note's taxable value, taxes or grand total (whole paise) exceed what is left, as a
    // message; empty when they fit.
    QString figureRefusal(qint64 taxable, qint64 cgst, qint64 sgst, qint64 igst,
                          qint64 grand) const;
};

}  // namespace orvanta
