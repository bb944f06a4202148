// The route table and the navigator's pushes, pops and awaited results.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "entry/app_routes.h"
#include "fakes/debug_capture.h"
#include "navigation/navigator_stack.h"
#include "navigation/placeholder_screen.h"
#include "reports/gst/gst_returns_screen.h"
#include "reports/outstanding/outstanding_screen.h"
#include "reports/reports_screen.h"
#include "screens/app_test_fixture.h"
#include "screens/masters/account/add_account_screen.h"
#include "services/config/deployment_settings.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "vouchers/sale/sale_bill_screen.h"
#include "widgets/bars/brand_footer.h"

using namespace orvanta;

namespace {

using RoutesTest = test::AppTestFixture;

// Reads the literal as UTF-8, so text outside ASCII would come through whole.
QString rt(const char* text) {
    return QString::fromUtf8(text);
}

// A map from alternating keys and values.
QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    // QMap::insert replaces, so a key listed twice keeps its later value. The map sorts its keys,
    // so the order of the list has no effect on the page built from it.
    QVariantMap m;
    for (const auto& [k, v] : entries) m.insert(QString::fromUtf8(k), v);
    return m;
}

// A page that answers maybePop with what it is told.
class RefusingPage final : public QWidget, public PageCloseGuard {
  public:
    // Starts as a refusal, so a page pushed as it is stays until the test changes its answer.
    bool agree = false;
    // The answer is read when the guard is asked, not when the page is pushed, so the same page
    // can refuse one maybePop and agree to the next.
    QCoro::Task<bool> mayClose() override { co_return agree; }
};

}  // namespace

// The names are compared as one list, so a route added, removed, renamed or moved fails here.
// Order and spelling both count: "/debit-note" has a hyphen where "/ledger_report" has an
// underscore.
TEST_F(RoutesTest, TheTableHoldsTwentySevenNamesInOrder) {
    QStringList names;
    for (const AppRoute& route : appRoutes()) names << route.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("/api_config"),
                                  QStringLiteral("/control_panel"),
                                  QStringLiteral("/welcome"),
                                  QStringLiteral("/setup"),
                                  QStringLiteral("/voucher_numbering"),
                                  QStringLiteral("/add_account"),
                                  QStringLiteral("/transaction"),
                                  QStringLiteral("/add_item"),
                                  QStringLiteral("/sales"),
                                  QStringLiteral("/purchase"),
                                  QStringLiteral("/debit-note"),
                                  QStringLiteral("/credit-note"),
                                  QStringLiteral("/payment"),
                                  QStringLiteral("/receipt"),
                                  QStringLiteral("/contra"),
                                  QStringLiteral("/journal"),
                                  QStringLiteral("/reports"),
                                  QStringLiteral("/ledger_report"),
                                  QStringLiteral("/outstanding_report"),
                                  QStringLiteral("/bank_reconciliation"),
                                  QStringLiteral("/trial_balance"),
                                  QStringLiteral("/profit_loss"),
                                  QStringLiteral("/balance_sheet"),
                                  QStringLiteral("/gst_returns"),
                                  QStringLiteral("/tds_report"),
                                  QStringLiteral("/e_services"),
                                  QStringLiteral("/profile")}));
    // A name outside the table builds nothing, not even a fallback page. The caller has to expect
    // null, and pushNamed hands the same null on, as the awaited pushes test checks.
    EXPECT_EQ(buildRoute(QStringLiteral("/nowhere"), QString()), nullptr);
    EXPECT_EQ(buildRoute(QStringLiteral("/fixed-assets"), QString()), nullptr);
}

