// The screen saver: its rules on hand-driven timers, and the real windows over a modal dialog.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cstdlib>
#include <map>

#include "language/app_strings.h"
#include "screens/saver/saver_window.h"
#include "screens/saver/screen_saver_gate.h"
#include "screens/saver/screen_saver_state.h"

using namespace orvanta;

namespace {

// Exercises the screen saver at two levels: first ScreenSaverState alone, with its services
// replaced by lambdas, then ScreenSaverGate over real widgets. The saver's timers come from
// FakeTime and move only on advance(), while focus, key delivery and window exposure need real
// event handling through QTest. The usual path is idle time, the saver shown, a short spell in
// which activity is ignored, the password card, and the unlock that closes the saver.
QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Timers on a hand-moved clock.
struct FakeTime {
    struct Timer final : SaverTimer {
        Timer(FakeTime& time, bool repeating) : time(time), repeating(repeating) {}
        void start(int ms) override {
            period = ms;
            due = time.now + ms;
            active = true;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }
        FakeTime& time;
        bool repeating;
        bool active = false;
        qint64 due = 0;
        int period = 0;
    };
    qint64 now = 0;
    // Bare pointers: each timer belongs to whoever asked the factory for it and refers back to
    // this object. So FakeTime must outlive its timers, and advance() may be called only while
    // they exist.
    std::vector<Timer*> timers;
    SaverTimerFactory factory() {
        return [this](bool repeating) {
            auto timer = std::make_unique<Timer>(*this, repeating);
            timers.push_back(timer.get());
            return std::unique_ptr<SaverTimer>(std::move(timer));
        };
    }
    // Fires one timer at a time, the earliest due first, and sets now to its due time before the
    // callback. Timers started by a callback therefore count from the right moment and can still
    // fire within the same call. With a repeating timer of 1000 ms and a single one due at 1500,
    // advance(2000) from 0 fires at 1000, 1500 and 2000. On equal due times the timer created
    // first wins.
    void advance(qint64 ms) {
        const qint64 end = now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* tm : timers)
                if (tm->active && tm->due <= end && (!next || tm->due < next->due)) next = tm;
            if (!next) break;
            now = next->due;
            // Settled before the callback runs, so a start() or stop() made inside it is not
            // undone afterwards.
            if (next->repeating)
                next->due += next->period;
            else
                next->active = false;
            if (next->fired) next->fired();
        }
        now = end;
    }
};

// The services read the members when they are called, so a test can change enabled, randoms or
// isSetFails after construction. time is declared before state and so is destroyed after it, which
// the timers need.
struct Saver {
    explicit Saver(QStringList quotes = {}, QString company = t("C1"), bool password = true) {
        ScreenSaverState::Services s;
        s.timers = time.factory();
        s.enabled = [this]() { return enabled; };
        s.quotes = [this]() { return quoteList; };
        s.openCompany = [this]() { return std::make_pair(companyId, t("Acme Traders")); };
        s.random = [this]() { return randoms.empty() ? 0.5 : randoms[(draws++) % randoms.size()]; };
        s.isSet = [this](QString) -> QCoro::Task<bool> {
            // Thrown inside a coroutine, so the error comes out where the task is awaited and not
            // at the call.
            if (isSetFails) throw std::runtime_error("closed");
            co_return hasPassword;
        };
        s.verify = [this](QString, QString typed) -> QCoro::Task<bool> {
            co_return typed == t("secret");
        };
        quoteList = std::move(quotes);
        companyId = std::move(company);
        hasPassword = password;
        state = std::make_unique<ScreenSaverState>(s);
        state->focusPassword = [this]() { ++focusCalls; };
        state->start();
    }
    void idle() { time.advance(ScreenSaverState::kIdleMs); }
    FakeTime time;
    std::unique_ptr<ScreenSaverState> state;
    bool enabled = true, hasPassword = true, isSetFails = false;
    QStringList quoteList;
    QString companyId;
    std::vector<double> randoms;
    std::size_t draws = 0;
    int focusCalls = 0;
};

}  // namespace

TEST(ScreenSaverRules, IdleTimeBringsItUnlessSwitchedOff) {
    Saver s;
    // Two spells of one millisecond less than the limit add up to far more than it, yet nothing
    // shows until the last millisecond counted from activity().
    s.time.advance(ScreenSaverState::kIdleMs - 1);
    s.state->activity();  // restarts the 300 s
    s.time.advance(ScreenSaverState::kIdleMs - 1);
    EXPECT_FALSE(s.state->shown());
    s.time.advance(1);
    EXPECT_TRUE(s.state->shown());

    Saver off;
    off.enabled = false;
    // The limit passes while switched off and the count begins again. Switching on 10 ms before
    // the second limit brings the saver exactly then, so the setting is read when the time is up.
    off.idle();
    off.time.advance(ScreenSaverState::kIdleMs - 10);
    EXPECT_FALSE(off.state->shown());
    off.enabled = true;
    off.time.advance(10);
    EXPECT_TRUE(off.state->shown());
}

