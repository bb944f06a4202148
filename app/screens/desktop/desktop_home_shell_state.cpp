/*
 * Turns menu choices and key presses into ShellCommand values and keeps the few fields that say
 * where the shell stands. Menu leaves and hotkeys build their commands with the same small
 * helpers; carrying a command out is left to the runner or to the caller of keyCommand. keyCommand
 * sorts a press by its modifiers and hands it to one of two tables. The content counts work in two
 * steps: stackChanged records a push or pop, and settleAtRoot later reads the resulting depth to
 * decide whether the highlight goes and the dashboard returns.
 */
#include "screens/desktop/desktop_home_shell_state.h"

#include <algorithm>

#include "language/app_strings.h"
#include "services/prefs/preference_store.h"
#include "vouchers/common/list/txn_type_tile.h"

namespace orvanta {

namespace {

using Kind = ShellCommand::Kind;

QString prefText(const PreferenceStore& prefs, const QString& key) {
    return prefs.getString(key).value_or(QString());
}

// Routes such as /ledger_report carry the company identifier as `argument`, while /profile and its
// like leave it an invalid QVariant.
ShellCommand named(DesktopSection section, const char* route, QVariant argument = {}) {
    ShellCommand c;
    c.kind = Kind::openNamed;
    c.section = section;
    c.route = QString::fromLatin1(route);
    c.argument = std::move(argument);
    return c;
}

// `tile` is passed for voucherList alone; the other pages leave it null.
ShellCommand page(DesktopSection section, ShellPage which, const TxnTypeTile* tile = nullptr) {
    ShellCommand c;
    c.kind = Kind::openPage;
    c.section = section;
    c.page = which;
    c.tile = tile;
    return c;
}

ShellCommand simple(Kind kind, DesktopSection section) {
    ShellCommand c;
    c.kind = kind;
    c.section = section;
    return c;
}

ShellCommand eService(Kind kind, EServiceType type) {
    ShellCommand c = simple(kind, DesktopSection::eServices);
    c.eService = type;
    return c;
}

// Looks the tile up by its type code, so that a hotkey's command carries a tile pointer just as
// the add leaf of the transactions menu does.
ShellCommand addVoucher(const char* typeCode) {
    ShellCommand c = simple(Kind::addVoucher, DesktopSection::transactions);
    c.tile = txnTypeTileFor(QString::fromLatin1(typeCode));
    return c;
}

// Builds nodes whose leaves hand their command to the runner.
struct Builder {
    // Held by reference, so a Builder must not outlive the runner it was made with; menuItems
    // makes one on its stack for each call.
    const DesktopHomeShellState::Runner& run;

