// The note's ways in from outside its fields: copy and paste, items created or modified in
// place, the reprint of a saved note and its cancel.
#include <QtCore/QDebug>

#include <exception>

#include "utils/data_error.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_dialogs.h"
#include "vouchers/notes/note_state.h"

namespace orvanta {

// Carries a note across the edge of its screen: out and in as a VoucherCopy, over to the item
// master, to the printer and to its cancel. A copy holds the type, party code, lines and reason,
// so a paste looks the party up again in the loaded list and hands the lines to the grid as
// pending. The coroutines take a Lifeline watch before they suspend and test it before they touch
// a member again, because the screen may close in between.
VoucherCopy NoteScreenState::_copyVoucher() const {
    VoucherCopy copy;
    copy.voucherType = voucherType();
    copy.partyCode = party_._partyAccountCode;
    for (const PurchaseItemLine& i : lines_._items)
        copy.itemLines.push_back({i.name, i.hsn, i.gstRate,
                                  i.unit.isEmpty() ? QStringLiteral("PCS") : i.unit, i.qty, i.rate,
                                  i.description, true});
    copy.narration = _reasonController.trimmed();
    return copy;
}

void NoteScreenState::_pasteVoucher(const VoucherCopy& copy) {
    // A copy of another voucher type is ignored, and a saved note shown read-only takes nothing
    // in.
    if (isViewMode() || copy.voucherType != voucherType()) return;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("account_code")).toString() == copy.partyCode) {
            // Choosing the party also unlinks the original bill and loads the new party's bills. A
            // code that matches no loaded party leaves the present party in place.
            _selectParty(p);
            break;
        }
    _reasonController = copy.narration;
    lines_._pendingGridLines = copy.linesForPaste();
    ++lines_._gridVersion;
    // The file was made for other lines, also when the party stays.
    if (isDebit()) eway_._clearEwayMarks();
    _changed();
}

QCoro::Task<std::optional<QString>> NoteScreenState::_promptAddNewItem(QString initialName) {
    if (!masters || isViewMode()) co_return std::nullopt;
    const Lifeline::Watch alive = life_.watch();
    const std::optional<QString> noItem;
    const SaleBillMasters::Outcome outcome =
        co_await masters->openItem(companyId, initialName, noItem);
    if (alive.expired() || !outcome.saved) co_return std::nullopt;
    // The master data is read again before the name goes back to the caller, so the lists already
    // reflect what was saved.
    _loadDbMasterData();
    co_return outcome.name;
}

QCoro::Task<std::optional<QString>> NoteScreenState::_modifyItem(QString itemName) {
    if (!masters || isViewMode()) co_return std::nullopt;
    const Lifeline::Watch alive = life_.watch();
    const QString noName;
    const std::optional<QString> item = itemName;
    const SaleBillMasters::Outcome outcome = co_await masters->openItem(companyId, noName, item);
    if (alive.expired() || !outcome.saved) co_return std::nullopt;
    _loadDbMasterData();
    // When the master reports no name, the item keeps the one it was opened under.
    co_return outcome.name.value_or(itemName);
}

QCoro::Task<void> NoteScreenState::_reprintNote() {
    if (!voucherId || _isReprinting) co_return;
    const Lifeline::Watch alive = life_.watch();
    // Set before the wait, so a second reprint returns at once while the first is running. A
    // failed print is caught, so the flag is cleared after it too.
    _isReprinting = true;
    _changed();
    try {
        QCoro::Task<> printing = InvoicePdfGenerator::print(printRecord());
        co_await std::move(printing);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error reprinting note: ") + messageOf(e);
    }
    if (alive.expired()) co_return;
    _isReprinting = false;
    _changed();
}

QCoro::Task<void> NoteScreenState::cancelVoucher() {
    if (!isViewMode() || !voucherId) co_return;
    const Lifeline::Watch alive = life_.watch();
    const bool hasEway = isDebit() && !eway_._ewayBillNoController.trimmed().isEmpty();
    const QString table = QStringLiteral("invoice_master");
    const QString type = voucherType();
    const bool cancelled = co_await VoucherCancelHelper::cancelVoucher(
        companyId, dialogs_, hasEway, table, _savedNoteDate, *voucherId, type);
    if (alive.expired()) co_return;
    // The screen is left only after a real cancel; a refused or failed one keeps the note open.
    if (cancelled && dialogs_.isShown() && onClose) onClose(true);
}

}  // namespace orvanta