TEST(ScreenSaverRules, WakingAsksForThePasswordOnlyWhenOneIsSet) {
    {  // Activity in the first second is ignored, then the card.
        Saver s;
        s.idle();
        s.time.advance(999);
        s.state->activity();
        EXPECT_FALSE(s.state->cardShowing());
        s.time.advance(1);
        s.state->activity();
        EXPECT_TRUE(s.state->cardShowing());
        EXPECT_EQ(s.focusCalls, 1);
        // Esc / Cancel: back to the saver, and the next second's activity is ignored again.
        s.state->back();
        EXPECT_FALSE(s.state->cardShowing());
        s.state->activity();
        EXPECT_FALSE(s.state->cardShowing());
        s.time.advance(1000);
        s.state->activity();
        EXPECT_TRUE(s.state->cardShowing());
        QCoro::waitFor(s.state->unlock(QString()));
        EXPECT_TRUE(s.state->shown());
        QCoro::waitFor(s.state->unlock(t("wrong")));
        EXPECT_TRUE(s.state->shown());
        EXPECT_EQ(s.state->error(), AppStrings::of(t("ssaver_wrong_password")));
        // Two for the card coming up twice, and one more for the empty and the wrong password
        // together.
        EXPECT_EQ(s.focusCalls, 3);
        EXPECT_FALSE(s.state->verifying());
        QCoro::waitFor(s.state->unlock(t("secret")));
        EXPECT_FALSE(s.state->shown());
        s.idle();  // the idle timer runs again after the unlock
        EXPECT_TRUE(s.state->shown());
    }
    for (int k = 0; k < 3; ++k) {  // no company, no password: dismissed; an error counts as set
        // With k = 0 a password is set but there is no company, and with k = 1 it is the other way
        // round; either alone is enough to dismiss. With k = 2 the query throws, and the card must
        // come up.
        Saver s({}, k == 0 ? QString() : t("C1"), k != 1);
        s.isSetFails = k == 2;
        s.idle();
        s.time.advance(1000);
        // The fake tasks finish without suspending, so the outcome can be checked on the next
        // line.
        s.state->activity();
        EXPECT_EQ(s.state->shown(), k == 2) << k;
        EXPECT_EQ(s.state->cardShowing(), k == 2) << k;
    }
}

TEST(ScreenSaverRules, QuotesAlternateWithTheClockAtRandomPositions) {
    {  // No usable quote: an empty view for 10 s, then the clock for good.
        Saver s;
        s.idle();
        EXPECT_FALSE(s.state->clockShowing());
        EXPECT_TRUE(s.state->quote().isEmpty());
        for (int i = 0; i < 4; ++i) {
            s.time.advance(ScreenSaverState::kRotationMs);
            EXPECT_TRUE(s.state->clockShowing()) << i;
        }
    }
    Saver s({t("Only one")});
    s.randoms = {0.0, 0.999999};
    s.idle();
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        seen << (s.state->clockShowing() ? t("clock") : s.state->quote());
        s.time.advance(ScreenSaverState::kRotationMs);
        const QPointF at = s.state->position();
        EXPECT_GE(at.x(), -0.25);
        EXPECT_LT(at.y(), 0.25);
    }
    EXPECT_EQ(seen, (QStringList{t("Only one"), t("clock"), t("Only one"), t("clock")}));
    // The card stops the rotation.
    s.time.advance(1000);
    s.state->activity();
    const bool clock = s.state->clockShowing();
    // Three turns are an odd number, so a rotation still running would end on the other face.
    s.time.advance(3 * ScreenSaverState::kRotationMs);
    EXPECT_EQ(s.state->clockShowing(), clock);

    // Hour 0 reads as 12 AM and hour 12 as 12 PM, and a single-digit hour is padded: 21:05 becomes
    // 09:05 PM.
    struct Case {
        int h, m;
        const char* text;
    } cases[] = {
        {0, 5, "12:05 AM"}, {12, 0, "12:00 PM"}, {21, 5, "09:05 PM"}, {11, 59, "11:59 AM"}};
    for (const Case& c : cases) EXPECT_EQ(ScreenSaverState::clockText(QTime(c.h, c.m)), t(c.text));
}

