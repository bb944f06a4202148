/*
 * Shows the entries held by `state_` as a table with a totals row and turns keys, clicks and
 * dialog answers into calls on that state. The state answers with `changed`, `cleared` or
 * `failed`, and the connected slots redraw the page, offer an undo or post the error. The state's
 * current index is the one that counts; the table's selection is set from it on a redraw. The
 * actions are coroutines that can outlast the page, so they hold a QPointer to it and test that
 * after waiting.
 */
#include "reports/bankrec/bank_recon_drill_down_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/bankrec/bank_recon_dialogs.h"
#include "reports/report_table_model.h"
#include "utils/report_format.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

// The model's headers, the widths and the cells all follow this order, so a new column has to be
// added to each of them.
enum DdColumn { ddDate, ddType, ddNo, ddAccount, ddDeposits, ddWithdrawals, ddClr, ddBank, ddCount };

// The register's rows: an entry a row (its amount under Deposits or Withdrawals and under
// Bank Amt.), or the note that all is cleared across the row; then the bold totals on the band.
ReportLines ddLines(const BankReconDrillDownState& state) {
    const std::vector<BankTxnRow>& entries = state.entries();
    const int n = int(entries.size());
    ReportLines out;
    // One line is added for the totals, and one for the note when there are no entries: 3 entries
    // give 4 lines, none gives 2.
    out.count = (n == 0 ? 1 : n) + 1;
    // The closure refers to the state's vector but copies `n` and the totals, so it fits only the
    // entries it was built from. After they change, `fillTable` has to hand the model a new one.
    out.line = [&entries, n, deposits = state.depositTotal(),
                withdrawals = state.withdrawalTotal()](int i) {
        ReportLine line;
        line.cells.resize(ddCount);
        // The totals follow the last entry or the note: index 3 for 3 entries, index 1 for none.
        // This test comes first because at index 1 the n == 0 branch would otherwise draw the note
        // again.
        if (i == std::max(n, 1)) {
            line.look = ReportLineLook::total;
            line.selectable = false;
            line.cells[ddDeposits] = ReportLineCell::amount(deposits);
            line.cells[ddWithdrawals] = ReportLineCell::amount(withdrawals);
            line.cells[ddBank] = ReportLineCell::amount(deposits + withdrawals);
            return line;
        }
        if (n == 0) {
            line.selectable = false;
            line.spansRow = true;
            line.cells[0] = ReportLineCell::plain(uiText("brecon_all_cleared"));
            return line;
        }
        const BankTxnRow& e = entries[size_t(i)];
        const bool deposit = e.countsAsDeposit();
        const ReportLineCell amount = ReportLineCell::amount(e.amount);
        line.cells[ddDate] = ReportLineCell::plain(ReportFormat::_displayDate(e.date));
        line.cells[ddType] = ReportLineCell::plain(BankReconDrillDownState::typeText(e));
        line.cells[ddNo] = ReportLineCell::plain(e.voucherNo);
        line.cells[ddAccount] = ReportLineCell::plain(e.otherLabel);
        if (deposit)
            line.cells[ddDeposits] = amount;
        else
            line.cells[ddWithdrawals] = amount;
        line.cells[ddBank] = amount;
        return line;
    };
    return out;
}

}  // namespace

