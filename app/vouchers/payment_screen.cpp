/*
 * Shows a payment voucher, new or saved, and turns the user's typing and clicks into calls on a
 * PaymentScreenState, which holds the data. The constructor makes the dialogs, the state and its
 * callbacks, then the widgets, then starts the state, and builds the grid last from the lines the
 * state has by then. Changes come back through onChanged to refresh(), which copies the state into
 * the widgets while refreshing_ keeps their signals from writing back. Questions to the user,
 * cheque printing and account editing go through hooks, and defaults() fills those the caller left
 * empty.
 */
#include "vouchers/payment_screen.h"

#include <QtCore/QDebug>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include "language/app_strings.h"
#include "platform/launcher.h"
#include "screens/add_account_screen.h"
#include "screens/navigator_stack.h"
#include "theme/app_colors.h"
#include "utils/clock.h"
#include "vouchers/account_balance_line.h"
#include "vouchers/amount_text.h"
#include "vouchers/bill_by_bill_dialog.h"
#include "vouchers/desktop_dc_grid.h"
#include "vouchers/payment_screen_dialogs.h"
#include "vouchers/qt_voucher_dialogs.h"
#include "vouchers/tds_challan_dialog.h"
#include "vouchers/tds_month_section.h"
#include "vouchers/voucher_hotkeys.h"
#include "widgets/app_bar.h"
#include "widgets/brand_footer.h"
#include "widgets/circular_progress_indicator.h"
#include "widgets/notice_bar.h"

