/*
 * Hosts the desktop: a side panel of section cards, a navigator for the pages, and a flyout menu
 * laid over them. Keys and menu rows become commands for run(), and most of these go through
 * open(), which returns to the welcome page before it starts the new action. state_ holds the open
 * company, the active section and the open menu; refreshPanel() and rebuildWelcome() redraw from
 * it, so they follow its changes. Work that waits for a page or dialog is a coroutine that checks
 * a QPointer before it touches the shell again, since the shell may be gone by then.
 */
#include "screens/desktop/desktop_home_shell.h"

#include <QtCore/QDebug>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <exception>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/named_routes.h"
#include "navigation/navigator_stack.h"
#include "platform/launcher.h"
#include "platform/window_control.h"
#include "screens/assets/buy_asset_screen.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "screens/assets/sell_asset_screen.h"
#include "screens/cheques/cheque_printing_screen.h"
#include "screens/company/control_panel/control_panel_screen.h"
#include "screens/desktop/help/desktop_help_page.h"
#include "screens/desktop/help/desktop_manual_page.h"
#include "screens/desktop/help/desktop_system_info_page.h"
#include "screens/desktop/menu/desktop_flyout_menu.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/desktop/welcome/desktop_welcome_page.h"
#include "screens/desktop/welcome/transactions_screen.h"
#include "screens/eservices/e_service_actions.h"
#include "screens/imports/master_import_screen.h"
#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/config/deployment_settings.h"
#include "services/db/company_books.h"
#include "services/fy/company_years.h"
#include "services/fy/financial_year_helper.h"
#include "services/locks/company_window_lock.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "vouchers/common/list/txn_type_tile.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "widgets/fields/text_field_key_pass.h"
#include "widgets/pages/page_task.h"
#include "widgets/scroll_area_tab_pass.h"

namespace orvanta {

namespace {

constexpr QRgb kFlyoutAccent = 0xFF1E6BE6;

// A view of the control panel, built by its route with the sources the program hands it.
QWidget* controlPanelPage(ControlPanelDesktopView view) {
    return buildRoute(QStringLiteral("/control_panel"), ControlPanelScreen::viewName(view));
}

// Whether Tab may bring the focus to `w`, as the toolkit's own Tab chain decides it.
bool isContentTabStop(const QWidget* w, const QWidget* window) {
    // The focus policy is a set of bits, so the mask also accepts wider policies that include Tab.
    // A widget with a focus proxy is left out because the focus would land on the proxy instead.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
           w->isVisibleTo(window) && w->isEnabled();
}

// The content area. It claims the shell's keys from text fields inside it, and keeps Tab and
// Shift+Tab inside: from the last control of a page Tab goes round to its first.
class ShellKeyClaim final : public QWidget, public KeyClaimer {
  public:
    using QWidget::QWidget;
    bool claimsKey(const QKeyEvent& event) const override {
        // Only key presses are claimed; a release, or another event type carrying the same key, is
        // answered with false.
        return event.type() == QEvent::KeyPress &&
               DesktopHomeShellState::isShellKey(event.key(), event.modifiers());
    }

