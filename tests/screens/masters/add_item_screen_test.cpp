// The item master's rules on a company database seeded from the shipped HSN/SAC file: the code
// search, the GST rate it fills (price rules after the pause), the unit choice, and the save,
// edit and delete of items with their sync-log rows.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "fakes/app_theme_scope.h"
#include "fakes/debug_capture.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/sync_log_rows.h"
#include "fakes/temp_dir.h"
#include "screens/app_test_fixture.h"
#include "screens/masters/add_item_screen.h"
#include "screens/masters/add_item_state.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/items/item_master_store.h"
#include "services/master_data/hsn_slab_rules.h"
#include "services/tax/gst/gst_rates.h"
#include "utils/money.h"

using namespace orvanta;

namespace {

// Runs the add-item form's state, and later its widget, against a real company database and checks
// what comes out in the state's fields, in its signals and in the rows of items, hsn_sac_master
// and sync_log. Most saves start from form(), which fills a state, and pass through save(), which
// drives the coroutine to its end. Choosing a code or changing a price only schedules the rate
// rule, so those tests wait for lookupPending() to clear before reading the rate. The database
// helper, the slab rules, the lookup pause and the GST switch are shared by the whole process, so
// the fixture sets them again before each of its tests. The last test leaves the fixture out and
// hands the state a database of its own.
const QString kCo = QStringLiteral("co1");

// Literals are read as UTF-8, which the Devanagari price below depends on.
QString t(const char* s) {
    return QString::fromUtf8(s);
}

class ItemMaster : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // The order matters: the old helper state is dropped first, then the company is selected,
        // and only then is its database taken. A pointer taken before the reset would belong to
        // the previous state.
        DatabaseHelper::resetForTests();
        HsnSlabRules::resetForTests();
        // Cuts the pause before the rate rule from the 400 that TearDown puts back, so the waits
        // below end quickly.
        AddItemScreenState::setLookupDelayForTests(20);
        // Some tests switch GST off and leave it off; setting it here keeps them from affecting
        // the next one.
        isGstApplicableNotifier().setValue(true);
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
    }
    void TearDown() override {
        // Runs after each test of this fixture, while the database is still open, so a new test
        // that writes log rows is held to this check too. The guard covers a SetUp that ended
        // before db_ was filled.
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        AddItemScreenState::setLookupDelayForTests(400);
        // Gives up the fixture's share of the connection before the helper is reset, so this
        // pointer does not keep the database alive beyond it.
        db_.reset();
        DatabaseHelper::resetForTests();
        AppTestFixture::TearDown();
    }
    // The result is dereferenced unchecked, so the query must yield a value; COUNT(*) does so even
    // on an empty table.
    qint64 count(const char* sql, const QVariantList& params = {}) {
        return db_->scalar(QString::fromLatin1(sql), params)->toLongLong();
    }
    // A form filled with a valid item, ready to save.
    std::unique_ptr<AddItemScreenState> form(const char* name, const char* hsn = "6109",
                                             const char* rate = "5", const char* unit = "pcs") {
        auto s = std::make_unique<AddItemScreenState>(test::processSources(), kCo, t(name));
        // Code, rate and prices are written straight to the fields, past the change handlers, so
        // no lookup is started that could replace the given rate. The unit does go through its
        // handler, because that is what matches "pcs" to a choice.
        s->hsnText = t(hsn);
        s->gstRate = t(rate);
        s->unitTyped(t(unit));
        s->sellingPrice = t("499.5");
        s->purchasePrice = t("abc");  // does not parse: 0
        return s;
    }
    // The listener has no context object and stays connected as long as the state lives, so the
    // list passed in must outlast any later notice. Calling this twice on one state would connect
    // two listeners.
    bool save(AddItemScreenState& s, QStringList* notices = nullptr) {
        QObject::connect(&s, &AddItemScreenState::notice,
                         [notices](const QString& text, AddItemScreenState::Tone) {
                             if (notices) notices->append(text);
                         });
        // waitFor keeps the event loop running until the coroutine ends, so the notices of the
        // save have arrived when this returns.
        return QCoro::waitFor(s.save());
    }
    // The search's option of exactly `code`.
    HsnSearchResult exact(const QString& code) {
        // A search for "6109" can also return longer codes or other matches, so the equal one is
        // picked out. If there is none, the failure is recorded and an empty option returned; the
        // calling test carries on with it.
        for (const auto& r : ItemMasterStore::searchHsn(*db_, code))
            if (r.code == code) return r;
        ADD_FAILURE() << code.toStdString();
        return {};
    }
    std::shared_ptr<SqliteDatabase> db_;
};

