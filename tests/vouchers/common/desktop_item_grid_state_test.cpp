/*
 * Checks the rules behind the item grid without any widgets, by calling the state object in the
 * order a user would fill a row: item text, pick, quantity, rate. Grid wraps a state and stores
 * the reports it sends, so a test can check both the current rows and how often the host was told.
 * Two rules run through the tests: a row is reported as a line only once its item, quantity and
 * rate are all there, and units are turned into fixed codes.
 */
#include <gtest/gtest.h>

#include "fakes/utf8_text.h"
#include "models/unit_table.h"
#include "vouchers/common/grids/desktop_item_grid_state.h"

using namespace orvanta;
using Cell = DesktopItemGridState::Cell;

namespace {

QVariantMap item(const char* name, const char* unit = "PCS", QVariant selling = 0,
                 QVariant purchase = 0, const char* hsn = "1001", QVariant gst = 5) {
    return {{s("item_name"), s(name)},     {s("hsn_code"), s(hsn)},
            {s("gst_rate"), gst},          {s("unit"), s(unit)},
            {s("selling_price"), selling}, {s("purchase_price"), purchase}};
}

// Order matters: the first key whose price is not zero fills the rate, so with selling 0 and
// purchase 40 the rate becomes 40.
const QStringList kSale{s("selling_price"), s("purchase_price")};

// The callback holds this, so a Grid must stay where it was built. reports is declared after state
// and is constructed later, so the state must not report from its own constructor; the test with
// initial lines checks that silence.
struct Grid {
    explicit Grid(std::vector<QVariantMap> items, std::vector<DesktopItemLine> initial = {})
        : state(std::move(items), kSale, initial,
                [this](const std::vector<DesktopItemLine>& l) { reports.push_back(l); }) {}
    // Types the name and picks with Enter, then types the quantity and rate.
    void line(int row, const char* name, const char* qty, const char* rate) {
        state.setItemText(row, s(name));
        state.submitItem(row);
        state.setQuantityText(row, s(qty));
        // Has to follow the pick, which would otherwise write the master price over the typed
        // rate.
        state.setRateText(row, s(rate));
    }
    QStringList names() const {
        QStringList out;
        for (const DesktopItemLine& l : state.lines()) out << l.name;
        return out;
    }
    DesktopItemGridState state;
    std::vector<std::vector<DesktopItemLine>> reports;
};

// Ten of the twelve names contain "sh" in upper or lower case, enough to go past the limit of
// eight: Shirt F and Shirt G fall off the end, while Bolt and Nut do not match at all.
std::vector<QVariantMap> shirts() {
    std::vector<QVariantMap> out;
    for (const char* n : {"Shirt A", "Bolt", "shirt B", "Dress Shirt", "Nut", "Shoe", "Wash",
                          "Shirt C", "Shirt D", "Shirt E", "Shirt F", "Shirt G"})
        out.push_back(item(n, "PCS", 100));
    return out;
}

}  // namespace

TEST(ItemGridState, SuggestionsAreTheFirstEightContainingTheTextInListOrder) {
    Grid g(shirts());
    QStringList names;
    for (const QVariantMap& m : g.state.matches(s("  sh "))) names << m[s("item_name")].toString();
    EXPECT_EQ(names, QStringList({s("Shirt A"), s("shirt B"), s("Dress Shirt"), s("Shoe"),
                                  s("Wash"), s("Shirt C"), s("Shirt D"), s("Shirt E")}));
    EXPECT_TRUE(g.state.matches(s("  ")).empty());

    g.state.setItemText(0, s("sh"));
    EXPECT_EQ(g.state.submitItem(0), DesktopItemGridState::ItemSubmit::picked);
    EXPECT_EQ(g.state.row(0).itemText, s("Shirt A"));
    // While the text is the picked name exactly, nothing more is offered.
    EXPECT_TRUE(g.state.suggestionsFor(0).empty());
    EXPECT_EQ(g.state.submitItem(0), DesktopItemGridState::ItemSubmit::toQuantity);
    // The arrow keys' highlight picks another.
    g.state.setItemText(1, s("sh"));
    // Index 2 counts within the matches, not within the master list: Shirt A, shirt B, Dress
    // Shirt.
    g.state.submitItem(1, 2);
    EXPECT_EQ(g.state.row(1).itemText, s("Dress Shirt"));
    g.state.setItemText(2, s("zzz"));
    EXPECT_EQ(g.state.submitItem(2), DesktopItemGridState::ItemSubmit::notFound);
    g.state.setItemText(3, s("  "));
    EXPECT_EQ(g.state.submitItem(3), DesktopItemGridState::ItemSubmit::leaveGrid);
}

