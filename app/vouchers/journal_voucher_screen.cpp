/*
 * Builds the journal entry page and keeps its widgets in step with a shared state object that
 * holds the data and applies the rules. Typing, clicks, keys and grid changes go into the state;
 * the state calls back when it changes, and one redraw copies its values into the widgets and
 * binds the hotkeys again. The constructor wires those callbacks, and loading starts only at the
 * first show. A new journal gets its grid at once, while a saved one gets it after its lines have
 * been read. Since the state can outlive the screen, the destructor detaches the callbacks, and
 * the dialog coroutines check that the screen still exists before touching it.
 */
#include "vouchers/journal_voucher_screen.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "screens/add_account_screen.h"
#include "screens/navigator_stack.h"
#include "theme/app_colors.h"
#include "vouchers/desktop_dc_grid.h"
#include "vouchers/qt_voucher_dialogs.h"
#include "vouchers/voucher_form_parts.h"
#include "vouchers/voucher_hotkeys.h"
#include "widgets/app_bar.h"
#include "widgets/brand_footer.h"
#include "widgets/circular_progress_indicator.h"
#include "widgets/notice_bar.h"

namespace orvanta {

namespace {

// Looks the text up at the moment of the call, so a label filled through it keeps the old language
// until it is set again, as changeEvent does.
QString t(const char* key) {
    return AppStrings::of(QString::fromLatin1(key));
}

}  // namespace

JournalVoucherScreen::JournalVoucherScreen(QString companyId, QString mode,
                                           std::optional<int> voucherId, QWidget* parent,
                                           std::shared_ptr<VoucherDialogs> dialogs)
    : QWidget(parent), voucherId_(voucherId) {
    setObjectName(QStringLiteral("journalVoucherScreen"));
    // The caller's dialogs are used as given. Only when there are none are the Qt ones made over
    // this screen, with their messages posted to its notice bar in a success or error tone.
    if (!dialogs) {
        dialogs = QtVoucherDialogs::forVoucherScreen(this, [this](const QString& text, bool ok) {
            NoticeBar::of(this)->post(text, ok ? NoticeBar::Tone::success : NoticeBar::Tone::error);
        });
    }
    dialogs_ = dialogs;
    // Any mode other than "view" becomes "add", so "edit" would open a new journal. companyId is
    // moved from here, so later code must read state_->companyId; the parameter no longer holds
    // the value.
    state_ = std::make_shared<JournalVoucherScreenState>(
        std::move(companyId),
        mode == QLatin1String("view") ? QStringLiteral("view") : QStringLiteral("add"),
        voucherId ? std::optional<qint64>(*voucherId) : std::nullopt, dialogs_);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("journalPage"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(AppColors::background));
    page->setPalette(pal);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    bar_ = new AppBar(state_->_isViewMode() ? QStringLiteral("journal_title_view")
                                            : QStringLiteral("journal_title"),
                      AppScreen::welcome, AppBar::Leading::logo, page);
    QPalette barPal = bar_->palette();
    barPal.setColor(QPalette::Window, QColor::fromRgba(AppColors::journalBar));
    bar_->setPalette(barPal);
    pageLayout->addWidget(bar_);

    loading_ = new CircularProgressIndicator(36, page);
    pageLayout->addWidget(loading_, 1, Qt::AlignCenter);

    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = scroll;
    auto* inner = new QWidget();
    inner->setAutoFillBackground(false);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 16, 20, 16);
    innerLayout->setSpacing(12);

