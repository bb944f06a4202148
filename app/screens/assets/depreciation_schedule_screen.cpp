/*
 * Shows the depreciation schedule as one of two panels built once in the constructor: a prompt
 * with a button to calculate, or a summary with a table, block lines and a button to recalculate.
 * Both buttons start the state's run(). The page keeps no figures of its own: whenever the state
 * emits changed(), redraw() reads it again and sets visibility, texts, table, focus and notice
 * from it. The first load() begins at the end of the constructor, once the signal is connected.
 */
#include "screens/assets/depreciation_schedule_screen.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/report_table_model.h"
#include "theme/app_colors.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/bars/report_output_bar.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/style_icon.h"

namespace orvanta {

// companyId is copied into companyId_ and only then moved into state_. Members are initialised in
// the order the header declares them, so companyId_ has to stay declared before state_.
DepreciationScheduleScreen::DepreciationScheduleScreen(ReportSources sources, QString companyId,
                                                       QWidget* parent)
    : ReportPage(QStringLiteral("depreciationScheduleScreen"), QStringLiteral("depr_title"),
                 AppScreen::reports, parent, 10),
      companyId_(companyId),
      state_(std::move(sources), std::move(companyId)) {
    // The page holds the keys while it loads, but is no Tab stop: nothing shows it focused.
    setFocusPolicy(Qt::ClickFocus);
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();
    addProgress();

    empty_ = new QWidget(body);
    auto* emptyColumn = new QVBoxLayout(empty_);
    // The spare height is shared 1 to 2 between the stretches above and below, so the message and
    // button sit a little above the middle.
    emptyColumn->addStretch(1);
    emptyText_ = new QLabel(empty_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyColumn->addWidget(emptyText_);
    calculate_ = new QPushButton(empty_);
    calculate_->setObjectName(QStringLiteral("deprCalculate"));
    calculate_->setMinimumSize(240, 44);
    calculate_->setIcon(styleIcon(this, QStyle::SP_DialogApplyButton));
    calculate_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; border-radius: 8px; "
        "font-weight: 600; } QPushButton:disabled { background: #94A3B8; } "
        "QPushButton:focus { border: 2px solid #F59E0B; }"));
    // A focused push button outside a dialog answers Space but not Enter, so the filter adds
    // Enter.
    calculate_->installEventFilter(this);
    connect(calculate_, &QPushButton::clicked, this, [this] { state_.run(); });
    emptyColumn->addWidget(calculate_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    column->addWidget(empty_, 1);

    filled_ = new QWidget(body);
    auto* filledColumn = new QVBoxLayout(filled_);
    filledColumn->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    summary_ = new QLabel(filled_);
    summary_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    top->addWidget(summary_, 1);
    recalculate_ = new QPushButton(filled_);
    recalculate_->setObjectName(QStringLiteral("deprRecalculate"));
    recalculate_->setIcon(styleIcon(this, QStyle::SP_BrowserReload));
    recalculate_->setFlat(true);
    recalculate_->installEventFilter(this);
    connect(recalculate_, &QPushButton::clicked, this, [this] { state_.run(); });
    top->addWidget(recalculate_);
    filledColumn->addLayout(top);
    std::vector<ReportTableColumn> columns(9);
    // The first two columns, the particulars and the rate, keep the default alignment; the amounts
    // from index 2 on line up on the right.
    for (size_t c = 2; c < columns.size(); ++c) columns[c].align = Qt::AlignRight;
    model_ = new ReportTableModel(std::move(columns), this);
    model_->setTotalColours({AppColors::color(AppColors::scheduleBand),
                             AppColors::color(AppColors::inkOnLight)});
    table_ = reportTableView(QStringLiteral("deprTable"), model_, filled_);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: #1A365D; color: white; font-weight: 600; "
        "padding: 4px; border: 0; }"));
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < 9; ++c) table_->setColumnWidth(c, c == 0 ? 220 : c == 1 ? 70 : 120);
    filledColumn->addWidget(table_, 1);
    blocks_ = new QLabel(filled_);
    blocks_->setObjectName(QStringLiteral("deprBlocks"));
    blocks_->setWordWrap(true);
    filledColumn->addWidget(blocks_);
    column->addWidget(filled_, 1);
    addOutputBar([this]() { return state_.print(); }, "depr_print_report_button");

    // Connected before load() is called, because load() emits changed() as soon as it starts and
    // again when it ends. Its task is not awaited here; the result reaches the page through that
    // signal.
    connect(&state_, &DepreciationScheduleState::changed, this, &DepreciationScheduleScreen::redraw);
    redraw();
    state_.load();
}

