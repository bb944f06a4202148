// The e-services apart from the keys: cards by applicability, the saved-login pencils, opening
// and editing a login on a navigator, the computation's year and loaders over real books, and
// the login form's fields, checks and save.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "fakes/books_fixture.h"
#include "fakes/debug_capture.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/own_company.h"
#include "fakes/qstring_print.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/eservices/e_service_actions.h"
#include "screens/eservices/e_service_login_form_screen.h"
#include "screens/eservices/e_service_login_form_state.h"
#include "screens/eservices/e_services_screen.h"
#include "screens/eservices/e_services_state.h"
#include "screens/incometax/itr_computation_screen.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;
using LF = EServiceLoginFormState::Field;
using T = EServiceType;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A credential store in memory: entries by company and kind, an entry that does not decode, and
// a failure at a chosen kind.
struct MemoryStore {
    // A damaged entry makes exists answer true while get returns none. For a login that was never
    // saved get returns none as well, so only exists tells the two apart.
    std::map<std::pair<QString, T>, std::optional<EServiceCredential>> entries;  // none: damaged
    std::optional<T> failAt;
    int saves = 0;

    // The functions capture this, so the MemoryStore must outlive every store made from it and
    // every screen holding one. None of them awaits anything, so a QCoro task made here has
    // finished by the time the call returns.
    EServiceLoginStore store() {
        EServiceLoginStore s;
        s.exists = [this](QString id, T type) -> QCoro::Task<bool> {
            // Thrown inside a coroutine, so the error surfaces where the task is awaited. An unset
            // failAt equals no kind, and get never fails.
            if (failAt == type) throw DataError(S("unavailable"));
            co_return entries.count({id, type}) > 0;
        };
        s.get = [this](QString id, T type) -> QCoro::Task<std::optional<EServiceCredential>> {
            const auto it = entries.find({id, type});
            co_return it == entries.end() ? std::nullopt : it->second;
        };
        s.save = [this](EServiceCredential c) -> QCoro::Task<void> {
            // Checked before anything changes: a refused save leaves both the entries and the
            // count as they were.
            if (failAt == c.serviceType()) throw DataError(S("keyring-locked"));
            ++saves;
            // Filed under the credential's own company id, so a form opened with an empty id files
            // its login under "default".
            entries[{c.companyId(), c.serviceType()}] = c;
            co_return;
        };
        return s;
    }
};

// Leaves GSTIN and PAN empty and fixes the password to "pw", which is enough for a form opened on
// it to pass the password check.
EServiceCredential login(const char* company, T type, const char* user, const char* mobile = "") {
    return EServiceCredential(S(company), type, {}, {}, S(mobile), S(user), S("pw"));
}

// Fixture with a navigator in a shown window, no shell around it. Portals are replaced by blank
// pages, and the credentials they were opened with collect in portals_ in order of opening, so a
// test can check both how many opened and with which login.
class EServicesTest : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The factory is process-wide and captures this fixture, so TearDown has to clear it
        // before the fixture is gone.
        setEServicePortalFactory([this](const EServiceCredential& c) {
            portals_.push_back(c);
            auto* page = new QWidget;
            page->setObjectName(S("portalPage"));
            return page;
        });
        window_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        nav_ = new NavigatorStack(window_.get());
        column->addWidget(nav_);
        // A blank first page gives pop and popToFirst something to return to.
        nav_->push(new QWidget);
        window_->resize(700, 900);
        // isVisible is true only when all ancestors are shown, so the checks on error labels and
        // hidden fields need a shown window.
        window_->show();
    }
    void TearDown() override {
        // Destroying the window also deletes the navigator, its child, so nav_ must not be used
        // after this line.
        window_.reset();
        setEServicePortalFactory({});
        AppTestFixture::TearDown();
    }
    // Several rounds, because handling one event can post others, such as a finished lookup that
    // then updates the cards.
    static void settle() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    QWidget* top() const { return nav_->currentWidget(); }

    MemoryStore memory_;
    std::vector<EServiceCredential> portals_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ through Qt's parent link.
    NavigatorStack* nav_ = nullptr;
};

}  // namespace

