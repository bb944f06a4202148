/*
 * Builds the page's widgets once, redraws them whenever the state emits changed, and rebuilds the
 * two accounts only when the result serial has moved. Controls call into state_, which answers by
 * signals: changed runs redraw, and stockRefused returns the focus to the stock field. buildResult
 * makes the blocks and their lines, and a line that opens a heading leads to openHeading through
 * its link, the Enter key or a click on the line itself. The constructor creates and connects
 * everything before it starts the state.
 */
#include "reports/profitloss/profit_loss_screen.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/profitloss/pl_group_drill_down_screen.h"
#include "theme/control_styles.h"
#include "utils/report_format.h"
#include "widgets/bars/report_output_bar.h"

namespace orvanta {

namespace {

// The presets, the texts below and chips_ are matched by index, so their order and length must be
// changed together.
constexpr ProfitLossPreset kPlChips[] = {ProfitLossPreset::currentFy, ProfitLossPreset::previousFy,
                                         ProfitLossPreset::currentMonth,
                                         ProfitLossPreset::previousMonth};
constexpr const char* kPlChipTexts[] = {"Current FY", "Previous FY", "Current Month",
                                        "Previous Month"};

// Returns null for no tint, which lineWidget turns into a transparent background.
const char* plTintColour(PlTint tint) {
    switch (tint) {
        case PlTint::green:
            return "#E8F5E9";
        case PlTint::red:
            return "#FFEBEE";
        case PlTint::amber:
            return "#FFF3E0";
        case PlTint::blueGrey:
            return "#EEF1FB";
        case PlTint::none:
            break;
    }
    return nullptr;
}

// The object name of a heading's link line ("plOpenPurchase", ...).
QString plLinkName(PlHeadingKey key) {
    // The switch has no default, so a compiler can warn when a new key is not handled. Indirect
    // income leaves the switch and takes the final return, which gives the function a value on
    // every path.
    switch (key) {
        case PlHeadingKey::purchase:
            return QStringLiteral("plOpenPurchase");
        case PlHeadingKey::directExpenses:
            return QStringLiteral("plOpenDirectExpenses");
        case PlHeadingKey::sales:
            return QStringLiteral("plOpenSales");
        case PlHeadingKey::directIncome:
            return QStringLiteral("plOpenDirectIncome");
        case PlHeadingKey::indirectExpenses:
            return QStringLiteral("plOpenIndirectExpenses");
        case PlHeadingKey::indirectIncome:
            break;
    }
    return QStringLiteral("plOpenIndirectIncome");
}

QLabel* plStrip(const char* text, const char* colour, QWidget* parent) {
    auto* strip = new QLabel(QString::fromLatin1(text), parent);
    strip->setStyleSheet(QStringLiteral("background: %1; font-weight: 700; padding: 6px 10px;")
                             .arg(QString::fromLatin1(colour)));
    return strip;
}

}  // namespace

// companyId_ is declared before state_ and so is initialised first. It has to copy the parameter
// before state_ moves from it.
ProfitLossScreen::ProfitLossScreen(ReportSources sources, QString companyId, QWidget* parent)
    : ReportPage(QStringLiteral("profitLossScreen"), QStringLiteral("rpt_profit_loss_title"),
                 AppScreen::reports, parent),
      companyId_(companyId),
      state_(std::move(sources), std::move(companyId)) {
    // The page holds the keys while none of its controls can, but is no Tab stop: nothing
    // shows it focused.
    setFocusPolicy(Qt::ClickFocus);
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();

    dates_ = addRangeBar(state_, QStringLiteral("plFromDate"), QStringLiteral("From Date"),
                         QStringLiteral("plToDate"), QStringLiteral("To Date"));

    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    for (size_t i = 0; i < chips_.size(); ++i) {
        chips_[i] = new QPushButton(QString::fromLatin1(kPlChipTexts[i]), body);
        chips_[i]->setObjectName(QStringLiteral("plPreset%1").arg(i));
        chips_[i]->setMinimumHeight(32);
        // The filter lets Enter press a focused chip; see eventFilter.
        chips_[i]->installEventFilter(this);
        chips->addWidget(chips_[i]);
        connect(chips_[i], &QPushButton::clicked, this,
                [this, i] { state_.choosePreset(kPlChips[i]); });
    }
    chips->addStretch(1);
    column->addLayout(chips);

    stockCaption_ = new QLabel(QStringLiteral("Closing Stock"), body);
    stockCaption_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(stockCaption_);
    auto* stockRow = new QHBoxLayout();
    auto* rupee = new QLabel(QStringLiteral("₹ "), body);
    stockRow->addWidget(rupee);
    stock_ = new QLineEdit(body);
    stock_->setObjectName(QStringLiteral("plClosingStock"));
    stock_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    stock_->setMinimumHeight(36);
    stock_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #94A3B8; border-radius: 6px; padding: 0 8px; "
                       "background: white; }"
                       "QLineEdit:disabled { background: #E5E7EB; color: #475569; }"));
    // textEdited fires for typing but not for setText, so the text written by redraw does not come
    // back here. setStockText emits no signal, which is why the note is refreshed directly.
    connect(stock_, &QLineEdit::textEdited, this, [this](const QString& t) {
        state_.setStockText(t);
        showStockNote();
    });
    stockRow->addWidget(stock_, 1);
    lockIcon_ = new QLabel(QStringLiteral("🔒"), body);
    stockRow->addWidget(lockIcon_);
    column->addLayout(stockRow);
    stockNote_ = new QLabel(body);
    stockNote_->setObjectName(QStringLiteral("plClosingStockNote"));
    stockNote_->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    stockNote_->hide();
    column->addWidget(stockNote_);
    // The focus returns to the field when View refuses a figure that is too large, so it can be
    // corrected at once.
    connect(&state_, &ProfitLossScreenState::stockRefused, this,
            [this] { stock_->setFocus(Qt::OtherFocusReason); });
    lockNote_ = new QLabel(body);
    lockNote_->setObjectName(QStringLiteral("plStockLocked"));
    lockNote_->setWordWrap(true);
    lockNote_->setStyleSheet(QStringLiteral("color: #EA580C;"));
    column->addWidget(lockNote_);

    view_ = addViewButton(QStringLiteral("plView"), [this] { state_.view(); });
    view_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));

    // This container stays in place for the life of the page. buildResult empties and refills its
    // layout, so the rest of the page keeps its order.
    result_ = new QWidget(body);
    result_->setObjectName(QStringLiteral("plResult"));
    resultColumn_ = new QVBoxLayout(result_);
    resultColumn_->setContentsMargins(0, 0, 0, 0);
    resultColumn_->setSpacing(8);
    column->addWidget(result_);

    addOutputBar([this]() { return state_.print(); }, "bsg_print_report");
    addFooter(state_.sources().maker);

    connect(&state_, &ProfitLossScreenState::changed, this, &ProfitLossScreen::redraw);
    // This also runs the first redraw, which uses nearly all the widget pointers. They have no
    // initial values, so the call must stay below the code that creates the widgets.
    retranslate();
    state_.start();
}

