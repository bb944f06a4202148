#pragma once
// The voucher list as rows for a list view: each month heading, then its entries. Only the rows
// on screen are ever drawn, so a book of 100,000 vouchers costs what is visible.
#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>

#include <vector>

#include "vouchers/common/list/voucher_list_state.h"

namespace orvanta {

class VoucherListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role { headingRole = Qt::UserRole + 1, idRole, partyRole, dateRole, amountRole };

    explicit VoucherListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Rebuilds the rows from the state's groups. The state must outlive the model's use.
    void reset(const VoucherListState& state, AppLanguage language);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The voucher id of a row, or -1 for a heading.
    qint64 voucherIdAt(int row) const;

  private:
    struct Row {
        int group;
        int entry;  // -1: the group's heading
    };
    const VoucherListState* state_ = nullptr;
    std::vector<VoucherListState::Group> groups_;
    std::vector<Row> rows_;
};

// Draws headings in the accent colour and every voucher as a card: number, party and date at the
// left, "₹" and the amount at the right. All rows have one height, so the view never measures.
class VoucherListDelegate final : public QStyledItemDelegate {
  public:
    static constexpr int kRowHeight = 64;
    VoucherListDelegate(QColor accent, QObject* parent)
        : QStyledItemDelegate(parent), accent_(accent) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    QColor accent_;
};

}  // namespace orvanta
