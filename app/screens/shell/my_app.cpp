#include "screens/shell/my_app.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "language/app_language_notifier.h"
#include "navigation/navigator_stack.h"
#include "screens/saver/screen_saver_gate.h"
#include "screens/shell/desktop_entry_gate.h"
#include "theme/app_theme.h"
#include "widgets/bars/desktop_title_bar.h"
#include "widgets/buttons/button_enter_press.h"
#include "widgets/fields/drop_down_wheel_pass.h"
#include "widgets/scroll_area_tab_pass.h"

namespace orvanta {

MyApp::MyApp(const DesktopSources& sources, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("myApp"));
    AppTheme::light().install();
    // Everywhere in the program, a wheel turned over a drop-down without the focus scrolls the
    // page and leaves the choice as it was.
    new DropDownWheelPass(this);
    // One locale for numbers and dates in every standard control.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Enter presses the focused button on every page, as Space does.
    new ButtonEnterPress(this);
    // Tab passes over a scroll area that holds fields: it would be a stop that shows nothing.
    new ScrollAreaTabPass(this);

    // The frame every screen and dialog of the root navigator sits in. The screen-saver gate
    // wraps this frame, so that it watches every screen.
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("rootFrame"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBar_ = new DesktopTitleBar(frame);
    column->addWidget(titleBar_);
    navigator_ = new NavigatorStack(frame);
    column->addWidget(navigator_, 1);
    navigator_->push(new DesktopEntryGate(sources));
    // The screen saver covers this window and every dialog over it after 300 idle seconds.
    new ScreenSaverGate(this, ScreenSaverState::defaultServices(sources.prefs, *sources.books));

    // Every text is looked up again when the language changes; the pages on the stack stay.
    connect(&appLanguageNotifier(), &AppLanguageNotifier::changed, this, []() { rebuildTexts(); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(frame);
}

void MyApp::rebuildTexts() {
    // A widget may rebuild its children while it handles the event: hold them by QPointer.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* w : QApplication::allWidgets()) widgets << w;
    for (const QPointer<QWidget>& w : widgets) {
        if (!w) continue;
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w.data(), &event);
    }
}

}  // namespace orvanta
