// The tax computation's three entry dialogs through the program's real window, with the keys
// alone: the computation opened from the e-services menu or page, each source card reached with
// Tab and opened with Space or Enter, the figures typed, Enter saving, Esc changing nothing, and
// the focus back on the card after each dialog. The program is in Hindi: each dialog is pictured
// with its figures typed, and its texts must be the Hindi ones, drawn whole and legible.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGlyphRun>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/eservices/e_services_screen.h"
#include "screens/incometax/annual_statement_dialog.h"
#include "screens/incometax/annual_statement_texts.h"
#include "screens/incometax/itr_computation_screen.h"
#include "services/cloud/drive_sync_service.h"
#include "services/config/deployment_settings.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/tax_master_engine.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;
using F = ItrComputationState::Field;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// How many glyphs of `text` the widget's font, with its fallbacks, draws as the empty box.
int missingGlyphs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes()) missing += glyph == 0 ? 1 : 0;
    return missing;
}

bool hasDevanagari(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0900 && c.unicode() <= 0x097F) return true;
    return false;
}

class StatementKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        // The company's data root ships the small fixtures; the computation needs the tax slabs.
        QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                        QStringLiteral("/assets/data/tax_master_2026.csv"),
                    QDir(AppDataStore::assetsFolder())
                        .filePath(QStringLiteral("assets/data/tax_master_2026.csv")));
        TaxMasterEngine::resetForTests();
        PreferenceStore::instance().setString(company_->id() + u("_pan"), u("ABCDE1234F"));
        appLanguageNotifier().setValue(AppLanguage::hindi);
    }
    void TearDown() override {
        h_.reset();
        company_.reset();
        DriveSyncService::resetForTests();
        TaxMasterEngine::resetForTests();
        AppTestFixture::TearDown();
    }
    void openShell() {
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), u("Shree Traders"));
    }
    ItrComputationScreen* screen() const {
        return dynamic_cast<ItrComputationScreen*>(h_->topPage());
    }
    static StatementEntryDialog* dialog() {
        return qobject_cast<StatementEntryDialog*>(QApplication::activeModalWidget());
    }
    QString field(F f) const { return screen()->field(f)->text(); }
    // The computation has read the books and knows whether the company is a business.
    std::function<void()> loaded() {
        return [this] {
            ASSERT_NE(screen(), nullptr);
            ASSERT_TRUE(HomeShellHarness::waitFor(
                [this] { return !screen()->state().checkingBusinessMode(); }));
            HomeShellHarness::settle(100);
        };
    }

    // The open dialog in Hindi, as drawn with its figures typed: its title and instruction the
    // entry's own, its buttons the Hindi Cancel and Save, every text drawn whole with no missing
    // glyph, legible; saved as `picture`.
    static void looksRight(const QString& title, const QString& instruction,
                           const QString& picture) {
        StatementEntryDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), title);
        QStringList labels;
        for (const QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
        EXPECT_TRUE(labels.contains(title));
        EXPECT_TRUE(labels.contains(instruction)) << labels.join(u(" | ")).toStdString();
        const auto* cancel = d->findChild<QPushButton*>(u("statementCancel"));
        const auto* save = d->findChild<QPushButton*>(u("statementSave"));
        ASSERT_TRUE(cancel && save);
        EXPECT_EQ(cancel->text(), u("रद्द करें"));
        EXPECT_EQ(save->text(), u("सेव करें"));
        EXPECT_TRUE(hasDevanagari(instruction));
        for (const QWidget* w : d->findChildren<QWidget*>()) {
            QString text;
            if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
            if (const auto* b = qobject_cast<const QPushButton*>(w)) text = b->text();
            if (const auto* e = qobject_cast<const QLineEdit*>(w)) text = e->text();
            EXPECT_EQ(missingGlyphs(text, w->font()), 0) << text.toStdString();
        }
        EXPECT_EQ(legibilityFaults(d), QStringList()) << picture.toStdString();
        EXPECT_TRUE(saveScreenshot(d, picture));
    }

    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

