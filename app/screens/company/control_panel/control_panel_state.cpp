/*
 * Loads the panel's company rows and runs the flows that open, add and edit a company. A load
 * turns preferences and each company's stored years into string rows, and the year helpers here
 * derive labels, cards and choices from those rows alone. An open passes through the user check,
 * the window lock, the year step and the preferences, and puts the window's keys back when a step
 * fails. The flows suspend at user dialogs and database work, so they test again whether the panel
 * is shown before touching the screen. Active company and year are shared through the preferences
 * and a notifier, which a reload reads back or sets.
 */
#include "screens/company/control_panel/control_panel_state.h"
#include "screens/company/control_panel/control_panel_state_p.h"

#include <QtCore/QDate>
#include <QtCore/QDebug>

#include <algorithm>
#include <set>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/company_books.h"
#include "services/fy/company_years.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/tax/gst/company_gst_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// The items of a ","-joined list of years that are numbers, in their order.
std::vector<int> yearList(const QString& joined) {
    // Blank and non-numeric items are dropped without an error, so "2025, x,2023" gives 2025 and
    // 2023, and an empty text gives an empty list.
    std::vector<int> years;
    for (const QString& item : joined.split(QLatin1Char(','))) {
        if (item.trimmed().isEmpty()) continue;
        bool ok = false;
        const int year = item.trimmed().toInt(&ok);
        if (ok) years.push_back(year);
    }
    return years;
}

// Whether now is on or after 15 March of `calendarYear`, 00:00 local time.
bool yearEndingSoon(int calendarYear) {
    // Callers pass a start year plus one, the calendar year in which that financial year ends: for
    // 2025-26 they pass 2026, and this turns true on 15 March 2026.
    return Clock::now() >= QDateTime(QDate(calendarYear, 3, 15), QTime(0, 0));
}

// The inverse of yearList(): the order is kept, and an empty list gives an empty text.
QString joined(const std::vector<int>& years) {
    QStringList parts;
    for (int y : years) parts << QString::number(y);
    return parts.join(QLatin1Char(','));
}

// The window's open-company keys as they were before an open, to put back when it fails.
struct OpenUndo {
    // Takes the two references only; openCompany() fills the remaining fields itself, before the
    // selection or a preference changes.
    OpenUndo(CompanyRegister& register_, PreferenceStore& prefs_)
        : companies(register_), prefs(prefs_) {}
    CompanyRegister& companies;
    PreferenceStore& prefs;
    QString selected;
    // No value means the key was absent, so restore() removes it instead of writing an empty text.
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<int> year;
    bool heldBefore = false;

    // Must not raise a standard exception, since openCompany() calls it while handling an earlier
    // error. A step that fails here is logged and the steps after it are skipped.
    void restore(const QString& companyId) const {
        try {
            // A company this window already held before the open keeps its lock; only a lock taken
            // by the open itself is given back.
            if (!heldBefore) companies.releaseLock(companyId);
            companies.selectCompany(selected);
            if (id)
                prefs.setString(QString::fromLatin1(ActiveCompany::kIdKey), *id);
            else
                prefs.remove(QString::fromLatin1(ActiveCompany::kIdKey));
            if (name)
                prefs.setString(nameKey(), *name);
            else
                prefs.remove(nameKey());
            activeFYStartYearNotifier().setValue(year);
            CompanyGstHelper::refreshNotifier(prefs);
        } catch (const std::exception& e) {
            debugLine(QStringLiteral("ControlPanel: open not undone: ") + errorText(e));
        }
    }
};

}  // namespace

ControlPanelState::Steps ControlPanelState::Steps::defaults() {
    Steps steps;
    // Only the year step gets a default; beforeLoad stays empty, which is why loadCompanyData()
    // tests it before the call.
    steps.setActiveFY = &FinancialYearHelper::setActiveFY;
    return steps;
}

ControlPanelState::ControlPanelState(ControlPanelHost* host, ControlPanelSources sources,
                                     Steps steps)
    : host_(host), sources_(std::move(sources)), steps_(std::move(steps)) {}

