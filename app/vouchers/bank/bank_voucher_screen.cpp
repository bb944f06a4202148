/*
 * Draws a bank voucher and keeps its widgets in step with a BankVoucherState, which holds the
 * values. Edits go from the widgets into the state; the state answers through the callbacks set in
 * setUp(), and refresh() writes its values back with refreshing_ raised, so that those writes are
 * not taken for new edits. The page is built before the state starts, and the grid after it,
 * because the grid takes its first lines from the state. Subclasses add their own sections,
 * buttons and drawing through the virtual methods.
 */
#include "vouchers/bank/bank_voucher_screen.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "screens/masters/account/add_account_screen.h"
#include "theme/app_colors.h"
#include "vouchers/bank/account_balance_line.h"
#include "vouchers/common/amount_text.h"
#include "vouchers/common/dialogs/bill_by_bill_dialog.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/grids/desktop_dc_grid.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/date_box.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

QString uiText(const QString& key) {
    return AppStrings::of(key);
}
}  // namespace

BankVoucherScreen::BankVoucherScreen(Kind kind, QWidget* parent)
    : QWidget(parent), kind_(std::move(kind)) {
    // Made in the constructor, before there is a state, because setUpState() passes these dialogs
    // to the state it creates. A success is sent as Info, which showNotice() draws in the bar's
    // success tone.
    dialogs_ = QtVoucherDialogs::forVoucherScreen(this, [this](const QString& text, bool success) {
        showNotice(
            {text, success ? BankVoucherNotice::Tone::Info : BankVoucherNotice::Tone::Error});
    });
}

// This body runs before the members are destroyed, so state_ is still there for the grid's last
// reports. Left to QWidget's own clean-up of children, the grid would go only after state_ had
// gone.
BankVoucherScreen::~BankVoucherScreen() {
    // The grid reports into the state while it goes; it goes first.
    delete grid_.data();
}

DesktopDcGrid* BankVoucherScreen::grid() const {
    return grid_.data();
}

NoticeBar* BankVoucherScreen::noticeBar() {
    return NoticeBar::of(this);
}

// Fills only the hooks the caller left empty. The lambdas look up state_ when they run, not now,
// so this can be called before setUp() has stored a state. They hold the screen through a QPointer
// because a dialog task can be started or resumed after the screen has gone.
BankVoucherDialogs BankVoucherScreen::withScreenDialogs(BankVoucherDialogs d) {
    const QPointer<BankVoucherScreen> self(this);
    if (!d.showAllocation)
        d.showAllocation = [self]() -> QCoro::Task<> {
            if (!self || !self->state_) co_return;
            auto dialog = BillByBillDialog::run(self->state_->allocation,
                                                self->state_->_partyNameController, self, [self] {
                                                    // The allocation may change while the dialog is
                                                    // open; redrawing updates the bill lines in the side
                                                    // panel.
                                                    if (self) self->refresh();
                                                });
            co_await std::move(dialog);
        };
    if (!d.editAccount)
        d.editAccount = [self](QString name,
                               std::optional<QString> code) -> QCoro::Task<std::optional<QString>> {
            NavigatorStack* nav = self ? NavigatorStack::of(self) : nullptr;
            if (!nav) co_return std::nullopt;
            // Shared between the page's save callback, which writes the name, and this coroutine,
            // which reads it after the wait. An existing account gets an empty callback, since its
            // code is already known.
            auto savedName = std::make_shared<QString>();
            auto* page = new AddAccountScreen(
                self->state_->sources(), self->state_->companyId, name,
                code ? AddAccountScreen::OnSaved{}
                     : AddAccountScreen::OnSaved([savedName](const QString& n) { *savedName = n; }),
                code);
            auto waiting = nav->pushAndWait(page);
            // Nothing after this wait touches the screen, which may have been destroyed in the
            // meantime.
            const QVariant result = co_await std::move(waiting);
            if (!result.toBool()) co_return std::nullopt;
            // A modified account is reported by its code, a new one by the name it was saved
            // under.
            co_return code ? *code : *savedName;
        };
    return d;
}

// The order matters: the callbacks are in place before the state can report anything, the widgets
// exist before start() can ask for a redraw, and the grid comes last, from the lines the state
// holds after start(). The closing refresh() draws the finished screen.
void BankVoucherScreen::setUp(std::unique_ptr<BankVoucherState> state) {
    state_ = std::move(state);
    state_->onChanged = [this] { refresh(); };
    state_->onNotice = [this](const BankVoucherNotice& n) { showNotice(n); };
    state_->onClose = [this](bool result) { close(result); };
    state_->onReplaceGridLines = [this](const std::vector<DcLine>& lines) {
        // There is no grid yet while start() runs; buildGrid() then takes the lines from
        // _gridLines instead.
        if (grid_) grid_->replaceLines(lines);
    };
    state_->onFocusGrid = [this] {
        if (grid_) grid_->focusFirst();
    };
    build();
    state_->start();
    buildGrid();
    refresh();
}