// Connects the state's signals after the widgets are built; `retranslate` then makes the first
// redraw, which needs them all to exist. Loading waits for `showEvent`.
BankReconDrillDownScreen::BankReconDrillDownScreen(QString companyId, QString bankCode,
                                                   QString bankName, QString fromIso,
                                                   QString toIso, DrillFilter filter,
                                                   QWidget* parent)
    : ReportPage(QStringLiteral("bankReconDrillDownScreen"),
                 QStringLiteral("brecon_uncleared_title"), AppScreen::reports, parent, 8,
                 AppBar::Leading::backArrow, Body::fills),
      state_(std::move(companyId), std::move(bankCode), std::move(bankName), std::move(fromIso),
             std::move(toIso), filter) {
    QVBoxLayout* column = this->column();
    column->setContentsMargins(20, 14, 20, 14);
    auto* heading = new QHBoxLayout();
    account_ = new QLabel(body());
    account_->setObjectName(QStringLiteral("breconDrillAccount"));
    account_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    status_ = new QLabel(body());
    status_->setObjectName(QStringLiteral("breconDrillStatus"));
    status_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    heading->addWidget(account_, 1);
    heading->addWidget(status_, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(heading);

    // The register, or while it loads a progress indicator in its place.
    place_ = new QStackedWidget(body());
    auto* waiting = new QWidget(place_);
    auto* waitingColumn = new QVBoxLayout(waiting);
    progress_ = new CircularProgressIndicator(36, waiting);
    waitingColumn->addStretch(1);
    waitingColumn->addWidget(progress_, 0, Qt::AlignHCenter);
    waitingColumn->addStretch(1);
    // `redraw` finds the progress page as widget 0 of the stack, so it has to be added before the
    // table.
    place_->addWidget(waiting);

    model_ = new ReportTableModel(
        {{QStringLiteral("Date")},
         {QStringLiteral("Type")},
         {QStringLiteral("Vch/Bill No.")},
         {QStringLiteral("Account")},
         {QStringLiteral("Deposits (Rs.)"), Qt::AlignRight},
         {QStringLiteral("Withdrawals (Rs.)"), Qt::AlignRight},
         {QStringLiteral("Clr. Date")},
         {QStringLiteral("Bank Amt. (Rs.)"), Qt::AlignRight}},
        this);
    table_ = reportTableView(QStringLiteral("breconRegister"), model_, place_);
    table_->setAlternatingRowColors(true);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setWordWrap(false);
    table_->setFocusPolicy(Qt::StrongFocus);
    // The 0 for the account column is never applied: that column stretches over the width the
    // fixed ones leave.
    const int widths[ddCount] = {100, 80, 170, 0, 140, 140, 110, 140};
    for (int c = 0; c < ddCount; ++c) {
        if (c == ddAccount) {
            table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        table_->setColumnWidth(c, widths[c]);
    }
    table_->installEventFilter(this);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Rows from entries().size() on are the all-cleared note or the totals, which must not
        // become current. A click there still gives the table the focus.
        if (index.row() < int(state_.entries().size())) state_.setCurrent(index.row());
        focusRegister();
    });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = index.row();
        if (row >= int(state_.entries().size())) return;
        state_.setCurrent(row);
        feedClearingDate();
    });
    place_->addWidget(table_);
    column->addWidget(place_, 1);

    auto* foot = new QHBoxLayout();
    counter_ = new QLabel(body());
    counter_->setObjectName(QStringLiteral("breconDrillCounter"));
    hint_ = new QLabel(body());
    hint_->setStyleSheet(QStringLiteral("color: #475569;"));
    foot->addWidget(counter_, 1);
    foot->addWidget(hint_, 0, Qt::AlignRight);
    column->addLayout(foot);

    connect(&state_, &BankReconDrillDownState::changed, this, &BankReconDrillDownScreen::redraw);
    connect(&state_, &BankReconDrillDownState::cleared, this,
            &BankReconDrillDownScreen::postUndo);
    connect(&state_, &BankReconDrillDownState::failed, this, &BankReconDrillDownScreen::postError);
    retranslate();
}

// An undo this page offered is withdrawn with it, as the state that would carry it out is
// destroyed too.
BankReconDrillDownScreen::~BankReconDrillDownScreen() {
    if (NoticeBar* bar = NoticeBar::of(this)) bar->dismissActionOf(this);
}

void BankReconDrillDownScreen::retranslate() {
    hint_->setText(uiText("brecon_keys_hint"));
    redraw();
}

// Runs on each `changed`, a mere move of the current entry included, so the table is refilled each
// time unless a load is under way.
void BankReconDrillDownScreen::redraw() {
    const QString from = ReportFormat::_displayDate(state_.fromIso());
    const QString to = ReportFormat::_displayDate(state_.toIso());
    account_->setText(QStringLiteral("Account : ") + state_.bankName() + QStringLiteral("\nFrom ") +
                      from + QStringLiteral(" to ") + to);
    status_->setText(QStringLiteral("Entries Status as on : ") + to);
    // Read before the switch, since hiding the table can take the focus from it.
    const bool tableHadFocus = table_->hasFocus();
    place_->setCurrentWidget(state_.loading() ? place_->widget(0) : table_);
    // During a load the focus is parked on the stack, and the line below returns it to the table
    // once loading is over. A focus that has meanwhile gone elsewhere is left alone.
    if (tableHadFocus && state_.loading()) place_->setFocus(Qt::OtherFocusReason);
    if (!state_.loading() && place_->hasFocus()) focusRegister();
    counter_->setText(state_.counterText());
    if (!state_.loading()) fillTable();
}