  protected:
    bool focusNextPrevChild(bool next) override {
        QWidget* from = QApplication::focusWidget();
        // With the focus outside this area, or nowhere, the toolkit's own Tab handling applies.
        if (!from || !isAncestorOf(from)) return QWidget::focusNextPrevChild(next);
        // The Tab chain runs through the whole window: the stops outside the area are skipped,
        // and so is a scroll area that would hand the focus on (backwards that is out of the
        // area, for it stands before its own controls in the chain).
        for (QWidget* w = from;;) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            // The chain is a ring, so coming back to the start ends the search. Returning true
            // reports the Tab as handled, which keeps the focus from leaving the area.
            if (!w || w == from) return true;  // the only stop: the focus stays
            if (isAncestorOf(w) && isContentTabStop(w, window()) &&
                !ScrollAreaTabPass::passesOver(w)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
};

QString sectionTitleKey(DesktopSection section) {
    switch (section) {
        case DesktopSection::company:
            return QStringLiteral("dsk_nav_company");
        case DesktopSection::controlPanel:
            return QStringLiteral("dsk_nav_control");
        case DesktopSection::transactions:
            return QStringLiteral("dsk_nav_transactions");
        case DesktopSection::reports:
            return QStringLiteral("dsk_nav_reports");
        case DesktopSection::eServices:
            return QStringLiteral("dsk_nav_eservices");
        case DesktopSection::help:
            return QStringLiteral("dsk_nav_help");
    }
    return QString();
}

}  // namespace

// The sources are copied and not moved: the arguments are evaluated in no fixed order, so a move
// could empty them before defaults() reads them.
DesktopHomeShell::DesktopHomeShell(DesktopSources sources, QWidget* parent)
    : DesktopHomeShell(sources, DesktopShellServices::defaults(sources), parent) {}

DesktopHomeShell::DesktopHomeShell(DesktopSources sources, DesktopShellServices services,
                                   QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), services_(std::move(services)) {
    setObjectName(QStringLiteral("DesktopHomeShell"));
    // The shell holds the keyboard for the welcome page and hands it to a card (focusInEvent):
    // it is no Tab stop of its own, for it draws no focus.
    setFocusPolicy(Qt::NoFocus);

    // Panel and content fill the shell; the overlay and the flyout lie above them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    panel_ = new ShellSidePanel([this](DesktopSection s) { onCardTap(s); },
                                [this]() {
                                    if (flyout_) closeMenu();
                                },
                                this);
    panel_->setFixedWidth(kPanelWidth);
    row->addWidget(panel_);
    // The content area sits in a claimer so that text fields in its pages let the shell's
    // keys through.
    auto* contentFrame = new ShellKeyClaim(this);
    auto* frameColumn = new QVBoxLayout(contentFrame);
    frameColumn->setContentsMargins(0, 0, 0, 0);
    content_ = new NavigatorStack(contentFrame);
    content_->setObjectName(QStringLiteral("shellContent"));
    // Pages in the content area draw no back arrow.
    content_->setProperty("hidesBackArrow", true);
    // On the welcome page the shell holds the keyboard.
    content_->setRootFocus(this);
    frameColumn->addWidget(content_);
    row->addWidget(contentFrame, 1);

    // Covers the content area while a menu is open, so that a press beside the menu reaches
    // eventFilter() and closes it. It starts as a child of the shell and moves to the menu's layer
    // when a menu first opens.
    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("shellFlyoutOverlay"));
    overlay_->hide();
    overlay_->installEventFilter(this);

    // Connected before the welcome root is pushed, so that a signal from this first push reaches
    // the state too.
    connect(content_, &NavigatorStack::pushed, this,
            [this](QWidget* page) { onStackChanged(page, +1); });
    connect(content_, &NavigatorStack::popped, this,
            [this](QWidget* page, const QVariant&) { onStackChanged(page, -1); });
    // This page stays at the bottom of the navigator and rebuildWelcome() swaps only what it
    // contains, so a depth of 1 means that the welcome page is on top.
    welcomeRoot_ = new QWidget();
    welcomeRoot_->setObjectName(QStringLiteral("welcomeRoot"));
    auto* rootColumn = new QVBoxLayout(welcomeRoot_);
    rootColumn->setContentsMargins(0, 0, 0, 0);
    content_->push(welcomeRoot_);

    keyPass_ = new TextFieldKeyPass(this);

    // Needs the panel and the welcome root, for it ends by redrawing both.
    loadOpenCompany();
    connect(&flushTimer_, &QTimer::timeout, this, &DesktopHomeShell::flushTick);
    flushTimer_.start(kFlushIntervalMs);
}

// The timer stops first so that no flush starts during the teardown. Either pointer may already be
// null if the window deleted its children earlier, and deleting null does nothing.
DesktopHomeShell::~DesktopHomeShell() {
    flushTimer_.stop();
    // They may lie in the window rather than in the shell.
    delete flyout_.data();
    delete overlay_.data();
}

// The search begins with the widget itself, so a shell passed in is its own answer. Null comes
// back for a null widget or one outside a shell.
DesktopHomeShell* DesktopHomeShell::maybeOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* shell = qobject_cast<DesktopHomeShell*>(const_cast<QWidget*>(w))) return shell;
    return nullptr;
}

// The year notifier lives in memory and would keep the closed company's year if only the
// preferences were cleared.
void DesktopHomeShell::clearOpenCompany(PreferenceStore& prefs) {
    ActiveCompany::clear(prefs);
    prefs.remove(QStringLiteral("active_company_name"));
    activeFYStartYearNotifier().setValue(std::nullopt);
}

// ---- the open company ---------------------------------------------------------------------

