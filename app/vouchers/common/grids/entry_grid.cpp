/*
 * Builds the frame of a keyboard entry table and routes its focus and key events. The add calls
 * put bands, cells, notice and overlays in place, and setRowCells registers a row's cells, which
 * is what lets eventFilter recognise them. A key is first matched by takesKey and then carried out
 * by serveKey, which calls row operations such as deleteRowAt and repeatInto. Cells are counted
 * from 1, and 0 stands for no cell. In an editable grid addOverlays and addNoticeAndHint must run
 * before the cells are used, since the handlers use the suggestion list and the notice unchecked.
 */
#include "vouchers/common/grids/entry_grid.h"

#include <qcoro/qcorotimer.h>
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
#include "theme/app_colors.h"
#include "utils/figure_limits.h"
#include "utils/text/typed_figure.h"
#include "vouchers/common/grids/grid_suggestion_list.h"
#include "widgets/fields/figure_note_room.h"

namespace orvanta {

namespace {

// Six titled columns plus a last one for the remove buttons; the bands span all of them.
constexpr int kColumns = 7;

// Matches both Enter keys. The keypad one arrives with KeypadModifier, which is masked out; Enter
// with Shift, Ctrl or Alt does not count.
bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

// Only stores the settings. The table itself is put together afterwards, from addTableFrame
// through addRows to closeTable.
EntryGrid::EntryGrid(bool readOnly, QPointer<QWidget> nextFocus, Qt::Key addKey, int searchCell,
                     QWidget* parent)
    : QWidget(parent),
      readOnly_(readOnly),
      nextFocus_(std::move(nextFocus)),
      addKey_(addKey),
      searchCell_(searchCell) {}

EntryGrid::~EntryGrid() = default;

void EntryGrid::addHeader(QGridLayout* grid, const std::array<const char*, 6>& titleKeys,
                          const std::array<Qt::Alignment, 6>& alignments) {
    QWidget* table = grid->parentWidget();
    auto* band = new QWidget(table);
    band->setStyleSheet(QStringLiteral("background: #1A365D; color: white;"));
    // The band shares its grid line with the titles. Siblings created later are stacked above
    // earlier ones, so the band has to come first or it would cover them.
    grid->addWidget(band, 0, 0, 1, kColumns);
    for (int c = 0; c < 6; ++c) {
        auto* title = new QLabel(uiText(titleKeys[static_cast<size_t>(c)]), table);
        title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding: 4px;"));
        title->setAlignment(alignments[static_cast<size_t>(c)]);
        grid->addWidget(title, 0, c);
    }
}

// `row` counts entries from 0 and gives the printed number, while `line` is the place in the grid
// layout. The band is created before the number and the cells so that it lies behind them.
QWidget* EntryGrid::addRowBand(QGridLayout* grid, int row, int line) {
    QWidget* parent = grid->parentWidget();
    auto* band = new QWidget(parent);
    grid->addWidget(band, line, 0, 1, kColumns);
    auto* number = new QLabel(QString::number(row + 1), parent);
    number->setAlignment(Qt::AlignCenter);
    grid->addWidget(number, line, 0);
    return band;
}

QLineEdit* EntryGrid::addCell(QGridLayout* grid, int line, int column, Qt::Alignment alignment,
                              bool figure) {
    auto* e = new QLineEdit(grid->parentWidget());
    e->setAlignment(alignment);
    e->setReadOnly(readOnly_);
    if (figure) {
        // Limits typing to the digits of typedDigitRange and the point. The pattern does not check
        // the form, so "1.2.3" can be typed; whether a text is a number is decided when it is
        // read.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QLatin1Char('[') + typedDigitRange() + QStringLiteral(".]*")), e));
        e->setMaxLength(figure_limits::kMaxLength);
    }
    if (readOnly_) e->setFrame(false);
    grid->addWidget(e, line, column);
    // Events pass through eventFilter from here on, but they are treated as a cell's only once
    // setRowCells has registered the field.
    e->installEventFilter(this);
    return e;
}

QToolButton* EntryGrid::addRemoveButton(QGridLayout* grid, int line) {
    auto* remove = new QToolButton(grid->parentWidget());
    remove->setText(QStringLiteral("✕"));
    remove->setToolTip(uiText("dsk_grid_delete_line"));
    // Without focus on click, the cell being edited keeps the focus while the button is used.
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setAutoRaise(true);
    remove->setStyleSheet(QStringLiteral("color: #B91C1C;"));  // readable on a highlighted row
    grid->addWidget(remove, line, kColumns - 1);
    return remove;
}

// Creates the nested widgets and layouts but does not join them; closeTable does that once the
// rows are in.
EntryGrid::TableFrame EntryGrid::addTableFrame() {
    TableFrame f;
    f.outer = new QHBoxLayout(this);
    f.outer->setContentsMargins(0, 0, 0, 0);
    f.box = new QWidget(this);
    f.column = new QVBoxLayout(f.box);
    f.column->setContentsMargins(0, 0, 0, 0);
    f.column->setSpacing(4);
    f.table = new QWidget(f.box);
    f.grid = new QGridLayout(f.table);
    f.grid->setContentsMargins(0, 0, 0, 0);
    f.grid->setHorizontalSpacing(4);
    f.grid->setVerticalSpacing(0);
    return f;
}

int EntryGrid::addRows(QGridLayout* grid, int rowCount,
                       const std::function<void(int row, int line)>& buildRow) {
    for (int r = 0; r < rowCount; ++r) buildRow(r, rowLine(r));
    // The total takes the line that the row after the last would have had, so rowLine alone
    // decides the spacing. The line is returned so that the caller can place widgets on the band.
    const int totalLine = rowLine(rowCount);
    addTotalBand(grid, totalLine);
    return totalLine;
}

void EntryGrid::closeTable(const TableFrame& frame, const char* textKey, const char* actionKey,
                           const char* hintKey) {
    // The order gives the column from top to bottom: table, notice, hint. The box takes the
    // stretch, so a side panel added to the outer layout with none keeps its own width.
    frame.column->addWidget(frame.table);
    addNoticeAndHint(frame.column, frame.box, textKey, actionKey, hintKey);
    frame.outer->addWidget(frame.box, 1);
}

void EntryGrid::addTotalBand(QGridLayout* grid, int line) {
    auto* band = new QWidget(grid->parentWidget());
    band->setStyleSheet(QStringLiteral("background: #E2E8F0; color: #1A1A1A;"));
    grid->addWidget(band, line, 0, 1, kColumns);
}

void EntryGrid::addNoticeAndHint(QVBoxLayout* column, QWidget* box, const char* textKey,
                                 const char* actionKey, const char* hintKey) {
    notice_ = new QFrame(box);
    notice_->setObjectName(QStringLiteral("gridNotice"));
    notice_->setStyleSheet(
        QStringLiteral("#gridNotice { background: %1; color: %2; border: 1px solid #D97706; }"
                       "#gridNotice QLabel { color: %2; }")
            .arg(AppColors::color(AppColors::focusGround).name(),
                 AppColors::color(AppColors::inkOnLight).name()));
    auto* noticeRow = new QHBoxLayout(notice_);
    noticeRow->addWidget(new QLabel(uiText(textKey), notice_), 1);
    noticeAction_ = new QPushButton(uiText(actionKey), notice_);
    noticeAction_->setObjectName(QStringLiteral("gridNoticeAction"));
    noticeAction_->setFocusPolicy(Qt::NoFocus);
    noticeRow->addWidget(noticeAction_);
    auto* dismiss = new QToolButton(notice_);
    dismiss->setText(QStringLiteral("✕"));
    dismiss->setFocusPolicy(Qt::NoFocus);
    noticeRow->addWidget(dismiss);
    connect(dismiss, &QToolButton::clicked, notice_, &QWidget::hide);
    // noticeRow_ is read at the time of the click, so the new item goes to the row that showNotice
    // last remembered.
    connect(noticeAction_, &QPushButton::clicked, this, [this] {
        notice_->hide();
        addNew(noticeRow_);
    });
    notice_->hide();
    column->addWidget(notice_);
    if (!readOnly_) {
        auto* hint = new QLabel(uiText(hintKey), box);
        hint->setStyleSheet(QStringLiteral("color: #475569;"));
        column->addWidget(hint);
    }
    // Takes up the spare height, so the table stays at the top instead of being pulled apart.
    column->addStretch(1);
}

// Returns the panel without placing it in a layout; that is left to the caller. `body` receives an
// empty layout between title and stretch for the caller's own widgets.
QFrame* EntryGrid::addSidePanel(const QString& objectName, const char* titleKey, int width,
                                QVBoxLayout** body) {
    auto* side = new QFrame(this);
    side->setObjectName(objectName);
    // arg() applies to the last literal alone, so a percent sign in objectName would not be taken
    // as a place marker.
    side->setStyleSheet(QLatin1Char('#') + objectName +
                        QStringLiteral(" { background: #EEF4FC; border: 1px solid #CBD5E1; }") +
                        QLatin1Char('#') + objectName +
                        QStringLiteral(" QLabel { color: %1; }")
                            .arg(AppColors::color(AppColors::inkOnLight).name()));
    side->setFixedWidth(width);
    auto* column = new QVBoxLayout(side);
    auto* title = new QLabel(uiText(titleKey), side);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    *body = new QVBoxLayout();
    column->addLayout(*body);
    column->addStretch(1);
    return side;
}

void EntryGrid::addOverlays(QGridLayout* grid, const QString& noteName) {
    // Under a cell whose figure is refused, in a room of its own between the rows.
    figureNote_ = new QLabel(this);
    figureNote_->setObjectName(noteName);
    figureNote_->setStyleSheet(QLatin1Char('#') + noteName +
                               QStringLiteral(" { background: #FEE2E2; color: #991B1B; border: "
                                              "1px solid #DC2626; padding: 3px 6px; }"));
    figureNote_->setWordWrap(true);
    figureNote_->setMaximumWidth(360);
    figureNote_->hide();
    // The room works on the same grid layout as the rows, so the note can open between them.
    figureRoom_ = new FigureNoteRoom(grid, figureNote_);

    suggestions_ = new GridSuggestionList(this);
    connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // suggestionRow_ is rewritten by each showSuggestions call. The copy keeps the pick and
        // the follow-up on the same row.
        const int row = suggestionRow_;
        if (pickSuggestion(row, suggestions_->row(item))) picked(row);
    });
}