QPushButton* BankVoucherScreen::wideButton(QWidget* parent, QVBoxLayout* column,
                                           const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(46);
    column->addWidget(b);
    return b;
}

void BankVoucherScreen::addCancelButton(QVBoxLayout* body, const QString& text, const char* name) {
    // The button's parent is the widget the layout is installed on, so `body` must already belong
    // to one. cancel_ is kept so that refresh() can enable or disable the button.
    cancel_ = wideButton(body->parentWidget(), body, text, name);
    cancel_->setStyleSheet(QStringLiteral("background: #C62828; color: white;"));
    connect(cancel_, &QPushButton::clicked, this, [this] { state_->cancelVoucher(); });
}

// Lays out the page once, for the mode the state has at this moment. Fields that a mode or kind
// does not use keep a null pointer, which the other methods test. hotkeys_ is created last, and
// refresh() does nothing until it exists.
void BankVoucherScreen::build() {
    const bool view = state_->isViewMode();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Not a stack of pages: the notice bar belongs to the navigator's stack around the screen.
    loading_ = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new CircularProgressIndicator(36, loading_), 0, Qt::AlignCenter);
    outer->addWidget(loading_);
    loading_->hide();

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("bankVoucherPage"));
    page->setStyleSheet(QStringLiteral("#bankVoucherPage { background: %1; }")
                            .arg(QColor::fromRgba(AppColors::background).name()));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(view ? kind_.viewTitleKey : kind_.titleKey, kind_.appScreen,
                           AppBar::Leading::logo, page);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgba(kind_.barColor));
    bar->setPalette(barPalette);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 12);
    if (view) {
        auto* strip = new QLabel(QStringLiteral("👁  ") + uiText(kind_.viewNoticeKey), body);
        strip->setObjectName(QStringLiteral("viewModeNotice"));
        strip->setWordWrap(true);
        strip->setStyleSheet(QStringLiteral(
            "background: #FFF3E0; color: #8D4A00; padding: 8px; border-radius: 4px;"));
        bodyColumn->addWidget(strip);
    }

    form_ = new QWidget(body);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    // Puts a label above a field in a box of its own and adds it to the header row. The box is
    // returned so that label and field can be hidden together; `labelOut` hands out the label when
    // its text must change later.
    const auto labelled = [&](const QString& label, QWidget* field, int stretch,
                              QLabel** labelOut = nullptr) {
        auto* box = new QWidget(form_);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(label, box);
        if (labelOut) *labelOut = l;
        boxColumn->addWidget(l);
        field->setParent(box);
        boxColumn->addWidget(field);
        header->addWidget(box, stretch);
        return box;
    };
    date_ = new DateBox;
    date_->setObjectName(QStringLiteral("voucherDate"));
    date_->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date_->setCalendarPopup(true);
    date_->setDateRange(QDate(2020, 1, 1), QDate(2035, 1, 1));
    connect(date_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // setDate() in refresh() also emits this signal, hence the guard. The box knows only a
        // day, so the time of day is carried over from the state's date.
        if (!refreshing_) state_->setVoucherDate(QDateTime(d, state_->_voucherDate.time()));
    });
    labelled(uiText("bank_date_label"), date_, 2);
    instType_ = new QComboBox;
    instType_->setObjectName(QStringLiteral("instType"));
    // The item data is the code the state works with; the visible text depends on the language.
    instType_->addItem(uiText("inst_digital"), QStringLiteral("DIGITAL"));
    instType_->addItem(uiText("inst_cheque"), QStringLiteral("CHQ"));
    instType_->addItem(uiText("inst_cash"), QStringLiteral("CASH"));
    connect(instType_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!refreshing_) state_->setInstType(instType_->currentData().toString());
    });
    labelled(uiText("bank_inst_type_label"), instType_, 2);
    instNo_ = new QLineEdit;
    instNo_->setObjectName(QStringLiteral("instNo"));
    // textEdited fires for typing but not for setText(), so this needs no refreshing_ guard.
    connect(instNo_, &QLineEdit::textEdited, this,
            [this](const QString& uiText) { state_->_instNoController = uiText; });
    labelled(QString(), instNo_, kind_.bankNameField ? 3 : 4, &instNoLabel_);
    if (kind_.bankNameField) {
        bankName_ = new QLineEdit;
        bankName_->setObjectName(QStringLiteral("bankName"));
        connect(bankName_, &QLineEdit::textEdited, this,
                [this](const QString& uiText) { state_->_bankNameController = uiText; });
        bankNameBox_ = labelled(uiText("bank_bank_name_label"), bankName_, 2);
    }
    formColumn->addLayout(header);
    // An empty place that buildGrid() fills after the state has started, keeping the grid between
    // the header and the sections.
    gridHolder_ = new QVBoxLayout;
    formColumn->addLayout(gridHolder_);
    addSections(formColumn);
    formColumn->addWidget(new QLabel(QStringLiteral("Narration"), form_));
    narration_ = new QPlainTextEdit(form_);
    narration_->setTabChangesFocus(true);
    narration_->setObjectName(QStringLiteral("narration"));
    // Room for two lines of text plus 14 pixels: a line spacing of 16 gives a height of 46.
    narration_->setFixedHeight(narration_->fontMetrics().lineSpacing() * 2 + 14);
    narration_->setTabChangesFocus(true);
    // textChanged fires for setPlainText() as well as for typing, so the guard keeps a redraw from
    // writing back into the state.
    connect(narration_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_) state_->_narrationController = narration_->toPlainText();
    });
    formColumn->addWidget(narration_);
    bodyColumn->addWidget(form_);
    if (view) {
        // Nothing of the stored voucher can be focused or edited.
        form_->setEnabled(false);
        form_->setFocusPolicy(Qt::NoFocus);
        // These buttons go into the body, outside the disabled form, and so stay usable.
        addViewButtons(bodyColumn);
    } else {
        save_ = wideButton(body, bodyColumn, kind_.saveText, "voucherSave");
        save_->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold;")
                                 .arg(QColor::fromRgba(kind_.saveColor).name()));
        connect(save_, &QPushButton::clicked, this, [this] { state_->_save(); });
    }
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(new BrandFooter(state_->sources().maker, page));

    // The page is handed to this widget, and it is this widget that joins the outer layout.
    // refresh() shows either it or loading_.
    hotkeys_ =
        new VoucherHotkeys(*state_->sources().books, state_->sources().maker, state_->companyId,
                           kind_.voucherType, std::nullopt, {}, page, dialogs_, this);
    outer->addWidget(hotkeys_);
}

