/*
 * Lays out the trial balance page and keeps it in step with its state object. Clicks and date
 * choices go to the state, which emits changed(); redraw() then reads everything back, so no
 * widget holds a value of its own that counts. Choosing a period only changes the dates, and rows
 * arrive when View starts a load. Opening a row pushes that account's ledger onto the navigator.
 * The preset buttons, their subtitles and kTbPresets share one index, so their order and number
 * must agree.
 */
#include "reports/trialbalance/trial_balance_screen.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/ledger/ledger_view_screen.h"
#include "reports/report_table_model.h"
#include "theme/control_styles.h"
#include "utils/report_format.h"
#include "widgets/bars/report_output_bar.h"

namespace orvanta {

namespace {

// The position here is also the button's id in the group and the number in its object name. The
// loops run to presets_.size(), which is 5, so a preset added here needs both arrays in the header
// enlarged too.
constexpr TrialBalancePreset kTbPresets[] = {
    TrialBalancePreset::currentFy, TrialBalancePreset::previousFy, TrialBalancePreset::currentMonth,
    TrialBalancePreset::previousMonth, TrialBalancePreset::custom};

const char* tbPresetTitle(TrialBalancePreset p) {
    switch (p) {
        case TrialBalancePreset::currentFy:
            return "Current Financial Year";
        case TrialBalancePreset::previousFy:
            return "Previous Financial Year";
        case TrialBalancePreset::currentMonth:
            return "Current Month";
        case TrialBalancePreset::previousMonth:
            return "Previous Month";
        // Leaves the switch for the return below it, which also gives a value for a number outside
        // the enum.
        case TrialBalancePreset::custom:
            break;
    }
    return "Custom Range";
}

}  // namespace

// companyId is copied into companyId_ before it is moved into state_. That order comes from the
// member declarations in the header; with state_ declared first, companyId_ would be copied from a
// string already moved from.
TrialBalanceScreen::TrialBalanceScreen(ReportSources sources, QString companyId, QWidget* parent)
    : ReportPage(QStringLiteral("trialBalanceScreen"), QStringLiteral("rpt_trial_balance_title"),
                 AppScreen::reports, parent),
      companyId_(companyId),
      state_(std::move(sources), std::move(companyId)) {
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();

    hint_ = new QLabel(body);
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    dates_ = addRangeBar(state_, QStringLiteral("tbFromDate"), QStringLiteral("From Date"),
                         QStringLiteral("tbToDate"), QStringLiteral("To Date"));

    auto* presetsHeading = new QLabel(QStringLiteral("Preset Ranges"), body);
    presetsHeading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(presetsHeading);
    auto* frame = new QFrame(body);
    frame->setObjectName(QStringLiteral("tbPresets"));
    frame->setStyleSheet(QStringLiteral(
        "#tbPresets { border: 1px solid #CBD5E1; border-radius: 8px; background: white; }"));
    auto* presetColumn = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(this);
    for (size_t i = 0; i < presets_.size(); ++i) {
        presets_[i] = new QRadioButton(QString::fromLatin1(tbPresetTitle(kTbPresets[i])), frame);
        presets_[i]->setObjectName(QStringLiteral("tbPreset%1").arg(i));
        subtitles_[i] = new QLabel(frame);
        subtitles_[i]->setStyleSheet(
            control_styles::mutedText(QStringLiteral("margin-left: 24px;")));
        presetColumn->addWidget(presets_[i]);
        presetColumn->addWidget(subtitles_[i]);
        group->addButton(presets_[i], static_cast<int>(i));
        // clicked() fires on a user's click but not on setChecked(). With toggled(), the
        // setChecked() calls in redraw() would come back as new choices and overwrite the dates.
        connect(presets_[i], &QRadioButton::clicked, this,
                [this, i] { state_.choosePreset(kTbPresets[i]); });
    }
    column->addWidget(frame);

    // The task is not awaited: load() runs on by itself and reports its end through changed(),
    // with a failure left in the state's notice.
    addViewButton(QStringLiteral("tbView"), [this] { state_.load(); });

    model_ = new ReportTableModel({{QStringLiteral("S.No.")},
                                   {QStringLiteral("Particulars")},
                                   {QStringLiteral("Debit"), Qt::AlignRight},
                                   {QStringLiteral("Credit"), Qt::AlignRight}},
                                  this);
    table_ = reportTableView(QStringLiteral("tbTable"), model_, body);
    // The serial and the two amounts keep set widths, so Particulars alone takes up or gives back
    // space when the page is resized.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    table_->setColumnWidth(0, 60);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c : {2, 3}) {
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        table_->setColumnWidth(c, 170);
    }
    // Lets eventFilter() see the table's keys before the table does.
    table_->installEventFilter(this);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Only the Particulars cell opens a statement; a click on a serial or an amount just
        // selects.
        if (index.column() == 1) openRow(index.row());
    });
    column->addWidget(table_, 1);
    fitTableToPage(table_);

    addOutputBar([this]() { return state_.print(); }, "bsg_print_report");
    addFooter(state_.sources().maker);

    connect(&state_, &TrialBalanceScreenState::changed, this, &TrialBalanceScreen::redraw);
    // The hint and the preset subtitles have no text until this call, which also does the first
    // redraw. It has to come last, since redraw() uses the date bar, the table and the output bar.
    retranslate();
}

