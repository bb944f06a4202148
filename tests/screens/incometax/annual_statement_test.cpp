// Form 16, AIS/TIS and the 26AS totals typed into the tax computation: what each entry fills,
// the messages and warnings drawn from it, and the comparison with the books or Form 16; then
// the dialogs by their keys.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "language/app_language_notifier.h"
#include "screens/incometax/annual_statement_dialog.h"
#include "screens/incometax/annual_statement_entry.h"
#include "screens/incometax/itr_computation_state.h"
#include "services/master_data/tax_master_engine.h"
#include "fakes/shipped_slabs.h"

using namespace orvanta;
using F = ItrComputationState::Field;

namespace {

// Runs the annual statement entries without the screen: a computation state is built on fixed
// amounts and the shipped tax slabs, an entry form is made from that state, its fields are filled
// and saveInto() writes the figures back. The tests then read the state's fields, messages,
// warnings and comparison rows. A form takes its starting texts from the state when it is
// constructed, so the order of saves matters and a form made after a save shows the saved figures.
// The last test puts the same kind of form in a StatementEntryDialog and works it with keys.
QString q(const char* text) {
    return QString::fromUtf8(text);
}

// The lambda is itself the coroutine, so v lives in the loader and not in the task's frame: the
// loader has to outlive a task it has returned.
ItrAmountLoader fixed(double v) {
    return [v]() -> QCoro::Task<double> { co_return v; };
}

// Both start-up tasks are run to their end before the state is handed over, so a test never reads
// half-loaded amounts. Of the five loaders, the second (5000000) turns up as the books' turnover
// in the comparison and the fourth (12000) as their TDS.
std::unique_ptr<ItrComputationState> computation(bool business) {
    ItrServices s;
    s.compute = [](const IncomeTaxComputationInput& in) {
        return TaxMasterEngine::computeOver(test::shippedSlabRows(), in);
    };
    // A GSTIN under the company's key is what makes the state a business. The key is built from
    // the id "c1" passed below, so the two must change together; other keys read as empty.
    s.preference = [business](const QString& key) {
        return business && key == QStringLiteral("c1_gstin") ? q("03ABCDE1234F1Z5") : QString();
    };
    auto st = std::make_unique<ItrComputationState>(
        q("Sample Traders"), q("ABCDE1234F"), q("2025-26"), q("c1"),
        ItrLoaders{fixed(1190000), fixed(5000000), fixed(3000000), fixed(12000), fixed(5000)}, s);
    QCoro::waitFor(st->_checkBusinessMode());
    QCoro::waitFor(st->_loadAppData());
    return st;
}

// Types `texts` into the form's fields in order (nullptr keeps a field's text).
void fill(StatementEntryForm& form, std::initializer_list<const char*> texts) {
    size_t i = 0;
    for (const char* t : texts) {
        // An empty string does overwrite the field, unlike nullptr. Fields past the end of the
        // list keep their text, and the list must not be longer than the form.
        if (t) form.fields()[i].text = q(t);
        ++i;
    }
}

}  // namespace

TEST(AnnualStatement, AisTisFillsOtherSourcesAndGainsAndSaysWhatItFound) {
    appLanguageNotifier().setValue(AppLanguage::english);
    auto st = computation(false);
    // A house property figure is put in first so that the gross rent typed later can be shown to
    // leave it alone.
    st->setText(F::houseProperty, q("5000"));
    const QString stcgBefore = st->text(F::stcg111A);
    TisEntryState dividend(*st);
    // Salary, dividend, savings, deposits, STCG, LTCG, rent, commission, other.
    fill(dividend, {"", "1000"});
    dividend.saveInto(*st);
    // One message only: the gains, rent and Form 16 add theirs when they have a figure, while the
    // Other Sources line is there even at 0, as the next save shows.
    ASSERT_EQ(st->_tisMessages.size(), 1);
    EXPECT_EQ(st->_tisMessages[0],
              q("AIS/TIS से Other Sources: ₹1000 (Dividend ₹1000, Savings Interest ₹0, FD/RD "
                "Interest ₹0, Commission ₹0, Other Income ₹0)"));
    EXPECT_EQ(st->text(F::otherSources), q("1000"));
    EXPECT_EQ(st->text(F::houseProperty), q("5000"));
    EXPECT_EQ(st->text(F::stcg111A), stcgBefore);

    TisEntryState zeros(*st);
    EXPECT_EQ(zeros.fields()[1].text, q("1000"));  // reopened with the saved figure
    for (StatementEntryField& f : zeros.fields()) f.text.clear();
    zeros.saveInto(*st);
    EXPECT_EQ(st->_tisMessages, QStringList{q("AIS/TIS में कोई Other Sources नहीं मिला।")});
    EXPECT_EQ(st->text(F::otherSources), q("1000"));  // 0 leaves the field as it was
    EXPECT_TRUE(st->_tisData.has_value());

    // Saved before the next AIS/TIS entry, because that entry's save picks up the Form 16 gross
    // for its last message.
    Form16EntryState form16(*st);
    fill(form16, {"Sample Employer", nullptr, "600000"});
    form16.saveInto(*st);
    TisEntryState gains(*st);
    // By position: STCG 30000, LTCG 150000, rent 120000. The dividend is emptied, so Other Sources
    // is 0 again and still takes the first of the five messages.
    fill(gains, {"", "", "", "", "30000", "150000", "120000"});
    gains.saveInto(*st);
    ASSERT_EQ(st->_tisMessages.size(), 5);
    EXPECT_TRUE(
        st->_tisMessages[1].endsWith(q("gross rent: enter the income after 30 % and interest")));
    EXPECT_TRUE(
        st->_tisMessages[2].startsWith(q("AIS/TIS से Short Term Capital Gain: ₹30000 — 111A/112A")));
    EXPECT_TRUE(st->_tisMessages[3].startsWith(q("AIS/TIS से Long Term Capital Gain: ₹150000")));
    EXPECT_EQ(st->_tisMessages[4], q("Form 16 Gross Salary: ₹600000"));
    EXPECT_EQ(st->text(F::houseProperty), q("5000"));  // gross rent fills no field
    EXPECT_EQ(st->text(F::stcg111A), q("30000"));
    EXPECT_EQ(st->text(F::ltcg112A), q("150000"));
    // A later Form 16 does not rebuild the messages.
    const QStringList before = st->_tisMessages;
    Form16EntryState later(*st);
    fill(later, {nullptr, nullptr, "800000"});
    later.saveInto(*st);
    EXPECT_EQ(st->_tisMessages, before);
}

