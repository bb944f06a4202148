/*
 * Shows one purchase bill, either for entry or for viewing, and keeps its widgets in step with a
 * PurchaseScreenState that holds the bill. User edits go from widget signals into the state; the
 * state reports back through onChanged, and refresh() then writes the state into the widgets
 * again. Callbacks also let the state post notices, close the screen, ask questions and open
 * master pages. The fixed form is built once, while the item grid and the charge rows are built
 * separately and replaced when needed. The state must exist before the form is filled, and
 * startUp() waits for the first show.
 */
#include "vouchers/purchase/purchase_screen.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/add_item_screen.h"
#include "theme/control_styles.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/grids/desktop_item_grid.h"
#include "vouchers/common/item_bill_tax_summary.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "widgets/bars/app_screen.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/bars/smart_navigation.h"
#include "widgets/fields/date_box.h"
#include "widgets/fields/labeled_field.h"
#include "widgets/fields/list_key_chooser.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

// Decodes as UTF-8 because many literals here hold Hindi text or symbols such as ₹ and ✕, which a
// Latin-1 conversion would garble.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: #1A365D;"));
    return label;
}

// A card that runs `onClick` when pressed.
class ClickCard final : public QFrame {
  public:
    // May stay empty; a press then does nothing beyond the normal frame handling.
    std::function<void()> onClick;
    using QFrame::QFrame;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && onClick) onClick();
    }
};

}  // namespace

// The order matters. dialogs_ is dereferenced to build state_, the callbacks are set before the
// form goes up, and retranslate() and refresh() write to widgets that buildForm() creates. The
// closing refresh() brings the new widgets in line with the state's starting values.
PurchaseScreen::PurchaseScreen(ItemBillSources sources, QString companyId, QString mode,
                               std::optional<int> voucherId, QWidget* parent)
    : QWidget(parent), ItemBillScreenParts<PurchaseScreenState>(voucherId) {
    setObjectName(QStringLiteral("purchaseScreen"));
    dialogs_ = ItemBillScreenKit::dialogsOver(this);
    state_ = std::make_unique<PurchaseScreenState>(
        std::move(sources), std::move(companyId), *dialogs_, std::move(mode),
        voucherId ? std::optional<qint64>(*voucherId) : std::nullopt);
    state_->onChanged = [this] { refresh(); };
    state_->onNotice = [this](const QString& text) { NoticeBar::of(this)->post(text); };
    // With no navigator above this screen there is nothing to pop, so the request to close is
    // dropped.
    state_->onClose = [this](bool result) {
        if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop(result);
    };
    // The row number indexes chargeRows_, which runs parallel to the state's charge rows. A
    // negative number or one past the end is ignored; with 2 rows, only 0 and 1 move the focus.
    state_->onFocusCharge = [this](int row) {
        if (row < 0 || row >= int(chargeRows_.size())) return;
        if (auto* amount = chargeRows_[std::size_t(row)]->findChild<QLineEdit*>(
                QStringLiteral("chargeAmount")))
            amount->setFocus();
    };
    // This callback and openMaster return tasks, so the state can wait for the user's answer
    // without blocking the event loop.
    state_->askDuplicate = [this](QString text) { return askDuplicate(std::move(text)); };
    state_->openMaster = [this](PurchaseMasterRequest r) { return openMaster(std::move(r)); };

    addPages(this, QStringLiteral("PURCHASE"), [this] { return buildForm(); });
    connect(&appLanguageNotifier(), &AppLanguageNotifier::changed, this, [this] { retranslate(); });
    retranslate();
    rebind();
    refresh();
}

// Clearing onChanged keeps a change reported during teardown from running refresh() on a screen
// that is being destroyed.
PurchaseScreen::~PurchaseScreen() {
    // The grid and the rows call into the state while they go: drop them first.
    state_->onChanged = nullptr;
    // The hotkey actions check only a QPointer to this screen, and that pointer is still set while
    // this destructor and the member destructors run. Deleting the hotkeys here means no action
    // can reach state_ after it is gone.
    delete hotkeys_;
    hotkeys_ = nullptr;
}

