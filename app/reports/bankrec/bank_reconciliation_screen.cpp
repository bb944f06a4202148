/*
 * Draws the bank reconciliation's inputs and its six-line summary from state_. Clicks and keys
 * become calls on state_, whose changed signal leads to redraw and whose failed signal leads to
 * postError. The six line buttons are built once; redraw gives each its summary line and records
 * in lineDrills_ the filter it opens, which the click handler and eventFilter then read. Opening a
 * drill-down or the statement match pushes a page, waits for it to close and has the summary
 * computed again. Loading starts with the first show, not in the constructor.
 */
#include "reports/bankrec/bank_reconciliation_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "reports/bankrec/bank_recon_ai_match_screen.h"
#include "reports/bankrec/bank_recon_drill_down_screen.h"
#include "utils/date_text.h"
#include "utils/report_format.h"
#include "widgets/bars/report_output_bar.h"

namespace orvanta {

namespace {

QString brsShown(const QDate& d) {
    return date_text::hyphenated(d);
}

}  // namespace

// companyId_ takes its copy before companyId is moved into state_. Members are initialised in the
// order of their declaration, so companyId_ must stay declared ahead of state_.
BankReconciliationScreen::BankReconciliationScreen(ReportSources sources, QString companyId,
                                                   QWidget* parent)
    : ReportPage(QStringLiteral("bankReconciliationScreen"), QStringLiteral("rpt_bank_recon_title"),
                 AppScreen::reports, parent),
      companyId_(companyId),
      state_(std::move(sources), std::move(companyId)) {
    upload_ = new QToolButton(appBar());
    upload_->setObjectName(QStringLiteral("breconUpload"));
    upload_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    upload_->setAutoRaise(true);
    upload_->setCursor(Qt::PointingHandCursor);
    upload_->hide();
    appBar()->addTrailing(upload_);
    // A QCoro task starts at once and runs on after its Task object is dropped, so the slot can
    // ignore what openAiMatch returns.
    connect(upload_, &QToolButton::clicked, this, [this] { openAiMatch(); });
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();

    bankLabel_ = new QLabel(body);
    bankLabel_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(bankLabel_);
    bank_ = new QComboBox(body);
    bank_->setObjectName(QStringLiteral("breconBank"));
    bank_->setMinimumHeight(36);
    column->addWidget(bank_);
    // activated comes only from the user's choice, not from setCurrentIndex, so redraw can select
    // the bank without calling chooseBank again.
    connect(bank_, &QComboBox::activated, this,
            [this](int index) { state_.chooseBank(bank_->itemData(index).toString()); });
    noBank_ = new QLabel(body);
    noBank_->setObjectName(QStringLiteral("breconNoBank"));
    noBank_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    noBank_->setWordWrap(true);
    column->addWidget(noBank_);

    dates_ = addRangeBar(state_, QStringLiteral("breconFrom"), QString(),
                         QStringLiteral("breconTo"), QString());
    dates_->setShown(brsShown);

    view_ = addViewButton(QStringLiteral("breconView"), [this] { state_.viewReport(); });
    view_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    panel_ = new QFrame(body);
    panel_->setObjectName(QStringLiteral("breconPanel"));
    panel_->setStyleSheet(QStringLiteral(
        "#breconPanel { border: 1px solid #CBD5E1; border-radius: 8px; background: white; }"));
    auto* panelColumn = new QVBoxLayout(panel_);
    panelColumn->setContentsMargins(1, 1, 1, 1);
    panelColumn->setSpacing(0);
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto* line = new QPushButton(panel_);
        line->setObjectName(QStringLiteral("breconLine%1").arg(i));
        line->setFlat(true);
        line->setMinimumHeight(40);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(14, 6, 14, 6);
        lineLabels_[i] = new QLabel(line);
        lineLabels_[i]->setWordWrap(true);
        // Mouse events over the labels go to the button beneath, so a click on the text counts as
        // a click on the line.
        lineLabels_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        lineAmounts_[i] = new QLabel(line);
        lineAmounts_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(lineLabels_[i], 1);
        row->addWidget(lineAmounts_[i], 0, Qt::AlignRight);
        // The filter sees a key before the button does, which lets eventFilter decide what Enter,
        // Up and Down do on a line.
        line->installEventFilter(this);
        // The filter is looked up at the time of the click, because redraw may since have changed
        // it; a line without one does nothing.
        connect(line, &QPushButton::clicked, this, [this, i] {
            if (lineDrills_[i]) openDrillDown(*lineDrills_[i]);
        });
        panelColumn->addWidget(line);
        lines_[i] = line;
    }
    column->addWidget(panel_);

