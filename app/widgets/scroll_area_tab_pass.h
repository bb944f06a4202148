#pragma once
// Tab passes over a scroll area that holds controls of its own, in every window of the program.
// A scroll area is a Tab stop of the toolkit's (its keys scroll it), and it draws no focus: on a
// page whose fields stand in one, the first Tab or the last Shift+Tab would seem to go nowhere.
// When such an area takes the focus by a Tab pressed, the focus goes on to the next control in the same
// direction (the area's first field on Tab, the control before it on Shift+Tab). An area that
// holds no control (a page of text) keeps its stop. And a control the keys bring the focus to
// (Tab, or a page moving the focus itself, as a grid does) is scrolled into sight.
#include <QtCore/QObject>

class QWidget;

namespace orvanta {

class ScrollAreaTabPass final : public QObject {
    Q_OBJECT
  public:
    // Whether a Tab that lands on `w` goes on past it: a scroll area that holds a control.
    static bool passesOver(const QWidget* w);

    // Watches the application's focus changes while it lives.
    explicit ScrollAreaTabPass(QObject* parent = nullptr);
    ~ScrollAreaTabPass() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool tabKeyDown_ = false;  // between a Tab's press and its release
};

}  // namespace orvanta
