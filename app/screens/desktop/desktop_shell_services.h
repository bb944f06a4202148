#pragma once
// What the desktop home shell uses of other services, and the steps of closing a company, as
// replaceable functions. The defaults are the real services where they exist (company security,
// the closed-years changes) and otherwise the least that lets the shell work: a closing summary
// that shows nothing; the voucher keyboard's copy slot and the real close steps. Tests replace
// any of them.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <functional>
#include <optional>

#include "screens/desktop/desktop_home_shell_state.h"
#include "screens/desktop/desktop_sources.h"
#include "services/fy/rules/fy_closing_result.h"

class QWidget;

namespace orvanta {

struct DesktopShellServices {
    // The company's security user name; empty when it has no password.
    std::function<QString(const QString& companyId)> securityUserName;
    // Changes the company's user and password in the shell's context.
    std::function<QCoro::Task<>(QWidget* context, QString companyId)> changeUserPassword;
    // Shows the changes made in closed years before switching to `startYear`.
    std::function<QCoro::Task<>(QWidget* context, QString companyId, int startYear)>
        showClosedYearChanges;
    // Shows what closing a year did.
    std::function<QCoro::Task<>(QWidget* context, FyClosingResult result)> showClosingSummary;
    // The change-of-year dialog; the chosen start year, or none when closed without a choice.
    std::function<QCoro::Task<std::optional<int>>(QWidget* context, QString companyName,
                                                  DesktopHomeShellState::FyChoices choices)>
        chooseFinancialYear;
    // Empties the process's copied-voucher slot.
    std::function<void()> clearCopiedVoucher;

    // The steps of closing a company, in their order (see DesktopHomeShell::closeCompany).
    std::function<void(const QString& companyId)> flushSettings;  // empty id: all companies
    std::function<void()> deselectDatabase;
    std::function<void()> clearOpenCompanyPrefs;
    std::function<void(const QString& companyId)> releaseLock;
    std::function<void(const QString& title)> setTitles;  // title bar name and window title
    std::function<void()> refreshTaxFlags;

    // The defaults described above, with the real services for the close steps, over the
    // books, preferences and selection of `sources`.
    static DesktopShellServices defaults(const DesktopSources& sources);
};

}  // namespace orvanta
