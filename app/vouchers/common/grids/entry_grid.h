#pragma once
// What the two keyboard entry grids share: the item grid of the bill screens (DesktopItemGrid)
// and the debit/credit grid of the payment, receipt, contra and journal screens (DesktopDcGrid).
// Each row has four text cells, numbered 1 to 4 from the left (0 is none of them); one of them,
// the search cell, offers suggestions from the masters. This base claims the grid's keys while a
// cell has the focus (F3; Alt or Ctrl with the add key or M; F7; Alt+R; F9; Enter; Up and Down
// over the suggestions) and serves them there, before any shortcut of the page; it walks the
// focus between the cells and out of the grid, keeps the suggestion list and the notice that
// offers a new master, and lays out the parts both tables have. The grids build their own cells
// and apply their own rules through the hooks below. In view mode nothing is claimed or bound.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <vector>

#include "widgets/fields/text_field_key_pass.h"

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class FigureNoteRoom;
class GridSuggestionList;

class EntryGrid : public QWidget, public KeyClaimer {
    Q_OBJECT
  public:
    static constexpr int kCells = 4;

    ~EntryGrid() override;

    // The grid's keys, with the focus in one of its cells.
    bool claimsKey(const QKeyEvent& event) const override;
    bool servesKeysInField() const override { return true; }
    // Puts the cells, row by row, right after `before` in the Tab order, so that Tab goes from
    // the field above the grid through its cells to what followed `before`. The grid is made
    // after the page around it, which would put its cells at the end of the page's order.
    // REQUIRES: `before` takes the focus by Tab, in the grid's window.
    void placeInTabOrderAfter(QWidget* before);

    GridSuggestionList* suggestions() const { return suggestions_; }
    // The notice that stays until dismissed, with its action button (a new master for the row).
    QFrame* notice() const { return notice_; }
    QPushButton* noticeAction() const { return noticeAction_; }
    // Beside a cell whose figure is refused, or the message of a change the host failed on;
    // hidden while there is none.
    QLabel* figureNote() const { return figureNote_; }

  protected:
    // `addKey` adds a master with Alt or Ctrl, as F3 does; `searchCell` (1 to 4) is the cell
    // under which the suggestions show.
    EntryGrid(bool readOnly, QPointer<QWidget> nextFocus, Qt::Key addKey, int searchCell,
              QWidget* parent);

    // --- Building, in the order the grid is laid out ---
    // The table's frame: its box at the grid's left (a side panel may stand beside it), the
    // column in the box, and the table with its layout, set into the column by closeTable.
    struct TableFrame {
        QHBoxLayout* outer = nullptr;
        QWidget* box = nullptr;
        QVBoxLayout* column = nullptr;
        QWidget* table = nullptr;
        QGridLayout* grid = nullptr;
    };
    TableFrame addTableFrame();
    // The rows, each built by `buildRow(row, line)`, and the total band under them; gives the
    // band's line.
    static int addRows(QGridLayout* grid, int rowCount,
                       const std::function<void(int row, int line)>& buildRow);
    // The table into its column with the notice and the hint under it (see addNoticeAndHint),
    // and the box into the grid.
    void closeTable(const TableFrame& frame, const char* textKey, const char* actionKey,
                    const char* hintKey);
    // The grid line of a row's cells (the header is line 0); the line under it is the room of
    // the figure note.
    static int rowLine(int row) { return 2 * row + 1; }
    // The table's header band and its six titles (string-table keys), each aligned as given;
    // the seventh column is the delete button's.
    static void addHeader(QGridLayout* grid, const std::array<const char*, 6>& titleKeys,
                          const std::array<Qt::Alignment, 6>& alignments);
    // A row's background band (over the seven columns) and its number (from 1).
    static QWidget* addRowBand(QGridLayout* grid, int row, int line);
    // A cell of the row at `line`, watched by the grid (and registered by setRowCells).
    // A figure cell takes the digits and the point only, up to the figure length.
    QLineEdit* addCell(QGridLayout* grid, int line, int column, Qt::Alignment alignment,
                       bool figure);
    // The row's delete button: never focused, hidden by the grid while the row is empty.
    static QToolButton* addRemoveButton(QGridLayout* grid, int line);
    // The band under the rows that holds the totals.
    static void addTotalBand(QGridLayout* grid, int line);
    // The notice (text and action from the string table), then, except in view mode, the hint
    // line, then the stretch, into the column under the table.
    void addNoticeAndHint(QVBoxLayout* column, QWidget* box, const char* textKey,
                          const char* actionKey, const char* hintKey);
    // The side panel with its title; its body is filled by the grid.
    QFrame* addSidePanel(const QString& objectName, const char* titleKey, int width,
                         QVBoxLayout** body);
    // The figure note (named `noteName`) in its room of `grid`, and the suggestion list over
    // everything; last, so that they lie above the rows.
    void addOverlays(QGridLayout* grid, const QString& noteName);
    void setRowCells(int row, const std::array<QLineEdit*, kCells>& cells);
    // Shows the state's texts in the row's cells; only a changed text is set, so an edited cell
    // keeps its cursor.
    void syncCells(int row, const std::array<QString, kCells>& texts);