void ProfitLossScreen::retranslate() {
    view_->setText(uiButtonText("pl_view_profit_loss"));
    lockNote_->setText(uiText("pl_closing_stock_locked"));
    redraw();
}

void ProfitLossScreen::redraw() {
    dates_->refresh();
    for (size_t i = 0; i < chips_.size(); ++i) {
        // A custom period equals none of the four presets, so no chip is lit.
        const bool on = state_.preset() == kPlChips[i];
        // The padding shrinks by as much as the focus border grows, so the text does not shift: 14
        // without a border becomes 12 plus 2, and 14 plus 1 becomes 13 plus 2.
        chips_[i]->setStyleSheet(
            on ? QStringLiteral(
                     "QPushButton { background: #1D4ED8; color: white; border-radius: 16px; "
                     "padding: 0 14px; } QPushButton:focus { border: 2px solid #B45309; "
                     "padding: 0 12px; }")
               : QStringLiteral(
                     "QPushButton { background: white; color: #1E293B; border: 1px solid "
                     "#CBD5E1; border-radius: 16px; padding: 0 14px; } "
                     "QPushButton:focus { border: 2px solid #B45309; padding: 0 13px; }"));
    }
    const bool locked = state_.stockLocked();
    // setText moves the cursor to the end and drops the undo history, so it is called only when
    // the text really differs. Otherwise a redraw would disturb someone who is typing.
    if (stock_->text() != state_.stockText()) stock_->setText(state_.stockText());
    // Qt moves the focus off a widget that is being disabled to one of its own choosing. Sending
    // it to View first, while the field is still enabled, keeps it where the user needs it next.
    if (locked && stock_->hasFocus()) view_->setFocus(Qt::OtherFocusReason);
    stock_->setEnabled(!locked);
    showStockNote();
    lockIcon_->setVisible(locked);
    lockNote_->setVisible(locked);

    const bool loading = state_.loading();
    showLoading(loading);
    // An earlier result is hidden while a new one loads, but its widgets stay built. If the new
    // computation fails they are simply shown again.
    const bool shown = !loading && state_.result().has_value();
    // The serial grows only with a new result, so a redraw for a date, a chip or a notice keeps
    // the existing lines and their focus.
    if (shown && builtSerial_ != state_.resultSerial()) buildResult();
    result_->setVisible(shown);
    outputBar()->setVisible(shown);
    postNotice(state_.notice());
}