void DesktopHomeShell::loadOpenCompany() {
    // A null record means that no company is open. A failed read leaves it null, so the shell then
    // shows the closed state, with an empty title, and the error goes to the debug output.
    OpenCompanyRecord record;
    try {
        auto userName = [this](const QString& id) -> QString {
            // Caught separately, so that a failing user lookup costs only the user name and not
            // the whole record.
            try {
                return services_.securityUserName ? services_.securityUserName(id) : QString();
            } catch (const std::exception&) {
                return QString();
            }
        };
        record = DesktopHomeShellState::loadRecord(sources_.prefs(), userName);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DesktopHomeShell error: ") +
                                  QString::fromUtf8(e.what());
    }
    state_.setOpenCompany(record);
    const QString name = record ? record->name.trimmed() : QString();
    if (services_.setTitles) services_.setTitles(name);
    refreshPanel();
    rebuildWelcome();
}

void DesktopHomeShell::rebuildWelcome() {
    QWidget* dashboard = nullptr;
    if (state_.companyOpen() && state_.showDashboard) {
        dashboard = new TransactionsScreen(sources_, state_.companyId(), true);
        // The name carries the company and the generation: for a company "c1" in generation 2 it
        // is "c1_2".
        dashboard->setObjectName(state_.companyId() + QLatin1Char('_') +
                                 QString::number(state_.dashboardGeneration));
    }
    QLayout* column = welcomeRoot_->layout();
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The widget goes later, from the event loop, because a rebuild may be started by
    // a handler of the very page being replaced.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    column->addWidget(new DesktopWelcomePage(state_.openCompany(), dashboard,
                                             sources_.deployment().maker, welcomeRoot_));
}

QCoro::Task<> DesktopHomeShell::companyOpened() {
    QPointer<DesktopHomeShell> self(this);
    // The pages close before the new record is loaded, so that none of them stays open over
    // another company or year.
    content_->popToFirst();
    state_.showDashboard = false;
    state_.activeSection.reset();
    loadOpenCompany();
    focusShell();
    // What waited while the company was closed (saved offline, or before a crash) goes up.
    const QString opened =
        state_.companyId().isEmpty() ? ActiveCompany::id(sources_.prefs()) : state_.companyId();
    // When the record could not be loaded, the identifier comes from the preferences, so the
    // waiting changes are still scheduled.
    if (!opened.isEmpty()) sources_.drive().scheduleSync(opened);
    co_return;
}

QCoro::Task<> DesktopHomeShell::closeCompany() {
    QPointer<DesktopHomeShell> self(this);
    // Taken before any step runs: step 4 clears the preference it may come from and step 9 clears
    // the state. The settings are flushed before the lock is released, so that a window opening
    // the company next finds them written.
    const QString id =
        state_.companyId().isEmpty() ? ActiveCompany::id(sources_.prefs()) : state_.companyId();
    // 1. Nothing copied in this company can be pasted into the next one.
    if (services_.clearCopiedVoucher) services_.clearCopiedVoucher();
    // 2. The company's settings file (every company's with none open).
    if (services_.flushSettings) services_.flushSettings(id);
    // 3. Its database is no longer the selected one.
    if (services_.deselectDatabase) services_.deselectDatabase();
    // 4. The active-company preferences.
    if (services_.clearOpenCompanyPrefs) services_.clearOpenCompanyPrefs();
    // 5. Another window may open it now.
    if (services_.releaseLock) services_.releaseLock(id);
    // 6. Titles.
    if (services_.setTitles) services_.setTitles(QString());
    // 7. GST and TDS flags.
    if (services_.refreshTaxFlags) services_.refreshTaxFlags();
    // The steps above run callbacks from outside the shell; if one of them destroyed it, the rest
    // must not touch its members.
    if (!self) co_return;
    // 8. Every page closes without being asked.
    content_->popToFirst();
    // 9. The shell's own state.
    state_.setOpenCompany(nullptr);
    state_.activeSection.reset();
    state_.showDashboard = false;
    // The focus is not restored here, because focusShell() sets it once the welcome page is
    // rebuilt.
    closeMenu(false);
    refreshPanel();
    rebuildWelcome();
    focusShell();
}

// The identifier is taken by value, so the coroutine owns it across the wait. Deleting a company
// other than the open one changes nothing here.
QCoro::Task<> DesktopHomeShell::companyDeleted(QString companyId) {
    if (state_.companyOpen() && state_.companyId() == companyId) co_await closeCompany();
}

