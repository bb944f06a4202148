#pragma once
// Everything the desktop home shell knows and decides apart from its widgets: the open-company
// record, the highlighted and open sections, the dashboard flag, the content navigator's
// counts, the menu tree of each section, the hotkey tables, the financial-year choices and the
// window title.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include "screens/desktop/companies/open_company_info.h"
#include "screens/desktop/menu/desktop_menu_node.h"
#include "screens/desktop/shell_command.h"
#include "screens/desktop/years/year_choices.h"

namespace orvanta {

class PreferenceStore;

class DesktopHomeShellState {
  public:
    // Runs a command a menu leaf stands for.
    using Runner = std::function<void(const ShellCommand&)>;

    // ---- the open company -----------------------------------------------------------------
    const OpenCompanyRecord& openCompany() const { return openCompany_; }
    void setOpenCompany(OpenCompanyRecord record) { openCompany_ = std::move(record); }
    bool companyOpen() const { return openCompany_ != nullptr; }
    QString companyId() const { return openCompany_ ? openCompany_->companyId : QString(); }

    // The record the preferences name, or null when "active_company_id" is empty or missing.
    // `userName` gives the company's security user (an error there gives empty text).
    static OpenCompanyRecord loadRecord(const PreferenceStore& prefs,
                                        const std::function<QString(const QString&)>& userName);
    // "<name trimmed> - Orvanta", or "Orvanta" for a blank name.
    static QString windowTitleFor(const QString& companyName);

    // ---- sections, flyout, dashboard -------------------------------------------------------
    std::optional<DesktopSection> activeSection;
    std::optional<DesktopSection> menuSection;
    bool showDashboard = false;
    int dashboardGeneration = 0;
    int contentDepth = 0;
    int popCount = 0;

    // The section drawn highlighted: the open flyout's, else the active one.
    std::optional<DesktopSection> highlightedSection() const {
        return menuSection ? menuSection : activeSection;
    }
    // Whether a card responds: all with a company open, else only company and help.
    bool cardEnabled(DesktopSection section) const;

    // A change of the content navigator: `delta` +1 for a push, −1 for a pop. True when the
    // shell is to queue settleAtRoot().
    bool stackChanged(int delta, bool isPageRoute);
    // The queued check: back at the root through a section clears the highlight and, with a
    // company open, brings up a fresh dashboard. True when something changed.
    bool settleAtRoot();

    // ---- menus and keys (pure) -------------------------------------------------------------
    // The top-level nodes of `section`'s flyout. `companyId` is the open company's identifier
    // (empty: none open); `gst` and `tds` the two flags as they are now. Every leaf's onTap
    // hands its command to `run`.
    static std::vector<MenuNodePtr> menuItems(DesktopSection section, const QString& companyId,
                                              bool gst, bool tds, const Runner& run);
    // The command of a plain key (no Alt, Ctrl, Shift or meta), or none.
    static std::optional<ShellCommand> plainHotkey(int key, bool companyOpen);
    // The command of a key with exactly one of Alt and Ctrl, or none; none with no company.
    static std::optional<ShellCommand> modifierHotkey(int key, const QString& companyId, bool gst);
    // The command of a key press other than Esc: the rules of Shift and meta, Ctrl+Alt+U, then
    // the two tables. Repeats give none.
    static std::optional<ShellCommand> keyCommand(int key, Qt::KeyboardModifiers modifiers,
                                                  bool repeat, const QString& companyId, bool gst);
    // True when a key combination belongs to the shell's tables at all (whatever the company),
    // so that a text field lets it through.
    static bool isShellKey(int key, Qt::KeyboardModifiers modifiers);

    // ---- financial years (pure) ------------------------------------------------------------
    using FyChoices = YearChoices;
    // YearChoices::of.
    static FyChoices fyChoices(const QDate& today, const std::vector<int>& storedStartYears,
                               std::optional<int> activeStartYear);
    // "2025-26" (YearChoices::label).
    static QString fyLabel(int startYear);

  private:
    OpenCompanyRecord openCompany_;
};

}  // namespace orvanta
