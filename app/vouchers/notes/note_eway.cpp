// The debit note's e-way bill: the limits by the own state, when a bill is mandatory or offered,
// the upload file and the lock it brings, and the number and date a saved note takes back from
// the portal. The rules are the sale bill's (eway_bill_rules).
#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/tax/gst/eway_bill_json_builder.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"
#include "vouchers/notes/note_state.h"

namespace orvanta {

void NoteScreenState::_loadEwayBillThresholds() {
    try {
        const std::optional<EwayBillLimits> read = EwayBillLimits::readFile();
        if (!read || !dialogs_.isShown()) return;
        _ewayLimits = *read;
        _changed();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading e-way bill thresholds CSV: ") +
                                  messageOf(e);
    }
}

double NoteScreenState::_grandTotalForEway() const {
    return grandTotal();
}

double NoteScreenState::_interStateEwbThreshold() const {
    return _ewayLimits.interLimit(companyStateCode());
}

namespace {

// The grand total in paise; none for lines whose amounts are beyond any paisa count (the save
// then refuses them with the reason).
std::optional<qint64> ewayGrandPaise(const NoteScreenState& st) {
    try {
        return st.paiseFigures().grand;
    } catch (const DataError&) {
        return std::nullopt;
    }
}

}  // namespace

bool NoteScreenState::_isEwayBillMandatory() const {
    if (!isDebit()) return false;
    const std::optional<qint64> grand = ewayGrandPaise(*this);
    return grand && _ewayLimits.mandatory(isGstApplicableNotifier().value(), *grand,
                                          !lines_._isIntraState, companyStateCode());
}

bool NoteScreenState::_isEwayBillRequired() const {
    if (!isDebit()) return false;
    const std::optional<qint64> grand = ewayGrandPaise(*this);
    return grand && _ewayLimits.required(isGstApplicableNotifier().value(), *grand,
                                         !lines_._isIntraState, companyStateCode());
}

Json NoteScreenState::_buildEwayBillJson() const {
    const PurchaseTotals t = _getEffectiveTotals();
    EwayBillJsonInput in;
    in.docDate = date_text::slashed(_noteDate.date());
    in.docNo = _noteNo.trimmed();
    in.docType = QStringLiteral("OTH");
    eway_._fillEwayInput(in, letterhead_, letterhead_._companyGstin, letterhead_._companyArea,
                         letterhead_._companyPincode, companyStateCode());
    in.toGstin = party_._partyGstin.trimmed();
    in.toTrdName = party_._partyNameController.trimmed();
    in.toAddr1 = party_._partyAddress;
    in.toPlace = party_._partyCity;
    in.toPincode = party_._partyPincode;
    // The state the note is decided and stored for: a party without GSTIN goes by its ledger.
    in.toStateCode = customerStateCode();
    in.totalValue = t.taxable;
    in.cgstValue = t.cgst;
    in.sgstValue = t.sgst;
    in.igstValue = t.igst;
    in.totInvValue = _grandTotalForEway();
    in.items = itemModels();
    in.isInterState = !lines_._isIntraState;
    return buildEwayBillJson(in);
}

QCoro::Task<void> NoteScreenState::_showEwayBillJsonDialog() {
    if (!isDebit()) co_return;
    if (lines_._items.empty() || party_._partyAccountCode.trimmed().isEmpty()) {
        _notice(QStringLiteral("dnote_pick_party_and_item"));
        co_return;
    }
    QByteArray bytes;
    try {
        bytes = ewayBillJsonBytes(_buildEwayBillJson());
    } catch (const DataError& e) {
        _noticeText(AppStrings::template_(QStringLiteral("dnote_ewb_json_save_error_template"),
                                          {{QStringLiteral("error"), e.message()}}),
                    NoteNotice::Tone::error);
        co_return;
    }
    // Locked before the file is written, so nothing changes the note meanwhile.
    eway_._ewayJsonGenerated = true;
    eway_._isInvoiceLocked = true;
    _changed();
    const QString name = DocumentSaver::buildFileName(QStringLiteral("json"), _noteNo.trimmed(),
                                                      QStringLiteral("DebitNote"),
                                                      QStringLiteral("_EWB"));
    const Lifeline::Watch alive = life_.watch();
    const std::optional<QString> path = co_await DocumentSaver::saveBytes(bytes, name);
    const std::optional<QString> reason = DocumentSaver::lastError();
    if (alive.expired()) co_return;
    // No file, no JSON: the save must go on asking for it.
    if (!path) eway_._clearEwayMarks();
    if (path)
        _noticeText(AppStrings::template_(QStringLiteral("dnote_ewb_json_saved_template"),
                                          {{QStringLiteral("path"), *path}}),
                    NoteNotice::Tone::success);
    else
        _noticeText(
            AppStrings::template_(
                QStringLiteral("dnote_ewb_json_save_error_template"),
                {{QStringLiteral("error"),
                  reason.value_or(AppStrings::of(QStringLiteral("dnote_unknown_reason")))}}),
            NoteNotice::Tone::error);
    _changed();
}

QCoro::Task<void> NoteScreenState::_confirmUnlockInvoice() {
    const Lifeline::Watch alive = life_.watch();
    const bool yes = co_await dialogs_.askUnlockInvoice();
    if (alive.expired() || !yes || !dialogs_.isShown()) co_return;
    eway_._clearEwayMarks();
    _changed();
}

void NoteScreenState::_pasteEwayBillNo(const QString& clipboardText) {
    if (clipboardText.isEmpty()) return;
    // Every digit, not cut to 12: the check at the save or the update tells a wrong length.
    eway_._ewayBillNoController = EwayBillNumber::digitsOf(clipboardText.trimmed());
    _changed();
}

QCoro::Task<void> NoteScreenState::_updateEwayBillDetails() {
    if (!voucherId || !isDebit()) co_return;
    const Lifeline::Watch alive = life_.watch();
    const QString company = companyId;
    const QString number = eway_._ewayBillNoController;
    const std::optional<QDate> date = eway_._ewayBillDate;
    const VoucherEwayPart::DetailsUpdate done =
        co_await eway_._storeEwayDetails(sources(), company, *voucherId, number, date);
    if (alive.expired()) co_return;
    if (done == VoucherEwayPart::DetailsUpdate::badNumber)
        _notice(QStringLiteral("dnote_eway_no_must_be_12_digits"), NoteNotice::Tone::error);
    else if (done == VoucherEwayPart::DetailsUpdate::failed)
        _notice(QStringLiteral("dnote_error_updating_details"), NoteNotice::Tone::error);
    else
        _notice(QStringLiteral("dnote_eway_details_updated"), NoteNotice::Tone::success);
}

}  // namespace orvanta