QCoro::Task<> DesktopHomeShell::restoreOpenCompanyPrefs() {
    // The record in state_ is what the shell regards as open, and the preferences are written back
    // from it, whatever the set-up page left in them.
    const OpenCompanyRecord record = state_.openCompany();
    try {
        sources_.selectCompany(record ? record->companyId : QString());
        if (services_.flushSettings) services_.flushSettings(QString());
        PreferenceStore& prefs = sources_.prefs();
        if (!record) {
            ActiveCompany::clear(prefs);
            prefs.remove(QStringLiteral("active_company_name"));
        } else {
            ActiveCompany::setId(record->companyId, prefs);
            // The name is read afresh from the company's own key, so a name changed in the set-up
            // is taken over; the record's older name serves only when that key holds nothing.
            prefs.setString(QStringLiteral("active_company_name"),
                            prefs.getString(record->companyId + QStringLiteral("_name"))
                                .value_or(record->name));
        }
        if (services_.refreshTaxFlags) services_.refreshTaxFlags();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DesktopHomeShell.restoreOpenCompanyPrefs error: ") +
                                  QString::fromUtf8(e.what());
    }
    // Stands outside the try block, so that the shell reloads and redraws even when the restore
    // failed halfway.
    loadOpenCompany();
    co_return;
}

QCoro::Task<> DesktopHomeShell::changeUserPassword() {
    if (!state_.companyOpen() || !services_.changeUserPassword) co_return;
    QPointer<DesktopHomeShell> self(this);
    // Arguments of an awaited call are named values, never temporaries.
    const QString id = state_.companyId();
    co_await services_.changeUserPassword(this, id);
    // The user name is part of the record, so a change made in the dialog shows only after a
    // reload.
    if (self) self->loadOpenCompany();
}

QCoro::Task<> DesktopHomeShell::openCompanyList() {
    QPointer<DesktopHomeShell> self(this);
    // The open company is closed first, so the list appears over a welcome page without a company.
    if (state_.companyOpen()) co_await closeCompany();
    if (!self) co_return;
    const std::function<QCoro::Task<>(NavigatorStack*)> action =
        [](NavigatorStack* nav) -> QCoro::Task<> {
        nav->push(controlPanelPage(ControlPanelDesktopView::openCompany));
        co_return;
    };
    co_await open(DesktopSection::company, action);
}

void DesktopHomeShell::flushTick() {
    // Skips the tick with no company open: an empty identifier would ask for every company's
    // settings to be flushed.
    if (!state_.companyOpen() || !services_.flushSettings) return;
    services_.flushSettings(state_.companyId());
}

// ---- the content navigator ----------------------------------------------------------------

void DesktopHomeShell::onStackChanged(QWidget*, int delta) {
    // Every page of the content navigator is a page route: dialogs never go on it.
    if (!state_.stackChanged(delta, true) || checkQueued_) return;
    // Several changes in one turn, as when a whole stack is popped, share a single check. It runs
    // from the event loop, so a pop followed at once by a push is judged by where the stack ends
    // up.
    checkQueued_ = true;
    QPointer<DesktopHomeShell> self(this);
    QTimer::singleShot(0, this, [self]() {
        if (!self) return;
        self->checkQueued_ = false;
        if (!self->isVisible()) return;
        // Compared after settling, so that the welcome page is rebuilt only if the dashboard was
        // switched on or off or has a new generation; otherwise redrawing the panel is enough.
        const bool wasDashboard = self->state_.showDashboard;
        const int generation = self->state_.dashboardGeneration;
        if (self->state_.settleAtRoot()) {
            self->refreshPanel();
            if (wasDashboard != self->state_.showDashboard ||
                generation != self->state_.dashboardGeneration)
                self->rebuildWelcome();
        }
    });
}

// Closes the pages one at a time and lets each of them refuse. An unchanged popCount after
// maybePop() means that the page stayed, and the answer is then false; without this test the loop
// would ask the same page forever. From a depth of 3, two agreed pops lead to true.
QCoro::Task<bool> DesktopHomeShell::backToWelcome() {
    QPointer<DesktopHomeShell> self(this);
    if (!content_) co_return false;
    while (self && self->content_->depth() > 1) {
        const int before = self->state_.popCount;
        co_await self->content_->maybePop();
        if (!self || self->state_.popCount == before) co_return false;
    }
    co_return static_cast<bool>(self);
}

// The action is taken by value and so lives in this coroutine until the awaited call ends. That
// matters because a lambda coroutine reads its captures from the function object, which must
// outlast it.
QCoro::Task<> DesktopHomeShell::open(DesktopSection section,
                                     std::function<QCoro::Task<>(NavigatorStack*)> action) {
    QPointer<DesktopHomeShell> self(this);
    closeMenu(false);
    if (!co_await backToWelcome() || !self) co_return;
    // Set only once the old pages have closed, so a page that refuses to close keeps its own
    // section highlighted.
    state_.activeSection = section;
    refreshPanel();
    co_await action(content_);
    if (!self) co_return;
    // The action may have pushed nothing, or have waited until its page was closed again. Back on
    // the welcome page, no section may stay marked as active.
    if (content_->depth() <= 1 && state_.activeSection) {
        state_.activeSection.reset();
        refreshPanel();
    }
}

