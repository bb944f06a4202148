#pragma once
// The rows and rules of the keyboard item grid of the bill screens, without any widget: the
// texts of every cell, the picked item of every row, the active row, finding and suggesting
// items, picking, filling, deleting, repeating and the totals. After every change that counts
// it hands the complete lines to the host through the report callback; the host computes taxes
// and totals from them.
//
// An item master row is a row of `items` as the host loaded it: "item_name", "hsn_code",
// "gst_rate", "unit", "selling_price" and "purchase_price", read leniently (missing texts are
// empty, numbers may come as text, anything unreadable is 0).
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "models/desktop_item_line.h"

namespace orvanta {

class DesktopItemGridState {
  public:
    using ItemRow = QVariantMap;
    using Report = std::function<void(const std::vector<DesktopItemLine>&)>;

    // At least this many rows; more when the initial lines are more, so none is dropped.
    static constexpr int kMinRows = 10;
    static constexpr int kMaxSuggestions = 8;

    enum class Cell { none, item, quantity, unit, rate };
    // Whether a row's figures are within what a bill takes (utils/figure_limits.h): a quantity
    // or rate beyond its limit, or a product of the two beyond the amount limit, is refused.
    enum class Figure { fits, quantityTooLarge, rateTooLarge, amountTooLarge };

    struct Row {
        QString itemText;
        QString qtyText;
        QString unitText;
        QString rateText;
        std::optional<ItemRow> master;  // the picked item; a row without it never counts
        QString hsn;
        double gstRate = 0.0;
        QString description;

        // The cell's text trimmed as a decimal number; 0 when it does not read as one.
        double qtyValue() const;
        double rateValue() const;
        Figure figure() const;
        // An item, a quantity above 0 and a rate above 0, their figures within the limits.
        bool isComplete() const;
        bool isEmpty() const;     // item, quantity and rate blank (the unit does not count)
        void clear();
    };

    DesktopItemGridState(std::vector<ItemRow> masterItems, QStringList priceKeys,
                         const std::vector<DesktopItemLine>& initialLines, Report onChanged);

    // The host's refreshed item list (after it created or changed an item).
    void setMasterItems(std::vector<ItemRow> masterItems) { masterItems_ = std::move(masterItems); }
    const std::vector<ItemRow>& masterItems() const { return masterItems_; }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const Row& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    // The row whose cell last took the focus; activeRowClamped() brings it into the rows.
    int activeRow() const { return activeRow_; }
    int activeRowClamped() const;
    void setActiveRow(int index) { activeRow_ = index; }

    // True when an initial line was not fixed: the host then gets one report after the grid is
    // first shown, with the lines as filled from the item master.
    bool needsFirstReport() const { return needsFirstReport_; }

    // Whole numbers without decimals (5), others in their shortest exact form (2.5, 0.125).
    static QString num(double value);
    // Reads a number the way the cells do: trimmed decimal text, 0 when unreadable.
    static double readNumber(const QString& text);

    // The first master row whose name equals `name` trimmed, in any case; none for an empty name.
    std::optional<ItemRow> findItem(const QString& name) const;
    // Up to eight master rows, in list order, whose name contains the trimmed text in any case.
    std::vector<ItemRow> matches(const QString& text) const;
    // What the item cell of the row offers now: nothing while its text is exactly the picked
    // item's name.
    std::vector<ItemRow> suggestionsFor(int row) const;

    // Cell edits. An item text that differs from the picked item's name drops the item and
    // reports; quantity and rate changes report; a unit change alone reports nothing.
    void setItemText(int row, const QString& text);
    void setQuantityText(int row, const QString& text);
    void setUnitText(int row, const QString& text);
    void setRateText(int row, const QString& text);

    enum class ItemSubmit { leaveGrid, toQuantity, picked, notFound };
    // Enter in the item cell; `highlighted` is the suggestion the arrow keys reached.
    ItemSubmit submitItem(int row, int highlighted = 0);
    // Takes the item into the row: its name, code and rate; the unit and the rate are refilled
    // when the item changed or they are blank (the rate from the first price key above 0); the
    // quantity is never touched. Reports.
    void pickItem(int row, const ItemRow& item);
    // Enter in the unit cell: a unit code stays, else the item's own unit when it is a code,
    // else "PCS". Reports.
    void normalizeUnit(int row);

    enum class RateSubmit { toItem, toQuantity, stay, nextRow, leaveGrid };
    RateSubmit submitRate(int row) const;

    // Moves every row below up by one and clears the last; false (and nothing changes) for an
    // empty row. Reports.
    bool deleteRow(int row);
    // Repeats into `row` the focused cell of the row above: the item is picked, a quantity,
    // unit or rate text copied. False when nothing changed.
    bool repeatAbove(int row, Cell focused);

    // The name to propose for a new item: the typed text when the row has no item, else empty.
    QString proposedNewName(int row) const;
    // A new item named `name` was saved: picks it into `row`, or into the first empty row when
    // `row` already has an item (`row` again when none is empty). The row picked into, or
    // nothing when the name is not in the item list.
    std::optional<int> placeAddedItem(int row, const QString& name);
    // A changed item came back as `name`: the row takes it (name, code, rate; unit, quantity and
    // rate stay) and reports. False when the name is not in the list.
    bool applyModifiedItem(int row, const QString& name);
    // The description dialog closed with `text`: the row keeps it trimmed and reports.
    void setDescription(int row, const QString& text);

    // Quantity x rate with two decimals for a complete row, else blank.
    QString amountText(int row) const;
    // Sum of the complete rows' quantities by num(), blank when not above 0.
    QString quantityTotalText() const;
    // Sum of quantity x rate over the complete rows, always two decimals.
    QString amountTotalText() const;

    // The complete rows, top to bottom, as the host receives them.
    std::vector<DesktopItemLine> lines() const;
    // Sends lines() to the host.
    void notify();

  private:
    Row& at(int row) { return rows_.at(static_cast<size_t>(row)); }
    bool valid(int row) const { return row >= 0 && row < rowCount(); }

    std::vector<ItemRow> masterItems_;
    QStringList priceKeys_;
    Report onChanged_;
    std::vector<Row> rows_;
    int activeRow_ = 0;
    bool needsFirstReport_ = false;
};

}  // namespace orvanta