void EntryGrid::setRowCells(int row, const std::array<QLineEdit*, kCells>& cells) {
    // Rows may be registered in any order; entries skipped by the resize hold null cells until
    // their own call.
    if (static_cast<int>(cells_.size()) <= row) cells_.resize(static_cast<size_t>(row) + 1);
    cells_[static_cast<size_t>(row)] = cells;
}

void EntryGrid::syncCells(int row, const std::array<QString, kCells>& texts) {
    for (int c = 1; c <= kCells; ++c) {
        QLineEdit* e = cellAt(row, c);
        const QString& text = texts[static_cast<size_t>(c - 1)];
        // setText moves the cursor to the end and drops the selection, so a cell that already
        // shows the text is left alone. Otherwise each refresh would disturb the cell being typed
        // in.
        if (e && e->text() != text) e->setText(text);
    }
}

// Chains the registered cells row by row, left to right. It covers only the rows already given to
// setRowCells, so it belongs after the last of them.
void EntryGrid::placeInTabOrderAfter(QWidget* before) {
    QWidget* previous = before;
    for (const auto& row : cells_)
        for (QLineEdit* cell : row) {
            if (previous) QWidget::setTabOrder(previous, cell);
            previous = cell;
        }
}

QLineEdit* EntryGrid::cellAt(int row, int cell) const {
    // Out-of-range rows and cells give null, which lets callers pass the 0 of focusedCellOf
    // straight in.
    if (row < 0 || row >= static_cast<int>(cells_.size()) || cell < 1 || cell > kCells)
        return nullptr;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(cell - 1)];
}