    form_ = new QWidget(inner);
    formLayout_ = new QVBoxLayout(form_);
    formLayout_->setContentsMargins(0, 0, 0, 0);
    formLayout_->setSpacing(12);

    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(16);
    voucherNo_ = new QLineEdit();
    voucherNo_->setObjectName(QStringLiteral("journalVoucherNo"));
    voucherNo_->setMinimumHeight(36);
    // textEdited fires for the user's typing but not for setText, so the values refresh writes
    // into the field do not come back here as edits.
    connect(voucherNo_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_voucherNoController = text; });
    date_ = new QPushButton();
    date_->setObjectName(QStringLiteral("journalDate"));
    date_->setMinimumHeight(36);
    date_->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; border: 1px solid #B0BEC5; border-radius: 4px; "
        "text-align: left; padding: 0 10px; }"));
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    numberRow->addWidget(
        voucher_form::labelled(t("journal_voucher_no_label"), voucherNo_, form_, &voucherNoLabel_),
        1);
    numberRow->addWidget(voucher_form::labelled(t("journal_date_label"), date_, form_, &dateLabel_),
                         1);
    formLayout_->addLayout(numberRow);

    heading_ = new QLabel(t("journal_entries_heading"), form_);
    heading_->setStyleSheet(QStringLiteral("color: #1A365D; font-size: 14px; font-weight: 700;"));
    formLayout_->addWidget(heading_);

    // An empty holder that keeps the grid's place between the heading and the party bill field,
    // because in view mode the grid is made long after this layout.
    gridSlot_ = new QWidget(form_);
    auto* slotLayout = new QVBoxLayout(gridSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    formLayout_->addWidget(gridSlot_);

    partyBill_ = new QLineEdit();
    partyBill_->setObjectName(QStringLiteral("journalPartyBillNo"));
    partyBill_->setMinimumHeight(36);
    connect(partyBill_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_partyBillNoController = text; });
    // The label starts empty because its wording depends on the state; refresh fills it and
    // decides whether the box shows at all.
    partyBillBox_ = voucher_form::labelled(QString(), partyBill_, form_, &partyBillLabel_);
    formLayout_->addWidget(partyBillBox_);

    tdsBanner_ = new QFrame(form_);
    tdsBanner_->setObjectName(QStringLiteral("journalTdsBanner"));
    tdsBanner_->setStyleSheet(
        QStringLiteral("QFrame#journalTdsBanner { background: #FFF3E0; border: 1px solid #FFB74D; "
                       "border-radius: 8px; }"));
    auto* bannerLayout = new QVBoxLayout(tdsBanner_);
    bannerLayout->setContentsMargins(12, 10, 12, 10);
    tdsTitle_ = new QLabel(tdsBanner_);
    tdsTitle_->setStyleSheet(QStringLiteral("font-weight: 700; color: #E65100;"));
    tdsTitle_->setWordWrap(true);
    tdsLines_ = new QLabel(tdsBanner_);
    tdsLines_->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    tdsLines_->setWordWrap(true);
    bannerLayout->addWidget(tdsTitle_);
    bannerLayout->addWidget(tdsLines_);
    formLayout_->addWidget(tdsBanner_);

    totals_ = new QFrame(form_);
    totals_->setObjectName(QStringLiteral("journalTotals"));
    auto* totalsLayout = new QVBoxLayout(totals_);
    totalsLayout->setContentsMargins(14, 10, 14, 10);
    auto* totalsRow = new QHBoxLayout;
    totalDebit_ = new QLabel(totals_);
    totalCredit_ = new QLabel(totals_);
    // Only the weight is set here. The colour comes from the QLabel rule that refresh puts on the
    // surrounding box, so it changes with the balance.
    totalDebit_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    totalCredit_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    totalsRow->addWidget(totalDebit_);
    totalsRow->addStretch();
    totalsRow->addWidget(totalCredit_);
    totalsLayout->addLayout(totalsRow);
    difference_ = new QLabel(totals_);
    difference_->setStyleSheet(QStringLiteral("color: #E64A19; font-size: 12px;"));
    totalsLayout->addWidget(difference_);
    formLayout_->addWidget(totals_);

    narration_ = new QPlainTextEdit();
    narration_->setObjectName(QStringLiteral("journalNarration"));
    narration_->setTabChangesFocus(true);
    narration_->setFixedHeight(58);
    // Unlike textEdited, textChanged also fires when refresh calls setPlainText. The refreshing_
    // flag keeps such a write from being stored as if the user had typed it.
    connect(narration_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_) state_->_narrationController = narration_->toPlainText();
    });
    formLayout_->addWidget(
        voucher_form::labelled(t("journal_narration_label"), narration_, form_, &narrationLabel_));

    innerLayout->addWidget(form_);
    innerLayout->addStretch();
    scroll->setWidget(inner);
    pageLayout->addWidget(scroll, 1);

    auto* actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(20, 8, 20, 8);
    action_ = new voucher_form::ActionButton(page);
    // One button serves both modes, so the click asks the state which action applies. The task of
    // _save is not awaited: it runs on by itself and reports through the state's callbacks.
    connect(action_->button(), &QPushButton::clicked, this, [this] {
        if (state_->_isViewMode())
            state_->_cancelVoucherAction();
        else
            state_->_save();
    });
    actionRow->addWidget(action_);
    pageLayout->addLayout(actionRow);
    pageLayout->addWidget(new BrandFooter(page));

    hotkeys_ = new VoucherHotkeys(state_->companyId, QStringLiteral("JOURNAL"), std::nullopt, {},
                                  page, dialogs_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hotkeys_);

    // These callbacks hold a bare pointer to the screen, which is why the destructor must clear
    // them. They are in place before showEvent starts the loads, so no change made by the loading
    // is missed.
    state_->onChanged = [this] { refresh(); };
    state_->onClose = [this](bool result) { closeWith(result); };
    state_->onReplaceGridLines = [this](const std::vector<DcLine>& lines) {
        if (grid_) grid_->replaceLines(lines);
    };
    // Must come after narration_ and gridSlot_ are made, as buildGrid uses both. In view mode the
    // grid waits for refresh to see that the saved lines have been read.
    if (!state_->_isViewMode()) buildGrid();
    refresh();
}

