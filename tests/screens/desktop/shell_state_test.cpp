// The shell's decisions without widgets: menus, hotkey tables, years, titles, the flyout model.
#include <gtest/gtest.h>

#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/desktop_home_shell_state.h"
#include "screens/desktop/menu/flyout_model.h"
#include "vouchers/common/list/txn_type_tile.h"

using namespace orvanta;

namespace {

using ShellStateTest = test::AppTestFixture;
using Kind = ShellCommand::Kind;

QString t(const char* s) {
    return QString::fromUtf8(s);
}

// "key" for a leaf, "key>" for a branch, "|" before a group start, "-" for a disabled entry.
QStringList shape(const std::vector<MenuNodePtr>& nodes) {
    // Marks are put in a fixed order, group start, then disabled, then the key, then branch, so a
    // disabled entry that starts a group reads "|-key". Children are not walked; a branch's own
    // entries need a second call on its children.
    QStringList out;
    for (const MenuNodePtr& n : nodes)
        out << (n->groupStart ? t("|") : QString()) + (n->enabled ? QString() : t("-")) +
                   n->labelKey + (n->isBranch() ? t(">") : QString());
    return out;
}

// An open company is stood for by the id "C1" and a closed one by an empty id. The runner is left
// empty, so these menus are for reading; a test that taps an entry builds its menu with a runner
// of its own.
std::vector<MenuNodePtr> menu(DesktopSection s, bool open, bool gst = false, bool tds = false) {
    return DesktopHomeShellState::menuItems(s, open ? t("C1") : QString(), gst, tds, {});
}

}  // namespace

TEST_F(ShellStateTest, ReportsAndEServicesFollowGstAndTds) {
    // The six reports listed in all four cases; GST and TDS only add to the end of them.
    const QStringList head{t("rpt_ledger_title"),      t("rpt_outstanding_title"),
                           t("rpt_bank_recon_title"),  t("|rpt_trial_balance_title"),
                           t("rpt_profit_loss_title"), t("rpt_balance_sheet_title")};
    struct Case {
        bool gst, tds;
        QStringList reportsTail, eServices;
    };
    // The group mark belongs to whichever tax report comes first: with TDS alone "rpt_tds_title"
    // carries the "|", but with GST on as well the GST returns entry takes it and the TDS entry
    // follows inside the same group. On the e-Services side the computation entry stays last in a
    // group of its own.
    const std::vector<Case> cases{
        {false, false, {}, {t("eservice_efiling_portal>"), t("|eservice_computation_portal")}},
        {true,
         false,
         {t("|rpt_gst_returns_title")},
         {t("eservice_gst_portal>"), t("eservice_eway_portal>"), t("eservice_efiling_portal>"),
          t("|eservice_computation_portal")}},
        {false,
         true,
         {t("|rpt_tds_title")},
         {t("eservice_efiling_portal>"), t("eservice_tds_efiling_portal>"),
          t("eservice_traces_portal>"), t("|eservice_computation_portal")}},
        {true,
         true,
         {t("|rpt_gst_returns_title"), t("rpt_tds_title")},
         {t("eservice_gst_portal>"), t("eservice_eway_portal>"), t("eservice_efiling_portal>"),
          t("eservice_tds_efiling_portal>"), t("eservice_traces_portal>"),
          t("|eservice_computation_portal")}},
    };
    for (const Case& c : cases) {
        // Names the failing case by its two flags, GST first: "10" is GST without TDS.
        SCOPED_TRACE(std::to_string(c.gst) + std::to_string(c.tds));
        EXPECT_EQ(shape(menu(DesktopSection::reports, true, c.gst, c.tds)), head + c.reportsTail);
        EXPECT_EQ(shape(menu(DesktopSection::eServices, true, c.gst, c.tds)), c.eServices);
    }
    // The shapes above compare label keys, so the words a user reads are checked apart from them.
    EXPECT_EQ(AppStrings::of(t("eservice_computation_portal")), t("Computation"));
    EXPECT_EQ(AppStrings::of(t("eservice_traces_portal")), t("TRACES"));
}

