// The spreadsheet import in the program's real window, by the keys alone: Alt+E, the start
// page's buttons, a file chosen, ticks toggled, a group picked by typing, the import and its
// message, and the ledgers and items read back from the company file; and its pictures.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/qstring_print.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/app_test_fixture.h"
#include "screens/imports/master_import_screen.h"
#include "services/accounts/default_accounts_data.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/app_data_store.h"
#include "utils/files/sheet_file.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;

namespace {

// Imports a small workbook through the real window with scripted key steps, each giving a key, the
// name expected to hold the focus after it and an optional check. SetUp fills a company with a
// ledger and an item that the workbook also names, writes the workbook and opens the shell on that
// company. The faked file dialog answers with the path in chosen_. The checks read the screen's
// state, the active window's message text and the company database.
QString k(const char* text) {
    return QString::fromUtf8(text);
}

QStringList row(std::initializer_list<const char*> cells) {
    QStringList out;
    for (const char* c : cells) out << k(c);
    return out;
}

class MasterImportKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        // The path is read when the dialog is asked, not now, so a value put in chosen_ after
        // SetUp is the one returned. An empty path gives an empty Json instead of a file name.
        fakes_.fake("file_dialog", [this](const std::string&, const Json&) {
            return chosen_.isEmpty() ? Json() : Json(chosen_.toStdString());
        });
        company_ = std::make_unique<DashboardCompany>(QDateTime(QDate(2025, 6, 10), QTime(10, 0)));
        SqliteDatabase& db = company_->db();
        if (!db.scalar(k("SELECT 1 FROM account_groups WHERE company_id = ? LIMIT 1"),
                       {company_->id()}))
            DefaultAccountsData::seedCompany(db, company_->id());
        // The ledger that the workbook's Bharat Steel row meets. Its city is blank so that the
        // import has something to fill; the workbook brings Ludhiana.
        db.execute(k("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
                     "is_system, is_gst_ledger, opening_balance, city, email) VALUES (?, "
                     "'USR_ACC_7', 'Bharat Steel', 'Bharat Steel', 'GRP_SUNDRY_CREDITORS', 'N', 0, "
                     "0, '', 'bs@example.com')"),
                   {company_->id()});
        // The workbook spells this item bolt-10mm. It still counts as existing, which is why the
        // import ends with one new item and not two.
        db.execute(
            k("INSERT INTO items (company_id, item_name, unit) VALUES (?, 'Bolt 10mm', 'PCS')"),
            {company_->id()});
        // The company's test books read their data files from a folder of their own.
        QFile units(qEnvironmentVariable("ORVANTA_SOURCE_DIR") + k("/assets/data/unit_master.csv"));
        const QString shipped =
            QDir(AppDataStore::assetsFolder()).filePath(k("assets/data/unit_master.csv"));
        QDir().mkpath(QFileInfo(shipped).path());
        // QFile::copy does not overwrite, so an earlier copy has to go first. The result is not
        // checked, because there may be no file to remove.
        QFile::remove(shipped);
        ASSERT_TRUE(units.copy(shipped));
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), k("Shree Ganesh & Sons, Ludhiana"));
        isGstApplicableNotifier().setValue(true);
        chosen_ = dir_.filePath(k("masters.xlsx"));
        QFile f(chosen_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four account rows, four cases: a new name, the same name in other capitals, an existing
        // ledger and a group that does not exist. Ready at the start are Ravi, Bharat Steel and
        // Nut 8mm, hence Import (3). The file closes when f goes out of scope at the end of SetUp,
        // before a step reads it.
        f.write(SheetFile::writeXlsx(
            {{k("Accounts"),
              {row({"Name", "Group", "Opening Balance", "Dr/Cr", "City"}),
               row({"Ravi Traders", "Sundry Debtors", "1250.5", "Dr"}),
               row({"RAVI traders", "Sundry Debtors", "10", "Dr"}),
               row({"Bharat Steel", "", "", "", "Ludhiana"}),
               row({"Gupta & Sons", "Debtorz", "300", "Dr"})}},
             {k("Items"),
              {row({"Item Name", "Unit", "HSN", "GST %"}), row({"Nut 8mm", "PCS", "7318", "18"}),
               row({"bolt-10mm", "PCS", "", "18"})}}}));
    }
    void TearDown() override {
        // The window goes before the company whose database it works on, and the language is put
        // back because one test switches it to Hindi.
        h_.reset();
        appLanguageNotifier().setValue(AppLanguage::english);
        company_.reset();
        AppTestFixture::TearDown();
    }
    MasterImportScreen* screen() { return dynamic_cast<MasterImportScreen*>(h_->topPage()); }
    // Looks in the active window, so a message dialog is read while it is the active one. Without
    // a window or label the text is empty, and a comparison fails instead of crashing.
    QString shown(const char* name) {
        auto* label = QApplication::activeWindow()
                          ? QApplication::activeWindow()->findChild<QLabel*>(k(name))
                          : nullptr;
        return label ? label->text() : QString();
    }
    // The query must hold one placeholder, for the company id, and must return a row, since the
    // result is dereferenced at once. COUNT(*) gives a row even when nothing matches.
    qint64 count(const char* sql) {
        return company_->db().scalar(k(sql), {company_->id()})->toLongLong();
    }
    void shot(const char* name) {
        const QString folder =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(k("screenshots"));
        QDir().mkpath(folder);
        QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : &h_->app();
        EXPECT_TRUE(
            window->grab().toImage().save(QDir(folder).filePath(QString::fromLatin1(name))));
    }

    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
    QTemporaryDir dir_;
    QString chosen_;
};

}  // namespace

