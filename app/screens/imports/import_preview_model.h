#pragma once
// One tab of an import's preview: the rows of a plan's list as the filters list them, the tick
// in the first column where the list has one, and each further cell's text, alignment and
// colours as the import's screen draws them from its state. The screen tells it when its state
// changed (reload).
#include <QtCore/QAbstractTableModel>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <functional>
#include <optional>
#include <vector>

namespace orvanta {

struct ImportPreviewCell {
    ImportPreviewCell(QString text = {}, Qt::Alignment alignment = {})
        : text(std::move(text)), alignment(alignment) {}
    QString text;
    Qt::Alignment alignment;  // none: the view's own
    QColor foreground;        // invalid: the view's own
    QColor background;
};

struct ImportPreviewRow {
    std::optional<bool> tick;  // the first column's tick; nothing where the list has none
    bool tickEnabled = false;
    std::vector<ImportPreviewCell> cells;  // the columns after the tick's
};

class ImportPreviewModel final : public QAbstractTableModel {
  public:
    // What a tab lists, read from the screen's state at each call.
    struct Rows {
        std::function<int()> count;                // rows listed
        std::function<int(int)> planRow;           // the plan's row of a listed row; -1 beyond
        std::function<ImportPreviewRow(int)> row;  // of a plan's row
        std::function<QStringList()> headers;      // the columns after the tick's
        // A tick the user sets on a plan's row; empty where the list has no ticks.
        std::function<void(int, bool)> setTick;
        // A cell's text is also its tool tip (long names in narrow columns).
        bool textTips = false;
    };

    // Rows that `shown` lists (the plan's rows in list order, read at each call); the rest of
    // the tab is the caller's to fill in.
    static Rows listedBy(std::function<const std::vector<int>&()> shown);

    ImportPreviewModel(Rows rows, QObject* parent);

    // Draws the rows again from the state.
    void reload();
    // The plan's row of a listed row; -1 outside the list.
    int planRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    Rows rows_;
    int columns_;
};

}  // namespace orvanta
