/*
 * Draws debit/credit lines as a grid of line edits, while state_ holds each row's texts, picked
 * account and the totals. An edit goes from a cell to state_, whose change callback tells the host
 * first and then redraws everything through refresh(). Keys and focus changes reach eventFilter(),
 * which finds the cell, asks takesKey() whether the grid wants the key and hands it to
 * handleKey(). Adding or modifying an account waits for the host in a coroutine, and the grid may
 * be destroyed during such a wait, so a QPointer is tested after it. Refused amounts and failures
 * on a figure show in a single note under an amount cell.
 */
#include "vouchers/common/desktop_dc_grid.h"

#include <qcoro/qcorotimer.h>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "language/app_strings.h"
#include "utils/figure_limits.h"
#include "vouchers/common/amount_text.h"
#include "vouchers/common/grid_suggestion_list.h"
#include "widgets/figure_guard.h"
#include "widgets/figure_note_room.h"

namespace orvanta {

namespace {

// Qt marks Enter on the number pad with the keypad modifier, so that one is masked out before the
// test. Enter together with Shift, Ctrl or Alt does not count.
bool isDcEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A sleep of zero resumes from the event loop rather than at once, so focus changes already queued
// can run before the caller moves the focus itself.
QCoro::Task<> nextDcFrame() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// The two layout columns in which a row's single amount field can stand; syncRow() moves it
// between them.
constexpr int kDebitColumn = 3;
constexpr int kCreditColumn = 4;

}  // namespace

// The widgets of one row. Qt parents own them, so these are plain pointers. One amount field
// serves both debit and credit; amountColumn records where it stands now and must start at the
// column in which buildRow() places it.
struct DesktopDcGrid::RowWidgets {
    QWidget* band = nullptr;
    QLineEdit* side = nullptr;
    QLineEdit* account = nullptr;
    QLineEdit* amount = nullptr;
    QLineEdit* narration = nullptr;
    QToolButton* remove = nullptr;
    int amountColumn = kDebitColumn;
};

// Builds all widgets once; later changes only fill, move, show or hide them. The initializer of
// state_ reads options_, so options_ has to be declared before it in the class. The callback ends
// in refresh(), which needs the finished widgets, so state_ must not report a change before this
// body has run.
DesktopDcGrid::DesktopDcGrid(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      state_(options_.accountsFor, options_.firstSide, options_.rowCount, options_.initialLines,
             [this](const std::vector<DcLine>& lines) {
                 // The host hears of the change first, so the side panel it builds shows it.
                 // Should it fail on a figure, the voucher stays as typed and says so.
                 const QPointer<DesktopDcGrid> self(this);
                 // A failure leaves its message in figureError_, where it stays until a later
                 // change reaches the host without one. The refresh() below then shows or hides
                 // the note to match.
                 const bool heard = runGuarded(
                     "Debit/credit grid", [&] { if (options_.onChanged) options_.onChanged(lines); },
                     [&](const QString& message) {
                         if (self) figureError_ = message;
                     });
                 // The host's code may have destroyed the grid, so members may be touched from
                 // here on only while self is still set.
                 if (!self) return;
                 if (heard) figureError_.clear();
                 refresh();
             }) {
    setObjectName(QStringLiteral("desktopDcGrid"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* tableBox = new QWidget(this);
    auto* tableColumn = new QVBoxLayout(tableBox);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(4);
    auto* table = new QWidget(tableBox);
    grid_ = new QGridLayout(table);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(0);
    // The band spans all seven columns and is created before the labels. Sibling widgets made
    // later lie on top, so the order of creation is what keeps the headings readable.
    auto* headerBand = new QWidget(table);
    headerBand->setStyleSheet(QStringLiteral("background: #1A365D;"));
    grid_->addWidget(headerBand, 0, 0, 1, 7);
    const char* headers[] = {"dsk_grid_sn",    "dsk_grid_dc",     "dsk_grid_account",
                             "dsk_grid_debit", "dsk_grid_credit", "dsk_grid_short_narration"};
    // Six headings for seven columns: the last column holds the delete buttons and has none.
    for (int c = 0; c < 6; ++c) {
        auto* h = new QLabel(uiText(headers[c]), table);
        h->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding: 4px;"));
        h->setAlignment(c == 3 || c == 4 ? Qt::AlignRight | Qt::AlignVCenter
                        : c == 1         ? Qt::AlignCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
        grid_->addWidget(h, 0, c);
    }
    // The vector gets its full size before buildRow() takes references into it. Its size must
    // match state_.rowCount(), since one index serves both.
    rows_.resize(static_cast<size_t>(state_.rowCount()));
    for (int r = 0; r < state_.rowCount(); ++r) buildRow(r, grid_, rowLine(r));
    // Asking for the line of the index after the last row puts the totals below the rows; with 10
    // rows, numbered 0 to 9, that is rowLine(10).
    const int totalLine = rowLine(state_.rowCount());
    auto* totalBand = new QWidget(table);
    totalBand->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    grid_->addWidget(totalBand, totalLine, 0, 1, 7);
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
    // Spare width goes 5:2:2:3 to account, debit, credit and narration. Debit and credit have
    // equal shares, so the amount field finds a like column on either side.
    grid_->setColumnStretch(2, 5);
    grid_->setColumnStretch(3, 2);
    grid_->setColumnStretch(4, 2);
    grid_->setColumnStretch(5, 3);
    tableColumn->addWidget(table);

    notice_ = new QFrame(tableBox);
    notice_->setObjectName(QStringLiteral("gridNotice"));
    notice_->setStyleSheet(
        QStringLiteral("#gridNotice { background: #FEF3C7; border: 1px solid #D97706; }"));
    auto* noticeRow = new QHBoxLayout(notice_);
    noticeRow->addWidget(new QLabel(uiText("dsk_pick_account_from_list"), notice_), 1);
    auto* action = new QPushButton(uiText("dsk_add_new_account"), notice_);
    action->setObjectName(QStringLiteral("gridNoticeAction"));
    // Without a focus policy a click leaves the focus in the cell being typed in, so the active
    // row does not change.
    action->setFocusPolicy(Qt::NoFocus);
    noticeRow->addWidget(action);
    auto* dismiss = new QToolButton(notice_);
    dismiss->setText(QStringLiteral("✕"));
    dismiss->setFocusPolicy(Qt::NoFocus);
    noticeRow->addWidget(dismiss);
    connect(dismiss, &QToolButton::clicked, notice_, &QWidget::hide);
    // Uses the row whose account was not found, stored when the notice was shown, as the user may
    // have moved to another row since.
    connect(action, &QPushButton::clicked, this, [this] {
        notice_->hide();
        addNewAccount(noticeRow_);
    });
    notice_->hide();
    tableColumn->addWidget(notice_);
    if (!options_.readOnly) {
        auto* hint = new QLabel(uiText("dsk_dc_grid_hint"), tableBox);
        hint->setStyleSheet(QStringLiteral("color: #475569;"));
        tableColumn->addWidget(hint);
    }
    tableColumn->addStretch(1);
    outer->addWidget(tableBox, 1);

    // Without an infoBuilder there is no panel, and refreshSide() relies on sideBody_ being null
    // to leave early.
    if (options_.infoBuilder) {
        side_ = new QFrame(this);
        side_->setObjectName(QStringLiteral("voucherInfoPanel"));
        side_->setStyleSheet(QStringLiteral(
            "#voucherInfoPanel { background: #EEF4FC; border: 1px solid #CBD5E1; }"));
        side_->setFixedWidth(240);
        auto* sideColumn = new QVBoxLayout(side_);
        auto* title = new QLabel(uiText("dsk_voucher_info"), side_);
        title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        sideColumn->addWidget(title);
        sideBody_ = new QVBoxLayout();
        sideColumn->addLayout(sideBody_);
        sideColumn->addStretch(1);
        outer->addWidget(side_, 0, Qt::AlignTop);
    }

    figureNote_ = new QLabel(this);
    figureNote_->setObjectName(QStringLiteral("dcFigureNote"));
    figureNote_->setStyleSheet(QStringLiteral(
        "#dcFigureNote { background: #FEE2E2; color: #991B1B; border: 1px solid #DC2626; "
        "padding: 3px 6px; }"));
    figureNote_->setWordWrap(true);
    figureNote_->setMaximumWidth(360);
    figureNote_->hide();
    figureRoom_ = new FigureNoteRoom(grid_, figureNote_);

    suggestions_ = new GridSuggestionList(this);
    // The click gives only a position in the list, so the search is made again and the position
    // looked up in its result. That works because refreshSuggestions() fills the list in the same
    // order; the range test covers a result that has become shorter.
    connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = suggestionRow_;
        const auto found = state_.suggestionsFor(row);
        const int i = suggestions_->row(item);
        if (i < 0 || i >= static_cast<int>(found.size())) return;
        guarded([&] { state_.pickAccount(row, found[static_cast<size_t>(i)]); });
        picked(row);
    });
    // Comes last because it writes to the rows, totals, note and side panel, all of which must
    // exist by now.
    refresh();
}

// Defined here because destroying rows_ needs the complete RowWidgets type, which only this file
// defines.
DesktopDcGrid::~DesktopDcGrid() = default;

// Creates the widgets of row r and connects them. The handlers capture the row index, so a widget
// serves the same row for its whole life; when lines are deleted or replaced, new texts come in
// through syncRow() and the widgets stay put.
void DesktopDcGrid::buildRow(int r, QGridLayout* grid, int line) {
    RowWidgets& w = rows_[static_cast<size_t>(r)];
    QWidget* parent = grid->parentWidget();
    w.band = new QWidget(parent);
    grid->addWidget(w.band, line, 0, 1, 7);
    auto* number = new QLabel(QString::number(r + 1), parent);
    number->setAlignment(Qt::AlignCenter);
    grid->addWidget(number, line, 0);
    // Makes one text cell. Installing the event filter is what brings its keys and focus changes
    // to eventFilter().
    auto edit = [&](int column, Qt::Alignment align) {
        auto* e = new QLineEdit(parent);
        e->setAlignment(align);
        e->setReadOnly(options_.readOnly);
        if (options_.readOnly) e->setFrame(false);
        grid->addWidget(e, line, column);
        e->installEventFilter(this);
        return e;
    };
    w.side = edit(1, Qt::AlignCenter);
    w.side->setMaximumWidth(48);
    w.account = edit(2, Qt::AlignLeft);
    w.amount = edit(kDebitColumn, Qt::AlignRight);
    // Limits typing to digits and dots, so no minus sign can be keyed. It does not promise a
    // number: "1.2.3" passes, and so does an empty cell.
    w.amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), w.amount));
    // Unlike the validator, the length cap also cuts text that the program sets.
    w.amount->setMaxLength(figure_limits::kMaxLength);
    w.narration = edit(5, Qt::AlignLeft);
    w.remove = new QToolButton(parent);
    w.remove->setText(QStringLiteral("✕"));
    w.remove->setToolTip(uiText("dsk_grid_delete_line"));
    w.remove->setFocusPolicy(Qt::NoFocus);
    w.remove->setAutoRaise(true);
    w.remove->setStyleSheet(QStringLiteral("color: #B91C1C;"));  // readable on a highlighted row
    grid->addWidget(w.remove, line, 6);
    // Connected on a read-only grid too, but syncRow() keeps the button hidden there and on empty
    // rows.
    connect(w.remove, &QToolButton::clicked, this, [this, r] { guarded([&] { state_.deleteRow(r); }); });
    if (options_.readOnly) return;
    // textEdited fires for typing only, not for setText(), so texts written here or by syncRow()
    // do not come back as edits.
    connect(w.side, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        // formatSide() gets the old text and the new one, so it must run before setSideText()
        // overwrites the old text in state_.
        const QString formatted = DesktopDcGridState::formatSide(state_.row(r).sideText, t);
        QLineEdit* side = rows_[static_cast<size_t>(r)].side;
        if (side->text() != formatted) {
            side->setText(formatted);
            side->end(false);
        }
        guarded([&] { state_.setSideText(r, formatted); });
        refresh();
    });
    // The notice speaks of the text before this edit, so it goes first. The new text must be in
    // state_ before the suggestions are asked for, because they are looked up by row number only.
    connect(w.account, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        notice_->hide();
        guarded([&] { state_.setAccountText(r, t); });
        refreshSuggestions(r);
        refresh();
    });
    // The note is brought up to date after each keystroke, whether or not state_ reports a change.
    connect(w.amount, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        guarded([&] { state_.setAmountText(r, t); });
        refreshFigureNote();
    });
    connect(w.narration, &QLineEdit::textEdited, this,
            [this, r](const QString& t) { guarded([&] { state_.setNarrationText(r, t); }); });
}