TEST_F(ItemMaster, SearchFindsCodesByCodeDescriptionAndKeyword) {
    // A single character finds nothing, and blanks around it do not count: " 6 " behaves like "6".
    // The last text shows that a percent sign and a quote are searched for as plain characters and
    // do not widen the result.
    struct Case {
        const char* text;
        bool hits;
    } cases[] = {{"6", false},      {" 6 ", false}, {"61", true},     {"shirt", true},
                 {"t-shirt", true}, {"9983", true}, {"zzqxw", false}, {"%' OR 1=1 --", false}};
    for (const Case& c : cases) {
        const auto rows = ItemMasterStore::searchHsn(*db_, t(c.text));
        EXPECT_EQ(!rows.empty(), c.hits) << c.text;
        EXPECT_LE(rows.size(), 25u) << c.text;
        // Strictly ascending codes prove both the order and that no code appears twice. With no
        // rows or one row the loop has nothing to compare.
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_LT(rows[i - 1].code, rows[i].code) << c.text;
    }
    // More codes match "61" than fit, so this one reaches the cap of 25 exactly.
    EXPECT_EQ(ItemMasterStore::searchHsn(*db_, t("61")).size(), 25u);
    const auto tshirt = ItemMasterStore::searchHsn(*db_, t("t-shirt"));
    EXPECT_EQ(tshirt.front().code, t("6109"));
    EXPECT_EQ(tshirt.front().gstRate, 5.0);
}

TEST_F(ItemMaster, PriceRulesOfTheShippedFileAndTheRateTheyFill) {
    // Tied to the shipped file: a change there that adds or drops a price rule must change this
    // number too.
    EXPECT_EQ(HsnSlabRules::ruleCount(), 934);
    // Codes of other wording (hotel rooms, cinema tickets) have no rule.
    EXPECT_EQ(HsnSlabRules::rateFor(t("996311"), 9000), std::nullopt);
    // The price limit belongs to the lower rate: 6109 at 2500 gives 5, at 2500.01 it gives 18. The
    // eight-digit 61091000 follows the same limit, an empty price takes the lower rate, and 1006
    // stays at 0 however high the price.
    struct Case {
        const char* code;
        const char* price;
        const char* rate;
    } cases[] = {{"6109", "2500", "5"},      {"6109", "2500.01", "18"}, {"61091000", "2500", "5"},
                 {"61091000", "3000", "18"}, {"1006", "99999", "0"},    {"6109", "", "5"}};
    for (const Case& c : cases) {
        AddItemScreenState s(test::processSources(), kCo, QString());
        const auto option = exact(t(c.code));
        // Set as a plain field before the code is chosen, so selectHsn alone starts the pause and
        // the rule finds the price already there.
        s.sellingPrice = t(c.price);
        s.selectHsn(option);
        EXPECT_TRUE(s.lookupPending()) << c.code;
        s.gstRate = t("12");  // the pause has not passed: typing meanwhile is overwritten
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !s.lookupPending(); }, 10000));
        EXPECT_EQ(s.gstRate, t(c.rate)) << c.code << " at " << c.price;
        EXPECT_TRUE(s.rateAutoFilled());
    }
    // A price change re-runs the rule once after the pause; typing the rate turns Auto off.
    AddItemScreenState s(test::processSources(), kCo, QString());
    s.selectHsn(exact(t("6109")));
    // Two changes within one pause: 2000 alone would give 5, while 2600 lies above 2500 and gives
    // 18. The rate must follow the last price.
    s.sellingPriceChanged(t("2000"));
    s.sellingPriceChanged(t("2600"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !s.lookupPending(); }, 10000));
    EXPECT_EQ(s.gstRate, t("18"));
    s.gstRateEdited(t("5"));
    EXPECT_FALSE(s.rateAutoFilled());
    // Clearing the code drops the choice and the rate.
    s.hsnTextChanged(QString());
    EXPECT_FALSE(s.selectedHsn());
    EXPECT_EQ(s.gstRate, QString());
}

