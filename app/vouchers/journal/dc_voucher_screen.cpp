/*
 * Builds the Qt page shared by the debit/credit voucher screens and ties it to a DcVoucherState.
 * setUp() lays out the widgets, hangs the screen's callbacks on the state and draws once; the
 * loads wait for the first showEvent(). From then on edits go straight into the state, and its
 * onChanged comes back to refresh(), which redraws the widgets from the state and binds the keys
 * anew. The state can outlive the screen during a save or cancel, so the destructor takes the
 * callbacks off again, and the screen's own coroutines check that it still exists after each wait.
 */
#include "vouchers/journal/dc_voucher_screen.h"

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
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "screens/masters/account/add_account_screen.h"
#include "theme/app_colors.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/grids/desktop_dc_grid.h"
#include "vouchers/common/voucher_form_parts.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

// Only the name and the dialogs are settled here. The page has to wait for setUp(), because it
// calls pure virtual hooks that a base constructor can't reach in the derived class.
DcVoucherScreen::DcVoucherScreen(Kind kind, std::optional<int> voucherId, QWidget* parent,
                                 std::shared_ptr<VoucherDialogs> dialogs)
    : QWidget(parent), kind_(std::move(kind)), voucherId_(voucherId) {
    setObjectName(kind_.name + QStringLiteral("VoucherScreen"));
    if (!dialogs) {
        // Applies only to the default dialogs: their messages go to this screen's notice bar,
        // while dialogs passed in show messages their own way.
        dialogs = QtVoucherDialogs::forVoucherScreen(this, [this](const QString& text, bool ok) {
            NoticeBar::of(this)->post(text, ok ? NoticeBar::Tone::success : NoticeBar::Tone::error);
        });
    }
    dialogs_ = std::move(dialogs);
}

QString DcVoucherScreen::stateMode(const QString& mode) {
    return mode == QLatin1String("view") ? QStringLiteral("view") : QStringLiteral("add");
}

QString DcVoucherScreen::ownText(const char* key) const {
    return AppStrings::of(kind_.name + QLatin1Char('_') + QString::fromLatin1(key));
}

// The order of the calls is the order on the page: number and date, the parts above the grid, the
// grid, the parts below it, the narration. Every widget that refresh() touches must exist before
// the call at the end.
void DcVoucherScreen::setUp(std::shared_ptr<DcVoucherState> state) {
    state_ = std::move(state);
    const QString& name = kind_.name;

    auto* page = new QWidget();
    page->setObjectName(name + QStringLiteral("Page"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(AppColors::background));
    page->setPalette(pal);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    bar_ = new AppBar(
        name + (state_->_isViewMode() ? QStringLiteral("_title_view") : QStringLiteral("_title")),
        AppScreen::welcome, AppBar::Leading::logo, page);
    QPalette barPal = bar_->palette();
    barPal.setColor(QPalette::Window, QColor::fromRgba(kind_.barColor));
    bar_->setPalette(barPal);
    pageLayout->addWidget(bar_);

    // The wheel and the scroll area share the page's free space, and refresh() shows one or the
    // other according to _loadingVoucher.
    loading_ = new CircularProgressIndicator(36, page);
    pageLayout->addWidget(loading_, 1, Qt::AlignCenter);

    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = scroll;
    auto* inner = new QWidget();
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
    voucherNo_->setObjectName(name + QStringLiteral("VoucherNo"));
    voucherNo_->setMinimumHeight(36);
    // The date box beside it is 36 high: the theme's deeper padding would leave no line's room.
    voucherNo_->setStyleSheet(QStringLiteral("QLineEdit { padding: 4px 10px; }"));
    // textEdited fires for typing but not for setText(), so the text refresh() puts in doesn't
    // come back as an edit.
    connect(voucherNo_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_voucherNoController = text; });
    date_ = new QPushButton();
    date_->setObjectName(name + QStringLiteral("Date"));
    date_->setMinimumHeight(36);
    date_->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: #1A1A1A; border: 1px solid #B0BEC5; "
        "border-radius: 4px; text-align: left; padding: 0 10px; font-weight: 500; } "
        "QPushButton:focus { border: 2px solid #3B82F6; }"));
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    numberRow->addWidget(
        voucher_form::labelled(ownText("voucher_no_label"), voucherNo_, form_, &voucherNoLabel_),
        1);
    numberRow->addWidget(voucher_form::labelled(ownText("date_label"), date_, form_, &dateLabel_),
                         1);
    formLayout_->addLayout(numberRow);

    addAboveGrid(form_, formLayout_);

    // An empty holder keeps the grid's place in the form, since in view mode the grid is made only
    // after the voucher has been read.
    gridSlot_ = new QWidget(form_);
    auto* slotLayout = new QVBoxLayout(gridSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    formLayout_->addWidget(gridSlot_);

    addBelowGrid(form_, formLayout_);

    narration_ = new QPlainTextEdit();
    narration_->setTabChangesFocus(true);
    narration_->setObjectName(name + QStringLiteral("Narration"));
    narration_->setTabChangesFocus(true);
    narration_->setFixedHeight(58);
    // QPlainTextEdit has no signal for typing alone, so refreshing_ tells the user's edits from
    // the text set by refresh().
    connect(narration_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_) state_->_narrationController = narration_->toPlainText();
    });
    formLayout_->addWidget(
        voucher_form::labelled(ownText("narration_label"), narration_, form_, &narrationLabel_));

    innerLayout->addWidget(form_);
    innerLayout->addStretch();
    scroll->setWidget(inner);
    pageLayout->addWidget(scroll, 1);

    auto* actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(20, 8, 20, 8);
    action_ = new voucher_form::ActionButton(page);
    // The mode is looked up at the click, so one button serves both jobs. The task isn't awaited
    // here; the state's coroutine holds a pointer to itself until it ends.
    connect(action_->button(), &QPushButton::clicked, this, [this] {
        if (state_->_isViewMode())
            state_->_cancelVoucherAction();
        else
            state_->_save();
    });
    actionRow->addWidget(action_);
    pageLayout->addLayout(actionRow);
    pageLayout->addWidget(new BrandFooter(state_->sources().maker, page));

    // The page goes inside the hotkeys widget, which then fills the screen. The actions start
    // empty and are supplied by rebindKeys() at the refresh below.
    hotkeys_ =
        new VoucherHotkeys(*state_->sources().books, state_->sources().maker, state_->companyId,
                           kind_.voucherType, std::nullopt, {}, page, dialogs_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hotkeys_);

    // These capture a bare `this` and are valid only while the screen lives, so the destructor has
    // to clear each of them. A callback added here needs its line there too.
    state_->onChanged = [this] { refresh(); };
    state_->onClose = [this](bool result) { closeWith(result); };
    state_->onReplaceGridLines = [this](const std::vector<DcLine>& lines) {
        if (grid_) grid_->replaceLines(lines);
    };
    state_->onFocusRefusedAmount = [this] {
        if (grid_) grid_->focusRefusedAmount();
    };
    // A new voucher gets its grid at once. In view mode the grid waits for refresh() to see
    // _viewReadDone, because it takes its lines only when it is made.
    if (!state_->_isViewMode()) buildGrid();
    refresh();
}

