#pragma once
// The keyboard item table of the bill screens: item, quantity, unit and rate per row, the
// amount, a total row, a side panel on the row in use and suggestions under the item cell. The
// rules live in DesktopItemGridState; this widget binds line edits to it and turns keys into
// its calls. With the focus inside the grid, the grid's keys (F3, Alt+F2/Ctrl+F2, Alt+M/Ctrl+M,
// F7, Alt+R, F9) win over any shortcut of the page. Nothing is bound in view mode.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "vouchers/common/desktop_item_grid_state.h"
#include "widgets/text_field_key_pass.h"

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class FigureNoteRoom;
class GridSuggestionList;

class DesktopItemGrid final : public QWidget, public KeyClaimer {
    Q_OBJECT
  public:
    // Asks the host to create (or modify) an item; gives its name after the save, or nothing.
    // The host refreshes the grid's items (setMasterItems) before the task ends.
    using ItemCallback = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    struct Options {
        std::vector<QVariantMap> masterItems;
        QStringList priceKeys;
        std::vector<DesktopItemLine> initialLines;
        DesktopItemGridState::Report onChanged;
        bool askDescription = false;
        bool readOnly = false;
        bool showGstInfo = true;
        QPointer<QWidget> nextFocus;
        ItemCallback onAddItem;
        ItemCallback onModifyItem;
    };

    explicit DesktopItemGrid(Options options, QWidget* parent = nullptr);
    ~DesktopItemGrid() override;

    void setMasterItems(std::vector<QVariantMap> items);
    // Puts the cells, row by row, right after `before` in the Tab order (a grid made after the
    // rest of its page would come last otherwise).
    void placeInTabOrderAfter(QWidget* before);
    const DesktopItemGridState& state() const { return state_; }

    // The grid's keys, with the focus in one of its cells; they are served there, before any
    // binding of the page around the grid.
    bool claimsKey(const QKeyEvent& event) const override;
    bool servesKeysInField() const override { return true; }

    QLineEdit* cell(int row, DesktopItemGridState::Cell cell) const;
    GridSuggestionList* suggestions() const { return suggestions_; }
    QLabel* quantityTotal() const { return qtyTotal_; }
    QLabel* amountTotal() const { return amountTotal_; }
    QLabel* amountLabel(int row) const;
    QWidget* sidePanel() const { return side_; }
    // The notice that stays until dismissed, with its action button.
    QFrame* notice() const { return notice_; }
    QPushButton* noticeAction() const { return noticeAction_; }
    // The note beside a cell whose figure is refused (quantity, rate or their product too
    // large); hidden while every row fits.
    QLabel* figureNote() const { return figureNote_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct RowWidgets;
    using Cell = DesktopItemGridState::Cell;

    void buildRow(int row, QGridLayout* grid, int line);
    // The grid line of a row's cells; the line under it is the refusal note's room.
    static int rowLine(int row) { return 2 * row + 1; }
    bool takesKey(const QKeyEvent* key, Cell cell) const;
    bool handleKey(int row, Cell cell, QKeyEvent* key);
    void refresh();
    void syncRow(int row);
    void refreshSuggestions(int row);
    void refreshSide();
    // Focuses a cell with its text selected, so that typing replaces it as in a spreadsheet.
    void focusCell(int row, Cell cell);
    void leaveGrid();
    void showNotice(int row);
    void refreshFigureNote();
    void showFigureNote(int row, Cell cell, const QString& text);
    Cell focusedCell(int row) const;
    void picked(int row);

    QCoro::Task<> addNewItem(int row);
    QCoro::Task<> modifyItem(int row);
    QCoro::Task<> editDescription(int row);
    QCoro::Task<> afterPick(int row);

    Options options_;
    DesktopItemGridState state_;
    std::vector<RowWidgets> rows_;
    GridSuggestionList* suggestions_ = nullptr;
    QLabel* qtyTotal_ = nullptr;
    QLabel* amountTotal_ = nullptr;
    QWidget* side_ = nullptr;
    QVBoxLayout* sideBody_ = nullptr;
    QFrame* notice_ = nullptr;
    QLabel* figureNote_ = nullptr;
    FigureNoteRoom* figureRoom_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QPushButton* noticeAction_ = nullptr;
    int noticeRow_ = 0;
    int suggestionRow_ = -1;
    bool syncing_ = false;
};

}  // namespace orvanta