ControlPanelState::~ControlPanelState() = default;

// False once detach() has cleared the host, so a flow that resumes after the screen has gone can
// ask this without touching a dead pointer. A yes holds only until the next await.
bool ControlPanelState::mounted() const {
    return host_ && host_->isMounted();
}

// ---- years ---------------------------------------------------------------------------------

QString ControlPanelState::fyLabel(int startYear) {
    // For 2025 the second part is "2026" without its first two digits, giving "2025-26"; 2099
    // gives "2099-00".
    return QString::number(startYear) + QLatin1Char('-') + QString::number(startYear + 1).mid(2);
}

int ControlPanelState::activeFYOf(const CompanyRow& row) {
    bool ok = false;
    const int year = row.value(QStringLiteral("fyStartYear")).trimmed().toInt(&ok);
    return ok ? year : Clock::today().year();
}

// The set sorts and removes duplicates: a stored "2025,2024,2023" with 2025 active gives 2023,
// 2024, 2025. Adding the active year means the result is never empty, and the callers that use
// front() and back() rely on that.
std::vector<int> ControlPanelState::existingFYsOf(const CompanyRow& row) {
    std::set<int> years;
    for (int y : yearList(row.value(QStringLiteral("existingFYs")))) years.insert(y);
    years.insert(activeFYOf(row));
    return {years.begin(), years.end()};
}

std::vector<int> ControlPanelState::unclosedFYsOf(const CompanyRow& row) {
    return yearList(row.value(QStringLiteral("unclosedPastYears")));
}

// The upper end is the calendar year in which the last year ends, while the count is of years
// present. Years 2022 and 2025 alone give from 2022, to 2026, count 2.
QString ControlPanelState::fySpanLabel(const CompanyRow& row) {
    const std::vector<int> years = existingFYsOf(row);
    return fill("dsk_fy_span_template", {{QStringLiteral("from"), QString::number(years.front())},
                                         {QStringLiteral("to"), QString::number(years.back() + 1)},
                                         {QStringLiteral("count"), QString::number(years.size())}});
}

OpenFyChoice ControlPanelState::openFyChoice(const CompanyRow& row) {
    const std::vector<int> years = existingFYsOf(row);
    OpenFyChoice choice;
    choice.newest = years.back();
    // Starts one past the newest, which is valid because existingFYsOf() holds at least one year.
    // From 2023, 2024 and 2025 the newest is 2025 and the older ones are 2024, then 2023.
    for (auto it = years.rbegin() + 1; it != years.rend(); ++it) choice.older.push_back(*it);
    // With 2025 as the newest year, 2026 is offered from 15 March 2026; before that date no next
    // year is set.
    if (yearEndingSoon(choice.newest + 1)) choice.next = choice.newest + 1;
    choice.neverClosed = unclosedFYsOf(row);
    return choice;
}

std::vector<CompanyCard> ControlPanelState::cards() const {
    std::vector<CompanyCard> cards;
    for (const CompanyRow& row : rows_) {
        CompanyCard card;
        card.id = row.value(QStringLiteral("id"));
        card.name = row.value(QStringLiteral("name"));
        // Works on a copy, so the card keeps its full identifier: "OVCOMP3" gives the badge "3".
        card.badge = QString(card.id).remove(QStringLiteral("OVCOMP"));
        card.gstLine = QStringLiteral("GST: ") + row.value(QStringLiteral("gstin"));
        card.active = card.id == activeCompanyId_;
        card.year = activeFYOf(row);
        const std::vector<int> years = existingFYsOf(row);
        for (int y : years)
            if (y != card.year) card.otherYears.push_back(y);
        // Other companies' cards never carry this offer. When the active year 2025 is also the
        // newest one, the card offers 2026 from 15 March 2026.
        if (card.active && yearEndingSoon(card.year + 1)) card.switchTo = years.back() + 1;
        card.neverClosed = unclosedFYsOf(row);
        cards.push_back(std::move(card));
    }
    return cards;
}

