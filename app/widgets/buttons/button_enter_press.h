#pragma once
// Enter presses the focused push or tool button, as Space does, in every window of the program.
// Qt's push buttons take Enter only in a dialog (as its default or auto-default button), its tool
// buttons never; on a page of the program a focused button would let the key fall through. A
// dialog keeps its own way: its auto-default buttons press themselves, and Enter on a push button
// it made non-auto-default presses the dialog's default button, unless the dialog has none.
#include <QtCore/QObject>

namespace orvanta {

class ButtonEnterPress final : public QObject {
    Q_OBJECT
  public:
    // Watches the application's key presses while it lives.
    explicit ButtonEnterPress(QObject* parent = nullptr);
    ~ButtonEnterPress() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orvanta
