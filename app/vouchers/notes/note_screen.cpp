// The note screen: start-up, drawing the state, the item grid, the keys and the dialogs.
#include "vouchers/notes/note_screen.h"

#include <QtGui/QColor>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/money.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/grids/desktop_item_grid.h"
#include "vouchers/common/item_bill_tax_summary.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/sale/sale_bill_eway_sections.h"
#include "vouchers/sale/sale_bill_state.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

// F3, Alt+F1, Ctrl+F1 (party), Alt+F2, Ctrl+F2 (item), Alt+M, Ctrl+M (the party's master).
bool isMasterKey(const QKeyEvent& event) {
    // The keypad bit is masked out because the tests below compare for equality: a key from the
    // number pad would otherwise fail them. Equality also means that two modifiers at once, such
    // as Ctrl+Shift+F1 or Ctrl+Alt+M, do not count as a master key.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool altOrCtrl = mods == Qt::AltModifier || mods == Qt::ControlModifier;
    switch (event.key()) {
        case Qt::Key_F3:
            return mods == Qt::NoModifier;
        case Qt::Key_F1:
        case Qt::Key_F2:
        case Qt::Key_M:
            return altOrCtrl;
        default:
            return false;
    }
}

// The switch has no default, so a compiler can warn when a tone is added to the enum and not
// mapped here. The plain tone breaks out to the last return, which also gives every path a value.
NoticeBar::Tone barTone(NoteNotice::Tone tone) {
    switch (tone) {
        case NoteNotice::Tone::success:
            return NoticeBar::Tone::success;
        case NoteNotice::Tone::error:
            return NoticeBar::Tone::error;
        case NoteNotice::Tone::plain:
            break;
    }
    return NoticeBar::Tone::plain;
}

}  // namespace

// The order matters: the dialogs and masters exist before the state that is given them, the
// callbacks are set before the pages are built, and the first drawing comes last, since
// retranslate() writes to labels that the form must already have made.
NoteScreen::NoteScreen(ItemBillSources sources, NoteKind kind, QString companyId, QString mode,
                       std::optional<int> voucherId, QWidget* parent)
    : QWidget(parent), ItemBillScreenParts<NoteScreenState>(voucherId) {
    dialogs_ = ItemBillScreenKit::dialogsOver(this);
    // Uses the sources before the next statement moves them into the state.
    masters_ = screenSaleBillMasters(this, sources);
    state_ = std::make_unique<NoteScreenState>(
        std::move(sources), kind, std::move(companyId), *dialogs_, std::move(mode),
        voucherId ? std::optional<qint64>(*voucherId) : std::nullopt);
    // A bare pointer: the screen keeps the ownership of the masters.
    state_->masters = masters_.get();
    state_->onChanged = [this] { refresh(); };
    state_->onNotice = [this](const NoteNotice& n) {
        NoticeBar::of(this)->post(n.text, barTone(n.tone));
    };
    // A saved note closes with true. Where the screen stands in no navigator, nothing is popped.
    state_->onClose = [this](bool result) {
        if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop(result);
    };
    state_->askReplaceItems = [this] { return askReplaceItems(); };

    addPages(this, state_->voucherType(), [this] { return buildForm(); });
    // The screen is the context object, so Qt drops the connection when the screen goes.
    connect(&appLanguageNotifier(), &AppLanguageNotifier::changed, this, [this] { retranslate(); });
    retranslate();
    refresh();
}

NoteScreen::~NoteScreen() {
    // The grid and the sections call into the state while they go: drop them first.
    state_->onChanged = nullptr;
    state_->onNotice = nullptr;
    // Deleted in the destructor's body, while the members still stand, and set to null so that
    // nothing reaches the old object through the pointer.
    delete hotkeys_;
    hotkeys_ = nullptr;
}

QLabel* NoteScreen::taxableLabel() const {
    return summary_->taxableLabel();
}

// A note takes the sale bill's date limits, so a change there moves the limits here too.
std::pair<QDate, QDate> NoteScreen::datePickerRange(const QDate& today) {
    return SaleBillScreenState::datePickerRange(today);
}

