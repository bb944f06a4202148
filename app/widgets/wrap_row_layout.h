#pragma once
// Cards of one fixed width in rows: as many side by side as the width holds, the rest wrapped
// below, with the same gap across and down. Its height follows the width, so a scroll area
// around it grows as the cards wrap.
#include <QtCore/QList>
#include <QtWidgets/QLayout>

namespace orvanta {

class WrapRowLayout final : public QLayout {
  public:
    WrapRowLayout(int itemWidth, int gap, QWidget* parent = nullptr);
    ~WrapRowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // How many cards stand in one row at `width` (at least one).
    int columnsFor(int width) const;

  private:
    int arrange(const QRect& rect, bool apply) const;

    int itemWidth_;
    int gap_;
    QList<QLayoutItem*> items_;
};

}  // namespace orvanta