    addOutputBar([this]() { return state_.print(); }, "bsg_print_report");
    // sources was moved into state_ by the initialiser list, so the maker has to be read back from
    // there.
    addFooter(state_.sources().maker);

    connect(&state_, &BankReconciliationState::changed, this, &BankReconciliationScreen::redraw);
    connect(&state_, &BankReconciliationState::failed, this, &BankReconciliationScreen::postError);
    // Comes last because it sets texts on the widgets built above and then calls redraw, which
    // uses the panel, the lines and the output bar.
    retranslate();
}

void BankReconciliationScreen::retranslate() {
    bankLabel_->setText(uiText("brecon_select_bank"));
    noBank_->setText(uiText("brecon_no_bank_ledger"));
    dates_->setHeading(0, uiText("gst_returns_starting_date"));
    dates_->setHeading(1, uiText("gst_returns_ending_date"));
    view_->setText(uiText("brecon_view_report"));
    upload_->setToolTip(uiText("brecon_upload_statement"));
    redraw();
}

void BankReconciliationScreen::redraw() {
    upload_->setVisible(state_.aiAvailable());
    {
        // Refilling the list changes the current index several times; the blocker keeps those
        // changes silent until the end of this block.
        const QSignalBlocker block(bank_);
        bank_->clear();
        for (const QVariantMap& b : state_.bankLedgers())
            bank_->addItem(b.value(QStringLiteral("name_en")).toString(),
                           b.value(QStringLiteral("account_code")));
        // Filling an empty combo box makes its first item current. The explicit -1, for no chosen
        // bank or a code not in the list, undoes that, so the box does not show a bank the state
        // has not chosen.
        const int at = state_.bankCode() ? bank_->findData(*state_.bankCode()) : -1;
        bank_->setCurrentIndex(at);
    }
    // An empty list counts as "no bank" only once loaded() is set; otherwise the notice would show
    // before then.
    noBank_->setVisible(state_.loaded() && state_.bankLedgers().empty());
    dates_->refresh();

    const bool computing = state_.computing();
    showLoading(computing, state_.canView());

    // An earlier summary stays hidden while new figures are computed.
    const bool shown = !computing && state_.summary().has_value();
    // The pointers in at refer to elements of this vector, so it must stay alive and unchanged
    // until the loop over the panel's lines has ended.
    const std::vector<BankReconciliationState::Line> lines = state_.lines();
    // The panel's fixed places: book balance, the four uncleared lines, bank balance.
    std::array<const BankReconciliationState::Line*, 6> at{};
    for (const auto& line : lines) {
        // Relies on the DrillFilter values running from 0 to 3: value 2 goes to place 3. A value
        // of 4 would take the bank balance's place, and a higher one would index past the array.
        const size_t place = line.drill ? size_t(int(*line.drill)) + 1 : (line.shaded ? 5 : 0);
        at[place] = &line;
    }
    // A focused line that leaves the panel (while the figures are computed again) parks the
    // focus on the page; once they are back it returns to that line, or to the first line
    // that opens a drill-down, else to View.
    for (size_t i = 0; i < lines_.size(); ++i) {
        const BankReconciliationState::Line* line = shown ? at[i] : nullptr;
        // This has to come before setVisible: hiding a focused widget makes Qt pass the focus on,
        // and the line that had it could no longer be told.
        if (!line && lines_[i]->hasFocus()) {
            setFocus(Qt::OtherFocusReason);
            lineRefocus_ = int(i);
        }
        lines_[i]->setVisible(line != nullptr);
        // Hidden lines lose their filter too, so no click or key can open a drill-down from
        // figures that are no longer shown.
        lineDrills_[i] = line ? line->drill : std::nullopt;
        if (!line) continue;
        const bool drill = line->drill.has_value();
        // The two balance lines take no focus, so Tab and the arrow keys skip them.
        lines_[i]->setFocusPolicy(drill ? Qt::StrongFocus : Qt::NoFocus);
        lines_[i]->setCursor(drill ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QString style = QStringLiteral(
            "QPushButton { text-align: left; border: none; "
            "border-bottom: 1px solid #E2E8F0; border-radius: 0; ");
        style += line->shaded ? QStringLiteral("background: #DBEAFE; }")
                              : QStringLiteral("background: white; }");
        style += QStringLiteral("QPushButton:focus { background: #FEF3C7; }");
        lines_[i]->setStyleSheet(style);
        QString labelStyle = line->bold ? QStringLiteral("font-weight: 700;") : QString();
        if (drill) labelStyle += QStringLiteral("color: #1A365D; text-decoration: underline;");
        lineLabels_[i]->setStyleSheet(labelStyle);
        lineLabels_[i]->setText(line->label);
        lineAmounts_[i]->setStyleSheet(line->bold ? QStringLiteral("font-weight: 700;")
                                                  : QString());
        lineAmounts_[i]->setText(BankReconciliationState::balanceText(line->amount));
    }
    panel_->setVisible(shown);
    outputBar()->setVisible(shown);
    // -1 means that no line is waiting for the focus. It is reset before use, so one parking leads
    // to at most one return.
    if (!computing && lineRefocus_ >= 0) {
        const int was = lineRefocus_;
        lineRefocus_ = -1;
        // The focus goes back only if it is still parked on the page; a user who has moved to
        // another field meanwhile stays there. Without a summary, View gets it.
        if (hasFocus()) {
            QWidget* next = view_;
            if (shown && lineDrills_[size_t(was)]) {
                next = lines_[size_t(was)];
            } else if (shown) {
                for (size_t i = 0; i < lines_.size(); ++i)
                    if (lineDrills_[i]) {
                        next = lines_[i];
                        break;
                    }
            }
            next->setFocus(Qt::OtherFocusReason);
        }
    }
}

// The bank, the period and the filter are read when the page opens and handed over as values, so
// the page does not follow later changes in state_. Without a chosen bank or an enclosing
// NavigatorStack nothing opens.
QCoro::Task<> BankReconciliationScreen::openDrillDown(DrillFilter filter) {
    if (!state_.bankCode()) co_return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    // The screen may be destroyed while the pushed page is open. The QPointer then turns null, and
    // the check after the wait ends the coroutine before state_ is touched.
    QPointer<BankReconciliationScreen> self(this);
    auto* page = new BankReconDrillDownScreen(
        companyId_, *state_.bankCode(), state_.bankName().value_or(QString()),
        ReportFormat::_iso(state_.fromDate()), ReportFormat::_iso(state_.toDate()), filter);
    // The task stands in a named variable before co_await for the reason noted in
    // BankReconciliationPdfGenerator::generateAndPrint.
    QCoro::Task<QVariant> waiting = nav->pushAndWait(page);
    co_await std::move(waiting);
    if (!self) co_return;
    // Runs whatever the page returned, since entries cleared there change the figures. Nothing
    // uses the screen after this wait; code added below it would need the self check again.
    QCoro::Task<> viewing = state_.viewReport();
    co_await std::move(viewing);
}

// Follows the same steps as openDrillDown, with the same check after the wait, but hands over only
// the ending date.
QCoro::Task<> BankReconciliationScreen::openAiMatch() {
    if (!state_.bankCode()) co_return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    QPointer<BankReconciliationScreen> self(this);
    auto* page = new BankReconAiMatchScreen(companyId_, *state_.bankCode(),
                                            ReportFormat::_iso(state_.toDate()));
    QCoro::Task<QVariant> waiting = nav->pushAndWait(page);
    co_await std::move(waiting);
    if (!self) co_return;
    QCoro::Task<> viewing = state_.viewReport();
    co_await std::move(viewing);
}

bool BankReconciliationScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (watched != lines_[i]) continue;
            // Returning true keeps the key from the button, so it cannot act on it as well. Enter
            // on a line without a filter goes on to the base class.
            if (enter && lineDrills_[i]) {
                openDrillDown(*lineDrills_[i]);
                return true;
            }
            // Up and Down walk the panel's lines.
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                // Moves along the page's tab order, so it passes over lines that take no focus,
                // and Down on the last line with a drill-down leaves the panel.
                focusNextPrevChild(key->key() == Qt::Key_Down);
                return true;
            }
        }
    }
    return ReportPage::eventFilter(watched, event);
}

void BankReconciliationScreen::showEvent(QShowEvent* event) {
    // A page gets a show event each time it is shown again. started_ limits init() to the first
    // one and is set beforehand, so a show event arriving during init() does not start it twice.
    if (!started_) {
        started_ = true;
        state_.init();
    }
    ReportPage::showEvent(event);
}

QWidget* BankReconciliationScreen::firstFocus() const {
    return bank_;
}

}  // namespace orvanta