// One chain of keys: each step starts from the focus and ticks that the step before left, so a key
// added or removed shifts what follows. The count on the import button goes 3, 2, 3, stays 3 on
// the duplicate, and becomes 4 once Gupta has a group.
TEST_F(MasterImportKeys, AFileIsReviewedAndImportedWithTheKeysAlone) {
    std::vector<Step> steps{
        {"Alt+E", "masterImportChooseFile",
         [&] {
             ASSERT_NE(screen(), nullptr);
             shot("master_import_start.png");
         }},
        {"Tab", "masterImportTemplate"},
        {"Shift+Tab", "masterImportChooseFile"},
        {"Return", "masterImportAccounts",
         [&] {
             // A failed ASSERT leaves this lambda only, not the test. The message text is printed
             // because a file that could not be read shows its reason there.
             ASSERT_TRUE(screen()->state().hasPlan()) << shown("masterImportMessageText").toStdString();
             EXPECT_EQ(screen()->tabs()->tabText(0), k("Accounts (4)"));
             EXPECT_EQ(screen()->tabs()->tabText(1), k("Items (2)"));
             EXPECT_EQ(screen()->state().importText(), k("Import (3)"));
             shot("master_import_accounts.png");
         }},
        // Space twice on Ravi: off, then on again.
        {"Space", "masterImportAccounts",
         [&] { EXPECT_EQ(screen()->state().importText(), k("Import (2)")); }},
        {"Space", "masterImportAccounts",
         [&] { EXPECT_EQ(screen()->state().importText(), k("Import (3)")); }},
        // Space on the duplicate changes nothing.
        {"Down", "masterImportAccounts"},
        {"Space", "masterImportAccounts",
         [&] { EXPECT_EQ(screen()->state().importText(), k("Import (3)")); }},
        {"Down", "masterImportAccounts"},
        {"Down", "masterImportAccounts"},
        // Gupta: the group box, its picker, typed, chosen.
        {"Left", "masterImportAccounts",
         [&] { EXPECT_EQ(screen()->accountsView()->currentIndex().column(), 2); }},
        {"Return", "masterImportPickerSearch", [&] { shot("master_import_picker.png"); }},
        {"\"sundry d\"", "masterImportPickerSearch"},
        {"Return", "masterImportAccounts",
         [&] {
             // The tick was not touched: giving row 3 a known group is enough to bring it into the
             // count, from 3 to 4.
             EXPECT_EQ(screen()->state().accountRow(3).group, k("Sundry Debtors"));
             EXPECT_EQ(screen()->state().importText(), k("Import (4)"));
         }},
        // Esc in the picker changes nothing.
        {"Return", "masterImportPickerSearch"},
        {"Esc", "masterImportAccounts",
         [&] { EXPECT_EQ(screen()->state().accountRow(3).group, k("Sundry Debtors")); }},
        {"Ctrl+Tab", "masterImportItems", [&] { shot("master_import_items.png"); }},
        {"Ctrl+Tab", "masterImportAccounts"},
        {"Tab", "masterImportOtherFile"},
        {"Tab", "masterImportRun"},
        {"Return", "masterImportMessageOk",
         [&] {
             EXPECT_EQ(shown("masterImportMessageText"),
                       k("Import complete.\n\nNew accounts: 2\nAccounts updated: 1\nNew items: 1"));
             shot("master_import_done.png");
         }},
        {"Return", "masterImportChooseFile",
         [&] {
             EXPECT_FALSE(screen()->state().hasPlan());
             EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND name_en IN "
                             "('Ravi Traders', 'Gupta & Sons')"),
                       2);
             // Looking the row up by its old account code proves that the existing ledger got the
             // city, not a second Bharat Steel.
             EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND "
                             "account_code = 'USR_ACC_7' AND city = 'Ludhiana'"),
                       1);
             EXPECT_EQ(
                 count("SELECT COUNT(*) FROM items WHERE company_id = ? AND item_name = 'Nut 8mm'"),
                 1);
         }},
        {"Esc", "dsk_nav_company"},
    };
    h_->run(steps);
}

// Tab and Shift+Tab on the start page go round its two buttons, in the real window.
TEST_F(MasterImportKeys, TabAndShiftTabGoRoundTheStartPagesTwoButtons) {
    // Going forward three times and back three times passes both ends of the two-button ring in
    // each direction. The visibility check rules out a focus resting on a hidden widget.
    h_->run({
        {"Alt+E", "masterImportChooseFile"},
        {"Tab", "masterImportTemplate"},
        {"Tab", "masterImportChooseFile"},
        {"Tab", "masterImportTemplate"},
        {"Shift+Tab", "masterImportChooseFile"},
        {"Shift+Tab", "masterImportTemplate",
         [&] { EXPECT_TRUE(QApplication::focusWidget()->isVisible()); }},
        {"Shift+Tab", "masterImportChooseFile"},
        {"Esc", "dsk_nav_company"},
    });
}

TEST_F(MasterImportKeys, TheReviewInHindiAndAFileThatCannotBeRead) {
    appLanguageNotifier().setValue(AppLanguage::hindi);
    chosen_ = dir_.filePath(k("readme.csv"));
    QFile f(chosen_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("How to fill,Group names of this company\n");
    f.close();
    h_->run({
        {"Alt+E", "masterImportChooseFile"},
        {"Return", "masterImportMessageOk",
         [&] {
             // Only the quoted file name is compared, as it does not change with the language; the
             // words after it do.
             EXPECT_TRUE(shown("masterImportMessageText").startsWith(k("\"readme.csv\" ")))
                 << shown("masterImportMessageText").toStdString();
             shot("master_import_error_hi.png");
         }},
        {"Return", "masterImportChooseFile", [&] { EXPECT_FALSE(screen()->state().hasPlan()); }},
    });
}