// The neighbouring years in the warnings are computed, not looked up. For 2023 to 2025, the last
// is 2025-26 with 2024-25 before it, and the first is 2023-24 with 2024-25 after it.
SingleYearQuestion ControlPanelState::singleYearQuestion(const CompanyRow& row) {
    const std::vector<int> years = existingFYsOf(row);
    const int first = years.front();
    const int last = years.back();
    const QString name = row.value(QStringLiteral("name"));
    SingleYearQuestion q;
    q.lastOption = fill("cp_delete_fy_last_template", {{QStringLiteral("fy"), fyLabel(last)}});
    q.firstOption = fill("cp_delete_fy_first_template", {{QStringLiteral("fy"), fyLabel(first)}});
    q.lastWarning =
        fill("cp_delete_fy_warning_template", {{QStringLiteral("fy"), fyLabel(last)},
                                               {QStringLiteral("name"), name},
                                               {QStringLiteral("prev"), fyLabel(last - 1)}});
    q.firstWarning =
        fill("cp_delete_fy_first_warning_template", {{QStringLiteral("fy"), fyLabel(first)},
                                                     {QStringLiteral("name"), name},
                                                     {QStringLiteral("next"), fyLabel(first + 1)}});
    return q;
}

// The year is left out when the active company has no row in the list, because loadCompanyData()
// then leaves the label empty.
QString ControlPanelState::bannerText() const {
    if (activeCompanyId_.isEmpty()) return uiText("cp_no_active_company");
    if (activeYearLabel_.isEmpty()) return headerText_;
    return headerText_ + QStringLiteral(" (") + activeYearLabel_ + QLatin1Char(')');
}

std::optional<CompanyRow> ControlPanelState::row(const QString& companyId) const {
    for (const CompanyRow& r : rows_)
        if (r.value(QStringLiteral("id")) == companyId) return r;
    return std::nullopt;
}

// Falls back to the identifier, so a prompt about a company that is not listed still names
// something.
QString ControlPanelState::nameOf(const QString& companyId) const {
    const auto r = row(companyId);
    return r ? r->value(QStringLiteral("name")) : companyId;
}

// ---- loading -------------------------------------------------------------------------------

QCoro::Task<> ControlPanelState::start() {
    auto self = shared_from_this();
    // Load errors are caught inside, so the drive status is still refreshed after a failed load.
    // It comes second because the load is what sets the active company.
    co_await _reloadQuietly();
    co_await refreshDriveSyncStatus();
}

// Takes no shared pointer of its own: loadCompanyData() awaits it and keeps the state alive
// meanwhile. The lambda may refer to locals because they stay in this suspended coroutine until
// the awaited work is done.
QCoro::Task<std::optional<CompanyRow>> ControlPanelState::_loadRow(QString companyId) {
    PreferenceStore& prefs = this->prefs();
    auto read = [&companyId, &prefs](SqliteDatabase& db) -> std::optional<CompanyRow> {
        const QString name =
            prefs.getString(companyId + QStringLiteral("_name")).value_or(QString());
        // A company without a stored name gives no row, and loadCompanyData() leaves it out of the
        // list without a log line.
        if (name.isEmpty()) return std::nullopt;
        const QString gstin =
            prefs.getString(companyId + QStringLiteral("_gstin")).value_or(QString());
        const QVariant fyPref = prefs.get(companyId + QStringLiteral("_financial_year"));
        bool ok = false;
        // The preferred year is only the starting point for reading the years. An active year
        // found in the company's own data wins over it, and the calendar year stands in when the
        // preference is no number.
        int year = fyPref.toString().trimmed().toInt(&ok);
        if (!ok) year = Clock::today().year();
        const CompanyYears years = CompanyYears::readStartingAt(db, companyId, year);
        const int active = years.active.value_or(year);
        CompanyRow row;
        row.insert(QStringLiteral("id"), companyId);
        row.insert(QStringLiteral("name"), name);
        row.insert(QStringLiteral("gstin"), gstin);
        row.insert(QStringLiteral("fy"), fyLabel(active));
        row.insert(QStringLiteral("fyStartYear"), QString::number(active));
        row.insert(QStringLiteral("existingFYs"), joined(years.startYears()));
        // Measured against the active year settled above, not the preferred one, so the list
        // agrees with "fyStartYear".
        row.insert(QStringLiteral("unclosedPastYears"), joined(years.unclosedBefore(active)));
        return row;
    };
    co_return co_await runOnBooks(books(), companyId, read);
}

