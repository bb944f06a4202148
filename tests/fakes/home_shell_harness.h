#pragma once
// The program's window as a user has it, for tests of the keyboard: the application root
// (theme, title bar, root navigator and the screen-saver gate), the entry gate's desktop home
// shell with its text-field key pass, shown as a real top-level window. Run it under
// tests/fakes/with-window-manager, which gives the test an X display with a window manager, so
// that windows are activated and dialogs hand the activation back as on a desktop.
//
// Keys are pressed where the keyboard focus is (QApplication::focusWidget()), never at a chosen
// widget, and pass every application-wide event filter on their way, as a real key does.
//
// A flow is a table of steps: the keys of a step (a key sequence such as "Ctrl+F9", "Down",
// "Return", "Esc"; text in quotes, typed key by key; "Tab*name", Tab until `name` has the
// focus), the name of the widget that must hold the focus afterwards (see focusName) and an
// optional check of what is stored or shown.
#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QKeySequence>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "fakes/desktop_sources.h"
#include "navigation/navigator_stack.h"
#include "screens/desktop/desktop_home_shell.h"
#include "screens/shell/desktop_entry_gate.h"
#include "screens/shell/desktop_entry_gate_state.h"
#include "screens/shell/my_app.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta::test {

class HomeShellHarness {
  public:
    struct Step {
        std::string keys;   // "Ctrl+F9", "Down", "\"ri\"" (typed), "" (no key)
        std::string focus;  // focusName() of the focused widget afterwards
        std::function<void()> check = {};
    };

    // The terms are taken as accepted, so the entry gate shows the home shell at once.
    HomeShellHarness() {
        showWindow(true);
        app_->activateWindow();
        waitFor([this] { return shell() != nullptr && shell()->isVisible(); });
        waitFor([this] { return QApplication::activeWindow() == app_.get(); });
        settle();
    }
    // The window of a first start, the terms not accepted yet: shown as the program shows it,
    // the activation and the first focus left to the program.
    struct FirstStart {};
    explicit HomeShellHarness(FirstStart) { showWindow(false); }
    ~HomeShellHarness() {
        app_.reset();
        settle();
    }
    HomeShellHarness(const HomeShellHarness&) = delete;
    HomeShellHarness& operator=(const HomeShellHarness&) = delete;

    MyApp& app() { return *app_; }
    DesktopHomeShell* shell() const {
        auto* gate = app_->findChild<DesktopEntryGate*>();
        return gate ? qobject_cast<DesktopHomeShell*>(gate->chosenWidget()) : nullptr;
    }
    // The page on top of the shell's content navigator.
    QWidget* topPage() const { return shell() ? shell()->content()->top() : nullptr; }
    int depth() const { return shell() ? shell()->content()->depth() : 0; }

    // Opens `id` as the control panel does once its database is selected: the active-company
    // preferences, then the shell is told.
    void openCompany(const QString& id, const QString& name) {
        PreferenceStore& prefs = PreferenceStore::instance();
        ActiveCompany::setId(id, prefs);
        prefs.setString(QStringLiteral("active_company_name"), name);
        prefs.setString(id + QStringLiteral("_name"), name);
        QCoro::waitFor(shell()->companyOpened());
        settle();
    }