// Qt sends a show event again whenever a hidden screen returns, for instance after another screen
// covered it. started_ lets only the first one load, so coming back does not start the state a
// second time over entered data.
void JournalVoucherScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    state_->start();
    refresh();
}

// Clears the callbacks first, because a save in flight may keep the state alive and would
// otherwise call into a destroyed screen. The hotkeys, with the page and grid inside them, are
// deleted here by hand: left to QWidget's destructor they would go after state_ is released, while
// the grid still holds a bare pointer to the state.
JournalVoucherScreen::~JournalVoucherScreen() {
    state_->onChanged = nullptr;
    state_->onClose = nullptr;
    state_->onReplaceGridLines = nullptr;
    delete hotkeys_;
    hotkeys_ = nullptr;
}

QPushButton* JournalVoucherScreen::actionButton() const {
    return action_->button();
}

// Makes the grid from the state's current lines, so in view mode it must run after the read or it
// would start without them. The grid's callbacks keep a bare state pointer and rely on the grid
// being destroyed before state_.
void JournalVoucherScreen::buildGrid() {
    delete grid_;
    DesktopDcGrid::Options o;
    JournalVoucherScreenState* st = state_.get();
    // The argument is ignored: every request gets the full ledger list as it is at that moment, so
    // accounts reloaded after an add or modify are found without rebuilding the grid.
    o.accountsFor = [st](const QString&) { return st->_ledgers; };
    o.firstSide = QStringLiteral("D");
    o.rowCount = 10;
    o.initialLines = st->_gridLines;
    o.onChanged = [st](const std::vector<DcLine>& lines) { st->_onGridChanged(lines); };
    o.readOnly = st->_isViewMode();
    o.nextFocus = narration_;
    o.onAddAccount = [this](QString name) { return addAccountFromGrid(std::move(name)); };
    o.onModifyAccount = [this](QString code) { return modifyAccountFromGrid(std::move(code)); };
    grid_ = new DesktopDcGrid(std::move(o), gridSlot_);
    gridSlot_->layout()->addWidget(grid_);
}