// Gives null for a row outside the grid and for Cell::none. focusCell() and refreshFigureNote()
// depend on that instead of testing the range themselves.
QLineEdit* DesktopDcGrid::cell(int row, Cell c) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const RowWidgets& w = rows_[static_cast<size_t>(row)];
    switch (c) {
        case Cell::side:
            return w.side;
        case Cell::account:
            return w.account;
        case Cell::amount:
            return w.amount;
        case Cell::narration:
            return w.narration;
        case Cell::none:
            break;
    }
    return nullptr;
}

// Redraws here as well, so the screen follows the new lines without depending on a change report
// from state_.
void DesktopDcGrid::replaceLines(const std::vector<DcLine>& lines) {
    state_.replaceLines(lines);
    refresh();
}

void DesktopDcGrid::addAccountForActiveRow() {
    addNewAccount(state_.activeRowClamped());
}

void DesktopDcGrid::focusFirst() {
    focusCell(0, Cell::side);
}

// Chains the cells row by row, side to narration, each pair starting where the last one ended. Tab
// order belongs to the widgets and not to their places, so it survives the amount field's move
// between columns.
void DesktopDcGrid::placeInTabOrderAfter(QWidget* before) {
    QWidget* previous = before;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        for (Cell c : {Cell::side, Cell::account, Cell::amount, Cell::narration}) {
            QWidget::setTabOrder(previous, cell(r, c));
            previous = cell(r, c);
        }
}