TEST(AnnualStatement, Form16FillsTheSalaryAndWarnsWhereItLooksWrong) {
    appLanguageNotifier().setValue(AppLanguage::english);
    auto st = computation(false);
    Form16EntryState entry(*st);
    // With no Form 16 saved the form opens with 12 months and the standard deduction of 75000, not
    // with blanks.
    EXPECT_EQ(entry.fields()[1].text, q("12"));
    EXPECT_EQ(entry.fields()[4].text, q("75000"));
    // Employer, months, gross, perquisites, standard deduction, TDS.
    fill(entry, {" Sample Employer ", "12", "700000", "20000", "75000", "0"});
    entry.saveInto(*st);
    // The salary field gets gross plus perquisites, 700000 + 20000 = 720000, while the record
    // keeps the gross alone, as its text below shows.
    EXPECT_EQ(st->text(F::grossSalary), q("720000"));
    EXPECT_EQ(st->text(F::standardDeduction), q("75000"));
    EXPECT_EQ(st->text(F::tds), q("0"));
    EXPECT_EQ(st->_form16->employer, q("Sample Employer"));
    EXPECT_EQ(st->_form16Warnings, QStringList{q("Form 16 का Net tax payable सही नहीं मिला।")});
    EXPECT_EQ(st->_form16->toString(),
              q("Form16Data(AY: null, Gross: 700000.0, StdDed: 75000.0, Taxable: 0.0, Payable: "
                "0.0, TDS: 0.0, Employer: Sample Employer)"));

    // The payable warning comes in all three cases. A gross read as 0 adds a second, and a
    // standard deduction of 0 a third, which gives 3, 2 and 1.
    struct Case {
        const char* gross;
        const char* months;
        const char* std;
        double grossRead;
        int monthsRead;
        int warnings;
        const char* grossField;
    } cases[] = {
        {"", "12", "0", 0, 12, 3, ""},
        {"NaN", "12", "75000", 0, 12, 2, ""},
        {"1,50,000", "abc", "75000", 150000, 12, 1, "150000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gross);
        // The cases share one state, so the first one's empty salary field means that a gross of 0
        // clears the 720000 saved above. A standard deduction of 0 instead leaves 75000 standing.
        Form16EntryState e(*st);
        fill(e, {"E", c.months, c.gross, "0", c.std, "0"});
        e.saveInto(*st);
        EXPECT_DOUBLE_EQ(st->_form16->gross, c.grossRead);
        // Months that are not a number fall back to 12.
        EXPECT_EQ(st->_form16->months, c.monthsRead);
        EXPECT_EQ(st->_form16Warnings.size(), c.warnings);
        EXPECT_EQ(st->text(F::grossSalary), q(c.grossField));
        EXPECT_EQ(st->text(F::standardDeduction), q("75000"));
    }
    // A saved 0 reopens as the default; the old regime's default is 50000.
    Form16EntryState reopened(*st);
    EXPECT_EQ(reopened.fields()[0].text, q("E"));
    st->_selectRegime(TaxRegime::old);
    Form16EntryState old(*st);
    EXPECT_EQ(old.fields()[4].text, q("75000"));  // the last Form 16 gave 75000
    // The unreadable "x" does not bring back the 75000 the form opened with: the save takes the
    // old regime's 50000.
    fill(old, {nullptr, nullptr, "500000", nullptr, "x"});
    old.saveInto(*st);
    EXPECT_DOUBLE_EQ(st->_form16->stdDed, 50000);
    EXPECT_EQ(st->text(F::standardDeduction), q("50000"));
}

TEST(AnnualStatement, TheComparisonAndItsWarning) {
    appLanguageNotifier().setValue(AppLanguage::english);
    auto st = computation(false);
    // Neither record: 0 against 0, TDS row against the TDS field.
    std::vector<ItrComputationState::CompareRow> rows = st->compareRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, q("Gross Salary"));
    EXPECT_FALSE(rows[0].differs());
    EXPECT_EQ(st->compareAppTitle(), q("Form 16"));
    Form16EntryState f16(*st);
    fill(f16, {"E", "12", "500000", "0", "75000", "15000"});
    f16.saveInto(*st);
    // The salary may be off by 1 without counting as different: 500001 against 500000 agrees,
    // 500002 does not.
    for (const auto& [salary, differs] : {std::pair{"500001", false}, std::pair{"500002", true}}) {
        TisEntryState tis(*st);
        fill(tis, {salary});
        tis.saveInto(*st);
        EXPECT_EQ(st->compareRows()[0].differs(), differs) << salary;
        EXPECT_EQ(st->comparisonWarningShown(), differs) << salary;
    }
    st->continueAnyway();
    EXPECT_FALSE(st->comparisonWarningShown());
    TdsAdvanceTaxState none(*st);  // not offered in salaried mode, but a save still resets
    Form16EntryState again(*st);
    // Nothing new is typed, yet the save undoes Continue Anyway: 500002 still differs from the
    // reopened 500000, so the warning is back.
    again.saveInto(*st);
    EXPECT_TRUE(st->comparisonWarningShown());

    auto biz = computation(true);
    EXPECT_EQ(biz->compareAppTitle(), q("App Data"));
    rows = biz->compareRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, q("Sale / Turnover"));
    EXPECT_DOUBLE_EQ(rows[0].appAmount, 5000000);
    EXPECT_DOUBLE_EQ(rows[2].appAmount, 12000);
    TdsAdvanceTaxState empty(*biz);
    // Two blanks are saved as "0" and count as an entry, so the flag tells that the dialog was
    // saved and not that there is tax.
    fill(empty, {"", ""});
    empty.saveInto(*biz);
    EXPECT_EQ(biz->text(F::tds), q("0"));
    EXPECT_EQ(biz->text(F::advanceTax), q("0"));
    EXPECT_TRUE(biz->_tdsAdvanceTaxEntered);
    TdsAdvanceTaxState typed(*biz);
    fill(typed, {"12,500", "5000"});
    typed.saveInto(*biz);
    // The field keeps the comma as typed; the comparison reads the same text as 12500.
    EXPECT_EQ(biz->text(F::tds), q("12,500"));
    EXPECT_DOUBLE_EQ(biz->compareRows()[2].aisAmount, 12500);
    TisEntryState bizTis(*biz);
    EXPECT_EQ(bizTis.fields()[0].label, q("Sale / Turnover (TIS)"));
    EXPECT_EQ(bizTis.fields().size(), 10u);
}