// Runs a task that nobody waits for. A QCoro task starts when it is called, so its code up to the
// first wait has already run by the time it arrives here.
void NoteScreen::start(QCoro::Task<void> task) {
    // The flow goes on by itself once the task is dropped; the state's life guard stops it
    // where the screen has gone meanwhile.
    QCoro::Task<void> running = std::move(task);
}

void NoteScreen::retranslate() {
    const bool debit = state_->isDebit();
    const bool view = state_->isViewMode();
    title_->setText(AppStrings::of(debit ? (view ? QStringLiteral("dnote_view_title")
                                                 : QStringLiteral("dnote_title"))
                                         : (view ? QStringLiteral("cn_view_title")
                                                 : QStringLiteral("cn_title"))));
    viewBannerText_->setText(AppStrings::of(debit ? QStringLiteral("dnote_view_mode_banner")
                                                  : QStringLiteral("voucher_view_mode_notice")));
    refresh();
}

// Qt sends a show event again whenever a hidden page comes back, so the flag lets the state start
// once per screen. It is set before the call, so a show event arriving during start() does not
// start it a second time.
void NoteScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    state_->start();
}

void NoteScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The busy cover lies over the body outside any layout, so its size has to follow by hand.
    if (busy_) busy_->setGeometry(body_->rect());
}