void BankReconDrillDownScreen::fillTable() {
    const int n = int(state_.entries().size());
    model_->show(ddLines(state_));
    // A span left from an earlier empty register would stretch the first entry's first cell across
    // the row.
    table_->clearSpans();
    if (n == 0) {
        table_->setSpan(0, 0, 1, ddCount);
        table_->clearSelection();
        return;
    }
    const QModelIndex current = model_->index(state_.current(), ddAccount);
    table_->setCurrentIndex(current);
    table_->selectRow(state_.current());
    table_->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void BankReconDrillDownScreen::focusRegister() { table_->setFocus(Qt::OtherFocusReason); }

// The rows are copied into the action because the signal's reference is good only for this call,
// while the button may be pressed much later. Passing `this` as the owner lets Ctrl+Z and the
// destructor recognise the action. Without a notice bar no undo is offered.
void BankReconDrillDownScreen::postUndo(const std::vector<BankTxnRow>& rows) {
    NoticeBar* bar = NoticeBar::of(this);
    if (!bar) return;
    QPointer<BankReconDrillDownScreen> self(this);
    bar->postAction(uiText("brecon_marked_cleared"), NoticeBar::Tone::success,
                    uiButtonText("brecon_undo"),
                    [self, rows] {
                        if (self) self->state_.undo(rows);
                    },
                    this);
}

// The dialog starts from the entry's own date and asks about the full voucher only when other
// loaded lines share it. Cancelling skips the clearing but still returns the focus to the table.
QCoro::Task<> BankReconDrillDownScreen::feedClearingDate() {
    if (state_.entries().empty()) co_return;
    QPointer<BankReconDrillDownScreen> self(this);
    const BankTxnRow entry = state_.entries()[size_t(state_.current())];
    const bool siblings = !state_.siblingsOf(state_.current()).empty();
    const QString caption = entry.otherLabel + QStringLiteral("  •  ") +
                            ReportFormat::formatIndianAmount(entry.amount);
    QCoro::Task<std::optional<BankReconClearingDialog::Result>> asking =
        BankReconClearingDialog::ask(this, caption, ReportFormat::_displayDate(entry.date),
                                     siblings);
    const std::optional<BankReconClearingDialog::Result> result = co_await std::move(asking);
    if (!self) co_return;
    if (result) {
        QCoro::Task<> clearing = state_.clearCurrent(result->clrIso, result->full);
        co_await std::move(clearing);
        if (!self) co_return;
    }
    focusRegister();
}

QCoro::Task<> BankReconDrillDownScreen::changeDate() {
    QPointer<BankReconDrillDownScreen> self(this);
    QCoro::Task<std::optional<std::pair<QString, QString>>> asking = BankReconPeriodDialog::ask(
        this, ReportFormat::_displayDate(state_.fromIso()),
        ReportFormat::_displayDate(state_.toIso()));
    const std::optional<std::pair<QString, QString>> period = co_await std::move(asking);
    if (!self) co_return;
    // The table gets the focus before the load starts, so `redraw` finds it there, parks it for
    // the wait and gives it back at the end.
    focusRegister();
    if (period) {
        QCoro::Task<> loading = state_.changePeriod(period->first, period->second);
        co_await std::move(loading);
        if (self) focusRegister();
    }
}

// Does nothing for an opening item, or when no navigator is found. Once the wait for the voucher
// page ends the entries are read again, as the voucher may have changed; `load` keeps the current
// position as far as the new list allows.
QCoro::Task<> BankReconDrillDownScreen::openVoucher() {
    const std::optional<BankReconDrillDownState::VoucherRoute> voucher = state_.voucherOfCurrent();
    if (!voucher) co_return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    QPointer<BankReconDrillDownScreen> self(this);
    QCoro::Task<QVariant> waiting = nav->pushNamedAndWait(voucher->route, voucher->argument);
    co_await std::move(waiting);
    if (!self) co_return;
    QCoro::Task<> loading = state_.load();
    co_await std::move(loading);
}

// Sees the keys before QTableView does, and returning true keeps the table from acting on them.
// The moving keys may repeat while held, but F2, F4 and Enter act on the first press only: their
// repeats are swallowed, so a held key does not open one dialog or page after another.
bool BankReconDrillDownScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, so that counts as unmodified too.
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        switch (key->key()) {
            case Qt::Key_Down:
                state_.move(1);
                return true;
            case Qt::Key_Up:
                state_.move(-1);
                return true;
            case Qt::Key_PageDown:
                state_.move(BankReconDrillDownState::kPageStep);
                return true;
            case Qt::Key_PageUp:
                state_.move(-BankReconDrillDownState::kPageStep);
                return true;
            case Qt::Key_F2:
                if (!key->isAutoRepeat()) changeDate();
                return true;
            case Qt::Key_F4:
                if (!key->isAutoRepeat()) feedClearingDate();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (plain && !key->isAutoRepeat()) openVoucher();
                return true;
            case Qt::Key_Z:
                if (key->modifiers() == Qt::ControlModifier) {
                    NoticeBar* bar = NoticeBar::of(this);
                    // The bar may be holding an action of another owner, so Ctrl+Z fires it only
                    // when it is this page's. The key is consumed either way.
                    if (bar && bar->actionOwner() == this) bar->triggerAction();
                    return true;
                }
                break;
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Left:
            case Qt::Key_Right:
                return true;  // the register's current entry is the state's, not the table's
            default:
                break;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

void BankReconDrillDownScreen::showEvent(QShowEvent* event) {
    ReportPage::showEvent(event);
    // A page can be shown again after being hidden; only the first show starts a load here, later
    // ones just take the focus.
    if (!started_) {
        started_ = true;
        state_.load();
    }
    focusRegister();
}

}  // namespace orvanta