// A salaried company: the computation from the shell's e-services menu; Form 16, then AIS/TIS
// twice (a salary that agrees with Form 16's gross, then one that does not).
TEST_F(StatementKeys, Form16AndAisTisAreTypedAndSavedWithTheKeys) {
    openShell();
    // The shell's side panel opens its sections by the mouse only; the menu then takes the keys.
    QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::eServices), Qt::LeftButton);
    HomeShellHarness::settle();
    const std::string menu = HomeShellHarness::focusName().toStdString();
    std::optional<Form16Data> before;
    h_->run({
        {"End", menu},
        {"Return", "itrCardNew", loaded()},
        {"Tab*itrSourceLeft", "itrSourceLeft",
         [&] {
             EXPECT_FALSE(screen()->state().isBusiness());
             EXPECT_EQ(screen()->sourceCard(true)->text().section(QLatin1Char('\n'), 0, 0),
                       statement_texts::form16Card());
         }},
        // Esc: nothing typed is kept.
        {"Space", "statementField0"},
        {"\"Wrong Employer\"", "statementField0"},
        {"Esc", "itrSourceLeft",
         [&] {
             EXPECT_EQ(dialog(), nullptr);
             EXPECT_FALSE(screen()->state()._form16.has_value());
             EXPECT_EQ(field(F::grossSalary), QString());
         }},
        {"Space", "statementField0", [&] { EXPECT_EQ(dialog()->edits()[0]->text(), QString()); }},
        {"\"Sample Employer\"", "statementField0"},
        {"Tab", "statementField1"},
        {"Tab", "statementField2"},
        {"\"700000\"", "statementField2"},
        {"Tab", "statementField3"},
        {"\"20000\"", "statementField3"},
        {"Tab", "statementField4"},
        {"Tab", "statementField5"},
        {"\"15000\"", "statementField5",
         [&] {
             looksRight(statement_texts::form16Title(), statement_texts::form16Instruction(),
                        u("itr_form16_dialog_hi.png"));
         }},
        // Enter in a field presses Save, not Cancel.
        {"Return", "itrSourceLeft",
         [&] {
             EXPECT_EQ(dialog(), nullptr);
             ASSERT_TRUE(screen()->state()._form16.has_value());
             EXPECT_EQ(screen()->state()._form16->employer, u("Sample Employer"));
             EXPECT_EQ(field(F::grossSalary), u("720000"));
             EXPECT_EQ(field(F::tds), u("15000"));
             EXPECT_TRUE(screen()->sourceCard(true)->text().contains(statement_texts::linked()));
             EXPECT_EQ(screen()->warningsBox()->text(), statement_texts::form16PayableInvalid());
             before = screen()->state()._form16;
         }},
        // The AIS/TIS card: a salary of Form 16's gross (not gross + perquisites) agrees.
        {"Tab", "itrSourceTis"},
        {"Return", "statementField0"},
        {"\"700000\"", "statementField0"},
        {"Tab", "statementField1"},
        {"\"1000\"", "statementField1",
         [&] {
             looksRight(statement_texts::tisTitle(), statement_texts::tisInstruction(),
                        u("itr_tis_dialog_hi.png"));
         }},
        {"Return", "itrSourceTis",
         [&] {
             EXPECT_EQ(field(F::otherSources), u("1000"));
             EXPECT_FALSE(screen()->state().compareRows()[0].differs());
             EXPECT_FALSE(screen()->compareWarning()->isVisible());
             EXPECT_EQ(screen()->state()._form16->gross, before->gross);
         }},
        // Reopened with the saved figures; Esc after a change keeps them.
        {"Space", "statementField0", [&] { EXPECT_EQ(dialog()->edits()[0]->text(), u("700000")); }},
        {"Ctrl+A", "statementField0"},
        {"\"1\"", "statementField0"},
        {"Esc", "itrSourceTis",
         [&] {
             EXPECT_DOUBLE_EQ(screen()->state()._tisData->salary, 700000);
             EXPECT_FALSE(screen()->compareWarning()->isVisible());
         }},
        // A salary of gross + perquisites differs from Form 16's gross.
        {"Space", "statementField0"},
        {"Ctrl+A", "statementField0"},
        {"\"720000\"", "statementField0"},
        {"Return", "itrSourceTis",
         [&] {
             EXPECT_TRUE(screen()->state().compareRows()[0].differs());
             EXPECT_TRUE(screen()->compareWarning()->isVisible());
             EXPECT_EQ(field(F::otherSources), u("1000"));
         }},
        // The new regime: 7,20,000 less 75,000 plus 1,000 of other sources.
        {"", "itrSourceTis",
         [&] {
             for (int i = 0; i < 40 && HomeShellHarness::focusName() != u("itrCardNew"); ++i)
                 h_->press("Shift+Tab");
         }},
        {"", "itrCardNew"},
        {"Space", "itrCardNew",
         [&] {
             EXPECT_EQ(screen()->state().selectedRegime(), TaxRegime::newRegime);
             const QString final = screen()->finalCard()->text();
             EXPECT_TRUE(final.contains(u("₹646000"))) << final.toStdString();
             EXPECT_TRUE(final.contains(u("<b>₹0</b>"))) << final.toStdString();
         }},
    });
}

