/*
 * Chooses the application's first screen from the stored acceptance of the terms and shows it in a
 * stacked layout in place of a progress page. The constructor builds that page and starts decide,
 * which reads the preference, has the state pick the screen and hands over to showChosen. Failures
 * of the preferences are logged and do not stop the choice.
 */
#include "screens/shell/desktop_entry_gate.h"

#include <QtCore/QDebug>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedLayout>

#include <exception>

#include "screens/desktop/desktop_home_shell.h"
#include "screens/shell/desktop_terms_screen.h"
#include "services/prefs/preference_store.h"
#include "theme/app_colors.h"
#include "utils/startup_log.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/page_background.h"

namespace orvanta {

DesktopEntryGate::DesktopEntryGate(DesktopSources sources, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("desktopEntryGate"));
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);

    auto* waiting = new QWidget(this);
    waiting->setObjectName(QStringLiteral("entryGateWaiting"));
    fillWithPageBackground(waiting);
    auto* centre = new QGridLayout(waiting);
    centre->addWidget(new CircularProgressIndicator(36, waiting), 0, 0, Qt::AlignCenter);
    pages_->addWidget(waiting);

    // Comes last because decide ends in showChosen, which needs pages_ to exist.
    if (state_.beginDecision()) decide(QPointer<DesktopEntryGate>(this));
}

QCoro::Task<> DesktopEntryGate::decide(QPointer<DesktopEntryGate> self) {
    // Asked before any wait, while the gate is there.
    const std::function<PreferenceStore&()> prefs = self->sources_.prefs;
    std::optional<bool> accepted;
    try {
        // If this raises, `accepted` stays empty and screenFor chooses from that.
        accepted = prefs().getBool(QString::fromLatin1(DesktopEntryGateState::kTermsAcceptedKey));
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DesktopEntryGate error: ") +
                                  QString::fromUtf8(e.what());
    }
    const EntryScreen screen = DesktopEntryGateState::screenFor(accepted);
    if (screen == EntryScreen::homeShell) {
        try {
            // Done before showChosen builds the shell, so that it starts with no company open. A
            // failure is only logged and the shell is still shown.
            DesktopHomeShell::clearOpenCompany(prefs());
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("DesktopEntryGate error: ") +
                                      QString::fromUtf8(e.what());
        }
    }
    if (!self) co_return;  // the gate left the screen meanwhile: nothing to change
    self->showChosen(screen);
}

void DesktopEntryGate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window mapped by the program, not by a click, is not always given the keyboard by the
    // window manager; Qt defers the request until the window is mapped.
    if (activated_) return;
    // Set once, so hiding and showing the gate again does not pull the keyboard away from another
    // window.
    activated_ = true;
    window()->activateWindow();
}

void DesktopEntryGate::showChosen(EntryScreen screen) {
    state_.choose(screen);
    qCDebug(lcStartup) << (screen == EntryScreen::terms ? "entry gate: terms screen"
                                                        : "entry gate: home shell");
    // The cast gives both branches one pointer type. The screen is created without a parent;
    // adding it to the layout makes the gate its owner.
    chosen_ = screen == EntryScreen::terms ? static_cast<QWidget*>(new DesktopTermsScreen(sources_))
                                           : new DesktopHomeShell(sources_);
    pages_->addWidget(chosen_);
    // Needed because addWidget leaves the progress page as the current one.
    pages_->setCurrentWidget(chosen_);
}

}  // namespace orvanta
