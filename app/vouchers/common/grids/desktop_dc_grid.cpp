/*
 * Shows a DesktopDcGridState as rows of line edits and turns edits, clicks and keys into calls on
 * it. A change runs from the cell's handler through guarded to the state, whose report tells the
 * host and then calls refresh, which writes the rows, totals, note and side panel back from the
 * state. Where the state changes without reporting, the method here calls refresh itself. Failures
 * are caught on the way and end as text in figureError_. The host's tasks may outlive the grid, so
 * each wait is followed by a test that it still exists.
 */
#include "vouchers/common/grids/desktop_dc_grid.h"

#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "language/app_strings.h"
#include "vouchers/common/amount_text.h"
#include "vouchers/common/grids/grid_suggestion_list.h"
#include "widgets/fields/figure_note_room.h"
#include "widgets/pages/figure_guard.h"

namespace orvanta {

namespace {

constexpr int kDebitColumn = 3;
constexpr int kCreditColumn = 4;

}  // namespace

struct DesktopDcGrid::RowWidgets {
    QWidget* band = nullptr;
    QLineEdit* side = nullptr;
    QLineEdit* account = nullptr;
    QLineEdit* amount = nullptr;
    QLineEdit* narration = nullptr;
    QToolButton* remove = nullptr;
    // The column the amount cell stands in now, so that syncRow moves it only when the side has
    // changed.
    int amountColumn = kDebitColumn;
};

// The base reads the options before they are moved into options_, and state_ is built from
// options_, so options_ has to stay declared before state_. The state's own constructor fills its
// rows without reporting, so the callback given here does not run before the widgets exist.
DesktopDcGrid::DesktopDcGrid(Options options, QWidget* parent)
    : EntryGrid(options.readOnly, options.nextFocus, Qt::Key_F1,
                static_cast<int>(DesktopDcGridState::Cell::account), parent),
      options_(std::move(options)),
      state_(options_.accountsFor, options_.firstSide, options_.rowCount, options_.initialLines,
             [this](const std::vector<DcLine>& lines) {
                 // The host hears of the change first, so the side panel it builds shows it.
                 // Should it fail on a figure, the voucher stays as typed and says so.
                 const QPointer<DesktopDcGrid> self(this);
                 // The host's callback may delete this grid, so the error handler and the lines
                 // after the call look at self before they touch a member.
                 const bool heard = runGuarded(
                     "Debit/credit grid", [&] { if (options_.onChanged) options_.onChanged(lines); },
                     [&](const QString& message) {
                         if (self) figureError_ = message;
                     });
                 if (!self) return;
                 if (heard) figureError_.clear();
                 refresh();
             }) {
    setObjectName(QStringLiteral("desktopDcGrid"));
    const TableFrame frame = addTableFrame();
    QWidget* table = frame.table;
    grid_ = frame.grid;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    addHeader(grid_,
              {"dsk_grid_sn", "dsk_grid_dc", "dsk_grid_account", "dsk_grid_debit",
               "dsk_grid_credit", "dsk_grid_short_narration"},
              {left, Qt::AlignCenter, left, right, right, left});
    // Sized once, before buildRow takes references into it. The count comes from the state, not
    // from the options, because the initial lines can raise it: 14 lines with a row count of 10
    // give 14 rows.
    rows_.resize(static_cast<size_t>(state_.rowCount()));
    const int totalLine = addRows(grid_, state_.rowCount(),
                                  [this](int row, int line) { buildRow(row, grid_, line); });
    difference_ = new QLabel(table);
    difference_->setObjectName(QStringLiteral("dcDifference"));
    debitTotal_ = new QLabel(table);
    creditTotal_ = new QLabel(table);
    for (QLabel* l : {debitTotal_, creditTotal_})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->addWidget(difference_, totalLine, 2);
    grid_->addWidget(debitTotal_, totalLine, kDebitColumn);
    grid_->addWidget(creditTotal_, totalLine, kCreditColumn);
    grid_->setColumnMinimumWidth(0, 36);
    grid_->setColumnStretch(2, 5);
    grid_->setColumnStretch(3, 2);
    grid_->setColumnStretch(4, 2);
    grid_->setColumnStretch(5, 3);
    closeTable(frame, "dsk_pick_account_from_list", "dsk_add_new_account", "dsk_dc_grid_hint");

    // Without a builder sideBody_ stays null and refreshSide returns at once, which is why it can
    // call infoBuilder without testing it.
    if (options_.infoBuilder) {
        side_ =
            addSidePanel(QStringLiteral("voucherInfoPanel"), "dsk_voucher_info", 240, &sideBody_);
        frame.outer->addWidget(side_, 0, Qt::AlignTop);
    }
    addOverlays(grid_, QStringLiteral("dcFigureNote"));
    // Comes last because it writes to the total labels and the side panel made above.
    refresh();
}

// Defined here, where RowWidgets is a complete type, as destroying the vector of them needs.
DesktopDcGrid::~DesktopDcGrid() = default;

void DesktopDcGrid::buildRow(int r, QGridLayout* grid, int line) {
    RowWidgets& w = rows_[static_cast<size_t>(r)];
    w.band = addRowBand(grid, r, line);
    w.side = addCell(grid, line, 1, Qt::AlignCenter, false);
    w.side->setMaximumWidth(48);
    w.account = addCell(grid, line, 2, Qt::AlignLeft, false);
    w.amount = addCell(grid, line, kDebitColumn, Qt::AlignRight, true);
    w.narration = addCell(grid, line, 5, Qt::AlignLeft, false);
    setRowCells(r, {w.side, w.account, w.amount, w.narration});
    w.remove = addRemoveButton(grid, line);
    // Connected in view mode as well, where syncRow keeps the button hidden.
    connect(w.remove, &QToolButton::clicked, this, [this, r] { guarded([&] { state_.deleteRow(r); }); });
    if (options_.readOnly) return;
    connect(w.side, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        // Typing c behind a D gives the text Dc, which becomes C; a letter that is no side leaves
        // the old one standing.
        const QString formatted = DesktopDcGridState::formatSide(state_.row(r).sideText, t);
        QLineEdit* side = rows_[static_cast<size_t>(r)].side;
        if (side->text() != formatted) {
            // setText does not emit textEdited, so this handler is not entered again.
            side->setText(formatted);
            side->end(false);
        }
        guarded([&] { state_.setSideText(r, formatted); });
        // Needed even after a successful call: setSideText reports nothing when the side is the
        // same as before.
        refresh();
    });
    connect(w.account, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        notice()->hide();
        guarded([&] { state_.setAccountText(r, t); });
        refreshSuggestions(r);
        // setAccountText reports only when it drops a picked account, so the redraw cannot be left
        // to the report.
        refresh();
    });
    connect(w.amount, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        guarded([&] { state_.setAmountText(r, t); });
        refreshFigureNote();
    });
    connect(w.narration, &QLineEdit::textEdited, this,
            [this, r](const QString& t) { guarded([&] { state_.setNarrationText(r, t); }); });
}