// Builds the sale page straight from buildRoute, without a navigator, to pin how a loosely typed
// argument becomes a company, a mode and a voucher number.
TEST_F(RoutesTest, VoucherRoutesReadTheModeAndTheVoucherId) {
    struct Case {
        QVariant argument;
        QString companyId;
        QString mode;
        std::optional<int> voucherId;
        // Whether building the page must write a debug line that mentions voucherId.
        bool debugLine;
    };
    const QString c = QStringLiteral("OVCOMP001");
    // A bare string is the company, and the mode is then "add". In a map, 12, 12.0 and qint64(7)
    // all pass as whole numbers, while the text "12" and the fraction 12.5 give no voucher and
    // leave a debug line. A voucherId that is simply absent is no error and logs nothing. The mode
    // "edit" falls back to "add", and a bare 5 is not taken as a company.
    const std::vector<Case> cases{
        {c, c, rt("add"), std::nullopt, false},
        {map({{"companyId", c}, {"mode", rt("view")}, {"voucherId", 12}}), c, rt("view"), 12, false},
        {map({{"companyId", c}, {"mode", rt("view")}, {"voucherId", 12.0}}), c, rt("view"), 12,
         false},
        {map({{"mode", rt("view")}, {"voucherId", qint64(7)}}), QString(), rt("view"), 7, false},
        {map({{"companyId", c}, {"mode", rt("edit")}}), c, rt("add"), std::nullopt, false},
        {map({{"companyId", c}, {"mode", rt("view")}, {"voucherId", rt("12")}}), c, rt("view"),
         std::nullopt, true},
        {map({{"companyId", c}, {"mode", rt("view")}, {"voucherId", 12.5}}), c, rt("view"),
         std::nullopt, true},
        {QVariant(5), QString(), rt("add"), std::nullopt, false},
    };
    for (const Case& k : cases) {
        // A QVariant holding a map turns into an empty string, so for the map cases the trace
        // shows the mode alone.
        SCOPED_TRACE(k.argument.toString().toStdString() + " " + k.mode.toStdString());
        // In place before the page is built, because the line is written during the build. Each
        // case has its own capture, so a line from one case can't satisfy the next.
        test::DebugCapture debug;
        // The page has no parent, so the test owns it and must delete it.
        std::unique_ptr<QWidget> page(buildRoute(QStringLiteral("/sales"), k.argument));
        auto* sale = dynamic_cast<SaleBillScreen*>(page.get());
        ASSERT_NE(sale, nullptr);
        EXPECT_EQ(sale->companyId(), k.companyId);
        EXPECT_EQ(sale->mode(), k.mode);
        // Compares two optionals: an expected nullopt matches only an empty voucherId, not a 0.
        EXPECT_EQ(sale->voucherId(), k.voucherId);
        EXPECT_EQ(debug.contains(QStringLiteral("voucherId")), k.debugLine);
    }
}

// Follows a voucher from the list to its bill: the base page makes depth 1, the list 2 and the
// opened voucher 3.
TEST_F(RoutesTest, TheListStacksTheReadOnlyVoucherAboveItself) {
    NavigatorStack nav;
    nav.push(new QWidget());
    QWidget* page = nav.pushNamed(QStringLiteral("/sales"),
                                  map({{"companyId", rt("OVCOMP001")}, {"mode", rt("list")}}));
    // The same "/sales" route gave a SaleBillScreen above; the mode "list" alone switches the type
    // of page.
    auto* list = dynamic_cast<VoucherListScreen*>(page);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->companyId(), QStringLiteral("OVCOMP001"));
    // The argument names no voucher type, title or colour, so these three values come from the
    // route itself.
    EXPECT_EQ(list->voucherType(), QStringLiteral("SALE"));
    EXPECT_EQ(list->titleKey(), QStringLiteral("vtype_sale"));
    EXPECT_EQ(list->accentColor(), 0xFF2563EBu);
    // The test hands the list no navigator, yet the voucher must land on the one that holds the
    // list.
    list->open(12);
    ASSERT_EQ(nav.depth(), 3);
    auto* sale = dynamic_cast<SaleBillScreen*>(nav.top());
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->mode(), QStringLiteral("view"));
    EXPECT_EQ(sale->voucherId(), 12);
    EXPECT_EQ(sale->companyId(), QStringLiteral("OVCOMP001"));
}

TEST_F(RoutesTest, CompanyIdentifierForms) {
    // Builds the route and reads the company from whichever page type comes out. The "?" stands
    // for a page of another type and equals none of the values expected below, so a wrong page
    // fails the comparison.
    auto companyOf = [](const char* route, const QVariant& argument) {
        std::unique_ptr<QWidget> page(buildRoute(QString::fromLatin1(route), argument));
        if (auto* a = dynamic_cast<AddAccountScreen*>(page.get())) return a->companyId();
        if (auto* r = dynamic_cast<ReportsScreen*>(page.get())) return r->companyId();
        if (auto* o = dynamic_cast<OutstandingScreen*>(page.get())) {
            // A bare company string must leave both filters unset, not set to an empty group or to
            // today.
            EXPECT_FALSE(o->groupCode().has_value());
            EXPECT_FALSE(o->reportDate().has_value());
            return o->companyId();
        }
        return QStringLiteral("?");
    };
    EXPECT_EQ(companyOf("/add_account", QStringLiteral("C1")), QStringLiteral("C1"));
    // The routes differ in what they accept. "/add_account" ignores a map and ends with an empty
    // company, while "/reports" reads the map and turns the number 5 into "5". A bare 5 is refused
    // even there.
    EXPECT_EQ(companyOf("/add_account", map({{"companyId", rt("C1")}})), QString());
    EXPECT_EQ(companyOf("/reports", 5), QString());
    EXPECT_EQ(companyOf("/reports", map({{"companyId", 5}})), QStringLiteral("5"));
    EXPECT_EQ(companyOf("/reports", map({{"mode", rt("x")}})), QString());
    EXPECT_EQ(companyOf("/outstanding_report", QStringLiteral("C2")), QStringLiteral("C2"));
}

