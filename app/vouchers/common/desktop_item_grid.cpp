/*
 * Shows bill lines as rows of item, quantity, unit and rate cells, with a side panel on the active
 * row's item; state_ holds the texts, the picked items and the totals. An edit goes to state_,
 * whose change callback redraws through refresh() and then reports the lines to the host.
 * eventFilter() keeps the active row in step with the focus and passes the grid's own keys to
 * handleKey(), where state_ answers what Enter leads to and the grid moves the focus. Adding,
 * modifying and describing an item are coroutines that resume after a dialog or the host's answer,
 * provided the grid still exists.
 */
#include "vouchers/common/desktop_item_grid.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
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
#include "vouchers/common/grid_suggestion_list.h"
#include "widgets/figure_guard.h"
#include "widgets/figure_note_room.h"

namespace orvanta {

namespace {

// A missing key gives an invalid variant, which counts as null, so absent and null values both
// read as empty text.
QString textOf(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

// Accepts Return and the number pad's Enter. The keypad modifier is ignored because Qt sets it for
// the latter; any other modifier makes it a different key.
bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// One turn of the event loop: the host has drawn what its callback changed.
QCoro::Task<> nextFrame() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

}  // namespace

// One row's widgets, owned by their Qt parents. The amount is a label and not a cell, since state_
// works it out and nobody types it.
struct DesktopItemGrid::RowWidgets {
    QWidget* band = nullptr;  // the row's background (active row, shading)
    QLabel* number = nullptr;
    QLineEdit* item = nullptr;
    QLineEdit* qty = nullptr;
    QLineEdit* unit = nullptr;
    QLineEdit* rate = nullptr;
    QLabel* amount = nullptr;
    QToolButton* remove = nullptr;
};

// Builds the whole grid once. options_ must be declared before state_ in the class, because the
// initializer of state_ reads it. The callback redraws widgets that this body creates, so state_
// must not report before the body has finished.
DesktopItemGrid::DesktopItemGrid(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      state_(options_.masterItems, options_.priceKeys, options_.initialLines,
             [this](const std::vector<DesktopItemLine>& lines) {
                 // The order counts: refresh() sets or hides the figure note by what state_ holds,
                 // so a host's failure shown before it would be wiped at once. Shown after it, the
                 // message stays until the next refresh.
                 refresh();
                 // The cells refuse figures beyond the limits; should the host still fail on
                 // one, the bill stays as typed and says so beside the grid.
                 try {
                     if (options_.onChanged) options_.onChanged(lines);
                 } catch (const std::exception& e) {
                     qDebug().noquote() << QStringLiteral("Item grid: ") + messageOf(e);
                     // The message does not say which figure failed, so it goes under the quantity
                     // of the active row.
                     showFigureNote(state_.activeRowClamped(), Cell::quantity, messageOf(e));
                 }
             }) {
    setObjectName(QStringLiteral("desktopItemGrid"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* tableBox = new QWidget(this);
    auto* tableColumn = new QVBoxLayout(tableBox);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(4);
    auto* table = new QWidget(tableBox);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    // No gap between lines, so the coloured bands of neighbouring rows touch.
    grid->setVerticalSpacing(0);
    const char* headers[] = {"dsk_grid_sn",   "dsk_grid_item",  "dsk_grid_qty",
                             "dsk_grid_unit", "dsk_grid_price", "dsk_grid_amount"};
    // Created before the labels, so it lies beneath them; later siblings are stacked on top.
    auto* headerBand = new QWidget(table);
    headerBand->setStyleSheet(QStringLiteral("background: #1A365D;"));
    grid->addWidget(headerBand, 0, 0, 1, 7);
    for (int c = 0; c < 6; ++c) {
        auto* h = new QLabel(uiText(headers[c]), table);
        h->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding: 4px;"));
        // Columns 2, 4 and 5 hold figures and are aligned right like the cells below them; column
        // 3, the unit, is text and stays left.
        h->setAlignment(c >= 2 && c != 3 ? Qt::AlignRight | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(h, 0, c);
    }
    // Sized once, before buildRow() takes references into it, and to the row count of state_,
    // since refresh() walks both with the same index.
    rows_.resize(static_cast<size_t>(state_.rowCount()));
    for (int r = 0; r < state_.rowCount(); ++r) buildRow(r, grid, rowLine(r));
    // The index after the last row gives the line below all rows, where the totals stand.
    const int totalLine = rowLine(state_.rowCount());
    auto* totalBand = new QWidget(table);
    totalBand->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    grid->addWidget(totalBand, totalLine, 0, 1, 7);
    qtyTotal_ = new QLabel(table);
    amountTotal_ = new QLabel(table);
    for (QLabel* l : {qtyTotal_, amountTotal_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    }
    grid->addWidget(qtyTotal_, totalLine, 2);
    grid->addWidget(amountTotal_, totalLine, 5);
    // The item name gets 5 of the 9 shares of spare width, and quantity, unit, rate and amount one
    // each.
    grid->setColumnStretch(1, 5);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(5, 1);
    grid->setColumnMinimumWidth(0, 36);
    tableColumn->addWidget(table);

    notice_ = new QFrame(tableBox);
    notice_->setObjectName(QStringLiteral("gridNotice"));
    notice_->setStyleSheet(
        QStringLiteral("#gridNotice { background: #FEF3C7; border: 1px solid #D97706; }"));
    auto* noticeRow = new QHBoxLayout(notice_);
    noticeText_ = new QLabel(uiText("dsk_pick_item_from_list"), notice_);
    noticeRow->addWidget(noticeText_, 1);
    noticeAction_ = new QPushButton(uiText("dsk_add_new_item"), notice_);
    // The button takes no focus, so the cell in use keeps it until the add step moves it.
    noticeAction_->setFocusPolicy(Qt::NoFocus);
    noticeRow->addWidget(noticeAction_);
    auto* dismiss = new QToolButton(notice_);
    dismiss->setText(QStringLiteral("✕"));
    dismiss->setFocusPolicy(Qt::NoFocus);
    noticeRow->addWidget(dismiss);
    connect(dismiss, &QToolButton::clicked, notice_, &QWidget::hide);
    // The row comes from noticeRow_, not from the active row, because the notice may still be open
    // after the user has moved on.
    connect(noticeAction_, &QPushButton::clicked, this, [this] {
        notice_->hide();
        addNewItem(noticeRow_);
    });
    notice_->hide();
    tableColumn->addWidget(notice_);
    if (!options_.readOnly) {
        auto* hint = new QLabel(uiText("dsk_grid_item_hint"), tableBox);
        hint->setStyleSheet(QStringLiteral("color: #475569;"));
        tableColumn->addWidget(hint);
    }
    tableColumn->addStretch(1);
    outer->addWidget(tableBox, 1);

    // Built in all cases, so refreshSide() can use sideBody_ without testing it.
    side_ = new QFrame(this);
    side_->setObjectName(QStringLiteral("itemInfoPanel"));
    side_->setStyleSheet(
        QStringLiteral("#itemInfoPanel { background: #EEF4FC; border: 1px solid #CBD5E1; }"));
    side_->setFixedWidth(220);
    auto* sideColumn = new QVBoxLayout(side_);
    auto* sideTitle = new QLabel(uiText("dsk_item_info"), side_);
    sideTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    sideColumn->addWidget(sideTitle);
    sideBody_ = new QVBoxLayout();
    sideColumn->addLayout(sideBody_);
    sideColumn->addStretch(1);
    outer->addWidget(side_, 0, Qt::AlignTop);

    // Under a cell whose figure is refused, in a room of its own between the rows.
    figureNote_ = new QLabel(this);
    figureNote_->setObjectName(QStringLiteral("gridFigureNote"));
    figureNote_->setStyleSheet(QStringLiteral(
        "#gridFigureNote { background: #FEE2E2; color: #991B1B; border: 1px solid #DC2626; "
        "padding: 3px 6px; }"));
    figureNote_->setWordWrap(true);
    figureNote_->setMaximumWidth(360);
    figureNote_->hide();
    figureRoom_ = new FigureNoteRoom(grid, figureNote_);

    suggestions_ = new GridSuggestionList(this);
    // Finds the clicked entry by repeating the search for the row the list was opened for. The
    // positions agree because refreshSuggestions() adds entries in the order of the same search; a
    // position beyond the new result is ignored.
    connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = suggestionRow_;
        const auto found = state_.suggestionsFor(row);
        const int i = suggestions_->row(item);
        if (i < 0 || i >= static_cast<int>(found.size())) return;
        state_.pickItem(row, found[static_cast<size_t>(i)]);
        picked(row);
    });

    refresh();
    // Sent from the event loop rather than from here, so the host hears it after the constructor
    // has returned and it can hold a pointer to the grid. With the grid as context, the timer is
    // dropped if the grid goes first.
    if (state_.needsFirstReport()) {
        QTimer::singleShot(0, this, [this] { state_.notify(); });
    }
}

// Stands in this file because rows_ can be destroyed only where RowWidgets is a complete type.
DesktopItemGrid::~DesktopItemGrid() = default;

// Makes and connects the widgets of row r. Each handler captures r, so a cell keeps its row number
// for good, and lines that move in state_ show up as new texts through syncRow().
void DesktopItemGrid::buildRow(int r, QGridLayout* grid, int line) {
    RowWidgets& w = rows_[static_cast<size_t>(r)];
    QWidget* parent = grid->parentWidget();
    w.band = new QWidget(parent);
    grid->addWidget(w.band, line, 0, 1, 7);
    w.number = new QLabel(QString::number(r + 1), parent);
    w.number->setAlignment(Qt::AlignCenter);
    grid->addWidget(w.number, line, 0);
    // Makes one text cell and puts it under the event filter, without which it would get no grid
    // keys and no active row. Numeric cells also get a validator and a length cap.
    auto edit = [&](int column, Qt::Alignment align, bool numeric) {
        auto* e = new QLineEdit(parent);
        e->setAlignment(align);
        e->setReadOnly(options_.readOnly);
        if (numeric) {
            // The pattern admits digits and dots only, which keeps out signs and letters. "1..2"
            // still passes, so the text need not be a number.
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
            e->setMaxLength(figure_limits::kMaxLength);
        }
        if (options_.readOnly) e->setFrame(false);
        grid->addWidget(e, line, column);
        e->installEventFilter(this);
        return e;
    };
    w.item = edit(1, Qt::AlignLeft, false);
    w.qty = edit(2, Qt::AlignRight, true);
    w.unit = edit(3, Qt::AlignLeft, false);
    w.rate = edit(4, Qt::AlignRight, true);
    // The names count rows from 0: "gridQty0" is the quantity in the row numbered 1 on screen.
    const QString n = QString::number(r);
    w.item->setObjectName(QStringLiteral("gridItem") + n);
    w.qty->setObjectName(QStringLiteral("gridQty") + n);
    w.unit->setObjectName(QStringLiteral("gridUnit") + n);
    w.rate->setObjectName(QStringLiteral("gridRate") + n);
    w.amount = new QLabel(parent);
    w.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.amount->setStyleSheet(QStringLiteral("padding-right: 4px;"));
    grid->addWidget(w.amount, line, 5);
    w.remove = new QToolButton(parent);
    w.remove->setText(QStringLiteral("✕"));
    w.remove->setToolTip(uiText("dsk_grid_delete_line"));
    w.remove->setFocusPolicy(Qt::NoFocus);
    w.remove->setAutoRaise(true);
    w.remove->setStyleSheet(QStringLiteral("color: #DC2626;"));
    grid->addWidget(w.remove, line, 6);
    // Deletes the button's own row, which need not be the active one, as the click does not move
    // the focus.
    connect(w.remove, &QToolButton::clicked, this, [this, r] { state_.deleteRow(r); });
    if (options_.readOnly) return;
    // The text must reach state_ before the search, which is made by row number. The notice is
    // hidden first because it concerns the text before this edit.
    connect(w.item, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        notice_->hide();
        state_.setItemText(r, t);
        refreshSuggestions(r);
        refresh();
    });
    // No redraw is asked for here or for the rate: it comes from the change callback once state_
    // reports the new lines.
    connect(w.qty, &QLineEdit::textEdited, this,
            [this, r](const QString& t) { state_.setQuantityText(r, t); });
    connect(w.unit, &QLineEdit::textEdited, this, [this, r](const QString& t) {
        state_.setUnitText(r, t);
        refresh();
    });
    connect(w.rate, &QLineEdit::textEdited, this,
            [this, r](const QString& t) { state_.setRateText(r, t); });
}

// Links each cell to the next, row after row, starting from `before`. If that is null, the first
// cell is simply not linked to anything ahead of it.
void DesktopItemGrid::placeInTabOrderAfter(QWidget* before) {
    QWidget* last = before;
    for (const RowWidgets& w : rows_)
        for (QWidget* cell : {w.item, w.qty, w.unit, w.rate}) {
            if (last) QWidget::setTabOrder(last, cell);
            last = cell;
        }
}

// Null for a row outside the grid and for Cell::none, so callers can pass a row such as row + 1
// and test only the pointer.
QLineEdit* DesktopItemGrid::cell(int row, Cell c) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const RowWidgets& w = rows_[static_cast<size_t>(row)];
    switch (c) {
        case Cell::item:
            return w.item;
        case Cell::quantity:
            return w.qty;
        case Cell::unit:
            return w.unit;
        case Cell::rate:
            return w.rate;
        case Cell::none:
            break;
    }
    return nullptr;
}

// Unlike cell(), this throws std::out_of_range for a bad row; a negative row turns into a huge
// index and throws as well.
QLabel* DesktopItemGrid::amountLabel(int row) const {
    return rows_.at(static_cast<size_t>(row)).amount;
}

void DesktopItemGrid::setMasterItems(std::vector<QVariantMap> items) {
    // Copy first, then move: the other way round, options_ would receive the emptied vector.
    options_.masterItems = items;
    state_.setMasterItems(std::move(items));
}

// f is tested first because cell() can return null, which would otherwise match a missing focus
// widget.
DesktopItemGrid::Cell DesktopItemGrid::focusedCell(int row) const {
    const QWidget* f = QApplication::focusWidget();
    for (Cell c : {Cell::item, Cell::quantity, Cell::unit, Cell::rate})
        if (f && f == cell(row, c)) return c;
    return Cell::none;
}

void DesktopItemGrid::syncRow(int r) {
    const auto& row = state_.row(r);
    RowWidgets& w = rows_[static_cast<size_t>(r)];
    // Only a changed text is set, so an edited cell keeps its cursor.
    auto set = [](QLineEdit* e, const QString& t) {
        if (e->text() != t) e->setText(t);
    };
    set(w.item, row.itemText);
    set(w.qty, row.qtyText);
    set(w.unit, row.unitText);
    set(w.rate, row.rateText);
    w.amount->setText(state_.amountText(r));
    // An empty row offers nothing to delete, so its button is hidden, as are all of them on a
    // read-only grid.
    w.remove->setVisible(!options_.readOnly && !row.isEmpty());
    const bool active = !options_.readOnly && r == state_.activeRowClamped();
    w.band->setStyleSheet(active    ? QStringLiteral("background: #DBEAFE;")
                          : (r % 2) ? QStringLiteral("background: #F1F5F9;")
                                    : QStringLiteral("background: white;"));
}

// Rewrites what the user sees from state_ and changes nothing in it. The cells listen to
// textEdited, which setText() does not fire, so it can run inside the change callback without
// looping.
void DesktopItemGrid::refresh() {
    syncing_ = true;
    for (int r = 0; r < state_.rowCount(); ++r) syncRow(r);
    syncing_ = false;
    qtyTotal_->setText(state_.quantityTotalText());
    amountTotal_->setText(state_.amountTotalText());
    refreshSide();
    refreshFigureNote();
}

void DesktopItemGrid::refreshFigureNote() {
    using Figure = DesktopItemGridState::Figure;
    // The row in use first, else the first row with a refused figure.
    int row = state_.activeRowClamped();
    // If the active row fits, the search starts from the top and stops at the first refused row:
    // with rows 1 and 4 refused and row 3 active, the note stands under row 1.
    if (state_.row(row).figure() == Figure::fits) {
        row = -1;
        for (int r = 0; r < state_.rowCount() && row < 0; ++r)
            if (state_.row(r).figure() != Figure::fits) row = r;
    }
    if (row < 0) {
        figureRoom_->hideNote();
        return;
    }
    // Puts the limit, without decimals, into the translated sentence in place of its "max" field.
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
        case Figure::amountTooLarge:
            // Quantity and rate can each fit while their product does not. With a limit of Rs.
            // 1,00,00,00,00,000, quantity 3 at a rate of 50,00,00,00,000 makes 1,50,00,00,00,000.
            // The amount has no text cell, so the note goes under the rate.
            note(Cell::rate, "dsk_grid_amount_too_large_template", figure_limits::kAmountLimit);
            break;
        case Figure::fits:
            break;
    }
}

void DesktopItemGrid::showFigureNote(int row, Cell c, const QString& text) {
    QLineEdit* at = cell(row, c);
    // With no such cell the note is left as it stands.
    if (!at) return;
    figureRoom_->showUnder(at, text);
}

// Rebuilds the panel for the active row. The old content is deleted at once, so this must not run
// inside a click on the panel's own button; that click only opens a dialog, and state_ changes
// after the dialog has finished.
void DesktopItemGrid::refreshSide() {
    while (QLayoutItem* item = sideBody_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int r = state_.activeRowClamped();
    const auto& row = state_.row(r);
    // Text that was typed but not picked has no master item, and the panel then shows only its
    // title.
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
    // Offered only when the host wants descriptions and the grid can be edited. The click asks for
    // the active row at that moment and does not rely on the row drawn here.
    if (options_.askDescription && !options_.readOnly) {
        auto* b = new QPushButton(uiText("dsk_item_desc_title"), side_);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this,
                [this] { editDescription(state_.activeRowClamped()); });
        sideBody_->addWidget(b);
        b->show();
    }
}

// Fills the list for row r and remembers the row for a later click. One entry per match in search
// order, none skipped, because both the click and Enter work by position.
void DesktopItemGrid::refreshSuggestions(int r) {
    suggestionRow_ = r;
    QStringList entries;
    for (const QVariantMap& m : state_.suggestionsFor(r)) {
        QString text = textOf(m, "item_name");
        // Adds a second line to the entry: hsn_code 1006 with gst_rate 5 gives "HSN: 1006 | GST:
        // 5%". A null rate reads as 0.
        if (options_.showGstInfo) {
            const QVariant gst = m.value(QStringLiteral("gst_rate"));
            text += QStringLiteral("\nHSN: ") + textOf(m, "hsn_code") + QStringLiteral(" | GST: ") +
                    (gst.isNull() ? QStringLiteral("0") : gst.toString()) + QStringLiteral("%");
        }
        entries << text;
    }
    suggestions_->showFor(cell(r, Cell::item), entries);
}

// A cell that does not exist is ignored. Otherwise the focus change makes the row active through
// eventFilter(), and the selected text is replaced by the first key typed.
void DesktopItemGrid::focusCell(int row, Cell c) {
    if (QLineEdit* e = cell(row, c)) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    }
}

// Hands the focus to the host's next field if that is in the same window, and otherwise clears it.
// The Tab reason makes a line edit select its text, as after a real Tab.
void DesktopItemGrid::leaveGrid() {
    suggestions_->hide();
    if (options_.nextFocus && options_.nextFocus->window() == window()) {
        options_.nextFocus->setFocus(Qt::TabFocusReason);
    } else if (QWidget* f = QApplication::focusWidget()) {
        f->clearFocus();
    }
}

void DesktopItemGrid::showNotice(int row) {
    noticeRow_ = row;
    notice_->show();
}

// Closes the list and starts afterPick() without waiting for it, so a key or click handler returns
// at once even if a dialog opens.
void DesktopItemGrid::picked(int row) {
    suggestions_->hide();
    afterPick(row);
}

// The description is asked for before the focus moves, since the dialog would take the focus away
// from the quantity again.
QCoro::Task<> DesktopItemGrid::afterPick(int row) {
    QPointer<DesktopItemGrid> self(this);
    if (options_.askDescription) {
        co_await editDescription(row);
        if (!self) co_return;
    }
    focusCell(row, Cell::quantity);
}

// The grid's keys, tested with exact modifiers: F3, F7 and F9 alone, F2 and M with Alt or Ctrl, R
// with Alt only. Up and Down count only in the item cell with the list open. A key added here
// needs a branch in handleKey() and the reverse, as handleKey() sees nothing that this refuses.
bool DesktopItemGrid::takesKey(const QKeyEvent* key, Cell c) const {
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (k == Qt::Key_F3 || k == Qt::Key_F9 || k == Qt::Key_F7))
        return true;
    if ((mods == Qt::AltModifier || mods == Qt::ControlModifier) &&
        (k == Qt::Key_F2 || k == Qt::Key_M))
        return true;
    if (mods == Qt::AltModifier && k == Qt::Key_R) return true;
    if (isEnter(key)) return true;
    if (c == Cell::item && suggestions_->isVisible() && (k == Qt::Key_Up || k == Qt::Key_Down))
        return true;
    return false;
}