int EntryGrid::focusedCellOf(int row) const {
    const QWidget* f = QApplication::focusWidget();
    for (int c = 1; c <= kCells; ++c)
        if (f && f == cellAt(row, c)) return c;
    return 0;
}

void EntryGrid::focusCellAt(int row, int cell) {
    if (QLineEdit* e = cellAt(row, cell)) {
        e->setFocus(Qt::OtherFocusReason);
        // With everything selected, typing replaces the old text at once.
        e->selectAll();
    }
}

void EntryGrid::leaveGrid() {
    suggestions_->hide();
    // nextFocus_ becomes null when its widget is destroyed, and a widget in another window is not
    // used. In both cases the focus is just cleared, so the keys no longer land in the grid.
    if (nextFocus_ && nextFocus_->window() == window()) {
        nextFocus_->setFocus(Qt::TabFocusReason);
    } else if (QWidget* f = QApplication::focusWidget()) {
        f->clearFocus();
    }
}

void EntryGrid::showSuggestions(int row, const QStringList& entries) {
    // Remembered because a later click on the list tells only the entry, not the row it was opened
    // for.
    suggestionRow_ = row;
    suggestions_->showFor(cellAt(row, searchCell_), entries);
}

int EntryGrid::highlightedSuggestion() const {
    // A negative value, when nothing is highlighted, becomes 0, so Enter takes the first
    // suggestion.
    return std::max(0, suggestions_->highlighted());
}

void EntryGrid::searchCellEntered(int row, SearchEnter outcome, int nextCell) {
    // leaveGrid and showNotice hide the suggestions themselves; only the move to the next cell has
    // to do it here.
    switch (outcome) {
        case SearchEnter::leaveGrid:
            leaveGrid();
            break;
        case SearchEnter::toNext:
            suggestions_->hide();
            focusCellAt(row, nextCell);
            break;
        case SearchEnter::picked:
            picked(row);
            break;
        case SearchEnter::notFound:
            showNotice(row);
            break;
    }
}

void EntryGrid::showNotice(int row) {
    suggestions_->hide();
    // Kept for the notice's button, which may be clicked after the focus has moved to another row.
    noticeRow_ = row;
    notice_->show();
}