TEST_F(EServicesTest, CardsFollowApplicabilityAndPencilsTheStoredLogins) {
    struct Case {
        bool gst, tds;
        std::vector<T> cards;
    };
    // The vectors are compared with their order, so the sequence of cards is checked too. E-filing
    // and computation are present in all four cases; GST adds two cards before e-filing and TDS
    // adds two after it.
    const Case cases[] = {
        {true, false, {T::gst, T::eWayBill, T::eFiling, T::computation}},
        {false, true, {T::eFiling, T::tdsEFiling, T::traces, T::computation}},
        {true, true, {T::gst, T::eWayBill, T::eFiling, T::tdsEFiling, T::traces, T::computation}},
        {false, false, {T::eFiling, T::computation}},
    };
    for (const Case& c : cases) EXPECT_EQ(EServicesState::visibleCards(c.gst, c.tds), c.cards);
    // No company: GST applies, TDS does not.
    EXPECT_EQ(EServicesState(QString(), memory_.store()).visibleCards(),
              (std::vector<T>{T::gst, T::eWayBill, T::eFiling, T::computation}));

    memory_.entries[{S("OVCOMP001"), T::gst}] = login("OVCOMP001", T::gst, "u1");
    memory_.entries[{S("OVCOMP001"), T::traces}] = login("OVCOMP001", T::traces, "t1");
    // Planted although the computation has no login to edit, to show that its pencil stays away
    // even with an entry in the store.
    memory_.entries[{S("OVCOMP001"), T::computation}] = login("OVCOMP001", T::computation, "x");
    auto* screen = new EServicesScreen(processSources(), MakerContact{}, S("OVCOMP001"), nullptr,
                                       memory_.store());
    nav_->push(screen);
    settle();
    EXPECT_NE(screen->pencil(T::gst), nullptr);
    EXPECT_EQ(screen->pencil(T::eWayBill), nullptr);
    EXPECT_EQ(screen->card(T::traces), nullptr);  // TDS does not apply yet
    EXPECT_EQ(screen->card(T::computation)->text(), S("COMPUTATION"));
    // The TRACES login was in the store from the start; the card and its pencil appear once the
    // notifier changes.
    isTdsApplicableNotifier().setValue(true);  // the TDS cards come without reopening
    settle();
    ASSERT_NE(screen->card(T::traces), nullptr);
    EXPECT_NE(screen->pencil(T::traces), nullptr);
    EXPECT_EQ(screen->pencil(T::computation), nullptr);
    EXPECT_FALSE(screen->state().showsPencil(T::computation));

    // A store failure at the third kind keeps the first two flags.
    DebugCapture debug;
    // The kinds are looked up in card order. GST is found first, e-filing then throws, and TRACES,
    // stored as well, is never reached and so stays without a pencil.
    memory_.failAt = T::eFiling;
    EServicesState failing(S("OVCOMP001"), memory_.store());
    // Returns normally: the refresh catches the store's error and logs it, as the last check
    // shows.
    QCoro::waitFor(failing.refreshSavedStatus());
    EXPECT_TRUE(failing.showsPencil(T::gst));
    EXPECT_FALSE(failing.showsPencil(T::traces));
    EXPECT_TRUE(debug.contains(S("Error in _refreshSavedStatus: unavailable")));
}