TEST(AnnualStatementDialog, EnterSavesEscCancelsAndTabWalksTheFieldsThenTheButtons) {
    appLanguageNotifier().setValue(AppLanguage::english);
    auto st = computation(false);
    {
        Form16EntryState form(*st);
        StatementEntryDialog dialog(form, nullptr);
        dialog.show();
        // Focus is followed through QApplication::focusWidget(), which is null until the window is
        // active.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(QApplication::focusWidget(), dialog.edits()[0]);
        QTest::keyClicks(dialog.edits()[0], q("Employer"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // The typed name stays in the line edit: the form receives the texts on acceptance, so Esc
        // leaves both form and state as they were.
        EXPECT_EQ(form.fields()[0].text, QString());
        EXPECT_FALSE(st->_form16.has_value());
    }
    {
        // The form is declared before the dialog, so it is destroyed after the dialog that works
        // on it.
        Form16EntryState form(*st);
        StatementEntryDialog dialog(form, nullptr);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QStringList order;
        // Six fields and two buttons make eight stops. The name is noted before Tab is pressed, so
        // the eighth Tab already moves past Save.
        for (int i = 0; i < 8; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(order,
                  (QStringList{q("statementField0"), q("statementField1"), q("statementField2"),
                               q("statementField3"), q("statementField4"), q("statementField5"),
                               q("statementCancel"), q("statementSave")}));
        dialog.edits()[2]->setFocus();
        dialog.edits()[2]->setText(q("700000"));
        QTest::keyClick(dialog.edits()[2], Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(form.fields()[2].text, q("700000"));
    }
}
