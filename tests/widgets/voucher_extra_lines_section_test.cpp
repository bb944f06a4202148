/*
 * Drives the voucher's extra lines section through its real controls and checks both what it shows
 * and what it writes back. A fixture owns the lines, hands the section a pointer to them and
 * counts its change calls, so each test can compare widget and data after a click, a choice or a
 * key. Controls are looked up afresh after steps that may rebuild the rows, because pointers from
 * before may belong to replaced ones.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "widgets/voucher_extra_lines_section.h"
#include "fakes/utf8_text.h"

using namespace orvanta;

namespace {

std::vector<QVariantMap> accounts() {
    // Only these two accounts are offered; the tests use other codes, such as MAIN, for lines
    // whose account is not in the list.
    return {{{s("account_code"), s("CASH")}, {s("name_en"), s("Cash")}},
            {{s("account_code"), s("BANK")}, {s("name_en"), s("Bank")}}};
}

// The section keeps the address of lines and its callback keeps this, so a Section must stay where
// it was built.
struct Section {
    Section(std::vector<VoucherExtraLine> initial, bool readOnly, bool canAdd,
            std::optional<QString> total = std::nullopt)
        : lines(std::move(initial)) {
        VoucherExtraLinesSection::Options o;
        o.lines = &lines;
        o.accounts = accounts();
        // The prefix tells a name looked up by code from one taken out of the offered accounts:
        // "Name of MAIN" against "Cash".
        o.accountName = [](const QString& code) { return QString(s("Name of ") + code); };
        o.accountLabel = s("Bank / Cash");
        o.addLabel = s("Add line");
        o.totalText = std::move(total);
        o.readOnly = readOnly;
        o.canAdd = canAdd;
        o.onChanged = [this] { ++changes; };
        widget = std::make_unique<VoucherExtraLinesSection>(std::move(o));
        widget->resize(600, 300);
        widget->show();
    }
    // The live (not yet deleted) controls of the current rows.
    template <typename T>
    QList<T*> live() {
        // isVisibleTo goes by what is hidden below the section, so a hidden control still awaiting
        // deletion is left out. The tests take the index in the result as the row number.
        QList<T*> out;
        for (T* w : widget->findChildren<T*>())
            if (w->isVisibleTo(widget.get())) out << w;
        return out;
    }
    QStringList comboTexts() {
        QStringList out;
        for (QComboBox* c : live<QComboBox>()) out << c->currentText();
        return out;
    }

    // Declared before widget, so it is destroyed after the section that points to it.
    std::vector<VoucherExtraLine> lines;
    int changes = 0;
    std::unique_ptr<VoucherExtraLinesSection> widget;
};

VoucherExtraLine line(const char* code, double amount) {
    return VoucherExtraLine({.accountCode = s(code), .amount = amount});
}

}  // namespace

TEST(ExtraLines, EmptyShowsTheAddButtonOrNothing) {
    Section open({}, false, true, s("Total: 0.00"));
    EXPECT_TRUE(open.widget->isVisible());
    EXPECT_EQ(open.live<QPushButton>().size(), 1);
    EXPECT_EQ(open.live<QComboBox>().size(), 0);
    ASSERT_EQ(open.live<QLabel>().size(), 1);
    EXPECT_EQ(open.live<QLabel>()[0]->text(), s("Total: 0.00"));
    QTest::mouseClick(open.live<QPushButton>()[0], Qt::LeftButton);
    EXPECT_EQ(open.lines.size(), 1u);
    EXPECT_EQ(open.changes, 1);
    EXPECT_EQ(open.live<QComboBox>().size(), 1);
    // A new line starts with no account chosen, not with the first one offered.
    EXPECT_EQ(open.live<QComboBox>()[0]->currentIndex(), -1);

    // Nothing at all, taking no space.
    for (auto [readOnly, canAdd] : {std::pair{false, false}, std::pair{true, true}}) {
        // Read-only wins over canAdd: the second pair allows adding and still shows no button. No
        // total is given, as its label would take space.
        Section none({}, readOnly, canAdd);
        EXPECT_TRUE(none.live<QWidget>().isEmpty());
        EXPECT_EQ(none.widget->sizeHint().height(), 0);
    }
}

TEST(ExtraLines, AnAccountNotOfferedStillShowsAndOneAccountMayRepeat) {
    Section sec({line("MAIN", 100), line("CASH", 50)}, false, true);
    QList<QComboBox*> combos = sec.live<QComboBox>();
    ASSERT_EQ(combos.size(), 2);
    EXPECT_EQ(combos[0]->itemText(0), s("Name of MAIN"));
    // MAIN is put ahead of Cash and Bank, which makes three entries and moves Bank to index 2. The
    // CASH line needs no extra entry, so there Bank is index 1.
    EXPECT_EQ(combos[0]->count(), 3);
    EXPECT_EQ(combos[0]->objectName(), s("vx_0_MAIN"));
    EXPECT_EQ(combos[1]->count(), 2);
    // Bank chosen on the first line, then on the second too.
    combos[0]->activated(2);
    EXPECT_EQ(sec.lines[0].accountCode, s("BANK"));
    // The first choice may have replaced the rows, so events run and the combos are fetched again
    // before the second is used.
    QCoreApplication::processEvents();
    combos = sec.live<QComboBox>();
    combos[1]->activated(1);
    EXPECT_EQ(sec.lines[1].accountCode, s("BANK"));
    EXPECT_EQ(sec.comboTexts(), QStringList({s("Bank"), s("Bank")}));
    EXPECT_EQ(sec.changes, 2);
}

TEST(ExtraLines, RemovingTheFirstOfThreeAndAmountEditsInPlace) {
    Section sec({line("CASH", 10), line("BANK", 20), line("MAIN", 30)}, false, true);
    QLineEdit* amount = sec.live<QLineEdit>()[1];
    amount->setFocus();
    amount->setCursorPosition(1);
    // With the cursor after the 2 of "20.00", the 5 makes "250.00" and the cursor moves on to 2.
    QTest::keyClicks(amount, s("5"));
    EXPECT_EQ(sec.lines[1].amountText, s("250.00"));
    EXPECT_EQ(sec.live<QLineEdit>()[1], amount);  // the same field, not rebuilt
    EXPECT_EQ(amount->cursorPosition(), 2);

    QTest::mouseClick(sec.live<QToolButton>()[0], Qt::LeftButton);
    ASSERT_EQ(sec.lines.size(), 2u);
    EXPECT_EQ(sec.comboTexts(), QStringList({s("Bank"), s("Name of MAIN")}));
    QStringList amounts;
    for (QLineEdit* e : sec.live<QLineEdit>()) amounts << e->text();
    // The edited 250.00 must survive the removal above it, along with its account, so the
    // remaining rows show the current lines and not the initial ones.
    EXPECT_EQ(amounts, QStringList({s("250.00"), s("30.00")}));
}

TEST(ExtraLines, ViewModeShowsWithoutEditing) {
    // canAdd is true here as well, so the missing buttons below come from read-only alone.
    Section sec({line("CASH", 10), line("GONE", 20)}, true, true, s("Total: 30.00"));
    EXPECT_EQ(sec.comboTexts(), QStringList({s("Cash"), s("Name of GONE")}));
    for (QComboBox* c : sec.live<QComboBox>()) EXPECT_FALSE(c->isEnabled());
    for (QLineEdit* e : sec.live<QLineEdit>()) EXPECT_TRUE(e->isReadOnly());
    EXPECT_TRUE(sec.live<QToolButton>().isEmpty());
    EXPECT_TRUE(sec.live<QPushButton>().isEmpty());
    const QString dir = qEnvironmentVariable("ORVANTA_SHOT_DIR");
    // A picture is written only when the variable names a folder; the checks above do not depend
    // on it.
    if (!dir.isEmpty()) sec.widget->grab().save(dir + s("/extra_lines_view.png"));
}