// Creates the parts that last as long as the screen and wires their signals. Texts that depend on
// the language are left empty for retranslate(), and the grid and the charges get only empty
// layouts, filled later by rebuildGrid() and rebuildCharges(). The top bar and the bottom strip
// sit outside body_, so the busy layer does not cover them.
QWidget* PurchaseScreen::buildForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar.
    auto* bar = new QFrame;
    bar->setStyleSheet(QStringLiteral("background: #1565C0; color: white;"));
    auto* barRow = new QHBoxLayout(bar);
    auto* logo = new QLabel;
    logo->setPixmap(assetImage(QStringLiteral("assets/orvanta_logo.png"), 32));
    logo->setFixedSize(32, 32);
    headerNo_ = new QLabel;
    headerNo_->setObjectName(QStringLiteral("purchaseHeaderNo"));
    headerNo_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    title_ = new QLabel;
    title_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 17px;"));
    barRow->addWidget(logo);
    barRow->addWidget(headerNo_);
    barRow->addStretch(1);
    barRow->addWidget(title_);
    barRow->addStretch(1);
    barRow->addWidget(new SmartNavigation(AppScreen::purchase));
    column->addWidget(bar);

    body_ = new QWidget;
    auto* bodyBox = new QVBoxLayout(body_);
    bodyBox->setContentsMargins(12, 8, 12, 8);

    // The AI scan card, or the view notice.
    auto* card = new ClickCard;
    card->setObjectName(QStringLiteral("purchaseScanCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setStyleSheet(
        QStringLiteral("#purchaseScanCard { background: #E3F2FD; border: 1px solid #90CAF9; "
                       "border-radius: 8px; }"));
    auto* cardRow = new QHBoxLayout(card);
    auto* icon = new QLabel(s("⬆"));
    icon->setStyleSheet(QStringLiteral("font-size: 20px; color: #1565C0;"));
    auto* cardText = new QVBoxLayout;
    scanTitle_ = new QLabel;
    scanTitle_->setStyleSheet(QStringLiteral("font-weight: 600; color: #0D47A1;"));
    cardText->addWidget(scanTitle_);
    cardText->addWidget(new QLabel(s("सप्लायर का बिल/चालान स्कैन करके Bill No, आइटम अपने आप भरें")));
    cardRow->addWidget(icon);
    cardRow->addLayout(cardText, 1);
    cardRow->addWidget(new QLabel(s("→")));
    // A scan would change the bill while it is being written, so presses are ignored during a
    // save.
    card->onClick = [this] {
        if (!state_->_isSaving) state_->_scanBillWithAI();
    };
    scanCard_ = card;
    bodyBox->addWidget(card);
    viewNotice_ = new QLabel;
    viewNotice_->setWordWrap(true);
    viewNotice_->setStyleSheet(
        QStringLiteral("background: #FFF8E1; border: 1px solid #FFE082; padding: 8px;"));
    bodyBox->addWidget(viewNotice_);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scrollBody_ = new QWidget;
    auto* content = new QVBoxLayout(scrollBody_);

    // Date and the supplier's bill number.
    date_ = new DateBox;
    date_->setObjectName(QStringLiteral("purchaseDate"));
    date_->setCalendarPopup(true);
    // Day and month carry no leading zero: 5 March 2024 shows as 5/3/2024. Both ends of the range
    // set below can be chosen.
    date_->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    date_->setMinimumDate(QDate(2020, 1, 1));
    date_->setMaximumDate(QDate(2030, 1, 1));
    // refresh() also sets the date, and this signal fires then too. The refreshing_ check stops
    // that echo from being written back to the state as if the user had picked a date.
    connect(date_, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        if (refreshing_) return;
        state_->setInvoiceDate(d);
    });
    billNo_ = new QLineEdit;
    billNo_->setObjectName(QStringLiteral("purchaseBillNo"));
    // textEdited fires only for typing, not for setText(), so refresh() can fill the field without
    // looping back here. The same holds for the other line edits wired this way.
    connect(billNo_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_->_supplierBillNoController = t; });
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(new LabeledField(s("DATE"), date_), 1);
    firstRow->addWidget(new LabeledField(s("Sup. Bill No"), billNo_), 1);
    content->addLayout(firstRow);

    // Supplier.
    partyName_ = new QLineEdit;
    partyName_->setObjectName(QStringLiteral("purchaseSupplier"));
    partyName_->setPlaceholderText(s("Type supplier name..."));
    // Unlike the bill number, this needs a refresh after each edit, because the suggestion list,
    // the "Add" prompt and the GSTIN line all depend on the typed name.
    connect(partyName_, &QLineEdit::textEdited, this, [this](const QString& t) {
        state_->supplier()._partyNameController = t;
        refresh();
    });
    content->addWidget(new LabeledField(s("Supplier (Party)"), partyName_));
    partyList_ = new QListWidget;
    partyList_->setMaximumHeight(130);
    // The clicked row is used as an index into a fresh partySuggestions() result. This works
    // because refresh() fills the list from the same call in the same order, so the list must not
    // be sorted or filtered on its own. The row is read before _selectParty(), since a refresh
    // clears the list and deletes the item.
    connect(partyList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const auto found = state_->partySuggestions();
        const int row = partyList_->row(item);
        if (row >= 0 && row < int(found.size())) state_->_selectParty(found[std::size_t(row)]);
    });
    ListKeyChooser::attach(partyName_, partyList_);
    content->addWidget(partyList_);
    partyMissing_ =
        new QLabel(s("<span style='color:#C62828'>Party available nahi hai</span> "
                     "<a href='add'>Add</a>"));
    connect(partyMissing_, &QLabel::linkActivated, this,
            [this](const QString&) { state_->_promptAddNewParty(); });
    content->addWidget(partyMissing_);
    partyGstin_ = new QLabel;
    content->addWidget(partyGstin_);

    // Items.
    auto* itemsHead = new QHBoxLayout;
    itemsHead->addWidget(heading(s("Purchase Details"), scrollBody_));
    noItems_ = new QLabel(s("(No items added)"));
    noItems_->setStyleSheet(control_styles::mutedText());
    itemsHead->addWidget(noItems_);
    itemsHead->addStretch(1);
    content->addLayout(itemsHead);
    gridHost_ = new QVBoxLayout;
    content->addLayout(gridHost_);

    // Charges.
    chargesTitle_ = heading(QString(), scrollBody_);
    content->addWidget(chargesTitle_);
    chargesBox_ = new QVBoxLayout;
    content->addLayout(chargesBox_);
    addCharge_ = new QPushButton;
    addCharge_->setObjectName(QStringLiteral("purchaseAddCharge"));
    // Only the state is changed here. The widgets follow when refresh() finds that the number of
    // rows differs.
    connect(addCharge_, &QPushButton::clicked, this, [this] { state_->_addExtraChargeRows(); });
    content->addWidget(addCharge_, 0, Qt::AlignLeft);

    summary_ = new ItemBillTaxSummary(QStringLiteral("purchase"), [this](int i, const QString& t) {
        // The index picks the field: 0 CGST, 1 SGST, 2 IGST, 3 round-off. An edit reported with i
        // = 2 therefore lands in _igstController. It must stay within 0 to 3 because it indexes
        // the array directly, and a reordering here has to match the summary widget.
        QString* fields[] = {&state_->lines()._cgstController, &state_->lines()._sgstController,
                             &state_->lines()._igstController, &state_->_roundOffController};
        *fields[i] = t;
        refresh();
    });
    summary_->taxableValue()->setFont(QFont(QStringLiteral("monospace")));
    content->addWidget(summary_);
    content->addStretch(1);
    scroll->setWidget(scrollBody_);
    bodyBox->addWidget(scroll, 1);
    column->addWidget(body_, 1);

    // Created after the scroll area and kept out of the layout, so it lies on top of the body
    // instead of taking space in it. Its size has to be set by hand, as resizeEvent() does.
    busy_ = new QWidget(body_);
    busy_->setObjectName(QStringLiteral("purchaseBusyLayer"));
    // An alpha of 77 out of 255 is about 30 percent black, which dims the form but leaves it
    // readable.
    busy_->setStyleSheet(QStringLiteral("#purchaseBusyLayer { background: rgba(0, 0, 0, 77); }"));
    busy_->setAttribute(Qt::WA_StyledBackground);
    auto* busyBox = new QVBoxLayout(busy_);
    busyBox->addWidget(new CircularProgressIndicator(36), 0, Qt::AlignCenter);
    busy_->hide();

    // Bottom.
    auto* totalStrip = new QFrame;
    totalStrip->setStyleSheet(QStringLiteral("background: #E8EAF6;"));
    auto* totalRow = new QHBoxLayout(totalStrip);
    auto* grand = new QLabel(s("GRAND TOTAL"));
    grand->setStyleSheet(QStringLiteral("font-weight: 700;"));
    grandTotal_ = new QLabel;
    grandTotal_->setObjectName(QStringLiteral("purchaseGrandTotal"));
    grandTotal_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    totalRow->addWidget(grand);
    totalRow->addStretch(1);
    totalRow->addWidget(grandTotal_);
    column->addWidget(totalStrip);
    save_ = new QPushButton(s("SAVE PURCHASE BILL"));
    save_->setObjectName(QStringLiteral("purchaseSave"));
    save_->setStyleSheet(control_styles::colourTile(QColor(0x15, 0x65, 0xC0), s("padding: 10px; font-weight: 700;")));
    connect(save_, &QPushButton::clicked, this, [this] { state_->_savePurchaseVoucher(); });
    cancel_ = new QPushButton(s("CANCEL VOUCHER"));
    cancel_->setObjectName(QStringLiteral("purchaseCancel"));
    cancel_->setStyleSheet(control_styles::colourTile(QColor(0xC6, 0x28, 0x28), s("padding: 10px; font-weight: 700;")));
    connect(cancel_, &QPushButton::clicked, this, [this] { state_->cancelVoucher(); });
    // Both buttons are in the layout, but refresh() shows just one: save for entry, cancel for
    // view mode.
    column->addWidget(save_);
    column->addWidget(cancel_);
    column->addWidget(new BrandFooter(state_->sources().maker));
    return form;
}