    // One press and release of `keys` at the focused widget. A step with nothing focused fails:
    // the key would go nowhere.
    bool press(const std::string& keys) {
        if (keys.empty()) return true;
        // "Tab*name": Tab, again and again, until `name` has the focus (at most 60 times).
        if (keys.rfind("Tab*", 0) == 0) {
            const QString want = QString::fromStdString(keys.substr(4));
            for (int i = 0; i < 60; ++i) {
                if (!click(Qt::Key_Tab, Qt::NoModifier, QString())) return false;
                if (focusName() == want) return true;
            }
            ADD_FAILURE() << "Tab never reached " << keys.substr(4);
            return false;
        }
        if (keys.size() >= 2 && keys.front() == '"' && keys.back() == '"') {
            for (const QChar c : QString::fromStdString(keys.substr(1, keys.size() - 2)))
                if (!click(Qt::Key_unknown, Qt::NoModifier, c)) return false;
            return true;
        }
        const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(keys));
        if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) {
            ADD_FAILURE() << "no such key: " << keys;
            return false;
        }
        return click(sequence[0].key(), sequence[0].keyboardModifiers(), QString());
    }

    // Runs the steps of a flow in order; after each one the focus must be where the step says
    // (dialogs open and close through the window manager: it is waited for, up to 30 s).
    void run(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i + 1 << " [" << step.keys << "]");
            if (!press(step.keys)) return;
            const QString want = QString::fromStdString(step.focus);
            if (!settledOn(want)) {
                const NoticeBar* bar = topPage() ? NoticeBar::of(topPage()) : nullptr;
                ADD_FAILURE() << "focus on " << describe(QApplication::focusWidget()).toStdString()
                              << ", wanted " << step.focus << "; notice shown: "
                              << (bar ? bar->shownText().toStdString() : std::string());
                return;
            }
            if (step.check) step.check();
            if (testing::Test::HasFatalFailure()) return;
        }
    }

    // The name a step gives the focused widget: its object name (a side panel's card is named
    // after its title's key: "dsk_nav_company" holds the keys on the welcome page); "none" when
    // nothing has the focus; else its class.
    static QString focusName() {
        const QWidget* w = QApplication::focusWidget();
        if (!w) return QStringLiteral("none");
        if (!w->objectName().isEmpty()) return w->objectName();
        return QString::fromLatin1(w->metaObject()->className());
    }
    // The focused widget and the widgets around it, for failure messages.
    static QString describe(const QWidget* w) {
        if (!w) return QStringLiteral("nothing");
        QStringList chain;
        for (const QWidget* p = w; p && chain.size() < 6; p = p->parentWidget())
            chain << QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') +
                         p->objectName();
        return chain.join(QStringLiteral(" < "));
    }

    // Whether the focus comes to `name`, in the active window, and stays there for a while: the
    // window manager activates windows in its own time.
    static bool settledOn(const QString& name) {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (!waitFor([&] { return focusName() == name && inActiveWindow(); },
                         int(deadline.remainingTime())))
                return false;
            QElapsedTimer stable;
            stable.start();
            while (focusName() == name && inActiveWindow() && stable.elapsed() < 120)
                settle(10);
            if (focusName() == name && inActiveWindow()) return true;
        }
        return false;
    }
    static bool inActiveWindow() {
        const QWidget* w = QApplication::focusWidget();
        return !w || w->window() == QApplication::activeWindow();
    }

    // Runs the event loop until `done` holds or `ms` have passed; whether it holds.
    static bool waitFor(const std::function<bool()>& done, int ms = 30000) {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }
    // Lets queued work (coroutines resumed from the event loop, deferred deletes) run.
    static void settle(int ms = 40) {
        QElapsedTimer t;
        t.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(2);
        } while (t.elapsed() < ms);
    }

  private:
    void showWindow(bool termsAccepted) {
        PreferenceStore::instance().setBool(
            QString::fromLatin1(DesktopEntryGateState::kTermsAcceptedKey), termsAccepted);
        app_ = std::make_unique<MyApp>(processDesktopSources());
        app_->setWindowTitle(QStringLiteral("Orvanta"));
        app_->resize(1366, 768);
        app_->show();
    }
    static bool click(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
        QWidget* target = QApplication::focusWidget();
        if (!target) {
            ADD_FAILURE() << "nothing has the keyboard focus";
            return false;
        }
        if (text.isEmpty())
            QTest::keyClick(target, key, mods);
        else
            QTest::keyClick(target, text.at(0).toLatin1(), mods);
        settle();
        return true;
    }

    std::unique_ptr<MyApp> app_;
};

}  // namespace orvanta::test