TEST_F(ItemMaster, RatesUnitsAndNamesAsTheFormTakesThem) {
    // Rates are compared as numbers, so "12.0" is as good as "12".
    for (const char* rate : {"0", "0.25", "3", "5", "12", "12.0", "18", "28", "40"})
        EXPECT_TRUE(GstRates::isStandard(t(rate).toDouble())) << rate;
    for (double rate : {7.0, 18.5, 0.1, -5.0, 100.0})
        EXPECT_FALSE(GstRates::isStandard(rate)) << rate;
    EXPECT_EQ(GstRates::text(18.0), t("18"));
    EXPECT_EQ(GstRates::text(0.25), t("0.25"));

    // Only the first letter of each word is raised; the other letters and the double blank stay as
    // typed, which is why "iPHONE" becomes "IPHONE" and not "Iphone".
    EXPECT_EQ(AddItemScreenState::titleCase(t("blue  cotton shirt")), t("Blue  Cotton Shirt"));
    EXPECT_EQ(AddItemScreenState::titleCase(t("iPHONE case")), t("IPHONE Case"));
    // Stored numbers come back with at least one decimal, so 18 reads "18.0" here but "18" from
    // GstRates::text. An invalid value, such as a NULL column, gives the fallback text.
    EXPECT_EQ(AddItemScreenState::storedText(QVariant(18.0), t("0")), t("18.0"));
    EXPECT_EQ(AddItemScreenState::storedText(QVariant(0.25), t("0")), t("0.25"));
    EXPECT_EQ(AddItemScreenState::storedText(QVariant(), t("0.0")), t("0.0"));

    AddItemScreenState s(test::processSources(), kCo, QString());
    // The match ignores case and looks inside the name, not just at its start: "l" finds ML as
    // well as LTR.
    EXPECT_EQ(s.unitOptions(t("l")), (QStringList{t("LTR"), t("ML")}));
    EXPECT_EQ(s.unitOptions(QString()), AddItemScreenState::units());
    s.unitTyped(t("kg"));
    EXPECT_EQ(s.chosenUnit(), t("KG"));
    // Text equal to the unit already chosen offers the full list again; otherwise reopening the
    // field would show KG alone.
    EXPECT_EQ(s.unitOptions(t("KG")), AddItemScreenState::units());
    // KGS is what the database stores for KG, not a unit the form offers, so typing it drops the
    // earlier choice.
    s.unitTyped(t("kgs"));
    EXPECT_FALSE(s.chosenUnit());
    EXPECT_EQ(s.unitMessage(), t("additem_select_unit_error"));
}