// Runs from the constructor, on the app's own language signal and on Qt's LanguageChange event.
// The charge rows are rebuilt because their amount label takes its translated text only at
// creation. Labels that buildForm() sets from literals are left as they are.
void PurchaseScreen::retranslate() {
    title_->setText(AppStrings::of(state_->isViewMode() ? QStringLiteral("pur_view_title")
                                                        : QStringLiteral("pur_title")));
    scanTitle_->setText(AppStrings::of(QStringLiteral("ai_scan_bill_file_title")));
    viewNotice_->setText(s("👁 ") + AppStrings::of(QStringLiteral("voucher_view_mode_notice")));
    chargesTitle_->setText(AppStrings::of(QStringLiteral("pur_extra_charges")));
    addCharge_->setText(AppStrings::of(QStringLiteral("pur_add_charge")));
    rebuildCharges();
}

void PurchaseScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// A widget can be shown again, for example after being hidden, but the bill must be started only
// once. The flag is set before startUp() so that a nested show event cannot start it a second
// time.
void PurchaseScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    state_->startUp();
}

void PurchaseScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize can arrive before buildForm() has made the layer, hence the null check.
    if (busy_) busy_->setGeometry(body_->rect());
}

// Builds the full set of shortcuts anew from the current state, so an action left unset here is
// simply not offered. Saving needs entry mode and at least one item, adding, pasting and modifying
// need entry mode, and copying works in both modes. refresh() calls this at its end, so the set
// follows the first item added or the last one removed.
void PurchaseScreen::rebind() {
    const bool view = state_->isViewMode();
    VoucherHotkeys::Actions a;
    QPointer<PurchaseScreen> self(this);
    if (!view && !state_->lines()._items.empty())
        a.onSave = [self] {
            if (self) self->state_->_savePurchaseVoucher();
        };
    if (!view) {
        a.onAddParty = [self] {
            if (self) self->state_->_promptAddNewParty();
        };
        a.onAddItem = [self] {
            if (self) self->state_->_promptAddNewItem();
        };
        a.onPaste = [self](const VoucherCopy& copy) {
            if (self) self->state_->_pasteVoucher(copy);
        };
        a.onModifyMaster = [self] {
            if (self) self->state_->_modifyParty();
        };
    }
    a.onCopy = [self]() -> std::optional<VoucherCopy> {
        if (!self) return std::nullopt;
        return self->state_->_copyVoucher();
    };
    // The voucher id is handed over only in view mode; during entry it is withheld even if the
    // state has one.
    hotkeys_->rebind(std::move(a), view ? state_->voucherId : std::nullopt);
}