// Builds a fresh set of actions on each refresh, so a key works only while its action applies.
// Save is bound only when offersSave holds, the same rule the button uses: not viewing, not
// already saving, and balanced. Paste and add party are left unbound for a saved journal, while
// copy is bound in both modes.
void JournalVoucherScreen::rebindKeys() {
    if (!hotkeys_) return;
    VoucherHotkeys::Actions a;
    const std::shared_ptr<JournalVoucherScreenState> st = state_;
    if (st->offersSave()) a.onSave = [st] { st->_save(); };
    if (!st->_isViewMode()) {
        a.onAddParty = [this] {
            if (grid_) grid_->addAccountForActiveRow();
        };
        a.onPaste = [st](const VoucherCopy& copy) { st->_pasteVoucher(copy); };
    }
    a.onCopy = [st] { return std::optional<VoucherCopy>(st->_copyVoucher()); };
    // The hotkeys get a voucher id only once the saved journal is really loaded; a new journal, or
    // one still being read, passes none.
    const bool shownSaved = st->_isViewMode() && st->_loaded;
    hotkeys_->rebind(std::move(a), shownSaved ? st->voucherId : std::nullopt);
}

// Copies the whole state into the widgets and can be called at any time, since it changes no
// voucher data itself. refreshing_ stays true during the writes so that the narration field does
// not store them back.
void JournalVoucherScreen::refresh() {
    const JournalVoucherScreenState& st = *state_;
    refreshing_ = true;
    const bool view = st._isViewMode();
    // The test on grid_ makes this happen once; later refreshes keep the grid that is already
    // there.
    if (view && st._viewReadDone && !grid_) buildGrid();
    loading_->setVisible(st._loadingVoucher);
    body_->setVisible(!st._loadingVoucher);
    // The form ignores the pointer in view mode; the keys (F12, the list, the steps) still work.
    form_->setAttribute(Qt::WA_TransparentForMouseEvents, view);
    // Ignoring the pointer does not stop the Tab key from reaching a field, so the fields are made
    // read-only and the date button is disabled as well.
    voucherNo_->setReadOnly(view);
    partyBill_->setReadOnly(view);
    narration_->setReadOnly(view);
    date_->setEnabled(!view);
    // Text is written only when it differs, because setting it moves the cursor to the end and
    // clears the undo history, which would disturb someone typing when an unrelated change
    // triggers a refresh.
    if (voucherNo_->text() != st._voucherNoController) voucherNo_->setText(st._voucherNoController);
    date_->setText(voucher_form::shownDate(st._voucherDate));
    if (partyBill_->text() != st._partyBillNoController)
        partyBill_->setText(st._partyBillNoController);
    if (narration_->toPlainText() != st._narrationController)
        narration_->setPlainText(st._narrationController);

    partyBillBox_->setVisible(st.showsPartyBillNo());
    partyBillLabel_->setText(st.partyBillNoLabel());
    const std::optional<JournalTdsBanner> banner = st._buildTdsBanner();
    tdsBanner_->setVisible(banner.has_value());
    if (banner) {
        tdsTitle_->setText(banner->title);
        tdsLines_->setText(banner->lines.join(QLatin1Char('\n')));
    }

    // The balance decides both the colours and the difference line. With debit 100.00 against
    // credit 80.00 the box is orange and the difference shows; with 100.00 on both sides it turns
    // green and the line is hidden.
    const bool balanced = st._isBalanced();
    totals_->setStyleSheet(
        QStringLiteral("QFrame#journalTotals { background: %1; border: 1px solid %2; "
                       "border-radius: 8px; } QLabel { color: %3; }")
            .arg(balanced ? QStringLiteral("#E8F5E9") : QStringLiteral("#FFF3E0"),
                 balanced ? QStringLiteral("#66BB6A") : QStringLiteral("#FFA726"),
                 balanced ? QStringLiteral("#2E7D32") : QStringLiteral("#E65100")));
    totalDebit_->setText(st.totalDebitText());
    totalCredit_->setText(st.totalCreditText());
    difference_->setText(st.differenceText());
    // A label's own style wins over the box's QLabel rule, so the difference keeps this colour and
    // size whatever the box uses.
    difference_->setStyleSheet(QStringLiteral("color: #D84315; font-size: 12px;"));
    difference_->setVisible(!balanced);

    // Uses the same mode test as the click handler, so the wording and the action always agree.
    // Cancel depends on the saved journal being loaded, save on offersSave.
    if (view)
        action_->present(t("journal_cancel_voucher_button"), true, st._loaded, st._cancelling);
    else
        action_->present(t("journal_save_button"), false, st.offersSave(), st._saving);
    refreshing_ = false;
    rebindKeys();
}