TEST(ItemGridState, PickFillsRateFromThePriceKeysAndRefillsOnlyForAnotherItem) {
    Grid g({item("Pen", "box", 0, 40), item("Ink", "", 0, 0), item("Cap", "PCS", s("12.5"))});
    g.state.setRateText(0, s("7"));
    g.state.pickItem(0, g.state.masterItems()[0]);
    EXPECT_EQ(g.state.row(0).rateText, s("40"));  // selling 0, purchase 40
    EXPECT_EQ(g.state.row(0).unitText, s("BOX"));
    EXPECT_EQ(g.state.row(0).hsn, s("1001"));
    EXPECT_EQ(g.state.row(0).gstRate, 5.0);

    g.state.setRateText(1, s("9"));
    g.state.pickItem(1, g.state.masterItems()[1]);  // both prices 0: the text stays
    EXPECT_EQ(g.state.row(1).rateText, s("9"));
    EXPECT_EQ(g.state.row(1).unitText, s("PCS"));  // no unit of its own

    // The same item again keeps what was typed; another item replaces unit and rate.
    g.state.setQuantityText(0, s("3"));
    g.state.setUnitText(0, s("MTR"));
    g.state.setRateText(0, s("41"));
    g.state.pickItem(0, g.state.masterItems()[0]);
    EXPECT_EQ(g.state.row(0).unitText, s("MTR"));
    EXPECT_EQ(g.state.row(0).rateText, s("41"));
    g.state.pickItem(0, g.state.masterItems()[2]);
    EXPECT_EQ(g.state.row(0).unitText, s("PCS"));
    EXPECT_EQ(g.state.row(0).rateText, s("12.5"));
    EXPECT_EQ(g.state.row(0).qtyText, s("3"));  // never touched
}

TEST(ItemGridState, UnitsBecomeCodesOnPickAndOnEnter) {
    Grid g({item("Rice", "KG", 50), item("Oil", "ML", 2), item("Odd", "ZZZ", 1)});
    g.state.pickItem(0, g.state.masterItems()[0]);
    EXPECT_EQ(g.state.row(0).unitText, s("KGS"));

    // A typed unit is trimmed and looked up without regard to case. If it is unknown the item's
    // own unit is used, and if that is unknown too, PCS. So "dozen" on Rice (KG) gives KGS and
    // "xyz" on Odd (ZZZ) gives PCS.
    struct Case {
        int itemIndex;
        const char* typed;
        const char* expected;
    };
    for (const Case& c : {Case{0, "box", "BOX"}, Case{0, "kg", "KGS"}, Case{0, "dozen", "KGS"},
                          Case{1, "xyz", "MLT"}, Case{2, "xyz", "PCS"}, Case{2, " doz ", "DOZ"}}) {
        SCOPED_TRACE(c.typed);
        g.state.pickItem(1, g.state.masterItems()[static_cast<size_t>(c.itemIndex)]);
        g.state.setUnitText(1, s(c.typed));
        g.state.normalizeUnit(1);
        EXPECT_EQ(g.state.row(1).unitText, s(c.expected));
    }
    // A typed KG reaches the host as a code even before Enter in the unit cell.
    g.state.setQuantityText(0, s("1"));
    g.state.setUnitText(0, s("kg"));
    ASSERT_EQ(g.state.lines().size(), 1u);
    EXPECT_EQ(g.state.lines()[0].unit, s("KGS"));
    EXPECT_EQ(unitCodes().mid(0, 9), QStringList({s("PCS"), s("BOX"), s("KGS"), s("LTR"), s("MTR"),
                                                  s("NOS"), s("PAC"), s("BAG"), s("OTH")}));
}