void DesktopHomeShell::openWidget(DesktopSection section, std::function<QWidget*()> build) {
    // The page is built inside the action, after the old pages have closed, so a refusal leaves no
    // unused page behind. The task is not awaited: a QCoro task starts at once and carries on by
    // itself.
    open(section, [build = std::move(build)](NavigatorStack* nav) -> QCoro::Task<> {
        if (QWidget* page = build()) nav->push(page);
        co_return;
    });
}

void DesktopHomeShell::openNamed(DesktopSection section, QString route, QVariant argument) {
    // Route and argument are captured by value, since the action may run after this method has
    // returned.
    open(section, [route, argument](NavigatorStack* nav) -> QCoro::Task<> {
        nav->pushNamed(route, argument);
        co_return;
    });
}

void DesktopHomeShell::addVoucher(const TxnTypeTile* tile) {
    if (!tile) return;
    openNamed(DesktopSection::transactions, tile->routeText(),
              route_args::voucher(state_.companyId(), tile->accentColor, QStringLiteral("add")));
}

// Runs when the page is about to be pushed, so it reads the company open at that moment. A null
// result, as for a voucher list without a tile, makes openWidget() push nothing. The switch has no
// default, so a compiler that warns about unhandled values will point out a page added later.
QWidget* DesktopHomeShell::buildPage(ShellPage page, const TxnTypeTile* tile) const {
    const QString id = state_.companyId();
    switch (page) {
        case ShellPage::none:
            return nullptr;
        case ShellPage::controlPanelOpenCompany:
            return controlPanelPage(ControlPanelDesktopView::openCompany);
        case ShellPage::controlPanelEditCompany:
            return controlPanelPage(ControlPanelDesktopView::editCompany);
        case ShellPage::controlPanelDeleteCompany:
            return controlPanelPage(ControlPanelDesktopView::deleteCompany);
        case ShellPage::controlPanelBackup:
            return controlPanelPage(ControlPanelDesktopView::backup);
        case ShellPage::chequePrinting:
            return new ChequePrintingScreen(sources_.prefs, id);
        case ShellPage::voucherList:
            return tile ? TransactionsScreen::voucherListScreen(
                              *sources_.books, sources_.deployment().maker, id, *tile)
                        : nullptr;
        case ShellPage::buyAsset:
            return new BuyAssetScreen(*sources_.books, id);
        case ShellPage::sellAsset:
            return new SellAssetScreen(*sources_.books, id);
        case ShellPage::depreciationSchedule:
            return new DepreciationScheduleScreen(
                {sources_.books, sources_.prefs, sources_.deployment().maker}, id);
        case ShellPage::manual:
            return new DesktopManualPage(sources_.deployment().maker);
        case ShellPage::keyboardHelp:
            return new DesktopHelpPage();
        case ShellPage::systemInfo:
            return new DesktopSystemInfoPage(sources_);
        case ShellPage::masterImport:
            return new MasterImportScreen(id);
    }
    return nullptr;
}

void DesktopHomeShell::run(const ShellCommand& c) {
    using Kind = ShellCommand::Kind;
    switch (c.kind) {
        case Kind::openNamed:
            openNamed(c.section, c.route, c.argument);
            break;
        case Kind::openPage: {
            // Copied out of the command, which may be gone when the page is built: keyPressEvent()
            // passes a local one. The tile is copied as a pointer only, so the tile itself must
            // live on.
            const ShellPage page = c.page;
            const TxnTypeTile* tile = c.tile;
            openWidget(c.section, [this, page, tile]() { return buildPage(page, tile); });
            break;
        }
        case Kind::addVoucher:
            addVoucher(c.tile);
            break;
        case Kind::addCompany:
            addCompany();
            break;
        case Kind::editOpenCompany:
            editOpenCompany();
            break;
        case Kind::closeCompany:
            // Not awaited, like the other tasks started here; the coroutine guards itself with its
            // own pointer to the shell.
            closeCompany();
            break;
        case Kind::exitApp:
            WindowControl::close();
            break;
        case Kind::openEService:
        case Kind::editEServiceLogin: {
            // Both kinds share one path and differ only in the call made at its end, so the choice
            // is kept as a flag for the lambda to capture.
            const bool login = c.kind == Kind::editEServiceLogin;
            const EServiceType type = c.eService;
            const QString id = state_.companyId();
            // A credential store that cannot answer ends the task with its error: shown on the
            // shell's notice bar, never dropped.
            startPageTask(this, open(DesktopSection::eServices,
                                     [login, type, id](NavigatorStack* nav) -> QCoro::Task<> {
                                         if (login)
                                             co_await editEServiceLogin(nav, id, type);
                                         else
                                             co_await openEService(nav, id, type);
                                     }));
            break;
        }
        case Kind::showMenu:
            showMenu(c.section);
            break;
        case Kind::changeFinancialYear:
            changeFinancialYear();
            break;
        case Kind::openCalculator:
            Launcher::openCalculator(sources_.deployment().calculatorProgram);
            break;
        case Kind::openCompanyList:
            openCompanyList();
            break;
    }
}

