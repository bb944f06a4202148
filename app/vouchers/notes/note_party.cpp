// The note's party and the bill it corrects: the party field and its choice, the same-state
// mark, the party's bills, the link to one with its items, and the account master opened over
// the note.
#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/vouchers/stores/item_bill_store.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "vouchers/common/party_filter.h"
#include "vouchers/notes/note_state.h"
#include "vouchers/sale/sale_bill_party.h"

namespace orvanta {

// --- The original bill part -------------------------------------------------------------------

std::vector<QVariantMap> NoteOriginalBill::billMatches() const {
    const QString query = _billSearchController.trimmed().toLower();
    // An empty text is contained in every number, so without this return a blank search would list
    // all the bills.
    if (query.isEmpty()) return {};
    std::vector<QVariantMap> found;
    for (const QVariantMap& bill : _partyBills)
        if (ItemLinesPart::storedText(bill.value(QStringLiteral("invoice_no")))
                .toLower()
                .contains(query))
            found.push_back(bill);
    return found;
}

QString NoteOriginalBill::billSubtitle(const QVariantMap& bill) {
    const double total = ItemLinesPart::storedNumber(bill.value(QStringLiteral("grand_total")));
    QString text = ItemLinesPart::storedText(bill.value(QStringLiteral("invoice_date"))) +
                   QStringLiteral(" | ₹") + QString::number(money::round(total, 0), 'f', 0);
    if (isCancelledBill(bill)) text += QStringLiteral(" | ") + uiText("note_bill_cancelled_mark");
    return text;
}

bool NoteOriginalBill::isCancelledBill(const QVariantMap& bill) {
    // A missing value converts to 0 and counts as not cancelled.
    return bill.value(QStringLiteral("is_cancelled")).toInt() != 0;
}

void NoteOriginalBill::_unlinkOriginalBill() {
    // The remainder must go with the link, since the figures and the round-off proposal are held
    // to it.
    _billLeft.reset();
    _originalInvoiceId.reset();
    _originalInvoiceNo.reset();
    _originalInvoiceDate.reset();
    _billSearchController.clear();
}

// --- The note's party and its bills -------------------------------------------------------------

NoteScreenState::PartySearch NoteScreenState::partySearch() const {
    const PartyMatches found = matchParties(_parties, party_._partyNameController);
    PartySearch r;
    r.matches = found.matches;
    r.exact = found.exact;
    // A blank field shows neither the list nor the "not available" mark, and neither does an exact
    // match. Otherwise exactly one of them shows, depending on whether anything matched.
    const bool typed = !party_._partyNameController.trimmed().isEmpty();
    r.showList = typed && !found.exact && !found.matches.empty();
    r.showNotAvailable = typed && !found.exact && found.matches.empty();
    return r;
}

void NoteScreenState::setPartyName(const QString& text) {
    // Typing changes the name alone; account code, GSTIN and address stay those of the last party
    // chosen through _selectParty().
    party_._partyNameController = text;
    _changed();
}

// Takes over a ledger row as the note's party. The order matters: the fields are filled before
// _checkGstState() reads them, and the old bill is unlinked before it, because a change of state
// proposes the round-off again and would hold it to the former party's bill. The bills are loaded
// last, by the new account code.
void NoteScreenState::_selectParty(const QVariantMap& ledger) {
    const auto text = [&](const char* key) {
        return ItemLinesPart::storedText(ledger.value(QString::fromLatin1(key)));
    };
    party_._partyNameController = text("name_en");
    party_._partyGstin = text("gstin");
    party_._partyAccountCode = text("account_code");
    party_._partyAddress = text("address");
    party_._partyAddressLine = SaleBillParty::partyAddressLine(ledger);
    party_._partyState = text("state");
    party_._partyPhone = text("phone");
    party_._partyEmail = text("email");
    // City and PIN code are needed only for the e-way bill, and an upload file already made names
    // the former party.
    if (isDebit()) {
        party_._partyCity = text("city");
        party_._partyPincode = text("pincode");
        eway_._clearEwayMarks();
    }
    bill_._unlinkOriginalBill();
    _checkGstState();
    _changed();
    _loadPartyBills();
}

void NoteScreenState::_checkGstState() {
    // A saved note keeps the tax split it was stored with, even if the party's ledger has since
    // moved to another state.
    if (isViewMode()) return;
    const std::optional<bool> intra = ItemTaxFigures::isIntraState(
        letterhead_._companyGstin, party_._partyGstin,
        !party_._partyAccountCode.trimmed().isEmpty(), party_._partyState);
    // No answer keeps the present split. An unchanged one stops here too, so the tax fields are
    // not proposed again without need.
    if (!intra || *intra == lines_._isIntraState) return;
    lines_._isIntraState = *intra;
    // The old split would stay in the fields of the other kind and still count.
    _autoFillRoundOff();
}

QString NoteScreenState::companyStateCode() const {
    return ItemTaxFigures::ownStateCode(letterhead_._companyGstin);
}

QString NoteScreenState::customerStateCode() const {
    // Works from the same GSTINs, account mark and ledger state as _checkGstState(), so keep the
    // inputs of the two alike: the e-way bill names this state beside the split decided there.
    return ItemTaxFigures::partyStateCode(letterhead_._companyGstin, party_._partyGstin,
                                          !party_._partyAccountCode.trimmed().isEmpty(),
                                          party_._partyState);
}

void NoteScreenState::_loadPartyBills() {
    const QString code = party_._partyAccountCode.trimmed();
    // Without an account code there is no party to ask for, so the list is emptied and the store
    // is not read.
    if (code.isEmpty()) {
        _partyBills.clear();
        _changed();
        return;
    }
    try {
        auto bills = ItemBillStore::billsOf(*books().database(), companyId, billType(), code);
        if (!dialogs_.isShown()) return;
        _partyBills = std::move(bills);
    } catch (const std::exception& e) {
        qDebug().noquote() << (isDebit() ? QStringLiteral("Error loading supplier purchase bills: ")
                                         : QStringLiteral("Error loading customer sale bills: ")) +
                                  messageOf(e);
    }
    _changed();
}

// Links a bill and replaces the note's lines with the bill's. The row is taken by value because
// the question below suspends, and the list it came from may change meanwhile. Nothing is altered
// until the user has agreed and the bill has proved not cancelled.
QCoro::Task<void> NoteScreenState::_selectOriginalBill(QVariantMap bill) {
    if (!lines_._items.empty() && askReplaceItems) {
        const Lifeline::Watch alive = life_.watch();
        const bool yes = co_await askReplaceItems();
        if (alive.expired() || !yes) co_return;
    }
    if (NoteOriginalBill::isCancelledBill(bill)) {
        _notice(QStringLiteral("note_bill_cancelled"));
        co_return;
    }
    const qint64 billId = bill.value(QStringLiteral("id")).toLongLong();
    // Emptied before the read, so a failure leaves no remainder instead of that of the bill linked
    // before.
    bill_._billLeft.reset();
    try {
        bill_._billLeft = NoteBillLeft::read(*books().database(), companyId, billId, voucherType());
    } catch (const std::exception& e) {
        // The save reads it again and refuses what it cannot check.
        qDebug().noquote() << QStringLiteral("Error reading what the bill has left: ") +
                                  messageOf(e);
    }
    bill_._originalInvoiceId = billId;
    bill_._originalInvoiceNo = ItemLinesPart::storedText(bill.value(QStringLiteral("invoice_no")));
    bill_._originalInvoiceDate =
        ItemLinesPart::storedText(bill.value(QStringLiteral("invoice_date")));
    _changed();
    std::vector<QVariantMap> rows;
    try {
        // Read into a local list first: if this fails, the note's own lines are still there, while
        // the link made above stays.
        rows = ItemBillStore::lineRows(*books().database(), billId);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error copying original bill items: ") + messageOf(e);
        co_return;
    }
    if (!dialogs_.isShown()) co_return;
    lines_._items.clear();
    for (const QVariantMap& r : rows) {
        // The bill's lines without their descriptions: the note says its own. A sale stores its
        // rate as the line's whole rupees over its quantity; the note's rate is to the paisa, so
        // that its rate times its quantity is its amount.
        PurchaseItemLine item = ItemLinesPart::storedLine(r);
        item.description.clear();
        // For example, 3 pieces stored at 33.3333 become 33.33 each, and the amount below is
        // 99.99.
        item.rate = money::round(item.rate, 2);
        item.amt = item.qty * item.rate;
        lines_._items.push_back(item);
    }
    // Lines equal to the grid's keep it; others make a new grid at the next build.
    lines_._pendingGridLines.clear();
    if (isDebit()) eway_._clearEwayMarks();
    // Comes after both the remainder and the new lines are in place, since the proposal compares
    // the two to tell a full return from a partial one.
    _autoFillRoundOff();
    _noticeText(AppStrings::template_(QStringLiteral("note_items_copied_template"),
                                      {{QStringLiteral("count"), QString::number(rows.size())}}));
}

void NoteScreenState::removeOriginalBill() {
    // The lines copied from the bill stay in the note; only the link, the remainder and the search
    // go.
    bill_._unlinkOriginalBill();
    _changed();
}

QCoro::Task<void> NoteScreenState::_promptAddNewParty() {
    if (!masters || isViewMode()) co_return;
    const QString name = party_._partyNameController.trimmed();
    bool exists = false;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("name_en")).toString().toLower() == name.toLower())
            exists = true;
    const Lifeline::Watch alive = life_.watch();
    // A name that a party already bears, in whatever case, is not offered for the new account; the
    // master then opens with an empty name.
    const QString initialName = exists ? QString() : name;
    const SaleBillMasters::Outcome outcome =
        co_await masters->openAccount(companyId, initialName, std::nullopt);
    if (alive.expired() || !outcome.saved) co_return;
    // The new account is in the party list only after this read, so the search below depends on
    // it.
    _loadDbMasterData();
    if (!dialogs_.isShown() || !outcome.name) co_return;
    // The new party is found by its name, ignoring case, as that is what the outcome is asked for
    // here.
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("name_en")).toString().toLower() == outcome.name->toLower()) {
            _selectParty(p);
            break;
        }
}

QCoro::Task<void> NoteScreenState::_modifyParty() {
    if (!masters || isViewMode()) co_return;
    // Kept as a copy across the wait, so the search afterwards looks for the account that was
    // opened. The code is used because the name may be the very thing that was changed.
    const QString code = party_._partyAccountCode;
    if (code.isEmpty()) co_return;
    const Lifeline::Watch alive = life_.watch();
    const QString noName;
    const SaleBillMasters::Outcome outcome = co_await masters->openAccount(companyId, noName, code);
    if (alive.expired() || !outcome.saved) co_return;
    _loadDbMasterData();
    if (!dialogs_.isShown()) co_return;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("account_code")).toString() == code) {
            // Choosing the party again brings the changed address, GSTIN and state into the note,
            // and may switch the tax split. It also unlinks the original bill, as any choice of a
            // party does.
            _selectParty(p);
            break;
        }
}

}  // namespace orvanta