// Answers for code outside the grid whether a key belongs to the focused cell. False when no cell
// has the focus or the grid is read-only.
bool DesktopItemGrid::claimsKey(const QKeyEvent& event) const {
    if (options_.readOnly) return false;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        if (const Cell c = focusedCell(r); c != Cell::none) return takesKey(&event, c);
    return false;
}

bool DesktopItemGrid::eventFilter(QObject* watched, QEvent* event) {
    if (options_.readOnly) return QWidget::eventFilter(watched, event);
    int row = -1;
    Cell c = Cell::none;
    // Works out which cell the event is for by comparing pointers; the outer condition on row
    // stops the search once one is found.
    for (int r = 0; r < static_cast<int>(rows_.size()) && row < 0; ++r) {
        for (Cell k : {Cell::item, Cell::quantity, Cell::unit, Cell::rate}) {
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
            // Redraws only when the row changes, for the highlight and the side panel; stepping
            // through the cells of one row costs nothing.
            if (state_.activeRow() != row) {
                state_.setActiveRow(row);
                refresh();
            }
            if (c != Cell::item) suggestions_->hide();
            break;
        case QEvent::FocusOut:
            // A click on an entry may be what takes the focus. The list has to stay open then, or
            // the click would not reach it.
            if (c == Cell::item && !suggestions_->underMouse()) suggestions_->hide();
            break;
        case QEvent::ShortcutOverride: {
            // The grid's keys beat the page's shortcuts while the focus is inside it.
            auto* key = static_cast<QKeyEvent*>(event);
            if (takesKey(key, c)) {
                key->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A key that handleKey() declines goes on to the line edit like any other.
            if (takesKey(key, c) && handleKey(row, c, key)) return true;
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// Acts on a key that takesKey() has accepted, which is why F2 and M are not tested for Alt or Ctrl
// again. Enter works on the cell that received it; the function keys work on the active row.
bool DesktopItemGrid::handleKey(int row, Cell c, QKeyEvent* key) {
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (k == Qt::Key_Up || k == Qt::Key_Down) {
        suggestions_->move(k == Qt::Key_Up ? -1 : 1);
        return true;
    }
    const int active = state_.activeRowClamped();
    if (k == Qt::Key_F3 || k == Qt::Key_F2) {
        // The coroutine runs on by itself after this returns, so the key counts as handled
        // whatever the host answers.
        addNewItem(active);
        return true;
    }
    if (k == Qt::Key_M) {
        modifyItem(active);
        return true;
    }
    if (k == Qt::Key_F9) {
        // The focus returns to the item cell of the same position, and only if a line was deleted.
        if (state_.deleteRow(active)) focusCell(active, Cell::item);
        return true;
    }
    if (k == Qt::Key_F7 || (k == Qt::Key_R && mods == Qt::AltModifier)) {
        const Cell focused = focusedCell(active);
        // Copies the focused cell from the row above. For an item this is a pick, so the list
        // closes and the description step or the quantity follows; for the rest the cursor just
        // goes to the end.
        if (state_.repeatAbove(active, focused)) {
            if (QLineEdit* e = cell(active, focused)) e->end(false);
            if (focused == Cell::item) picked(active);
        }
        return true;
    }
    if (!isEnter(key)) return false;
    switch (c) {
        case Cell::item: {
            // No highlight gives a negative position; raising it to 0 makes Enter mean the first
            // match.
            const int highlighted = std::max(0, suggestions_->highlighted());
            switch (state_.submitItem(row, highlighted)) {
                case DesktopItemGridState::ItemSubmit::leaveGrid:
                    leaveGrid();
                    break;
                case DesktopItemGridState::ItemSubmit::toQuantity:
                    suggestions_->hide();
                    focusCell(row, Cell::quantity);
                    break;
                case DesktopItemGridState::ItemSubmit::picked:
                    picked(row);
                    break;
                case DesktopItemGridState::ItemSubmit::notFound:
                    suggestions_->hide();
                    showNotice(row);
                    break;
            }
            return true;
        }
        case Cell::quantity:
            focusCell(row, Cell::unit);
            return true;
        case Cell::unit:
            // Done on Enter and not while typing, so the text does not change under the cursor.
            state_.normalizeUnit(row);
            focusCell(row, Cell::rate);
            return true;
        case Cell::rate:
            // state_ judges the row and names the next stop: back to a cell of this row, stay, on
            // to the next row or out of the grid. The grid only moves the focus.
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

// Passes the host a proposed name and waits for the name of the item it added; no name leaves the
// row untouched. The grid is tested again after each wait.
QCoro::Task<> DesktopItemGrid::addNewItem(int row) {
    if (options_.readOnly || !options_.onAddItem) co_return;
    QPointer<DesktopItemGrid> self(this);
    const std::optional<QString> name = co_await options_.onAddItem(state_.proposedNewName(row));
    if (!self || !name) co_return;
    co_await nextFrame();
    if (!self) co_return;
    // The item may land in a row other than the one asked for, so the pick continues from the row
    // returned. Without one, the user is put back in the item cell.
    const std::optional<int> target = state_.placeAddedItem(row, *name);
    if (!target) {
        focusCell(row, Cell::item);
        co_return;
    }
    picked(*target);
}

// Works only on a row with a picked master item. The host gets the name from the master row, not
// the text in the cell.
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

// Opens a small dialog on the row's description and stores the text only if it was confirmed;
// closing it in another way leaves `given` false.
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
    // Enter in the field already confirms through returnPressed. As an auto-default button, OK
    // would be clicked by the same key and confirm twice.
    ok->setAutoDefault(false);
    column->addWidget(ok, 0, Qt::AlignRight);
    QString text;
    bool given = false;
    // Captures text, given and field by reference. They live in the coroutine's frame, which lasts
    // while it waits for the dialog; the dialog pointer itself is copied.
    auto accept = [&, d = dialog.data()] {
        text = field->text();
        given = true;
        d->accept();
    };
    connect(ok, &QPushButton::clicked, dialog, accept);
    connect(field, &QLineEdit::returnPressed, dialog, accept);
    // open() returns at once and blocks only this window, so the wait happens at the co_await
    // below without a nested event loop.
    dialog->open();
    field->setFocus();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog is a child of the grid and would otherwise stay until the grid is destroyed. The
    // QPointer is null if it has gone already.
    if (dialog) dialog->deleteLater();
    // Once the dialog is gone its window gives the focus back; only then may the grid move it.
    co_await nextFrame();
    if (!self || !given) co_return;
    state_.setDescription(row, text);
}

}  // namespace orvanta