// Each page's footer shows the maker of the deployment settings in force as the page is made.
TEST_F(RoutesTest, PagesShowTheMakerOfTheSettingsInForce) {
    // An empty JSON object gives settings to start from; only the two fields the footers are
    // checked for are then filled in.
    DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
    settings.maker.phones = {rt("011 2345 6789")};
    settings.maker.webAddress = rt("routes-maker.example");
    // Must come before the first buildRoute, since a page takes the maker's details as it is made.
    DeploymentSettings::setForTests(settings);
    const QVariant company = map({{"companyId", rt("OVCOMP001")}});
    const QVariant list = map({{"companyId", rt("OVCOMP001")}, {"mode", rt("list")}});
    // "/sales" appears twice because its bill and its list are separate page types, each needing a
    // footer of its own.
    const std::vector<std::pair<const char*, QVariant>> pages{
        {"/journal", company},       {"/payment", company},
        {"/sales", company},         {"/sales", list},
        {"/add_account", QString()}, {"/reports", company},
        {"/trial_balance", company}, {"/tds_report", company},
        {"/purchase", company},      {"/credit-note", company},
    };
    for (const auto& [route, argument] : pages) {
        // Adds the mode to tell the two "/sales" entries apart. It is blank for the others, as
        // toMap on a plain string gives an empty map.
        SCOPED_TRACE(std::string(route) + " " +
                     argument.toMap().value(rt("mode")).toString().toStdString());
        std::unique_ptr<QWidget> page(buildRoute(QString::fromLatin1(route), argument));
        ASSERT_NE(page, nullptr);
        auto* footer = page->findChild<BrandFooter*>();
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->phoneLabel()->text(), rt("011 2345 6789"));
        EXPECT_EQ(footer->webLabel()->text(), rt("routes-maker.example"));
    }
}

TEST_F(RoutesTest, AwaitedPushesGiveThePopResultAndRefusalsKeepThePage) {
    NavigatorStack nav;
    nav.push(new QWidget());
    // Connected after the first page is pushed, so that page is not in the counts.
    int pushes = 0, pops = 0;
    QObject::connect(&nav, &NavigatorStack::pushed, [&](QWidget*) { ++pushes; });
    QObject::connect(&nav, &NavigatorStack::popped, [&](QWidget*, const QVariant&) { ++pops; });

    auto* page = new QWidget();
    // A marker no pop gives here, so a coroutine that never wrote its result is noticed.
    QVariant result = QStringLiteral("unset");
    // The lambda needs a name: a coroutine reaches its captures through the closure object, which
    // must live until the awaited pop resumes it.
    auto waiting = [&]() -> QCoro::Task<> { result = co_await nav.pushAndWait(page); };
    // A QCoro task starts running at once, so the page is already on top when this call returns,
    // with the coroutine suspended until the page leaves.
    auto task = waiting();
    EXPECT_EQ(nav.top(), page);
    nav.pop(true);
    // Runs the event loop until the coroutine has finished; only then is result written.
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(result, QVariant(true));

    auto* refusing = new RefusingPage();
    nav.push(refusing);
    EXPECT_FALSE(QCoro::waitFor(nav.maybePop()));
    EXPECT_EQ(nav.top(), refusing);
    refusing->agree = true;
    EXPECT_TRUE(QCoro::waitFor(nav.maybePop()));
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_FALSE(QCoro::waitFor(nav.maybePop())) << "the first page stays";

    nav.pushNamed(QStringLiteral("/ledger_report"), QStringLiteral("C1"));
    nav.pushNamed(QStringLiteral("/trial_balance"), QStringLiteral("C1"));
    // Takes the place of the trial balance, so the depth stays at 3: the first page, the ledger
    // and the balance sheet.
    nav.pushReplacementNamed(QStringLiteral("/balance_sheet"), QStringLiteral("C1"));
    EXPECT_EQ(nav.depth(), 3);
    EXPECT_EQ(nav.pushNamed(QStringLiteral("/unknown")), nullptr);
    nav.popToFirst();
    EXPECT_EQ(nav.depth(), 1);
    // The five pushes are the awaited page, the refusing page, the ledger, the trial balance and
    // its replacement. The five pops are the first two of these, the replaced trial balance, and
    // the two pages popToFirst removes. The refused maybePop calls and the unknown route add
    // nothing to either count.
    EXPECT_EQ(pushes, 5);
    EXPECT_EQ(pops, 5);
}

