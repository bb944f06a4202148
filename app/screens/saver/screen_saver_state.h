#pragma once
// The screen saver's rules apart from widgets: idle detection, bringing the saver up, the
// rotation of quote and clock, arming, waking, the password card and unlocking. Timers, the
// random source and the checks of the company's password are injected.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <functional>
#include <memory>

#include "screens/saver/saver_timer.h"
#include "utils/lifeline.h"

namespace orvanta {

class CompanyBooks;
class PreferenceStore;

class ScreenSaverState {
  public:
    static constexpr int kIdleMs = 300 * 1000;
    static constexpr int kRotationMs = 10 * 1000;
    static constexpr int kClockMs = 1000;
    static constexpr int kArmingMs = 1000;

    struct Services {
        SaverTimerFactory timers;
        std::function<bool()> enabled;                             // ScreenSaver::isEnabled
        std::function<QStringList()> quotes;                       // ScreenSaverQuotes::load
        std::function<std::pair<QString, QString>()> openCompany;  // id and name
        std::function<double()> random;                            // uniform in [0, 1)
        std::function<QCoro::Task<bool>(QString companyId)> isSet;
        std::function<QCoro::Task<bool>(QString companyId, QString password)> verify;
    };
    // The program's services: QTimers, the switch and the open company in `prefs`, the quotes
    // file, a fresh pseudo-random generator and CompanySecurityService on `books` (which must
    // outlive the services).
    static Services defaultServices(std::function<PreferenceStore&()> prefs, CompanyBooks& books);

    explicit ScreenSaverState(Services services);
    ~ScreenSaverState();

    // Told after every change of what the saver shows.
    std::function<void()> changed;
    // Told when the password field should be emptied and take the focus.
    std::function<void()> focusPassword;

    // Starts the idle timer (the gate's start).
    void start();
    // Any key or pointer activity anywhere in the program.
    void activity();

    bool shown() const { return shown_; }
    bool cardShowing() const { return card_; }
    bool verifying() const { return verifying_; }
    bool armed() const { return armed_; }
    bool clockShowing() const { return clock_; }
    const QString& error() const { return error_; }
    const QString& companyId() const { return companyId_; }
    const QString& companyName() const { return companyName_; }
    const QStringList& quotes() const { return quotes_; }
    // The quote shown (index modulo the number of quotes); empty without quotes.
    QString quote() const;
    // The content's offset, x and y in [-0.25, 0.25) of the alignment range -1 … 1.
    QPointF position() const { return position_; }

    // The Unlock button or Enter in the password field; ignored while verifying or when empty.
    QCoro::Task<> unlock(QString typed);
    // Cancel, or Esc on the card while not verifying: back to the saver, armed again in a second.
    void back();

    // "09:05 PM": the hour on a 12-hour dial in two digits, minute, AM before noon.
    static QString clockText(const QTime& time);

  private:
    void bringUp();
    void dismiss();
    QCoro::Task<> wake();
    void rotate();
    void arm();
    void notify();

    Services services_;
    std::unique_ptr<SaverTimer> idle_, rotation_, clockTimer_, arming_;
    bool shown_ = false;
    bool card_ = false;
    bool verifying_ = false;
    bool armed_ = false;
    bool clock_ = false;
    int index_ = 0;
    QPointF position_;
    QString companyId_, companyName_, error_;
    QStringList quotes_;
    Lifeline alive_;
};

}  // namespace orvanta
