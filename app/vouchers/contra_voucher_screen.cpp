/*
 * Shows the form for one contra voucher, either for entry or for viewing a saved one, and leaves
 * data and rules to a shared ContraVoucherScreenState. User edits are written into the state, the
 * state reports changes through onChanged, and refresh copies it back into the widgets and rebinds
 * the keys. The constructor builds the widgets before it connects these callbacks, and the state
 * is started only when the screen is first shown. Date picking and the account screens are
 * coroutines that check that this screen still exists before they use it again.
 */
#include "vouchers/contra_voucher_screen.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "models/inst_type.h"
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

QString t(const char* key) {
    return AppStrings::of(QString::fromLatin1(key));
}

// The Mode choices in the order offered.
const char* const kModes[] = {InstType::kDigital, InstType::kCheque, InstType::kCash};

}  // namespace

ContraVoucherScreen::ContraVoucherScreen(QString companyId, QString mode,
                                         std::optional<int> voucherId, QWidget* parent,
                                         std::shared_ptr<VoucherDialogs> dialogs)
    : QWidget(parent), voucherId_(voucherId) {
    setObjectName(QStringLiteral("contraVoucherScreen"));
    if (!dialogs) {
        dialogs = QtVoucherDialogs::forVoucherScreen(this, [this](const QString& text, bool ok) {
            NoticeBar::of(this)->post(text, ok ? NoticeBar::Tone::success : NoticeBar::Tone::error);
        });
    }
    dialogs_ = dialogs;
    // Any mode other than "view" is treated as "add". The same dialogs go to the state and,
    // further down, to the hotkeys.
    state_ = std::make_shared<ContraVoucherScreenState>(
        std::move(companyId),
        mode == QLatin1String("view") ? QStringLiteral("view") : QStringLiteral("add"),
        voucherId ? std::optional<qint64>(*voucherId) : std::nullopt, dialogs_);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("contraPage"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(AppColors::background));
    page->setPalette(pal);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    bar_ = new AppBar(state_->_isViewMode() ? QStringLiteral("contra_title_view")
                                            : QStringLiteral("contra_title"),
                      AppScreen::welcome, AppBar::Leading::logo, page);
    QPalette barPal = bar_->palette();
    barPal.setColor(QPalette::Window, QColor::fromRgba(AppColors::contraBar));
    bar_->setPalette(barPal);
    pageLayout->addWidget(bar_);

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
    voucherNo_->setObjectName(QStringLiteral("contraVoucherNo"));
    voucherNo_->setMinimumHeight(36);
    // textEdited is sent for the user's typing but not for setText, so a refresh does not write
    // its own text back to the state.
    connect(voucherNo_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_voucherNoController = text; });
    date_ = new QPushButton();
    date_->setObjectName(QStringLiteral("contraDate"));
    date_->setMinimumHeight(36);
    date_->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; border: 1px solid #B0BEC5; border-radius: 4px; "
        "text-align: left; padding: 0 10px; }"));
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    numberRow->addWidget(
        voucher_form::labelled(t("contra_voucher_no_label"), voucherNo_, form_, &voucherNoLabel_),
        1);
    numberRow->addWidget(voucher_form::labelled(t("contra_date_label"), date_, form_, &dateLabel_),
                         1);
    formLayout_->addLayout(numberRow);

    noAccounts_ = new QFrame(form_);
    noAccounts_->setObjectName(QStringLiteral("contraNoAccounts"));
    noAccounts_->setStyleSheet(
        QStringLiteral("QFrame#contraNoAccounts { background: #FFF8E1; border: 1px solid #FFC107; "
                       "border-radius: 8px; }"));
    auto* noticeLayout = new QHBoxLayout(noAccounts_);
    noticeLayout->setContentsMargins(12, 10, 12, 10);
    noAccountsText_ = new QLabel(t("contra_no_bank_cash_account"), noAccounts_);
    noAccountsText_->setWordWrap(true);
    noAccountsText_->setStyleSheet(QStringLiteral("color: #8D6E00;"));
    noticeLayout->addWidget(noAccountsText_);
    formLayout_->addWidget(noAccounts_);

    // Keeps the grid's place between the number row and the mode row, because in view mode the
    // grid is built only after the voucher has been read.
    gridSlot_ = new QWidget(form_);
    auto* slotLayout = new QVBoxLayout(gridSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    formLayout_->addWidget(gridSlot_);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(16);
    mode_ = new QComboBox();
    mode_->setObjectName(QStringLiteral("contraMode"));
    mode_->setMinimumHeight(36);
    // The label is the visible text and the code is the item's data; lookups go by the code, so
    // they do not depend on the language.
    for (const char* code : kModes)
        mode_->addItem(InstType::label(QString::fromLatin1(code)), QString::fromLatin1(code));
    // activated is sent only for a choice by the user, so setCurrentIndex in refresh does not come
    // back here.
    connect(mode_, &QComboBox::activated, this,
            [this](int index) { state_->setInstType(mode_->itemData(index).toString()); });
    ref_ = new QLineEdit();
    ref_->setObjectName(QStringLiteral("contraRefNo"));
    ref_->setMinimumHeight(36);
    connect(ref_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_instNoController = text; });
    modeRow->addWidget(voucher_form::labelled(t("contra_mode_label"), mode_, form_, &modeLabel_),
                       1);
    refBox_ = voucher_form::labelled(t("contra_ref_cheque_no_label"), ref_, form_, &refLabel_);
    // Hidden for cash, the field keeps its place: the Mode stays half the row.
    QSizePolicy keep = refBox_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    refBox_->setSizePolicy(keep);
    modeRow->addWidget(refBox_, 1);
    formLayout_->addLayout(modeRow);

    narration_ = new QPlainTextEdit();
    narration_->setObjectName(QStringLiteral("contraNarration"));
    narration_->setTabChangesFocus(true);
    narration_->setFixedHeight(58);
    connect(narration_, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit sends textChanged for setPlainText too, unlike the line edits above, so
        // the flag marks changes made by refresh.
        if (!refreshing_) state_->_narrationController = narration_->toPlainText();
    });
    formLayout_->addWidget(
        voucher_form::labelled(t("contra_narration_label"), narration_, form_, &narrationLabel_));

    innerLayout->addWidget(form_);
    innerLayout->addStretch();
    scroll->setWidget(inner);
    pageLayout->addWidget(scroll, 1);

    auto* actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(20, 8, 20, 8);
    action_ = new voucher_form::ActionButton(page);
    // One button serves both modes, and the mode is asked at the click: it cancels a viewed
    // voucher and saves one being entered.
    connect(action_->button(), &QPushButton::clicked, this, [this] {
        if (state_->_isViewMode())
            state_->_cancelVoucherAction();
        else
            state_->_save();
    });
    actionRow->addWidget(action_);
    pageLayout->addLayout(actionRow);
    pageLayout->addWidget(new BrandFooter(page));

    // Starts without actions or a voucher id; the refresh at the end of the constructor supplies
    // them through rebindKeys. The page becomes part of the hotkeys widget, so deleting that
    // widget deletes the whole form.
    hotkeys_ = new VoucherHotkeys(state_->companyId, QStringLiteral("CONTRA"), std::nullopt, {},
                                  page, dialogs_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hotkeys_);

    // Connected only now, since refresh touches nearly every widget made above.
    state_->onChanged = [this] { refresh(); };
    state_->onClose = [this](bool result) { closeWith(result); };
    state_->onReplaceGridLines = [this](const std::vector<DcLine>& lines) {
        // The state may replace lines while a viewed voucher is still being read and there is no
        // grid yet.
        if (grid_) grid_->replaceLines(lines);
    };
    // A new voucher can be typed at once; a viewed one gets its grid from refresh when its lines
    // are there.
    if (!state_->_isViewMode()) buildGrid();
    refresh();
}

void ContraVoucherScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    // Set before start, so that a refresh caused by it already counts as started and may show the
    // notice about missing accounts. Later showings do not start the state again.
    started_ = true;
    state_->start();
    refresh();
}

// The state is shared with the key actions and can outlive the screen, so its callbacks into this
// object are cut first. The widgets are then deleted here, while the members their handlers use
// still exist; left to the QWidget destructor, they would go after those members.
ContraVoucherScreen::~ContraVoucherScreen() {
    state_->onChanged = nullptr;
    state_->onClose = nullptr;
    state_->onReplaceGridLines = nullptr;
    delete hotkeys_;
    hotkeys_ = nullptr;
}

QPushButton* ContraVoucherScreen::actionButton() const {
    return action_->button();
}

void ContraVoucherScreen::buildGrid() {
    delete grid_;
    DesktopDcGrid::Options o;
    // A plain pointer is enough: the grid sits inside hotkeys_, which the destructor deletes
    // before state_ is released.
    ContraVoucherScreenState* st = state_.get();
    // The same accounts are offered whatever the argument is, and the list is read when the grid
    // asks, not when it is built.
    o.accountsFor = [st](const QString&) { return st->_bankCashAccounts; };
    o.firstSide = QStringLiteral("D");
    o.rowCount = 2;
    o.initialLines = st->_gridLines;
    o.onChanged = [st](const std::vector<DcLine>& lines) { st->_onGridChanged(lines); };
    // Fixed when the grid is built, like the initial lines, so both must be right in the state by
    // then.
    o.readOnly = st->_isViewMode();
    o.nextFocus = narration_;
    o.onAddAccount = [this](QString) { return promptAddNewAccount(); };
    o.onModifyAccount = [this](QString code) { return modifyAccountFromGrid(std::move(code)); };
    grid_ = new DesktopDcGrid(std::move(o), gridSlot_);
    gridSlot_->layout()->addWidget(grid_);
}

