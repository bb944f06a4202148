#pragma once
// The keyboard item table of the bill screens: item, quantity, unit and rate per row, the
// amount, a total row, a side panel on the row in use and suggestions under the item cell. The
// rules live in DesktopItemGridState; this widget binds line edits to it and turns keys into
// its calls. With the focus inside the grid, the grid's keys (F3, Alt+F2/Ctrl+F2, Alt+M/Ctrl+M,
// F7, Alt+R, F9) win over any shortcut of the page (EntryGrid). Nothing is bound in view mode.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "vouchers/common/grids/desktop_item_grid_state.h"
#include "vouchers/common/grids/entry_grid.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class DesktopItemGrid final : public EntryGrid {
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
        // The host's note beside the quantity of a row of an item (a return beyond what its
        // bill has left); empty when the quantity fits. None: no such note.
        std::function<QString(const QString& itemName)> quantityNote;
    };

    explicit DesktopItemGrid(Options options, QWidget* parent = nullptr);
    ~DesktopItemGrid() override;

    void setMasterItems(std::vector<QVariantMap> items);
    const DesktopItemGridState& state() const { return state_; }

    // The cell of a row; figureNote() stands beside a cell whose figure is refused (quantity,
    // rate or their product too large), else beside the quantity the host's quantityNote
    // refuses, and is hidden while every row fits.
    QLineEdit* cell(int row, DesktopItemGridState::Cell cell) const;
    QLabel* quantityTotal() const { return qtyTotal_; }
    QLabel* amountTotal() const { return amountTotal_; }
    QLabel* amountLabel(int row) const;
    QWidget* sidePanel() const { return side_; }

  private:
    struct RowWidgets;
    using Cell = DesktopItemGridState::Cell;

    void buildRow(int row, QGridLayout* grid, int line);
    void refresh();
    void syncRow(int row);
    void refreshSuggestions(int row);
    void refreshSide();
    void focusCell(int row, Cell cell) { focusCellAt(row, static_cast<int>(cell)); }
    void refreshFigureNote();
    void showFigureNote(int row, Cell cell, const QString& text);

    int rowInUse() const override { return state_.activeRowClamped(); }
    void cellFocused(int row, int cell) override;
    void addNew(int row) override { addNewItem(row); }
    void modify(int row) override { modifyItem(row); }
    bool deleteRowAt(int row) override { return state_.deleteRow(row); }
    bool repeatInto(int row, int cell) override;
    void picked(int row) override;
    bool pickSuggestion(int row, int index) override;
    bool enterIn(int row, int cell) override;

    QCoro::Task<> addNewItem(int row);
    QCoro::Task<> modifyItem(int row);
    QCoro::Task<> editDescription(int row);
    QCoro::Task<> afterPick(int row);

    Options options_;
    DesktopItemGridState state_;
    std::vector<RowWidgets> rows_;
    QLabel* qtyTotal_ = nullptr;
    QLabel* amountTotal_ = nullptr;
    QWidget* side_ = nullptr;
    QVBoxLayout* sideBody_ = nullptr;
};

}  // namespace orvanta
