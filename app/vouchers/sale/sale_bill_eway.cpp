// The sale bill's e-way bill: the limits by state, when the sections show, the upload file and
// the lock it brings, and the number and date a saved bill takes back from the portal.
#include <QtCore/QDebug>

#include <cmath>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/eway_bill_thresholds.h"
#include "services/tax/gst/eway_bill_json_builder.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"
#include "vouchers/common/eway/eway_bill_rules.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

QStringList SaleBillEwayPart::_parseCsvLine(const QString& line) {
    return EwayBillThresholds::_parseCsvLine(line);
}

// Replaces the limits the bill holds with those read from the file. If the file gives nothing or
// reading throws, the maps stay as they were, so the built-in intra-state limits go on applying; a
// failure is only logged.
void SaleBillScreenState::_loadEwayBillThresholds() {
    try {
        const std::optional<EwayBillLimits> read = EwayBillLimits::readFile();
        if (!read || !dialogs_.isShown()) return;
        // Both maps come from the same read, and _changed() follows the second, so listeners do
        // not see new intra-state limits beside old inter-state ones.
        eway_._intraStateEwbThresholds = read->intraState;
        eway_._interStateEwbThresholds = read->interState;
        _changed();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading e-way bill thresholds CSV: ") +
                                  messageOf(e);
    }
}

// Answers from the bill's current total, tax kind and company state at each call and stores
// nothing. With GST switched off the answer is no, whatever the total. The total goes in as whole
// paise, so the comparison does not hang on fractions of a double.
bool SaleBillScreenState::_isEwayBillRequired() const {
    if (!isGstApplicableNotifier().value()) return false;
    EwayBillLimits limits;
    limits.intraState = eway_._intraStateEwbThresholds;
    limits.interState = eway_._interStateEwbThresholds;
    return limits.required(true, money::toPaise(figures_._grandTotal), party_._isInterState,
                           companyStateCode());
}

// Gathers the file's input from the bill without changing it. The seller's side comes from the
// letterhead, the buyer's from the party fields.
Json SaleBillScreenState::_buildEwayBillJson() const {
    EwayBillJsonInput in;
    in.docDate = date_text::slashed(_invoiceDate.date());
    in.docNo = _invoiceNoController.trimmed();
    in.docType = QStringLiteral("INV");
    eway_._fillEwayInput(in, letterhead_, letterhead_._myGstin, letterhead_._companyArea,
                         letterhead_._myPinCode, companyStateCode());
    in.toGstin = party_._partyGstinController.trimmed();
    in.toTrdName = party_._partyNameController.trimmed();
    in.toAddr1 = party_._partyAddressController.trimmed();
    in.toPlace = party_._partyCity;
    in.toPincode = party_._partyPincodeController.trimmed();
    // The state the bill is decided and stored for: an unregistered buyer's ledger state too,
    // so that an IGST file never names the seller's state at both ends.
    in.toStateCode = customerStateCode();
    // The amounts are taken as last calculated and not worked out again here, so the totals must
    // be up to date before the file is built.
    in.totalValue = figures_._subtotal;
    in.cgstValue = figures_._totalCgst;
    in.sgstValue = figures_._totalSgst;
    in.igstValue = figures_._totalIgst;
    in.totInvValue = figures_._grandTotal;
    in.items = figures_._items;
    in.isInterState = party_._isInterState;
    return buildEwayBillJson(in);
}

// Needs at least one item and a chosen party account; otherwise it gives a notice and leaves the
// bill unlocked. The bytes are built first, then the bill is locked, then the file is saved, and a
// failed save takes the lock back.
QCoro::Task<void> SaleBillScreenState::_showEwayBillJsonDialog() {
    if (figures_._items.empty() || party_._partyAccountCode.trimmed().isEmpty()) {
        _notice(QStringLiteral("sale_select_party_and_item"), NoticeTone::Plain);
        co_return;
    }
    const QByteArray bytes = ewayBillJsonBytes(_buildEwayBillJson());
    // Locked before the file is written, so nothing changes the bill meanwhile.
    eway_._ewayJsonGenerated = true;
    eway_._isInvoiceLocked = true;
    _changed();
    const QString name =
        DocumentSaver::buildFileName(QStringLiteral("json"), _invoiceNoController.trimmed(),
                                     QStringLiteral("Sale"), QStringLiteral("_EWB"));
    const std::optional<QString> path = co_await DocumentSaver::saveBytes(bytes, name);
    // Read directly after the save: the error is held by DocumentSaver and not by this bill, so a
    // later save could replace it. The marks are then cleared even if the screen has closed, while
    // the notice needs a screen that is still shown.
    const std::optional<QString> reason = DocumentSaver::lastError();
    // No file, no JSON: the save must go on asking for it.
    if (!path) eway_._clearEwayMarks();
    if (!dialogs_.isShown()) co_return;
    SaleBillNotice notice;
    if (path) {
        notice = {AppStrings::template_(QStringLiteral("sale_ewb_json_saved_template"),
                                        {{QStringLiteral("path"), *path}}),
                  NoticeTone::Success};
    } else {
        notice = {AppStrings::template_(QStringLiteral("sale_ewb_json_save_error_template"),
                                        {{QStringLiteral("error"),
                                          reason.value_or(QStringLiteral("unknown reason"))}}),
                  NoticeTone::Error};
    }
    notices.push_back(notice);
    if (onNotice) onNotice(notice);
    _changed();
}

// Answering no, or closing the screen while the question is open, leaves the lock as it was. A yes
// clears the marks the same way a failed save does.
QCoro::Task<void> SaleBillScreenState::_confirmUnlockInvoice() {
    const bool yes = co_await dialogs_.askUnlockInvoice();
    if (!yes || !dialogs_.isShown()) co_return;
    eway_._clearEwayMarks();
    _changed();
}

// Text without digits leaves the present number alone. Longer runs are cut to the first twelve, so
// 12345678901234 is stored as 123456789012.
void SaleBillScreenState::_pasteEwayBillNo(const QString& clipboardText) {
    const QString digits = EwayBillNumber::digitsOf(clipboardText);
    if (digits.isEmpty()) return;
    eway_._ewayBillNoController = digits.left(12);
    _changed();
}

// Works only on a bill that already has a voucher id. Number and date are copied before the wait,
// so typing that goes on meanwhile does not change what is being stored.
QCoro::Task<void> SaleBillScreenState::_updateEwayBillDetails() {
    if (!voucherId) co_return;
    const QString company = companyId;
    const QString number = eway_._ewayBillNoController;
    const std::optional<QDate> date = eway_._ewayBillDate;
    // The outcome picks the notice. A bad number is reported before isShown() is asked; the other
    // two results are reported only while the screen is still shown.
    const VoucherEwayPart::DetailsUpdate done =
        co_await eway_._storeEwayDetails(sources(), company, *voucherId, number, date);
    if (done == VoucherEwayPart::DetailsUpdate::badNumber)
        _notice(QStringLiteral("sale_eway_must_be_12_digits"), NoticeTone::Error);
    else if (!dialogs_.isShown())
        co_return;
    else if (done == VoucherEwayPart::DetailsUpdate::failed)
        _notice(QStringLiteral("sale_error_updating_details"), NoticeTone::Error);
    else
        _notice(QStringLiteral("sale_eway_details_updated"), NoticeTone::Success);
}

}  // namespace orvanta
