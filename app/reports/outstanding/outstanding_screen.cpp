/*
 * Draws the outstanding report page and turns the user's picks, clicks and keys into calls on its
 * OutstandingScreenState. Control runs in a circle: a widget calls a setter or viewReport, the
 * state emits changed, and redraw copies the state back into the widgets, so the handlers here do
 * not update the tables themselves. Both tables exist from the start; redraw shows at most one and
 * refills it from the rows the state kept. Opening a party goes through _openBills, which gets the
 * arguments from the state and pushes the bills page on the navigator stack.
 */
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
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/outstanding/outstanding_bills_screen.h"
#include "reports/outstanding/outstanding_pdf.h"
#include "reports/report_table_model.h"
#include "widgets/bars/report_output_bar.h"
#include "widgets/icons/style_icon.h"

namespace orvanta {

namespace {

QLabel* osCaption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

QTableView* osTable(const char* name, ReportTableModel* model, QWidget* parent) {
    QTableView* t = reportTableView(QString::fromLatin1(name), model, parent);
    // Focus by Tab and click brings key presses to the table, and eventFilter depends on them to
    // open a party with Enter.
    t->setFocusPolicy(Qt::StrongFocus);
    t->setStyleSheet(
        QStringLiteral("QTableView { border: 1px solid #1B4D3E; }"
                       "QHeaderView::section { background: #DCE9E3; color: #5F6368; "
                       "font-weight: 600; padding: 4px; }"));
    return t;
}

// Columns from index amountsFrom onward are right-aligned, earlier ones left-aligned. With three
// titles and amountsFrom 2, the serial and name go left and the balance goes right.
ReportTableModel* osModel(const QStringList& titles, int amountsFrom, QObject* parent) {
    std::vector<ReportTableColumn> columns;
    for (int c = 0; c < titles.size(); ++c)
        columns.push_back({titles[c], c >= amountsFrom ? Qt::AlignRight : Qt::AlignLeft});
    return new ReportTableModel(std::move(columns), parent,
                                ReportTableModel::Links::inLinkInk);
}

// The summary's rows: per party its serial, its name (a link to its bills) and its balance
// with its side; then the Total line.
ReportLines osSummaryLines(const std::vector<PartyBalance>& rows) {
    // Balances are signed, so opposite sides net off: 9280 and -500 give a total of 8780, not
    // 9780.
    double total = 0;
    for (const PartyBalance& row : rows) total += row.balance;
    const int parties = int(rows.size());
    ReportLines out;
    out.count = parties + 1;
    // Lines are built on request from a reference to rows, not a copy, so the vector must outlive
    // this function. The total and party count are fixed now: with three parties, i from 0 to 2
    // gives a party and i = 3 the Total line.
    out.line = [&rows, total, parties](int i) {
        ReportLine line;
        if (i >= parties) {
            line.look = ReportLineLook::total;
            line.cells = {{},
                          ReportLineCell::plain(QStringLiteral("Total")),
                          ReportLineCell::plain(OutstandingScreenState::withSide(total))};
            return line;
        }
        const PartyBalance& row = rows[size_t(i)];
        ReportLineCell name = ReportLineCell::plain(row.partyName);
        name.link = true;
        line.cells = {ReportLineCell::serial(i + 1), name,
                      ReportLineCell::plain(OutstandingScreenState::withSide(row.balance))};
        return line;
    };
    return out;
}

}  // namespace

// companyId_, groupCode_ and reportDate_ are declared before state_, so they copy the parameters
// before state_ moves them away. They keep what the page was opened with and do not follow later
// picks.
OutstandingScreen::OutstandingScreen(ReportSources sources, QString companyId,
                                     std::optional<QString> groupCode,
                                     std::optional<QString> reportDate, QWidget* parent)
    : ReportPage(QStringLiteral("outstandingScreen"), QStringLiteral("rpt_outstanding_title"),
                 AppScreen::reports, parent),
      companyId_(companyId),
      groupCode_(groupCode),
      reportDate_(reportDate),
      state_(std::move(sources), std::move(companyId), std::move(groupCode),
             std::move(reportDate)) {
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();
    // Both bars share the state's limits, 1 January 2015 to 1 January 2035, and its way of writing
    // dates.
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
    // activated fires for a user's pick but not for setCurrentIndex, so redraw can set the box
    // without coming back here. The group code travels as item data, apart from the visible label.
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
    // clicked stays silent when redraw calls setChecked; toggled would send that change back into
    // the state and start another redraw.
    connect(yes_, &QRadioButton::clicked, this, [this] { state_.setAgeing(true); });
    connect(no_, &QRadioButton::clicked, this, [this] { state_.setAgeing(false); });

    // These two dates are stored and shown, but viewReport passes neither to its query, so
    // changing them leaves the figures alone.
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
        ->setIcon(styleIcon(this, QStyle::SP_FileDialogContentsView));

    summaryModel_ = osModel(
        {QStringLiteral("S.No."), QStringLiteral("Party Name"), QStringLiteral("Balance (Rs.)")},
        2, this);
    summary_ = osTable("osSummary", summaryModel_, body);
    summary_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    summary_->setColumnWidth(0, 60);
    summary_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    summary_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    summary_->setColumnWidth(2, 200);
    ageingModel_ =
        osModel({QStringLiteral("S.No."), QStringLiteral("Party Name"), QStringLiteral("0-30"),
                 QStringLiteral("31-60"), QStringLiteral("61-90"), QStringLiteral("Above 90"),
                 QStringLiteral("Total"), QStringLiteral("On Account"), QStringLiteral("Net Bal")},
                2, this);
    ageing_ = osTable("osAgeing", ageingModel_, body);
    // One width per ageing title, in the same order; adding a column means extending this array
    // and the loop limit together.
    const int widths[] = {50, 200, 110, 110, 110, 110, 120, 120, 120};
    for (int c = 0; c < 9; ++c) {
        ageing_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        ageing_->setColumnWidth(c, widths[c]);
    }
    // The fixed widths add up to 1050 pixels and no column stretches, so a narrower table has to
    // scroll sideways.
    ageing_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (QTableView* t : {summary_, ageing_}) {
        t->installEventFilter(this);
        // The Total line of the summary reports clicks too, but its row lies past the last party,
        // so billsFor returns nothing and the click has no effect.
        connect(t, &QTableView::clicked, this,
                [this](const QModelIndex& index) { _openBills(index.row()); });
        column->addWidget(t, 1);
        fitTableToPage(t);
    }

    hint_ = addEmptyNote(QStringLiteral("osHint"));
    addOutputBar([this]() { return state_._printReport(); }, "bsg_print_report");
    addFooter(state_.sources().maker);

    connect(&state_, &OutstandingScreenState::changed, this, &OutstandingScreen::redraw);
    // Comes last because it runs redraw, which uses the bars, radios, tables, hint and output bar
    // made above.
    retranslate();
}

void OutstandingScreen::retranslate() {
    viewButton()->setText(uiText("brecon_view_report"));
    hint_->setText(uiText("outstanding_tap_view_report"));
    redraw();
}

void OutstandingScreen::redraw() {
    // A group code that is in neither item gives -1, and the box then keeps its current entry
    // while the state still holds the code.
    const int index = group_->findData(state_.groupCode());
    if (index >= 0) group_->setCurrentIndex(index);
    reportBar_->refresh();
    rangeBar_->refresh();
    // An exclusive group refuses to uncheck its checked button directly. When the choice goes from
    // Yes to No, the first call therefore changes nothing and the second, by checking No, clears
    // Yes.
    yes_->setChecked(state_.ageing());
    no_->setChecked(!state_.ageing());

    const bool busy = state_.busy();
    showLoading(busy);
    const bool summary = state_.showsSummary();
    const bool ageing = state_.showsAgeing();
    summary_->setVisible(summary);
    ageing_->setVisible(ageing);
    // While busy both tables are hidden as well, so busy is tested here to keep the hint from
    // appearing during a computation.
    hint_->setVisible(!busy && !summary && !ageing);
    // Unlike the tables, this does not depend on busy: rows kept from an earlier View leave the
    // output bar visible while the next one runs.
    outputBar()->setVisible(state_.offersOutput());
    if (summary) fillSummary();
    if (ageing) fillAgeing();
    postNotice(state_.notice());
}

// Keeps the selection by row number, not by party, so it must be read before the model is
// refilled. Row 4 of five parties falls back to row 0 when the new list has three. The Total line
// is never reselected, because its row equals the number of parties.
void OutstandingScreen::fillSummary() {
    const int selected = summary_->currentIndex().row();
    summaryModel_->show(osSummaryLines(state_.summaryRows()));
    const int total = static_cast<int>(state_.summaryRows().size());
    summary_->setCurrentIndex(summaryModel_->index(selected >= 0 && selected < total ? selected : 0, 0));
}

void OutstandingScreen::fillAgeing() {
    const int selected = ageing_->currentIndex().row();
    // The line texts come from the PDF generator, so a change to ageingLines shows on this table
    // too.
    ageingModel_->show(OutstandingPdfGenerator::ageingLines(state_.ageingRows()));
    const int total = static_cast<int>(state_.ageingRows().size());
    ageing_->setCurrentIndex(ageingModel_->index(selected >= 0 && selected < total ? selected : 0, 0));
}

// Does nothing for a row without a party, such as -1 when no row is current, or when the page is
// in no navigator stack. The group and date passed on are those of the computed table, even if the
// user has since picked others.
void OutstandingScreen::_openBills(int row) {
    const std::optional<OutstandingBillsArgs> args = state_.billsFor(row);
    if (!args) return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    nav->push(new OutstandingBillsScreen(state_.sources(), args->companyId, args->accountCode,
                                         args->partyName, args->groupCode, args->reportDate));
}

bool OutstandingScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports the main key as Key_Return and the keypad key as Key_Enter, so both are
        // tested.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == summary_ || watched == ageing_)) {
            _openBills(static_cast<QTableView*>(watched)->currentIndex().row());
            // Returning true ends the handling of this key press, so the table does not act on it
            // as well; other keys go on to the base class.
            return true;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

void OutstandingScreen::showEvent(QShowEvent* event) {
    ReportPage::showEvent(event);
    // A page is shown again whenever it was hidden, for example under another page, so the flag
    // limits the automatic View to the first time.
    if (!opened_) {
        opened_ = true;
        // Handed a report date (the balance sheet): the summary once the first frame is shown.
        if (state_.viewsOnOpen()) {
            QPointer<OutstandingScreen> self(this);
            // A zero timer fires once control is back in the event loop, after this handler has
            // returned.
            QTimer::singleShot(0, this, [self] {
                if (self) self->state_.viewReport();
            });
        }
    }
}

}  // namespace orvanta