void TrialBalanceScreen::retranslate() {
    hint_->setText(uiText("tb_select_date_range"));
    viewButton()->setText(uiText("tb_view_trial_balance"));
    redraw();
}

void TrialBalanceScreen::redraw() {
    dates_->refresh();
    for (size_t i = 0; i < presets_.size(); ++i) {
        // In an exclusive group, unchecking the checked button has no effect; it goes off when
        // another is checked. As exactly one preset matches the state, the loop still ends with
        // the right one on.
        presets_[i]->setChecked(state_.preset() == kTbPresets[i]);
        subtitles_[i]->setText(kTbPresets[i] == TrialBalancePreset::custom
                                   ? uiText("tb_select_from_to_date")
                                   : state_.subtitleOf(kTbPresets[i]));
    }
    const bool loading = state_.loading();
    showLoading(loading);
    // The state keeps its old rows during a load, so they are hidden here and come back if that
    // load fails.
    const bool hasRows = !loading && !state_.rows().empty();
    table_->setVisible(hasRows);
    outputBar()->setVisible(hasRows);
    if (hasRows) fillTable();
    postNotice(state_.notice());
}

void TrialBalanceScreen::fillTable() {
    // Read before the refill, which runs on each redraw, so that changing a date does not lose the
    // user's place. The row is kept by number, not by account: after a new load, row 3 may be a
    // different account. A number past the last account is not selected again.
    const int selected = table_->currentIndex().row();
    model_->show(TrialBalancePdfGenerator::lines(state_.rows()));
    if (selected >= 0 && selected < static_cast<int>(state_.rows().size()))
        table_->selectRow(selected);
}

void TrialBalanceScreen::openRow(int row) {
    const auto& rows = state_.rows();
    // The table has more lines than there are accounts. With 5 accounts, rows 5 and 6 may be the
    // difference and the total, and neither has a statement. Without a current row the index is
    // -1, which stops here too.
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    const TrialBalanceRow& r = rows[static_cast<size_t>(row)];
    // Uses the dates of the last successful load, not those now in the boxes, so the statement
    // covers the period the balances were loaded with.
    nav->push(new LedgerViewScreen(state_.sources(), companyId_, r.accountCode, r.nameEn,
                                   ReportFormat::_iso(state_.loadedFrom()),
                                   ReportFormat::_iso(state_.loadedTo()), false));
}

bool TrialBalanceScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == table_) {
            openRow(table_->currentIndex().row());
            // Enter is used up here even when openRow() found nothing to open; other keys, and
            // Enter on other widgets, go on to the page.
            return true;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

}  // namespace orvanta