namespace orvanta {

namespace {

QString str(const char* key) {
    return AppStrings::of(QString::fromLatin1(key));
}

// One printer for the whole process, made on first use and empty until setChequePrinter() is
// called.
PaymentScreen::ChequePrinter& chequePrinter() {
    static PaymentScreen::ChequePrinter printer;
    return printer;
}

// name() without a format gives "#rrggbb", so any alpha in the value is dropped and style sheets
// get an opaque colour.
QString color(QRgb rgb) {
    return QColor::fromRgba(rgb).name();
}

}  // namespace

// The printer is looked up when a cheque is printed, so a change also reaches screens that are
// already open. Setting an empty one leaves the default hook with only its debug line.
void PaymentScreen::setChequePrinter(ChequePrinter printer) {
    chequePrinter() = std::move(printer);
}

PaymentScreen::PaymentScreen(QString companyId, QString mode, std::optional<int> voucherId,
                             QWidget* parent)
    : PaymentScreen(std::move(companyId), std::move(mode), voucherId, PaymentScreenHooks{},
                    parent) {}

PaymentScreen::PaymentScreen(QString companyId, QString mode, std::optional<int> voucherId,
                             PaymentScreenHooks hooks, QWidget* parent)
    : QWidget(parent), voucherId_(voucherId) {
    setObjectName(QStringLiteral("paymentScreen"));
    // Made before the state, which takes a reference to it, so the dialogs must exist for as long
    // as the state does.
    dialogs_ = QtVoucherDialogs::forVoucherScreen(this, [this](const QString& text, bool success) {
        showNotice(
            {text, success ? BankVoucherNotice::Tone::Info : BankVoucherNotice::Tone::Error});
    });
    // Any mode other than "view" becomes "add": "edit", for example, opens an editable new
    // payment. The voucher id is passed on in either case.
    const QString m =
        mode == QLatin1String("view") ? QStringLiteral("view") : QStringLiteral("add");
    state_ = std::make_unique<PaymentScreenState>(
        std::move(companyId), m, voucherId ? std::optional<qint64>(*voucherId) : std::nullopt,
        *dialogs_, defaults(std::move(hooks)));
    // The callbacks are set before start(), so whatever the state reports during start-up already
    // reaches the screen.
    state_->onChanged = [this] { refresh(); };
    state_->onNotice = [this](const BankVoucherNotice& n) { showNotice(n); };
    state_->onClose = [this](bool result) { close(result); };
    // The state can ask for this before buildGrid() has run. Skipping it then is harmless to the
    // grid made later, which takes its first lines from _gridLines.
    state_->onReplaceGridLines = [this](const std::vector<DcLine>& lines) {
        if (grid_) grid_->replaceLines(lines);
    };
    state_->onFocusGrid = [this] {
        if (grid_) grid_->focusFirst();
    };
    // The order matters. build() reads the state's mode, start() may call refresh(), which needs
    // the widgets of build(), and buildGrid() needs the form, the holder and the narration field
    // as well as the lines as they stand after start().
    build();
    state_->start();
    buildGrid();
    refresh();
}

// Null until buildGrid() has run.
DesktopDcGrid* PaymentScreen::grid() const {
    return grid_.data();
}

// Left to Qt, the grid would be deleted as a child by the QWidget base destructor, which runs
// after the members, state_ among them, are gone.
PaymentScreen::~PaymentScreen() {
    // The grid reports into the state while it goes; it goes first.
    delete grid_.data();
}

// Fills only the empty hooks, so a caller can replace one and keep the rest. It runs while state_
// is still being constructed, so nothing here may read state_ directly; the lambdas reach it
// through self only when they are called. self is a guarded pointer that turns null once the
// screen is destroyed.
PaymentScreenHooks PaymentScreen::defaults(PaymentScreenHooks h) {
    const QPointer<PaymentScreen> self(this);
    if (!h.askNextStep)
        h.askNextStep = [self](bool cheque, bool print) {
            return PaymentScreenDialogs::askNextStep(self, cheque, print);
        };
    if (!h.askPayNow)
        h.askPayNow = [self](PayNowOffer offer) {
            return PaymentScreenDialogs::askPayNow(self, std::move(offer), [](const QString& t) {
                if (QClipboard* c = QGuiApplication::clipboard()) c->setText(t);
            });
        };
    if (!h.openWebAddress)
        h.openWebAddress = [](QUrl url) { return Launcher::openWebAddress(url); };
    if (!h.printCheque)
        h.printCheque = [self](ChequePrintRequest request) -> QCoro::Task<> {
            // With no printer set, the request ends quietly: the user sees no notice and the
            // caller's wait simply finishes.
            if (!chequePrinter()) {
                qDebug().noquote() << QStringLiteral("Cheque printing is not available yet");
                co_return;
            }
            auto printing = chequePrinter()(self, std::move(request));
            co_await std::move(printing);
        };
    if (!h.askChallan)
        h.askChallan = [self](std::optional<QVariantMap> existing, QDate date) {
            return TdsChallanDialog::ask(self, std::move(existing), date, Clock::today());
        };
    if (!h.common.showAllocation)
        h.common.showAllocation = [self]() -> QCoro::Task<> {
            // The screen may be gone by the time the hook is called, and the dialog's callback
            // makes the same check before each refresh.
            if (!self) co_return;
            auto dialog = BillByBillDialog::run(self->state_->allocation,
                                                self->state_->_partyNameController, self, [self] {
                                                    if (self) self->refresh();
                                                });
            co_await std::move(dialog);
        };
    // Opens the account master on top of this screen and waits for it to close. With a code it
    // edits that account and returns the same code; without one it adds an account and returns its
    // saved name. Without a navigator, or when the page closes with anything but true, the result
    // is none.
    if (!h.common.editAccount)
        h.common.editAccount =
            [self](QString name,
                   std::optional<QString> code) -> QCoro::Task<std::optional<QString>> {
            NavigatorStack* nav = self ? NavigatorStack::of(self) : nullptr;
            if (!nav) co_return std::nullopt;
            // Shared between the page's callback, which writes it, and this coroutine, which reads
            // it after the page has closed. If "Rent" was asked for and the user saved it as
            // "Office Rent", the callback stores "Office Rent" and that name is returned.
            auto savedName = std::make_shared<QString>();
            auto* page = new AddAccountScreen(
                self->state_->companyId, name,
                code ? AddAccountScreen::OnSaved{}
                     : AddAccountScreen::OnSaved([savedName](const QString& n) { *savedName = n; }),
                code);
            auto waiting = nav->pushAndWait(page);
            const QVariant result = co_await std::move(waiting);
            if (!result.toBool()) co_return std::nullopt;
            co_return code ? *code : *savedName;
        };
    return h;
}

// Creates the widgets without the voucher's values, which refresh() fills in. The state is asked
// only for the mode and the company, and the grid gets an empty holder until buildGrid().
void PaymentScreen::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Not a stack of pages: the notice bar belongs to the navigator's stack around the screen.
    loading_ = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new CircularProgressIndicator(36, loading_), 0, Qt::AlignCenter);
    // Shares the outer layout with hotkeys_, which carries the page; refresh() shows exactly one
    // of the two.
    outer->addWidget(loading_);
    loading_->hide();

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("paymentPage"));
    // The selector names the page itself, so the background is not inherited as a style by the
    // widgets inside it.
    page->setStyleSheet(
        QStringLiteral("#paymentPage { background: %1; }").arg(color(AppColors::background)));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(state_->isViewMode() ? QStringLiteral("payment_title_view")
                                                : QStringLiteral("payment_title"),
                           AppScreen::payment, AppBar::Leading::logo, page);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgba(AppColors::paymentBar));
    bar->setPalette(barPalette);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 12);
    if (state_->isViewMode()) {
        auto* strip = new QLabel(QStringLiteral("👁  ") + str("payment_view_mode_notice"), body);
        strip->setObjectName(QStringLiteral("paymentViewNotice"));
        strip->setWordWrap(true);
        strip->setStyleSheet(QStringLiteral(
            "background: #FFF3E0; color: #8D4A00; padding: 8px; border-radius: 4px;"));
        bodyColumn->addWidget(strip);
    }

    form_ = new QWidget(body);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    // Puts a caption above a field and adds both to the header row. labelOut hands the caption
    // back when it has to change later, as the instrument number's does with the instrument type.
    const auto labelled = [&](const QString& label, QWidget* field, int stretch,
                              QLabel** labelOut = nullptr) {
        auto* box = new QVBoxLayout;
        auto* l = new QLabel(label, form_);
        if (labelOut) *labelOut = l;
        box->addWidget(l);
        box->addWidget(field);
        header->addLayout(box, stretch);
    };
    date_ = new QDateEdit(form_);
    date_->setObjectName(QStringLiteral("paymentDate"));
    date_->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date_->setCalendarPopup(true);
    date_->setDateRange(QDate(2020, 1, 1), QDate(2035, 1, 1));
    // dateChanged also fires when refresh() sets the date, hence the guard. The state's time of
    // day is kept: with 3 April 10:30 in the state, picking 5 April gives 5 April 10:30.
    connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!refreshing_) state_->setVoucherDate(QDateTime(d, state_->_voucherDate.time()));
    });
    labelled(QStringLiteral("Date"), date_, 2);
    instType_ = new QComboBox(form_);
    instType_->setObjectName(QStringLiteral("paymentInstType"));
    // The text is for the user, the item data is the code the state stores; refresh() finds the
    // entry by that code, so a translation can change freely.
    instType_->addItem(str("inst_digital"), QStringLiteral("DIGITAL"));
    instType_->addItem(str("inst_cheque"), QStringLiteral("CHQ"));
    instType_->addItem(str("inst_cash"), QStringLiteral("CASH"));
    // Connected after the items are added, because adding the first item to an empty combo box
    // already changes its index and would overwrite the state's type.
    connect(instType_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!refreshing_) state_->setInstType(instType_->currentData().toString());
    });
    labelled(QStringLiteral("Inst. Type"), instType_, 2);
    instNo_ = new QLineEdit(form_);
    instNo_->setObjectName(QStringLiteral("paymentInstNo"));
    // textEdited fires for the user's typing only, not for setText(), so this handler needs no
    // refreshing_ check.
    connect(instNo_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_->_instNoController = t; });
    labelled(QString(), instNo_, 4, &instNoLabel_);
    formColumn->addLayout(header);

    gridHolder_ = new QVBoxLayout;
    formColumn->addLayout(gridHolder_);
    tdsSection_ = new TdsMonthSection(form_);
    tdsSection_->onMonthChosen([this](const QString& month) { state_->setTdsMonth(month); });
    formColumn->addWidget(tdsSection_);
    formColumn->addWidget(new QLabel(QStringLiteral("Narration"), form_));
    narration_ = new QPlainTextEdit(form_);
    narration_->setObjectName(QStringLiteral("paymentNarration"));
    // Two text lines plus 14 pixels for the frame and margins: a line spacing of 16 gives 46.
    narration_->setFixedHeight(narration_->fontMetrics().lineSpacing() * 2 + 14);
    narration_->setTabChangesFocus(true);
    // textChanged fires for setPlainText() too, so without the guard a refresh would write its own
    // text back into the state.
    connect(narration_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_) state_->_narrationController = narration_->toPlainText();
    });
    formColumn->addWidget(narration_);
    bodyColumn->addWidget(form_);
    // Disabling form_ also disables children added later, such as the grid. The buttons below
    // belong to body, not to form_, and so stay usable.
    if (state_->isViewMode()) {
        // Nothing of the stored payment can be focused or edited.
        form_->setEnabled(false);
        form_->setFocusPolicy(Qt::NoFocus);
    }

    const auto wide = [&](const char* key, const char* name) {
        auto* b = new QPushButton(str(key), body);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(46);
        bodyColumn->addWidget(b);
        return b;
    };
    // Each mode creates its own buttons only, which is why refresh() tests every button pointer
    // before using it.
    if (!state_->isViewMode()) {
        // The doubled ampersand shows as a single one; Qt reads a lone ampersand in a button's
        // text as a shortcut mark.
        save_ = new QPushButton(QStringLiteral("SAVE && PRINT PAYMENT"), body);
        save_->setObjectName(QStringLiteral("paymentSave"));
        save_->setMinimumHeight(46);
        save_->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold;")
                                 .arg(color(AppColors::paymentBar)));
        connect(save_, &QPushButton::clicked, this, [this] { state_->_save(); });
        bodyColumn->addWidget(save_);
    } else {
        challanButton_ = wide("payment_challan_details_button", "paymentChallanDetails");
        connect(challanButton_, &QPushButton::clicked, this, [this] { state_->editViewChallan(); });
        auto* reprint = wide("payment_reprint_button", "paymentReprint");
        connect(reprint, &QPushButton::clicked, this, [this] { state_->_reprintVoucher(); });
        chequeButton_ = wide("chq_print_cheque", "paymentPrintCheque");
        connect(chequeButton_, &QPushButton::clicked, this, [this] { state_->_printCheque(); });
        cancelButton_ = wide("payment_cancel_voucher_button", "paymentCancelVoucher");
        cancelButton_->setStyleSheet(QStringLiteral("background: #C62828; color: white;"));
        connect(cancelButton_, &QPushButton::clicked, this, [this] { state_->cancelVoucher(); });
    }
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(new BrandFooter(page));

    // Wraps the page, so it is this widget that goes into the outer layout. It is created last:
    // refresh() and rebindKeys() take a null hotkeys_ to mean that the widgets are not ready and
    // return.
    hotkeys_ = new VoucherHotkeys(state_->companyId, QStringLiteral("PAYMENT"), std::nullopt, {},
                                  page, dialogs_, this);
    outer->addWidget(hotkeys_);
}

