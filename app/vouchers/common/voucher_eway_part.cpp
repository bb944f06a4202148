/*
 * Carries the e-way bill fields of a form into the upload object and, separately, writes an issued
 * number and date to a saved bill. The store runs in order: check the number, write through the
 * books, then ask for the sync. It is static and takes its values by copy, so it does not depend
 * on the form while it is suspended.
 */
#include "vouchers/common/voucher_eway_part.h"

#include <QtCore/QDebug>
#include <QtCore/QVariant>

#include "services/cloud/drive_sync_service.h"
#include "services/db/company_books.h"
#include "services/tax/gst/eway_bill_json_builder.h"
#include "utils/data_error.h"
#include "vouchers/common/eway/eway_bill_rules.h"
#include "vouchers/common/voucher_letterhead.h"

namespace orvanta {

// Both flags fall together; the typed transport, the number and the date stay.
void VoucherEwayPart::_clearEwayMarks() {
    _ewayJsonGenerated = false;
    _isInvoiceLocked = false;
}

// Trims just the transport fields; the seller's values go in as given, and fields of `in` not set
// here keep what they had.
void VoucherEwayPart::_fillEwayInput(EwayBillJsonInput& in, const VoucherLetterhead& letterhead,
                                     const QString& gstin, const QString& place,
                                     const QString& pincode, const QString& stateCode) const {
    in.fromGstin = gstin;
    in.fromTrdName = letterhead._companyName;
    in.fromAddr1 = letterhead._companyAddress;
    in.fromPlace = place;
    in.fromPincode = pincode;
    in.fromStateCode = stateCode;
    in.transporterName = _transporterController.trimmed();
    in.transDistance = _distanceController.trimmed();
    in.vehicleNo = _vehicleNoController.trimmed();
}

QCoro::Task<VoucherEwayPart::DetailsUpdate> VoucherEwayPart::_storeEwayDetails(
    ItemBillSources sources, QString companyId, qint64 invoiceId, QString number,
    std::optional<QDate> date) {
    number = number.trimmed();
    if (!number.isEmpty() && !EwayBillNumber::isTwelveDigits(number))
        co_return DetailsUpdate::badNumber;
    // Left invalid, the QVariant stands for NULL, so an emptied number or date clears the stored
    // one.
    QVariant storedNumber;
    if (!number.isEmpty()) storedNumber = number;
    QVariant storedDate;
    if (date) storedDate = date->toString(QStringLiteral("yyyy-MM-dd"));
    // The books keep the body alive until its task ends; it never pauses.
    CompanyBooks::Work body = [companyId, invoiceId, storedNumber,
                               storedDate](BooksUnit& unit) -> QCoro::Task<bool> {
        EwayBillNumber::store(*unit.database(), companyId, invoiceId, storedNumber, storedDate);
        co_return true;
    };
    try {
        co_await sources.books->runWithCompany(companyId, std::move(body));
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error updating E-Way Bill details: ") + messageOf(e);
        co_return DetailsUpdate::failed;
    }
    // Reached only after the write succeeded: a bad number or a failed write asks for no sync.
    sources.drive().scheduleSync(companyId);
    co_return DetailsUpdate::stored;
}

}  // namespace orvanta