// A business: the computation from the e-services page's card; the TDS and advance tax entry.
TEST_F(StatementKeys, TdsAndAdvanceTaxAreTypedAndSavedWithTheKeys) {
    PreferenceStore::instance().setString(company_->id() + u("_gstin"), u("03ABCDE1234F1Z5"));
    isGstApplicableNotifier().setValue(true);
    openShell();
    auto* page = new EServicesScreen(processSources(), MakerContact{}, company_->id());
    h_->shell()->content()->push(page);
    HomeShellHarness::settle(100);
    h_->run({
        {"", "eServiceCard_gst"},
        {"Down", "eServiceCard_e_way_bill"},
        {"Down", "eServiceCard_e_filing"},
        {"Down", "eServiceCard_computation"},
        {"Return", "itrCardNew", loaded()},
        {"Tab*itrSourceLeft", "itrSourceLeft",
         [&] {
             EXPECT_TRUE(screen()->state().isBusiness());
             EXPECT_EQ(screen()->sourceCard(true)->text().section(QLatin1Char('\n'), 0, 0),
                       statement_texts::tdsCard());
         }},
        {"Space", "statementField0"},
        {"\"999\"", "statementField0"},
        {"Esc", "itrSourceLeft", [&] { EXPECT_FALSE(screen()->state()._tdsAdvanceTaxEntered); }},
        {"Return", "statementField0"},
        {"Ctrl+A", "statementField0"},
        {"\"12,500\"", "statementField0"},
        {"Tab", "statementField1"},
        {"Ctrl+A", "statementField1"},
        {"\"5000\"", "statementField1",
         [&] {
             looksRight(statement_texts::tdsTitle(), statement_texts::tdsInstruction(),
                        u("itr_tds_dialog_hi.png"));
         }},
        {"Tab", "statementCancel"},
        {"Tab", "statementSave"},
        {"Return", "itrSourceLeft",
         [&] {
             EXPECT_TRUE(screen()->state()._tdsAdvanceTaxEntered);
             EXPECT_EQ(field(F::tds), u("12,500"));
             EXPECT_EQ(field(F::advanceTax), u("5000"));
             EXPECT_DOUBLE_EQ(screen()->state().compareRows()[2].aisAmount, 12500);
             EXPECT_TRUE(screen()->sourceCard(true)->text().contains(statement_texts::linked()));
         }},
        {"Esc", "eServiceCard_computation"},
    });
}
