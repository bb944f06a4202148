#include "reports/outstanding/outstanding_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "reports/outstanding/outstanding_bills_screen.h"
#include "navigation/navigator_stack.h"
#include "widgets/report_output_bar.h"

namespace orvanta {

namespace {

const QColor kOsLink(0x25, 0x63, 0xEB);
const QColor kOsBand(220, 233, 227);

QTableWidgetItem* osCell(const QString& text, Qt::Alignment align, bool bold = false) {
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

QLabel* osCaption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

QTableWidget* osTable(const char* name, const QStringList& titles, QWidget* parent) {
    auto* t = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(titles);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::StrongFocus);
    t->setMinimumHeight(320);
    t->setStyleSheet(
        QStringLiteral("QTableWidget { border: 1px solid #1B4D3E; }"
                       "QHeaderView::section { background: #DCE9E3; "
                       "font-weight: 600; padding: 4px; }"));
    return t;
}

void shadeRow(QTableWidget* t, int row) {
    for (int c = 0; c < t->columnCount(); ++c)
        if (QTableWidgetItem* it = t->item(row, c)) it->setBackground(kOsBand);
}

}  // namespace

OutstandingScreen::OutstandingScreen(QString companyId, std::optional<QString> groupCode,
                                     std::optional<QString> reportDate, QWidget* parent)
    : ReportPage(QStringLiteral("outstandingScreen"), QStringLiteral("rpt_outstanding_title"),
                 AppScreen::reports, parent),
      companyId_(companyId),
      groupCode_(groupCode),
      reportDate_(reportDate),
      state_(std::move(companyId), std::move(groupCode), std::move(reportDate)) {
    setFocusPolicy(Qt::StrongFocus);
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();
    const auto dateBar = [this] {
        ReportDateBar* bar = addDateBar(OutstandingScreenState::firstPickableDate(),
                                        OutstandingScreenState::lastPickableDate());
        bar->setShown(&OutstandingScreenState::shownDate);
        return bar;
    };

    reportBar_ = dateBar();
    group_ = new QComboBox(reportBar_);
    group_->setObjectName(QStringLiteral("osGroup"));
    group_->addItem(QStringLiteral("Sundry Debtors"), OutstandingScreenState::debtorsCode());
    group_->addItem(QStringLiteral("Sundry Creditors"), OutstandingScreenState::creditorsCode());
    reportBar_->addField(group_, QStringLiteral("Group Name"));
    reportBar_->addDate(
        QStringLiteral("osReportDate"), QStringLiteral("Report Date"),
        [this] { return state_.reportDate(); },
        [this](const QDate& d) { state_.setReportDate(d); });
    connect(group_, &QComboBox::activated, this,
            [this](int index) { state_.setGroupCode(group_->itemData(index).toString()); });

    column->addWidget(osCaption("Ageing", body));
    auto* radios = new QHBoxLayout();
    yes_ = new QRadioButton(QStringLiteral("Yes"), body);
    yes_->setObjectName(QStringLiteral("osAgeingYes"));
    no_ = new QRadioButton(QStringLiteral("No"), body);
    no_->setObjectName(QStringLiteral("osAgeingNo"));
    auto* choice = new QButtonGroup(this);
    choice->addButton(yes_);
    choice->addButton(no_);
    radios->addWidget(yes_);
    radios->addWidget(no_);
    radios->addStretch(1);
    column->addLayout(radios);
    connect(yes_, &QRadioButton::clicked, this, [this] { state_.setAgeing(true); });
    connect(no_, &QRadioButton::clicked, this, [this] { state_.setAgeing(false); });

    rangeBar_ = dateBar();
    rangeBar_->addDate(
        QStringLiteral("osStartingDate"), QStringLiteral("Starting Date"),
        [this] { return state_.startingDate(); },
        [this](const QDate& d) { state_.setStartingDate(d); });
    rangeBar_->addDate(
        QStringLiteral("osEndingDate"), QStringLiteral("Ending Date"),
        [this] { return state_.endingDate(); },
        [this](const QDate& d) { state_.setEndingDate(d); });

    addViewButton(QStringLiteral("osView"), [this] { state_.viewReport(); })
        ->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    summary_ = osTable(
        "osSummary",
        {QStringLiteral("S.No."), QStringLiteral("Party Name"), QStringLiteral("Balance (Rs.)")},
        body);
    summary_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    summary_->setColumnWidth(0, 60);
    summary_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    summary_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    summary_->setColumnWidth(2, 200);
    ageing_ =
        osTable("osAgeing",
                {QStringLiteral("S.No."), QStringLiteral("Party Name"), QStringLiteral("0-30"),
                 QStringLiteral("31-60"), QStringLiteral("61-90"), QStringLiteral("Above 90"),
                 QStringLiteral("Total"), QStringLiteral("On Account"), QStringLiteral("Net Bal")},
                body);
    const int widths[] = {50, 200, 110, 110, 110, 110, 120, 120, 120};
    for (int c = 0; c < 9; ++c) {
        ageing_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        ageing_->setColumnWidth(c, widths[c]);
    }
    ageing_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (QTableWidget* t : {summary_, ageing_}) {
        t->installEventFilter(this);
        connect(t, &QTableWidget::cellClicked, this, [this](int row, int) { _openBills(row); });
        column->addWidget(t, 1);
    }

    hint_ = addEmptyNote(QStringLiteral("osHint"));
    addOutputBar([this]() { return state_._printReport(); }, "bsg_print_report");
    addFooter();

    connect(&state_, &OutstandingScreenState::changed, this, &OutstandingScreen::redraw);
    retranslate();
}

void OutstandingScreen::retranslate() {
    viewButton()->setText(uiText("brecon_view_report"));
    hint_->setText(uiText("outstanding_tap_view_report"));
    redraw();
}

void OutstandingScreen::redraw() {
    const int index = group_->findData(state_.groupCode());
    if (index >= 0) group_->setCurrentIndex(index);
    reportBar_->refresh();
    rangeBar_->refresh();
    yes_->setChecked(state_.ageing());
    no_->setChecked(!state_.ageing());

    const bool busy = state_.busy();
    showLoading(busy);
    const bool summary = state_.showsSummary();
    const bool ageing = state_.showsAgeing();
    summary_->setVisible(summary);
    ageing_->setVisible(ageing);
    hint_->setVisible(!busy && !summary && !ageing);
    outputBar()->setVisible(state_.offersOutput());
    if (summary) fillSummary();
    if (ageing) fillAgeing();
    postNotice(state_.notice());
}

void OutstandingScreen::fillSummary() {
    const auto& rows = state_.summaryRows();
    const int selected = summary_->currentRow();
    summary_->setRowCount(static_cast<int>(rows.size()) + 1);
    double total = 0;
    int r = 0;
    for (const PartyBalance& row : rows) {
        summary_->setItem(r, 0, osCell(QString::number(r + 1), Qt::AlignLeft));
        QTableWidgetItem* name = osCell(row.partyName, Qt::AlignLeft);
        name->setForeground(kOsLink);
        summary_->setItem(r, 1, name);
        summary_->setItem(r, 2,
                          osCell(OutstandingScreenState::withSide(row.balance), Qt::AlignRight));
        total += row.balance;
        ++r;
    }
    summary_->setItem(r, 0, osCell(QString(), Qt::AlignLeft));
    summary_->setItem(r, 1, osCell(QStringLiteral("Total"), Qt::AlignLeft, true));
    summary_->setItem(r, 2, osCell(OutstandingScreenState::withSide(total), Qt::AlignRight, true));
    shadeRow(summary_, r);
    summary_->setCurrentCell(selected >= 0 && selected < r ? selected : 0, 0);
}

void OutstandingScreen::fillAgeing() {
    const auto& rows = state_.ageingRows();
    const int selected = ageing_->currentRow();
    ageing_->setRowCount(static_cast<int>(rows.size()) + 1);
    PartyAgeing total;
    int r = 0;
    const auto amounts = [this](int row, const PartyAgeing& a, bool boldAll) {
        const double values[] = {a.upTo30,         a.days31To60, a.days61To90, a.above90,
                                 a.bucketsTotal(), a.onAccount,  a.netBalance};
        for (int i = 0; i < 7; ++i) {
            const bool bold = boldAll || i == 4 || i == 6;
            ageing_->setItem(row, 2 + i,
                             osCell(OutstandingScreenState::_fmt(values[i]), Qt::AlignRight, bold));
        }
    };
    for (const PartyAgeing& row : rows) {
        ageing_->setItem(r, 0, osCell(QString::number(r + 1), Qt::AlignLeft));
        QTableWidgetItem* name = osCell(row.partyName, Qt::AlignLeft);
        name->setForeground(kOsLink);
        ageing_->setItem(r, 1, name);
        amounts(r, row, false);
        total.upTo30 += row.upTo30;
        total.days31To60 += row.days31To60;
        total.days61To90 += row.days61To90;
        total.above90 += row.above90;
        total.onAccount += row.onAccount;
        total.netBalance += row.netBalance;
        ++r;
    }
    ageing_->setItem(r, 0, osCell(QString(), Qt::AlignLeft));
    ageing_->setItem(r, 1, osCell(QStringLiteral("Total"), Qt::AlignLeft, true));
    amounts(r, total, true);
    shadeRow(ageing_, r);
    ageing_->setCurrentCell(selected >= 0 && selected < r ? selected : 0, 0);
}

void OutstandingScreen::_openBills(int row) {
    const std::optional<OutstandingBillsArgs> args = state_.billsFor(row);
    if (!args) return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    nav->push(new OutstandingBillsScreen(args->companyId, args->accountCode, args->partyName,
                                         args->groupCode, args->reportDate));
}

bool OutstandingScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == summary_ || watched == ageing_)) {
            _openBills(static_cast<QTableWidget*>(watched)->currentRow());
            return true;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

void OutstandingScreen::showEvent(QShowEvent* event) {
    ReportPage::showEvent(event);
    if (!opened_) {
        opened_ = true;
        // Handed a report date (the balance sheet): the summary once the first frame is shown.
        if (state_.viewsOnOpen()) {
            QPointer<OutstandingScreen> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->state_.viewReport();
            });
        }
    }
}

}  // namespace orvanta