// Derives the keys from the current state. Entering offers save, add account and paste; viewing
// leaves them unbound; copying works in both. While a save is running F2 is unbound, so it cannot
// start a second one.
void ContraVoucherScreen::rebindKeys() {
    if (!hotkeys_) return;
    VoucherHotkeys::Actions a;
    // The actions hold the state by shared pointer, so a copied action that is still running keeps
    // it alive.
    const std::shared_ptr<ContraVoucherScreenState> st = state_;
    if (!st->_isViewMode()) {
        if (!st->_saving) a.onSave = [st] { st->_save(); };
        a.onAddParty = [this] {
            // Tested at the key press, since the grid can be replaced after the binding.
            if (grid_) grid_->addAccountForActiveRow();
        };
        a.onPaste = [st](const VoucherCopy& copy) { st->_pasteVoucher(copy); };
    }
    // A value is always returned; whether the copy is empty is judged by
    // VoucherHotkeys::copyVoucher.
    a.onCopy = [st] { return std::optional<VoucherCopy>(st->_copyVoucher()); };
    // The id is passed on only once the saved voucher is loaded, so the cancel key stays unbound
    // until then.
    const bool shownSaved = st->_isViewMode() && st->_loaded;
    hotkeys_->rebind(std::move(a), shownSaved ? st->voucherId : std::nullopt);
}

