#pragma once
// The nested menu beside a section card: a heading band and one scrolling list in which the
// tree unfolds in place. Keyboard first: it takes the focus when it opens, moves a highlight
// with the arrow keys and hands an activated leaf to its owner; keys it does not use travel on
// to the owner (its parent, or the widget given to passUnusedKeysTo). It never removes itself.
#include <QtCore/QPointer>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <functional>

#include "screens/desktop/menu/flyout_model.h"

class QLabel;
class QScrollArea;

namespace orvanta {

class DesktopFlyoutMenu final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kListPadding = 6;  // free above and below the rows

    DesktopFlyoutMenu(QString title, QRgb accentColor, std::vector<MenuNodePtr> nodes,
                      std::function<void(const MenuNodePtr&)> onActivate,
                      std::function<void(bool restoreFocus)> onClose, QWidget* parent = nullptr);

    FlyoutModel& model() { return model_; }
    const FlyoutModel& model() const { return model_; }
    QString title() const { return title_; }
    // A newly built tree from the owner (the highlight stays, branches collapse).
    void setNodes(std::vector<MenuNodePtr> nodes);
    // The row list's scroll offset and viewport height.
    int scrollOffset() const;
    int viewportHeight() const;
    QScrollArea* scrollArea() const { return scroll_; }
    // Heading, padding and every row: the height the flyout wants.
    QSize sizeHint() const override;
    // Row under a point of the row list, or −1.
    int rowAt(const QPoint& listPos) const;
    QWidget* rowList() const { return list_; }
    // Clicks row `row` as the pointer would: highlight, focus back, activate.
    void tapRow(int row);
    // The keys the menu does not use go to `owner` and travel up from there, for a menu that
    // lies in a layer above its owner rather than inside it.
    void passUnusedKeysTo(QWidget* owner) { keyOwner_ = owner; }

  Q_SIGNALS:
    // The rows changed (a branch opened or closed): the owner places the flyout again.
    void rowsChanged();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    friend class FlyoutRowList;
    void refresh();
    void ensureVisible();
    void hover(int row);

    QString title_;
    QRgb accent_;
    FlyoutModel model_;
    std::function<void(const MenuNodePtr&)> onActivate_;
    std::function<void(bool)> onClose_;
    QLabel* heading_;
    QScrollArea* scroll_;
    QWidget* list_;
    QPointer<QWidget> keyOwner_;
};

}  // namespace orvanta
