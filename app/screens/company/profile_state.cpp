/*
 * Supplies the real services behind the profile page and keeps the small state it shows. The
 * defaults wrap the sources in functions that do their work when called, so building them reads
 * nothing but the maker's contacts. A failing preference store is logged and the switch keeps its
 * last value.
 */
#include "screens/company/profile_state.h"

#include <QtCore/QDebug>

#include "screens/desktop/desktop_shell_services.h"
#include "screens/saver/screen_saver.h"
#include "screens/security/company_security_service.h"
#include "services/auth/auth_service.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

ProfileServices ProfileServices::defaults(const DesktopSources& sources) {
    ProfileServices s;
    // The lambdas hold their own copies of the source members, so they do not depend on the
    // caller's object staying alive.
    s.screenSaverEnabled = [prefs = sources.prefs] { return ScreenSaver::isEnabled(prefs); };
    s.setScreenSaverEnabled = [prefs = sources.prefs](bool on) {
        ScreenSaver::setEnabled(prefs(), on);
    };
    s.changeSecurity = [books = sources.books](QWidget* context, QString companyId) {
        return CompanySecurityService::change(*books, context, std::move(companyId));
    };
    s.logout = [] { AuthService::logout(); };
    s.closeOutsideShell = [sources] { closeOpenCompany(sources); };
    s.maker = sources.deployment().maker;
    return s;
}

ProfileState::ProfileState(ProfileServices services) : services_(std::move(services)) {}

void ProfileState::load() {
    try {
        // With no reader set the saver counts as on. If the reader throws, the earlier value
        // stays, and loading ends either way.
        screenSaverOn_ = services_.screenSaverEnabled ? services_.screenSaverEnabled() : true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "profile screen saver read error:" << e.what();
    }
    loading_ = false;
}

void ProfileState::setScreenSaver(bool on) {
    try {
        if (services_.setScreenSaverEnabled) services_.setScreenSaverEnabled(on);
        // Reached only when the write did not throw: from off, a failed switch to on leaves the
        // state off.
        screenSaverOn_ = on;
    } catch (const std::exception& e) {
        // The switch stays as it was.
        qDebug().noquote() << "profile screen saver write error:" << e.what();
    }
}

QString ProfileState::languageName(AppLanguage language) {
    switch (language) {
        case AppLanguage::hindi:
            return QStringLiteral("हिंदी");
        case AppLanguage::punjabi:
            return QStringLiteral("ਪੰਜਾਬੀ");
        case AppLanguage::english:
            break;
    }
    return QStringLiteral("English");
}

QString ProfileState::securityCompanyId() {
    return ActiveCompany::id();
}

QCoro::Task<> ProfileState::logout() {
    // Both functions are copied into the coroutine first, because closing the company may destroy
    // the page and this state with it; after the await only the copies are used.
    const auto close = services_.closeCompany;
    const auto clearSession = services_.logout;
    if (close) co_await close();
    if (clearSession) clearSession();
}

void closeOpenCompany(const DesktopSources& sources) {
    // Read before anything is cleared, since the settings and the lock below both need the id.
    const QString id = ActiveCompany::id(sources.prefs());
    const DesktopShellServices s = DesktopShellServices::defaults(sources);
    s.clearCopiedVoucher();
    s.flushSettings(id);
    s.deselectDatabase();
    s.clearOpenCompanyPrefs();
    if (!id.isEmpty()) s.releaseLock(id);
    s.setTitles(QString());
    s.refreshTaxFlags();
}

}  // namespace orvanta
