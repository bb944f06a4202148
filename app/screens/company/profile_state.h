#pragma once
// What the profile screen decides: the screen saver switch, the language shown, whether the
// security password can be changed, and the steps of a logout. The services it hands over to
// are replaceable functions, so the screen runs before (and tests run without) the real ones.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <functional>

#include "language/app_language.h"
#include "services/config/deployment_settings.h"

class QWidget;

namespace orvanta {

struct DesktopSources;

struct ProfileServices {
    // The screen saver's stored switch (on when the saver runs) and its change.
    std::function<bool()> screenSaverEnabled;
    std::function<void(bool)> setScreenSaverEnabled;
    // Asks for the current password when one is set, then offers the set-up dialog for the
    // company, in `context`.
    std::function<QCoro::Task<>(QWidget* context, QString companyId)> changeSecurity;
    // Closes the company this window holds: the shell's own close when the screen is inside
    // the shell, else closeOutsideShell.
    std::function<QCoro::Task<>()> closeCompany;
    // The close of a window whose pages are not inside the shell (closeOpenCompany).
    std::function<void()> closeOutsideShell;
    // Clears the application-lock session.
    std::function<void()> logout;
    // Whose contacts the footer shows.
    MakerContact maker;

    // ScreenSaver's switch in the preferences of `sources`, CompanySecurityService's change on
    // their books, closeOpenCompany and the maker of the deployment over `sources`. No
    // closeCompany: the screen then closes through the home shell around it, else with
    // closeOutsideShell.
    static ProfileServices defaults(const DesktopSources& sources);
};

class ProfileState {
  public:
    explicit ProfileState(ProfileServices services);

    void load();
    bool loading() const { return loading_; }
    bool screenSaverOn() const { return screenSaverOn_; }
    // Stores the wanted value; the switch follows only when the store took it.
    void setScreenSaver(bool on);

    // The current language's own name: "English", "हिंदी", "ਪੰਜਾਬੀ".
    static QString languageName(AppLanguage language);

    // The company whose password the Security card changes; empty: the card does nothing.
    static QString securityCompanyId();

    // Closes the company, then clears the session. The caller then leaves the control panel
    // as the window's only page.
    QCoro::Task<> logout();

    const ProfileServices& services() const { return services_; }

  private:
    ProfileServices services_;
    bool loading_ = true;
    bool screenSaverOn_ = true;
};

// The close-company steps of the home shell for the company named by "active_company_id", for
// a window whose pages are not inside the shell: the copied voucher, the settings file, the
// selected database, the active-company keys, the window lock, the titles, the tax flags.
void closeOpenCompany(const DesktopSources& sources);

}  // namespace orvanta