QLineEdit* DesktopDcGrid::cell(int row, Cell c) const {
    return cellAt(row, static_cast<int>(c));
}

void DesktopDcGrid::replaceLines(const std::vector<DcLine>& lines) {
    state_.replaceLines(lines);
    // The state refills without a report, so nothing else would redraw the cells.
    refresh();
}

void DesktopDcGrid::addAccountForActiveRow() {
    addNewAccount(state_.activeRowClamped());
}

void DesktopDcGrid::focusFirst() {
    focusCell(0, Cell::side);
}

void DesktopDcGrid::syncRow(int r) {
    const auto& row = state_.row(r);
    RowWidgets& w = rows_[static_cast<size_t>(r)];
    syncCells(r, {row.sideText, row.accountText, row.amountText, row.narrationText});
    // A blank side counts as debit here, so the amount cell of an untouched row stands under
    // Debit.
    const int column = row.sideText == QLatin1String("C") ? kCreditColumn : kDebitColumn;
    if (column != w.amountColumn) {
        // The same line edit moves between the columns, so its text and its connections stay.
        grid_->removeWidget(w.amount);
        grid_->addWidget(w.amount, rowLine(r), column);
        w.amountColumn = column;
    }
    w.remove->setVisible(!options_.readOnly && !row.isEmpty());
    paintRowBand(w.band, r, r == state_.activeRowClamped());
}