QCoro::Task<> DesktopHomeShell::addCompany() {
    QPointer<DesktopHomeShell> self(this);
    // Asked after the set-up closes, when the shell may be gone.
    const std::function<PreferenceStore&()> prefs = sources_.prefs;
    QString id;
    try {
        id = CompanyDataStore::nextCompanyId();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DesktopHomeShell.addCompany error: ") +
                                  QString::fromUtf8(e.what());
        co_return;
    }
    // The lock is taken before the set-up opens, so that another window cannot work under the same
    // new identifier. If it cannot be had, nothing opens.
    if (!CompanyWindowLock::acquire(id) || !self) co_return;
    const std::function<QCoro::Task<>(NavigatorStack*)> action =
        [id](NavigatorStack* nav) -> QCoro::Task<> {
        const QString route = QStringLiteral("/setup");
        const QVariant argument = id;
        // Waits until the set-up page has closed, so open() returns only then and the steps after
        // it see what the set-up did.
        co_await nav->pushNamedAndWait(route, argument);
    };
    co_await open(DesktopSection::company, action);
    // A set-up left without making the company active gives its lock back; if the new company is
    // now the active one, the lock stays with this window.
    if (ActiveCompany::id(prefs()) != id) CompanyWindowLock::release(id);
    if (self) co_await self->restoreOpenCompanyPrefs();
}

QCoro::Task<> DesktopHomeShell::editOpenCompany() {
    if (!state_.companyOpen()) co_return;
    QPointer<DesktopHomeShell> self(this);
    const QString id = state_.companyId();
    const std::function<QCoro::Task<>(NavigatorStack*)> action =
        [id](NavigatorStack* nav) -> QCoro::Task<> {
        const QString route = QStringLiteral("/setup");
        const QVariant argument = id;
        co_await nav->pushNamedAndWait(route, argument);
    };
    co_await open(DesktopSection::company, action);
    // The set-up may have changed the active-company preferences or the name, so both are brought
    // in line with the shell even when nothing was saved.
    if (self) co_await self->restoreOpenCompanyPrefs();
}

QCoro::Task<> DesktopHomeShell::changeFinancialYear() {
    if (!state_.companyOpen()) co_return;
    QPointer<DesktopHomeShell> self(this);
    const QString id = state_.companyId();
    const QString name = state_.openCompany()->name;
    DesktopHomeShellState::FyChoices choices;
    try {
        // The database is held only for this read. The dialogs below may stay open for long, so it
        // is asked for again before the year is written.
        const auto db = sources_.books->database();
        const CompanyYears years = CompanyYears::read(*db, id);
        choices = DesktopHomeShellState::fyChoices(Clock::today(), years.startYears(), years.active);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DesktopHomeShell.changeFinancialYear error: ") +
                                  QString::fromUtf8(e.what());
        co_return;
    }
    if (!services_.chooseFinancialYear) co_return;
    const std::optional<int> chosen = co_await services_.chooseFinancialYear(this, name, choices);
    // No value means that the dialog was cancelled, and picking the current year again would
    // change nothing; both end here before anything is written.
    if (!self || !chosen || *chosen == choices.current) co_return;
    // Shown before the switch, while the old year is still the active one.
    if (self->services_.showClosedYearChanges)
        co_await self->services_.showClosedYearChanges(self, id, *chosen);
    if (!self) co_return;
    std::optional<FyClosingResult> closing;
    try {
        auto db = sources_.books->database();
        closing = FinancialYearHelper::setActiveFY(*db, id, *chosen);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DesktopHomeShell.changeFinancialYear error: ") +
                                  QString::fromUtf8(e.what());
        co_return;
    }
    // Reached only after the year was stored. A failed write returns above, so the notifier does
    // not announce a year that the books do not have.
    activeFYStartYearNotifier().setValue(*chosen);
    if (closing && self->services_.showClosingSummary)
        co_await self->services_.showClosingSummary(self, *closing);
    // Open pages belong to the former year, so the company is treated as newly opened: the pages
    // close and the record is loaded again.
    if (self) co_await self->companyOpened();
}

