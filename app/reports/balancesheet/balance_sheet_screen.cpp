/*
 * Builds the page's fixed controls once and afterwards repaints them from BalanceSheetScreenState.
 * Clicks and date changes call the state, the state emits changed, and redraw() copies its values
 * back into the controls, so no control decides anything by itself. The list is handled apart:
 * fillList() discards its rows and builds new ones when a load ends or the texts are set again.
 * Linked rows lead through openLink() to other reports.
 */
#include "reports/balancesheet/balance_sheet_screen.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/outstanding/outstanding_screen.h"
#include "reports/profitloss/profit_loss_screen.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "theme/control_styles.h"
#include "utils/report_format.h"
#include "widgets/bars/report_output_bar.h"

namespace orvanta {

namespace {

using BsLine = BalanceSheetLine;

// The presets, the text keys below and chips_ are matched by index, so all three must keep the
// same order and length. The custom preset has no chip, which is why no chip is checked after a
// date is picked by hand.
constexpr BalanceSheetPreset kBsChips[] = {
    BalanceSheetPreset::today, BalanceSheetPreset::currentFyEnd, BalanceSheetPreset::previousFyEnd,
    BalanceSheetPreset::currentMonthEnd};
constexpr const char* kBsChipKeys[] = {"bs_preset_today", "bs_preset_current_fy_end",
                                       "bs_preset_previous_fy_end", "bs_preset_current_month_end"};

// Gives a row its object name, by which style rules or a findChild call can tell the linked rows
// apart; rows without a link share "bsLine".
const char* bsLinkName(BsLine::Link link) {
    switch (link) {
        case BsLine::Link::creditors:
            return "bsLinkCreditors";
        case BsLine::Link::debtors:
            return "bsLinkDebtors";
        case BsLine::Link::fixedAssets:
            return "bsLinkFixedAssets";
        case BsLine::Link::none:
            break;
    }
    return "bsLine";
}

// Background and text colour of a line's tint.
std::pair<QString, QString> bsTintColours(BsLine::Tint tint) {
    switch (tint) {
        case BsLine::Tint::profit:
            return {QStringLiteral("#DCE9E3"), QStringLiteral("#1B5E20")};
        case BsLine::Tint::loss:
            return {QStringLiteral("#FFEBEE"), QStringLiteral("#B71C1C")};
        case BsLine::Tint::difference:
            return {QStringLiteral("#FFF3E0"), QStringLiteral("#C2410C")};
        case BsLine::Tint::total:
            return {QStringLiteral("#DCE9E3"), QStringLiteral("#1B4D3E")};
        case BsLine::Tint::none:
            break;
    }
    return {QStringLiteral("white"), QStringLiteral("#1E293B")};
}

}  // namespace

// companyId_ is declared before state_, so it takes its copy before the parameter is moved into
// the state. Swapping the two members in the class would leave companyId_ empty.
BalanceSheetScreen::BalanceSheetScreen(ReportSources sources, QString companyId, QWidget* parent)
    : ReportPage(QStringLiteral("balanceSheetScreen"), QStringLiteral("rpt_balance_sheet_title"),
                 AppScreen::reports, parent),
      companyId_(companyId),
      state_(std::move(sources), std::move(companyId)) {
    // The page holds the keys while none of its controls can, but is no Tab stop: nothing
    // shows it focused.
    setFocusPolicy(Qt::ClickFocus);
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();

    date_ = addDateBar(BalanceSheetScreenState::firstPickableDate(),
                       BalanceSheetScreenState::lastPickableDate());
    date_->addDate(
        QStringLiteral("bsAsOnDate"), QString(), [this] { return state_.asOnDate(); },
        [this](const QDate& d) { state_.setAsOnDate(d); });

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    for (size_t i = 0; i < chips_.size(); ++i) {
        chips_[i] = new QPushButton(body);
        chips_[i]->setObjectName(QStringLiteral("bsPreset%1").arg(i));
        chips_[i]->setCheckable(true);
        // Qt does not let the checked button of an exclusive group be unchecked, yet redraw() has
        // to clear all the chips for a custom date.
        chips_[i]->setAutoExclusive(false);
        chips_[i]->setMinimumHeight(32);
        chips_[i]->setStyleSheet(control_styles::chip());
        chips_[i]->installEventFilter(this);
        // A click first toggles the chip itself. Clicking a chip that is already checked unchecks
        // it, and it is checked again because choosePreset emits changed even for the same preset,
        // which runs redraw().
        connect(chips_[i], &QPushButton::clicked, this,
                [this, i] { state_.choosePreset(kBsChips[i]); });
        chipRow->addWidget(chips_[i]);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    // The returned task is dropped on purpose of the call's form: a QCoro task starts at once and
    // runs on without its handle. The state reports the outcome through changed.
    view_ = addViewButton(QStringLiteral("bsView"), [this] { state_.view(); });

    list_ = new QFrame(body);
    list_->setObjectName(QStringLiteral("bsList"));
    list_->setStyleSheet(QStringLiteral(
        "#bsList { border: 1px solid #94A3B8; border-radius: 6px; background: white; }"));
    listColumn_ = new QVBoxLayout(list_);
    // The margin of 1 equals the border's width, so the rows' backgrounds do not paint over the
    // frame's border.
    listColumn_->setContentsMargins(1, 1, 1, 1);
    listColumn_->setSpacing(0);
    column->addWidget(list_);

    fullPl_ = new QPushButton(body);
    fullPl_->setObjectName(QStringLiteral("bsFullPl"));
    fullPl_->setFlat(true);
    fullPl_->setCursor(Qt::PointingHandCursor);
    fullPl_->setStyleSheet(control_styles::link(QStringLiteral("padding: 4px;"),
                                                QStringLiteral("border: 2px solid #B45309;")));
    fullPl_->installEventFilter(this);
    connect(fullPl_, &QPushButton::clicked, this, [this] { openProfitLoss(); });
    column->addWidget(fullPl_, 0, Qt::AlignRight);

    addOutputBar([this]() { return state_.print(); }, "bsg_print_report");
    addFooter(state_.sources().maker);

    // Connected once the controls exist, because redraw() touches nearly all of them. The closing
    // retranslate() sets the texts and then calls redraw() for the first picture.
    connect(&state_, &BalanceSheetScreenState::changed, this, &BalanceSheetScreen::redraw);
    retranslate();
}

void BalanceSheetScreen::retranslate() {
    date_->setHeading(0, uiText("bs_as_on_date"));
    for (size_t i = 0; i < chips_.size(); ++i) chips_[i]->setText(uiButtonText(kBsChipKeys[i]));
    view_->setText(uiButtonText("bs_view_balance_sheet"));
    fullPl_->setText(uiButtonText("bs_view_full_pl_report"));
    // The rows carry translated labels, and redraw() refills the list just at the end of a load,
    // so new texts need a refill of their own.
    if (state_.result()) fillList();
    redraw();
}

void BalanceSheetScreen::redraw() {
    date_->refresh();
    for (size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(state_.preset() == kBsChips[i]);
    const bool loading = state_.loading();
    showLoading(loading);
    // The list is rebuilt on the change from loading to not loading. Chip and date changes also
    // arrive here but leave the result as it was, so the rows, and the keyboard focus on one of
    // them, survive.
    if (wasLoading_ && !loading) fillList();
    wasLoading_ = loading;
    // After a failed load the state still holds its earlier result, if there was one, and that
    // list becomes visible again.
    const bool shown = !loading && state_.result().has_value();
    list_->setVisible(shown);
    fullPl_->setVisible(shown);
    outputBar()->setVisible(shown);
    // The count is compared, not the message, so that a second failure with the same wording is
    // posted too, while other changes do not post an old one again.
    if (state_.failures() != shownFailures_) {
        shownFailures_ = state_.failures();
        postError(state_.notice());
    }
}

void BalanceSheetScreen::fillList() {
    // takeAt() hands over the layout item but leaves its widget alive, so both need disposing of.
    // The widget is hidden at once and deleted later, since one of its own events may still be in
    // progress.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const std::vector<BalanceSheetLine> lines = state_.lines();
    // The linked lines take their place in the Tab order between View and the P&L link.
    QWidget* previous = view_;
    for (const BalanceSheetLine& line : lines) {
        const auto [background, foreground] = bsTintColours(line.tint);
        if (line.kind == BsLine::Kind::band) {
            auto* band = new QLabel(line.label, list_);
            band->setObjectName(QStringLiteral("bsBand"));
            band->setStyleSheet(
                QStringLiteral("background: #1B4D3E; color: white; "
                               "font-weight: 700; padding: 6px 12px;"));
            listColumn_->addWidget(band);
            continue;
        }
        // A linked line is a flat button with the labels laid inside it, which gives it focus and
        // clicks; other lines are plain widgets.
        const bool linked = line.link != BsLine::Link::none;
        QWidget* row = nullptr;
        if (linked) {
            auto* button = new QPushButton(list_);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setFocusPolicy(Qt::StrongFocus);
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; border: none; text-align: left; }"
                               "QPushButton:focus { background: #FEF3C7; }")
                    .arg(background));
            // Copied because the click handler lives longer than the local list of lines that the
            // loop variable refers to.
            const BsLine::Link link = line.link;
            connect(button, &QPushButton::clicked, this, [this, link] { openLink(link); });
            button->installEventFilter(this);
            QWidget::setTabOrder(previous, button);
            previous = button;
            row = button;
        } else {
            row = new QWidget(list_);
            row->setAttribute(Qt::WA_StyledBackground, true);
            row->setStyleSheet(QStringLiteral("background: %1;").arg(background));
        }
        row->setObjectName(QString::fromLatin1(bsLinkName(line.link)));
        auto* h = new QHBoxLayout(row);
        const bool item = line.kind == BsLine::Kind::item;
        h->setContentsMargins(item ? 32 : 12, 5, 12, 5);
        auto* label = new QLabel(line.label, row);
        label->setObjectName(QStringLiteral("bsLineLabel"));
        auto* amount = new QLabel(
            line.amount ? ReportFormat::formatIndianAmount(*line.amount) : QString(), row);
        amount->setObjectName(QStringLiteral("bsLineAmount"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The labels cover the button, so they let mouse events through; otherwise a click on the
        // text would miss it. Items are set in normal weight and a fixed colour, other lines in
        // bold and their tint's colour, and the underline marks the label of a linked line.
        for (QLabel* l : {label, amount}) {
            l->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            QFont f = l->font();
            f.setBold(!item);
            f.setUnderline(linked && l == label);
            l->setFont(f);
            l->setStyleSheet(QStringLiteral("background: transparent; color: %1;")
                                 .arg(item ? QStringLiteral("#334155") : foreground));
        }
        h->addWidget(label, 1);
        h->addWidget(amount);
        // A button sizes itself by its own text, which it has none of: its labels decide.
        if (linked) row->setMinimumHeight(h->sizeHint().height());
        listColumn_->addWidget(row);
    }
    // Closes the chain: with no linked line, previous is still the View button and Tab goes from
    // there to the P&L link.
    QWidget::setTabOrder(previous, fullPl_);
}

void BalanceSheetScreen::openLink(BalanceSheetLine::Link link) {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav || !state_.result()) return;
    // Fixed assets have no outstanding group, so they are handled before the lookup, which answers
    // an empty string for them.
    if (link == BsLine::Link::fixedAssets) {
        nav->push(new DepreciationScheduleScreen(state_.sources(), companyId_));
        return;
    }
    const QString group = BalanceSheetScreenState::outstandingGroupOf(link);
    if (group.isEmpty()) return;
    // The result's own date is passed, not the date box's. If the list shows 31 March and the box
    // has since been set to 30 April, the report still opens as on 31 March and agrees with the
    // clicked figure.
    nav->push(new OutstandingScreen(state_.sources(), companyId_, group,
                                    ReportFormat::_iso(state_.resultDate())));
}

void BalanceSheetScreen::openProfitLoss() {
    if (NavigatorStack* nav = NavigatorStack::of(this))
        nav->push(new ProfitLossScreen(state_.sources(), companyId_));
}

// Lets a plain Return press the watched buttons, which otherwise react to Space. The key is
// consumed after the click so that nothing else acts on it; a disabled button leaves it to
// ReportPage.
bool BalanceSheetScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers() == Qt::NoModifier) {
            if (auto* button = qobject_cast<QPushButton*>(watched); button && button->isEnabled()) {
                button->click();
                return true;
            }
        }
    }
    return ReportPage::eventFilter(watched, event);
}

}  // namespace orvanta