template <typename Call>
bool DesktopDcGrid::guarded(Call&& call) {
    // The call can end with the grid deleted, for instance by the host during a report. A failure
    // of the host's onChanged has already been caught in the state's callback, so what arrives
    // here was raised outside that call.
    const QPointer<DesktopDcGrid> self(this);
    return runGuarded("Debit/credit grid", std::forward<Call>(call), [&](const QString& message) {
        if (!self) return;
        figureError_ = message;
        refreshFigureNote();
    });
}

void DesktopDcGrid::focusRefusedAmount() {
    const int row = state_.refusedAmountRow();
    if (QLineEdit* at = row >= 0 ? cell(row, Cell::amount) : nullptr) at->setFocus();
}

void DesktopDcGrid::refreshFigureNote() {
    int row = state_.refusedAmountRow();
    // A refused amount goes before the stored failure and the note stands at its own row. A stored
    // failure belongs to no row, so it is shown at the active one.
    QString text = row >= 0 ? state_.row(row).amountNote() : figureError_;
    if (row < 0) row = state_.activeRowClamped();
    QLineEdit* at = cell(row, Cell::amount);
    if (text.isEmpty() || !at) {
        figureRoom()->hideNote();
        return;
    }
    figureRoom()->showUnder(at, text);
}

void DesktopDcGrid::refresh() {
    for (int r = 0; r < state_.rowCount(); ++r) syncRow(r);
    debitTotal_->setText(state_.debitTotalText());
    creditTotal_->setText(state_.creditTotalText());
    // An untouched grid is balanced too, with zero on both sides, so it starts without red totals
    // or a difference.
    const bool balanced = state_.isBalanced();
    const QString style = balanced
                              ? QStringLiteral("font-weight: bold; padding: 4px;")
                              : QStringLiteral("font-weight: bold; padding: 4px; color: #DC2626;");
    for (QLabel* l : {debitTotal_, creditTotal_, difference_}) l->setStyleSheet(style);
    difference_->setText(balanced ? QString()
                                  : AppStrings::template_(QStringLiteral("dsk_dc_difference"),
                                                          {{QStringLiteral("amount"),
                                                            state_.differenceAmountText()}}));
    refreshFigureNote();
    refreshSide();
}

void DesktopDcGrid::refreshInfo() {
    refreshSide();
}

void DesktopDcGrid::refreshSide() {
    if (!sideBody_) return;
    // Later, not now: the redraw may come from a click on a button of the old content.
    while (QLayoutItem* item = sideBody_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Deletion waits for the event loop, so without hiding the old content would still
            // show beside the new.
            old->hide();
            old->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting it does not delete its widget.
        delete item;
    }
    const auto& row = state_.row(state_.activeRowClamped());
    const std::optional<DcLine> line =
        row.account ? std::optional<DcLine>(row.toLine()) : std::nullopt;
    // The builder may return null, which leaves the panel empty.
    if (QWidget* content = options_.infoBuilder(line, side_)) {
        sideBody_->addWidget(content);
        content->show();  // at once, not on the next turn of the event loop
    }
}

void DesktopDcGrid::refreshSuggestions(int r) {
    QStringList entries;
    for (const QVariantMap& m : state_.suggestionsFor(r))
        entries << m.value(QStringLiteral("name_en")).toString();
    showSuggestions(r, entries);
}

void DesktopDcGrid::picked(int row) {
    suggestions()->hide();
    focusCell(row, Cell::amount);
}

bool DesktopDcGrid::pickSuggestion(int row, int index) {
    // The list is worked out again from the row's text, so the index is right only while that text
    // is the one the shown suggestions came from.
    const auto found = state_.suggestionsFor(row);
    if (index < 0 || index >= static_cast<int>(found.size())) return false;
    guarded([&] { state_.pickAccount(row, found[static_cast<size_t>(index)]); });
    return true;
}