TEST_F(EServicesTest, OpeningAndEditingALoginOnTheNavigator) {
    const QString co = S("OVCOMP001");
    // Stored: the portal is pushed and not awaited.
    memory_.entries[{co, T::gst}] = login("OVCOMP001", T::gst, "u1");
    QCoro::waitFor(openEServiceWith(nav_, processSources(), co, T::gst, memory_.store()));
    ASSERT_EQ(portals_.size(), 1u);
    EXPECT_EQ(portals_[0].userId(), S("u1"));
    EXPECT_EQ(top()->objectName(), S("portalPage"));
    nav_->pop();
    settle();

    // Damaged: nothing opens.
    memory_.entries[{co, T::traces}] = std::nullopt;
    // Taken after the pop, so an unchanged depth means that neither a portal nor a form was pushed
    // for the damaged login.
    const int depth = nav_->depth();
    QCoro::waitFor(openEServiceWith(nav_, processSources(), co, T::traces, memory_.store()));
    EXPECT_EQ(nav_->depth(), depth);

    // None: the form is awaited; back opens nothing and stores nothing.
    bool done = false;
    // The lambda has to stay a named local: its coroutine reaches the captures through the lambda
    // object after each suspension, so calling a temporary would leave them dangling.
    auto openingFlow = [&]() -> QCoro::Task<> {
        co_await openEServiceWith(nav_, processSources(), co, T::eWayBill, memory_.store());
        done = true;
    };
    auto opening = openingFlow();
    settle();
    auto* form = qobject_cast<EServiceLoginFormScreen*>(top());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(done);
    // Leaving the form completes the await inside the flow with no credential, which lets done
    // become true without a portal.
    nav_->pop();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return done; }, 2000));
    EXPECT_EQ(portals_.size(), 1u);
    EXPECT_EQ(memory_.saves, 0);

    // Saved: the portal opens with the login just stored (an empty identifier is "default").
    done = false;
    auto againFlow = [&]() -> QCoro::Task<> {
        // An empty company id on purpose: the login must end up under "default".
        co_await openEServiceWith(nav_, processSources(), QString(), T::eWayBill, memory_.store());
        done = true;
    };
    auto again = againFlow();
    settle();
    form = qobject_cast<EServiceLoginFormScreen*>(top());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->saveButton()->isEnabled());  // no company: at once
    form->field(LF::userId)->setText(S("ewbuser"));
    // The save takes its values from the form's state, so they are set there directly and the test
    // does not depend on how the fields pass on their text.
    form->state().setText(LF::userId, S("ewbuser"));
    form->state().setText(LF::password, S("secret"));
    form->saveButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return done; }, 2000));
    // The list runs on through the whole test, so the portal of this save is the second, at index
    // 1.
    ASSERT_EQ(portals_.size(), 2u);
    EXPECT_EQ(portals_[1].companyId(), S("default"));
    EXPECT_EQ(portals_[1].userId(), S("ewbuser"));
    // The cards map an empty id to "default" in the same way, so they look where the form has just
    // stored.
    EXPECT_TRUE(EServicesState(QString(), memory_.store()).companyId() == S("default"));

    // Edit: the form shows the stored login; a save opens the portal.
    done = false;
    auto editingFlow = [&]() -> QCoro::Task<> {
        co_await editEServiceLoginWith(nav_, processSources(), co, T::gst, memory_.store());
        done = true;
    };
    auto editing = editingFlow();
    settle();
    form = qobject_cast<EServiceLoginFormScreen*>(top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->field(LF::userId)->text(), S("u1"));
    form->state().setText(LF::userId, S("u2"));
    // Awaited directly instead of clicked. A save is refused until the company data is loaded, so
    // the settle after opening is needed. The password was not touched; the stored "pw" satisfies
    // its check.
    QCoro::waitFor(form->_save());
    EXPECT_TRUE(QTest::qWaitFor([&]() { return done; }, 2000));
    ASSERT_EQ(portals_.size(), 3u);
    EXPECT_EQ(portals_[2].userId(), S("u2"));
}