// The company is read before the quotes: a broken quotes file still asks for the password.
TEST(ScreenSaverRules, ABrokenQuotesFileStillAsksForThePassword) {
    Saver s;
    ScreenSaverState::Services services;
    services.timers = s.time.factory();
    services.enabled = []() { return true; };
    services.quotes = []() -> QStringList { throw std::runtime_error("broken"); };
    services.openCompany = []() { return std::make_pair(t("C1"), t("Acme")); };
    services.random = []() { return 0.3; };
    services.isSet = [](QString) -> QCoro::Task<bool> { co_return true; };
    services.verify = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
    ScreenSaverState state(services);
    state.start();
    // One step covers both spells: the second begins at the moment the idle timer fires, not at
    // the end of the advance.
    s.time.advance(ScreenSaverState::kIdleMs + 1000);
    ASSERT_TRUE(state.shown());
    EXPECT_EQ(state.companyId(), t("C1"));
    state.activity();
    EXPECT_TRUE(state.cardShowing());
}

TEST(ScreenSaverWindows, CoversAModalDialogAndGivesItTheFocusBack) {
    FakeTime time;
    ScreenSaverState::Services services;
    services.timers = time.factory();
    services.enabled = []() { return true; };
    services.quotes = []() { return QStringList{t("Work is worship.")}; };
    services.openCompany = []() { return std::make_pair(t("C1"), t("Shree Ganesh Traders")); };
    services.random = []() { return 0.5; };
    services.isSet = [](QString) -> QCoro::Task<bool> { co_return true; };
    services.verify = [](QString, QString typed) -> QCoro::Task<bool> {
        co_return typed == t("secret");
    };

    QWidget main;
    main.resize(1100, 680);
    main.show();
    ScreenSaverGate gate(&main, services);
    QDialog dialog(&main);
    auto* field = new QLineEdit(&dialog);
    dialog.open();
    field->setFocus();
    // Qt gives a focus widget only for the active window, so the dialog is made active and events
    // are let through before the saver comes.
    QApplication::setActiveWindow(&dialog);
    QTest::qWait(50);
    time.advance(ScreenSaverState::kIdleMs);
    ASSERT_NE(gate.window(), nullptr);
    QTest::qWait(50);
    // The dialog is modal and would block input to other windows, so the saver must be the top
    // modal one.
    EXPECT_EQ(QApplication::activeModalWidget(), gate.window());
    // Typed while activity is still ignored. The keys go wherever the focus is, so a letter
    // leaking to the dialog would show in field.
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : gate.window(),
                     t("abc"));
    EXPECT_TRUE(field->text().isEmpty());
    time.advance(1000);
    QTest::keyClick(gate.window(), Qt::Key_Space);
    QTest::qWait(20);
    ASSERT_TRUE(gate.state().cardShowing());
    EXPECT_TRUE(gate.window()->card()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), gate.window()->passwordField());
    QTest::keyClicks(gate.window()->passwordField(), t("nope"));
    QTest::keyClick(gate.window()->passwordField(), Qt::Key_Return);
    QTest::qWait(20);
    // The field is emptied after a wrong try; otherwise the next typing would give nopesecret.
    EXPECT_TRUE(gate.window()->passwordField()->text().isEmpty());
    EXPECT_EQ(gate.window()->errorLabel()->text(), AppStrings::of(t("ssaver_wrong_password")));
    QTest::keyClicks(gate.window()->passwordField(), t("secret"));
    QTest::keyClick(gate.window()->passwordField(), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(gate.window(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(field->text().isEmpty());
}

// A rotation cross-fades from the quote to the clock and slides the content to its new place;
// the clock's ticks in between animate nothing.
TEST(ScreenSaverWindows, AChangeOfFaceCrossFadesAndSlidesToTheNewPlace) {
    FakeTime time;
    int draws = 0;
    ScreenSaverState::Services services;
    services.timers = time.factory();
    services.enabled = []() { return true; };
    services.quotes = []() { return QStringList{t("Work is worship.")}; };
    services.openCompany = []() { return std::make_pair(t("C1"), t("Shree Ganesh Traders")); };
    // Swings between the two ends so that two places in a row can lie apart; the ASSERT_NE further
    // down makes sure they differ sideways.
    services.random = [&draws]() { return (draws++ % 2) ? 0.999 : 0.0; };
    services.isSet = [](QString) -> QCoro::Task<bool> { co_return false; };
    services.verify = [](QString, QString) -> QCoro::Task<bool> { co_return false; };

    QWidget main;
    main.resize(1100, 680);
    main.show();
    ScreenSaverGate gate(&main, services);
    time.advance(ScreenSaverState::kIdleMs);
    SaverWindow* w = gate.window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_FALSE(gate.state().clockShowing());
    // One tick of the clock, shorter than a rotation. The rest of the rotation is advanced below,
    // so the two add up to kRotationMs.
    time.advance(ScreenSaverState::kClockMs);
    EXPECT_NE(w->fadeAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_NE(w->slideAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_FALSE(w->fadingFace()->isVisible());

    // Read before the change, as the fading face must stay here while the content moves away.
    const QPoint from = w->content()->pos();
    time.advance(ScreenSaverState::kRotationMs - ScreenSaverState::kClockMs);
    ASSERT_TRUE(gate.state().clockShowing());
    EXPECT_EQ(w->fadeAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(w->slideAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(w->fadingFace()->isVisible());
    EXPECT_EQ(w->fadingFace()->pos(), from);
    const QPoint to = w->slideAnimation()->endValue().toPoint();
    ASSERT_NE(to.x(), from.x());

    // Halfway the content is between the two places (the curve is symmetric), then there.
    w->slideAnimation()->setCurrentTime(SaverWindow::kChangeMs / 2);
    const int mid = w->content()->pos().x();
    EXPECT_GT(std::abs(mid - from.x()), 0);
    // Both sides are doubled to avoid half pixels. From 100 to 301 the middle is 200.5; content at
    // 200 gives 400 - 401, off by 1. Up to 2 is allowed, which is one whole pixel.
    EXPECT_LE(std::abs(2 * mid - from.x() - to.x()), 2);
    w->slideAnimation()->setCurrentTime(SaverWindow::kChangeMs);
    w->fadeAnimation()->setCurrentTime(SaverWindow::kChangeMs);
    QApplication::processEvents();
    EXPECT_EQ(w->content()->pos(), to);
    EXPECT_FALSE(w->fadingFace()->isVisible());
    EXPECT_NE(w->slideAnimation()->state(), QAbstractAnimation::Running);
}

// Keys come as the window system gives them: to the saver's window, which hands them to its
// focused field. The key that wakes the saver brings the card up and is not typed into it, so the
// password typed next unlocks.
TEST(ScreenSaverWindows, TheKeyThatWakesItIsNotTypedIntoThePassword) {
    FakeTime time;
    ScreenSaverState::Services services;
    services.timers = time.factory();
    services.enabled = []() { return true; };
    services.quotes = []() { return QStringList{t("Work is worship.")}; };
    services.openCompany = []() { return std::make_pair(t("C1"), t("Shree Ganesh Traders")); };
    services.random = []() { return 0.5; };
    services.isSet = [](QString) -> QCoro::Task<bool> { co_return true; };
    services.verify = [](QString, QString typed) -> QCoro::Task<bool> {
        co_return typed == t("secret");
    };
    QWidget main;
    main.resize(1100, 680);
    main.show();
    ScreenSaverGate gate(&main, services);
    time.advance(ScreenSaverState::kIdleMs + ScreenSaverState::kArmingMs);
    ASSERT_NE(gate.window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gate.window()));
    // Keys sent to the native window pass through Qt's own dispatch to the focused widget. The
    // handle is taken once the window is exposed, since it exists only after the native window is
    // created.
    QWindow* screen = gate.window()->windowHandle();

    // S is the first letter of the password: if it leaked into the field, typing would give
    // ssecret and the unlock would fail. X goes first and is left by Esc; the second round leaves
    // the card up for the typing.
    for (const Qt::Key wakeKey : {Qt::Key_X, Qt::Key_S}) {
        QTest::keyClick(screen, wakeKey);  // press and release
        QTest::qWait(20);
        ASSERT_TRUE(gate.state().cardShowing());
        ASSERT_EQ(QApplication::focusWidget(), gate.window()->passwordField());
        EXPECT_TRUE(gate.window()->passwordField()->text().isEmpty());
        if (wakeKey == Qt::Key_X) {  // Esc: back to the saver, armed again a second later
            QTest::keyClick(screen, Qt::Key_Escape);
            ASSERT_FALSE(gate.state().cardShowing());
            time.advance(ScreenSaverState::kArmingMs);
        }
    }
    for (const char c : {'s', 'e', 'c', 'r', 'e', 't'}) QTest::keyClick(screen, c);
    EXPECT_EQ(gate.window()->passwordField()->text(), t("secret"));
    QTest::keyClick(screen, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(gate.window(), nullptr);
}