TEST(ItemGridState, OnlyCompleteRowsAreReportedAndShowAnAmount) {
    Grid g({item("Pen", "PCS", 0, 0), item("Ink", "PCS", 0, 0)});
    EXPECT_EQ(g.state.quantityTotalText(), QString());
    EXPECT_EQ(g.state.amountTotalText(), s("0.00"));

    g.line(0, "pen", "2", "0");
    EXPECT_TRUE(g.state.lines().empty());
    EXPECT_EQ(g.state.amountText(0), QString());
    g.state.setRateText(0, s("2.5"));
    EXPECT_EQ(g.state.amountText(0), s("5.00"));
    g.line(1, "ink", "0.1", "1.1.1");  // two points read as 0
    EXPECT_EQ(g.names(), QStringList{s("Pen")});
    g.state.setRateText(1, s("10"));
    g.state.setQuantityText(0, s("0.2"));
    // 0.2 + 0.1 is 0.30000000000000004 as a double, so the total has to be rounded for display.
    // The amounts are 0.2 × 2.5 + 0.1 × 10 = 1.50.
    EXPECT_EQ(g.state.quantityTotalText(), s("0.3"));
    EXPECT_EQ(g.state.amountTotalText(), s("1.50"));

    // One changed letter drops the line from the report at once.
    g.reports.clear();
    g.state.setItemText(0, s("Pan"));
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_EQ(g.reports[0].size(), 1u);
    EXPECT_EQ(g.reports[0][0].name, s("Ink"));
    // The unit cell alone reports nothing.
    g.state.setUnitText(1, s("BOX"));
    EXPECT_EQ(g.reports.size(), 1u);
}

TEST(ItemGridState, DeleteMovesTheRowsBelowUp) {
    Grid g({item("A", "PCS", 1), item("B", "PCS", 1), item("C", "PCS", 1), item("D", "PCS", 1),
            item("E", "PCS", 1)});
    for (int i = 0; i < 5; ++i) g.line(i, QByteArray(1, char('A' + i)).constData(), "1", "1");
    EXPECT_FALSE(g.state.deleteRow(7));  // an empty row
    const size_t before = g.reports.size();
    EXPECT_TRUE(g.state.deleteRow(2));
    // One deletion sends one report, not one for each row that moves up.
    EXPECT_EQ(g.reports.size(), before + 1);
    EXPECT_EQ(g.names(), QStringList({s("A"), s("B"), s("D"), s("E")}));
    EXPECT_TRUE(g.state.row(4).isEmpty());
    EXPECT_TRUE(g.state.row(9).isEmpty());
    EXPECT_EQ(g.state.rowCount(), 10);
}

TEST(ItemGridState, RepeatAboveByFocusedCell) {
    Grid g({item("A", "BOX", 5), item("B", "PCS", 7)});
    g.line(0, "A", "4", "5");
    EXPECT_FALSE(g.state.repeatAbove(0, Cell::item));  // the first row
    EXPECT_FALSE(g.state.repeatAbove(1, Cell::none));
    const size_t before = g.reports.size();
    EXPECT_TRUE(g.state.repeatAbove(1, Cell::quantity));
    EXPECT_EQ(g.state.row(1).qtyText, s("4"));
    // Repeating a quantity sends a report even though row 1 has no item yet and the reported lines
    // stay the same.
    EXPECT_EQ(g.reports.size(), before + 1);
    // From the item cell the unit and rate come along with the item. Together with the quantity 4
    // repeated before, this completes row 1.
    EXPECT_TRUE(g.state.repeatAbove(1, Cell::item));
    EXPECT_EQ(g.state.row(1).itemText, s("A"));
    EXPECT_EQ(g.state.row(1).unitText, s("BOX"));
    EXPECT_EQ(g.state.row(1).rateText, s("5"));
    EXPECT_EQ(g.names(), QStringList({s("A"), s("A")}));
    EXPECT_FALSE(g.state.repeatAbove(3, Cell::rate));  // the row above is blank
}

// Enter in the rate cell goes to whatever the row still lacks, checked in the order item,
// quantity, rate, and moves on only when the row is complete. The master price is 0 so that the
// pick leaves the rate empty and the stay case can be reached.
TEST(ItemGridState, EnterInTheRateCell) {
    Grid g({item("A", "PCS", 0)});
    using R = DesktopItemGridState::RateSubmit;
    EXPECT_EQ(g.state.submitRate(0), R::toItem);
    g.state.pickItem(0, g.state.masterItems()[0]);
    EXPECT_EQ(g.state.submitRate(0), R::toQuantity);
    g.state.setQuantityText(0, s("1"));
    EXPECT_EQ(g.state.submitRate(0), R::stay);
    g.state.setRateText(0, s("3"));
    EXPECT_EQ(g.state.submitRate(0), R::nextRow);
    g.state.pickItem(9, g.state.masterItems()[0]);
    g.state.setQuantityText(9, s("1"));
    g.state.setRateText(9, s("3"));
    EXPECT_EQ(g.state.submitRate(9), R::leaveGrid);
}

