#pragma once
// A stack of pages of which the top one shows: the root navigator and any navigator inside a
// screen. Pages are owned by the stack.
#include <QtWidgets/QStackedWidget>

namespace orvanta {

class NavigatorStack final : public QStackedWidget {
    Q_OBJECT
  public:
    explicit NavigatorStack(QWidget* parent = nullptr);

    // Puts `page` on top and shows it. Takes ownership.
    void push(QWidget* page);
    // Puts `page` in the place of the top page, which is removed and deleted once control returns
    // to the event loop (it may be the caller). Takes ownership.
    void pushReplacement(QWidget* page);
    // Removes and deletes the top page; false (and nothing changes) when only the first is left.
    bool pop();

    int depth() const { return count(); }
    QWidget* top() const { return currentWidget(); }

    // The nearest navigator around `widget`, or null.
    static NavigatorStack* of(const QWidget* widget);

  private:
    void showTop();
};

}  // namespace orvanta