// Replaces any earlier grid. It needs the form, the holder layout and the header fields from
// build(), and its callbacks go straight to state_, which therefore has to outlive the grid.
void BankVoucherScreen::buildGrid() {
    delete grid_.data();
    DesktopDcGrid::Options o;
    o.accountsFor = [this](const QString& side) { return state_->accountsFor(side); };
    o.firstSide = state_->partySide();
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
    grid_->setObjectName(QStringLiteral("voucherGrid"));
    gridHolder_->addWidget(grid_);
    // Focus enters the grid from the last header field, which is the bank name where the kind has
    // one, and leaves it for the narration given as nextFocus.
    grid_->placeInTabOrderAfter(bankName_ ? bankName_ : instNo_);
}

// Builds a fresh panel for the grid's side area. The name and balance belong to the given line and
// are left out when it has no account; the bill references belong to the voucher's party and
// appear whichever line is active.
QWidget* BankVoucherScreen::infoPanel(const std::optional<DcLine>& line, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    const BankVoucherState& st = *state_;
    if (line && !line->accountCode.isEmpty()) {
        auto* name = new QLabel(st._accountName(line->accountCode), panel);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setWordWrap(true);
        column->addWidget(name);
        // A new balance line has no reads behind it, so each panel built for an account reads the
        // balance once.
        auto* balance = new AccountBalanceLine(st.companyId, kind_.balanceLabelKey, panel);
        balance->showFor(line->accountCode, st._voucherDate);
        column->addWidget(balance);
        column->addSpacing(6);
    }
    if (!st._partyCode.isEmpty() && st.allocatesBills()) {
        column->addWidget(new QLabel(uiText("dsk_bill_references") + QLatin1Char(':'), panel));
        QFont fixed(QStringLiteral("monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
        const auto mono = [&](const QString& text) {
            auto* l = new QLabel(text, panel);
            l->setFont(fixed);
            // The panel is narrow: a long reference goes on to a second line.
            l->setWordWrap(true);
            column->addWidget(l);
        };
        // A stored voucher shows the adjustments saved with it, otherwise the rows being worked on
        // now.
        const std::vector<AllocationRow> rows =
            st.allocation.viewed() ? st.allocation.viewedAdjustments() : st.allocation.rows();
        for (const AllocationRow& row : rows)
            if (row.selected && row.allocated > 1)
                mono(QStringLiteral("Adj.: ") + row.refNo + QStringLiteral("; ") +
                     amount_text::twoDecimals(row.allocated) + QLatin1Char(' ') + row.drCr);
        if (const qint64 rest = st.allocation.unallocatedOnAccount(); rest > 1)
            mono(uiText("dsk_on_account") + QStringLiteral(": ") + amount_text::twoDecimals(rest));
        // Adjusting is offered only while adding a voucher, and only when the party has open
        // items.
        if (!st.isViewMode() && !st.allocation.openItems().empty()) {
            auto* open = new QPushButton(uiText("dsk_bill_by_bill_title"), panel);
            open->setObjectName(QStringLiteral("billByBill"));
            connect(open, &QPushButton::clicked, this, [this] { state_->_showAdjustmentDialog(); });
            column->addWidget(open);
        }
    }
    column->addStretch(1);
    return panel;
}

// Copies the state into the widgets, never the other way. Calls that come before build() has
// finished return at once.
void BankVoucherScreen::refresh() {
    if (!hotkeys_) return;
    const BankVoucherState& st = *state_;
    refreshing_ = true;
    loading_->setVisible(st._loadingVoucher);
    hotkeys_->setVisible(!st._loadingVoucher);
    date_->setDate(st._voucherDate.date());
    const int type = instType_->findData(st._instType);
    // findData() gives -1 for a type the box does not list; the box then shows index 1, the cheque
    // entry, and the guard keeps that choice out of the state.
    instType_->setCurrentIndex(type < 0 ? 1 : type);
    const bool cheque = st._instType == QLatin1String("CHQ");
    instNoLabel_->setText(cheque ? QStringLiteral("Cheque No. (= Advice/Voucher No.)")
                                 : QStringLiteral("Inst./Txn No. (= Advice/Voucher No.)"));
    // Text is set only when it differs, because setText() moves the cursor to the end, which would
    // disturb someone typing in the middle.
    if (instNo_->text() != st._instNoController) instNo_->setText(st._instNoController);
    if (bankName_) {
        bankNameBox_->setVisible(cheque);
        if (bankName_->text() != st._bankNameController) bankName_->setText(st._bankNameController);
    }
    // Compared first for the same reason: setPlainText() resets the cursor and the undo history.
    if (narration_->toPlainText() != st._narrationController)
        narration_->setPlainText(st._narrationController);
    if (save_) {
        // Disabled during a save so that a second click cannot start another; rebindKeys() drops
        // the save key for the same time.
        save_->setEnabled(!st._saving);
        save_->setText(st._saving ? QStringLiteral("…") : kind_.saveText);
    }
    if (cancel_) cancel_->setEnabled(st.loadedVoucherId.has_value());
    refreshOwn();
    // The side panel shows the allocation, which the bill-by-bill dialog and a paste change
    // without the grid.
    if (grid_) grid_->refreshInfo();
    refreshing_ = false;
    // The keys depend on the mode, a running save and the loaded voucher, so they are bound anew
    // after each redraw.
    rebindKeys();
}

// Starts from an empty set each time, so an action that is not assigned here is not carried over.
// Viewing leaves copy and the subclass's print action; adding leaves copy, paste, add party and,
// unless a save is running, save.
void BankVoucherScreen::rebindKeys() {
    if (!hotkeys_) return;
    VoucherHotkeys::Actions a;
    const bool view = state_->isViewMode();
    if (!view && !state_->_saving) a.onSave = [this] { state_->_save(); };
    if (view) a.onPrint = printAction();
    if (!view)
        a.onAddParty = [this] {
            if (grid_) grid_->addAccountForActiveRow();
        };
    a.onCopy = [this]() -> std::optional<VoucherCopy> { return state_->_copyVoucher(); };
    if (!view) a.onPaste = [this](const VoucherCopy& copy) { state_->_pasteVoucher(copy); };
    hotkeys_->rebind(std::move(a), state_->loadedVoucherId);
}

// The tones do not map by name: Success becomes navy, Info becomes the bar's success tone, and
// anything else is shown as an error.
void BankVoucherScreen::showNotice(const BankVoucherNotice& n) {
    const NoticeBar::Tone tone = n.tone == BankVoucherNotice::Tone::Success ? NoticeBar::Tone::navy
                                 : n.tone == BankVoucherNotice::Tone::Info
                                     ? NoticeBar::Tone::success
                                     : NoticeBar::Tone::error;
    NoticeBar::of(this)->post(n.text, tone);
}

void BankVoucherScreen::close(bool result) {
    // The result goes to whoever pushed this screen. Outside a navigator stack the call does
    // nothing.
    if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop(result);
}

}  // namespace orvanta