TEST_F(ShellStateTest, CompanyHelpControlAndTransactionMenus) {
    EXPECT_EQ(
        shape(menu(DesktopSection::company, false)),
        (QStringList{t("cp_menu_add_company"), t("cp_menu_select_company"),
                     t("|cp_menu_edit_company"), t("cp_menu_delete_company"), t("|dsk_exit")}));
    // Opening a company swaps the menu rather than greying it: Add, Select, Delete and Exit go,
    // Close comes first, and Edit stays as the start of a group.
    EXPECT_EQ(shape(menu(DesktopSection::company, true)),
              (QStringList{t("dsk_close_company"), t("|cp_menu_edit_company")}));
    EXPECT_EQ(menu(DesktopSection::company, true)[0]->text(), t("Close company"));
    EXPECT_EQ(menu(DesktopSection::company, false)[0]->text(), t("Add Company"));
    // Import Data is handled the other way from the Company menu: without a company it keeps its
    // place and is disabled.
    EXPECT_EQ(shape(menu(DesktopSection::help, false)).last(), t("|-dsk_help_import_data"));
    EXPECT_EQ(shape(menu(DesktopSection::help, true)).last(), t("|dsk_help_import_data"));
    EXPECT_EQ(shape(menu(DesktopSection::controlPanel, true)),
              (QStringList{t("cp_menu_profile"), t("pf_ai_config_section"),
                           t("welcome_voucher_numbering"), t("|welcome_add_account"),
                           t("welcome_add_item"), t("|chq_title"), t("|cp_menu_backup_restore")}));
    // Kept in a variable because the checks below reach into it by position: 0 is the sale branch,
    // 7 the journal and 8 the fixed assets.
    const auto txn = menu(DesktopSection::transactions, true);
    EXPECT_EQ(shape(txn),
              (QStringList{t("txn_tile_sale>"), t("vtype_purchase>"), t("vtype_debit_note>"),
                           t("vtype_credit_note>"), t("|vtype_payment>"), t("vtype_receipt>"),
                           t("vtype_contra>"), t("txn_tile_journal>"), t("|fixed_assets>")}));
    EXPECT_EQ(txn[7]->text(), t("Journal Voucher"));
    EXPECT_EQ(txn[8]->text(), t("Fixed Assets"));
    EXPECT_EQ(shape(txn[0]->children), (QStringList{t("dsk_menu_add"), t("dsk_menu_list")}));
    EXPECT_EQ(shape(txn[8]->children),
              (QStringList{t("buy_asset"), t("sell_asset"), t("view_depreciation_schedule")}));

    // A leaf hands its command to the runner.
    std::vector<ShellCommand> ran;
    // The runner stores each command in place of carrying it out, so the test can look at what a
    // tap would have asked of the shell.
    const auto reports =
        DesktopHomeShellState::menuItems(DesktopSection::reports, t("C1"), false, false,
                                         [&](const ShellCommand& c) { ran.push_back(c); });
    reports[0]->onTap();
    // Stops the test here if nothing ran, since the next lines index into the vector.
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].route, t("/ledger_report"));
    // The company id given to menuItems travels with the command as the route's argument.
    EXPECT_EQ(ran[0].argument, QVariant(t("C1")));
    EXPECT_EQ(ran[0].section, DesktopSection::reports);
}

