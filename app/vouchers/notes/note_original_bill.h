#pragma once
// The bill a note corrects: the chosen party's bills of the matching kind, the search among
// them, the one linked (its id, number and date) and what it has left for this note.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

#include "services/vouchers/bills/note_bill_left.h"

namespace orvanta {

class NoteOriginalBill {
  public:
    std::optional<qint64> _originalInvoiceId;
    std::optional<QString> _originalInvoiceNo;
    std::optional<QString> _originalInvoiceDate;
    std::vector<QVariantMap> _partyBills;  // newest first
    QString _billSearchController;
    // What the linked bill has left for this note, as read when it was linked (and again by
    // the save); none without a link or when it could not be read.
    std::optional<NoteBillLeft> _billLeft;

    // The bills whose number contains the search text (none while it is empty).
    std::vector<QVariantMap> billMatches() const;
    // "2025-04-05 | ₹1181": the date as stored and the grand total to whole rupees; a
    // cancelled bill adds " | Cancelled".
    static QString billSubtitle(const QVariantMap& bill);
    static bool isCancelledBill(const QVariantMap& bill);

    // No bill linked, nothing left read, the search emptied (the party's bills stay).
    void _unlinkOriginalBill();
};

}  // namespace orvanta