void ProfitLossScreen::showStockNote() {
    const QString note = state_.stockNote();
    stockNote_->setText(note);
    stockNote_->setVisible(!note.isEmpty());
}

void ProfitLossScreen::buildResult() {
    // The serial is recorded here, so the next redraw does not build the same result again.
    builtSerial_ = state_.resultSerial();
    // The list holds plain pointers to buttons that are about to be deleted, so it is emptied
    // first; lineWidget fills it again.
    links_.clear();
    // This must be asked while the old lines are still in place, because the answer decides below
    // whether the focus has to be rescued.
    const bool focusInside = result_->isAncestorOf(QApplication::focusWidget());
    // takeAt hands over the layout item but not its widget, so each is disposed of separately; a
    // spacing item has no widget. deleteLater lets an event handler still running on an old line
    // finish first.
    while (QLayoutItem* item = resultColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (focusInside) view_->setFocus(Qt::OtherFocusReason);
    const auto heading = [this](const char* text) {
        auto* label = new QLabel(QString::fromLatin1(text), result_);
        label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #1A365D;"));
        resultColumn_->addWidget(label);
    };
    heading("Trading Account");
    resultColumn_->addWidget(blockWidget(state_.tradingBlock(), result_));
    resultColumn_->addSpacing(8);
    heading("Profit & Loss Account");
    resultColumn_->addWidget(blockWidget(state_.profitLossBlock(), result_));
    // The heading links come right after View in the tab chain, before the output bar made
    // earlier.
    QWidget* previous = view_;
    // setTabOrder puts its second widget right after its first, so moving along the list yields
    // View, then the links from top to bottom.
    for (QPushButton* link : links_) {
        QWidget::setTabOrder(previous, link);
        previous = link;
    }
}

QWidget* ProfitLossScreen::blockWidget(const PlScreenBlock& block, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("plBlock"));
    // The object name in the selector keeps the border on this frame; a bare rule would pass to
    // the labels inside it as well.
    frame->setStyleSheet(
        QStringLiteral("#plBlock { border: 1px solid #CBD5E1; background: white; }"));
    auto* column = new QVBoxLayout(frame);
    // The margin of 1 leaves room for the border, which the tinted rows would otherwise cover.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(plStrip("DEBIT", "#FFEBEE", frame));
    for (const PlScreenRow& row : block.debit) column->addWidget(lineWidget(row, frame));
    column->addWidget(plStrip("CREDIT", "#E8F5E9", frame));
    for (const PlScreenRow& row : block.credit) column->addWidget(lineWidget(row, frame));
    // The difference stands once below both sides, as does the total, whereas the printed table
    // repeats them for debit and credit.
    if (block.difference) column->addWidget(lineWidget(*block.difference, frame));
    column->addWidget(lineWidget(block.total, frame));
    return frame;
}