TEST_F(EServicesTest, TheComputationYearAndItsLoadersOverTheBooks) {
    // Captured by reference, so each case can change the preferences behind the same reader.
    std::map<QString, QString> prefs;
    const auto pref = [&prefs](const QString& key) -> std::optional<QString> {
        const auto it = prefs.find(key);
        if (it == prefs.end()) return std::nullopt;
        return it->second;
    };
    struct Case {
        std::optional<int> active;
        const char *stored, *label, *from, *to;
    };
    // The active year wins over the stored one: 2024 with "2019-20" stored gives 2024-25, from 1
    // April 2024 to 31 March 2025. Without an active year the stored label counts, and a missing
    // or unreadable one such as "FY25" falls back to 2025-26. The last case crosses a century: the
    // label keeps two digits of 2100, hence "2099-00".
    const Case cases[] = {
        {2024, "2019-20", "2024-25", "2024-04-01", "2025-03-31"},
        {std::nullopt, "2023-24", "2023-24", "2023-04-01", "2024-03-31"},
        {std::nullopt, nullptr, "2025-26", "2025-04-01", "2026-03-31"},
        {std::nullopt, "FY25", "2025-26", "2025-04-01", "2026-03-31"},
        {2099, nullptr, "2099-00", "2099-04-01", "2100-03-31"},
    };
    for (const Case& c : cases) {
        prefs.clear();
        // With no stored year the key has to be absent, not empty, so that the reader returns
        // none.
        if (c.stored) prefs[S("OVCOMP001_financial_year")] = S(c.stored);
        const auto args = EServiceComputationArgs::of(S("OVCOMP001"), c.active, pref);
        EXPECT_EQ(args.financialYear, S(c.label));
        EXPECT_EQ(args.fromDate, S(c.from));
        EXPECT_EQ(args.toDate, S(c.to));
    }
    // An empty company id becomes "default", so the name is read from "default_name". No PAN is
    // stored, which brings out the placeholder.
    prefs = {{S("default_name"), S("Sample Traders")}};
    const auto none = EServiceComputationArgs::of(QString(), std::nullopt, pref);
    EXPECT_EQ(none.companyId, S("default"));
    EXPECT_EQ(none.companyName, S("Sample Traders"));
    EXPECT_EQ(none.pan, S("XXXXX0000X"));

    // Real books of OVCOMP001, year 2025-26.
    DatabaseHelper::instance().selectCompany(S("OVCOMP001"));
    auto db = DatabaseHelper::instance().database();
    Books books(*db);
    // An opening balance on the TDS ledger, there to show that the year's figure leaves it out.
    books.db().execute(S("UPDATE ledgers SET opening_balance = 5000 WHERE company_id = ? AND "
                         "account_code = 'ACC_TDS_RECEIVABLE'"),
                       {books.company()});
    books.ledger(S("CUST"), S("Customer"), S("GRP_SUNDRY_DEBTORS"));
    // Dated before 1 April 2025, so it falls in the previous year and must not count.
    books.journal({.no = S("J0"), .date = S("2025-03-20"),
                   .lines = {{S("ACC_TDS_RECEIVABLE"), S("DEBIT"), 700}, {S("CUST"), S("CREDIT"), 700}}});
    books.journal({.no = S("J1"), .date = S("2025-05-01"),
                   .lines = {{S("ACC_TDS_RECEIVABLE"), S("DEBIT"), 1200}, {S("CUST"), S("CREDIT"), 1200}}});
    // Dated on the last day of the year, which still belongs to it.
    books.journal({.no = S("J2"), .date = S("2026-03-31"),
                   .lines = {{S("CUST"), S("DEBIT"), 200}, {S("ACC_TDS_RECEIVABLE"), S("CREDIT"), 200}}});
    books.bill({.type = S("SALE"), .no = S("S1"), .date = S("2025-06-10"), .party = S("CUST"),
                .taxable = 80000, .grand = 80000});

    const auto args = EServiceComputationArgs::of(S("OVCOMP001"), 2025, pref);
    EServiceComputationLoaders loaders(*processSources().books, args);
    const ItrLoaders l = loaders.loaders();
    // The advance tax starts at -1 because its expected value is 0: a loader that never delivered
    // would otherwise go unnoticed.
    double net = 0, sales = 0, purchase = 0, tds = 0, advance = -1;
    auto all = [&]() -> QCoro::Task<> {
        // Started together: one profit and loss computation for the three.
        QCoro::Task<double> a = l.netProfit(), b = l.salesTotal(), c = l.purchaseTotal();
        // A QCoro task runs from its creation, so the other two were under way before this first
        // await. Awaiting each call before making the next would not test whether calls in flight
        // share one computation.
        net = co_await a;
        sales = co_await b;
        purchase = co_await c;
        QCoro::Task<double> d = l.tdsReceivable(), e = l.advanceTax();
        tds = co_await d;
        advance = co_await e;
    };
    QCoro::waitFor(all());
    EXPECT_EQ(loaders.computations(), 1);
    // Only the year's entries count: 1200 debited on 2025-05-01 less 200 credited on 2026-03-31
    // gives 1000. The opening 5000 and the 700 of March 2025 stay out.
    EXPECT_DOUBLE_EQ(tds, 1000.0);
    EXPECT_DOUBLE_EQ(advance, 0.0);
    EXPECT_DOUBLE_EQ(sales, 80000.0);
    EXPECT_DOUBLE_EQ(purchase, 0.0);
    // The expected profit is computed from the same books and dates, with closing stock at the end
    // of the year and opening stock at its start, so the loader must use the same stock figures to
    // agree.
    const auto direct = ProfitLossHelper::getProfitLoss(
        *db, S("OVCOMP001"), args.fromDate, args.toDate,
        ProfitLossHelper::getStockBalance(*db, args.toDate, S("OVCOMP001")),
        ProfitLossHelper::getOpeningStock(*db, S("OVCOMP001"), args.fromDate));
    EXPECT_DOUBLE_EQ(net, direct.netProfit);
}