TEST(ItemGridState, InitialLinesFixedAndFromTheMaster) {
    // Three kinds of stored line. "rice" is found in the master regardless of case and takes its
    // name, hsn, gst and unit from there, but keeps its own rate of 50 rather than 55. "Gone" is
    // not in the master, so it stays as text only. "Old" leaves valuesFixed at its default and
    // keeps its own values, with just the unit turned into a code.
    const std::vector<DesktopItemLine> initial{
        {.name = s("rice"), .unit = s(""), .quantity = 2, .rate = 50, .valuesFixed = false},
        {.name = s("Gone"), .unit = s("BOX"), .quantity = 1, .rate = 9, .valuesFixed = false},
        {.name = s("Old"),
         .hsn = s("9999"),
         .gstRate = 12,
         .unit = s("kg"),
         .quantity = 1.5,
         .rate = 3,
         .description = s("blue")},
    };
    Grid g({item("Rice", "KG", 55, 0, "1006", s("5"))}, initial);
    EXPECT_TRUE(g.state.needsFirstReport());
    EXPECT_TRUE(g.reports.empty());  // the widget reports once after the first frame
    const auto lines = g.state.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (DesktopItemLine{.name = s("Rice"),
                                         .hsn = s("1006"),
                                         .gstRate = 5,
                                         .unit = s("KGS"),
                                         .quantity = 2,
                                         .rate = 50}));
    EXPECT_EQ(lines[1], (DesktopItemLine{.name = s("Old"),
                                         .hsn = s("9999"),
                                         .gstRate = 12,
                                         .unit = s("KGS"),
                                         .quantity = 1.5,
                                         .rate = 3,
                                         .description = s("blue")}));
    EXPECT_EQ(g.state.row(1).itemText, s("Gone"));  // kept, not reported
    EXPECT_FALSE(g.state.row(1).master.has_value());

    std::vector<DesktopItemLine> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(
            {.name = s("L") + QString::number(i), .unit = s("PCS"), .quantity = 1, .rate = 1});
    Grid big({}, twelve);
    // Twelve fixed lines whose units are already codes need no first report, and the grid grows
    // past ten rows to hold them all.
    EXPECT_FALSE(big.state.needsFirstReport());
    EXPECT_EQ(big.state.rowCount(), 12);
    EXPECT_EQ(big.state.lines().size(), 12u);
}

// Follows the state after the host adds or edits an item. The new master list must be set first
// and the name placed or applied after that, since both calls look the name up in that list.
TEST(ItemGridState, AddedAndModifiedItems) {
    Grid g({item("Pen", "PCS", 10)});
    g.state.setItemText(0, s(" Pencil "));
    EXPECT_EQ(g.state.proposedNewName(0), s("Pencil"));
    EXPECT_FALSE(g.state.placeAddedItem(0, s("Pencil")).has_value());  // not in the list yet
    g.state.setMasterItems({item("Pen", "PCS", 10), item("Pencil", "BOX", 3)});
    EXPECT_EQ(g.state.placeAddedItem(0, s("pencil")), 0);
    EXPECT_EQ(g.state.proposedNewName(0), QString());
    // A row that has an item sends the new one to the first empty row.
    g.state.setItemText(1, s("x"));
    // Row 1 counts as taken by its typed x although nothing was picked there, so the item lands in
    // row 2.
    EXPECT_EQ(g.state.placeAddedItem(0, s("Pen")), 2);

    g.state.setQuantityText(0, s("2"));
    g.state.setUnitText(0, s("MTR"));
    g.state.setMasterItems({item("Pen", "PCS", 10), item("Pencil HB", "BOX", 3, 0, "4802", 18)});
    EXPECT_FALSE(g.state.applyModifiedItem(0, s("Nope")));
    EXPECT_TRUE(g.state.applyModifiedItem(0, s("Pencil HB")));
    EXPECT_EQ(g.state.row(0).itemText, s("Pencil HB"));
    EXPECT_EQ(g.state.row(0).hsn, s("4802"));
    // The typed MTR survives the change, though the master item says BOX.
    EXPECT_EQ(g.state.row(0).unitText, s("MTR"));
    EXPECT_EQ(g.state.row(0).rateText, s("3"));

    g.state.setDescription(0, s("  blue "));
    // The description is trimmed, and setting it sends a report in which row 0 is complete with
    // quantity 2 and rate 3.
    EXPECT_EQ(g.reports.back()[0].description, s("blue"));
}

TEST(ItemGridState, NumberText) {
    EXPECT_EQ(DesktopItemGridState::num(5), s("5"));
    EXPECT_EQ(DesktopItemGridState::num(2.5), s("2.5"));
    EXPECT_EQ(DesktopItemGridState::num(0.125), s("0.125"));
    EXPECT_EQ(DesktopItemGridState::num(0), s("0"));
}