    MenuNodePtr leaf(const char* key, const ShellCommand& command, bool groupStart = false,
                     bool enabled = true) const {
        auto node = std::make_shared<DesktopMenuNode>();
        node->labelKey = QString::fromLatin1(key);
        node->groupStart = groupStart;
        node->enabled = enabled;
        // The runner and the command are copied into the closure, because the nodes are returned
        // and may be tapped after menuItems and its Builder are gone. Calling an empty
        // std::function would throw, hence the test: such a leaf does nothing.
        node->onTap = [runner = run, command]() {
            if (runner) runner(command);
        };
        return node;
    }
    // A branch is given no onTap; only the leaves below it carry commands.
    MenuNodePtr branch(QString key, QString label, std::vector<MenuNodePtr> children,
                       bool groupStart = false) const {
        auto node = std::make_shared<DesktopMenuNode>();
        node->labelKey = std::move(key);
        node->label = std::move(label);
        node->children = std::move(children);
        node->groupStart = groupStart;
        return node;
    }
};

}  // namespace

OpenCompanyRecord DesktopHomeShellState::loadRecord(
    const PreferenceStore& prefs, const std::function<QString(const QString&)>& userName) {
    const QString id = prefText(prefs, QStringLiteral("active_company_id"));
    if (id.isEmpty()) return nullptr;
    auto info = std::make_shared<OpenCompanyInfo>();
    info->companyId = id;
    // The company's own key is read only when active_company_name is missing; a stored empty name
    // is kept as it is. For the identifier "c1" the per-company keys are c1_name, c1_pan and
    // c1_proprietor_name.
    const std::optional<QString> active = prefs.getString(QStringLiteral("active_company_name"));
    info->name = active ? *active : prefText(prefs, id + QStringLiteral("_name"));
    info->pan = prefText(prefs, id + QStringLiteral("_pan"));
    info->proprietorName = prefText(prefs, id + QStringLiteral("_proprietor_name"));
    if (userName) info->userName = userName(id);
    return info;
}

QString DesktopHomeShellState::windowTitleFor(const QString& companyName) {
    const QString name = companyName.trimmed();
    return name.isEmpty() ? QStringLiteral("Orvanta") : name + QStringLiteral(" - Orvanta");
}

bool DesktopHomeShellState::cardEnabled(DesktopSection section) const {
    return companyOpen() || section == DesktopSection::company || section == DesktopSection::help;
}

// popCount counts the pops of every route, while contentDepth follows page routes alone. A route
// that is not a page therefore raises popCount when it closes, but neither moves the depth nor
// asks for a check.
bool DesktopHomeShellState::stackChanged(int delta, bool isPageRoute) {
    if (delta < 0) ++popCount;
    if (!isPageRoute) return false;
    contentDepth += delta;
    return true;
}

// Meant to run once the stack has come to rest, so that a pop followed at once by a push changes
// nothing: from depth 2 the pop gives 1, the push gives 2 again, and the check returns false. At
// depth 1 with a section active the section is cleared, which also makes a second queued check
// return false.
bool DesktopHomeShellState::settleAtRoot() {
    if (contentDepth > 1 || !activeSection) return false;
    activeSection.reset();
    if (companyOpen()) {
        showDashboard = true;
        // The number rises even when showDashboard was already true, so a new dashboard can be
        // told from the one before it.
        ++dashboardGeneration;
    }
    return true;
}

// Builds the tree anew from its arguments on each call. The company identifier is stored inside
// the leaves' commands, so a tree made before a change of company or flag keeps the old values and
// has to be asked for again.
std::vector<MenuNodePtr> DesktopHomeShellState::menuItems(DesktopSection section,
                                                          const QString& companyId, bool gst,
                                                          bool tds, const Runner& run) {
    const Builder b{run};
    const bool open = !companyId.isEmpty();
    switch (section) {
        case DesktopSection::company: {
            const auto s = DesktopSection::company;
            // With a company open the menu shrinks to closing and editing it; adding, selecting,
            // deleting and exiting are offered here only when none is open.
            if (open)
                return {b.leaf("dsk_close_company", simple(Kind::closeCompany, s)),
                        b.leaf("cp_menu_edit_company", simple(Kind::editOpenCompany, s), true)};
            return {
                b.leaf("cp_menu_add_company", simple(Kind::addCompany, s)),
                b.leaf("cp_menu_select_company", page(s, ShellPage::controlPanelOpenCompany)),
                b.leaf("cp_menu_edit_company", page(s, ShellPage::controlPanelEditCompany), true),
                b.leaf("cp_menu_delete_company", page(s, ShellPage::controlPanelDeleteCompany)),
                b.leaf("dsk_exit", simple(Kind::exitApp, s), true)};
        }
        case DesktopSection::controlPanel: {
            const auto s = DesktopSection::controlPanel;
            return {b.leaf("cp_menu_profile", named(s, "/profile")),
                    b.leaf("pf_ai_config_section", named(s, "/api_config")),
                    b.leaf("welcome_voucher_numbering", named(s, "/voucher_numbering")),
                    b.leaf("welcome_add_account", named(s, "/add_account", companyId), true),
                    b.leaf("welcome_add_item", named(s, "/add_item", companyId)),
                    b.leaf("chq_title", page(s, ShellPage::chequePrinting), true),
                    b.leaf("cp_menu_backup_restore", page(s, ShellPage::controlPanelBackup), true)};
        }
        case DesktopSection::transactions: {
            const auto s = DesktopSection::transactions;
            std::vector<MenuNodePtr> nodes;
            for (const TxnTypeTile& tile : txnTypeTiles()) {
                // Fixed assets have no add and list pair; their own branch of three pages is added
                // after the loop.
                if (tile.isFixedAssets()) continue;
                ShellCommand add = simple(Kind::addVoucher, s);
                // The leaves keep this address after the function returns, so the list behind
                // txnTypeTiles() must stay in place for as long as the menu can be tapped.
                add.tile = &tile;
                nodes.push_back(
                    b.branch(tile.labelKeyText(), tile.oneLineLabel(),
                             {b.leaf("dsk_menu_add", add),
                              b.leaf("dsk_menu_list", page(s, ShellPage::voucherList, &tile))},
                             tile.typeCodeText() == QLatin1String("PAYMENT")));
            }
            nodes.push_back(b.branch(
                QStringLiteral("fixed_assets"), QString(),
                {b.leaf("buy_asset", page(s, ShellPage::buyAsset)),
                 b.leaf("sell_asset", page(s, ShellPage::sellAsset)),
                 b.leaf("view_depreciation_schedule", page(s, ShellPage::depreciationSchedule))},
                true));
            return nodes;
        }
        case DesktopSection::reports: {
            const auto s = DesktopSection::reports;
            std::vector<MenuNodePtr> nodes{
                b.leaf("rpt_ledger_title", named(s, "/ledger_report", companyId)),
                b.leaf("rpt_outstanding_title", named(s, "/outstanding_report", companyId)),
                b.leaf("rpt_bank_recon_title", named(s, "/bank_reconciliation", companyId)),
                b.leaf("rpt_trial_balance_title", named(s, "/trial_balance", companyId), true),
                b.leaf("rpt_profit_loss_title", named(s, "/profit_loss", companyId)),
                b.leaf("rpt_balance_sheet_title", named(s, "/balance_sheet", companyId))};
            if (gst)
                nodes.push_back(
                    b.leaf("rpt_gst_returns_title", named(s, "/gst_returns", companyId), true));
            // The tax reports form one group after the balance sheet, and whichever comes first
            // starts it. With both flags on that is the GST leaf, and this one gets false; with
            // only `tds` on, !gst is true and this leaf starts the group.
            if (tds)
                nodes.push_back(b.leaf("rpt_tds_title", named(s, "/tds_report", companyId), !gst));
            return nodes;
        }
        case DesktopSection::eServices: {
            std::vector<MenuNodePtr> nodes;
            for (EServiceType type : kEServiceTypes) {
                // Computation is held back here and added after the loop as a single leaf without
                // a login entry, whatever the flags are.
                if (type == EServiceType::computation) continue;
                // With `gst` off and `tds` on, GST and e-way bill drop out while TDS e-filing,
                // TRACES and the types tied to no flag stay.
                const bool shown =
                    (type == EServiceType::gst || type == EServiceType::eWayBill)        ? gst
                    : (type == EServiceType::tdsEFiling || type == EServiceType::traces) ? tds
                                                                                         : true;
                if (!shown) continue;
                nodes.push_back(b.branch(
                    titleKey(type), QString(),
                    {b.leaf("dsk_menu_open_portal", eService(Kind::openEService, type)),
                     b.leaf("dsk_menu_login_details", eService(Kind::editEServiceLogin, type))}));
            }
            nodes.push_back(b.leaf("eservice_computation_portal",
                                   eService(Kind::openEService, EServiceType::computation), true));
            return nodes;
        }
        case DesktopSection::help: {
            const auto s = DesktopSection::help;
            // Importing stays visible but disabled with no company open, in step with
            // modifierHotkey, where E gives nothing for an empty identifier.
            return {b.leaf("dsk_help_how_to_use", page(s, ShellPage::manual)),
                    b.leaf("dsk_help_shortcuts", page(s, ShellPage::keyboardHelp)),
                    b.leaf("dsk_help_system_info", page(s, ShellPage::systemInfo)),
                    b.leaf("dsk_help_import_data", page(s, ShellPage::masterImport), true, open)};
        }
    }
    // Each section returns inside the switch, so only a value outside the enum gets here.
    return {};
}

std::optional<ShellCommand> DesktopHomeShellState::plainHotkey(int key, bool companyOpen) {
    switch (key) {
        case Qt::Key_F1:
            return page(DesktopSection::help, ShellPage::keyboardHelp);
        case Qt::Key_F10:
            return simple(Kind::openCalculator, DesktopSection::help);
        // F1 and F10 work with or without a company; F11 changes the financial year and so needs
        // one open.
        case Qt::Key_F11:
            if (companyOpen) return simple(Kind::changeFinancialYear, DesktopSection::company);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Alt and Ctrl are not told apart here: Alt+F5 and Ctrl+F5 both add a payment. The voucher keys
// are tried first and return at once, so a key added to both switches would never reach the
// second.
std::optional<ShellCommand> DesktopHomeShellState::modifierHotkey(int key, const QString& companyId,
                                                                  bool gst) {
    if (companyId.isEmpty()) return std::nullopt;
    switch (key) {
        case Qt::Key_F5:
            return addVoucher("PAYMENT");
        case Qt::Key_F6:
            return addVoucher("RECEIPT");
        case Qt::Key_F7:
            return addVoucher("JOURNAL");
        case Qt::Key_F8:
            return addVoucher("SALE");
        case Qt::Key_F9:
            return addVoucher("PURCHASE");
        case Qt::Key_N:
            return addVoucher("CONTRA");
        case Qt::Key_D:
            return addVoucher("DEBIT_NOTE");
        case Qt::Key_K:
            return addVoucher("CREDIT_NOTE");
        default:
            break;
    }
    const auto reports = DesktopSection::reports;
    switch (key) {
        case Qt::Key_F1:
            return named(DesktopSection::controlPanel, "/add_account", companyId);
        case Qt::Key_F2:
            return named(DesktopSection::controlPanel, "/add_item", companyId);
        case Qt::Key_F3:
            return simple(Kind::showMenu, DesktopSection::transactions);
        case Qt::Key_F:
            return simple(Kind::showMenu, DesktopSection::controlPanel);
        case Qt::Key_B:
            return named(reports, "/balance_sheet", companyId);
        case Qt::Key_T:
            return named(reports, "/trial_balance", companyId);
        case Qt::Key_L:
            return named(reports, "/ledger_report", companyId);
        case Qt::Key_O:
            return named(reports, "/outstanding_report", companyId);
        case Qt::Key_G:
            // Without GST this key gives none, just as the reports menu then has no GST leaf.
            if (gst) return named(reports, "/gst_returns", companyId);
            return std::nullopt;
        case Qt::Key_E:
            return page(DesktopSection::help, ShellPage::masterImport);
        default:
            return std::nullopt;
    }
}

std::optional<ShellCommand> DesktopHomeShellState::keyCommand(int key,
                                                              Qt::KeyboardModifiers modifiers,
                                                              bool repeat, const QString& companyId,
                                                              bool gst) {
    // A key held down would otherwise give its command again and again.
    if (repeat) return std::nullopt;
    // Tested before the tables, so Ctrl+Shift+N gives none although Ctrl+N adds a contra voucher.
    if (modifiers & (Qt::ShiftModifier | Qt::MetaModifier)) return std::nullopt;
    const bool alt = modifiers & Qt::AltModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Both modifiers together must be settled before the `alt || ctrl` test below, or Ctrl+Alt+F5
    // would fall into the modifier table and add a payment. Ctrl+Alt+U needs no open company.
    if (alt && ctrl) {
        if (key == Qt::Key_U) return simple(Kind::openCompanyList, DesktopSection::company);
        return std::nullopt;
    }
    if (alt || ctrl) return modifierHotkey(key, companyId, gst);
    return plainHotkey(key, !companyId.isEmpty());
}

// The identifier passed on only has to be non-empty to get past the company tests, and the command
// built with it is thrown away. The answer can be wider than what a press gives at the moment:
// Ctrl+G counts as a shell key even while GST is off.
bool DesktopHomeShellState::isShellKey(int key, Qt::KeyboardModifiers modifiers) {
    // Any company and GST: the widest table.
    return keyCommand(key, modifiers, false, QStringLiteral("?"), true).has_value();
}

DesktopHomeShellState::FyChoices DesktopHomeShellState::fyChoices(
    const QDate& today, const std::vector<int>& storedStartYears,
    std::optional<int> activeStartYear) {
    return YearChoices::of(today, storedStartYears, activeStartYear);
}

QString DesktopHomeShellState::fyLabel(int startYear) { return YearChoices::label(startYear); }

}  // namespace orvanta
