/*
 * Flattens the grouped vouchers of a VoucherListState into rows for a list view and paints them.
 * reset lays out one heading row per group followed by its entries; data, flags and voucherIdAt
 * then tell the two kinds apart by the row's entry number. The delegate sees only the model's
 * roles, and headingRole decides whether it draws a heading or a card. The model copies the groups
 * but reads the entries from the state itself, so a changed state needs another reset before its
 * rows are read.
 */
#include "vouchers/common/list/voucher_list_model.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "theme/app_colors.h"
#include "theme/app_theme.h"

namespace orvanta {

void VoucherListModel::reset(const VoucherListState& state, AppLanguage language) {
    // Groups and rows are replaced between the begin and end calls, so an attached view drops its
    // old indexes and never reads a half-built list.
    beginResetModel();
    state_ = &state;
    groups_ = state.groups(language);
    rows_.clear();
    // One row per heading plus one per entry: groups of 3 and 1 entries make 6 rows, with headings
    // at 0 and 4.
    size_t count = groups_.size();
    for (const auto& g : groups_) count += g.entries.size();
    rows_.reserve(count);
    for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
        rows_.push_back({g, -1});
        // `e` is a position in the state's entries(), not within the group.
        for (int e : groups_[static_cast<size_t>(g)].entries) rows_.push_back({g, e});
    }
    endResetModel();
}

int VoucherListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a row has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

qint64 VoucherListModel::voucherIdAt(int row) const {
    // Row -1, which an invalid index gives, ends here too, so callers may pass the current row
    // unchecked.
    if (row < 0 || row >= rowCount() || rows_[static_cast<size_t>(row)].entry < 0) return -1;
    return state_->entries()[static_cast<size_t>(rows_[static_cast<size_t>(row)].entry)].id;
}

QVariant VoucherListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !state_) return {};
    const Row& r = rows_[static_cast<size_t>(index.row())];
    // A heading has no entry behind it, so this branch must return before entries() is indexed
    // with -1.
    if (r.entry < 0) {
        if (role == headingRole) return true;
        if (role == Qt::DisplayRole) return groups_[static_cast<size_t>(r.group)].heading;
        return {};
    }
    const VoucherListEntry& e = state_->entries()[static_cast<size_t>(r.entry)];
    switch (role) {
        case headingRole:
            return false;
        case Qt::DisplayRole:
            return e.voucherNo;
        case idRole:
            return e.id;
        case partyRole:
            return e.partyName;
        case dateRole:
            return e.voucherDate;
        case amountRole:
            return VoucherListState::amountText(e.amount);
        default:
            return {};
    }
}

Qt::ItemFlags VoucherListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    // Headings are not stops of the arrow keys.
    if (rows_[static_cast<size_t>(index.row())].entry < 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void VoucherListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The view uses one painter for its items, so both ways out of this method must restore it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    QFont font = option.font;
    if (index.data(VoucherListModel::headingRole).toBool()) {
        font.setBold(true);
        font = scaledFont(font, 1.15);
        painter->setFont(font);
        // The accent is the voucher type's bar colour; a light one is darkened to read.
        painter->setPen(AppColors::readableOn(accent_, option.palette.color(QPalette::Base)));
        // Set at the bottom of the row, 8 pixels up, so the heading stands close to the entries
        // below it.
        painter->drawText(r.adjusted(16, 0, -16, -8), Qt::AlignLeft | Qt::AlignBottom,
                          index.data().toString());
        painter->restore();
        return;
    }
    const QRect card = r.adjusted(12, 3, -12, -3);
    const bool selected = option.state & QStyle::State_Selected;
    // The card the keys are on, while the list has the focus, wears the focus ring.
    const bool focused = option.state & QStyle::State_HasFocus;
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 8, 8);
    // Filled before the outline is drawn, so the fill does not cover the inner half of the border.
    painter->fillPath(path, selected ? QColor(0xE6, 0xEF, 0xFB) : QColor(Qt::white));
    if (focused)
        painter->setPen(QPen(AppColors::color(AppColors::focusRing), 2));
    else
        painter->setPen(selected ? accent_ : QColor(0xCB, 0xD5, 0xE1));
    painter->drawPath(path);

    const QRect text = card.adjusted(14, 6, -14, -6);
    const QString amount = index.data(VoucherListModel::amountRole).toString();
    QFont bold = font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(QColor(0x0F, 0x29, 0x42));
    // Measured in the bold font the amount is drawn in, plus 8 pixels of space; the texts at the
    // left get what remains.
    const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount) + 8;
    painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, amount);
    const QRect left = text.adjusted(0, 0, -amountWidth, 0);
    const int line = left.height() / 3;
    painter->drawText(QRect(left.x(), left.y(), left.width(), line),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    painter->setFont(font);
    painter->setPen(QColor(0x47, 0x55, 0x69));
    // The metrics must be those of the font now set on the painter, or the shortened party name
    // would not fit its width.
    const QFontMetrics fm(font);
    painter->drawText(QRect(left.x(), left.y() + line, left.width(), line),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(index.data(VoucherListModel::partyRole).toString(),
                                    Qt::ElideRight, left.width()));
    painter->drawText(QRect(left.x(), left.y() + 2 * line, left.width(), line),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(VoucherListModel::dateRole).toString());
    painter->restore();
}

QSize VoucherListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {200, kRowHeight};
}

}  // namespace orvanta
