/*
 * Shows one party's open bills as a list with three totals below it, and opens the voucher behind
 * a bill on a click or Enter. The constructor builds the widgets once; redraw then fills them from
 * state_, after each changed signal and on a change of language. The first show event starts the
 * load, and returning from an opened voucher loads again. List rows and bills share the same
 * index, which is what lets a row number alone identify the bill to open.
 */
#include "reports/outstanding/outstanding_bills_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "theme/app_theme.h"
#include "theme/control_styles.h"
#include "utils/report_format.h"
#include "widgets/bars/smart_navigation.h"
#include "widgets/buttons/report_output_buttons.h"
#include "widgets/elided_label.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

// In the order of footerLabels_ and footerAmounts_; redraw fills the amounts by the same index, so
// the two must change together.
const char* const kFooterKeys[] = {"outstanding_bills_total", "outstanding_on_account",
                                   "outstanding_net_bal"};

// Builds the widget for one bill from texts that are already formatted. The stacked lines take the
// spare width and the pending amount keeps to the right, red when the entry reduces the
// outstanding and blue otherwise.
QWidget* billTile(const OutstandingBillTexts& t, QWidget* parent) {
    auto* tile = new QWidget(parent);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(2);
    auto* title = new ElidedLabel(tile);
    title->setObjectName(QStringLiteral("billTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setText(t.title);
    auto* dated = new QLabel(t.dated, tile);
    dated->setObjectName(QStringLiteral("billDated"));
    dated->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 11px;")));
    auto* amounts = new QLabel(t.amounts, tile);
    amounts->setObjectName(QStringLiteral("billAmounts"));
    amounts->setStyleSheet(QStringLiteral("font-size: 11px;"));
    lines->addWidget(title);
    lines->addWidget(dated);
    lines->addWidget(amounts);
    row->addLayout(lines, 1);
    auto* pending = new QLabel(t.pending, tile);
    pending->setObjectName(QStringLiteral("billPending"));
    pending->setStyleSheet(
        QStringLiteral("font-weight: 700; color: %1;")
            .arg(t.reduces ? QStringLiteral("#D32F2F") : QStringLiteral("#2563EB")));
    row->addWidget(pending, 0, Qt::AlignRight | Qt::AlignVCenter);
    return tile;
}

}  // namespace

OutstandingBillsScreen::OutstandingBillsScreen(ReportSources sources, QString companyId,
                                               QString accountCode, QString partyName,
                                               QString groupCode, QString reportDate,
                                               QWidget* parent)
    : ReportPage(QStringLiteral("outstandingBillsScreen"), parent, Body::fills),
      state_(std::move(sources), OutstandingBillsArgs{std::move(companyId), std::move(accountCode),
                                                      std::move(partyName), std::move(groupCode),
                                                      std::move(reportDate)}) {
    // Lets the page itself hold the keyboard focus while there is no list to give it to; fillList
    // passes it on once bills arrive.
    setFocusPolicy(Qt::StrongFocus);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("billsTitleBar"));
    bar->setStyleSheet(QStringLiteral("#billsTitleBar { background: #1A365D; }"));
    bar->setMinimumHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 6, 12, 6);
    auto* logo = new QLabel(bar);
    QPixmap image = assetImage(QStringLiteral("assets/orvanta_logo.png"), 28, devicePixelRatioF());
    // An icon stands in when the logo cannot be loaded, as a null pixmap would leave the label
    // blank.
    if (image.isNull())
        image = lineIconPixmap(LineIcon::receipt, 28, Qt::white, devicePixelRatioF());
    logo->setPixmap(image);
    barRow->addWidget(logo);
    auto* middle = new QVBoxLayout();
    middle->setSpacing(0);
    party_ = new ElidedLabel(bar);
    party_->setObjectName(QStringLiteral("billsParty"));
    party_->setColor(Qt::white);
    // The program's font is sized in pixels: scale whichever size the font has.
    QFont bold = scaledFont(party_->font(), 1.2);
    bold.setBold(true);
    party_->setFont(bold);
    // Read back from the state because the partyName parameter was moved from in the initialiser
    // list.
    party_->setText(state_.args().partyName);
    asOn_ = new QLabel(bar);
    asOn_->setObjectName(QStringLiteral("billsAsOn"));
    asOn_->setAlignment(Qt::AlignHCenter);
    asOn_->setStyleSheet(QStringLiteral("color: #E2E8F0; font-size: 11px;"));
    middle->addWidget(party_, 0, Qt::AlignHCenter);
    middle->addWidget(asOn_);
    barRow->addLayout(middle, 1);
    // Made without a print action, since there is nothing to print yet; redraw supplies it when
    // the bills are there.
    buttons_ = new ReportOutputButtons({}, QColor(Qt::white), {}, uiText("bsg_print_report"), bar);
    barRow->addWidget(buttons_);
    barRow->addWidget(new SmartNavigation(AppScreen::reports, bar));
    outerColumn()->insertWidget(0, bar);

    progress_ = new CircularProgressIndicator(36, body());
    column()->addWidget(progress_, 0, Qt::AlignHCenter);

    content_ = new QWidget(body());
    // This local hides the page's own column() for the rest of the constructor, which is why
    // content_ is added through this->column() further down.
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(8);
    list_ = new QListWidget();
    list_->setObjectName(QStringLiteral("billsList"));
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setStyleSheet(
        QStringLiteral("QListWidget::item { border-bottom: 1px solid #E2E8F0; }"
                       "QListWidget::item:selected { background: #DBEAFE; }"));
    // Key presses meant for the list pass through eventFilter first, where Enter opens the current
    // bill.
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openBill(list_->row(item)); });
    // The list or, without bills, the grey line in its place.
    stack_ = new QStackedWidget(content_);
    stack_->addWidget(list_);
    column->addWidget(stack_, 1);
    empty_ = new QLabel(stack_);
    empty_->setObjectName(QStringLiteral("billsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(control_styles::mutedText(QStringLiteral("padding: 24px;")));
    stack_->addWidget(empty_);

    auto* footer = new QFrame(content_);
    footer->setObjectName(QStringLiteral("billsFooter"));
    footer->setStyleSheet(
        QStringLiteral("#billsFooter { background: #F1F5F9; border-radius: 6px; }"));
    // A fixed height leaves the spare vertical space to the list, which was added with a stretch
    // of 1.
    footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(footer);
    for (int i = 0; i < 3; ++i) {
        // Grid row 2 is kept free for the divider: the indexes 0, 1 and 2 land in the rows 0, 1
        // and 3, which puts the line just above the net balance.
        const int gridRow = i == 2 ? 3 : i;
        footerLabels_[i] = new QLabel(footer);
        footerAmounts_[i] = new QLabel(footer);
        footerAmounts_[i]->setObjectName(QStringLiteral("billsFooterAmount%1").arg(i));
        footerAmounts_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (i == 2) {
            footerLabels_[i]->setStyleSheet(QStringLiteral("font-weight: 700;"));
            footerAmounts_[i]->setStyleSheet(QStringLiteral("font-weight: 700;"));
        }
        grid->addWidget(footerLabels_[i], gridRow, 0);
        grid->addWidget(footerAmounts_[i], gridRow, 1);
    }
    auto* divider = new QFrame(footer);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
    grid->addWidget(divider, 2, 0, 1, 2);
    column->addWidget(footer);
    this->column()->addWidget(content_, 1);
    addFooter(state_.sources().maker);

    connect(&state_, &OutstandingBillsScreenState::changed, this, &OutstandingBillsScreen::redraw);
    // Draws the starting state, for which no signal arrives. The content stays hidden until the
    // state has bills.
    redraw();
}

QStringList OutstandingBillsScreen::footerTexts() const {
    return {footerAmounts_[0]->text(), footerAmounts_[1]->text(), footerAmounts_[2]->text()};
}

void OutstandingBillsScreen::retranslate() {
    // A null party_ means the widgets are not built; redraw uses its labels and buttons without
    // checking them.
    if (party_) redraw();
}

void OutstandingBillsScreen::redraw() {
    asOn_->setText(uiText("outstanding_bills_as_on") + QLatin1Char(' ') +
                   ReportFormat::_displayDate(state_.args().reportDate));
    for (int i = 0; i < 3; ++i) footerLabels_[i]->setText(uiText(kFooterKeys[i]));
    empty_->setText(uiText("outstanding_no_pending_bills"));
    const auto& bw = state_.billWise();
    // The spinner belongs to a load with nothing to show yet. During a reload the earlier bills
    // stay on screen without it.
    progress_->setVisible(!bw && state_.loading());
    content_->setVisible(bw.has_value());
    if (bw) {
        // The disabled print button serves as the sign that no action is set, so later redraws do
        // not set it again. The action prints from the state at the time of the click, so a reload
        // needs no new one.
        if (!buttons_->printButton()->isEnabled())
            buttons_->setAction([this]() { return state_._print(); });
        fillList();
        footerAmounts_[0]->setText(ReportFormat::formatIndianAmount(bw->billsTotal()));
        footerAmounts_[1]->setText(ReportFormat::formatIndianAmount(bw->onAccount()));
        footerAmounts_[2]->setText(ReportFormat::formatIndianAmount(bw->balance));
    }
    // Runs with or without bills, so that a failed first load can be reported while the content is
    // hidden.
    postNotice(state_.notice());
}

// REQUIRES: the state has bills, which redraw checks before calling. Rebuilds all the rows and
// carries the selection and the focus over.
void OutstandingBillsScreen::fillList() {
    const auto& bills = state_.billWise()->bills;
    // Both are read before clear(), which drops the current row.
    const int selected = list_->currentRow();
    const bool focused = list_->hasFocus();
    list_->clear();
    const QString days = uiText("outstanding_days");
    for (const OutstandingBill& b : bills) {
        auto* item = new QListWidgetItem(list_);
        QWidget* tile = billTile(OutstandingBillsScreenState::textsOf(b, days), list_);
        // The item has no text of its own to size it, and setItemWidget does not adjust the row,
        // so the height has to come from the tile.
        item->setSizeHint(tile->sizeHint());
        list_->setItemWidget(item, tile);
    }
    // The cast gives both branches a common pointer type; QLabel* and QListWidget* have none by
    // themselves.
    stack_->setCurrentWidget(bills.empty() ? static_cast<QWidget*>(empty_) : list_);
    if (!bills.empty()) {
        const int n = static_cast<int>(bills.size());
        // Keeps the row number, not the bill. With row 4 selected and 4 bills left after a reload,
        // 4 < 4 fails and row 0 is selected; the first fill starts from -1 and also ends at 0.
        list_->setCurrentRow(selected >= 0 && selected < n ? selected : 0);
        // The list takes the focus if it had it before or if the visible page itself holds it.
        // Focus on another control, such as a button in the bar, is left alone.
        if (focused || (hasFocus() && isVisible())) list_->setFocus(Qt::OtherFocusReason);
    }
}

// The click handler and eventFilter drop the returned task; the coroutine carries on by itself
// through the event loop.
QCoro::Task<> OutstandingBillsScreen::openBill(int row) {
    // The row can be -1 when the list has no current item; an empty answer from the state ends the
    // call without navigating.
    const std::optional<OutstandingVoucherRoute> target = state_._open(row);
    if (!target) co_return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    // The page can be destroyed while the voucher is open, so it is checked through this pointer
    // before any member is used after the wait.
    QPointer<OutstandingBillsScreen> self(this);
    const QString route = target->route;
    const QVariant argument = target->argument;
    co_await nav->pushNamedAndWait(route, argument);
    if (!self) co_return;
    // The voucher may have been changed while it was open, so the bills are read again.
    co_await self->state_._load();
}

// Returning true keeps Return and the keypad's Enter from the list's own handling; other events go
// on to the base class.
bool OutstandingBillsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openBill(list_->currentRow());
            return true;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

void OutstandingBillsScreen::showEvent(QShowEvent* event) {
    ReportPage::showEvent(event);
    // Takes the focus only when no child of the page has it, so showing the page again does not
    // move it.
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
    // The page can be shown more than once, for example when it is uncovered again; the flag
    // limits this load to the first time.
    if (!started_) {
        started_ = true;
        QPointer<OutstandingBillsScreen> self(this);
        // Waits for the event loop so that the show event finishes before loading starts. With the
        // page as context, the timer does not fire once the page is destroyed.
        QTimer::singleShot(0, this, [self] {
            if (self) self->state_._load();
        });
    }
}

}  // namespace orvanta