// The test on f matters: with no focus widget and a row outside the grid both sides would be null
// and compare equal.
DesktopDcGrid::Cell DesktopDcGrid::focusedCell(int row) const {
    const QWidget* f = QApplication::focusWidget();
    for (Cell c : {Cell::side, Cell::account, Cell::amount, Cell::narration})
        if (f && f == cell(row, c)) return c;
    return Cell::none;
}

void DesktopDcGrid::syncRow(int r) {
    const auto& row = state_.row(r);
    RowWidgets& w = rows_[static_cast<size_t>(r)];
    // Setting a text moves the cursor to the end and drops the selection, so an unchanged cell is
    // left alone; otherwise a redraw would disturb the cell in use.
    auto set = [](QLineEdit* e, const QString& t) {
        if (e->text() != t) e->setText(t);
    };
    set(w.side, row.sideText);
    set(w.account, row.accountText);
    set(w.amount, row.amountText);
    set(w.narration, row.narrationText);
    // Only "C" puts the amount under credit; a blank side shows it under debit, like "D".
    const int column = row.sideText == QLatin1String("C") ? kCreditColumn : kDebitColumn;
    if (column != w.amountColumn) {
        // Leaving the layout does not change the field's parent, so it keeps its text, focus and
        // event filter during the move.
        grid_->removeWidget(w.amount);
        grid_->addWidget(w.amount, rowLine(r), column);
        w.amountColumn = column;
    }
    w.remove->setVisible(!options_.readOnly && !row.isEmpty());
    const bool active = !options_.readOnly && r == state_.activeRowClamped();
    // The active colour wins over the shading. Rows count from 0, so the second, fourth and so on
    // are the grey ones.
    w.band->setStyleSheet(active    ? QStringLiteral("background: #DBEAFE;")
                          : (r % 2) ? QStringLiteral("background: #F1F5F9;")
                                    : QStringLiteral("background: white;"));
}