void NoteScreen::keyPressEvent(QKeyEvent* event) {
    // Escape is tried first, so it closes a viewed note as well as a new one before any other key
    // rule applies.
    if (NavigatorStack::popOnEscape(this, event)) return;
    // A viewed note offers no party or item master: its keys stop here instead of reaching the
    // shell, which would open an empty master over the note.
    if (state_->isViewMode() && isMasterKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Tab moves as Qt does it as long as the page has one visible, enabled tab stop besides the key
// handler. With none, the focus would leave the page and its shortcuts would go dead, so the key
// handler takes it. The search walks forward even for Shift+Tab, since it asks just whether a stop
// exists.
bool NoteScreen::focusNextPrevChild(bool next) {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w != hotkeys_ && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisible())
            return QWidget::focusNextPrevChild(next);
    hotkeys_->setFocus(Qt::TabFocusReason);
    return true;
}

// Builds the shortcut actions anew from the state; refresh() calls it at its end, so the keys
// follow what is drawn. An action that does not apply now is left unset. The callbacks hold a
// guarded pointer and test it, because they may be called after the screen has gone.
void NoteScreen::rebind() {
    const NoteScreenState& st = *state_;
    const bool view = st.isViewMode();
    VoucherHotkeys::Actions a;
    QPointer<NoteScreen> self(this);
    a.onCopy = [self]() -> std::optional<VoucherCopy> {
        if (!self) return std::nullopt;
        return self->state_->_copyVoucher();
    };
    if (view) {
        // Unset while a reprint runs, so the key cannot start a second one.
        if (!st._isReprinting)
            a.onPrint = [self] {
                if (self) self->start(self->state_->_reprintNote());
            };
    } else {
        // Needs at least one line, like the main button. _saveNote() tests the lines and a running
        // save again itself.
        if (!st.lines()._items.empty())
            a.onSave = [self] {
                if (self) self->start(self->state_->_saveNote());
            };
        a.onAddParty = [self] {
            if (self) self->start(self->state_->_promptAddNewParty());
        };
        a.onAddItem = [self] {
            if (!self) return;
            // Outside the grid the new item is made with no name and goes into no row.
            self->start([](QPointer<NoteScreen> screen) -> QCoro::Task<void> {
                // Kept in the coroutine's frame, so the name lives as long as the wait below.
                const QString noName;
                co_await masterForGrid(screen, noName, false);
            }(self));
        };
        a.onPaste = [self](const VoucherCopy& copy) {
            if (self) self->state_->_pasteVoucher(copy);
        };
        a.onModifyMaster = [self] {
            if (self) self->start(self->state_->_modifyParty());
        };
    }
    // The voucher id goes along for a viewed note; a new one passes none.
    hotkeys_->rebind(std::move(a), view ? st.voucherId : std::nullopt);
}

void NoteScreen::rebuildGrid() {
    // A new grid is a new set of lines (viewed, copied in, pasted): the keys start at the top.
    const bool hadFocus = dropGrid(this);
    NoteScreenState& st = *state_;
    DesktopItemGrid::Options o;
    o.masterItems = st._dbItems;
    // A debit note returns goods to a supplier, so the purchase price leads; a credit note takes
    // goods back from a customer, so the selling price does.
    o.priceKeys = st.isDebit()
                      ? QStringList{QStringLiteral("purchase_price"), QStringLiteral("selling_price")}
                      : QStringList{QStringLiteral("selling_price"), QStringLiteral("purchase_price")};
    o.initialLines = st.gridLines();
    QPointer<NoteScreen> self(this);
    // Every edit in the grid goes to the state, which holds the lines that are saved; the grid is
    // given them again just when it is rebuilt.
    o.onChanged = [self](const std::vector<DesktopItemLine>& lines) {
        if (self) self->state_->_onGridChanged(lines);
    };
    o.quantityNote = [self](const QString& item) {
        return self ? self->state_->quantityNote(item) : QString();
    };
    o.askDescription = st._askDescription;
    o.readOnly = st.isViewMode();
    o.showGstInfo = isGstApplicableNotifier().value();
    // The grid owns these callbacks and may go while the master is open: what the waiting
    // coroutine needs lives in its own frame (its parameters), not in the callback.
    o.onAddItem = [self](QString name) { return masterForGrid(self, std::move(name), false); };
    o.onModifyItem = [self](QString name) { return masterForGrid(self, std::move(name), true); };
    // Notes which master data this grid was built from, as builtGridVersion_ below does for the
    // set of lines, so that a stale grid can be told from a current one.
    gridMasterVersion_ = st._masterDataVersion;
    grid_ = new DesktopItemGrid(std::move(o));
    grid_->setObjectName(QStringLiteral("item-grid-%1").arg(st.lines()._gridVersion));
    gridHost_->addWidget(grid_);
    // Made after the form: Tab goes from the reason into the grid, as the page reads.
    grid_->placeInTabOrderAfter(reason_);
    builtGridVersion_ = st.lines()._gridVersion;
    // The focus returns to the page if the old grid held it; otherwise it stays in the field where
    // the user is working.
    if (hadFocus) NavigatorStack::focusFirstField(this);
}

// Draws the party field, its matches and its GSTIN from one partySearch() result, so that the
// three agree. The matches are indexes into _parties, not copies of the parties.
void NoteScreen::refreshParty() {
    const NoteScreenState& st = *state_;
    const bool view = st.isViewMode();
    ItemBillTaxSummary::setTextIfChanged(partyName_, st.party()._partyNameController);
    const NoteScreenState::PartySearch found = st.partySearch();
    const bool list = !view && found.showList;
    QStringList rows;
    if (list)
        for (int i : found.matches) {
            const QVariantMap& p = st._parties.at(std::size_t(i));
            rows << p.value(QStringLiteral("name_en")).toString() + QLatin1Char('\n') +
                        p.value(QStringLiteral("gstin")).toString();
        }
    // The list is refilled just when its rows differ. A refresh that leaves the same matches, such
    // as one more letter of the same name, keeps the row the user has moved to; a refill goes back
    // to the first row.
    QStringList shown;
    for (int i = 0; i < partyList_->count(); ++i) shown << partyList_->item(i)->text();
    if (shown != rows) {
        partyList_->clear();
        partyList_->addItems(rows);
        if (!rows.isEmpty()) partyList_->setCurrentRow(0);
    }
    partyList_->setVisible(list);
    partyMissing_->setVisible(!view && found.showNotAvailable);
    partyGstin_->setText(st.party()._partyGstin);
    // A party without a GSTIN shows no empty label here.
    partyGstin_->setVisible(found.exact && !st.party()._partyGstin.isEmpty());
}

// Exactly one of the three parts is visible: the prompt with no party and no bill, the search with
// a party and no bill, and the linked text as soon as a bill is linked, whatever the party.
void NoteScreen::refreshLink() {
    const NoteScreenState& st = *state_;
    const bool party = !st.party()._partyAccountCode.trimmed().isEmpty();
    const bool linked = st.originalBill()._originalInvoiceId.has_value();
    linkPrompt_->setVisible(!party && !linked);
    linkSearch_->setVisible(party && !linked);
    linked_->setVisible(linked);
    // The text is rich text, so the number is escaped: one such as A<1 would otherwise be read as
    // the start of a tag.
    linkedText_->setText(QStringLiteral("Linked: <b>") +
                         st.originalBill()._originalInvoiceNo.value_or(QString()).toHtmlEscaped() +
                         QStringLiteral("</b>"));
    ItemBillTaxSummary::setTextIfChanged(billSearch_, st.originalBill()._billSearchController);
    noBills_->setVisible(st._partyBills.empty());
    // A blank search lists no bills, even when the party has some.
    const bool query = !st.originalBill()._billSearchController.trimmed().isEmpty();
    QStringList rows;
    if (!st._partyBills.empty() && query)
        for (const QVariantMap& bill : st.originalBill().billMatches())
            rows << bill.value(QStringLiteral("invoice_no")).toString() + QLatin1Char('\n') +
                        NoteOriginalBill::billSubtitle(bill);
    QStringList shown;
    for (int i = 0; i < billList_->count(); ++i) shown << billList_->item(i)->text();
    if (shown != rows) {
        billList_->clear();
        billList_->addItems(rows);
        // A cancelled bill stays listed, greyed: choosing it is refused.
        const std::vector<QVariantMap> matches =
            query ? st.originalBill().billMatches() : std::vector<QVariantMap>{};
        // Row i belongs to match i, because the rows were made from the same billMatches() order.
        // The colour is set here alone, when the list is refilled.
        for (int i = 0; i < billList_->count() && i < int(matches.size()); ++i)
            if (NoteOriginalBill::isCancelledBill(matches[std::size_t(i)]))
                billList_->item(i)->setForeground(QColor(0x9E, 0x9E, 0x9E));
        if (!rows.isEmpty()) billList_->setCurrentRow(0);
    }
    billList_->setVisible(!st._partyBills.empty() && query);
}

void NoteScreen::refreshSummary() {
    const NoteScreenState& st = *state_;
    QString grand;
    // The figures can throw, and the exception must stop here: passing through refresh(), it would
    // leave refreshing_ set, and each later refresh would return at once.
    try {
        // As saved: a note held to what its bill has left shows the figures it takes.
        summary_->draw(st.storedTotals(), st.lines());
        grand = ItemBillTaxSummary::twoDecimals(st.grandTotal());
    } catch (const std::exception&) {
        summary_->draw(PurchaseTotals{}, st.lines());
        grand = QStringLiteral("-");  // lines beyond any paisa count: no total to show
    }
    grandTotal_->setText(QStringLiteral("Rs. ") + grand);
}

// Draws the whole state onto the form. Filling a field can signal a change that leads back here,
// so a nested call is dropped, not queued. Calls made before the form has a title are dropped too.
void NoteScreen::refresh() {
    if (refreshing_ || !state_ || !title_) return;
    refreshing_ = true;
    NoteScreenState& st = *state_;
    const bool view = st.isViewMode();
    // Any note waits for the profile; a viewed one waits for its voucher as well. Page 0 is shown
    // meanwhile, page 1 is the form.
    const bool loading = st._isLoadingProfile || (view && st._isLoadingVoucher);
    pages_->setCurrentIndex(loading ? 0 : 1);

    const QString number = st._noteNo.trimmed();
    headerNo_->setText(number.isEmpty() ? QStringLiteral("...") : number);
    viewBanner_->setVisible(view);
    date_->setText(date_text::unpadded(st._noteDate.date()));
    // The link first: a chosen party hides its list, and the focus then moves on to the bill
    // search that the choice has just shown.
    refreshLink();
    refreshParty();
    // Compared first, because setPlainText() puts the cursor at the start and clears the undo
    // history, which would upset typing at each refresh.
    if (reason_->toPlainText() != st._reasonController)
        reason_->setPlainText(st._reasonController);
    for (QLineEdit* e : {partyName_, billSearch_, taxField(0), taxField(1), taxField(2),
                         taxField(3)})
        e->setReadOnly(view);
    reason_->setReadOnly(view);
    noItems_->setVisible(st.lines()._items.empty());

    syncGrid(loading, [this] { rebuildGrid(); });
    refreshSummary();

    // This decides what is shown; what stops a save is the separate _isEwayBillMandatory() test in
    // _saveNote().
    const bool ewayShown = st.isDebit() && st._isEwayBillRequired();
    if (lockBanner_) lockBanner_->refresh();
    if (eway_) {
        eway_->setVisible(ewayShown);
        eway_->refresh();
    }
    if (ewayNumber_) {
        ewayNumber_->setVisible(ewayShown);
        ewayNumber_->refresh();
    }
    // No click, key or focus reaches the form of a viewed or locked note. A field that held the
    // focus hands it to the page's keys, which would otherwise go nowhere.
    const bool formLocked = view || (st.isDebit() && st.eway()._isInvoiceLocked);
    // Read before the form is locked, since a widget that is disabled loses the focus and the
    // question could no longer be answered.
    QWidget* focused = window()->focusWidget();
    const bool focusInForm = formLocked && focused && form_->isAncestorOf(focused);
    lockBillRegion(form_, formLocked, nullptr);
    if (focusInForm) hotkeys_->setFocus(Qt::OtherFocusReason);

    print_->setVisible(view);
    print_->setEnabled(!st._isReprinting);
    print_->setIcon(st._isReprinting ? QIcon() : style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    printRing_->setVisible(st._isReprinting);
    // A viewed note needs a stored voucher; a new one needs a line and no save under way. One line
    // while saving therefore gives a disabled button.
    main_->setEnabled(view ? st.voucherId.has_value()
                           : !st.lines()._items.empty() && !st._isSaving);
    coverWhileSaving();
    rebind();
    refreshing_ = false;
}

void NoteScreen::pickDate() {
    NoteScreenState& st = *state_;
    if (st.isViewMode()) return;
    const QDate today = Clock::now().date();
    const auto [first, last] = datePickerRange(today);
    // The dialog is held by a unique_ptr that moves into the coroutine below, so it outlives this
    // method. The calendar is its child and goes with it.
    auto dialog = std::make_unique<QDialog>(this);
    dialog->setObjectName(QStringLiteral("noteDatePicker"));
    dialog->setWindowTitle(QStringLiteral("DATE"));
    auto* calendar = new QCalendarWidget(dialog.get());
    calendar->setObjectName(QStringLiteral("noteCalendar"));
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(SaleBillScreenState::datePickerStart(st._noteDate.date(), today));
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(calendar);
    // A double click or Enter accepts the day, and so does a single click: there is no separate OK
    // button.
    connect(calendar, &QCalendarWidget::activated, dialog.get(), &QDialog::accept);
    connect(calendar, &QCalendarWidget::clicked, dialog.get(), &QDialog::accept);
    QPointer<QCalendarWidget> cal(calendar);
    QPointer<NoteScreen> self(this);
    // The lambda captures nothing and takes what it needs as parameters: these are kept in the
    // coroutine's frame, while captures would go with the closure at the end of this statement.
    start([](std::unique_ptr<QDialog> d, QPointer<QCalendarWidget> c,
             QPointer<NoteScreen> screen) -> QCoro::Task<void> {
        const bool ok = co_await awaitDialog(std::move(d));
        // After the wait the dialog may have been cancelled, and the calendar or the screen may be
        // gone; in each case the note keeps its date.
        if (!ok || !c || !screen) co_return;
        NoteScreenState& s = screen->state();
        s.setNoteDate(c->selectedDate());
        screen->refresh();
    }(std::move(dialog), cal, self));
}

// The state calls this through its askReplaceItems callback and waits for the answer.
QCoro::Task<bool> NoteScreen::askReplaceItems() {
    ItemBillScreenKit::Question q;
    q.name = QStringLiteral("noteReplaceItems");
    q.windowTitle = q.title = uiText("note_replace_items_title");
    q.body = uiText("note_replace_items_body");
    q.noText = uiButtonText("cancel");
    q.noName = QStringLiteral("noteReplaceNo");
    q.yesText = uiButtonText("note_replace_items_continue");
    q.yesName = QStringLiteral("noteReplaceYes");
    // The task is a named local before the wait, so no temporary is made inside the co_await, as
    // with the body in _saveNote().
    auto asking = ItemBillScreenKit::ask(this, std::move(q));
    co_return co_await std::move(asking);
}

}  // namespace orvanta
