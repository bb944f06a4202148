/*
 * Drives the sale bill page as a view over SaleBillScreenState: edits go into the state, the state
 * calls onChanged, and refresh() writes its values back into the widgets. State, dialogs and
 * masters sit in a shared Core, which running coroutines hold so that they can finish after the
 * widget is gone. The widgets must exist before the callbacks are set and the state is started,
 * since refresh() touches them. The item grid is replaced only when its version moves and the
 * charge rows only when their count changes, so typing and focus survive ordinary refreshes.
 */
#include "vouchers/sale/sale_bill_screen.h"
#include "vouchers/sale/sale_bill_screen_p.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "theme/app_theme.h"
#include "utils/date_text.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/grids/desktop_item_grid.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/sale/sale_bill_eway_sections.h"
#include "vouchers/sale/sale_bill_state.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/bars/smart_navigation.h"
#include "widgets/fields/list_key_chooser.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

// An absent key and a stored null both come back as an empty string, so callers can join the
// result into a label without a check.
QString field(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Dynamic property in which applyReadOnly() parks a widget's own focus policy during a lock. Its
// presence also marks the widget as already handled.
const char* kHeldFocus = "_saleBillHeldFocus";

// Writes only on a difference, because QLineEdit::setText() moves the cursor to the end and drops
// the undo history, which would disturb someone typing in the middle of a field at each refresh.
// Signals are blocked so that the page's own write is not reported through textChanged.
void setTextKept(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

// Keeps `keep` alive until `task` has finished.
template <typename Keep>
QCoro::Task<void> holding(Keep keep, QCoro::Task<void> task) {
    // Both parameters are taken by value and so live in the coroutine frame; that is what carries
    // `keep` across the suspension.
    co_await std::move(task);
    (void)keep;
}

}  // namespace

// The order of steps matters: dialogs and masters come before the state that uses them, build()
// before the callbacks that reach the widgets, and start() last, since a task it hands over may
// report a change at once. The closing refresh() shows the first view whether or not a task has
// done so.
SaleBillScreen::SaleBillScreen(ItemBillSources sources, QString companyId, QString mode,
                               std::optional<int> voucherId, QWidget* parent,
                               std::shared_ptr<VoucherDialogs> dialogs,
                               std::shared_ptr<SaleBillMasters> masters)
    : QWidget(parent), voucherId_(voucherId), core_(std::make_shared<Core>()) {
    setObjectName(QStringLiteral("saleBillScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF4, 0xF8));
    setPalette(pal);
    if (!dialogs) {
        // Core owns the dialogs and a running task can keep Core past the widget's life, so this
        // callback may fire late. The QPointer is null by then and the message is dropped.
        QPointer<QWidget> self(this);
        dialogs = QtVoucherDialogs::forVoucherScreen(this, [self](const QString& text, bool ok) {
            if (self)
                NoticeBar::of(self)->post(text,
                                          ok ? NoticeBar::Tone::success : NoticeBar::Tone::error);
        });
    }
    core_->dialogs = std::move(dialogs);
    // The default masters are made from `sources` here, before the next statement moves it into
    // the state.
    core_->masters = masters ? std::move(masters) : screenSaleBillMasters(this, sources);
    // Any mode other than "view" becomes "add", so the state meets just these two values.
    core_->state = std::make_unique<SaleBillScreenState>(
        std::move(sources), std::move(companyId), *core_->dialogs,
        mode == QLatin1String("view") ? QStringLiteral("view") : QStringLiteral("add"),
        voucherId ? std::optional<qint64>(*voucherId) : std::nullopt);
    SaleBillScreenState& s = *core_->state;
    s.masters = core_->masters.get();
    build();

    // These callbacks capture a bare `this` while the state can outlive the widget inside Core,
    // which is why the destructor has to clear each of them. A callback added here needs the same
    // there.
    s.onChanged = [this] { refresh(); };
    s.onNotice = [this](const SaleBillNotice& notice) {
        const NoticeBar::Tone tone = notice.tone == NoticeTone::Success ? NoticeBar::Tone::success
                                     : notice.tone == NoticeTone::Error ? NoticeBar::Tone::error
                                                                        : NoticeBar::Tone::plain;
        NoticeBar::of(this)->post(notice.text, tone);
    };
    s.onClose = [this](bool result) { closeWith(result); };
    s.onFocusCharge = [this](int row) {
        // A row number without widgets is ignored. Rows get their widgets in syncCharges(), so a
        // new row can take the focus only after a refresh has made it.
        if (row >= 0 && row < int(chargeRows_.size()))
            chargeRows_[std::size_t(row)]->amount->setFocus();
    };
    // The captions are set inside refresh() and not once at construction, so a language change
    // needs nothing more than another pass.
    connect(&appLanguageNotifier(), &AppLanguageNotifier::changed, this, [this] { refresh(); });
    s.start([this](QCoro::Task<void> task) { startTask(std::move(task)); });
    refresh();
}

SaleBillScreen::~SaleBillScreen() {
    // Tasks still running keep the state; it no longer reaches this widget.
    SaleBillScreenState& s = *core_->state;
    s.onChanged = nullptr;
    s.onNotice = nullptr;
    s.onClose = nullptr;
    s.onFocusCharge = nullptr;
}

const QString& SaleBillScreen::companyId() const {
    return core_->state->companyId;
}
const QString& SaleBillScreen::mode() const {
    return core_->state->mode;
}
SaleBillScreenState& SaleBillScreen::state() {
    return *core_->state;
}

// Runs a task detached: a QCoro coroutine starts at once and carries on when its returned Task is
// dropped. The copy of core_ given to holding() keeps state, dialogs and masters alive to the end,
// even if the page closes meanwhile.
void SaleBillScreen::startTask(QCoro::Task<void> task) {
    holding(core_, std::move(task));
}

// Copies the state into the widgets. Writing a widget can call back into the state and so lead
// here again; the inner call then only raises pendingRefresh, and the outer loop makes another
// full pass. The flag is cleared at the start of a pass, not at its end, so that a request made
// during the pass is not lost.
void SaleBillScreen::refresh() {
    if (refreshing_) {
        core_->pendingRefresh = true;
        return;
    }
    refreshing_ = true;
    do {
        core_->pendingRefresh = false;
        SaleBillScreenState& s = *core_->state;
        // A new bill waits for the profile alone; a viewed one waits for its voucher as well.
        const bool loading = s._isLoadingProfile || (s.isViewMode() && s._isLoadingVoucher);
        loading_->setVisible(loading);
        hotkeys_->setVisible(!loading);
        // The rest of the page is hidden at this point, so it is not filled from half-loaded
        // state. A later refresh with the loading over fills all of it.
        if (loading) break;
        const bool view = s.isViewMode();
        title_->setText(view ? uiText("sale_view_title") : uiText("sale_new_title"));
        viewBanner_->setVisible(view);
        viewBannerText_->setText(uiText("voucher_view_mode_notice"));
        lockBanner_->refresh();

        detailsHeading_->setText(uiText("sale_invoice_details"));
        const bool seriesShown = !view && !s.letterhead()._seriesList.empty();
        seriesLabel_->setVisible(seriesShown);
        series_->setVisible(seriesShown);
        seriesLabel_->setText(uiText("bser_series_label"));
        if (seriesShown) {
            // The list is refilled on each pass, and clear(), the first addItem() and
            // setCurrentIndex() would otherwise look like the user choosing a series.
            const QSignalBlocker block(series_);
            series_->clear();
            series_->addItem(s.letterhead()._ownCompanyName, QString());
            for (const BillSeries& b : s.letterhead()._seriesList) series_->addItem(b.name, b.id);
            // Entry 0 is the company's own name and stands for no chosen series. findData() gives
            // -1 for an id that is not in the list, and max(0, -1) brings that back to entry 0 as
            // well.
            series_->setCurrentIndex(
                s.letterhead()._selectedSeries
                    ? std::max(0, series_->findData(s.letterhead()._selectedSeries->id))
                    : 0);
        }
        numberLabel_->setText(uiText("invoice_number_label"));
        setTextKept(number_, s._invoiceNoController);
        dateLabel_->setText(uiText("date_label"));
        date_->setText(date_text::unpadded(s._invoiceDate.date()) +
                       QStringLiteral("  📅"));
        scan_->refresh();

        partyHeading_->setText(uiText("sale_party_section"));
        partyLabel_->setText(uiText("party_name_label"));
        partyName_->setPlaceholderText(uiText("party_search_hint"));
        syncParty();

        shippingHeading_->setText(uiText("sale_shipping_section"));
        shipSame_->setText(uiText("sale_ship_same_as_bill"));
        {
            // setChecked() emits toggled() when the value differs; blocked, so that showing the
            // state is not taken for a user's click.
            const QSignalBlocker block(shipSame_);
            shipSame_->setChecked(s.party()._shippingSameAsBilling);
        }
        shippingFields_->setVisible(!s.party()._shippingSameAsBilling);
        shipNameLabel_->setText(uiText("sale_shipping_name_label"));
        shipAddressLabel_->setText(uiText("sale_shipping_address_label"));
        shipStateLabel_->setText(uiText("state_label"));
        shipGstinLabel_->setText(uiText("gstin_optional_label"));
        setTextKept(shipName_, s.party()._shippingNameController);
        setTextKept(shipAddress_, s.party()._shippingAddressController);
        setTextKept(shipState_, s.party()._shippingStateController);
        setTextKept(shipGstin_, s.party()._shippingGstinController);

        itemsHeading_->setText(uiText("items_input_section"));
        syncGrid();
        chargesHeading_->setText(uiText("pur_extra_charges"));
        addCharge_->setText(uiText("pur_add_charge"));
        syncCharges();
        syncSummary();

        // The e-way sections are refreshed only while the bill needs them, so they may hold old
        // values when hidden and must be refreshed as they appear.
        const bool ewayShown = s._isEwayBillRequired();
        eway_->setVisible(ewayShown);
        if (ewayShown) eway_->refresh();
        ewayNumber_->setVisible(ewayShown);
        if (ewayShown) ewayNumber_->refresh();

        reprint_->setVisible(view);
        reprint_->setEnabled(!s._isReprinting);
        reprint_->setText((s._isReprinting ? QStringLiteral("… ") : QStringLiteral("🖨  ")) +
                          uiText("payment_reprint_button"));
        cancel_->setVisible(view);
        cancel_->setText(uiText("contra_cancel_voucher_button"));
        save_->setVisible(!view);
        save_->setEnabled(!s._isSaving);
        save_->setText(s._isSaving ? QStringLiteral("…") : uiButtonText("save_and_print"));

        // Must follow the syncs above: they may have just created a grid or charge rows, and the
        // lock reaches only widgets that exist when it walks the region.
        applyReadOnly();
        // The available keys depend on the mode, the lock and any running save or reprint, all of
        // which may have changed since the last pass.
        rebindKeys();
    } while (core_->pendingRefresh);
    refreshing_ = false;
}

// Each list entry carries its index into _parties, because its position in the list says nothing
// about the party once the search has narrowed it. With matches 4 and 9, list rows 0 and 1 hold 4
// and 9.
void SaleBillScreen::syncParty() {
    SaleBillScreenState& s = *core_->state;
    setTextKept(partyName_, s.party()._partyNameController);
    const SaleBillScreenState::PartySearch search = s.partySearch();
    partyList_->clear();
    for (int index : search.matches) {
        const QVariantMap& p = s._parties[std::size_t(index)];
        auto* item = new QListWidgetItem(
            field(p, "name_en") + QLatin1Char('\n') + QStringLiteral("GSTIN: ") + field(p, "gstin"),
            partyList_);
        item->setData(Qt::UserRole, index);
    }
    partyList_->setVisible(search.showList);
    partyMissing_->setVisible(search.showNotAvailable);
    partyMissingText_->setText(uiText("party_not_available"));
    partyAdd_->setText(uiText("add"));
}

// The grid owns its rows while the user edits them, so it is left in place as long as its version
// matches the state's. Raising _gridVersion is the way to replace its contents from outside, as a
// scan does.
void SaleBillScreen::syncGrid() {
    SaleBillScreenState& s = *core_->state;
    if (grid_ && gridVersion_ == s.scan()._gridVersion) {
        // Reloaded master items are passed into the living grid, which keeps the rows typed so
        // far.
        if (gridMasterVersion_ != s._masterDataVersion) {
            gridMasterVersion_ = s._masterDataVersion;
            grid_->setMasterItems(s._dbItems);
        }
        return;
    }
    if (grid_) {
        gridBox_->removeWidget(grid_);
        grid_->hide();
        // Deletion waits for the event loop, since this refresh may have been set off from within
        // one of the old grid's own callbacks. It is taken out of the layout and hidden at once so
        // that two grids never show together.
        grid_->deleteLater();
    }
    gridVersion_ = s.scan()._gridVersion;
    gridMasterVersion_ = s._masterDataVersion;
    DesktopItemGrid::Options o;
    o.masterItems = s._dbItems;
    o.priceKeys = {QStringLiteral("selling_price"), QStringLiteral("purchase_price")};
    // Lines waiting from a paste or a scan win; without them the grid starts from the items
    // already on the bill.
    o.initialLines =
        s.scan()._pendingGridLines.empty() ? s._gridLinesFromItems() : s.scan()._pendingGridLines;
    // The change callback holds Core weakly, so the grid does not prolong its life through this
    // path, and a change arriving after Core is gone does nothing.
    std::weak_ptr<Core> weak = core_;
    o.onChanged = [weak](const std::vector<DesktopItemLine>& lines) {
        if (const auto core = weak.lock()) {
            // The first reported change uses up the seed. Left in place, it would come back at the
            // next rebuild and override what the user has edited since.
            core->state->scan()._pendingGridLines.clear();
            core->state->_onGridChanged(lines);
        }
    };
    o.askDescription = s._showItemDescription;
    o.readOnly = s.isViewMode();
    o.showGstInfo = isGstApplicableNotifier().value();
    o.nextFocus = addCharge_;
    // The item flows hold Core strongly and the page weakly: an item dialog may still be awaited
    // when the page goes, and the flow then finishes on the state alone.
    QPointer<SaleBillScreen> self(this);
    std::shared_ptr<Core> core = core_;
    o.onAddItem = [core, self](QString text) {
        return itemFlow(core, self, std::move(text), false);
    };
    o.onModifyItem = [core, self](QString item) {
        return itemFlow(core, self, std::move(item), true);
    };
    // Parented to region_, the widget whose children applyReadOnly() walks, so a lock covers the
    // grid too.
    grid_ = new DesktopItemGrid(std::move(o), region_);
    grid_->setObjectName(QStringLiteral("sale-grid-") + QString::number(s.scan()._gridVersion));
    gridBox_->addWidget(grid_);
    // Made after the page: Tab comes into the grid after the shipping section, as it reads.
    grid_->placeInTabOrderAfter(shipGstin_);
}

// Works in two steps: if the number of rows differs, all row widgets are made anew, then each row
// is filled from the state. Rebuilding all of them keeps the row numbers captured by the signal
// handlers right, since removing row 0 shifts each later row down by one.
void SaleBillScreen::syncCharges() {
    SaleBillScreenState& s = *core_->state;
    const int count = int(s.figures()._extraChargeRows.size());
    if (int(chargeRows_.size()) != count) {
        // Read before the old rows are hidden, because hiding a widget takes its focus away.
        QWidget* focused = QApplication::focusWidget();
        int focusRow = -1;
        bool focusAmount = false;
        for (int i = 0; i < int(chargeRows_.size()); ++i) {
            if (focused == chargeRows_[std::size_t(i)]->account) focusRow = i;
            if (focused == chargeRows_[std::size_t(i)]->amount) focusRow = i, focusAmount = true;
        }
        for (auto& row : chargeRows_) {
            row->box->hide();
            // The click on a row's own remove button can lead here, so the button must survive
            // until its signal has been delivered. Deleting the box later takes its child widgets
            // with it.
            row->box->deleteLater();
        }
        chargeRows_.clear();
        for (int i = 0; i < count; ++i) {
            auto w = std::make_unique<ChargeRowWidgets>();
            w->box = new QWidget(chargeRowsBox_->parentWidget());
            auto* grid = new QGridLayout(w->box);
            grid->setContentsMargins(0, 0, 0, 0);
            w->accountLabel = small(w->box);
            w->account = new QLineEdit(w->box);
            w->account->setObjectName(QStringLiteral("saleChargeAccount_") + QString::number(i));
            w->suggestions = new QListWidget(w->box);
            w->suggestions->setMaximumHeight(130);
            ListKeyChooser::attach(w->account, w->suggestions);
            w->amountLabel = small(w->box);
            auto* amountRow = new QHBoxLayout;
            w->prefix = new QLabel(w->box);
            w->amount = new QLineEdit(w->box);
            w->amount->setObjectName(QStringLiteral("saleChargeAmount_") + QString::number(i));
            w->amount->setMaxLength(figure_limits::kMaxLength);
            amountRow->addWidget(w->prefix);
            amountRow->addWidget(w->amount, 1);
            w->remove = new QPushButton(QStringLiteral("✕"), w->box);
            // A red cross on the page, not on the theme's navy face; no side padding, so the
            // 32-pixel button has room for it.
            w->remove->setStyleSheet(QStringLiteral(
                "QPushButton { background: transparent; color: #C62828; padding: 4px 0px; "
                "border: 1px solid transparent; border-radius: 6px; font-size: 16px; } "
                "QPushButton:focus { border: 1px solid #C62828; background: #FFEBEE; }"));
            w->remove->setFixedWidth(32);
            grid->addWidget(w->accountLabel, 0, 0);
            grid->addWidget(w->amountLabel, 0, 1);
            grid->addWidget(w->account, 1, 0);
            grid->addLayout(amountRow, 1, 1);
            grid->addWidget(w->remove, 1, 2);
            grid->addWidget(w->suggestions, 2, 0);
            grid->setColumnStretch(0, 3);
            grid->setColumnStretch(1, 2);
            // textEdited is emitted for the user's typing but not for setText(), so filling the
            // fields below does not echo back into the state.
            connect(w->account, &QLineEdit::textEdited, this,
                    [this, i](const QString& text) { core_->state->setChargeSearchText(i, text); });
            connect(w->amount, &QLineEdit::textEdited, this,
                    [this, i](const QString& text) { core_->state->setChargeAmount(i, text); });
            connect(w->suggestions, &QListWidget::itemClicked, this,
                    [this, i](QListWidgetItem* item) {
                        const int index = item->data(Qt::UserRole).toInt();
                        // Choosing an account can refresh the page, and that clears this list
                        // while it is still delivering the click on one of its items. The choice
                        // therefore waits for the next turn of the event loop. The index is copied
                        // out beforehand, and both bounds are tested again because rows or
                        // accounts may have changed by then; with `this` as context the timer
                        // lapses if the page is gone.
                        QTimer::singleShot(0, this, [this, i, index] {
                            SaleBillScreenState& st = *core_->state;
                            if (i < int(st.figures()._extraChargeRows.size()) && index >= 0 &&
                                index < int(st._chargeAccounts.size()))
                                st.chooseChargeAccount(i, st._chargeAccounts[std::size_t(index)]);
                        });
                    });
            connect(w->remove, &QPushButton::clicked, this,
                    [this, i] { core_->state->_removeExtraChargeRow(i); });
            chargeRowsBox_->addWidget(w->box);
            chargeRows_.push_back(std::move(w));
        }
        // Focus returns by position, not by charge. With three rows and the focus in row 1's
        // amount, removing row 0 leaves two rows and the focus goes to the new row 1; had it been
        // in row 2, the test 2 < 2 fails and no row takes it.
        if (focusRow >= 0 && focusRow < count) {
            ChargeRowWidgets& w = *chargeRows_[std::size_t(focusRow)];
            (focusAmount ? w.amount : w.account)->setFocus();
        }
    }
    for (int i = 0; i < count; ++i) {
        ChargeRowWidgets& w = *chargeRows_[std::size_t(i)];
        const SaleChargeRow& row = s.figures()._extraChargeRows[std::size_t(i)];
        w.accountLabel->setText(uiText("account_label"));
        w.account->setPlaceholderText(uiText("type_to_search"));
        setTextKept(w.account, row.searchText);
        // A refused amount says so in its own label, in red.
        const QString note = s.chargeNote(i);
        const bool refused = !note.isEmpty();
        w.amountLabel->setText(refused ? note : uiText("pur_amount_label"));
        w.amountLabel->setStyleSheet(refused ? QStringLiteral("color: #B91C1C;")
                                             : QStringLiteral("color: #55606e;"));
        setTextKept(w.amount, row.amountText);
        // The minus is for display only: the field beside it takes amountText as it stands,
        // without a sign added.
        w.prefix->setText(SaleBillScreenState::_isDiscountAccount(row.account)
                              ? QStringLiteral("− ₹ ")
                              : QStringLiteral("₹ "));
        const std::vector<int> offered = s.chargeSuggestions(i);
        // The list is rebuilt on each pass, and as in the party list each entry carries its index
        // into the full account list, which the click handler reads back.
        w.suggestions->clear();
        for (int index : offered) {
            auto* item =
                new QListWidgetItem(field(s._chargeAccounts[std::size_t(index)], "name_en"));
            item->setData(Qt::UserRole, index);
            w.suggestions->addItem(item);
        }
        w.suggestions->setVisible(!offered.empty());
    }
}

// CGST and SGST show for a sale within the state and IGST for one between states; with GST not
// applicable all three hide, leaving the subtotal and the grand total. Hidden rows still get their
// text, so they are right when they appear.
void SaleBillScreen::syncSummary() {
    SaleBillScreenState& s = *core_->state;
    const bool gst = isGstApplicableNotifier().value();
    const auto set = [this](const char* key, const QString& label, const QString& amount,
                            bool shown) {
        // The labels are found by object name, so the key "cgst" needs both saleSummaryLabel_cgst
        // and saleSummaryAmount_cgst under summary_. A key added here must have its pair there
        // first.
        auto* l = summary_->findChild<QLabel*>(QStringLiteral("saleSummaryLabel_") +
                                               QString::fromLatin1(key));
        auto* a = summaryAmount(key);
        l->setText(label);
        a->setText(amount);
        l->setVisible(shown);
        a->setVisible(shown);
    };
    set("subtotal", uiText("subtotal"), SaleBillScreenState::amountText(s.figures()._subtotal),
        true);
    set("cgst", QStringLiteral("CGST"), SaleBillScreenState::amountText(s.figures()._totalCgst),
        gst && !s.party()._isInterState);
    set("sgst", QStringLiteral("SGST"), SaleBillScreenState::amountText(s.figures()._totalSgst),
        gst && !s.party()._isInterState);
    set("igst", QStringLiteral("IGST"), SaleBillScreenState::amountText(s.figures()._totalIgst),
        gst && s.party()._isInterState);
    set("grand", uiText("grand_total"),
        SaleBillScreenState::grandTotalText(s.figures()._grandTotal), true);
}

// Takes everything by value because the dialog suspends it for an open-ended time. Core is held
// for the whole flow, whereas the page and its grid are tested again afterwards.
QCoro::Task<std::optional<QString>> SaleBillScreen::itemFlow(std::shared_ptr<Core> core,
                                                             QPointer<SaleBillScreen> screen,
                                                             QString name, bool modify) {
    std::optional<QString> saved = modify
                                       ? co_await core->state->_modifyItem(std::move(name))
                                       : co_await core->state->_promptAddNewItem(std::move(name));
    // The grid looks the name up in its own list: it gets the reloaded items first.
    if (screen && screen->grid_) screen->grid_->setMasterItems(core->state->_dbItems);
    co_return saved;
}

QLabel* SaleBillScreen::summaryAmount(const char* key) const {
    return summary_->findChild<QLabel*>(QStringLiteral("saleSummaryAmount_") +
                                        QString::fromLatin1(key));
}

// The amount label stands for its row: syncSummary() shows and hides it together with its caption,
// so its visibility tells for both.
QWidget* SaleBillScreen::summaryRow(const char* key) const {
    return summaryAmount(key);
}

// Gives null for a row number outside the present rows. The pointer is good only until
// syncCharges() next rebuilds them, so it is not for keeping; the two lookups below behave alike.
QLineEdit* SaleBillScreen::chargeAccountField(int row) const {
    return row >= 0 && row < int(chargeRows_.size()) ? chargeRows_[std::size_t(row)]->account
                                                     : nullptr;
}
QLineEdit* SaleBillScreen::chargeAmountField(int row) const {
    return row >= 0 && row < int(chargeRows_.size()) ? chargeRows_[std::size_t(row)]->amount
                                                     : nullptr;
}
QLabel* SaleBillScreen::chargeAmountPrefix(int row) const {
    return row >= 0 && row < int(chargeRows_.size()) ? chargeRows_[std::size_t(row)]->prefix
                                                     : nullptr;
}

// Locks or unlocks the whole region in view mode and for a locked invoice, by an event filter on
// each widget together with a focus policy of none. The widgets stay enabled.
void SaleBillScreen::applyReadOnly() {
    SaleBillScreenState& s = *core_->state;
    const bool locked = s.isViewMode() || s.eway()._isInvoiceLocked;
    RegionGuard* guard = core_->guard;
    // A locked invoice in add mode leaves the unlock button usable, or there would be no way out
    // of the lock; view mode exempts nothing.
    guard->exempt = s.isViewMode() ? nullptr : lockBanner_->unlockButton();
    guard->active = locked;
    // Unlocked now and before means there is nothing to undo. While locked the walk is repeated on
    // each refresh, because widgets may have been added since the last one.
    if (!locked && !readOnlyApplied_) return;
    auto widgets = region_->findChildren<QWidget*>();
    widgets.prepend(region_);
    for (QWidget* w : widgets) {
        if (locked) {
            // Qt drops an earlier installation of the same filter on the same object before adding
            // it, so repeating this on each refresh does not stack filters.
            w->installEventFilter(guard);
            if (guard->exempted(w)) continue;
            // Stored only once per lock, as a second pass would read NoFocus and lose the
            // original. A field with Qt::StrongFocus keeps 11 in the property, is set to NoFocus,
            // and gets 11 back on unlocking.
            if (!w->property(kHeldFocus).isValid()) {
                w->setProperty(kHeldFocus, int(w->focusPolicy()));
                w->setFocusPolicy(Qt::NoFocus);
            }
            if (w->hasFocus()) w->clearFocus();
        } else {
            w->removeEventFilter(guard);
            const QVariant held = w->property(kHeldFocus);
            if (held.isValid()) {
                w->setFocusPolicy(Qt::FocusPolicy(held.toInt()));
                // Setting an invalid QVariant removes a dynamic property, so the next lock records
                // the policy afresh.
                w->setProperty(kHeldFocus, QVariant());
            }
        }
    }
    readOnlyApplied_ = locked;
}

// Fills in just the actions that apply now and leaves the others unset. Viewing allows copy, and
// print unless a reprint is running; a new bill allows copy, and save unless one is running, while
// party, item, paste and modify also need the invoice unlocked. A locked new bill can therefore
// still be saved.
void SaleBillScreen::rebindKeys() {
    SaleBillScreenState& s = *core_->state;
    std::shared_ptr<Core> core = core_;
    VoucherHotkeys::Actions a;
    a.onCopy = [core]() -> std::optional<VoucherCopy> { return core->state->_copyVoucher(); };
    if (s.isViewMode()) {
        if (!s._isReprinting)
            a.onPrint = [this] { startTask(core_->state->_reprintSaleInvoice()); };
    } else {
        if (!s._isSaving) a.onSave = [this] { startTask(core_->state->_saveInvoiceToDatabase()); };
        if (!s.eway()._isInvoiceLocked) {
            a.onAddParty = [this] { startTask(core_->state->_promptAddNewParty()); };
            a.onAddItem = [this] {
                // The prompt returns a value while startTask() takes a task without one, so this
                // small coroutine awaits it and drops the result. Core comes in as a parameter,
                // not a capture: a parameter is copied into the coroutine frame, whereas captures
                // would vanish with the temporary lambda.
                startTask([](std::shared_ptr<Core> c) -> QCoro::Task<void> {
                    co_await c->state->_promptAddNewItem();
                }(core_));
            };
            a.onPaste = [core](const VoucherCopy& copy) { core->state->_pasteVoucher(copy); };
            a.onModifyMaster = [this] { startTask(core_->state->_modifyParty()); };
        }
    }
    hotkeys_->rebind(std::move(a), s.voucherId);
}

// Shows the calendar in a dialog without blocking; the date is set by the task started at the end,
// once the dialog has been accepted.
void SaleBillScreen::pickInvoiceDate() {
    SaleBillScreenState& s = *core_->state;
    const QDate today = QDate::currentDate();
    const auto [first, last] = SaleBillScreenState::datePickerRange(today);
    auto dialog = std::make_unique<QDialog>(this);
    dialog->setWindowTitle(uiText("date_label"));
    auto* calendar = new QCalendarWidget(dialog.get());
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(SaleBillScreenState::datePickerStart(s._invoiceDate.date(), today));
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(calendar);
    // There is no OK button: a single click, a double click or Enter on a day accepts the dialog.
    // Dismissing it any other way leaves the invoice date as it was.
    connect(calendar, &QCalendarWidget::activated, dialog.get(), &QDialog::accept);
    connect(calendar, &QCalendarWidget::clicked, dialog.get(), &QDialog::accept);
    QPointer<QCalendarWidget> cal(calendar);
    QPointer<SaleBillScreen> self(this);
    // The lambda captures nothing and receives all it needs as parameters, which stay in the
    // coroutine frame while the dialog is open.
    startTask([](std::unique_ptr<QDialog> d, QPointer<QCalendarWidget> c,
                 QPointer<SaleBillScreen> screen) -> QCoro::Task<void> {
        const bool ok = co_await awaitDialog(std::move(d));
        // The calendar belongs to the dialog that was moved away, and the page may have closed in
        // the meantime, so both pointers are tested before the chosen day is read.
        if (!ok || !c || !screen) co_return;
        SaleBillScreenState& st = screen->state();
        st.setInvoiceDate(c->selectedDate());
        screen->refresh();
    }(std::move(dialog), cal, self));
}

void SaleBillScreen::keyPressEvent(QKeyEvent* event) {
    // Escape is offered to the navigator first; a key it does not take goes on to the usual widget
    // handling.
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

// Pops only if the top page is this screen or contains it, so a close arriving late from a running
// task cannot remove another page opened above. Without a navigator it does nothing.
void SaleBillScreen::closeWith(bool result) {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    QWidget* top = nav->top();
    if (top && (top == this || top->isAncestorOf(this))) nav->pop(QVariant(result));
}

}  // namespace orvanta