// Runs a call on state_ that may end in the host's code and fail on a figure. The message is kept
// in figureError_ and shown at once. The call may also have destroyed the grid, hence the test of
// self before members are used.
template <typename Call>
bool DesktopDcGrid::guarded(Call&& call) {
    const QPointer<DesktopDcGrid> self(this);
    return runGuarded("Debit/credit grid", std::forward<Call>(call), [&](const QString& message) {
        if (!self) return;
        figureError_ = message;
        refreshFigureNote();
    });
}

// One note serves two cases. A refused amount comes first and stands under its own row, even while
// another row is being typed in; a message kept in figureError_ stands under the active row. A row
// below 0 means that no amount is refused.
void DesktopDcGrid::refreshFigureNote() {
    int row = state_.refusedAmountRow();
    QString text = row >= 0 ? amount_text::tooLargeText() : figureError_;
    if (row < 0) row = state_.activeRowClamped();
    QLineEdit* at = cell(row, Cell::amount);
    if (text.isEmpty() || !at) {
        figureRoom_->hideNote();
        return;
    }
    figureRoom_->showUnder(at, text);
}

// Brings the widgets in line with state_ without changing it, and the texts it sets do not fire
// textEdited. That is why the change callback can call it without starting another round.
void DesktopDcGrid::refresh() {
    for (int r = 0; r < state_.rowCount(); ++r) syncRow(r);
    debitTotal_->setText(state_.debitTotalText());
    creditTotal_->setText(state_.creditTotalText());
    // Out of balance, both totals turn red along with the difference; in balance the difference
    // text is emptied.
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

// For a host whose panel content has changed although the lines have not.
void DesktopDcGrid::refreshInfo() {
    refreshSide();
}

void DesktopDcGrid::refreshSide() {
    if (!sideBody_) return;
    // Later, not now: the redraw may come from a click on a button of the old content.
    while (QLayoutItem* item = sideBody_->takeAt(0)) {
        // takeAt() hands over the layout item, and deleting that does not delete its widget, so
        // each is disposed of separately. Hiding keeps the old content from showing beside the new
        // until the event loop deletes it.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const auto& row = state_.row(state_.activeRowClamped());
    // The host's builder gets a line only once an account is picked; typed text alone counts as no
    // line. It may return null, which leaves the panel empty below its title.
    const std::optional<DcLine> line =
        row.account ? std::optional<DcLine>(row.toLine()) : std::nullopt;
    if (QWidget* content = options_.infoBuilder(line, side_)) {
        sideBody_->addWidget(content);
        content->show();  // at once, not on the next turn of the event loop
    }
}

void DesktopDcGrid::refreshSuggestions(int r) {
    // Remembered for the click handler, which learns only the position in the list and not the row
    // it was opened for.
    suggestionRow_ = r;
    QStringList entries;
    for (const QVariantMap& m : state_.suggestionsFor(r))
        entries << m.value(QStringLiteral("name_en")).toString();
    suggestions_->showFor(cell(r, Cell::account), entries);
}

// Does nothing when the cell does not exist. Taking the focus also triggers the FocusIn branch of
// eventFilter(), which makes this row the active one; selecting the text lets typing replace it.
void DesktopDcGrid::focusCell(int row, Cell c) {
    if (QLineEdit* e = cell(row, c)) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    }
}

// The next field gets the focus only if it is in this window. Otherwise the focus is dropped, so
// that further keys do not land in the grid.
void DesktopDcGrid::leaveGrid() {
    suggestions_->hide();
    if (options_.nextFocus && options_.nextFocus->window() == window()) {
        options_.nextFocus->setFocus(Qt::TabFocusReason);
    } else if (QWidget* f = QApplication::focusWidget()) {
        f->clearFocus();
    }
}

void DesktopDcGrid::picked(int row) {
    suggestions_->hide();
    focusCell(row, Cell::amount);
}

// Decides which keys belong to the grid, and must agree with handleKey(), which does not repeat
// most of the modifier tests. Modifiers must match exactly: Ctrl+M is taken, Ctrl+Alt+M and Ctrl+R
// are not. Up and Down are taken only in the account cell while its list is open; elsewhere the
// line edit keeps them.
bool DesktopDcGrid::takesKey(const QKeyEvent* key, Cell c) const {
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (k == Qt::Key_F3 || k == Qt::Key_F9 || k == Qt::Key_F7))
        return true;
    if ((mods == Qt::AltModifier || mods == Qt::ControlModifier) &&
        (k == Qt::Key_F1 || k == Qt::Key_M))
        return true;
    if (mods == Qt::AltModifier && k == Qt::Key_R) return true;
    if (isDcEnter(key)) return true;
    if (c == Cell::account && suggestions_->isVisible() && (k == Qt::Key_Up || k == Qt::Key_Down))
        return true;
    return false;
}