TEST_F(RoutesTest, EachAwaitedPageGetsItsOwnResultWhenSeveralLeaveAtOnce) {
    struct Wait {
        QVariant result = QStringLiteral("unset");
        // Kept apart from result, because an invalid result is a proper outcome below and could
        // not show by itself that the wait ended.
        bool done = false;
    };
    // Captures nothing: the navigator and the Wait come in as references, so both must outlive the
    // suspended part of the coroutine that uses them.
    auto wait = [](NavigatorStack& nav, QWidget* page, Wait& w) -> QCoro::Task<> {
        w.result = co_await nav.pushAndWait(page);
        w.done = true;
    };
    // Several passes, so that work queued during one pass still gets its turn in a later one.
    auto settle = [] {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    NavigatorStack nav;
    nav.push(new QWidget());
    Wait below, above;
    auto t1 = wait(nav, new QWidget(), below);
    auto t2 = wait(nav, new QWidget(), above);
    // Both leave before control returns to the event loop.
    nav.pop(QStringLiteral("above"));
    // Removes the lower page while the first wait may still be unresumed. With one result shared
    // by the whole navigator, both waits could read "below".
    nav.pop(QStringLiteral("below"));
    settle();
    EXPECT_TRUE(above.done);
    EXPECT_EQ(above.result, QVariant(QStringLiteral("above")));
    EXPECT_TRUE(below.done);
    EXPECT_EQ(below.result, QVariant(QStringLiteral("below")));

    // popToFirst, a replacement and the navigator's end give no result.
    Wait first, second, replaced, last;
    auto t3 = wait(nav, new QWidget(), first);
    auto t4 = wait(nav, new QWidget(), second);
    nav.popToFirst();
    auto t5 = wait(nav, new QWidget(), replaced);
    nav.pushReplacement(new QWidget());
    settle();
    // Each wait must end, not hang, and must overwrite "unset" with an invalid QVariant.
    for (const Wait* w : {&first, &second, &replaced}) {
        EXPECT_TRUE(w->done);
        EXPECT_FALSE(w->result.isValid());
    }
    // On the heap so that it can be destroyed while a push is still awaited.
    auto gone = std::make_unique<NavigatorStack>();
    gone->push(new QWidget());
    auto t6 = wait(*gone, new QWidget(), last);
    gone.reset();
    settle();
    EXPECT_TRUE(last.done);
    EXPECT_FALSE(last.result.isValid());
}

TEST_F(RoutesTest, APlaceholderShowsItsTitleAndArgumentsAndEscClosesIt) {
    // The stand-in of a screen not built yet, as a route builds it.
    NavigatorStack nav;
    nav.push(new QWidget());
    nav.resize(600, 400);
    nav.show();
    // The constructor takes a string key, while title() gives the text shown for it in the current
    // language.
    auto* page = new PlaceholderScreen(QStringLiteral("gst_returns_title"),
                                       {QStringLiteral("companyId: OVCOMP007")});
    nav.push(page);
    EXPECT_EQ(page->title(), QStringLiteral("GST Returns"));
    EXPECT_EQ(page->arguments(), QStringList{QStringLiteral("companyId: OVCOMP007")});
    auto* body = page->findChild<QLabel*>(QStringLiteral("placeholderBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->text().startsWith(QStringLiteral("Not built yet\ncompanyId: OVCOMP007")));
    // Sent to the page, not to the navigator, and followed by a pass of the event loop in case the
    // closing is queued.
    QTest::keyClick(page, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.depth(), 1);
}