TEST_F(EServicesTest, TheLoginFormFillsFromTheProfileAndChecksAtSave) {
    // The blanks around the GSTIN are deliberate: the form is expected to show it without them.
    std::map<QString, QString> profile = {{S("OV1_gstin"), S(" 03ABCDE1234F1Z5 ")},
                                          {S("OV1_pan"), S("ABCDE1234F")},
                                          {S("OV1_tan"), S("AMRS12345B")},
                                          {S("OV1_mobile"), S("9876543210")}};
    const auto prefs = [&profile](const QString& key) -> std::optional<QString> {
        const auto it = profile.find(key);
        if (it == profile.end()) return std::nullopt;
        return it->second;
    };
    struct Case {
        const char* name;
        T type;
        std::optional<EServiceCredential> existing;
        const char *userId, *mobile;
        bool userEditable, gstShown;
    };
    // The user ID is free for GST, but tied to the PAN for e-filing and to the TAN for the two TDS
    // kinds, where the company's current TAN replaces a stored "OLDTAN" or "X". The mobile goes
    // the other way: a stored number such as 9000000001 wins, and the company's fills in only when
    // none is stored.
    const Case cases[] = {
        {"new GST", T::gst, std::nullopt, "", "9876543210", true, true},
        {"new e-filing takes the PAN", T::eFiling, std::nullopt, "ABCDE1234F", "9876543210", false,
         false},
        {"TRACES takes the current TAN", T::traces, login("OV1", T::traces, "OLDTAN", "9000000001"),
         "AMRS12345B", "9000000001", false, false},
        {"a stored login without a number takes the company's", T::tdsEFiling,
         login("OV1", T::tdsEFiling, "X"), "AMRS12345B", "9876543210", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EServiceLoginFormState form(S("OV1"), c.type, c.existing, memory_.store(), prefs);
        EXPECT_FALSE(form.loaded());
        form.loadCompanyMasterData();
        EXPECT_TRUE(form.loaded());
        EXPECT_EQ(form.text(LF::userId), S(c.userId));
        EXPECT_EQ(form.text(LF::mobile), S(c.mobile));
        EXPECT_EQ(form.editable(LF::userId), c.userEditable);
        EXPECT_EQ(form.shown(LF::gstin), c.gstShown);
        // Filled for every kind, also where the field is hidden, because the value is stored with
        // the login.
        EXPECT_EQ(form.text(LF::gstin), S("03ABCDE1234F1Z5"));
    }

    // GST with an empty user ID: both checks at save, nothing stored.
    EServiceLoginFormState gst(S("OV1"), T::gst, std::nullopt, memory_.store(), prefs);
    // Refused before the company data is loaded, even though nothing has been checked yet.
    EXPECT_FALSE(QCoro::waitFor(gst.save()));  // not loaded yet
    gst.loadCompanyMasterData();
    // Blanks alone count as no password, since the text is trimmed before the check.
    gst.setText(LF::password, S("   "));
    EXPECT_FALSE(QCoro::waitFor(gst.save()));
    // Both errors are set by one save; the first failure does not hide the second.
    EXPECT_EQ(gst.errorKey(LF::userId), S("eservice_userid_required"));
    EXPECT_EQ(gst.errorKey(LF::password), S("eservice_password_required"));
    EXPECT_EQ(memory_.saves, 0);

    // E-filing without a PAN in the profile: stored with an empty user ID; blanks trimmed.
    profile.erase(S("OV1_pan"));
    EServiceLoginFormState efiling(S("OV1"), T::eFiling, std::nullopt, memory_.store(), prefs);
    efiling.loadCompanyMasterData();
    efiling.setText(LF::password, S("  p@ss word  "));
    EXPECT_TRUE(QCoro::waitFor(efiling.save()));
    const auto stored = memory_.entries.at({S("OV1"), T::eFiling});
    // For e-filing the user ID is read-only, so an empty one does not block the save as it does
    // for GST. A null QString equals an empty one, so either passes here.
    EXPECT_EQ(stored->userId(), QString());
    // Only the ends are trimmed; the space inside the password stays.
    EXPECT_EQ(stored->password(), S("p@ss word"));
    EXPECT_EQ(stored->gstin(), S("03ABCDE1234F1Z5"));  // not shown, still stored

    // A profile that cannot be read: logged, the form stays usable.
    DebugCapture debug;
    EServiceLoginFormState broken(
        S("OV1"), T::gst, std::nullopt, memory_.store(),
        [](const QString&) -> std::optional<QString> { throw DataError(S("disk I/O error")); });
    // The reader throws on whichever key is asked for first. The form catches it and still counts
    // as loaded, which matters because a save is refused until then.
    broken.loadCompanyMasterData();
    EXPECT_TRUE(broken.loaded());
    EXPECT_TRUE(debug.contains(S("Error fetching company master data: disk I/O error")));
}

TEST_F(EServicesTest, TheRepositoryStoresTheFormsLoginAndAFailureStaysOnTheForm) {
    prefs().setString(S("OVCOMP001_gstin"), S("03ABCDE1234F1Z5"));
    prefs().setString(S("OVCOMP001_pan"), S("ABCDE1234F"));
    prefs().setString(S("OVCOMP001_mobile"), S("9876543210"));
    std::map<std::string, std::string> kept;
    // Read by the fake through a reference, so the same form can fail first and succeed later.
    bool refuse = true;
    fakes_.fake("secure_storage", [&](const std::string& method, const Json& args) -> Json {
        if (method == "save") {
            // The failure's message contains the password on purpose. The notice may show the code
            // "keyring-locked" but not the message, and the checks below test both.
            if (refuse) throw FakeChannelFailure{"keyring-locked", "the keyring holds pw1"};
            kept[args.at("key").get<std::string>()] = args.at("value").get<std::string>();
            return true;
        }
        if (method == "hasKey") return kept.count(args.at("key").get<std::string>()) > 0;
        return nullptr;
    });
    auto* form = new EServiceLoginFormScreen(
        S("OVCOMP001"), T::eWayBill, std::nullopt, EServiceLoginStore::repository(),
        [](const QString& key) { return PreferenceStore::instance().getString(key); });
    nav_->push(form);
    settle();
    // The button is enabled once the company data is in; a save before that would be refused
    // without reaching the store.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return form->saveButton()->isEnabled(); }, 2000));
    form->state().setText(LF::userId, S("ewb_user"));
    form->state().setText(LF::password, S("pw1"));
    QCoro::waitFor(form->_save());
    settle();
    EXPECT_EQ(top(), form);  // still open
    const QString notice = NoticeBar::of(form)->shownText();
    EXPECT_EQ(notice, S("The login could not be saved (keyring-locked)."));
    EXPECT_FALSE(notice.contains(S("pw1")));
    EXPECT_EQ(NoticeBar::of(form)->shownTone(), NoticeBar::Tone::error);

    refuse = false;
    // Nothing is entered again: the form kept its values through the failure.
    QCoro::waitFor(form->_save());
    ASSERT_EQ(kept.count("eservice_OVCOMP001_e_way_bill"), 1u);
    // Compared as text, so the names, their order and the absence of other fields are all part of
    // what is checked. Only the user ID and password were entered; the GSTIN, PAN and mobile come
    // from the preferences.
    EXPECT_EQ(kept.at("eservice_OVCOMP001_e_way_bill"),
              R"({"companyId":"OVCOMP001","serviceType":"e_way_bill","gstin":"03ABCDE1234F1Z5",)"
              R"("pan":"ABCDE1234F","mobile":"9876543210","userId":"ewb_user","password":"pw1"})");
}

// The cards with two pencils and the GST and e-filing forms (one with its errors), in English
// and Hindi: every text readable, nothing clipped; the pictures kept for a reviewer.
TEST_F(EServicesTest, PicturesInEnglishAndHindi) {
    memory_.entries[{S("OV1"), T::gst}] = login("OV1", T::gst, "u1");
    memory_.entries[{S("OV1"), T::eFiling}] = login("OV1", T::eFiling, "ABCDE1234F");
    const auto prefs = [](const QString& key) -> std::optional<QString> {
        if (key.endsWith(S("_gstin"))) return S("03ABCDE1234F1Z5");
        if (key.endsWith(S("_pan"))) return S("ABCDE1234F");
        return std::nullopt;
    };
    for (AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        const QString tag = language == AppLanguage::english ? S("en") : S("hi");
        SCOPED_TRACE(tag.toStdString());
        // Set before the screens are built, so their texts are in this language from the start.
        appLanguageNotifier().setValue(language);
        auto* cards = new EServicesScreen(processSources(), MakerContact{}, S("OV1"), nullptr,
                                          memory_.store());
        nav_->push(cards);
        // E-filing is looked up after GST, so once its pencil is there the GST one can be expected
        // too.
        ASSERT_TRUE(QTest::qWaitFor([cards]() { return cards->pencil(T::eFiling) != nullptr; }));
        settle();
        EXPECT_NE(cards->pencil(T::gst), nullptr);
        EXPECT_EQ(legibilityFaults(cards), QStringList());
        EXPECT_TRUE(saveScreenshot(window_.get(), S("eservices_cards_") + tag + S(".png")));

        auto* gst = new EServiceLoginFormScreen(S("OV1"), T::gst, std::nullopt, memory_.store(),
                                                prefs);
        nav_->push(gst);
        ASSERT_TRUE(QTest::qWaitFor([gst]() { return gst->saveButton()->isEnabled(); }));
        // A new GST login has neither user ID nor password filled in, so the save fails on both
        // and the form stays open with its errors showing.
        QCoro::waitFor(gst->_save());  // both checks fail
        settle();
        EXPECT_TRUE(gst->errorLabel(LF::userId)->isVisible());
        EXPECT_TRUE(gst->errorLabel(LF::password)->isVisible());
        EXPECT_EQ(legibilityFaults(gst), QStringList());
        EXPECT_TRUE(saveScreenshot(window_.get(), S("eservices_gst_form_errors_") + tag + S(".png")));

        auto* efiling = new EServiceLoginFormScreen(S("OV1"), T::eFiling, std::nullopt,
                                                    memory_.store(), prefs);
        nav_->push(efiling);
        ASSERT_TRUE(QTest::qWaitFor([efiling]() { return efiling->saveButton()->isEnabled(); }));
        settle();
        EXPECT_FALSE(efiling->field(LF::gstin)->isVisible());
        EXPECT_EQ(legibilityFaults(efiling), QStringList());
        EXPECT_TRUE(saveScreenshot(window_.get(), S("eservices_efiling_form_") + tag + S(".png")));
        // Back to the blank page, so the second language starts from the same stack as the first.
        nav_->popToFirst();
        settle();
    }
}

// The computation and a portal's login form opened over books and a preference file of the
// test's own, with nothing of the process set up: the name, PAN and year come from those
// preferences, the TDS receivable from those books, business mode from their GSTIN (and so the
// year's depreciation from those books too), and the form is filled from them.
TEST(EServicesHanded, TheComputationAndTheLoginFormOpenOverTheirOwnSources) {
    DatabaseHelper::resetForTests();  // the fixtures before it leave a company selected
    OwnCompany company;
    OwnSources& own = *company.sources;
    own.prefs.setString(kCo + S("_name"), S("Own Traders"));
    own.prefs.setString(kCo + S("_pan"), S("ABCDE1234F"));
    own.prefs.setString(kCo + S("_gstin"), S("03ABCDE1234F1Z5"));
    // Differs from the 2025-26 used when no year is stored, so the year shown later can only have
    // come from this preference.
    own.prefs.setString(kCo + S("_financial_year"), S("2024-25"));
    Books books(*company.db, kCo, false);
    books.ledger(S("CUST"), S("Customer"), S("GRP_SUNDRY_DEBTORS"));
    books.journal(
        {.no = S("J1"),
         .date = S("2024-05-01"),
         .lines = {{S("ACC_TDS_RECEIVABLE"), S("DEBIT"), 1200}, {S("CUST"), S("CREDIT"), 1200}}});
    // An active year would win over the stored 2024-25, so it is cleared first.
    activeFYStartYearNotifier().setValue(std::nullopt);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* nav = new NavigatorStack(&window);
    column->addWidget(nav);
    nav->push(new QWidget);
    window.show();
    MemoryStore memory;

    // The computation needs no login: the store is empty and yet its page opens, not a form.
    QCoro::waitFor(openEServiceWith(nav, own.sources(), kCo, T::computation, memory.store()));
    auto* itr = qobject_cast<ItrComputationScreen*>(nav->currentWidget());
    ASSERT_NE(itr, nullptr);
    // The state belongs to the page, so everything is read from it before the pop below.
    const ItrComputationState& state = itr->state();
    EXPECT_EQ(state.companyName(), S("Own Traders"));
    EXPECT_EQ(state.pan(), S("ABCDE1234F"));
    EXPECT_EQ(state.financialYear(), S("2024-25"));
    // The page opens before its figures are loaded, so the wait covers both the business mode and
    // the receivable.
    EXPECT_TRUE(QTest::qWaitFor(
        [&state]() { return state.isBusiness() && state.tdsReceivable() != 0; }, 3000));
    // Compared in whole paise to avoid floating-point rounding: 1200 rupees are 120000 paise.
    EXPECT_EQ(money::toPaise(state.tdsReceivable()), 120000);
    nav->pop();

    bool done = false;
    auto editing = [&]() -> QCoro::Task<> {
        co_await editEServiceLoginWith(nav, own.sources(), kCo, T::gst, memory.store());
        done = true;
    };
    auto running = editing();
    // No settling is needed here: the task starts at once and the memory store never suspends, so
    // the form is already on top when the call returns.
    auto* form = qobject_cast<EServiceLoginFormScreen*>(nav->currentWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([form]() { return form->state().loaded(); }, 2000));
    EXPECT_EQ(form->state().text(LF::gstin), S("03ABCDE1234F1Z5"));
    EXPECT_EQ(form->state().text(LF::pan), S("ABCDE1234F"));
    // Leaves the form without saving, which has to end the edit as well.
    nav->pop();
    EXPECT_TRUE(QTest::qWaitFor([&done]() { return done; }, 2000));
    // Comes last, after both pages have read their data, to show that neither of them reached for
    // the process's own sources.
    company.expectProcessUntouched();
}
