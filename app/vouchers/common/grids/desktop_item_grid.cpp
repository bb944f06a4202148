/*
 * Draws an item table with line edits over a DesktopItemGridState, which holds the texts, picks
 * and totals. Edits and keys go into the state; its report callback redraws rows, totals, side
 * panel and note from the state, then hands the lines to the host. The base EntryGrid calls back
 * into the overrides here for focus, Enter, picking, repeating and deleting. Adding, modifying and
 * describing an item are coroutines that wait on the host or a dialog, so they check that the grid
 * still exists before touching it again.
 */
#include "vouchers/common/grids/desktop_item_grid.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "language/app_strings.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/grids/grid_suggestion_list.h"
#include "widgets/fields/figure_note_room.h"
#include "widgets/pages/figure_guard.h"

namespace orvanta {

namespace {

// A missing key and a null value both give an empty string, so callers need no check of their own.
QString textOf(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

// The widgets of one row, filled by buildRow. The struct holds plain pointers and deletes nothing;
// a row's place in rows_ is its row index in the state.
struct DesktopItemGrid::RowWidgets {
    QWidget* band = nullptr;  // the row's background (active row, shading)
    QLineEdit* item = nullptr;
    QLineEdit* qty = nullptr;
    QLineEdit* unit = nullptr;
    QLineEdit* rate = nullptr;
    QLabel* amount = nullptr;
    QToolButton* remove = nullptr;
};

// The base takes its values from options before the move into options_, and state_ is built from
// options_, so the member order in the class matters. The report callback captures this and
// touches widgets that do not exist yet at that point; it must not run before the constructor body
// has built them.
DesktopItemGrid::DesktopItemGrid(Options options, QWidget* parent)
    : EntryGrid(options.readOnly, options.nextFocus, Qt::Key_F2,
                static_cast<int>(DesktopItemGridState::Cell::item), parent),
      options_(std::move(options)),
      state_(options_.masterItems, options_.priceKeys, options_.initialLines,
             [this](const std::vector<DesktopItemLine>& lines) {
                 // Redrawing comes before the host is told, so the cells already show the new
                 // state if the host throws.
                 refresh();
                 // The cells refuse figures beyond the limits; should the host still fail on
                 // one, the bill stays as typed and says so beside the grid.
                 try {
                     if (options_.onChanged) options_.onChanged(lines);
                     // The host's quantity note reads the lines it has just taken.
                     if (options_.quantityNote) refreshFigureNote();
                 } catch (const std::exception& e) {
                     qDebug().noquote() << QStringLiteral("Item grid: ") + messageOf(e);
                     showFigureNote(state_.activeRowClamped(), Cell::quantity, messageOf(e));
                 }
             }) {
    setObjectName(QStringLiteral("desktopItemGrid"));
    const TableFrame frame = addTableFrame();
    QWidget* table = frame.table;
    QGridLayout* grid = frame.grid;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    addHeader(grid,
              {"dsk_grid_sn", "dsk_grid_item", "dsk_grid_qty", "dsk_grid_unit", "dsk_grid_price",
               "dsk_grid_amount"},
              {left, left, right, left, right, right});
    // Sized once before any row is built, because buildRow takes a reference into the vector.
    // refresh indexes it without a bounds check up to state_.rowCount(), so the two counts must
    // stay equal.
    rows_.resize(static_cast<size_t>(state_.rowCount()));
    const int totalLine = addRows(grid, state_.rowCount(),
                                  [this, grid](int row, int line) { buildRow(row, grid, line); });
    qtyTotal_ = new QLabel(table);
    amountTotal_ = new QLabel(table);
    for (QLabel* l : {qtyTotal_, amountTotal_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    }
    // Columns 2 and 5 put the totals under the quantity and amount headers; the same numbers are
    // used in buildRow.
    grid->addWidget(qtyTotal_, totalLine, 2);
    grid->addWidget(amountTotal_, totalLine, 5);
    grid->setColumnStretch(1, 5);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(5, 1);
    grid->setColumnMinimumWidth(0, 36);
    closeTable(frame, "dsk_pick_item_from_list", "dsk_add_new_item", "dsk_grid_item_hint");

    side_ = addSidePanel(QStringLiteral("itemInfoPanel"), "dsk_item_info", 220, &sideBody_);
    frame.outer->addWidget(side_, 0, Qt::AlignTop);
    addOverlays(grid, QStringLiteral("gridFigureNote"));

    // The first draw has to wait until cells, total labels and side body exist, since refresh
    // writes to all of them.
    refresh();
    // The first report is put off to the next turn of the event loop, so the host is not called
    // while it is still constructing the grid. With this as the context object, the call is
    // dropped if the grid is destroyed before then.
    if (state_.needsFirstReport()) {
        QTimer::singleShot(0, this, [this] { state_.notify(); });
    }
}

// Defined here because destroying the vector of RowWidgets needs the complete struct, which the
// header only declares.
DesktopItemGrid::~DesktopItemGrid() = default;

void DesktopItemGrid::buildRow(int r, QGridLayout* grid, int line) {
    RowWidgets& w = rows_[static_cast<size_t>(r)];
    w.band = addRowBand(grid, r, line);
    w.item = addCell(grid, line, 1, Qt::AlignLeft, false);
    w.qty = addCell(grid, line, 2, Qt::AlignRight, true);
    w.unit = addCell(grid, line, 3, Qt::AlignLeft, false);
    w.rate = addCell(grid, line, 4, Qt::AlignRight, true);
    // The order item, quantity, unit, rate is the one in which syncRow passes its texts; change
    // both together.
    setRowCells(r, {w.item, w.qty, w.unit, w.rate});
    const QString n = QString::number(r);
    w.item->setObjectName(QStringLiteral("gridItem") + n);
    w.qty->setObjectName(QStringLiteral("gridQty") + n);
    w.unit->setObjectName(QStringLiteral("gridUnit") + n);
    w.rate->setObjectName(QStringLiteral("gridRate") + n);
    w.amount = new QLabel(grid->parentWidget());
    w.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.amount->setStyleSheet(QStringLiteral("padding-right: 4px;"));
    grid->addWidget(w.amount, line, 5);
    w.remove = addRemoveButton(grid, line);
    connect(w.remove, &QToolButton::clicked, this, [this, r] { state_.deleteRow(r); });
    // In view mode no edit handler is connected. The remove button is connected above this line,
    // but syncRow keeps it hidden there.
    if (options_.readOnly) return;
    // textEdited fires for typing only, not for setText, so the redraw that writes texts back into
    // the cells does not come round to these handlers again.
    connect(w.item, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        notice()->hide();
        state_.setItemText(r, t);
        refreshSuggestions(r);
        refresh();
    });
    // Quantity and rate edits have no refresh of their own, unlike item and unit; they are redrawn
    // through the state's report.
    connect(w.qty, &QLineEdit::textEdited, this,
            [this, r](const QString& t) { state_.setQuantityText(r, t); });
    connect(w.unit, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        state_.setUnitText(r, t);
        refresh();
    });
    connect(w.rate, &QLineEdit::textEdited, this,
            [this, r](const QString& t) { state_.setRateText(r, t); });
}

QLineEdit* DesktopItemGrid::cell(int row, Cell c) const {
    return cellAt(row, static_cast<int>(c));
}

// Throws std::out_of_range for a row outside the grid.
QLabel* DesktopItemGrid::amountLabel(int row) const {
    return rows_.at(static_cast<size_t>(row)).amount;
}

void DesktopItemGrid::setMasterItems(std::vector<QVariantMap> items) {
    // The copy must come before the move; the other way round, options_ would take a moved-from
    // list.
    options_.masterItems = items;
    state_.setMasterItems(std::move(items));
}

void DesktopItemGrid::syncRow(int r) {
    const auto& row = state_.row(r);
    RowWidgets& w = rows_[static_cast<size_t>(r)];
    syncCells(r, {row.itemText, row.qtyText, row.unitText, row.rateText});
    w.amount->setText(state_.amountText(r));
    w.remove->setVisible(!options_.readOnly && !row.isEmpty());
    paintRowBand(w.band, r, r == state_.activeRowClamped());
}

void DesktopItemGrid::refresh() {
    for (int r = 0; r < state_.rowCount(); ++r) syncRow(r);
    qtyTotal_->setText(state_.quantityTotalText());
    amountTotal_->setText(state_.amountTotalText());
    refreshSide();
    refreshFigureNote();
}

// Shows at most one note. With the active row 2 fitting and rows 0 and 4 refused, the note stands
// at row 0; if row 2 is refused too, it wins. The host's quantity note gets its turn only when no
// row has a refused figure.
void DesktopItemGrid::refreshFigureNote() {
    using Figure = DesktopItemGridState::Figure;
    // The row in use first, else the first row with a refused figure.
    int row = state_.activeRowClamped();
    if (state_.row(row).figure() == Figure::fits) {
        row = -1;
        for (int r = 0; r < state_.rowCount() && row < 0; ++r)
            if (state_.row(r).figure() != Figure::fits) row = r;
    }
    if (row < 0) {
        // Every figure fits: the first complete row whose quantity the host refuses.
        for (int r = 0; r < state_.rowCount() && options_.quantityNote; ++r) {
            if (!state_.row(r).isComplete()) continue;
            const QString text = options_.quantityNote(state_.row(r).itemText.trimmed());
            if (text.isEmpty()) continue;
            showFigureNote(r, Cell::quantity, text);
            return;
        }
        figureRoom()->hideNote();
        return;
    }
    const auto note = [this, row](Cell c, const char* key, double max) {
        const QString limit = money::formatIndian(max, 0);
        showFigureNote(row, c,
                       AppStrings::template_(QString::fromLatin1(key),
                                             {{QStringLiteral("max"), limit}}));
    };
    switch (state_.row(row).figure()) {
        case Figure::quantityTooLarge:
            note(Cell::quantity, "dsk_grid_qty_too_large_template", figure_limits::kQuantityLimit);
            break;
        case Figure::rateTooLarge:
            note(Cell::rate, "dsk_grid_rate_too_large_template", figure_limits::kAmountLimit);
            break;
        // The amount is a label, not a cell to type in, so a product beyond the limit is noted at
        // the rate.
        case Figure::amountTooLarge:
            note(Cell::rate, "dsk_grid_amount_too_large_template", figure_limits::kAmountLimit);
            break;
        // Not reached, as the row was chosen for a figure that does not fit; it completes the
        // switch.
        case Figure::fits:
            break;
    }
}

void DesktopItemGrid::showFigureNote(int row, Cell c, const QString& text) {
    QLineEdit* at = cell(row, c);
    if (!at) return;
    figureRoom()->showUnder(at, text);
}

// Rebuilds the panel from nothing on each refresh, and leaves it empty when the active row has no
// picked item. This also deletes the description button, so a click on it must not refresh before
// the click is over; editDescription keeps to that by changing the state only after waiting for
// its dialog.
void DesktopItemGrid::refreshSide() {
    while (QLayoutItem* item = sideBody_->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    const int r = state_.activeRowClamped();
    const auto& row = state_.row(r);
    if (!row.master) return;
    auto add = [this](const QString& text) {
        auto* l = new QLabel(text, side_);
        l->setWordWrap(true);
        sideBody_->addWidget(l);
        l->show();  // at once, not on the next turn of the event loop
    };
    if (options_.showGstInfo)
        add(uiText("dsk_tax_rate") + QStringLiteral(": ") + DesktopItemGridState::num(row.gstRate) +
            QStringLiteral("%"));
    add(uiText("dsk_hsn_sac") + QStringLiteral(": ") + row.hsn);
    if (!row.description.isEmpty()) add(row.description);
    if (options_.askDescription && !options_.readOnly) {
        auto* b = new QPushButton(uiText("dsk_item_desc_title"), side_);
        // Without focus the button leaves the cursor in the cell being edited when it is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this,
                [this] { editDescription(state_.activeRowClamped()); });
        sideBody_->addWidget(b);
        b->show();
    }
}

// The entries keep the order of suggestionsFor, because pickSuggestion turns an entry's index back
// into an item through that same list.
void DesktopItemGrid::refreshSuggestions(int r) {
    QStringList entries;
    for (const QVariantMap& m : state_.suggestionsFor(r)) {
        QString text = textOf(m, "item_name");
        if (options_.showGstInfo) {
            // A null rate is shown as 0, so an item with HSN 1006 and no rate reads "HSN: 1006 |
            // GST: 0%" on its second line.
            const QVariant gst = m.value(QStringLiteral("gst_rate"));
            text += QStringLiteral("\nHSN: ") + textOf(m, "hsn_code") + QStringLiteral(" | GST: ") +
                    (gst.isNull() ? QStringLiteral("0") : gst.toString()) + QStringLiteral("%");
        }
        entries << text;
    }
    showSuggestions(r, entries);
}

// The task is not awaited: it runs at once up to its first wait and goes on by itself. Without
// askDescription it moves the focus before this call returns.
void DesktopItemGrid::picked(int row) {
    suggestions()->hide();
    afterPick(row);
}

// Looks the list up afresh instead of keeping the one on display; an index outside it picks
// nothing and gives false.
bool DesktopItemGrid::pickSuggestion(int row, int index) {
    const auto found = state_.suggestionsFor(row);
    if (index < 0 || index >= static_cast<int>(found.size())) return false;
    state_.pickItem(row, found[static_cast<size_t>(index)]);
    return true;
}

QCoro::Task<> DesktopItemGrid::afterPick(int row) {
    QPointer<DesktopItemGrid> self(this);
    if (options_.askDescription) {
        co_await editDescription(row);
        if (!self) co_return;
    }
    focusCell(row, Cell::quantity);
}

// Moving between cells of the same row changes nothing here, so the whole grid is redrawn only
// when the row changes.
void DesktopItemGrid::cellFocused(int row, int) {
    if (state_.activeRow() != row) {
        state_.setActiveRow(row);
        refresh();
    }
}

bool DesktopItemGrid::repeatInto(int row, int cell) {
    return state_.repeatAbove(row, static_cast<Cell>(cell));
}

// Enter walks item, quantity, unit, rate, and the state decides where it goes from the item and
// rate cells. True means the key was used, which holds even when submitRate answers stay and the
// focus does not move.
bool DesktopItemGrid::enterIn(int row, int cell) {
    switch (static_cast<Cell>(cell)) {
        case Cell::item:
            searchCellEntered(row, searchEnterOf(state_.submitItem(row, highlightedSuggestion())),
                              static_cast<int>(Cell::quantity));
            return true;
        case Cell::quantity:
            focusCell(row, Cell::unit);
            return true;
        case Cell::unit:
            state_.normalizeUnit(row);
            focusCell(row, Cell::rate);
            return true;
        case Cell::rate:
            switch (state_.submitRate(row)) {
                case DesktopItemGridState::RateSubmit::toItem:
                    focusCell(row, Cell::item);
                    break;
                case DesktopItemGridState::RateSubmit::toQuantity:
                    focusCell(row, Cell::quantity);
                    break;
                case DesktopItemGridState::RateSubmit::stay:
                    break;
                case DesktopItemGridState::RateSubmit::nextRow:
                    focusCell(row + 1, Cell::item);
                    break;
                case DesktopItemGridState::RateSubmit::leaveGrid:
                    leaveGrid();
                    break;
            }
            return true;
        case Cell::none:
            break;
    }
    return false;
}

// The name that comes back is looked up in the state, so the host must have called setMasterItems
// by then. The item may land in another row than the one asked for; the pick then continues from
// that row. If it cannot be placed, the focus returns to the item cell.
QCoro::Task<> DesktopItemGrid::addNewItem(int row) {
    if (options_.readOnly || !options_.onAddItem) co_return;
    QPointer<DesktopItemGrid> self(this);
    const std::optional<QString> name = co_await options_.onAddItem(state_.proposedNewName(row));
    if (!self || !name) co_return;
    co_await nextFrame();
    if (!self) co_return;
    const std::optional<int> target = state_.placeAddedItem(row, *name);
    if (!target) {
        focusCell(row, Cell::item);
        co_return;
    }
    picked(*target);
}

// Works only on a row with a picked item and passes that item's own name, not the text in the
// cell. No name back, or a name the state cannot apply, leaves the focus alone.
QCoro::Task<> DesktopItemGrid::modifyItem(int row) {
    if (options_.readOnly || !options_.onModifyItem || !state_.row(row).master) co_return;
    QPointer<DesktopItemGrid> self(this);
    const std::optional<QString> name =
        co_await options_.onModifyItem(textOf(*state_.row(row).master, "item_name"));
    if (!self || !name) co_return;
    co_await nextFrame();
    if (!self) co_return;
    if (state_.applyModifiedItem(row, *name)) focusCell(row, Cell::item);
}

// Changes the description only when the text was confirmed by OK or Return; closing the dialog
// otherwise leaves it as it was. A confirmed empty text is still passed on.
QCoro::Task<> DesktopItemGrid::editDescription(int row) {
    QPointer<DesktopItemGrid> self(this);
    QPointer<QDialog> dialog(new QDialog(this));
    dialog->setObjectName(QStringLiteral("itemDescriptionDialog"));
    dialog->setWindowTitle(uiText("dsk_item_desc_title") + QStringLiteral(" — ") +
                           state_.row(row).itemText);
    auto* column = new QVBoxLayout(dialog);
    auto* field = new QLineEdit(state_.row(row).description, dialog);
    field->setPlaceholderText(uiText("item_note_hint"));
    field->setMinimumWidth(360);
    column->addWidget(field);
    auto* ok = new QPushButton(uiText("dsk_ok"), dialog);
    // As an auto-default button it would also be clicked by Return in the field, accepting a
    // second time beside returnPressed.
    ok->setAutoDefault(false);
    column->addWidget(ok, 0, Qt::AlignRight);
    QString text;
    bool given = false;
    // The references point to locals of the coroutine, which live on while it is suspended. Text
    // and flag are set before accept(), because that emits finished, the signal the coroutine is
    // waiting for.
    auto accept = [&, d = dialog.data()] {
        text = field->text();
        given = true;
        d->accept();
    };
    connect(ok, &QPushButton::clicked, dialog, accept);
    connect(field, &QLineEdit::returnPressed, dialog, accept);
    dialog->open();
    field->setFocus();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog is a child of the grid and may already be gone with it. It is deleted later, not
    // here, since this may still be running inside its finished signal.
    if (dialog) dialog->deleteLater();
    // Once the dialog is gone its window gives the focus back; only then may the grid move it.
    co_await nextFrame();
    if (!self || !given) co_return;
    state_.setDescription(row, text);
}

}  // namespace orvanta