QCoro::Task<> ControlPanelState::loadCompanyData() {
    auto self = shared_from_this();
    if (steps_.beforeLoad) steps_.beforeLoad();
    PreferenceStore& prefs = this->prefs();
    const QStringList ids = co_await companies().companyIds(prefs);
    // Collected apart from rows_, so the screen keeps its old rows while the load is suspended and
    // when the load fails.
    std::vector<CompanyRow> rows;
    for (const QString& id : ids) {
        // A company held by another window is not listed here, and its database is not opened.
        if (companies().openElsewhere(id)) continue;
        try {
            const std::optional<CompanyRow> r = co_await _loadRow(id);
            if (r) rows.push_back(*r);
        } catch (const std::exception& e) {
            // One company that cannot be read does not hide the others.
            debugLine(QStringLiteral("ControlPanel: company \"") + id +
                      QStringLiteral("\" skipped: ") + errorText(e));
        }
    }
    // The awaits above may outlast the screen. Nothing shared is written after that, neither the
    // fields nor the notifiers, and the host pointer used at the end is known to be there.
    if (!mounted()) co_return;
    rows_ = std::move(rows);
    loaded_ = true;
    activeCompanyId_ = ActiveCompany::id(prefs);
    const QString activeName = prefs.getString(nameKey()).value_or(QString());
    if (!activeName.isEmpty()) {
        headerText_ = activeName;
        // Looks in rows_, so it has to follow the assignment above. An active company that was
        // skipped gives an empty label and no active year.
        const auto active = row(activeCompanyId_);
        activeYearLabel_ = active ? active->value(QStringLiteral("fy")) : QString();
        std::optional<int> year;
        if (active) {
            bool ok = false;
            const int y = active->value(QStringLiteral("fyStartYear")).toInt(&ok);
            if (ok) year = y;
        }
        activeFYStartYearNotifier().setValue(year);
    } else {
        headerText_ = uiText("cp_please_select_company");
        activeYearLabel_.clear();
    }
    companyCount_ = static_cast<int>(rows_.size());
    CompanyGstHelper::refreshNotifier(prefs);
    host_->changed();
}

// Keeps its own reference to the state because reloadInBackground() does not wait for it. Catching
// here matters for the same reason: no caller would receive the error.
QCoro::Task<> ControlPanelState::_reloadQuietly() {
    auto self = shared_from_this();
    try {
        co_await loadCompanyData();
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel: reload failed: ") + errorText(e));
    }
}

void ControlPanelState::reloadInBackground() {
    // Started and left to finish on its own; it catches its own errors.
    _reloadQuietly();
}

void ControlPanelState::sayOpenElsewhere() {
    if (!mounted()) return;
    host_->notice(uiText("dsk_company_open_elsewhere"), PanelTone::warning);
    // The reload also takes the refused company off the list, since loadCompanyData() skips
    // companies open in another window.
    reloadInBackground();
}

// ---- locks of the tools --------------------------------------------------------------------

bool ControlPanelState::lockForTool(const QString& companyId, bool& heldBefore) {
    // Has to be read before the lock is taken; afterwards it would be true in either case, and
    // releaseAfterTool() would never give the lock back.
    heldBefore = companies().lockHeldHere(companyId);
    if (companies().acquireLock(companyId)) return true;
    sayOpenElsewhere();
    return false;
}

void ControlPanelState::releaseAfterTool(const QString& companyId, bool heldBefore) {
    if (!heldBefore) companies().releaseLock(companyId);
}