// ---- the flyout ---------------------------------------------------------------------------

void DesktopHomeShell::refreshPanel() {
    panel_->update(state_.highlightedSection(), state_.companyOpen());
}

void DesktopHomeShell::onCardTap(DesktopSection section) {
    if (!state_.cardEnabled(section)) return;
    // A tap on the card whose menu is open closes that menu; a tap on another enabled card
    // replaces the flyout without closing the overlay first.
    if (state_.menuSection == section && flyout_) {
        closeMenu();
        return;
    }
    // Remembered only for the first menu. When the user goes from one menu to the next, the focus
    // may lie in the flyout, which is about to disappear, so the earlier widget is kept.
    if (!focusBeforeMenu_) focusBeforeMenu_ = QApplication::focusWidget();
    state_.menuSection = section;
    if (flyout_) flyout_->deleteLater();
    QWidget* layer = menuLayer();
    // Giving a widget a new parent hides it in Qt, so the overlay must be shown again further
    // down.
    if (overlay_->parentWidget() != layer) {
        overlay_->setParent(layer);
        // A web view made while the menu is open comes above it: the menu goes on top again.
        if (layer != this) layer->installEventFilter(this);
    }
    // The menu's callbacks hold a guarded pointer, because the menu is a child of the window and
    // not of the shell.
    QPointer<DesktopHomeShell> self(this);
    flyout_ = new DesktopFlyoutMenu(
        AppStrings::of(sectionTitleKey(section)), kFlyoutAccent,
        DesktopHomeShellState::menuItems(section, state_.companyId(),
                                         isGstApplicableNotifier().value(),
                                         isTdsApplicableNotifier().value(),
                                         [self](const ShellCommand& c) {
                                             if (self) self->run(c);
                                         }),
        [](const MenuNodePtr& node) {
            if (node->onTap) node->onTap();
        },
        [self](bool restoreFocus) {
            if (self) self->closeMenu(restoreFocus);
        },
        layer);
    flyout_->passUnusedKeysTo(this);
    flyout_->setObjectName(QStringLiteral("DesktopFlyoutMenu_") +
                           QString::number(static_cast<int>(section)));
    // Changed rows can change the size the flyout asks for, so it is placed again.
    connect(flyout_, &DesktopFlyoutMenu::rowsChanged, this, &DesktopHomeShell::placeFlyout);
    overlay_->show();
    // The order matters: the overlay is raised first and the flyout after it, otherwise the
    // overlay would cover the menu and take its clicks.
    overlay_->raise();
    placeFlyout();
    flyout_->show();
    flyout_->raise();
    refreshPanel();
}

void DesktopHomeShell::showMenu(DesktopSection section) {
    // Unlike a tap on the card, asking for a menu that is already open leaves it open.
    if (state_.menuSection == section && flyout_) return;
    onCardTap(section);
}

void DesktopHomeShell::closeMenu(bool restoreFocus) {
    // Copied and cleared before the early return, so that the next menu remembers a fresh widget
    // however this call ends.
    QPointer<QWidget> remembered = focusBeforeMenu_;
    focusBeforeMenu_.clear();
    if (!flyout_) {
        state_.menuSection.reset();
        return;
    }
    // Hidden at once but deleted later, since the call can come from the flyout's own callback.
    // Clearing the pointer makes the menu count as closed from here on.
    flyout_->hide();
    flyout_->deleteLater();
    flyout_.clear();
    if (overlay_) overlay_->hide();
    state_.menuSection.reset();
    refreshPanel();
    if (restoreFocus) {
        // The remembered widget may have been deleted, hidden or moved out of the shell by a menu
        // command. The focus then goes to the shell instead of to something the user cannot see.
        if (remembered && remembered->isVisible() && remembered->focusPolicy() != Qt::NoFocus &&
            isAncestorOf(remembered))
            remembered->setFocus();
        else
            focusShell();
    }
}

QWidget* DesktopHomeShell::menuLayer() {
    // Lying in the window, the menu can cover pages as well as widgets placed beside the shell;
    // the price is that placeFlyout() has to translate its coordinates.
    return window();
}