QWidget* ProfitLossScreen::lineWidget(const PlScreenRow& row, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("plLine"));
    const char* tint = plTintColour(row.tint);
    line->setStyleSheet(QStringLiteral("#plLine { background: %1; border-top: 1px solid #EEF2F7; }")
                            .arg(tint ? QString::fromLatin1(tint) : QStringLiteral("transparent")));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(10, 5, 10, 5);
    const QString weight = row.bold ? QStringLiteral("font-weight: 700;") : QString();
    if (row.opens) {
        // A single ampersand in a button's text marks a shortcut letter and is not drawn, so it is
        // doubled. A label such as "Rent & Rates" then shows in full.
        auto* link = new QPushButton(
            QString(row.label).replace(QLatin1Char('&'), QStringLiteral("&&")), line);
        link->setObjectName(plLinkName(*row.opens));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(control_styles::link(
            QStringLiteral("text-align: left; padding: 0; ") + weight,
            QStringLiteral("background: #FEF3C7;")));
        link->installEventFilter(this);
        // Lines are created from top to bottom, trading account first, so the list is already in
        // the order the tab chain needs.
        links_.push_back(link);
        const PlHeadingKey key = *row.opens;
        connect(link, &QPushButton::clicked, this, [this, key] { openHeading(key); });
        layout->addWidget(link);
        // The property marks the whole line as clickable beside its link. It is set on the line
        // and not on the link, so a click on the link goes through its clicked signal alone and
        // does not open the heading twice.
        line->setProperty("plOpens", static_cast<int>(key));
        line->installEventFilter(this);
    } else {
        auto* label = new QLabel(row.label, line);
        label->setStyleSheet(weight);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    auto* amount = new QLabel(ReportFormat::formatIndianAmount(row.amount), line);
    amount->setObjectName(QStringLiteral("plAmount"));
    amount->setStyleSheet(weight);
    layout->addWidget(amount);
    line->setAccessibleName(row.label);
    return line;
}

// Does nothing before there is a result, or when the page stands in no navigator. The request
// carries the period of the result, which may differ from the dates now in the boxes.
void ProfitLossScreen::openHeading(PlHeadingKey key) {
    const std::optional<PlDrillDownRequest> request = state_.drillDown(key);
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!request || !nav) return;
    nav->push(new PlGroupDrillDownScreen(state_.sources(), request->companyId, request->heading,
                                         request->fromDate, request->toDate));
}

// Serves the chips and links for Enter and the heading lines for the mouse. Returning true ends
// the event here, and whatever is not handled goes on to ReportPage.
bool ProfitLossScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports the main Enter key and the one on the number pad as different keys, so both
        // are tested.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (enter && button && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant opens = watched->property("plOpens");
        // Validity is tested and not the number, because the first key of the enumeration may well
        // be 0.
        if (opens.isValid()) {
            openHeading(static_cast<PlHeadingKey>(opens.toInt()));
            return true;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

// A locked stock field is disabled and cannot take the focus, so View takes its place.
QWidget* ProfitLossScreen::firstFocus() const {
    return stock_->isEnabled() ? static_cast<QWidget*>(stock_) : view_;
}

}  // namespace orvanta
