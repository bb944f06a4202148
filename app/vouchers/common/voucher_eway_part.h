#pragma once
// The e-way bill part the sale bill and the debit note share: the transport typed for the
// upload file, the number and date the portal issued, and the lock the file brings (the bill
// takes no input while its file stands); with the seller's end and the transport of the upload
// object, and the update that stores the number and date on a saved bill.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

struct EwayBillJsonInput;
class VoucherLetterhead;

class VoucherEwayPart {
  public:
    QString _transporterController;
    QString _vehicleNoController;
    QString _distanceController;
    QString _ewayBillNoController;
    std::optional<QDate> _ewayBillDate;
    bool _ewayJsonGenerated = false;
    bool _isInvoiceLocked = false;  // set and cleared with _ewayJsonGenerated

    // Clears the JSON mark and the lock it brought.
    void _clearEwayMarks();

    // What an update of a saved bill's number and date came to.
    enum class DetailsUpdate { badNumber, failed, stored };

    // The upload object's seller end (the letterhead's name and address under `gstin`, with
    // the place, PIN code and state code) and the transport as typed, trimmed.
    void _fillEwayInput(EwayBillJsonInput& in, const VoucherLetterhead& letterhead,
                        const QString& gstin, const QString& place, const QString& pincode,
                        const QString& stateCode) const;
    // Stores `number` (trimmed; empty: NULL, else exactly 12 digits or nothing is written) and
    // `date` (none: NULL) on the saved bill `invoiceId` of `companyId` with its sync_log row in
    // one transaction in the books of `sources`, then asks their drive for the cloud sync. A
    // failure is one debug line. Holds no reference to the part: the caller checks that its
    // screen is still there afterwards.
    static QCoro::Task<DetailsUpdate> _storeEwayDetails(ItemBillSources sources, QString companyId,
                                                        qint64 invoiceId, QString number,
                                                        std::optional<QDate> date);
};

}  // namespace orvanta
