#include "reports/trialbalance/trial_balance_screen.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "reports/ledger/ledger_view_screen.h"
#include "navigation/navigator_stack.h"
#include "theme/control_styles.h"
#include "utils/report_format.h"
#include "widgets/report_output_bar.h"

namespace orvanta {

namespace {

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
        case TrialBalancePreset::custom:
            break;
    }
    return "Custom Range";
}

QTableWidgetItem* tbCell(const QString& text, Qt::Alignment align, bool bold = false) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (bold) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
    return item;
}

}  // namespace

TrialBalanceScreen::TrialBalanceScreen(QString companyId, QWidget* parent)
    : ReportPage(QStringLiteral("trialBalanceScreen"), QStringLiteral("rpt_trial_balance_title"),
                 AppScreen::reports, parent),
      companyId_(companyId),
      state_(std::move(companyId)) {
    setFocusPolicy(Qt::StrongFocus);
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();

    hint_ = new QLabel(body);
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    dates_ = addDateBar(TrialBalanceScreenState::firstPickableDate(),
                        TrialBalanceScreenState::lastPickableDate());
    dates_->addDate(
        QStringLiteral("tbFromDate"), QStringLiteral("From Date"),
        [this] { return state_.fromDate(); }, [this](const QDate& d) { state_.setFromDate(d); });
    dates_->addDate(
        QStringLiteral("tbToDate"), QStringLiteral("To Date"), [this] { return state_.toDate(); },
        [this](const QDate& d) { state_.setToDate(d); });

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
        connect(presets_[i], &QRadioButton::clicked, this,
                [this, i] { state_.choosePreset(kTbPresets[i]); });
    }
    column->addWidget(frame);

    addViewButton(QStringLiteral("tbView"), [this] { state_.load(); });

    table_ = new QTableWidget(0, 4, body);
    table_->setObjectName(QStringLiteral("tbTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("S.No."), QStringLiteral("Particulars"),
                                       QStringLiteral("Debit"), QStringLiteral("Credit")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    table_->setColumnWidth(0, 60);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c : {2, 3}) {
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        table_->setColumnWidth(c, 170);
    }
    table_->setMinimumHeight(320);
    table_->installEventFilter(this);
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == 1) openRow(row);
    });
    column->addWidget(table_, 1);

    addOutputBar([this]() { return state_.print(); }, "bsg_print_report");
    addFooter();

    connect(&state_, &TrialBalanceScreenState::changed, this, &TrialBalanceScreen::redraw);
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
        presets_[i]->setChecked(state_.preset() == kTbPresets[i]);
        subtitles_[i]->setText(kTbPresets[i] == TrialBalancePreset::custom
                                   ? uiText("tb_select_from_to_date")
                                   : state_.subtitleOf(kTbPresets[i]));
    }
    const bool loading = state_.loading();
    showLoading(loading);
    const bool hasRows = !loading && !state_.rows().empty();
    table_->setVisible(hasRows);
    outputBar()->setVisible(hasRows);
    if (hasRows) fillTable();
    postNotice(state_.notice());
}

void TrialBalanceScreen::fillTable() {
    const auto& rows = state_.rows();
    const TrialBalanceTotals totals = state_.totals();
    const int extra = totals.hasDifference() ? 2 : 1;
    const int selected = table_->currentRow();
    table_->setRowCount(static_cast<int>(rows.size()) + extra);
    const Qt::Alignment right = Qt::AlignRight;
    int r = 0;
    for (const TrialBalanceRow& row : rows) {
        table_->setItem(r, 0, tbCell(QString::number(r + 1), Qt::AlignLeft));
        QTableWidgetItem* name = tbCell(row.nameEn, Qt::AlignLeft);
        QFont f = name->font();
        f.setUnderline(true);
        name->setFont(f);
        table_->setItem(r, 1, name);
        table_->setItem(
            r, 2,
            tbCell(row.balance >= 0 ? ReportFormat::formatIndianAmount(row.balance) : QString(),
                   right));
        table_->setItem(
            r, 3,
            tbCell(row.balance < 0 ? ReportFormat::formatIndianAmount(-row.balance) : QString(),
                   right));
        ++r;
    }
    const auto amount = [](double a) {
        return a > 0 ? ReportFormat::formatIndianAmount(a) : QString();
    };
    if (totals.hasDifference()) {
        table_->setItem(r, 0, tbCell(QString(), Qt::AlignLeft));
        table_->setItem(r, 1, tbCell(QStringLiteral("Diff in Books"), Qt::AlignLeft, true));
        table_->setItem(r, 2, tbCell(amount(totals.differenceDebit()), right, true));
        table_->setItem(r, 3, tbCell(amount(totals.differenceCredit()), right, true));
        for (int c = 0; c < 4; ++c) {
            table_->item(r, c)->setBackground(QColor(255, 237, 213));
            table_->item(r, c)->setForeground(QColor(194, 65, 12));
        }
        ++r;
    }
    const QString total = ReportFormat::formatIndianAmount(totals.total());
    table_->setItem(r, 0, tbCell(QString(), Qt::AlignLeft));
    table_->setItem(r, 1, tbCell(QStringLiteral("Total"), Qt::AlignLeft, true));
    table_->setItem(r, 2, tbCell(total, right, true));
    table_->setItem(r, 3, tbCell(total, right, true));
    for (int c = 0; c < 4; ++c) table_->item(r, c)->setBackground(QColor(220, 233, 227));
    if (selected >= 0 && selected < static_cast<int>(rows.size())) table_->selectRow(selected);
}

void TrialBalanceScreen::openRow(int row) {
    const auto& rows = state_.rows();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    const TrialBalanceRow& r = rows[static_cast<size_t>(row)];
    nav->push(new LedgerViewScreen(companyId_, r.accountCode, r.nameEn,
                                   ReportFormat::_iso(state_.loadedFrom()),
                                   ReportFormat::_iso(state_.loadedTo()), false));
}

bool TrialBalanceScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == table_) {
            openRow(table_->currentRow());
            return true;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

}  // namespace orvanta