// Every body handed to runWithCompany below captures by reference only: a lambda made inside a
// co_await expression is a temporary of the awaiting coroutine, which this compiler destroys
// twice when it owns anything.

// ---- opening -------------------------------------------------------------------------------

QCoro::Task<> ControlPanelState::openCompany(QString companyId, QString name, int startYear,
                                             std::function<bool()> contextAlive,
                                             std::function<void()> closeDialog) {
    // The steps below may outlast the screen, and the lambda further down uses this object, so the
    // flow holds it until it ends.
    auto self = shared_from_this();
    if (!host_) co_return;
    // The shell outlives this page; a finished open must reach it even when the page is gone.
    const std::shared_ptr<PanelShellLink> shell = host_->shell();
    // The panel must be shown and, when the caller gave a test, its dialog too. It is a function
    // because the answer can change at each await.
    auto contextShown = [this, &contextAlive]() {
        return mounted() && (!contextAlive || contextAlive());
    };

    // 1. The company's user.
    bool passed = false;
    // Nothing has been changed yet, so a failed or refused check returns without an undo.
    try {
        const QString reason = fill("sec_open_company_reason", {{QStringLiteral("name"), name}});
        passed = co_await host_->confirmUser(companyId, reason);
    } catch (const std::exception& e) {
        if (mounted())
            host_->notice(
                fill("cp_open_failed_template",
                     {{QStringLiteral("name"), name}, {QStringLiteral("error"), errorText(e)}}),
                PanelTone::error);
        co_return;
    }
    if (!passed) co_return;

    // 2. The lock.
    PreferenceStore& prefs = this->prefs();
    OpenUndo undo(companies(), prefs);
    // Recorded ahead of the lock, so that an undo does not release a company this window was
    // already holding.
    undo.heldBefore = companies().lockHeldHere(companyId);
    if (!companies().acquireLock(companyId)) {
        sayOpenElsewhere();
        co_return;
    }
    // The old selection, keys and year must be saved before selectCompany() and the writes below
    // replace them.
    undo.selected = companies().selectedCompany();
    undo.id = prefs.getString(QString::fromLatin1(ActiveCompany::kIdKey));
    undo.name = prefs.getString(nameKey());
    undo.year = activeFYStartYearNotifier().value();

    // 3 to 7: all of them, or none.
    std::optional<FyClosingResult> summary;
    try {
        // The selection comes first because database() is asked without an identifier.
        companies().selectCompany(companyId);
        std::shared_ptr<SqliteDatabase> db = books().database();
        // The report comes before the year step and is skipped when the caller's dialog has gone;
        // the open itself goes on.
        if (contextShown()) co_await host_->showChangeReport(db, companyId, startYear);
        // Runs before the preferences are written, so when it raises, the stored active company is
        // still the old one.
        summary = steps_.setActiveFY(*db, companyId, startYear);
        activeFYStartYearNotifier().setValue(startYear);
        ActiveCompany::setId(companyId, prefs);
        prefs.setString(nameKey(), name);
        CompanyGstHelper::refreshNotifier(prefs);
    } catch (const std::exception& e) {
        // Undone whether or not the panel is shown; only the notice needs a screen.
        undo.restore(companyId);
        if (mounted())
            host_->notice(
                fill("cp_open_failed_template",
                     {{QStringLiteral("name"), name}, {QStringLiteral("error"), errorText(e)}}),
                PanelTone::error);
        co_return;
    }

    // 8. The screen work.
    if (!contextShown()) {
        if (shell && shell->alive())
            co_await shell->companyOpened();
        else
            undo.restore(companyId);
        co_return;
    }
    // The calling dialog closes before the summary, so that the two are not up together.
    if (closeDialog) closeDialog();
    reloadInBackground();
    // No summary is shown when the year step returned none or found the year already closed. The
    // panel is tested again because the calls above may have closed it.
    if (summary && !summary->alreadyClosed && mounted())
        co_await host_->showClosingSummary(*summary);
    // Asked only now, as the shell may have closed while the summary was up. With a shell the open
    // ends there; the welcome route is for a panel without one.
    if (shell && shell->alive())
        co_await shell->companyOpened();
    else if (mounted())
        host_->pushWelcome();
}

