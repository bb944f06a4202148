// The sale bill's form: its cards, fields, grid and summary, built once.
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

// Builds the sale bill's widgets once and connects them to the state; no figures or saved values
// are put in here. The page is a green bar, a scrolling body and a footer, and the body holds the
// bill region first, then the e-way number section and the buttons as siblings of the region.
// Typing and clicks go to core_->state or start one of its tasks, and refresh() draws the result
// back into the widgets kept in members. core_ must already hold the state and the dialogs,
// because both are used while building. The labels kept in members are made without text.
void SaleBillScreen::build() {
    SaleBillScreenState& s = *core_->state;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Two layers shown one at a time (no stacked widget: notices go to the navigator's bar).
    loading_ = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new CircularProgressIndicator(36, loading_), 0, Qt::AlignCenter);
    outer->addWidget(loading_);

    // Made without a parent: the page is handed to VoucherHotkeys at the end, and that wrapper,
    // not the page, goes into the outer layout.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("saleBar"));
    // A plain child widget does not paint its palette's Window colour unless this is on; without
    // it the green would not show. The white WindowText passes down to the labels in the bar.
    bar->setAutoFillBackground(true);
    QPalette barPal = bar->palette();
    barPal.setColor(QPalette::Window, QColor(0x16, 0xA3, 0x4A));
    barPal.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(barPal);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 16, 8);
    auto* logo = new QLabel(bar);
    logo->setPixmap(assetImage(QStringLiteral("assets/orvanta_logo.png"), 32, devicePixelRatioF()));
    barRow->addWidget(logo);
    auto* product = new QLabel(QStringLiteral("Orvanta"), bar);
    QFont productFont = product->font();
    productFont.setBold(true);
    product->setFont(productFont);
    barRow->addWidget(product);
    barRow->addSpacing(16);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("saleTitle"));
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont = scaledFont(titleFont, 1.3);
    title_->setFont(titleFont);
    barRow->addWidget(title_, 1);
    barRow->addWidget(new SmartNavigation(AppScreen::sales, bar));
    column->addWidget(bar);

    auto* scroll = new QScrollArea(page);
    // Lets the body follow the width of the view, so the cards stretch with the window instead of
    // keeping their own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 12, 16, 12);
    bodyColumn->setSpacing(10);
    // Set only after the body has its layout, as QScrollArea asks. The stretch of 1 below gives
    // the scroll area the height left over, so the bar and the footer stay in place while the bill
    // scrolls.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(new BrandFooter(s.sources().maker, page));

    // --- The bill region.
    region_ = new QWidget(body);
    region_->setObjectName(QStringLiteral("saleBillRegion"));
    auto* regionColumn = new QVBoxLayout(region_);
    regionColumn->setContentsMargins(0, 0, 0, 0);
    regionColumn->setSpacing(10);
    bodyColumn->addWidget(region_);

    viewBanner_ = new QFrame(region_);
    viewBanner_->setObjectName(QStringLiteral("saleViewBanner"));
    // The object name in the selector keeps the background and the rounded corners on the frame
    // itself; a bare rule would reach the labels inside it too.
    viewBanner_->setStyleSheet(
        QStringLiteral("#saleViewBanner { background: #e5e7eb; border-radius: 6px; }"));
    auto* viewRow = new QHBoxLayout(viewBanner_);
    viewRow->addWidget(new QLabel(QStringLiteral("👁"), viewBanner_));
    viewBannerText_ = new QLabel(viewBanner_);
    viewBannerText_->setWordWrap(true);
    viewRow->addWidget(viewBannerText_, 1);
    regionColumn->addWidget(viewBanner_);

    lockBanner_ = new SaleBillLockBanner(s, region_);
    regionColumn->addWidget(lockBanner_);

    // Invoice details.
    detailsHeading_ = heading(region_);
    regionColumn->addWidget(detailsHeading_);
    QFrame* details = card(region_);
    auto* detailsColumn = new QVBoxLayout(details);
    seriesLabel_ = small(details);
    series_ = new QComboBox(details);
    series_->setObjectName(QStringLiteral("saleSeries"));
    detailsColumn->addWidget(seriesLabel_);
    detailsColumn->addWidget(series_);
    // activated fires only for a choice made by the user, so filling the box or setting its index
    // from code does not come back as a series change. The series is read from the item's data,
    // not from its visible text.
    connect(series_, &QComboBox::activated, this, [this](int index) {
        core_->state->_onSeriesChanged(series_->itemData(index).toString());
    });
    auto* numberRow = new QGridLayout;
    numberLabel_ = small(details);
    number_ = new QLineEdit(details);
    number_->setObjectName(QStringLiteral("saleInvoiceNo"));
    // Read-only rather than disabled: the number can still be selected and copied, but not typed
    // over.
    number_->setReadOnly(true);
    number_->setStyleSheet(QStringLiteral("background: #eef1f4;"));
    dateLabel_ = small(details);
    date_ = new QPushButton(details);
    date_->setObjectName(QStringLiteral("saleInvoiceDate"));
    connect(date_, &QPushButton::clicked, this, [this] { pickInvoiceDate(); });
    numberRow->addWidget(numberLabel_, 0, 0);
    numberRow->addWidget(dateLabel_, 0, 1);
    numberRow->addWidget(number_, 1, 0);
    numberRow->addWidget(date_, 1, 1);
    // The number and the date share the spare width 3 to 2: of 500 pixels, about 300 go to the
    // number and 200 to the date button.
    numberRow->setColumnStretch(0, 3);
    numberRow->setColumnStretch(1, 2);
    detailsColumn->addLayout(numberRow);
    scan_ = new SaleBillChallanScanButton(s, details);
    detailsColumn->addWidget(scan_);
    regionColumn->addWidget(details);

    // Party.
    partyHeading_ = heading(region_);
    regionColumn->addWidget(partyHeading_);
    QFrame* partyCard = card(region_);
    auto* partyColumn = new QVBoxLayout(partyCard);
    partyLabel_ = small(partyCard);
    partyName_ = new QLineEdit(partyCard);
    partyName_->setObjectName(QStringLiteral("salePartyName"));
    partyColumn->addWidget(partyLabel_);
    partyColumn->addWidget(partyName_);
    // textEdited reports typing only. With textChanged, a party name written by setText during a
    // redraw would come back here as if it had been typed.
    connect(partyName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { core_->state->setPartyName(text); });
    partyList_ = new QListWidget(partyCard);
    partyList_->setObjectName(QStringLiteral("salePartyList"));
    partyList_->setMaximumHeight(150);
    // Attached once to the pair, which lives as long as the screen; later redraws change the
    // list's rows, not the list.
    ListKeyChooser::attach(partyName_, partyList_);
    partyColumn->addWidget(partyList_);
    connect(partyList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Each row carries its party's position in _parties, so the row order on screen need not
        // match that list. The position is taken now, since the item may be gone by the time the
        // timer runs.
        const int index = item->data(Qt::UserRole).toInt();
        // After the click has left the list: choosing redraws it.
        QTimer::singleShot(0, this, [this, index] {
            SaleBillScreenState& st = *core_->state;
            // _parties can be replaced between the click and this call, for instance when the
            // masters finish loading, so the position is checked again. With 3 parties, 0 to 2
            // pass and 3 is dropped. The party is passed as a copy, so it does not depend on the
            // list staying as it is.
            if (index >= 0 && index < int(st._parties.size()))
                st._selectParty(QVariantMap(st._parties[std::size_t(index)]));
        });
    });
    partyMissing_ = new QFrame(partyCard);
    partyMissing_->setObjectName(QStringLiteral("salePartyMissing"));
    partyMissing_->setStyleSheet(
        QStringLiteral("#salePartyMissing { background: #fdecec; border-radius: 6px; }"));
    auto* missingRow = new QHBoxLayout(partyMissing_);
    auto* errorSign = new QLabel(QStringLiteral("⚠"), partyMissing_);
    errorSign->setStyleSheet(QStringLiteral("color: #c62828;"));
    missingRow->addWidget(errorSign);
    partyMissingText_ = new QLabel(partyMissing_);
    partyMissingText_->setStyleSheet(QStringLiteral("color: #c62828;"));
    missingRow->addWidget(partyMissingText_, 1);
    partyAdd_ = new QPushButton(partyMissing_);
    partyAdd_->setObjectName(QStringLiteral("salePartyAdd"));
    missingRow->addWidget(partyAdd_);
    // A clicked signal cannot wait for a coroutine, so the task goes to startTask. The reprint and
    // save buttons do the same.
    connect(partyAdd_, &QPushButton::clicked, this,
            [this] { startTask(core_->state->_promptAddNewParty()); });
    partyColumn->addWidget(partyMissing_);
    regionColumn->addWidget(partyCard);

    // Shipping.
    shippingHeading_ = heading(region_);
    regionColumn->addWidget(shippingHeading_);
    QFrame* shipCard = card(region_);
    auto* shipColumn = new QVBoxLayout(shipCard);
    shipSame_ = new QCheckBox(shipCard);
    shipColumn->addWidget(shipSame_);
    // The flag is written straight into the party part, which does not call the state's
    // _changed(), so the redraw is asked for here. Unlike clicked, toggled also fires when code
    // changes the tick.
    connect(shipSame_, &QCheckBox::toggled, this, [this](bool on) {
        core_->state->party()._shippingSameAsBilling = on;
        refresh();
    });
    shippingFields_ = new QWidget(shipCard);
    auto* shipGrid = new QGridLayout(shippingFields_);
    shipGrid->setContentsMargins(0, 0, 0, 0);
    shipNameLabel_ = small(shippingFields_);
    shipAddressLabel_ = small(shippingFields_);
    shipStateLabel_ = small(shippingFields_);
    shipGstinLabel_ = small(shippingFields_);
    shipName_ = new QLineEdit(shippingFields_);
    shipAddress_ = new QLineEdit(shippingFields_);
    shipState_ = new QLineEdit(shippingFields_);
    shipGstin_ = new QLineEdit(shippingFields_);
    // The name and the address each take both columns; the state and the GSTIN share rows 4 and 5,
    // label above field.
    shipGrid->addWidget(shipNameLabel_, 0, 0, 1, 2);
    shipGrid->addWidget(shipName_, 1, 0, 1, 2);
    shipGrid->addWidget(shipAddressLabel_, 2, 0, 1, 2);
    shipGrid->addWidget(shipAddress_, 3, 0, 1, 2);
    shipGrid->addWidget(shipStateLabel_, 4, 0);
    shipGrid->addWidget(shipGstinLabel_, 4, 1);
    shipGrid->addWidget(shipState_, 5, 0);
    shipGrid->addWidget(shipGstin_, 5, 1);
    // Ties a field to one text member of the party part. The inner lambda copies the member
    // pointer, so it stays valid after build() returns. Typing stores the text without a redraw,
    // which leaves the cursor where it is.
    const auto bindShip = [this](QLineEdit* edit, QString SaleBillParty::*target) {
        connect(edit, &QLineEdit::textEdited, this,
                [this, target](const QString& text) { core_->state->party().*target = text; });
    };
    bindShip(shipName_, &SaleBillParty::_shippingNameController);
    bindShip(shipAddress_, &SaleBillParty::_shippingAddressController);
    bindShip(shipState_, &SaleBillParty::_shippingStateController);
    bindShip(shipGstin_, &SaleBillParty::_shippingGstinController);
    shipColumn->addWidget(shippingFields_);
    regionColumn->addWidget(shipCard);

    // Items.
    itemsHeading_ = heading(region_);
    regionColumn->addWidget(itemsHeading_);
    auto* gridHolder = new QWidget(region_);
    // Only a place for the item grid, which is still null after build(). The grid takes its
    // columns when it is made, so a change of the description setting calls for a new one; it can
    // be swapped in this holder without moving the cards below.
    gridBox_ = new QVBoxLayout(gridHolder);
    gridBox_->setContentsMargins(0, 0, 0, 0);
    regionColumn->addWidget(gridHolder);

    // Extra charges.
    chargesHeading_ = heading(region_);
    regionColumn->addWidget(chargesHeading_);
    QFrame* chargeCard = card(region_);
    auto* chargeColumn = new QVBoxLayout(chargeCard);
    // A layout of its own above the add button, so charge rows added later stay above the button.
    chargeRowsBox_ = new QVBoxLayout;
    chargeColumn->addLayout(chargeRowsBox_);
    addCharge_ = new QPushButton(chargeCard);
    addCharge_->setObjectName(QStringLiteral("saleAddCharge"));
    addCharge_->setFocusPolicy(Qt::StrongFocus);
    connect(addCharge_, &QPushButton::clicked, this, [this] {
        core_->state->_addExtraChargeRows();
        if (!chargeRows_.empty()) chargeRows_[chargeRows_.size() - 2]->account->setFocus();
    });
    chargeColumn->addWidget(addCharge_);
    regionColumn->addWidget(chargeCard);

    // Summary.
    summary_ = card(region_);
    summary_->setObjectName(QStringLiteral("saleSummary"));
    auto* sumGrid = new QGridLayout(summary_);
    // The keys become the ends of the object names, such as saleSummaryAmount_cgst, so renaming
    // one breaks any lookup by that name. The order here is the order on screen: subtotal to igst
    // take rows 0 to 3, the divider row 4 and grand row 5.
    const char* keys[] = {"subtotal", "cgst", "sgst", "igst", "divider", "grand"};
    int r = 0;
    for (const char* key : keys) {
        // Wrapped in QByteArray to compare the text; two plain char pointers would compare
        // addresses. The divider spans both columns and moves r on itself, because continue skips
        // the step at the loop's end.
        if (QByteArray(key) == "divider") {
            auto* line = new QFrame(summary_);
            line->setObjectName(QStringLiteral("saleSummary_divider"));
            line->setFrameShape(QFrame::HLine);
            sumGrid->addWidget(line, r++, 0, 1, 2);
            continue;
        }
        auto* label = new QLabel(summary_);
        label->setObjectName(QStringLiteral("saleSummaryLabel_") + QString::fromLatin1(key));
        auto* amount = new QLabel(summary_);
        amount->setObjectName(QStringLiteral("saleSummaryAmount_") + QString::fromLatin1(key));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (QByteArray(key) == "grand") {
            QFont f = amount->font();
            f.setBold(true);
            f = scaledFont(f, 1.2);
            amount->setFont(f);
            label->setFont(f);
        }
        sumGrid->addWidget(label, r, 0);
        sumGrid->addWidget(amount, r, 1);
        ++r;
    }
    regionColumn->addWidget(summary_);

    eway_ = new SaleBillEwaySection(s, region_);
    regionColumn->addWidget(eway_);

    // --- Outside the region: the e-way number and the buttons.
    ewayNumber_ = new SaleBillEwayNumberSection(s, body);
    bodyColumn->addWidget(ewayNumber_);
    reprint_ = new QPushButton(body);
    reprint_->setObjectName(QStringLiteral("saleReprint"));
    reprint_->setMinimumHeight(42);
    connect(reprint_, &QPushButton::clicked, this,
            [this] { startTask(core_->state->_reprintSaleInvoice()); });
    bodyColumn->addWidget(reprint_);
    cancel_ = new QPushButton(body);
    cancel_->setObjectName(QStringLiteral("saleCancel"));
    cancel_->setMinimumHeight(42);
    cancel_->setStyleSheet(QStringLiteral("background: #c62828; color: white;"));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // hotkeys_ is made at the end of build(), after this connection, so the pointer is read at
        // the click and checked. Cancelling goes through VoucherHotkeys, not directly to the
        // state.
        if (hotkeys_) hotkeys_->cancelVoucher();
    });
    bodyColumn->addWidget(cancel_);
    save_ = new QPushButton(body);
    save_->setObjectName(QStringLiteral("saleSave"));
    save_->setMinimumHeight(44);
    save_->setStyleSheet(QStringLiteral("background: #15803D; color: white; font-weight: bold;"));
    connect(save_, &QPushButton::clicked, this,
            [this] { startTask(core_->state->_saveInvoiceToDatabase()); });
    bodyColumn->addWidget(save_);
    // Takes up the spare height, so a short bill stays at the top instead of spreading its cards
    // out.
    bodyColumn->addStretch(1);

    // The screen owns the guard as its Qt parent; Core only points at it. Making it blocks nothing
    // yet: active starts false, and a filter sees only the objects it is installed on.
    core_->guard = new RegionGuard(this);

    // Made last because it takes the finished page. The books are dereferenced here, so the
    // sources must hold them.
    hotkeys_ =
        new VoucherHotkeys(*s.sources().books, s.sources().maker, s.companyId,
                           QStringLiteral("SALE"), s.voucherId, {}, page, core_->dialogs, this);
    outer->addWidget(hotkeys_);
}


}  // namespace orvanta