void DesktopDcGrid::cellFocused(int row, int c) {
    // Moving within a row needs no redraw; a new row changes the highlighted band and the content
    // of the side panel.
    if (state_.activeRow() != row) {
        state_.setActiveRow(row);
        refresh();
    }
    if (c != static_cast<int>(Cell::side)) return;
    guarded([&] { state_.fillBlankSide(row); });
    QLineEdit* side = cell(row, Cell::side);
    // After the focus change settles, so a click does not undo the selection.
    QTimer::singleShot(0, side, [side] {
        if (side->hasFocus()) side->selectAll();
    });
}

// deleteRowAt, repeatInto and enterIn call the state without a guard of their own, so what they
// raise while a key is served is caught here.
bool DesktopDcGrid::serveKey(int row, int cell, QKeyEvent* key) {
    bool handled = true;  // a key whose call failed is spent: its message shows
    guarded([&] { handled = EntryGrid::serveKey(row, cell, key); });
    return handled;
}

bool DesktopDcGrid::deleteRowAt(int row) {
    return state_.deleteRow(row);
}

bool DesktopDcGrid::repeatInto(int row, int cell) {
    return state_.repeatAbove(row, static_cast<Cell>(cell));
}

bool DesktopDcGrid::enterIn(int row, int cell) {
    switch (static_cast<Cell>(cell)) {
        case Cell::side:
            state_.fillBlankSide(row);
            focusCell(row, Cell::account);
            return true;
        case Cell::account:
            // With nothing highlighted the state takes the first match, so Enter after a few
            // letters is enough to pick an account.
            searchCellEntered(row,
                              searchEnterOf(state_.submitAccount(row, highlightedSuggestion())),
                              static_cast<int>(Cell::amount));
            return true;
        case Cell::amount:
            switch (state_.submitAmount(row)) {
                case DesktopDcGridState::AmountSubmit::toAccount:
                    focusCell(row, Cell::account);
                    break;
                case DesktopDcGridState::AmountSubmit::stay:
                    break;
                case DesktopDcGridState::AmountSubmit::done:
                    // Not awaited: the task runs at once up to its first real wait, and the key is
                    // finished while the host may still be busy. The focus moves when the host is
                    // done.
                    amountDone(row);
                    break;
            }
            return true;
        case Cell::narration:
            if (state_.submitNarration(row) == DesktopDcGridState::NarrationSubmit::leaveGrid)
                leaveGrid();
            else
                focusCell(row + 1, Cell::side);
            return true;
        case Cell::none:
            break;
    }
    return false;
}

QCoro::Task<> DesktopDcGrid::amountDone(int row) {
    QPointer<DesktopDcGrid> self(this);
    if (options_.onAmountDone) {
        // The host gets a copy of the row as it stands now; edits made during the wait do not
        // reach it.
        co_await options_.onAmountDone(state_.row(row).toLine());
        if (!self) co_return;
    }
    focusCell(row, Cell::narration);
}

QCoro::Task<> DesktopDcGrid::addNewAccount(int row) {
    if (options_.readOnly || !options_.onAddAccount) co_return;
    QPointer<DesktopDcGrid> self(this);
    const std::optional<QString> name = co_await options_.onAddAccount(state_.proposedNewName(row));
    // No name means that nothing was added, and the row stays as it was.
    if (!self || !name) co_return;
    co_await nextFrame();
    // nextFrame is a second wait, so the earlier test no longer proves that the grid exists.
    if (!self) co_return;
    if (state_.placeAddedAccount(row, *name)) {
        picked(row);
    } else {
        // A failed placing may still have filled the row's blank side without a report, so the
        // cells are written again.
        refresh();
        focusCell(row, Cell::account);
    }
}

QCoro::Task<> DesktopDcGrid::modifyAccount(int row) {
    if (options_.readOnly || !options_.onModifyAccount || !state_.row(row).account) co_return;
    QPointer<DesktopDcGrid> self(this);
    co_await options_.onModifyAccount(state_.row(row).code());
    if (!self) co_return;
    co_await nextFrame();
    if (!self) co_return;
    // The code is read again because the row may have changed during the waits. If the row's side
    // no longer offers that account, the row keeps what it has.
    state_.applyModifiedAccount(row, state_.row(row).code());
    focusCell(row, Cell::account);
}

}  // namespace orvanta
