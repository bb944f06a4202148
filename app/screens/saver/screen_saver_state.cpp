/*
 * Runs the saver as a small state machine driven by four timers, by user activity and by answers
 * to password checks. The idle timer brings the saver up, rotation swaps quote and clock, and
 * activity turns the face into the card once the saver is armed. From there back() returns to the
 * face, while a correct password ends in dismiss(), which restarts the idle timer. Each step
 * changes the flags first and then calls notify(), so the listener reads a finished state.
 */
#include "screens/saver/screen_saver_state.h"

#include <QtCore/QRandomGenerator>

#include <algorithm>

#include "language/app_strings.h"
#include "screens/saver/screen_saver.h"
#include "screens/security/company_security_service.h"
#include "services/master_data/screen_saver_quotes.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

ScreenSaverState::Services ScreenSaverState::defaultServices(
    std::function<PreferenceStore&()> prefsOf, CompanyBooks& books) {
    Services s;
    s.timers = qtSaverTimers();
    s.enabled = [prefsOf]() { return ScreenSaver::isEnabled(prefsOf); };
    s.quotes = &ScreenSaverQuotes::load;
    // Read afresh at each call. Preferences that cannot be read give an empty id, which wake()
    // treats as no company.
    s.openCompany = [prefsOf]() -> std::pair<QString, QString> {
        try {
            PreferenceStore& prefs = prefsOf();
            return {prefs.getString(QStringLiteral("active_company_id")).value_or(QString()),
                    prefs.getString(QStringLiteral("active_company_name")).value_or(QString())};
        } catch (const std::exception&) {
            return {};
        }
    };
    // Shared because std::function must be copyable; copies of the services then draw from one
    // sequence.
    auto generator = std::make_shared<QRandomGenerator>(QRandomGenerator::securelySeeded());
    s.random = [generator]() { return generator->generateDouble(); };
    CompanyBooks* on = &books;
    s.isSet = [on](QString companyId) {
        return CompanySecurityService::isSet(*on, std::move(companyId));
    };
    s.verify = [on](QString companyId, QString password) {
        return CompanySecurityService::verify(*on, std::move(companyId), std::move(password));
    };
    return s;
}

ScreenSaverState::ScreenSaverState(Services services) : services_(std::move(services)) {
    idle_ = services_.timers(false);
    rotation_ = services_.timers(true);
    clockTimer_ = services_.timers(true);
    arming_ = services_.timers(false);
    idle_->fired = [this]() {
        if (shown_) return;
        if (services_.enabled && services_.enabled())
            bringUp();
        else
            idle_->start(kIdleMs);  // a change of the preference counts at the next check
    };
    rotation_->fired = [this]() { rotate(); };
    clockTimer_->fired = [this]() {
        if (shown_ && clock_) notify();
    };
    arming_->fired = [this]() {
        armed_ = true;
        notify();
    };
}

ScreenSaverState::~ScreenSaverState() = default;

void ScreenSaverState::start() {
    idle_->start(kIdleMs);
}

// While hidden, each event pushes the idle deadline back by the full time. While shown, wake()
// decides whether the event counts.
void ScreenSaverState::activity() {
    if (!shown_) {
        idle_->start(kIdleMs);
        return;
    }
    wake();
}

QString ScreenSaverState::quote() const {
    if (quotes_.isEmpty()) return QString();
    return quotes_[index_ % quotes_.size()];
}

void ScreenSaverState::bringUp() {
    shown_ = true;
    card_ = verifying_ = clock_ = false;
    index_ = 0;
    position_ = QPointF();
    error_.clear();
    // The company first: a missing, broken or slow quotes file must not leave the saver without
    // the company whose password it asks for.
    const auto company =
        services_.openCompany ? services_.openCompany() : std::pair<QString, QString>();
    companyId_ = company.first;
    companyName_ = company.second;
    quotes_.clear();
    try {
        if (services_.quotes) quotes_ = services_.quotes();
    } catch (const std::exception&) {
        quotes_.clear();  // any problem with the quotes gives the clock
    }
    // Fisher-Yates shuffle from the end. With three quotes and a draw of 0.5, int(1.5) swaps
    // entries 2 and 1. The min() keeps the index in range should a source return 1.0.
    for (int i = int(quotes_.size()) - 1; i > 0; --i) {
        const int j = std::min(i, int(services_.random() * (i + 1)));
        quotes_.swapItemsAt(i, j);
    }
    arm();
    rotation_->start(kRotationMs);
    clockTimer_->start(kClockMs);
    notify();
}