void EntryGrid::paintRowBand(QWidget* band, int row, bool active) const {
    // The active colour wins over the stripes and is not used in a read-only grid. Otherwise row 0
    // is white, row 1 grey, and so on.
    band->setStyleSheet(!readOnly_ && active ? QStringLiteral("background: #DBEAFE;")
                        : (row % 2)          ? QStringLiteral("background: #F1F5F9;")
                                             : QStringLiteral("background: white;"));
}

QCoro::Task<> EntryGrid::nextFrame() {
    // A zero wait returns to the event loop once, so the caller resumes after events already due
    // have been handled.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// Only decides, without acting, because the same answer is needed for ShortcutOverride, KeyPress
// and claimsKey. A key served in serveKey must also be listed here or it never gets there.
bool EntryGrid::takesKey(const QKeyEvent* key, int cell) const {
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (k == Qt::Key_F3 || k == Qt::Key_F9 || k == Qt::Key_F7))
        return true;
    if ((mods == Qt::AltModifier || mods == Qt::ControlModifier) &&
        (k == addKey_ || k == Qt::Key_M))
        return true;
    if (mods == Qt::AltModifier && k == Qt::Key_R) return true;
    if (isEnter(key)) return true;
    // The arrows belong to the grid only while the list is open under the search cell; otherwise
    // the field or the page gets them.
    return cell == searchCell_ && suggestions_->isVisible() &&
           (k == Qt::Key_Up || k == Qt::Key_Down);
}

bool EntryGrid::claimsKey(const QKeyEvent& event) const {
    if (readOnly_) return false;
    for (int r = 0; r < static_cast<int>(cells_.size()); ++r)
        if (const int c = focusedCellOf(r); c != 0) return takesKey(&event, c);
    return false;
}

bool EntryGrid::eventFilter(QObject* watched, QEvent* event) {
    if (readOnly_) return QWidget::eventFilter(watched, event);
    int row = -1;
    int cell = 0;
    for (int r = 0; r < static_cast<int>(cells_.size()) && row < 0; ++r)
        for (int c = 1; c <= kCells; ++c)
            if (watched == cellAt(r, c)) {
                row = r;
                cell = c;
                break;
            }
    // Fields not yet registered, and other watched objects, get the default handling.
    if (row < 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            if (cell != searchCell_) suggestions_->hide();
            cellFocused(row, cell);
            break;
        case QEvent::FocusOut:
            // Pressing the mouse on the list can take the focus from the cell first. Hiding the
            // list then would lose the click before itemClicked arrives.
            if (cell == searchCell_ && !suggestions_->underMouse()) suggestions_->hide();
            break;
        case QEvent::ShortcutOverride: {
            // The grid's keys beat the page's shortcuts while the focus is inside it.
            auto* key = static_cast<QKeyEvent*>(event);
            if (takesKey(key, cell)) {
                // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which
                // is where it is carried out.
                key->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // When serveKey returns false the event goes on to the field, as if the grid had not
            // listed the key.
            if (takesKey(key, cell) && serveKey(row, cell, key)) return true;
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// Relies on takesKey having checked the modifiers, so most branches compare the key alone. A true
// result swallows the key, even when the operation found nothing to do.
bool EntryGrid::serveKey(int row, int cell, QKeyEvent* key) {
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (k == Qt::Key_Up || k == Qt::Key_Down) {
        suggestions_->move(k == Qt::Key_Up ? -1 : 1);
        return true;
    }
    // The grid's own keys act on the row in use, Enter on the cell it was pressed in.
    const int active = rowInUse();
    if (k == Qt::Key_F3 || k == addKey_) {
        addNew(active);
        return true;
    }
    if (k == Qt::Key_M) {
        modify(active);
        return true;
    }
    if (k == Qt::Key_F9) {
        // After a deletion the focus goes to the first cell of the same row number. If nothing was
        // deleted, the focus stays where it is.
        if (deleteRowAt(active)) focusCellAt(active, 1);
        return true;
    }
    if (k == Qt::Key_F7 || (k == Qt::Key_R && mods == Qt::AltModifier)) {
        // Gives 0 when the focus is in a row other than the active one; cellAt then returns null
        // and no cursor is moved.
        const int focused = focusedCellOf(active);
        if (repeatInto(active, focused)) {
            if (QLineEdit* e = cellAt(active, focused)) e->end(false);
            // A repeated search cell counts as a pick, so it gets the same follow-up as one chosen
            // from the list.
            if (focused == searchCell_) picked(active);
        }
        return true;
    }
    // Enter is the last key left, and it uses the cell that got the event rather than the active
    // row.
    return isEnter(key) && enterIn(row, cell);
}

}  // namespace orvanta
