#include "vouchers/common/voucher_eway_part.h"

#include <QtCore/QDebug>
#include <QtCore/QVariant>

#include "services/cloud/drive_sync_service.h"
#include "services/db/database_helper.h"
#include "services/tax/gst/eway_bill_json_builder.h"
#include "utils/data_error.h"
#include "vouchers/common/eway/eway_bill_rules.h"
#include "vouchers/common/voucher_letterhead.h"

namespace orvanta {

void VoucherEwayPart::_clearEwayMarks() {
    _ewayJsonGenerated = false;
    _isInvoiceLocked = false;
}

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
    QString companyId, qint64 invoiceId, QString number, std::optional<QDate> date) {
    number = number.trimmed();
    if (!number.isEmpty() && !EwayBillNumber::isTwelveDigits(number))
        co_return DetailsUpdate::badNumber;
    QVariant storedNumber;
    if (!number.isEmpty()) storedNumber = number;
    QVariant storedDate;
    if (date) storedDate = date->toString(QStringLiteral("yyyy-MM-dd"));
    // The body only hands over (a coroutine lambda's captures would die with it) and is a named
    // local: GCC destroys a closure temporary with such captures twice inside co_await.
    auto body = [companyId, invoiceId, storedNumber, storedDate](CompanyLease&) {
        return EwayBillNumber::store(companyId, invoiceId, storedNumber, storedDate);
    };
    try {
        co_await DatabaseHelper::instance().runWithCompany(companyId, std::move(body));
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error updating E-Way Bill details: ") + messageOf(e);
        co_return DetailsUpdate::failed;
    }
    DriveSyncService::instance().scheduleSync(companyId);
    co_return DetailsUpdate::stored;
}

}  // namespace orvanta