void DepreciationScheduleScreen::redraw() {
    const bool loading = state_.loading();
    const bool hasRows = !state_.rows().empty();
    showLoading(loading, true);
    // A button that goes away or is disabled with the focus would pass it out of the page.
    QWidget* focused = focusWidget();
    const bool keep = focused == calculate_ || focused == recalculate_;
    // While loading, both panels are hidden; afterwards the presence of rows picks exactly one.
    empty_->setVisible(!loading && !hasRows);
    filled_->setVisible(!loading && hasRows);
    outputBar()->setVisible(!loading && hasRows);
    emptyText_->setText(AppStrings::template_(QStringLiteral("depr_not_calculated_template"),
                                              {{QStringLiteral("fy"), state_.financialYear()}}));
    calculate_->setText(uiText("depr_calculate_now"));
    calculate_->setEnabled(!state_.running());
    recalculate_->setText(uiText("depr_recalculate"));
    recalculate_->setEnabled(!state_.running());
    summary_->setText(AppStrings::template_(
        QStringLiteral("depr_summary_template"),
        {{QStringLiteral("fy"), state_.financialYear()},
         {QStringLiteral("count"), QString::number(state_.rows().size())}}));
    blocks_->setText(state_.blockLines().join(QLatin1Char('\n')));
    blocks_->setVisible(!state_.blockLines().isEmpty());
    outputBar()->setPrintLabel(uiText("depr_print_report_button"));
    if (hasRows) fillTable();
    // Once read, the page's button takes the focus the page held.
    if (!loading && focused == this) {
        QPushButton* next = hasRows ? recalculate_ : calculate_;
        if (next->isEnabled()) next->setFocus(Qt::OtherFocusReason);
    } else if (keep && isVisible()) {
        QPushButton* next = hasRows ? recalculate_ : calculate_;
        if (next->isVisibleTo(this) && next->isEnabled())
            next->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    // changed() fires several times per run, so the serial number is what makes a notice appear
    // once, and lets the same text be shown again when it is posted anew.
    if (state_.noticeSerial() != shownNotice_) {
        shownNotice_ = state_.noticeSerial();
        if (NoticeBar* bar = NoticeBar::of(this))
            bar->post(state_.notice(),
                      state_.noticeIsError() ? NoticeBar::Tone::error : NoticeBar::Tone::success);
    }
}

// The nine titles must match the nine columns made in the constructor. They carry translated words
// and the year's dates, so they are set again on each fill.
void DepreciationScheduleScreen::fillTable() {
    const QString start = state_.startText(), end = state_.endText();
    model_->setTitles(
        {uiText("depr_particulars_header"), QStringLiteral("Rate %"),
         QStringLiteral("As on ") + start, QStringLiteral("Addl. >180d"),
         QStringLiteral("Addl. <180d"), QStringLiteral("Deletion"),
         QStringLiteral("As on ") + end + QStringLiteral("\n(before dep.)"),
         QStringLiteral("Depreciation"), QStringLiteral("WDV as on ") + end});
    model_->show(DepreciationSchedulePdfGenerator::lines(state_.rows(), state_.totals(),
                                                        uiText("depr_total_label"),
                                                        &DepreciationScheduleState::screenAmount));
}

bool DepreciationScheduleScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* button = qobject_cast<QPushButton*>(watched);
        // With the button disabled, the key goes on to the base page instead of being swallowed.
        if (enter && button && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

// While loading, both buttons are hidden, so the page takes the focus itself and redraw() passes
// it on later. The cast is needed because this const method has to return a non-const widget.
QWidget* DepreciationScheduleScreen::firstFocus() const {
    if (state_.loading()) return const_cast<DepreciationScheduleScreen*>(this);
    return state_.rows().empty() ? calculate_ : recalculate_;
}

}  // namespace orvanta