    // --- The focus walk ---
    QLineEdit* cellAt(int row, int cell) const;
    int focusedCellOf(int row) const;
    // Focuses a cell with its text selected, so that typing replaces it as in a spreadsheet.
    void focusCellAt(int row, int cell);
    // Focuses the next focus when it is on this window, else takes the focus from what has it.
    void leaveGrid();
    // Shows the entries under the search cell of `row` (none: hides the list).
    void showSuggestions(int row, const QStringList& entries);
    // The highlighted suggestion, the first when none is.
    int highlightedSuggestion() const;
    void showNotice(int row);
    // What Enter in the search cell came to (the states' answers, in this order): the cell was
    // blank and the focus leaves the grid; the row already held the master, the focus goes on
    // to `nextCell`; a suggestion was picked; nothing matches and the notice offers a new one.
    enum class SearchEnter { leaveGrid, toNext, picked, notFound };
    void searchCellEntered(int row, SearchEnter outcome, int nextCell);
    // A state's answer to Enter in the search cell, its enumerators in SearchEnter's order.
    template <typename Submit>
    static SearchEnter searchEnterOf(Submit outcome) {
        static_assert(static_cast<int>(Submit::leaveGrid) == 0 &&
                      static_cast<int>(Submit::picked) == 2 &&
                      static_cast<int>(Submit::notFound) == 3);
        return static_cast<SearchEnter>(outcome);
    }
    // The row band's colour: the active row highlighted (not in view mode), every second shaded.
    void paintRowBand(QWidget* band, int row, bool active) const;
    // One turn of the event loop: the host has drawn what its callback changed.
    static QCoro::Task<> nextFrame();

    bool readOnly() const { return readOnly_; }
    FigureNoteRoom* figureRoom() const { return figureRoom_; }

    // --- What each grid does, on its own rows ---
    // The row in use (the active row, brought into the rows).
    virtual int rowInUse() const = 0;
    // A cell of `row` took the focus.
    virtual void cellFocused(int row, int cell) = 0;
    virtual void addNew(int row) = 0;
    virtual void modify(int row) = 0;
    virtual bool deleteRowAt(int row) = 0;
    virtual bool repeatInto(int row, int cell) = 0;
    // A master was picked into the row: the focus moves on.
    virtual void picked(int row) = 0;
    // The suggestion at `index` was clicked for `row`; false when it is no longer offered.
    virtual bool pickSuggestion(int row, int index) = 0;
    // Enter in the cell; true when served.
    virtual bool enterIn(int row, int cell) = 0;
    // Serves a claimed key; a grid that guards its calls wraps this.
    virtual bool serveKey(int row, int cell, QKeyEvent* key);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool takesKey(const QKeyEvent* key, int cell) const;

    const bool readOnly_;
    const QPointer<QWidget> nextFocus_;
    const Qt::Key addKey_;
    const int searchCell_;
    std::vector<std::array<QLineEdit*, kCells>> cells_;
    GridSuggestionList* suggestions_ = nullptr;
    QFrame* notice_ = nullptr;
    QPushButton* noticeAction_ = nullptr;
    QLabel* figureNote_ = nullptr;
    FigureNoteRoom* figureRoom_ = nullptr;
    int noticeRow_ = 0;
    int suggestionRow_ = -1;
};

}  // namespace orvanta