// Deletes an earlier grid first, so it can be called again. The lines are read from the state at
// this moment; later replacements arrive through onReplaceGridLines.
void PaymentScreen::buildGrid() {
    delete grid_.data();
    DesktopDcGrid::Options o;
    // This and the callbacks below reach into state_, so the grid must not outlive it; the
    // destructor sees to that.
    o.accountsFor = [this](const QString& side) { return state_->accountsFor(side); };
    o.firstSide = QStringLiteral("D");
    o.rowCount = 10;
    o.initialLines = state_->_gridLines;
    o.onChanged = [this](const std::vector<DcLine>& lines) { state_->_onGridChanged(lines); };
    o.readOnly = state_->isViewMode();
    o.nextFocus = narration_;
    o.onAddAccount = [this](QString name) { return state_->_addAccountFromGrid(std::move(name)); };
    o.onModifyAccount = [this](QString code) {
        return state_->_modifyAccountFromGrid(std::move(code));
    };
    o.onAmountDone = [this](DcLine line) { return state_->_onGridAmountDone(std::move(line)); };
    o.infoBuilder = [this](const std::optional<DcLine>& line, QWidget* parent) {
        return infoPanel(line, parent);
    };
    grid_ = new DesktopDcGrid(std::move(o), form_);
    grid_->setObjectName(QStringLiteral("paymentGrid"));
    // The holder was placed between the header row and the TDS section, so the grid lands there
    // although those widgets were made earlier.
    gridHolder_->addWidget(grid_);
}