TEST_F(ShellStateTest, HotkeyTables) {
    const QString c = t("C1");
    // Defaults describe a fresh key press with company C1 open and GST on, so each check spells
    // out just what differs. The default company is written out again because a default argument
    // cannot use the local c.
    auto cmd = [&](int key, Qt::KeyboardModifiers m, bool repeat = false, bool gst = true,
                   const QString& company = t("C1")) {
        return DesktopHomeShellState::keyCommand(key, m, repeat, company, gst);
    };
    // Alt and Ctrl are interchangeable for this table, as long as one of them is held alone.
    for (Qt::KeyboardModifiers m :
         {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        const auto sale = cmd(Qt::Key_F8, m);
        ASSERT_TRUE(sale);
        EXPECT_EQ(sale->kind, Kind::addVoucher);
        EXPECT_EQ(sale->tile->typeCodeText(), t("SALE"));
        EXPECT_EQ(sale->tile->routeText(), t("/sales"));
        EXPECT_EQ(sale->tile->accentColor, 0xFF1B7A4Du);
    }
    // A second modifier takes the key out of the table, even Ctrl and Alt together, each of which
    // works by itself.
    for (Qt::KeyboardModifiers m :
         {Qt::ControlModifier | Qt::AltModifier, Qt::ShiftModifier | Qt::AltModifier,
          Qt::MetaModifier | Qt::AltModifier})
        EXPECT_FALSE(cmd(Qt::Key_F8, m));
    EXPECT_FALSE(cmd(Qt::Key_F10, Qt::NoModifier, true)) << "repeats do nothing";
    // The same key and modifier as the next check, so the GST flag alone decides.
    EXPECT_FALSE(cmd(Qt::Key_G, Qt::AltModifier, false, false)) << "no GSTIN";
    EXPECT_TRUE(cmd(Qt::Key_G, Qt::AltModifier, false, true));
    // No company: the modifier table and F11 are silent, F1, F10 and Ctrl+Alt+U act.
    EXPECT_FALSE(cmd(Qt::Key_F5, Qt::AltModifier, false, true, QString()));
    EXPECT_FALSE(cmd(Qt::Key_F3, Qt::AltModifier, false, true, QString()));
    EXPECT_FALSE(cmd(Qt::Key_F11, Qt::NoModifier, false, true, QString()));
    EXPECT_EQ(cmd(Qt::Key_F1, Qt::NoModifier, false, true, QString())->page,
              ShellPage::keyboardHelp);
    EXPECT_EQ(cmd(Qt::Key_F10, Qt::NoModifier, false, true, QString())->kind, Kind::openCalculator);
    // Ctrl+Alt is refused for F8 above but is the very combination that opens the company list
    // with U.
    EXPECT_EQ(cmd(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier, false, true, QString())->kind,
              Kind::openCompanyList);

    // These tables are asked through modifierHotkey, which takes no modifier or repeat flag, so
    // they test the mapping of the key by itself; the rules on modifiers were tested through
    // keyCommand above.
    const std::vector<std::pair<int, const char*>> vouchers{
        {Qt::Key_F5, "PAYMENT"},   {Qt::Key_F6, "RECEIPT"},   {Qt::Key_F7, "JOURNAL"},
        {Qt::Key_F8, "SALE"},      {Qt::Key_F9, "PURCHASE"},  {Qt::Key_N, "CONTRA"},
        {Qt::Key_D, "DEBIT_NOTE"}, {Qt::Key_K, "CREDIT_NOTE"}};
    for (const auto& [key, code] : vouchers)
        EXPECT_EQ(DesktopHomeShellState::modifierHotkey(key, c, true)->tile->typeCodeText(),
                  t(code));
    const std::vector<std::pair<int, const char*>> routes{
        {Qt::Key_F1, "/add_account"},  {Qt::Key_F2, "/add_item"},
        {Qt::Key_B, "/balance_sheet"}, {Qt::Key_T, "/trial_balance"},
        {Qt::Key_L, "/ledger_report"}, {Qt::Key_O, "/outstanding_report"},
        {Qt::Key_G, "/gst_returns"}};
    for (const auto& [key, route] : routes) {
        const auto r = DesktopHomeShellState::modifierHotkey(key, c, true);
        EXPECT_EQ(r->route, t(route));
        // Each of these pages is handed the open company's id, including the two that add a
        // record.
        EXPECT_EQ(r->argument, QVariant(c));
    }
    // The last three keys lead to a section or a shell page, so the section or page is checked
    // instead of a route.
    EXPECT_EQ(DesktopHomeShellState::modifierHotkey(Qt::Key_F3, c, true)->section,
              DesktopSection::transactions);
    EXPECT_EQ(DesktopHomeShellState::modifierHotkey(Qt::Key_F, c, true)->section,
              DesktopSection::controlPanel);
    EXPECT_EQ(DesktopHomeShellState::modifierHotkey(Qt::Key_E, c, true)->page,
              ShellPage::masterImport);
}

TEST_F(ShellStateTest, FinancialYearChoicesAndTitles) {
    using S = DesktopHomeShellState;
    // One day before the next year is offered: on 14 March 2026 there is no new year, and on 15
    // March 2026 follows. The years come back newest first although they are given oldest first.
    auto c = S::fyChoices(QDate(2026, 3, 14), {2024, 2025}, 2025);
    EXPECT_FALSE(c.newYear);
    EXPECT_EQ(c.years, (std::vector<int>{2025, 2024}));
    c = S::fyChoices(QDate(2026, 3, 15), {2024, 2025}, 2025);
    EXPECT_EQ(c.newYear, 2026);
    EXPECT_EQ(S::fyLabel(*c.newYear), t("2026-27"));
    // The current year is put in the list even when the given years lack it: 10 February 2026
    // falls in 2025, which joins the given 2023.
    c = S::fyChoices(QDate(2026, 2, 10), {2023}, std::nullopt);
    EXPECT_EQ(c.current, 2025) << "before April the previous calendar year";
    EXPECT_EQ(c.years, (std::vector<int>{2025, 2023}));
    EXPECT_EQ(S::fyChoices(QDate(2026, 4, 1), {}, std::nullopt).current, 2026);
    // The second half is the next year's last two digits with the zero kept, so 2099 is followed
    // by 2100 and shows "00".
    EXPECT_EQ(S::fyLabel(2099), t("2099-00"));

    // The name is trimmed before it is judged empty, so a name of spaces gives the bare program
    // title with no dash.
    EXPECT_EQ(S::windowTitleFor(t(" ACME ")), t("ACME - Orvanta"));
    EXPECT_EQ(S::windowTitleFor(QString()), t("Orvanta"));
    EXPECT_EQ(S::windowTitleFor(t("   ")), t("Orvanta"));
}

TEST_F(ShellStateTest, RecordFromThePreferences) {
    PreferenceStore& p = prefs();
    // Has to run before the id is stored below: with no active company id there is no record at
    // all.
    auto none = DesktopHomeShellState::loadRecord(p, {});
    EXPECT_EQ(none, nullptr);
    p.setString(t("active_company_id"), t("C1"));
    // Profile values are filed under the company id as a prefix, so the id C1 leads to "C1_name"
    // and "C1_pan".
    p.setString(t("C1_name"), t("From profile"));
    p.setString(t("C1_pan"), t("ABCDE1234F"));
    auto r = DesktopHomeShellState::loadRecord(p, [](const QString&) { return t("admin"); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, t("From profile"));
    EXPECT_EQ(r->pan, t("ABCDE1234F"));
    // No proprietor was stored; a missing value leaves the field empty and the record is still
    // made.
    EXPECT_EQ(r->proprietorName, QString());
    EXPECT_EQ(r->userName, t("admin"));
    // The name stored for the active company wins over the profile's, which served above while
    // this one was absent.
    p.setString(t("active_company_name"), t("Active"));
    EXPECT_EQ(DesktopHomeShellState::loadRecord(p, {})->name, t("Active"));
}

TEST_F(ShellStateTest, DashboardComesBackOnlyAfterASectionPage) {
    // The steps build on one another: the stack goes to one page, to two and back to one, and
    // settleAtRoot is asked at each depth. It agrees only when the stack is back at its root with
    // a section still active.
    DesktopHomeShellState s;
    auto info = std::make_shared<OpenCompanyInfo>();
    info->companyId = t("C1");
    s.setOpenCompany(info);
    s.stackChanged(+1, true);  // the welcome root
    EXPECT_FALSE(s.settleAtRoot()) << "no section";
    s.activeSection = DesktopSection::reports;
    s.stackChanged(+1, true);
    EXPECT_FALSE(s.settleAtRoot()) << "a page is shown";
    s.stackChanged(-1, true);
    EXPECT_TRUE(s.settleAtRoot());
    EXPECT_TRUE(s.showDashboard);
    EXPECT_EQ(s.dashboardGeneration, 1);
    EXPECT_EQ(s.popCount, 1);
    // Coming back also clears the section, so the state is again as it was before a section was
    // chosen.
    EXPECT_FALSE(s.activeSection);
}

// ---- flyout model ---------------------------------------------------------------------------

namespace {
MenuNodePtr node(const char* key, std::vector<MenuNodePtr> children = {}, bool group = false,
                 bool enabled = true) {
    // Nodes are shared, so a test can keep a pointer to one it has given to the model and ask
    // about that same node later.
    auto n = std::make_shared<DesktopMenuNode>();
    n->labelKey = t(key);
    n->children = std::move(children);
    n->groupStart = group;
    n->enabled = enabled;
    return n;
}
}  // namespace

TEST(FlyoutModelTest, KeysWrapExpandStepInAndCollapseOntoTheParent) {
    using K = FlyoutModel::Key;
    const auto a1 = node("a1");
    const auto a = node("a", {a1, node("a2")});
    const auto off = node("off", {}, false, false);
    // Collapsed, the rows are a 0, b 1 and off 2. With a open they are a 0, a1 1, a2 2, b 3 and
    // off 4, so the same index can mean another row after a step.
    FlyoutModel m({a, node("b"), off});
    EXPECT_TRUE(m.key(K::up, false).handled);
    EXPECT_EQ(m.highlight(), 2) << "wraps to the last";
    m.key(K::down, false);
    EXPECT_EQ(m.highlight(), 0) << "wraps to the first";
    m.key(K::right, false);
    EXPECT_TRUE(m.isExpanded(a));
    EXPECT_EQ(m.highlight(), 0) << "expands in place";
    m.key(K::right, false);
    EXPECT_EQ(m.highlight(), 1) << "steps onto the first child";
    m.key(K::left, false);
    EXPECT_FALSE(m.isExpanded(a));
    EXPECT_EQ(m.highlight(), 0) << "the parent's row in the shorter list";
    // Index 2 is the last row because a has just been closed; were it still open, the last would
    // be 4.
    m.key(K::end, false);
    EXPECT_EQ(m.highlight(), 2);
    EXPECT_EQ(m.key(K::activate, false).activated, nullptr) << "a disabled leaf only highlights";
    // Home and then Down put the highlight on b, an enabled leaf, so that the refusal below comes
    // from the repeat flag and not from the entry.
    m.key(K::home, false);
    m.key(K::down, false);
    EXPECT_EQ(m.key(K::activate, true).activated, nullptr) << "a held Enter acts once";
    // The repeat is still reported as handled although it activates nothing.
    EXPECT_TRUE(m.key(K::activate, true).handled);
    EXPECT_NE(m.key(K::activate, false).activated, nullptr);
    EXPECT_FALSE(m.key(K::other, false).handled);
    EXPECT_TRUE(m.key(K::escape, false).close);

    FlyoutModel empty;
    EXPECT_FALSE(empty.key(K::escape, false).handled) << "an empty tree passes Esc on";

    // A rebuilt tree collapses; the highlight index stays.
    m.key(K::home, false);
    // Opens a again and puts the highlight on its child a1, so the rebuild starts from an expanded
    // tree.
    m.key(K::right, false);
    m.setHighlight(1);
    m.setNodes({node("a", {node("x")}), node("b"), node("c")});
    // Three rows mean the new "a" is closed, though the old node with that key was open. Index 1,
    // which was a1, now falls on b.
    EXPECT_EQ(m.visible().size(), 3u);
    EXPECT_EQ(m.highlight(), 1);
}

TEST(FlyoutModelTest, ScrollKeepsTheHighlightedRowInView) {
    std::vector<MenuNodePtr> rows;
    // Rows 3 and 7 start groups, which makes the rows unevenly spaced and tests that the offset
    // allows for it.
    for (int i = 0; i < 10; ++i) rows.push_back(node("r", {}, i == 3 || i == 7));
    FlyoutModel m(rows);
    int offset = 0;
    // The offset is carried from one move to the next, so the order of the checks matters: each
    // result depends on where the view was left.
    auto moveTo = [&](int row) {
        m.setHighlight(row);
        offset = m.scrollOffsetFor(offset, 200);
        return offset;
    };
    // The expected values fit rows 34 high with 10 more before each group start. Row 8 ends at 9 *
    // 34 + 2 * 10 = 326, and 326 - 200 = 126 brings its bottom edge to the bottom of the view.
    EXPECT_EQ(moveTo(8), 126);
    // Row 7 runs from 258 to 292, inside the view from 126 to 326, so nothing moves.
    EXPECT_EQ(moveTo(7), 126);
    m.key(FlyoutModel::Key::end, false);
    // The End key moves the highlight without moveTo, so the offset is worked out and stored here:
    // the last row ends at 360, and 360 - 200 = 160.
    EXPECT_EQ(offset = m.scrollOffsetFor(offset, 200), 160);
    // Row 3 starts at 3 * 34 + 10 = 112, below the space before its group, and the view moves up
    // just that far.
    EXPECT_EQ(moveTo(3), 112) << "above the view: its top edge";
    EXPECT_EQ(moveTo(0), 0);
}