TEST_F(ItemMaster, SaveRefusesWhatTheChecksFind) {
    // Each case spoils one field and leaves the others valid, so the notice seen can come only
    // from that check.
    struct Case {
        const char* hsn;
        const char* rate;
        const char* unit;
        const char* notice;  // "" when the field message alone stops it
    } cases[] = {
        {"61091", "5", "PCS", "HSN/SAC code must be 4, 6, or 8 digits"},
        {"", "5", "PCS", "Please enter or select an HSN/SAC code"},
        {"6109", "7", "PCS",
         "Invalid GST Rate! Must be one of: 0%, 0.25%, 3%, 5%, 12%, 18%, 28%, 40%"},
        {"6109", "18.5", "PCS",
         "Invalid GST Rate! Must be one of: 0%, 0.25%, 3%, 5%, 12%, 18%, 28%, 40%"},
        {"6109", " ", "PCS", ""},
        {"6109", "5", "kgs", ""},
    };
    for (const Case& c : cases) {
        auto s = form("Cotton Shirt", c.hsn, c.rate, c.unit);
        QStringList notices;
        EXPECT_FALSE(save(*s, &notices)) << c.hsn << " " << c.rate;
        // value(0) gives an empty string when no notice was sent, and an empty QString equals
        // t(""), so the last two cases pass through this same line.
        EXPECT_EQ(notices.value(0), t(c.notice)) << c.hsn << " " << c.rate;
    }
    EXPECT_EQ(form("x", "6109", " ")->gstRateMessage(), t("additem_gst_required_error"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM items"), 0);
}

// A selling price of twenty nines was once stored as 1e+20. Each price too large is refused
// beside its field and the save moves the focus there; a price in Devanagari digits counts.
TEST_F(ItemMaster, APriceTooLargeIsRefusedBesideItsFieldAndDevanagariDigitsCount) {
    const QString tooLarge = t("An amount must stay below Rs. 1,00,00,00,00,000.");
    struct Case {
        const char* selling;
        const char* purchase;
        // True when the selling price is the bad one; it decides both which field carries the note
        // and which the focus must go to.
        bool focusSelling;
    } cases[] = {{"99999999999999999999", "10", true}, {"10", "99999999999999999999", false}};
    for (const Case& c : cases) {
        auto s = form("Soap");
        s->sellingPrice = t(c.selling);
        s->purchasePrice = t(c.purchase);
        EXPECT_EQ(AddItemScreenState::priceNote(s->sellingPrice),
                  c.focusSelling ? tooLarge : QString());
        EXPECT_EQ(AddItemScreenState::priceNote(s->purchasePrice),
                  c.focusSelling ? QString() : tooLarge);
        // Starts empty so that a save which sends no focus signal fails the comparison below, even
        // where false is expected.
        std::optional<bool> focused;
        QObject::connect(s.get(), &AddItemScreenState::focusPrice,
                         [&focused](bool selling) { focused = selling; });
        EXPECT_FALSE(save(*s));
        EXPECT_EQ(focused, c.focusSelling);
    }
    // The table must be empty at this point, because the query at the end reads selling_price
    // without naming an item.
    EXPECT_EQ(count("SELECT COUNT(*) FROM items"), 0);

    auto s = form("Soap");
    s->sellingPrice = t("४८.९७");
    ASSERT_TRUE(save(*s));
    EXPECT_EQ(db_->scalar(t("SELECT selling_price FROM items"))->toDouble(), 48.97);
}

TEST_F(ItemMaster, SavesItemsWithTheirLogRowsAndAddsUnknownCodes) {
    // Taken before the first save: 6109 is already listed, so three items using it must leave the
    // count as it was.
    const qint64 codes = count("SELECT COUNT(*) FROM hsn_sac_master");
    for (const char* rate : {"12.0", "40", "0.25"}) {
        // The joined string is a temporary that lives until this statement ends, long enough for
        // form() to copy the name out of it.
        auto s = form((std::string("Item ") + rate).c_str(), "6109", rate);
        ASSERT_TRUE(save(*s)) << rate;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM hsn_sac_master"), codes);

    // A code the list lacks is added first; KG is stored as the code KGS.
    QStringList saved;
    // The callback receives the saved name, and closeWith reports true to whoever opened the form;
    // both are checked after one save.
    AddItemScreenState s(test::processSources(), kCo, t("Loose Tea"),
                         [&saved](const QString& n) { saved.append(n); });
    s.hsnText = t("9898");
    s.gstRate = t("18");
    s.sellingPrice = t("499.5");
    s.unitTyped(t("kg"));
    bool closed = false;
    QObject::connect(&s, &AddItemScreenState::closeWith, [&closed](bool r) { closed = r; });
    ASSERT_TRUE(save(s));
    EXPECT_TRUE(closed);
    EXPECT_EQ(saved, QStringList{t("Loose Tea")});
    // The added code takes its rate and unit from the item being saved, and the code itself
    // becomes its only keyword.
    const auto master =
        db_->query(t("SELECT hsn_description, gst_rate, uqc_code, keywords FROM "
                     "hsn_sac_master WHERE hsn_cd = '9898'"));
    ASSERT_EQ(master.size(), 1u);
    EXPECT_EQ(master[0].value(t("hsn_description")), t("User Auto-Added Code"));
    EXPECT_EQ(master[0].value(t("gst_rate")).toDouble(), 18.0);
    EXPECT_EQ(master[0].value(t("uqc_code")), t("KGS"));
    EXPECT_EQ(master[0].value(t("keywords")), t("9898"));
    // The lookup ignores case: the item was saved as "Loose Tea".
    const auto item = ItemMasterStore::findItem(*db_, kCo, t("LOOSE TEA"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value(t("unit")), t("KGS"));
    EXPECT_EQ(item->value(t("purchase_price")).toDouble(), 0.0);
    EXPECT_EQ(item->value(t("selling_price")).toDouble(), 499.5);

    // A name that differs only in case and blanks is taken; the edited item's own is not.
    auto dup = form("loose   TEA ");
    QStringList notices;
    EXPECT_FALSE(save(*dup, &notices));
    EXPECT_EQ(notices, QStringList{t("An item with this name already exists")});

    // The last argument names the item to edit, again in another case. The constructor does not
    // load it; openForEdit() has to finish before the fields can be read.
    AddItemScreenState edit(test::processSources(), kCo, QString(), {}, t("loose tea"));
    QCoro::waitFor(edit.openForEdit());
    ASSERT_TRUE(edit.editedId());
    EXPECT_EQ(edit.name, t("Loose Tea"));
    EXPECT_EQ(edit.gstRate, t("18.0"));
    EXPECT_EQ(edit.sellingPrice, t("499.5"));
    // An opened item carries this fixed description, not the "User Auto-Added Code" held in the
    // code list.
    EXPECT_EQ(edit.selectedHsn()->description, t("Loaded Code"));
    edit.sellingPrice = t("520");
    ASSERT_TRUE(save(edit));
    EXPECT_EQ(
        ItemMasterStore::findItem(*db_, kCo, t("Loose Tea"))->value(t("selling_price")).toDouble(),
        520.0);
    // The id is still read from the state further down, to compare it with the log rows.
    ASSERT_TRUE(QCoro::waitFor(edit.deleteItem(*edit.editedId())));
    EXPECT_FALSE(ItemMasterStore::findItem(*db_, kCo, t("Loose Tea")));

    // Filtered by table and ordered by id, so entries for other tables cannot shift the positions:
    // 0 to 2 are the three items of the loop, 3 to 5 the life of "Loose Tea".
    const auto log =
        db_->query(t("SELECT operation, record_id FROM sync_log WHERE table_name = "
                     "'items' ORDER BY id"));
    ASSERT_EQ(log.size(), 6u);  // three items, then insert, update, delete of one
    const qint64 id = edit.editedId()->toLongLong();
    for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(log[i].value(t("record_id")).toLongLong(), id);
    EXPECT_EQ(log[3].value(t("operation")), t("INSERT"));
    EXPECT_EQ(log[4].value(t("operation")), t("UPDATE"));
    EXPECT_EQ(log[5].value(t("operation")), t("DELETE"));

    // An unknown name opens an empty add form.
    AddItemScreenState none(test::processSources(), kCo, QString(), {}, t("No Such Item"));
    QCoro::waitFor(none.openForEdit());
    EXPECT_FALSE(none.editedId());
    EXPECT_EQ(none.name, QString());
}

// With GST on, both the five-digit "12345" and the rate 7 would stop the save. With it off neither
// is checked or stored: the item gets an empty code and rate 0.
TEST_F(ItemMaster, WithoutGstTheItemHasNoCodeAndTheListIsUntouched) {
    isGstApplicableNotifier().setValue(false);
    const qint64 codes = count("SELECT COUNT(*) FROM hsn_sac_master");
    auto s = form("Plain Item", "12345", "7");
    ASSERT_TRUE(save(*s));
    const auto item = ItemMasterStore::findItem(*db_, kCo, t("Plain Item"));
    EXPECT_EQ(item->value(t("hsn_code")), QString());
    EXPECT_EQ(item->value(t("gst_rate")).toDouble(), 0.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM hsn_sac_master"), codes);
}

TEST_F(ItemMaster, ASecondPressWhileSavingStoresNothingMore) {
    auto s = form("Steel Glass");
    // A QCoro task starts at the call and runs to its first suspension, so the second save begins
    // while the first is still under way. It must answer false without disturbing the first, and a
    // single row remains.
    auto first = s->save();
    auto second = s->save();
    EXPECT_FALSE(QCoro::waitFor(std::move(second)));
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM items"), 1);
}

TEST_F(ItemMaster, AScanFillsOnlyWhatItRead) {
    AddItemScreenState s(test::processSources(), kCo, t("Kept Name"));
    s.purchasePrice = t("10");
    // Name and purchase price are left unset in the scan, so the values already in the form must
    // survive.
    ScannedItemResult scan;
    scan.hsnCode = t("6109");
    scan.unit = t("kg");
    scan.gstRate = 7;  // not a rate in force: ignored
    scan.sellingPrice = 1299.5;
    s.applyScannedItem(scan);
    EXPECT_EQ(s.name, t("Kept Name"));
    EXPECT_EQ(s.hsnText, t("6109"));
    EXPECT_EQ(s.selectedHsn()->description, t("AI Scan"));
    // A scanned code is chosen without starting the pause, so no price rule fills the rate the
    // scan failed to give: it stays empty and Auto stays off.
    EXPECT_FALSE(s.lookupPending());
    EXPECT_EQ(s.chosenUnit(), t("KG"));
    EXPECT_EQ(s.gstRate, QString());
    EXPECT_FALSE(s.rateAutoFilled());
    // A scanned price is written with two decimals, 1299.5 becoming "1299.50".
    EXPECT_EQ(s.sellingPrice, t("1299.50"));
    EXPECT_EQ(s.purchasePrice, t("10"));
    // The same scan with an accepted rate fills the field and marks it as filled automatically.
    scan.gstRate = 0.25;
    s.applyScannedItem(scan);
    EXPECT_EQ(s.gstRate, t("0.25"));
    EXPECT_TRUE(s.rateAutoFilled());
}

}  // namespace

namespace {

using ItemMasterScreen = ItemMaster;

// Runs on the same fixture under a second suite name. The keys go to the real fields, and the
// result is read both from the widgets and from the state behind them.
TEST_F(ItemMasterScreen, KeysPickTheCodeAndUnitAndSaveOnce) {
    AddItemScreen screen(test::processSources(), kCo, t("Cotton Vest"));
    screen.resize(900, 900);
    screen.show();
    auto* hsn = screen.findChild<QLineEdit*>(t("itemHsn"));
    auto* hsnList = screen.findChild<QListWidget*>(t("itemHsnOptions"));
    hsn->setFocus();
    QTest::keyClicks(hsn, t("t-shirt"));
    // The list appears only after the pause that follows typing, so the arrow key must wait for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return hsnList->isVisible(); }, 10000));
    // Down moves to the first row and Return takes it; 6109 is first for "t-shirt" because the
    // results are sorted by code.
    QTest::keyClick(hsn, Qt::Key_Down);
    QTest::keyClick(hsn, Qt::Key_Return);
    ASSERT_TRUE(screen.state().selectedHsn());
    EXPECT_EQ(screen.state().selectedHsn()->code, t("6109"));
    EXPECT_EQ(hsn->text(), t("6109"));
    EXPECT_TRUE(screen.state().lookupPending());

    auto* unit = screen.findChild<QLineEdit*>(t("itemUnit"));
    unit->setFocus();
    QTest::keyClicks(unit, t("k"));
    QTest::keyClick(unit, Qt::Key_Down);
    QTest::keyClick(unit, Qt::Key_Return);
    EXPECT_EQ(screen.state().chosenUnit(), t("KG"));
    EXPECT_EQ(unit->text(), t("KG"));

    auto* selling = screen.findChild<QLineEdit*>(t("itemSellingPrice"));
    selling->setFocus();
    // The field drops what cannot belong to a price as it is typed: the minus, the letter and the
    // second point go, leaving "2600.50". That lies above 2500, hence the rate of 18 below.
    QTest::keyClicks(selling, t("-26a00.5.0"));
    EXPECT_EQ(selling->text(), t("2600.50"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !screen.state().lookupPending(); }, 10000));
    auto* badge = screen.findChild<QLabel*>(t("itemAutoBadge"));
    EXPECT_EQ(screen.findChild<QLineEdit*>(t("itemGstRate"))->text(), t("18"));
    EXPECT_TRUE(badge->isVisible());

    // Without the variable the path is relative and the pictures land under the current directory.
    const QString dir =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    ASSERT_TRUE(screen.grab().toImage().save(QDir(dir).filePath(t("add_item_en.png"))));

    auto* save = screen.findChild<QPushButton*>(t("itemSave"));
    save->setFocus();
    // Two presses in a row, with no wait between them, must leave a single item; the short wait
    // then lets the event loop finish the save.
    QTest::keyClick(save, Qt::Key_Space);
    QTest::keyClick(save, Qt::Key_Space);
    QTest::qWait(50);
    EXPECT_EQ(count("SELECT COUNT(*) FROM items"), 1);
    EXPECT_EQ(ItemMasterStore::findItem(*db_, kCo, t("Cotton Vest"))->value(t("unit")), t("KGS"));
}

// At the program's smallest content area the code list opens under the field tall enough for its
// rows (up to 240 pixels), not squeezed by the scrolling form to a sliver.
TEST_F(ItemMasterScreen, TheCodeListOpensWideAndTallEnoughForItsRows) {
    const test::AppThemeScope theme;
    AddItemScreen screen(test::processSources(), kCo, t("Cotton Vest"));
    // Gives 760 by 680, the size named in the screenshot.
    screen.resize(1100 - 340, 680);
    screen.show();
    auto* hsn = screen.findChild<QLineEdit*>(t("itemHsn"));
    auto* list = screen.findChild<QListWidget*>(t("itemHsnOptions"));
    hsn->setFocus();
    QTest::keyClicks(hsn, t("shirt"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return list->isVisible(); }, 10000));
    // Being visible does not mean being laid out; the pending events are handled first so the
    // heights and positions measured below are final.
    QApplication::processEvents();
    ASSERT_GT(list->count(), 1);
    // The height wanted is the frame at top and bottom plus each row's hint. A long result is held
    // to 240 and a short one needs only its own rows.
    int rows = 2 * list->frameWidth();
    for (int r = 0; r < list->count(); ++r) rows += list->sizeHintForRow(r);
    EXPECT_GE(list->height(), std::min(240, rows));
    EXPECT_TRUE(test::saveScreenshot(&screen, t("add_item_hsn_list_760x680.png")));
    // Field and list may have different parents, so both points are mapped to the screen before
    // subtracting: the list's top edge against the field's bottom edge, at most 8 pixels apart.
    EXPECT_LE(
        list->mapTo(&screen, QPoint()).y() - hsn->mapTo(&screen, QPoint(0, hsn->height())).y(), 8);
}

TEST_F(ItemMasterScreen, ALongPressOpensTheItemListAndHindiShows) {
    // The state is a temporary that lives until the whole statement ends, so it outlasts the
    // coroutine running on it.
    ASSERT_TRUE(QCoro::waitFor(form("Brass Lota")->save()));
    appLanguageNotifier().setValue(AppLanguage::hindi);
    AddItemScreen screen(test::processSources(), kCo, QString());
    screen.resize(900, 900);
    screen.show();
    screen.state().selectHsn(exact(t("6109")));
    const QString dir =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
    ASSERT_TRUE(screen.grab().toImage().save(QDir(dir).filePath(t("add_item_hi.png"))));
    QWidget* body = screen.findChild<QWidget*>(t("addItemBody"));
    // The button is pressed and not released until the sheet has opened, since the hold itself is
    // the gesture.
    QTest::mousePress(body, Qt::LeftButton, {}, QPoint(20, 400));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            // Looked up again at each poll, because the sheet does not exist before the hold has
            // lasted long enough.
            auto* sheet = screen.findChild<QDialog*>(t("itemListSheet"));
            return sheet && sheet->isVisible();
        },
        // The hold itself is 0.6 s; the rest is the list's query, slow under the sanitizers on
        // a loaded machine.
        15000));
    auto* list = screen.findChild<QListWidget*>(t("itemList"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith(t("Brass Lota")));
    QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(20, 400));
    screen.findChild<QDialog*>(t("itemListSheet"))->reject();
}