// Sets again the labels whose text was fixed in the constructor. The party bill label, totals, TDS
// notice and button text are rebuilt by refresh.
void JournalVoucherScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    heading_->setText(t("journal_entries_heading"));
    voucherNoLabel_->setText(t("journal_voucher_no_label"));
    dateLabel_->setText(t("journal_date_label"));
    narrationLabel_->setText(t("journal_narration_label"));
    refresh();
}

// Pops only when this screen is on top; otherwise a late close, such as one after a save, would
// remove whichever screen had been opened above it. Outside a navigator stack it does nothing.
void JournalVoucherScreen::closeWith(bool result) {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (nav && nav->top() == this) nav->pop(QVariant(result));
}

QCoro::Task<> JournalVoucherScreen::pickDate() {
    QPointer<JournalVoucherScreen> self(this);
    // Nothing that needs destroying is made inside an awaited expression.
    const QDate current = state_->_voucherDate;
    const QString title = t("journal_date_label");
    const std::optional<QDate> picked = co_await voucher_form::pickDate(this, current, title);
    // The screen may have been destroyed while the picker was open, so self is tested before
    // state_ is touched. A picker closed without a choice leaves the date as it was.
    if (self && picked) state_->setVoucherDate(*picked);
}

// Opens the account form with the typed name and gives the grid the name that was saved. It
// returns nothing when there is no navigator, the form ends without a true result, the screen has
// gone, or no name was reported.
QCoro::Task<std::optional<QString>> JournalVoucherScreen::addAccountFromGrid(QString typedName) {
    QPointer<JournalVoucherScreen> self(this);
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return std::nullopt;
    // The string is shared between this coroutine and the form's callback, so it stays valid for
    // whichever of them lasts longer.
    auto saved = std::make_shared<QString>();
    AddAccountScreen::OnSaved keep = [saved](const QString& name) { *saved = name; };
    auto* screen = new AddAccountScreen(state_->companyId, typedName, std::move(keep));
    const QVariant result = co_await nav->pushAndWait(screen);
    if (!self || !result.toBool()) co_return std::nullopt;
    // Reloads before the name is returned, so that the ledger list is read again before the grid
    // gets an account it may need to look up.
    state_->_loadLedgers();
    if (saved->isEmpty()) co_return std::nullopt;
    co_return *saved;
}

// Opens the same form on an existing account, with no typed name and no saved callback. Nothing
// goes back to the grid; the ledgers are reloaded only if the form reports a change and this
// screen still exists.
QCoro::Task<> JournalVoucherScreen::modifyAccountFromGrid(QString accountCode) {
    QPointer<JournalVoucherScreen> self(this);
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    auto* screen = new AddAccountScreen(state_->companyId, QString(), {}, accountCode);
    const QVariant result = co_await nav->pushAndWait(screen);
    if (self && result.toBool()) state_->_loadLedgers();
}

}  // namespace orvanta
