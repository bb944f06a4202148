#pragma once
// A stack of pages of which the top one shows: the root navigator and any navigator inside a
// screen. Pages are owned by the stack. Dialogs are not pages: they never go on a stack.
//
// The keyboard focus follows the top page: a page that goes on top takes the focus in its first
// field (unless it put the focus on a control of its own already); a page that comes back on top
// gets the focus back where it was when it was covered, or in its first field when that control
// is gone. With only the first page left, a root-focus holder (when set) takes the focus.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QStackedWidget>

#include <map>

class QKeyEvent;

namespace orvanta {

// A page that may refuse to be closed by maybePop() (an unsaved entry, for instance). Pages
// that do not implement it always agree.
class PageCloseGuard {
  public:
    virtual ~PageCloseGuard() = default;
    // True when the page agrees to close now.
    virtual QCoro::Task<bool> mayClose() = 0;
};

class NavigatorStack final : public QStackedWidget {
    Q_OBJECT
  public:
    explicit NavigatorStack(QWidget* parent = nullptr);

    // Puts `page` on top and shows it. Takes ownership.
    void push(QWidget* page);
    // push(), then resumes once `page` has left the stack with the result it was popped with
    // (invalid when it was removed without one: popToFirst, a replacement, the stack's end).
    // A null page gives an invalid result at once.
    QCoro::Task<QVariant> pushAndWait(QWidget* page);
    // Builds the route `name` of the route table with `argument` and pushes it; null (and
    // nothing pushed) for a name outside the table.
    QWidget* pushNamed(const QString& name, const QVariant& argument = {});
    // pushNamed(), awaited until the page leaves; invalid at once for an unknown name. (Not a
    // coroutine itself: the page is built before anything is awaited.)
    QCoro::Task<QVariant> pushNamedAndWait(const QString& name, const QVariant& argument = {});
    // Puts `page` in the place of the top page, which is removed and deleted once control returns
    // to the event loop (it may be the caller). Takes ownership.
    void pushReplacement(QWidget* page, const QVariant& result = {});
    // The route `name` in the place of the top page; null for a name outside the table.
    QWidget* pushReplacementNamed(const QString& name, const QVariant& argument = {},
                                  const QVariant& result = {});
    // Removes and deletes the top page, which leaves with `result`; false (and nothing changes)
    // when only the first is left.
    bool pop(const QVariant& result = {});
    // Asks the top page (PageCloseGuard) and pops it when it agrees; false when it refused, when
    // only the first page is left, or when the page left meanwhile.
    QCoro::Task<bool> maybePop();
    // Removes every page above the first without asking them.
    void popToFirst();

    // With only the first page left, `holder` takes the focus (the home shell is its content
    // navigator's holder, so that its keys work on the welcome page).
    void setRootFocus(QWidget* holder) { rootFocus_ = holder; }
    // Gives the focus to `page`'s first field: the first text field in its Tab order, else its
    // first control that takes the focus by Tab. False when it has none.
    static bool focusFirstField(QWidget* page);
    // For a page whose fields show only once it has loaded: when the focus is not on one of its
    // controls (nowhere, or on the page's frame or scroll area), its first field takes it.
    static void pageLoaded(QWidget* page);

    int depth() const { return count(); }
    QWidget* top() const { return currentWidget(); }

    // The nearest navigator around `widget`, or null.
    static NavigatorStack* of(const QWidget* widget);
    // A page's Esc (no modifier, not a repeat): asks the page's navigator to pop it when there is
    // a page below it and accepts the key; false, and the key untouched, otherwise.
    static bool popOnEscape(const QWidget* page, QKeyEvent* event);

  Q_SIGNALS:
    // After `page` went on top.
    void pushed(QWidget* page);
    // After `page` left the stack (popped, replaced or removed by popToFirst); it is deleted
    // once control returns to the event loop.
    void popped(QWidget* page, const QVariant& result);

  private:
    void showTop();
    void removeTop(const QVariant& result);
    // Remembers where the focus is inside the top page before it is covered.
    void coverTop();
    // The focus for the top page: `fresh` for a page that has just come on the stack.
    void focusTop(bool fresh);

    std::map<const QWidget*, QPointer<QWidget>> focusOfCovered_;
    QPointer<QWidget> rootFocus_;
};

}  // namespace orvanta
