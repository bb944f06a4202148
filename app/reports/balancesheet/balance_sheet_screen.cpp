#include "reports/balancesheet/balance_sheet_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "reports/outstanding/outstanding_screen.h"
#include "reports/profitloss/profit_loss_screen.h"
#include "reports/report_page_frame.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "screens/shell/navigator_stack.h"
#include "utils/report_format.h"
#include "vouchers/common/voucher_form_parts.h"
#include "widgets/app_bar.h"
#include "widgets/brand_footer.h"
#include "widgets/circular_progress_indicator.h"
#include "widgets/notice_bar.h"
#include "widgets/page_background.h"
#include "widgets/report_output_bar.h"
#include "theme/control_styles.h"

namespace orvanta {

namespace {

using BsLine = BalanceSheetLine;

constexpr BalanceSheetPreset kBsChips[] = {
    BalanceSheetPreset::today, BalanceSheetPreset::currentFyEnd, BalanceSheetPreset::previousFyEnd,
    BalanceSheetPreset::currentMonthEnd};
constexpr const char* kBsChipKeys[] = {"bs_preset_today", "bs_preset_current_fy_end",
                                       "bs_preset_previous_fy_end", "bs_preset_current_month_end"};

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

BalanceSheetScreen::BalanceSheetScreen(QString companyId, QWidget* parent)
    : QWidget(parent), companyId_(companyId), state_(std::move(companyId)) {
    setObjectName(QStringLiteral("balanceSheetScreen"));
    // The page holds the keys while none of its controls can, but is no Tab stop: nothing
    // shows it focused.
    setFocusPolicy(Qt::ClickFocus);
    bar_ = new AppBar(QStringLiteral("rpt_balance_sheet_title"), AppScreen::reports,
                      AppBar::Leading::logo, this);
    const ReportPageFrame page = frameReportPage(this, bar_);
    QWidget* body = page.body;
    QVBoxLayout* column = page.column;

    caption_ = new QLabel(body);
    caption_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(caption_);
    dateBox_ = new QPushButton(body);
    dateBox_->setObjectName(QStringLiteral("bsAsOnDate"));
    dateBox_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    dateBox_->setMinimumHeight(38);
    dateBox_->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding-left: 10px; }"
                       "QPushButton:focus { border: 2px solid #F59E0B; }"));
    dateBox_->installEventFilter(this);
    connect(dateBox_, &QPushButton::clicked, this, [this] { pick(); });
    column->addWidget(dateBox_);

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    for (size_t i = 0; i < chips_.size(); ++i) {
        chips_[i] = new QPushButton(body);
        chips_[i]->setObjectName(QStringLiteral("bsPreset%1").arg(i));
        chips_[i]->setCheckable(true);
        chips_[i]->setAutoExclusive(false);
        chips_[i]->setMinimumHeight(32);
        chips_[i]->setStyleSheet(control_styles::chip());
        chips_[i]->installEventFilter(this);
        connect(chips_[i], &QPushButton::clicked, this,
                [this, i] { state_.choosePreset(kBsChips[i]); });
        chipRow->addWidget(chips_[i]);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    view_ = new QPushButton(body);
    view_->setObjectName(QStringLiteral("bsView"));
    view_->setMinimumHeight(44);
    view_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; border-radius: 8px; font-weight: 600; }"
        "QPushButton:disabled { background: #94A3B8; }"
        "QPushButton:focus { border: 2px solid #F59E0B; }"));
    view_->installEventFilter(this);
    connect(view_, &QPushButton::clicked, this, [this] { state_.view(); });
    column->addWidget(view_);

    progress_ = new CircularProgressIndicator(36, body);
    column->addWidget(progress_, 0, Qt::AlignHCenter);

    list_ = new QFrame(body);
    list_->setObjectName(QStringLiteral("bsList"));
    list_->setStyleSheet(QStringLiteral(
        "#bsList { border: 1px solid #94A3B8; border-radius: 6px; background: white; }"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(1, 1, 1, 1);
    listColumn_->setSpacing(0);
    column->addWidget(list_);

    fullPl_ = new QPushButton(body);
    fullPl_->setObjectName(QStringLiteral("bsFullPl"));
    fullPl_->setFlat(true);
    fullPl_->setCursor(Qt::PointingHandCursor);
    fullPl_->setStyleSheet(control_styles::link(QStringLiteral("padding: 4px;"),
                                                QStringLiteral("border: 2px solid #F59E0B;")));
    fullPl_->installEventFilter(this);
    connect(fullPl_, &QPushButton::clicked, this, [this] { openProfitLoss(); });
    column->addWidget(fullPl_, 0, Qt::AlignRight);

    output_ =
        new ReportOutputBar([this]() { return state_.print(); }, uiText("bsg_print_report"), body);
    column->addWidget(output_);
    column->addStretch(1);
    column->addWidget(new BrandFooter(body));

    connect(&state_, &BalanceSheetScreenState::changed, this, &BalanceSheetScreen::redraw);
    retranslate();
}

void BalanceSheetScreen::retranslate() {
    caption_->setText(uiText("bs_as_on_date"));
    for (size_t i = 0; i < chips_.size(); ++i) chips_[i]->setText(uiButtonText(kBsChipKeys[i]));
    view_->setText(uiButtonText("bs_view_balance_sheet"));
    fullPl_->setText(uiButtonText("bs_view_full_pl_report"));
    output_->setPrintLabel(uiText("bsg_print_report"));
    if (state_.result()) fillList();
    redraw();
}

void BalanceSheetScreen::redraw() {
    dateBox_->setText(ReportFormat::_display(state_.asOnDate()));
    for (size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(state_.preset() == kBsChips[i]);
    const bool loading = state_.loading();
    if (loading && view_->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
        viewRefocus_ = true;
    }
    view_->setEnabled(!loading);
    if (!loading && viewRefocus_) {
        viewRefocus_ = false;
        if (hasFocus()) view_->setFocus(Qt::OtherFocusReason);
    }
    if (wasLoading_ && !loading) fillList();
    wasLoading_ = loading;
    progress_->setVisible(loading);
    const bool shown = !loading && state_.result().has_value();
    list_->setVisible(shown);
    fullPl_->setVisible(shown);
    output_->setVisible(shown);
    if (state_.failures() != shownFailures_) {
        shownFailures_ = state_.failures();
        if (NoticeBar* bar = NoticeBar::of(this))
            bar->post(state_.notice(), NoticeBar::Tone::error);
    }
}

void BalanceSheetScreen::fillList() {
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
    QWidget::setTabOrder(previous, fullPl_);
}

void BalanceSheetScreen::openLink(BalanceSheetLine::Link link) {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav || !state_.result()) return;
    if (link == BsLine::Link::fixedAssets) {
        nav->push(new DepreciationScheduleScreen(companyId_));
        return;
    }
    const QString group = BalanceSheetScreenState::outstandingGroupOf(link);
    if (group.isEmpty()) return;
    nav->push(new OutstandingScreen(companyId_, group, ReportFormat::_iso(state_.resultDate())));
}

void BalanceSheetScreen::openProfitLoss() {
    if (NavigatorStack* nav = NavigatorStack::of(this)) nav->push(new ProfitLossScreen(companyId_));
}

QCoro::Task<> BalanceSheetScreen::pick() {
    QPointer<BalanceSheetScreen> self(this);
    QCoro::Task<std::optional<QDate>> picking = voucher_form::pickDate(
        this, state_.asOnDate(), uiText("bs_as_on_date"),
        BalanceSheetScreenState::firstPickableDate(), BalanceSheetScreenState::lastPickableDate());
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!self) co_return;
    if (chosen) state_.setAsOnDate(*chosen);
    dateBox_->setFocus(Qt::OtherFocusReason);
}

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
        if (key->key() == Qt::Key_Escape && NavigatorStack::popOnEscape(this, key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BalanceSheetScreen::keyPressEvent(QKeyEvent* event) {
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void BalanceSheetScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void BalanceSheetScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (qobject_cast<NavigatorStack*>(parentWidget()) && !focusWidget()) view_->setFocus();
}

}  // namespace orvanta