QCoro::Task<> ControlPanelState::showOpenFYDialog(CompanyRow row) {
    auto self = shared_from_this();
    const QString id = row.value(QStringLiteral("id"));
    const QString name = row.value(QStringLiteral("name"));
    const OpenFyChoice choice = openFyChoice(row);
    // A company with the single year 2025 and nothing left open skips the dialog until 15 March
    // 2026; from then on 2026 is a second choice.
    if (choice.opensAtOnce()) {
        co_await openCompany(id, name, choice.newest);
        co_return;
    }
    if (!mounted()) co_return;
    const std::optional<FyAnswer> answer = co_await host_->chooseOpenYear(name, choice);
    // Closing the dialog without a choice ends the flow with nothing changed.
    if (!answer || !mounted()) co_return;
    if (answer->kind == FyAnswer::Kind::closeNow)
        co_await closeFYNow(id, answer->year);
    else
        co_await openCompany(id, name, answer->year);
}

// ---- add and edit --------------------------------------------------------------------------

QCoro::Task<> ControlPanelState::onAddCompany() {
    auto self = shared_from_this();
    QString id;
    try {
        id = companies().nextCompanyId(prefs());
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel.onAddCompany error: ") + errorText(e));
        co_return;
    }
    // Two windows adding at once would otherwise share one identifier and one folder.
    if (!companies().acquireLock(id) || !mounted()) co_return;
    co_await host_->openSetup(id);
    // The lock stays only when the set-up made the new company the active one; otherwise the
    // identifier is given up again.
    if (ActiveCompany::id(prefs()) != id) companies().releaseLock(id);
    co_await afterCompanySetup();
}

QCoro::Task<> ControlPanelState::editFromList(QString companyId) {
    auto self = shared_from_this();
    if (!host_) co_return;
    const std::shared_ptr<PanelShellLink> shell = host_->shell();
    // Inside a shell, its open company decides; otherwise the active company of the last load
    // does.
    const QString openHere = shell ? shell->openCompanyId() : activeCompanyId_;
    bool heldBefore = false;
    // Taken before the user check, so no other window can take the company while the prompt is up.
    if (!lockForTool(companyId, heldBefore)) co_return;
    // The company already open here is edited without asking its user again.
    if (companyId != openHere) {
        bool passed = false;
        try {
            const QString reason =
                fill("cp_edit_company_reason", {{QStringLiteral("name"), nameOf(companyId)}});
            passed = mounted() && co_await host_->confirmUser(companyId, reason);
        } catch (const std::exception& e) {
            if (mounted()) host_->notice(errorText(e), PanelTone::error);
        }
        // Reached by a refusal, an error or a panel that has gone; each gives the lock back before
        // leaving.
        if (!passed) {
            releaseAfterTool(companyId, heldBefore);
            co_return;
        }
    }
    if (mounted()) co_await host_->openSetup(companyId);
    // Asked again after the set-up, since the shell may have closed or changed company meanwhile.
    // The lock is kept for a company now open in the shell, even if this edit was what took it.
    const bool openInShell = shell && shell->alive() && shell->openCompanyId() == companyId;
    if (!openInShell) releaseAfterTool(companyId, heldBefore);
    co_await afterCompanySetup();
}

QCoro::Task<> ControlPanelState::afterCompanySetup() {
    auto self = shared_from_this();
    if (!host_) co_return;
    const std::shared_ptr<PanelShellLink> shell = host_->shell();
    // Must finish before the reload, which reads the active company from those preferences. It
    // runs even when the panel itself is no longer shown.
    if (shell && shell->alive()) co_await shell->restoreOpenCompanyPrefs();
    if (mounted()) reloadInBackground();
}

}  // namespace orvanta