// Clearing shown_ also makes a password check still in flight drop its answer when it returns.
void ScreenSaverState::dismiss() {
    shown_ = card_ = verifying_ = armed_ = false;
    error_.clear();
    rotation_->stop();
    clockTimer_->stop();
    arming_->stop();
    idle_->start(kIdleMs);
    notify();
}

QCoro::Task<> ScreenSaverState::wake() {
    if (card_ || !armed_) co_return;
    if (companyId_.isEmpty()) {
        dismiss();
        co_return;
    }
    // The card goes up before the check is awaited, so a slow answer leaves the screen covered.
    card_ = true;
    notify();
    const Lifeline::Watch alive = alive_.watch();
    bool set = true;
    try {
        QCoro::Task<bool> check = services_.isSet(companyId_);
        set = co_await std::move(check);
    } catch (const std::exception&) {
        set = true;  // an error counts as set: the card stays
    }
    // The watch is tested first, since the object may be gone after the wait and its members must
    // not be read then. The card may also have been cancelled meanwhile.
    if (alive.expired() || !shown_ || !card_) co_return;
    if (set) {
        if (focusPassword) focusPassword();
    } else {
        dismiss();
    }
}

// `typed` is taken by value so that it lives in the coroutine across the wait.
QCoro::Task<> ScreenSaverState::unlock(QString typed) {
    if (verifying_ || typed.isEmpty() || !card_) co_return;
    verifying_ = true;
    error_.clear();
    notify();
    const Lifeline::Watch alive = alive_.watch();
    bool ok = false;
    try {
        QCoro::Task<bool> check = services_.verify(companyId_, typed);
        ok = co_await std::move(check);
    } catch (const std::exception&) {
        ok = false;  // an error counts as a wrong password
    }
    // Testing shown_ is enough here: back() refuses to take the card down while verifying_ is set.
    if (alive.expired() || !shown_) co_return;
    if (ok) {
        dismiss();
        co_return;
    }
    verifying_ = false;
    error_ = AppStrings::of(QStringLiteral("ssaver_wrong_password"));
    notify();
    if (focusPassword) focusPassword();
}

void ScreenSaverState::back() {
    if (!card_ || verifying_) return;
    card_ = false;
    error_.clear();
    // Pointer movement right after Cancel would otherwise bring the card straight back.
    arm();
    notify();
}

// With two quotes the order is quote 0, clock, quote 1, clock, quote 0. Without quotes the clock
// stays once reached and only its position changes. Ticks under the card are skipped.
void ScreenSaverState::rotate() {
    if (!shown_ || card_) return;
    if (clock_) {
        if (!quotes_.isEmpty()) {
            ++index_;
            clock_ = false;
        }
    } else {
        clock_ = true;
    }
    // A draw of 0 gives -0.25, 0.5 gives 0 and 0.9 gives 0.2.
    position_ = QPointF(0.5 * services_.random() - 0.25, 0.5 * services_.random() - 0.25);
    notify();
}

void ScreenSaverState::arm() {
    armed_ = false;
    arming_->stop();
    arming_->start(kArmingMs);
}

void ScreenSaverState::notify() {
    if (changed) changed();
}

QString ScreenSaverState::clockText(const QTime& time) {
    // Hours 0 and 12 both read 12: 00:05 is "12:05 AM", 12:00 is "12:00 PM" and 13:07 is "01:07
    // PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString::number(hour).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') +
           QString::number(time.minute()).rightJustified(2, QLatin1Char('0')) +
           (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

}  // namespace orvanta
