#pragma once
// The first page of the root navigator. It decides once: the terms screen while the terms are
// not accepted, else the desktop home shell with no company open. Until then it shows a
// progress circle on the page background.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "screens/shell/desktop_entry_gate_state.h"

class QStackedLayout;

namespace orvanta {

class DesktopEntryGate final : public QWidget {
    Q_OBJECT
  public:
    explicit DesktopEntryGate(QWidget* parent = nullptr);

    const DesktopEntryGateState& state() const { return state_; }
    // The chosen screen's widget, null while undecided.
    QWidget* chosenWidget() const { return chosen_; }

  private:
    static QCoro::Task<> decide(QPointer<DesktopEntryGate> self);
    void showChosen(EntryScreen screen);

    DesktopEntryGateState state_;
    QStackedLayout* pages_;
    QWidget* chosen_ = nullptr;
};

}  // namespace orvanta
