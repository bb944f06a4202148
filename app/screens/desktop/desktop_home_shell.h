#pragma once
// The working surface of the main window under the title bar: the side panel of six section
// cards, the content area with a navigator of its own whose root is the welcome page, the
// flyout menu of a card, and the window-wide keys. It also holds the open company as the
// interface sees it: its record, its name in the titles, its periodic settings export, closing
// it and changing its financial year. The control panel opens companies and then tells the
// shell (companyOpened).
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>

#include "navigation/home_shell_link.h"
#include "screens/desktop/menu/desktop_flyout_menu.h"
#include "screens/desktop/desktop_home_shell_state.h"
#include "screens/desktop/desktop_shell_services.h"

namespace orvanta {

class DesktopFlyoutMenu;
class NavigatorStack;
class PreferenceStore;
class ShellSidePanel;
class TextFieldKeyPass;

class DesktopHomeShell final : public QWidget, public HomeShellLink {
    Q_OBJECT
  public:
    static constexpr int kPanelWidth = 340;
    static constexpr int kFlushIntervalMs = 30000;

    // Over `sources`, with the default services over them.
    explicit DesktopHomeShell(DesktopSources sources, QWidget* parent = nullptr);
    DesktopHomeShell(DesktopSources sources, DesktopShellServices services,
                     QWidget* parent = nullptr);
    ~DesktopHomeShell() override;

    // The shell around `widget`, or null (a page of the root navigator has none).
    static DesktopHomeShell* maybeOf(const QWidget* widget);
    // Forgets "active_company_id" and "active_company_name"; the active year becomes none.
    static void clearOpenCompany(PreferenceStore& prefs);

    const DesktopHomeShellState& state() const { return state_; }
    NavigatorStack* content() const { return content_; }
    DesktopFlyoutMenu* flyout() const { return flyout_; }
    ShellSidePanel* sidePanel() const { return panel_; }
    QTimer& flushTimer() { return flushTimer_; }

    // After a company was opened: back to the root without asking, record reloaded, no
    // dashboard, no highlight, focus on the shell.
    QCoro::Task<> companyOpened() override;
    // Closes the open company (see the .cpp for the order of its steps).
    QCoro::Task<> closeCompany() override;
    // Closes the open company when it is `companyId`.
    QCoro::Task<> companyDeleted(QString companyId) override;
    // Selection and active-company preferences back in line with the record.
    QCoro::Task<> restoreOpenCompanyPrefs() override;
    QString openCompanyId() const override { return state_.companyId(); }
    QCoro::Task<> changeUserPassword();
    // Closes the open company (awaited), then shows the control panel's open-company view.
    QCoro::Task<> openCompanyList();

    // Runs a menu or key command (started, not awaited by the caller).
    void run(const ShellCommand& command);
    // The flyout of `section` (nothing when it is open already).
    void showMenu(DesktopSection section);
    // A tap on a card.
    void onCardTap(DesktopSection section);
    // Closes the open flyout, restoring the focus unless told not to.
    void closeMenu(bool restoreFocus = true);
    // One tick of the periodic settings export.
    void flushTick();
    // The common path: flyout closed, content back at the root (nothing runs when a page
    // refuses), section highlighted, `action` awaited.
    QCoro::Task<> open(DesktopSection section,
                       std::function<QCoro::Task<>(NavigatorStack*)> action);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void loadOpenCompany();
    void rebuildWelcome();
    void refreshPanel();
    // Where the flyout and its overlay lie: the top-level window, above every child of it, the
    // portal web views among them (they lie over the whole window, not inside the shell).
    QWidget* menuLayer();
    void placeFlyout();
    void onStackChanged(QWidget* page, int delta);
    QCoro::Task<bool> backToWelcome();
    void openWidget(DesktopSection section, std::function<QWidget*()> build);
    void openNamed(DesktopSection section, QString route, QVariant argument);
    void addVoucher(const TxnTypeTile* tile);
    QWidget* buildPage(ShellPage page, const TxnTypeTile* tile) const;
    QCoro::Task<> addCompany();
    QCoro::Task<> editOpenCompany();
    QCoro::Task<> changeFinancialYear();
    void focusShell();

    DesktopSources sources_;
    DesktopShellServices services_;
    DesktopHomeShellState state_;
    ShellSidePanel* panel_;
    NavigatorStack* content_;
    QWidget* welcomeRoot_;
    // Children of the menu layer, not of the shell: they go with the shell all the same.
    QPointer<QWidget> overlay_;
    QPointer<DesktopFlyoutMenu> flyout_;
    QPointer<QWidget> focusBeforeMenu_;
    QTimer flushTimer_;
    TextFieldKeyPass* keyPass_;
    bool checkQueued_ = false;
};

}  // namespace orvanta