void DesktopHomeShell::placeFlyout() {
    if (!overlay_) return;  // the window is taking its children down
    // Placed in the shell's terms, then moved into the layer's.
    const QWidget* layer = overlay_->parentWidget();
    const QPoint origin = layer && layer != this ? mapTo(layer, QPoint(0, 0)) : QPoint(0, 0);
    // The overlay leaves the side panel free, so a tap on another card switches menus directly
    // instead of only closing the open one.
    overlay_->setGeometry(
        QRect(kPanelWidth, 0, qMax(0, width() - kPanelWidth), height()).translated(origin));
    if (!flyout_) return;
    const int left = kPanelWidth + 6;
    // The width stays between 280 and 300 px: a wish for 350 becomes 300, one for 200 becomes 280.
    // The height leaves 16 px of the shell free, and qMax keeps the upper bound from falling below
    // the lower one, which std::clamp does not allow.
    const int w = std::clamp(flyout_->sizeHint().width(), 280, 300);
    const int h = std::clamp(flyout_->sizeHint().height(), 0, qMax(0, height() - 16));
    int top = 16;
    // The menu opens level with its card; if that card is hidden or has no height yet, it stays 16
    // px from the top.
    if (state_.menuSection) {
        ShellNavCard* card = panel_->card(*state_.menuSection);
        if (card->isVisible() && card->height() > 0) top = card->mapTo(this, QPoint(0, 0)).y();
    }
    // Moves the menu up when it would reach past the bottom margin: in a shell 700 px high, a menu
    // of 500 px at a card at 300 would end at 800, so its top becomes 700 - 8 - 500 = 192. It is
    // not moved higher than 8 px.
    if (top + h > height() - 8) top = qMax(8, height() - 8 - h);
    flyout_->setGeometry(QRect(left, top, w, h).translated(origin));
}

// ---- keys and layout ----------------------------------------------------------------------

void DesktopHomeShell::keyPressEvent(QKeyEvent* event) {
    // A held key acts once; without this it would go on opening or closing pages while it is down.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape undoes one layer at a time: first the menu, then the top page, which may refuse.
        // On the welcome page it is left to the parent.
        if (flyout_) {
            closeMenu(true);
            event->accept();
            return;
        }
        if (content_->depth() > 1) {
            content_->maybePop();
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    // The keypad flag is removed so that a key on the numeric pad matches the same key elsewhere
    // on the keyboard.
    const std::optional<ShellCommand> command = DesktopHomeShellState::keyCommand(
        event->key(), event->modifiers() & ~Qt::KeypadModifier, false, state_.companyId(),
        isGstApplicableNotifier().value());
    if (!command) {
        // Keys without a command are passed on, so a parent widget can still use them.
        event->ignore();
        return;
    }
    event->accept();
    run(*command);
}

bool DesktopHomeShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == overlay_ && event->type() == QEvent::MouseButtonPress) {
        // The press is consumed, so closing the menu does not also click whatever lies beneath the
        // overlay.
        closeMenu();
        return true;
    }
    // Qt reports a new child while it may still be under construction, so the raising waits for
    // the event loop. The menu may have been closed by then, which is why the pointers are tested
    // again.
    if (event->type() == QEvent::ChildAdded && flyout_ && overlay_ &&
        watched == overlay_->parentWidget()) {
        QPointer<DesktopHomeShell> self(this);
        QTimer::singleShot(0, this, [self]() {
            if (!self || !self->flyout_ || !self->overlay_) return;
            self->overlay_->raise();
            self->flyout_->raise();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopHomeShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay and the menu are in no layout, so they have to be placed by hand whenever the
    // shell changes size.
    placeFlyout();
}

void DesktopHomeShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusShell();
}

void DesktopHomeShell::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The keys a card leaves come back here through the panel.
    if (QApplication::focusWidget() != this) return;
    // Passes the focus and its reason on to the first enabled card. With no card enabled, the
    // shell keeps the keyboard itself.
    if (ShellNavCard* card = panel_->firstEnabledCard()) card->setFocus(event->reason());
}

void DesktopHomeShell::hideEvent(QHideEvent* event) {
    // The menu lies in the window, not in the shell: it would stay over whatever covers the
    // shell now. A window minimised takes the menu along with it.
    if (flyout_ && !event->spontaneous()) closeMenu(false);
    QWidget::hideEvent(event);
}

void DesktopHomeShell::focusShell() {
    // Works despite the NoFocus policy, which governs Tab and clicks but not a direct call.
    // focusInEvent() then hands the focus on to a card.
    setFocus(Qt::OtherFocusReason);
}

}  // namespace orvanta
