#pragma once
// The first page of the root navigator. It decides once: the terms screen while the terms are
// not accepted, else the desktop home shell with no company open. Until then it shows a
// progress circle on the page background. When the window first shows it asks for the
// activation, so that the keys go to the first page without a click.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "screens/desktop/desktop_sources.h"
#include "screens/shell/desktop_entry_gate_state.h"

class QStackedLayout;

namespace orvanta {

class DesktopEntryGate final : public QWidget {
    Q_OBJECT
  public:
    // Reads the acceptance from the preferences of `sources` and hands them on to the chosen
    // screen.
    explicit DesktopEntryGate(DesktopSources sources, QWidget* parent = nullptr);

    const DesktopEntryGateState& state() const { return state_; }
    // The chosen screen's widget, null while undecided.
    QWidget* chosenWidget() const { return chosen_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    static QCoro::Task<> decide(QPointer<DesktopEntryGate> self);
    void showChosen(EntryScreen screen);

    DesktopSources sources_;
    DesktopEntryGateState state_;
    QStackedLayout* pages_;
    QWidget* chosen_ = nullptr;
    bool activated_ = false;
};

}  // namespace orvanta