// Brings every widget in line with the state and may be called at any time after construction. It
// does not change the state: the narration is guarded by refreshing_, and the other fields report
// only the user's edits.
void ContraVoucherScreen::refresh() {
    const ContraVoucherScreenState& st = *state_;
    refreshing_ = true;
    const bool view = st._isViewMode();
    // Built once, after the read has ended, so that the voucher's lines are its initial lines.
    // Later calls find grid_ set and leave it alone.
    if (view && st._viewReadDone && !grid_) buildGrid();
    loading_->setVisible(st._loadingVoucher);
    body_->setVisible(!st._loadingVoucher);
    // The form ignores the pointer in view mode; the keys (F12, the list, the steps) still work.
    form_->setAttribute(Qt::WA_TransparentForMouseEvents, view);
    voucherNo_->setReadOnly(view);
    ref_->setReadOnly(view);
    narration_->setReadOnly(view);
    date_->setEnabled(!view);
    mode_->setEnabled(!view);
    // Setting the same text again would move the cursor to the end, which would disturb typing in
    // the middle whenever the state reports a change. The two fields below are compared for the
    // same reason.
    if (voucherNo_->text() != st._voucherNoController) voucherNo_->setText(st._voucherNoController);
    date_->setText(voucher_form::shownDate(st._voucherDate));
    if (ref_->text() != st._instNoController) ref_->setText(st._instNoController);
    if (narration_->toPlainText() != st._narrationController)
        narration_->setPlainText(st._narrationController);
    const int modeIndex = mode_->findData(st._instType);
    // A saved mode that is not among the choices gives -1 and leaves the box as it is.
    if (modeIndex >= 0 && mode_->currentIndex() != modeIndex) mode_->setCurrentIndex(modeIndex);
    refBox_->setVisible(st.showsRefField());
    // Before the state is started an empty list says nothing about the company's accounts, so the
    // notice waits.
    noAccounts_->setVisible(started_ && st._bankCashAccounts.empty());

    if (view)
        action_->present(t("contra_cancel_voucher_button"), true, st._loaded, st._cancelling);
    else
        action_->present(t("contra_save_button"), false, !st._saving, st._saving);
    refreshing_ = false;
    // Runs on each refresh, because saving, loading and the mode all decide which keys are bound.
    rebindKeys();
}

void ContraVoucherScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    voucherNoLabel_->setText(t("contra_voucher_no_label"));
    dateLabel_->setText(t("contra_date_label"));
    noAccountsText_->setText(t("contra_no_bank_cash_account"));
    modeLabel_->setText(t("contra_mode_label"));
    refLabel_->setText(t("contra_ref_cheque_no_label"));
    narrationLabel_->setText(t("contra_narration_label"));
    // Only the texts are replaced; the codes and the selected item stay.
    for (int i = 0; i < mode_->count(); ++i)
        mode_->setItemText(i, InstType::label(mode_->itemData(i).toString()));
    // Also gives the action button its text in the new language.
    refresh();
}

// Does nothing when another screen lies on top, so a late result cannot close the wrong one.
void ContraVoucherScreen::closeWith(bool result) {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (nav && nav->top() == this) nav->pop(QVariant(result));
}

QCoro::Task<> ContraVoucherScreen::pickDate() {
    // The screen can be closed while the picker is open; self then turns null and the state is not
    // touched.
    QPointer<ContraVoucherScreen> self(this);
    // Nothing that needs destroying is made inside an awaited expression.
    const QDate current = state_->_voucherDate;
    const QString title = t("contra_date_label");
    const std::optional<QDate> picked = co_await voucher_form::pickDate(this, current, title);
    // Leaving the picker without a date gives no value, and the voucher keeps its date.
    if (self && picked) state_->setVoucherDate(*picked);
}

QCoro::Task<std::optional<QString>> ContraVoucherScreen::promptAddNewAccount() {
    // No name goes back to the grid: the user picks the new account in the row.
    QPointer<ContraVoucherScreen> self(this);
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return std::nullopt;
    auto* screen = new AddAccountScreen(state_->companyId, QString());
    const QVariant result = co_await nav->pushAndWait(screen);
    // The account list is read again only when the screen closed with a true result. The check of
    // self must come first, since state_ is a member of a screen that may be gone.
    if (self && result.toBool()) state_->_loadBankCashAccounts();
    co_return std::nullopt;
}

// The code is taken by value, so the coroutine owns it for as long as it runs.
QCoro::Task<> ContraVoucherScreen::modifyAccountFromGrid(QString accountCode) {
    QPointer<ContraVoucherScreen> self(this);
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    // Unlike when adding, the account's code is passed along; the wait and the reload follow the
    // same rules as in promptAddNewAccount.
    auto* screen = new AddAccountScreen(state_->companyId, QString(), {}, accountCode);
    const QVariant result = co_await nav->pushAndWait(screen);
    if (self && result.toBool()) state_->_loadBankCashAccounts();
}

}  // namespace orvanta