// Qt sends this event every time the screen is shown again. Without started_, returning to it
// would run the loads once more and replace a voucher number already typed.
void DcVoucherScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    state_->start();
    // Drawn here as well because start() may report nothing: changed() is silent while the dialogs
    // say the screen isn't shown, and a failed number load skips it.
    refresh();
}

// A save in flight may still own the state, so its callbacks go first. The hotkeys, with the page
// and grid inside, are deleted by hand while state_ still exists: QWidget would delete them only
// after this class's members are gone, and the grid's callbacks hold a bare pointer to the state.
DcVoucherScreen::~DcVoucherScreen() {
    if (state_) {
        state_->onChanged = nullptr;
        state_->onClose = nullptr;
        state_->onReplaceGridLines = nullptr;
        state_->onFocusRefusedAmount = nullptr;
    }
    delete hotkeys_;
    hotkeys_ = nullptr;
}

QPushButton* DcVoucherScreen::actionButton() const {
    return action_->button();
}

// Starts from the state's current lines and replaces any earlier grid. narration_ and date_ must
// already exist, as the focus order is tied to them.
void DcVoucherScreen::buildGrid() {
    delete grid_;
    DesktopDcGrid::Options o;
    DcVoucherState* st = state_.get();
    // Asks the state at each call, so accounts read again by loadAccounts() reach the grid without
    // building it anew.
    o.accountsFor = [st](const QString&) { return st->gridAccounts(); };
    o.firstSide = QStringLiteral("D");
    o.rowCount = kind_.rowCount;
    o.initialLines = st->_gridLines;
    o.onChanged = [st](const std::vector<DcLine>& lines) { st->_onGridChanged(lines); };
    o.readOnly = st->_isViewMode();
    o.nextFocus = narration_;
    o.onAddAccount = [this](QString name) { return addAccountFromGrid(std::move(name)); };
    o.onModifyAccount = [this](QString code) { return modifyAccountFromGrid(std::move(code)); };
    grid_ = new DesktopDcGrid(std::move(o), gridSlot_);
    gridSlot_->layout()->addWidget(grid_);
    // The grid is made after the narration, so its place in the tab order has to be set
    // explicitly.
    grid_->placeInTabOrderAfter(date_);
}