// Replaces the item grid with one made from the state's current lines, master items and mode. It
// runs as the callback that refresh() gives to syncGrid().
void PurchaseScreen::rebuildGrid() {
    // A new grid is a new bill (saved, pasted, scanned): the keys start at the top of the page.
    const bool hadFocus = dropGrid(this);
    DesktopItemGrid::Options o;
    o.masterItems = state_->_dbItems;
    o.priceKeys = {QStringLiteral("purchase_price"), QStringLiteral("selling_price")};
    o.initialLines = state_->lines().gridLines();
    QPointer<PurchaseScreen> self(this);
    // The grid hands over its complete list of lines on a change. The QPointer turns a late call
    // into nothing once the screen is gone.
    o.onChanged = [self](const std::vector<DesktopItemLine>& lines) {
        if (self) self->state_->_onGridChanged(lines);
    };
    o.askDescription = state_->_showItemDescription;
    o.readOnly = state_->isViewMode();
    o.showGstInfo = isGstApplicableNotifier().value();
    o.nextFocus = addCharge_;
    // The grid owns these callbacks and may go while the master is open: what the waiting
    // coroutine needs lives in its own frame (its parameters), not in the callback.
    o.onAddItem = [self](QString name) { return masterForGrid(self, std::move(name), false); };
    // The last argument is what separates the two callbacks: true to modify the named item, false
    // above to add a new one.
    o.onModifyItem = [self](QString name) { return masterForGrid(self, std::move(name), true); };
    // Notes which master data this grid was built from, as builtGridVersion_ does for the bill
    // lines.
    gridMasterVersion_ = state_->_masterDataVersion;
    grid_ = new DesktopItemGrid(std::move(o));
    // The name carries the version, so a _gridVersion of 3 gives "item-grid-3" and successive
    // versions can be told apart.
    grid_->setObjectName(QStringLiteral("item-grid-%1").arg(state_->lines()._gridVersion));
    gridHost_->addWidget(grid_);
    // Made after the form: Tab goes from the supplier into the grid, as the page reads.
    grid_->placeInTabOrderAfter(partyName_);
    builtGridVersion_ = state_->lines()._gridVersion;
    if (hadFocus) NavigatorStack::focusFirstField(this);
}