// Builds a new panel from the state on each call. The account's name and balance depend on the
// given line; the bill references depend on the voucher's party alone, so they appear even when
// there is no line.
QWidget* PaymentScreen::infoPanel(const std::optional<DcLine>& line, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    const PaymentScreenState& st = *state_;
    if (line && !line->accountCode.isEmpty()) {
        auto* name = new QLabel(st._accountName(line->accountCode), panel);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setWordWrap(true);
        column->addWidget(name);
        auto* balance =
            new AccountBalanceLine(st.companyId, QStringLiteral("payment_balance_label"), panel);
        balance->showFor(line->accountCode, st._voucherDate);
        column->addWidget(balance);
        column->addSpacing(6);
    }
    if (!st._partyCode.isEmpty() && st.partyIsBillWise()) {
        column->addWidget(new QLabel(str("dsk_bill_references") + QLatin1Char(':'), panel));
        QFont fixed(QStringLiteral("monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
        const auto mono = [&](const QString& text) {
            auto* l = new QLabel(text, panel);
            l->setFont(fixed);
            column->addWidget(l);
        };
        // A payment being viewed lists its stored adjustments, any other the rows of the current
        // allocation.
        const std::vector<AllocationRow> rows =
            st.allocation.viewed() ? st.allocation.viewedAdjustments() : st.allocation.rows();
        // A row needs both a selection and an allocated value above 1: a value of 1 prints
        // nothing, a value of 2 does. The on-account rest below follows the same limit, which also
        // leaves out zero and negative values.
        for (const AllocationRow& row : rows)
            if (row.selected && row.allocated > 1)
                mono(QStringLiteral("Adj.: ") + row.refNo + QStringLiteral("; ") +
                     amount_text::twoDecimals(row.allocated) + QLatin1Char(' ') + row.drCr);
        if (const qint64 rest = st.allocation.unallocatedOnAccount(); rest > 1)
            mono(str("dsk_on_account") + QStringLiteral(": ") + amount_text::twoDecimals(rest));
        // The button is offered only where the allocation can still change and there are open
        // items to set against.
        if (!st.isViewMode() && !st.allocation.openItems().empty()) {
            auto* open = new QPushButton(str("dsk_bill_by_bill_title"), panel);
            open->setObjectName(QStringLiteral("paymentBillByBill"));
            connect(open, &QPushButton::clicked, this, [this] { state_->_showAdjustmentDialog(); });
            column->addWidget(open);
        }
    }
    column->addStretch(1);
    return panel;
}

// Copies the state into the widgets, leaving the grid alone. There must be no return between
// setting and clearing refreshing_: if it stayed true, the user's changes to date, instrument type
// and narration would no longer reach the state.
void PaymentScreen::refresh() {
    if (!hotkeys_) return;
    const PaymentScreenState& st = *state_;
    refreshing_ = true;
    loading_->setVisible(st._loadingVoucher);
    hotkeys_->setVisible(!st._loadingVoucher);
    date_->setDate(st._voucherDate.date());
    // findData() gives -1 for a code that is not in the list, and the box then falls back to index
    // 1, the cheque entry. "CASH" gives 2 and is used as it is. The fallback changes only what is
    // shown, since the guard keeps it out of the state.
    const int type = instType_->findData(st._instType);
    instType_->setCurrentIndex(type < 0 ? 1 : type);
    instNoLabel_->setText(st._instType == QLatin1String("CHQ")
                              ? QStringLiteral("Cheque No. (= Advice/Voucher No.)")
                              : QStringLiteral("Inst./Txn No. (= Advice/Voucher No.)"));
    // Setting a text moves the cursor, so an equal text is left alone; otherwise a refresh while
    // the user types would throw the cursor out of place. The narration is treated the same way.
    if (instNo_->text() != st._instNoController) instNo_->setText(st._instNoController);
    if (narration_->toPlainText() != st._narrationController)
        narration_->setPlainText(st._narrationController);
    const bool tds = st._isTdsPayment();
    tdsSection_->setVisible(tds);
    // Filled only for a TDS payment, as the section is hidden otherwise. The challan line is
    // passed only in view mode and when the saved payment has a challan.
    if (tds)
        tdsSection_->show(st.tdsMonthOptions(), st._tdsMonth, PaymentTds::note(st._extraDebitLines),
                          ExtraDebitLines::noteInterest(st._extraDebitLines) > 0,
                          st.isViewMode() && st._viewChallan
                              ? std::optional<QString>(PaymentTds::challanLine(*st._viewChallan))
                              : std::nullopt);
    if (save_) {
        // While a save runs the button is disabled, and rebindKeys() withholds the save key as
        // well, so neither starts a second save.
        save_->setEnabled(!st._saving);
        save_->setText(st._saving ? QStringLiteral("…") : QStringLiteral("SAVE && PRINT PAYMENT"));
    }
    // Needs both the challan and the id of the loaded voucher, so it stays hidden until loading
    // has supplied them.
    if (challanButton_) challanButton_->setVisible(st._viewChallan && st.loadedVoucherId);
    if (chequeButton_) chequeButton_->setVisible(st._canPrintCheque());
    if (cancelButton_) cancelButton_->setEnabled(st.loadedVoucherId.has_value());
    refreshing_ = false;
    // Follows every refresh because the allowed keys depend on the saving mark and the loaded
    // voucher's id, which may just have changed.
    rebindKeys();
}

// Hands over a complete new set of actions, and one left unset is not offered. A new payment gets
// save, add party, copy and paste; a viewed one gets print and copy. During a save only the save
// action is missing from the first set.
void PaymentScreen::rebindKeys() {
    if (!hotkeys_) return;
    VoucherHotkeys::Actions a;
    const bool view = state_->isViewMode();
    if (!view && !state_->_saving) a.onSave = [this] { state_->_save(); };
    if (view) a.onPrint = [this] { state_->_reprintVoucher(); };
    if (!view)
        a.onAddParty = [this] {
            if (grid_) grid_->addAccountForActiveRow();
        };
    a.onCopy = [this]() -> std::optional<VoucherCopy> { return state_->_copyVoucher(); };
    if (!view) a.onPaste = [this](const VoucherCopy& copy) { state_->_pasteVoucher(copy); };
    hotkeys_->rebind(std::move(a), state_->loadedVoucherId);
}

// The tones do not map by name: Success becomes navy, Info becomes the bar's success tone and the
// rest become error. A successful message from the dialogs is sent as Info by the constructor's
// callback and so ends in the success tone.
void PaymentScreen::showNotice(const BankVoucherNotice& n) {
    const NoticeBar::Tone tone = n.tone == BankVoucherNotice::Tone::Success ? NoticeBar::Tone::navy
                                 : n.tone == BankVoucherNotice::Tone::Info
                                     ? NoticeBar::Tone::success
                                     : NoticeBar::Tone::error;
    NoticeBar::of(this)->post(n.text, tone);
}

NoticeBar* PaymentScreen::noticeBar() {
    return NoticeBar::of(this);
}

// Leaves the screen by popping it with the result; without a navigator around it nothing happens
// and the screen stays.
void PaymentScreen::close(bool result) {
    if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop(result);
}

}  // namespace orvanta