// Runs at the end of each refresh() and builds the whole set of actions again, so a key follows
// the state: save is bound only while offersSave() holds, and view mode leaves only copy. The
// voucher's id is passed on only once the voucher has really been read.
void DcVoucherScreen::rebindKeys() {
    if (!hotkeys_) return;
    VoucherHotkeys::Actions a;
    const std::shared_ptr<DcVoucherState> st = state_;
    if (!st->_isViewMode()) {
        if (st->offersSave()) a.onSave = [st] { st->_save(); };
        a.onAddParty = [this] {
            if (grid_) grid_->addAccountForActiveRow();
        };
        a.onPaste = [st](const VoucherCopy& copy) { st->_pasteVoucher(copy); };
    }
    a.onCopy = [st] { return std::optional<VoucherCopy>(st->_copyVoucher()); };
    const bool shownSaved = st->_isViewMode() && st->_loaded;
    hotkeys_->rebind(std::move(a), shownSaved ? st->voucherId : std::nullopt);
}

// Safe to call repeatedly: it reads the state and changes only widgets. refreshing_ stays set
// while texts are replaced, so the narration isn't written back to the state.
void DcVoucherScreen::refresh() {
    const DcVoucherState& st = *state_;
    refreshing_ = true;
    const bool view = st._isViewMode();
    // _viewReadDone is also set when the read fails, so the form then shows a grid without lines
    // instead of a gap.
    if (view && st._viewReadDone && !grid_) buildGrid();
    loading_->setVisible(st._loadingVoucher);
    body_->setVisible(!st._loadingVoucher);
    // The form ignores the pointer in view mode; the keys (F12, the list, the steps) still work.
    form_->setAttribute(Qt::WA_TransparentForMouseEvents, view);
    voucherNo_->setReadOnly(view);
    narration_->setReadOnly(view);
    date_->setEnabled(!view);
    // Compared first because setText() moves the cursor to the end: a redraw in the middle of
    // typing would otherwise make it jump. The narration below is treated the same way.
    if (voucherNo_->text() != st._voucherNoController) voucherNo_->setText(st._voucherNoController);
    date_->setText(voucher_form::shownDate(st._voucherDate));
    if (narration_->toPlainText() != st._narrationController)
        narration_->setPlainText(st._narrationController);
    refreshOwn(view);

    if (view)
        action_->present(ownText("cancel_voucher_button"), true, st._loaded, st._cancelling);
    else
        action_->present(ownText("save_button"), false, st.offersSave(), st._saving);
    refreshing_ = false;
    rebindKeys();
}

// Labels keep the text they were made with and are set again here; the button's text is fetched
// anew by refresh(). Before setUp() there is no state and nothing to translate.
void DcVoucherScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !state_) return;
    voucherNoLabel_->setText(ownText("voucher_no_label"));
    dateLabel_->setText(ownText("date_label"));
    narrationLabel_->setText(ownText("narration_label"));
    retranslateOwn();
    refresh();
}

// Pops only when this screen is on top. With an account screen open over it, a save that ends late
// would otherwise close that one.
void DcVoucherScreen::closeWith(bool result) {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (nav && nav->top() == this) nav->pop(QVariant(result));
}

// The screen may be gone by the time the date is chosen, so `self` is tested before state_ is
// touched. No date picked leaves the old one.
QCoro::Task<> DcVoucherScreen::pickDate() {
    QPointer<DcVoucherScreen> self(this);
    // Nothing that needs destroying is made inside an awaited expression.
    const QDate current = state_->_voucherDate;
    const QString title = ownText("date_label");
    const std::optional<QDate> picked = co_await voucher_form::pickDate(this, current, title);
    if (self && picked) state_->setVoucherDate(*picked);
}

// The name comes back through the saved callback, not from typedName, because the user may change
// it: "Till" typed in the grid and saved as "Till 2" gives "Till 2". Without newAccountInRow the
// account form opens with no name and nothing is returned, but the accounts are still read again.
QCoro::Task<std::optional<QString>> DcVoucherScreen::addAccountFromGrid(QString typedName) {
    QPointer<DcVoucherScreen> self(this);
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return std::nullopt;
    auto saved = std::make_shared<QString>();
    AddAccountScreen::OnSaved keep;
    if (kind_.newAccountInRow) keep = [saved](const QString& name) { *saved = name; };
    auto* screen =
        new AddAccountScreen(state_->sources(), state_->companyId,
                             kind_.newAccountInRow ? typedName : QString(), std::move(keep));
    auto pushed = nav->pushAndWait(screen);
    const QVariant result = co_await std::move(pushed);
    if (!self || !result.toBool()) co_return std::nullopt;
    // Must precede the return, so that the accounts already include the new one when the grid gets
    // its name.
    state_->loadAccounts();
    if (saved->isEmpty()) co_return std::nullopt;
    co_return *saved;
}

// Nothing goes back to the grid from here; a saved change shows through the accounts read again.
QCoro::Task<> DcVoucherScreen::modifyAccountFromGrid(QString accountCode) {
    QPointer<DcVoucherScreen> self(this);
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    auto* screen =
        new AddAccountScreen(state_->sources(), state_->companyId, QString(), {}, accountCode);
    const QVariant result = co_await nav->pushAndWait(screen);
    if (self && result.toBool()) state_->loadAccounts();
}

}  // namespace orvanta