// Lets code outside the grid ask whether a key is the grid's before acting on it. With no cell
// event at hand, it goes by the focused cell.
bool DesktopDcGrid::claimsKey(const QKeyEvent& event) const {
    if (options_.readOnly) return false;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        if (const Cell c = focusedCell(r); c != Cell::none) return takesKey(&event, c);
    return false;
}

bool DesktopDcGrid::eventFilter(QObject* watched, QEvent* event) {
    if (options_.readOnly) return QWidget::eventFilter(watched, event);
    int row = -1;
    Cell c = Cell::none;
    // The break leaves only the inner loop; the test of row in the outer condition ends the
    // search.
    for (int r = 0; r < static_cast<int>(rows_.size()) && row < 0; ++r) {
        for (Cell k : {Cell::side, Cell::account, Cell::amount, Cell::narration}) {
            if (watched == cell(r, k)) {
                row = r;
                c = k;
                break;
            }
        }
    }
    if (row < 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            // Moving within a row changes nothing in the drawing, so the redraw is saved for a
            // change of row.
            if (state_.activeRow() != row) {
                state_.setActiveRow(row);
                refresh();
            }
            if (c != Cell::account) suggestions_->hide();
            if (c == Cell::side) {
                guarded([&] { state_.fillBlankSide(row); });
                QLineEdit* side = cell(row, Cell::side);
                // After the focus change settles, so a click does not undo the selection.
                QTimer::singleShot(0, side, [side] {
                    if (side->hasFocus()) side->selectAll();
                });
            }
            break;
        case QEvent::FocusOut:
            // The focus may be leaving because of a click on the list itself. Hiding it then would
            // take it away before itemClicked arrives.
            if (c == Cell::account && !suggestions_->underMouse()) suggestions_->hide();
            break;
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Accepting the override makes Qt send the key on as a KeyPress to the cell instead of
            // firing a shortcut bound to it.
            if (takesKey(key, c)) {
                key->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!takesKey(key, c)) break;
            bool handled = true;  // a key whose call failed is spent: its message shows
            guarded([&] { handled = handleKey(row, c, key); });
            if (handled) return true;
            break;
        }
        default:
            break;
    }
    // Focus events come here too, so the line edit still does its own work on them; the branches
    // above only watch.
    return QWidget::eventFilter(watched, event);
}