// Throws away all charge row widgets and makes one per row in the state. Used when the number of
// rows changes or the language does; plain value changes go through syncCharges(), which leaves
// the widgets in place.
void PurchaseScreen::rebuildCharges() {
    const std::size_t before = chargeRows_.size();
    // Read before anything is removed, because taking down and making widgets can move the focus.
    // window()->focusWidget() also gives an answer while the window is not active.
    const bool fromAddButton = window()->focusWidget() == addCharge_;
    // The rows are hidden at once but deleted only when control returns to the event loop, as one
    // of their own signals may still be running. Old and new rows share object names for a moment,
    // so lookups have to start from a row and not from the screen.
    for (QWidget* w : chargeRows_) {
        chargesBox_->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    chargeRows_.clear();
    const bool view = state_->isViewMode();
    for (std::size_t i = 0; i < state_->charges()._extraChargeRows.size(); ++i) {
        auto* rowWidget = new QWidget;
        auto* col = new QVBoxLayout(rowWidget);
        col->setContentsMargins(0, 0, 0, 0);
        auto* line = new QHBoxLayout;
        auto* account = new QLineEdit;
        account->setObjectName(QStringLiteral("chargeAccount"));
        account->setPlaceholderText(s("Type to search..."));
        auto* amount = new QLineEdit;
        amount->setObjectName(QStringLiteral("chargeAmount"));
        // Guides on-screen keyboards only and does not filter what a hardware keyboard types; the
        // length cap below applies to both.
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        amount->setMaxLength(figure_limits::kMaxLength);
        auto* prefix = new QLabel;
        prefix->setObjectName(QStringLiteral("chargePrefix"));
        auto* close = new QToolButton;
        close->setText(s("✕"));
        close->setStyleSheet(QStringLiteral("color: #C62828;"));
        close->setEnabled(!view);
        line->addWidget(new LabeledField(s("Account"), account), 2);
        line->addWidget(prefix);
        line->addWidget(
            new LabeledField(AppStrings::of(QStringLiteral("pur_amount_label")), amount), 1);
        line->addWidget(close);
        col->addLayout(line);
        // This text is just a starting value. The syncCharges() call at the end replaces it with
        // chargeNote() for the row and decides whether it shows.
        auto* note = new QLabel(AppStrings::template_(
            QStringLiteral("figure_amount_too_large_template"),
            {{QStringLiteral("max"), money::formatIndian(figure_limits::kAmountLimit, 0)}}));
        note->setObjectName(QStringLiteral("chargeAmountNote"));
        note->setStyleSheet(QStringLiteral("color: #B91C1C;"));
        note->setAlignment(Qt::AlignRight);
        note->hide();
        col->addWidget(note);
        auto* list = new QListWidget;
        list->setObjectName(QStringLiteral("chargeSuggestions"));
        list->setMaximumHeight(130);
        list->hide();
        ListKeyChooser::attach(account, list);
        col->addWidget(list);
        // The handlers keep the row's index, not a pointer to its data. That stays right because a
        // change in the number of rows rebuilds them all: after row 1 of 3 is removed, the two
        // rows left are made again with i = 0 and i = 1.
        connect(account, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { state_->setChargeSearch(i, t); });
        connect(amount, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { state_->setChargeAmount(i, t); });
        // Same contract as the supplier list: the row number must match the order in which
        // syncCharges() filled this list, and it is read before the state call, which can lead to
        // the list being cleared.
        connect(list, &QListWidget::itemClicked, this, [this, i, list](QListWidgetItem* item) {
            const auto found = state_->charges().chargeSuggestions(i);
            const int r = list->row(item);
            if (r >= 0 && r < int(found.size())) state_->setChargeAccount(i, found[std::size_t(r)]);
        });
        // Removing the row directly would take down the button inside its own click handler. The
        // timer is tied to the screen, so it does not fire if the screen is destroyed first.
        connect(close, &QToolButton::clicked, this, [this, i] {
            // The row goes after this click returns.
            QTimer::singleShot(0, this, [this, i] { state_->_removeExtraChargeRow(i); });
        });
        chargesBox_->addWidget(rowWidget);
        chargeRows_.push_back(rowWidget);
    }
    // The rows are made after the page: Tab goes through them where they show, after the
    // grid and before the add button; rows just added take the keys in their first field.
    QWidget* last = grid_ ? static_cast<QWidget*>(grid_->cell(9, DesktopItemGridState::Cell::rate))
                          : static_cast<QWidget*>(partyName_);
    // setTabOrder() links only one pair, so each field is chained to the one before it. Two rows
    // give: start, account 0, amount 0, account 1, amount 1, add button. The start is a grid cell,
    // or the supplier field when no grid exists yet, as on the constructor's first call.
    for (QWidget* row : chargeRows_)
        for (const char* name : {"chargeAccount", "chargeAmount"}) {
            QWidget* field = row->findChild<QLineEdit*>(QString::fromLatin1(name));
            QWidget::setTabOrder(last, field);
            last = field;
        }
    QWidget::setTabOrder(last, addCharge_);
    syncCharges();
    // Focus moves only when the add button had it and rows were really added. Going from 2 rows to
    // 4, chargeRows_[2] is the first new one and its account field gets the keys.
    if (fromAddButton && chargeRows_.size() > before)
        chargeRows_[before]->findChild<QLineEdit*>(QStringLiteral("chargeAccount"))->setFocus();
}

// Copies the state into the existing row widgets without replacing them, so the field being typed
// in keeps its focus. The loop stops at the shorter of the two lists, because widgets and state
// rows may differ in number until the next rebuild.
void PurchaseScreen::syncCharges() {
    for (std::size_t i = 0; i < chargeRows_.size() && i < state_->charges()._extraChargeRows.size();
         ++i) {
        const PurchaseChargeRow& row = state_->charges()._extraChargeRows[i];
        QWidget* w = chargeRows_[i];
        ItemBillTaxSummary::setTextIfChanged(
            w->findChild<QLineEdit*>(QStringLiteral("chargeAccount")), row.searchText);
        ItemBillTaxSummary::setTextIfChanged(
            w->findChild<QLineEdit*>(QStringLiteral("chargeAmount")), row.amountText);
        auto* note = w->findChild<QLabel*>(QStringLiteral("chargeAmountNote"));
        const QString noted = state_->chargeNote(i);
        note->setText(noted);
        note->setVisible(!noted.isEmpty());
        // A discount account is marked by a minus sign in this label; the text in the amount field
        // is not altered.
        w->findChild<QLabel*>(QStringLiteral("chargePrefix"))
            ->setText(PurchaseScreenState::_isDiscountAccount(row.account) ? s("− ₹ ") : s("₹ "));
        auto* list = w->findChild<QListWidget*>(QStringLiteral("chargeSuggestions"));
        // No suggestions are offered in view mode, which also keeps the list hidden.
        const auto found = state_->isViewMode() ? std::vector<QVariantMap>{}
                                                : state_->charges().chargeSuggestions(i);
        list->clear();
        for (const QVariantMap& l : found)
            list->addItem(l.value(QStringLiteral("name_en")).toString());
        list->setVisible(!found.empty());
    }
}

// Writes the whole state into the widgets. A call made while one is running is dropped, not
// queued, so nothing in here should change the bill and count on a second pass. The flag also
// tells the date handler that the change did not come from the user.
void PurchaseScreen::refresh() {
    if (refreshing_ || !state_) return;
    refreshing_ = true;
    PurchaseScreenState& st = *state_;
    const bool view = st.isViewMode();
    // A loading profile holds back both modes, a loading voucher only view mode. In entry mode
    // with the profile ready this is false, whatever _isLoadingVoucher says, and page 1 is shown.
    const bool loading = st._isLoadingProfile || (view && st._isLoadingVoucher);
    pages_->setCurrentIndex(loading ? 0 : 1);

    headerNo_->setText(st._headerVoucherNo());
    scanCard_->setVisible(!view && st._isAiActive);
    viewNotice_->setVisible(view);
    // Blocks clicks on the whole content, including the buttons and lists in it. Keyboard input is
    // not affected by this attribute, so the fields are set read-only as well.
    scrollBody_->setAttribute(Qt::WA_TransparentForMouseEvents, view);
    for (QLineEdit* e :
         {billNo_, partyName_, taxField(0), taxField(1), taxField(2), taxField(3)})
        e->setReadOnly(view);
    for (QWidget* row : chargeRows_)
        for (QLineEdit* e : row->findChildren<QLineEdit*>()) e->setReadOnly(view);
    date_->setReadOnly(view);

    // Setting the date only when it differs leaves the editor alone while the user is stepping
    // through day, month and year.
    if (date_->date() != st._invoiceDate.date()) date_->setDate(st._invoiceDate.date());
    ItemBillTaxSummary::setTextIfChanged(billNo_, st._supplierBillNoController);
    ItemBillTaxSummary::setTextIfChanged(partyName_, st.supplier()._partyNameController);
    const auto found = view ? std::vector<QVariantMap>{} : st.partySuggestions();
    partyList_->clear();
    for (const QVariantMap& p : found) {
        QString label = p.value(QStringLiteral("name_en")).toString();
        const QString gstin = p.value(QStringLiteral("gstin")).toString();
        // The GSTIN goes on a second line of the same entry, so one entry still stands for one
        // supplier and the row numbers stay valid.
        if (!gstin.isEmpty()) label += QLatin1Char('\n') + gstin;
        partyList_->addItem(label);
    }
    partyList_->setVisible(!found.empty());
    const bool typed = !st.supplier()._partyNameController.trimmed().isEmpty();
    // Offers to add a supplier only in entry mode, when something other than spaces is typed and
    // it matches nobody. A partial match fills the list instead, and the prompt stays hidden.
    partyMissing_->setVisible(!view && typed && !st.partyQueryIsExact() && found.empty());
    // The number is shown only while the typed name is an exact match, so it does not linger
    // beside a name that has since been edited.
    partyGstin_->setText(st.supplier()._partyGstinController);
    partyGstin_->setVisible(st.partyQueryIsExact() &&
                            !st.supplier()._partyGstinController.isEmpty());

    noItems_->setVisible(st.lines()._items.empty());
    // The masters loaded after the grid was built (the profile's refresh comes first).
    syncGrid(loading, [this] { rebuildGrid(); });

    // Comparing counts is enough to choose: a different number needs new widgets and new indexes,
    // while an equal number only needs new values. Rebuilding on each refresh would take the focus
    // away during typing.
    if (chargeRows_.size() != st.charges()._extraChargeRows.size())
        rebuildCharges();
    else
        syncCharges();
    addCharge_->setEnabled(!view);

    summary_->draw(st._getEffectiveTotals(), st.lines());
    grandTotal_->setText(s("Rs. ") + ItemBillTaxSummary::twoDecimals(st.grandTotal()));

    save_->setVisible(!view);
    save_->setEnabled(!st.lines()._items.empty() && !st._isSaving);
    cancel_->setVisible(view);
    // Without an id there is no stored voucher to cancel.
    cancel_->setEnabled(st.voucherId.has_value());
    coverWhileSaving();
    rebind();
    refreshing_ = false;
}

// Opens the account or item page on top of this one and waits until it closes. The request is
// taken by value so that it lives in the coroutine's frame during the wait. After the wait no
// member is touched, so the result can be returned even if this screen has gone. Without a
// navigator the answer is false.
QCoro::Task<bool> PurchaseScreen::openMaster(PurchaseMasterRequest request) {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return false;
    QWidget* page = nullptr;
    if (request.kind == PurchaseMasterRequest::Kind::account)
        page = new AddAccountScreen(state_->sources(), state_->companyId, request.initialName,
                                    request.onSaved, request.accountCode);
    else
        page = new AddItemScreen(state_->sources(), state_->companyId, request.initialName,
                                 request.onSaved, request.itemName);
    const QVariant result = co_await nav->pushAndWait(page);
    // A page that closes without a result gives an empty QVariant, which converts to false.
    co_return result.toBool();
}

// Asks whether to go on when the bill number already exists. The no button reads "cancel" and the
// yes button "save anyway"; the dialog's answer is passed on unchanged.
QCoro::Task<bool> PurchaseScreen::askDuplicate(QString text) {
    ItemBillScreenKit::Question q;
    q.windowTitle = s("Bill No. पहले से मौजूद है");
    q.title = s("<span style='color:#EF6C00'>⚠</span> Bill No. पहले से मौजूद है");
    q.body = std::move(text);
    q.noText = s("रद्द करें");
    q.yesText = s("फिर भी सेव करें");
    q.yesStyle =
        QStringLiteral("QPushButton { background: #EF6C00; color: white; padding: 6px 16px; }");
    // Held in a local, the task stays in this coroutine's frame until the user has answered.
    auto asking = ItemBillScreenKit::ask(this, std::move(q));
    co_return co_await std::move(asking);
}

}  // namespace orvanta