// The item master handed its books, with nothing of the process set up: the item is saved in
// the database it was handed and read back from it, and no company is selected or opened.
TEST(ItemMasterHanded, SavesIntoTheBooksItIsHanded) {
    const test::TempDataRoot processRoot;
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    // The helper is used only to open a file at a given path; no company is selected by this, as
    // the end of the test confirms.
    const std::shared_ptr<SqliteDatabase> db =
        DatabaseHelper::instance().openDatabase(own.filePath(t("company.db")));
    test::OwnSources sources(db, own.filePath(t("preferences.db")));
    // Set here because no fixture does it: without GST the item needs neither code nor rate.
    isGstApplicableNotifier().setValue(false);

    AddItemScreenState s(sources.sources(), kCo, t("Loose Tea"));
    s.unitTyped(t("kg"));
    s.sellingPrice = t("120.55");
    s.purchasePrice = t("99.1");
    EXPECT_TRUE(QCoro::waitFor(s.save()));
    const auto listed = QCoro::waitFor(s.existingItems());

    // Read through the test's own pointer, not through the state, so the row is known to be in the
    // database handed over.
    const auto rows = db->query(t("SELECT item_name, unit, selling_price, purchase_price FROM "
                                  "items WHERE company_id = ?"),
                                {kCo});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(t("item_name")).toString(), t("Loose Tea"));
    EXPECT_EQ(rows.front().value(t("unit")).toString(), t("KGS"));
    // Compared in whole paise, 120.55 being 12055, so rounding in the stored double cannot decide
    // the result.
    EXPECT_EQ(money::toPaise(rows.front().value(t("selling_price")).toDouble()), 12055);
    EXPECT_EQ(money::toPaise(rows.front().value(t("purchase_price")).toDouble()), 9910);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), 1u);
    // The name check, the save and the list: each one unit of work on the books handed.
    EXPECT_EQ(sources.books.units, 3);
    EXPECT_EQ(sources.books.lastCompany, kCo);
    EXPECT_TRUE(DatabaseHelper::instance().selectedCompany().isEmpty());
    EXPECT_FALSE(DatabaseHelper::instance().isCompanyOpen(kCo));
}

}  // namespace