// Carries out a key that takesKey() has let through, so F1 or M here implies Alt or Ctrl. Returns
// false only for a key it has no use for, which then goes on to the line edit.
bool DesktopDcGrid::handleKey(int row, Cell c, QKeyEvent* key) {
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (k == Qt::Key_Up || k == Qt::Key_Down) {
        suggestions_->move(k == Qt::Key_Up ? -1 : 1);
        return true;
    }
    const int active = state_.activeRowClamped();
    if (k == Qt::Key_F3 || k == Qt::Key_F1) {
        // Starts a coroutine and does not wait for it: the key is spent at once and the rest runs
        // when the host answers.
        addNewAccount(active);
        return true;
    }
    if (k == Qt::Key_M) {
        modifyAccount(active);
        return true;
    }
    if (k == Qt::Key_F9) {
        if (state_.deleteRow(active)) focusCell(active, Cell::side);
        return true;
    }
    if (k == Qt::Key_F7 || (k == Qt::Key_R && mods == Qt::AltModifier)) {
        // The repeat copies just the focused cell. A repeated account counts as a pick and moves
        // on to the amount; other cells keep the focus with the cursor at the end.
        const Cell focused = focusedCell(active);
        if (state_.repeatAbove(active, focused)) {
            if (focused == Cell::account)
                picked(active);
            else if (QLineEdit* e = cell(active, focused))
                e->end(false);
        }
        return true;
    }
    if (!isDcEnter(key)) return false;
    switch (c) {
        case Cell::side:
            // Focus has filled a blank side already, but the user may have cleared it since.
            state_.fillBlankSide(row);
            focusCell(row, Cell::account);
            return true;
        case Cell::account: {
            // With nothing highlighted the position is negative; it becomes 0, so Enter stands for
            // the first suggestion.
            const int highlighted = std::max(0, suggestions_->highlighted());
            switch (state_.submitAccount(row, highlighted)) {
                case DesktopDcGridState::AccountSubmit::leaveGrid:
                    leaveGrid();
                    break;
                case DesktopDcGridState::AccountSubmit::toAmount:
                    suggestions_->hide();
                    focusCell(row, Cell::amount);
                    break;
                case DesktopDcGridState::AccountSubmit::picked:
                    picked(row);
                    break;
                case DesktopDcGridState::AccountSubmit::notFound:
                    suggestions_->hide();
                    // The focus stays in the account cell; the row is stored for the notice's
                    // button.
                    noticeRow_ = row;
                    notice_->show();
                    break;
            }
            return true;
        }
        case Cell::amount:
            switch (state_.submitAmount(row)) {
                case DesktopDcGridState::AmountSubmit::toAccount:
                    focusCell(row, Cell::account);
                    break;
                case DesktopDcGridState::AmountSubmit::stay:
                    break;
                case DesktopDcGridState::AmountSubmit::done:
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

// The host's step is waited for before the focus moves, so anything it opens is finished by the
// time narration gets the focus. Without such a step the move happens at once.
QCoro::Task<> DesktopDcGrid::amountDone(int row) {
    QPointer<DesktopDcGrid> self(this);
    if (options_.onAmountDone) {
        co_await options_.onAmountDone(state_.row(row).toLine());
        if (!self) co_return;
    }
    focusCell(row, Cell::narration);
}

// Offers the host a proposed name for the row and waits. No name back means nothing was added, and
// the row stays as it was.
QCoro::Task<> DesktopDcGrid::addNewAccount(int row) {
    if (options_.readOnly || !options_.onAddAccount) co_return;
    QPointer<DesktopDcGrid> self(this);
    const std::optional<QString> name = co_await options_.onAddAccount(state_.proposedNewName(row));
    if (!self || !name) co_return;
    // Lets focus changes left over from the host's window run first; they could otherwise undo the
    // move made below.
    co_await nextDcFrame();
    if (!self) co_return;
    if (state_.placeAddedAccount(row, *name)) {
        picked(row);
    } else {
        refresh();
        focusCell(row, Cell::account);
    }
}

// Needs a picked account, as it is the account's code that goes to the host. Typed text without a
// pick ends here.
QCoro::Task<> DesktopDcGrid::modifyAccount(int row) {
    if (options_.readOnly || !options_.onModifyAccount || !state_.row(row).account) co_return;
    QPointer<DesktopDcGrid> self(this);
    co_await options_.onModifyAccount(state_.row(row).code());
    if (!self) co_return;
    co_await nextDcFrame();
    if (!self) co_return;
    // The code is read again after the wait, so it is the row's present account that is brought up
    // to date.
    state_.applyModifiedAccount(row, state_.row(row).code());
    focusCell(row, Cell::account);
}

}  // namespace orvanta
