// The cheque printing list, the bank picker, the format editor's state and the print dialog,
// on a real company database and preference file, with the print and file-dialog plug-ins
// faked; keys through QTest.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "fakes/app_theme_scope.h"
#include "fakes/debug_capture.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/cheques/cheque_format_editor.h"
#include "screens/cheques/cheque_print_dialog.h"
#include "screens/cheques/cheque_printing_screen.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/drop_down_wheel_pass.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Selects the company database and also begins the preference keys, such as
// "OVCOMP001_cheque_formats", which the triggers below spell out in full.
const QString kChequeCo = s("OVCOMP001");

// Runs the event loop until `found` answers something (at most 5 s).
template <typename F>
auto waitFor(F found) {
    QElapsedTimer clock;
    clock.start();
    // Asked once before any event runs, so an answer that is already there costs no wait. The
    // answer may be a pointer, a bool or an optional; after the time limit the last empty one is
    // returned, and the caller has to check it.
    auto r = found();
    while (!r && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() leaves deferred deletions alone, so widgets closed with deleteLater()
        // would otherwise live on through the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        r = found();
    }
    return r;
}

// Searches the top-level windows by type, visibility and object name, and gives null when none
// matches. A closed dialog still waiting for its deletion is hidden and therefore not found.
template <typename T>
T* visibleDialog(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && d->objectName() == s(name))
            return d;
    return nullptr;
}

class ChequeScreens : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        prefs();
        // The company is chosen first because database() hands out the database of the selected
        // one.
        DatabaseHelper::instance().selectCompany(kChequeCo);
        db_ = DatabaseHelper::instance().database();
        // Starts with no ledgers, so the row counts and row order in the tests come from their own
        // entries alone.
        db_->execute(s("DELETE FROM ledgers WHERE company_id = ?"), {kChequeCo});
        // Every method other than "printers" counts as a print job: its base64 bytes are decoded
        // and kept in printed_, and the job succeeds. An empty printed_ thus means that nothing
        // was sent.
        fakes_.fake("print", [this](const std::string& method, const Json& args) -> Json {
            if (method == "printers") return Json::array({Json{{"name", "orvanta_test"}}});
            printed_.push_back(QByteArray::fromBase64(
                QByteArray::fromStdString(args.value("bytes", std::string()))));
            return true;
        });
        fakes_.fake("file_dialog", [this](const std::string&, const Json&) -> Json {
            return chosenFile_.isEmpty() ? Json() : Json(chosenFile_.toStdString());
        });
    }
    void TearDown() override {
        // The shared handle is let go before the helper is reset, so the test does not hold the
        // database open beyond it. The base fixture comes last, the reverse of SetUp().
        db_.reset();
        DatabaseHelper::resetForTests();
        AppTestFixture::TearDown();
    }
    // Adds an account with an empty Hindi name. The group code decides whether the cheque list
    // shows it.
    void ledger(const char* code, const char* group, const char* name) {
        db_->execute(s("INSERT INTO ledgers (company_id, account_code, group_code, name_en, "
                       "name_hi) VALUES (?, ?, ?, ?, '')"),
                     {kChequeCo, s(code), s(group), s(name)});
    }
    // Gives the page as plain text, without positions. Each call overwrites the same file, so the
    // text has to be kept by the caller, not the path.
    QString pdfText(const QByteArray& pdf) {
        const QString path = dir_.filePath(s("printed.pdf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        f.close();
        QProcess p;
        p.start(s("pdftotext"), {path, s("-")});
        EXPECT_TRUE(p.waitForFinished(120000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    std::shared_ptr<SqliteDatabase> db_;
    // One entry for each job sent, in order.
    std::vector<QByteArray> printed_;
    QString chosenFile_;
    QTemporaryDir dir_;
};

// ---- the list and the picker --------------------------------------------------------------

TEST_F(ChequeScreens, ListShowsBankLedgersWithTheirFormats) {
    ledger("ACC_CASH", "GRP_CASH_IN_HAND", "Cash");
    // A cash ledger alone leaves the list empty although the table has a row: the group selects,
    // not the mere existence of an account.
    ChequePrintingState cashOnly(kChequeCo);
    cashOnly.load();
    EXPECT_FALSE(cashOnly.loading());
    EXPECT_TRUE(cashOnly.rows().empty());

    ledger("ACC_SBI", "GRP_BANK_ACCOUNTS", "State Bank");
    ledger("ACC_HDFC", "GRP_BANK_ACCOUNTS", "HDFC Current");
    ledger("ACC_NONAME", "GRP_BANK_ACCOUNTS", "");
    ChequeFormatStore::save(kChequeCo, s("ACC_HDFC"), ChequePresets::formatFor(s("HDFC Bank")));
    ChequeFormatStore::save(kChequeCo, s("ACC_NONAME"), ChequePresets::formatFor(QString()));
    ChequePrintingState st(kChequeCo);
    st.load();
    ASSERT_EQ(st.rows().size(), 3u);
    EXPECT_EQ(st.rows()[0].displayName, s("ACC_NONAME"));  // a blank name: the code (sorted first)
    EXPECT_EQ(st.rows()[1].displayName, s("HDFC Current"));
    EXPECT_EQ(st.rows()[2].displayName, s("State Bank"));
    // A stored format without a bank name still counts as set, so its line ends after the colon.
    // Only an account with nothing stored reads "Format not set".
    EXPECT_EQ(st.subtitle(st.rows()[0]), s("Format: "));
    EXPECT_EQ(st.subtitle(st.rows()[1]), s("Format: HDFC Bank"));
    EXPECT_EQ(st.subtitle(st.rows()[2]), s("Format not set"));
}

TEST_F(ChequeScreens, DeleteKeepsTheScanAndALoadFailureShowsNoAccounts) {
    ledger("ACC_HDFC", "GRP_BANK_ACCOUNTS", "HDFC Current");
    ChequeFormatEditorState editor(kChequeCo, s("ACC_HDFC"), s("HDFC Current"),
                                   ChequePresets::formatFor(s("HDFC Bank")));
    const QString scan = dir_.filePath(s("Scan.PNG"));
    QImage(40, 20, QImage::Format_RGB32).save(scan, "PNG");
    const QString copied = editor.adoptImage(scan);
    // save() gives an error text or nothing, so a false result here means success.
    ASSERT_FALSE(editor.save());
    ChequePrintingState st(kChequeCo);
    st.load();
    st.deleteFormat(s("ACC_HDFC"));
    EXPECT_FALSE(st.formatOf(s("ACC_HDFC")));
    // Deleting the format removes the stored settings only; the copied scan stays on disk.
    EXPECT_TRUE(QFile::exists(copied));

    // With the table gone the query must fail. load() does not throw: it leaves the list empty and
    // writes the reason to the debug log, which is why the capture starts before the call.
    db_->executeScript(s("DROP TABLE ledgers;"));
    DebugCapture debug;
    st.load();
    EXPECT_TRUE(st.rows().empty());
    EXPECT_TRUE(debug.has(s("Cheque printing: bank accounts load error: ")));
}

TEST_F(ChequeScreens, BankPickerEntries) {
    const auto names = [](const BankPickerState& p) {
        QStringList out;
        for (const auto& e : p.entries()) out << BankPickerState::text(e);
        return out;
    };
    BankPickerState p;
    // Without a query the list holds the preset banks alone, with no entry for adding one.
    EXPECT_EQ(p.entries().size(), 15u);
    p.setQuery(s("hdfc"));
    // The search ignores case. As "hdfc" is not the full name of a bank, it is also offered as a
    // new one.
    EXPECT_EQ(names(p), (QStringList{s("HDFC Bank"), s("Add new bank \"hdfc\"")}));
    p.setQuery(s("  hdfc bank "));
    // Once trimmed, the query equals a preset name in all but case, so no second bank of that name
    // is offered.
    EXPECT_EQ(names(p), QStringList{s("HDFC Bank")});
    p.setQuery(s("   "));
    // Blanks alone count as no query.
    EXPECT_EQ(names(p).size(), 15);
    EXPECT_EQ(p.choose(), s("Axis Bank"));
    p.setQuery(s("bank of"));
    // The text may stand anywhere in the name, which is how "State Bank of India" matches.
    EXPECT_EQ(names(p),
              (QStringList{s("Bank of Baroda"), s("Bank of India"), s("State Bank of India"),
                           s("Union Bank of India"), s("Add new bank \"bank of\"")}));
    // Six steps over five entries; the selection stops at the last and does not wrap round.
    for (int i = 0; i < 6; ++i) p.moveDown();  // stays on the last
    // Choosing the last entry returns the typed text, not the label "Add new bank ..." shown for
    // it.
    EXPECT_EQ(p.choose(), s("bank of"));
    p.moveUp();
    EXPECT_EQ(p.choose(), s("Union Bank of India"));
    p.setQuery(s(" Saraswat Co-op "));
    // The name of a new bank is trimmed but keeps the case it was typed in.
    EXPECT_EQ(p.choose(), s("Saraswat Co-op"));
}

// ---- the editor's state ----------------------------------------------------------------------

using Number = ChequeFormatEditorState::Number;

TEST_F(ChequeScreens, NumericInputsHoldTheirBounds) {
    const ChequeFormat original = ChequePresets::formatFor(s("HDFC Bank"));
    ChequeFormatEditorState st(kChequeCo, s("ACC_HDFC"), s("HDFC Current"), original);
    EXPECT_EQ(st.title(), s("Cheque Configuration - HDFC Current"));
    EXPECT_EQ(st.selected(), ChequeFieldId::payee);
    // Numbers beyond a limit are stored as the nearest limit: cheque width runs from 100 to 300,
    // cheque height from 40 to 200. Margins and positions may be negative. Blanks around a number
    // are ignored.
    const struct {
        Number input;
        const char* typed;
        double stored;
    } cases[] = {
        {Number::chequeWidth, "500", 300},
        {Number::chequeWidth, "50", 100},
        {Number::chequeHeight, "10", 40},
        {Number::chequeHeight, " 250 ", 200},
        {Number::width, "2", 5},
        {Number::height, "61", 60},
        {Number::fontSize, "12.5", 12.5},
        {Number::fontSize, "4", 5},
        {Number::topMargin, "-7.25", -7.25},
        {Number::left, "-10", -10},
    };
    for (const auto& c : cases) {
        // The identity tells the page when to make an input afresh. If it changed on each key, the
        // typed "500" would turn into "300" under the user's hands.
        const QString before = st.identity(c.input);
        EXPECT_TRUE(st.setText(c.input, s(c.typed))) << c.typed;
        EXPECT_EQ(st.value(c.input), c.stored) << c.typed;
        EXPECT_EQ(st.identity(c.input), before);  // the input keeps what was typed
    }
    // Half-typed, non-numeric, overflowing and not-a-number texts are turned down, and the value
    // stays at the 5 stored by the last font size case.
    for (const char* bad : {"", "-", "abc", "1e999", "nan"}) {
        EXPECT_FALSE(st.setText(Number::fontSize, s(bad))) << bad;
        EXPECT_EQ(st.value(Number::fontSize), 5);
    }
    st.setText(Number::chequeWidth, s("500"));
    const QString shown = st.identity(Number::chequeWidth);
    // Selecting another item gives the inputs a new identity, and only then does the stored 300
    // replace the typed text.
    st.select(ChequeFieldId::amount);
    EXPECT_NE(st.identity(Number::chequeWidth), shown);  // made afresh: now "300"
    EXPECT_EQ(st.shownText(Number::chequeWidth), s("300"));
    st.setText(Number::fontSize, s("12.5"));
    // Fractions are shown with two decimals, while a whole number such as 300 has none.
    EXPECT_EQ(st.shownText(Number::fontSize), s("12.50"));
    EXPECT_EQ(ChequeFormatEditorState::unit(Number::fontSize), s("pt"));
    EXPECT_EQ(original, ChequePresets::formatFor(s("HDFC Bank")));  // the caller's copy untouched
}

TEST_F(ChequeScreens, DragsStayOnTheCheque) {
    ChequeFormatEditorState st(kChequeCo, s("A"), s("A"), ChequePresets::formatFor(QString()));
    st.beginDrag(ChequeFieldId::amount);  // 159, 33.5, 38 x 6 on 204 x 93
    EXPECT_EQ(st.selected(), ChequeFieldId::amount);
    st.dragBy(40, 0.25);
    // 159 + 40 = 199 would push the 38 mm box over the edge of the 204 mm cheque, so left stops at
    // 166. Top moves freely from 33.5 to 33.75.
    EXPECT_DOUBLE_EQ(st.field(ChequeFieldId::amount).left, 204 - 38);
    EXPECT_DOUBLE_EQ(st.field(ChequeFieldId::amount).top, 33.75);
    // Each step starts from where the last one ended: left goes from 166 to the lower limit 0, top
    // from 33.75 to 93 - 6 = 87.
    st.dragBy(-500, 500);
    EXPECT_EQ(st.field(ChequeFieldId::amount).left, 0);
    EXPECT_EQ(st.field(ChequeFieldId::amount).top, 93 - 6);
    const int revision = st.revision();
    st.endDrag();
    // Ending the drag raises the revision by exactly one.
    EXPECT_EQ(st.revision(), revision + 1);

    st.setText(Number::left, s("-10"));  // typed off the cheque; a drag brings it back
    // Typing accepts -10, but a drag limits the result: -10 + 1 is still off the cheque, so it
    // lands on 0.
    st.dragBy(1, 0);
    EXPECT_EQ(st.field(ChequeFieldId::amount).left, 0);
    st.setText(Number::width, s("300"));  // wider than the cheque: held at 0
    // For a box wider than the cheque the right-hand limit, 204 - 300 = -96, lies below the
    // left-hand one. The left edge wins.
    st.dragBy(25, 0);
    EXPECT_EQ(st.field(ChequeFieldId::amount).left, 0);
    // The scale is held between 1 and 6: 2000 over a width of 204 would give about 9.8, and 100
    // would give less than 1.
    EXPECT_EQ(st.previewScale(2000), 6);
    EXPECT_EQ(st.previewScale(100), 1);
}

TEST_F(ChequeScreens, DefaultLayoutSamplesAndPrinters) {
    ChequeFormat f = ChequePresets::formatFor(s("YES Bank"));
    f.printer = s("Old Printer");
    f.topMargin = 12;
    ChequeFormatEditorState st(kChequeCo, s("A"), s("A"), f);
    st.setBankName(s("  Kotak Mahindra Bank "));
    st.setText(Number::top, s("70"));
    // Takes the fields of the bank named now, after trimming, not of the one the format came from.
    // The typed top of 70 is lost, while the margin of 12 stays.
    st.setDefault();
    EXPECT_EQ(st.format().fields, ChequePresets::fieldsFor(s("Kotak Mahindra Bank")));
    EXPECT_TRUE(st.field(ChequeFieldId::forFirm).visible);
    EXPECT_EQ(st.format().topMargin, 12);
    st.setLoaded(QString(), {s("orvanta_test")});
    // The stored printer is missing from the installed ones passed to setLoaded(), so the choice
    // is shown empty without touching the format.
    EXPECT_EQ(st.shownPrinter(), QString());           // not installed: Ask every time ...
    EXPECT_EQ(st.format().printer, s("Old Printer"));  // ... and kept unless one is chosen
    EXPECT_EQ(st.sampleText(ChequeFieldId::forFirm), s("For Firm Name"));
    EXPECT_EQ(st.sampleText(ChequeFieldId::words2), s("(line 2)"));
    EXPECT_EQ(st.sampleText(ChequeFieldId::amount), s("**1,17,490.00**"));
    EXPECT_EQ(st.previewNote(),
              s("Drag a field to place it. Cheque Height: 93 mm; Cheque Width: 204 mm"));
}

TEST_F(ChequeScreens, ScanIsCopiedIntoTheCompanyFolder) {
    const QString folder = CompanyDataStore::folderPath(kChequeCo);
    const QString scan = dir_.filePath(s("Scan.PNG"));
    QImage(40, 20, QImage::Format_RGB32).save(scan, "PNG");
    // A slash in the account code becomes an underscore, so "../x" stays a plain file name inside
    // the company folder. The extension is written in lower case.
    const struct {
        const char* code;
        const char* file;
    } cases[] = {{"ACC_HDFC", "cheque_ACC_HDFC.png"},
                 {"../x", "cheque_.._x.png"},
                 {"A/B", "cheque_A_B.png"}};
    for (const auto& c : cases) {
        ChequeFormatEditorState st(kChequeCo, s(c.code), s("Bank"), ChequePresets::formatFor({}));
        const QString path = st.adoptImage(scan);
        EXPECT_EQ(path, QDir(folder).filePath(s(c.file))) << c.code;
        EXPECT_TRUE(QFile::exists(path));
        st.clearImage();
        EXPECT_TRUE(st.format().imagePath.isEmpty());
        EXPECT_TRUE(QFile::exists(path));  // removing the image keeps the file
    }
    // The folder above must hold no PNG, which shows that no account code led the copy out of the
    // company's own folder.
    EXPECT_TRUE(
        QDir(QFileInfo(folder).absolutePath()).entryList({s("*.png")}, QDir::Files).isEmpty());

    // A target that cannot be written (here a folder in its place): the chosen file as it lies.
    ASSERT_TRUE(QDir(folder).mkdir(s("cheque_ACC_NEW.png")));
    DebugCapture debug;
    ChequeFormatEditorState st(kChequeCo, s("ACC_NEW"), s("Bank"), ChequePresets::formatFor({}));
    // A failed copy is no error for the caller: the chosen path comes back unchanged and the
    // reason goes to the debug log.
    EXPECT_EQ(st.adoptImage(scan), scan);
    EXPECT_TRUE(debug.has(s("Cheque image copy error: ")));
}

TEST_F(ChequeScreens, SaveStoresAndFlushesOrReportsTheFailure) {
    QFile db(CompanyDataStore::dbPath(kChequeCo));
    ASSERT_TRUE(QFile::exists(db.fileName()));
    ChequeFormatEditorState st(kChequeCo, s("ACC_HDFC"), s("HDFC"),
                               ChequePresets::formatFor(s("HDFC Bank")));
    st.setText(Number::topMargin, s("7"));
    EXPECT_FALSE(st.save());
    EXPECT_EQ(ChequeFormatStore::load(kChequeCo, s("ACC_HDFC"))->topMargin, 7);
    // The settings file is read straight after save(), so the format must have reached the company
    // folder by then and not at some later flush.
    QFile settings(CompanyDataStore::folderPath(kChequeCo) + s("/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("cheque_formats"));
    {
        // A second connection adds a trigger that aborts the write. It has to catch UPDATE,
        // because the first save already made the row. The block closes this connection before
        // save() runs again.
        SqliteDatabase raw(prefs().filePath());
        raw.executeScript(
            s("CREATE TRIGGER fail_one BEFORE UPDATE ON preferences WHEN NEW.key = "
              "'OVCOMP001_cheque_formats' BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    }
    st.setText(Number::topMargin, s("9"));
    const auto error = st.save();
    ASSERT_TRUE(error);
    // The database's own message has to reach the text that the user sees.
    EXPECT_TRUE(error->contains(s("disk is full"))) << error->toStdString();
}

TEST_F(ChequeScreens, EditorPageSavesAndClosesOrStaysOpenWithTheRedNotice) {
    NavigatorStack nav;
    // A page lies beneath the editor, so closing it shows as the depth going from 2 to 1.
    nav.push(new QWidget);
    auto* editor =
        new ChequeFormatEditor(test::processSources().prefs, kChequeCo, s("ACC_HDFC"),
                               s("HDFC Current"), ChequePresets::formatFor(s("HDFC Bank")));
    nav.push(editor);
    nav.resize(1300, 800);
    nav.show();
    // Typed text stays as typed until the input is made afresh from the format.
    QLineEdit* width = editor->numberInput(Number::chequeWidth);
    width->selectAll();
    // The text was selected first, so the typed keys replace the old width and do not add to it.
    QTest::keyClicks(width, s("500"));
    EXPECT_EQ(width->text(), s("500"));
    EXPECT_EQ(editor->state().format().chequeWidth, 300);
    editor->findChild<QPushButton*>(s("chequeItem_amount"))->click();
    // The click selects another item, which fills the inputs again from the format; the limited
    // 300 now takes the place of the typed 500.
    EXPECT_EQ(width->text(), s("300"));
    EXPECT_EQ(editor->numberInput(Number::top)->text(), s("41.50"));
    {
        // Nothing is stored for this company yet, so the first save is an INSERT and the trigger
        // has to catch that.
        SqliteDatabase raw(prefs().filePath());
        raw.executeScript(
            s("CREATE TRIGGER fail_one BEFORE INSERT ON preferences WHEN NEW.key = "
              "'OVCOMP001_cheque_formats' BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    }
    editor->_save();
    // After a failed save the page must stay, or the edits would be lost with it.
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(NoticeBar::of(editor)->shownTone(), NoticeBar::Tone::error);
    EXPECT_TRUE(
        NoticeBar::of(editor)->shownText().startsWith(s("Cheque format could not be saved: ")));
    {
        SqliteDatabase raw(prefs().filePath());
        raw.executeScript(s("DROP TRIGGER fail_one;"));
    }
    // The same page saves once the trigger is gone and then closes. From here on only the
    // navigator and the store are read, not the closed page.
    editor->_save();
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(ChequeFormatStore::load(kChequeCo, s("ACC_HDFC"))->chequeWidth, 300);
}

// ---- the print dialog ------------------------------------------------------------------------

class PrintDialog : public ChequeScreens {
  protected:
    void SetUp() override {
        ChequeScreens::SetUp();
        // The blanks around the firm name are there on purpose: the dialog's state has to trim
        // them.
        prefs().setString(kChequeCo + s("_name"), s("  Orvanta Traders "));
        ChequeFormatStore::save(kChequeCo, s("ACC_HDFC"), ChequePresets::formatFor(s("Indian Bank")));
        // Stands in for the screen that opens the dialog: it is the parent, and print errors
        // appear in its notice bar. It is destroyed before the base fixture is taken down.
        context_ = std::make_unique<QWidget>();
        context_->resize(600, 400);
        context_->show();
    }
    void TearDown() override {
        context_.reset();
        ChequeScreens::TearDown();
    }
    // The dialog opens while the returned task is still running, so a test keeps the task, works
    // the dialog, and waits for the task at the end.
    QCoro::Task<> open(const char* code = "ACC_HDFC", double amount = 117490) {
        return showChequePrintDialog(context_.get(), PreferenceStore::instance(), s(code),
                                     kChequeCo, QDate(2025, 4, 5), s("Ramesh Traders"), amount);
    }
    QDialog* dialog() {
        return waitFor([] { return visibleDialog<QDialog>("chequePrintDialog"); });
    }
    std::unique_ptr<QWidget> context_;
};

TEST_F(PrintDialog, ShowsWhatPrintsAndPrintsTheEditedCheque) {
    // The state is checked on its own first, without a dialog: the lines of text it shows and the
    // trimmed firm name.
    ChequePrintDialogState st(PreferenceStore::instance(), kChequeCo, s("ACC_HDFC"),
                              QDate(2025, 4, 5), s("X"), 117490);
    st.load();
    EXPECT_EQ(st.dateLine(), s("Date: 05-04-2025"));
    EXPECT_EQ(st.amountLine(), s("Amount in Figures: 1,17,490.00"));
    EXPECT_TRUE(st.wordsLine().endsWith(s(" Only")));
    EXPECT_EQ(st.firmName(), s("Orvanta Traders"));

    auto task = open();
    QDialog* d = dialog();
    ASSERT_TRUE(d);
    auto* payee = d->findChild<QLineEdit*>(s("chequePayeeField"));
    EXPECT_EQ(d->focusWidget(), payee);
    payee->setText(s("  Suresh & Sons  "));
    d->findChild<QCheckBox*>(s("chequeAcPayee"))->setChecked(false);
    QTest::keyClick(payee, Qt::Key_Return);  // Enter prints
    // Printing goes on after the key press; only when the task has ended is printed_ complete.
    QCoro::waitFor(std::move(task));
    ASSERT_EQ(printed_.size(), 1u);
    // Reads the page that was really sent, so the edited payee and the cleared crossing are
    // checked on paper and not just in the dialog.
    const QString text = pdfText(printed_[0]);
    EXPECT_TRUE(text.contains(s("Suresh & Sons"))) << text.toStdString();
    EXPECT_FALSE(text.contains(s("A/c Payee")));
    EXPECT_TRUE(text.contains(s("**1,17,490.00**")));
    EXPECT_FALSE(text.contains(s("Orvanta")));  // the firm line is hidden in this layout
}

TEST_F(PrintDialog, EscCancelsSpaceTogglesTheCrossing) {
    auto task = open();
    QDialog* d = dialog();
    ASSERT_TRUE(d);
    auto* crossing = d->findChild<QCheckBox*>(s("chequeAcPayee"));
    auto* payee = d->findChild<QLineEdit*>(s("chequePayeeField"));
    // Moves the cursor to the end without selecting, as a blank typed over selected text would
    // replace the name.
    payee->end(false);
    QTest::keyClick(payee, Qt::Key_Space);  // a blank in the payee field
    EXPECT_EQ(payee->text(), s("Ramesh Traders "));
    // Space toggles the crossing only when the box itself has the focus; typed in the payee field
    // it is an ordinary character.
    EXPECT_TRUE(crossing->isChecked());
    crossing->setFocus();
    QTest::keyClick(crossing, Qt::Key_Space);
    EXPECT_FALSE(crossing->isChecked());
    QTest::keyClick(crossing, Qt::Key_Escape);
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(printed_.empty());
}

TEST_F(PrintDialog, NoFormatAlertAndCallerClosed) {
    auto task = open("ACC_GONE");
    auto* alert = waitFor([] { return visibleDialog<QMessageBox>("chequeNoFormatAlert"); });
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), s("Cheque format is not set for this bank account. Set it in "
                               "Control Panel > Cheque Printing."));
    alert->buttons().at(0)->click();
    // The task ends with the alert, without going on to the print dialog.
    QCoro::waitFor(std::move(task));

    auto closing = open();
    ASSERT_TRUE(dialog());
    // Destroying the parent takes the open dialog with it. The waiting task must still finish, or
    // the next line would never return.
    context_.reset();  // the payment screen goes away with the dialog open
    QCoro::waitFor(std::move(closing));
    EXPECT_TRUE(printed_.empty());
}

TEST_F(PrintDialog, APrintErrorShowsInTheNoticeBar) {
    auto task = open("ACC_HDFC", 9e15);  // wider than the amount box
    QDialog* d = dialog();
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>(s("chequePrint"))->click();
    // The refusal is caught inside the task, so it ends normally and the message is found on the
    // parent's bar.
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(printed_.empty());
    EXPECT_TRUE(NoticeBar::of(context_.get())
                    ->shownText()
                    .startsWith(s("Print error: \"Amount in Figures\"")))
        << NoticeBar::of(context_.get())->shownText().toStdString();
}

// ---- list and picker keys --------------------------------------------------------------------

TEST_F(ChequeScreens, ListAndPickerKeys) {
    // One account with a format and one without give both kinds of row. They are sorted by name,
    // so HDFC is row 0 and State Bank row 1.
    ledger("ACC_HDFC", "GRP_BANK_ACCOUNTS", "HDFC Current");
    ledger("ACC_SBI", "GRP_BANK_ACCOUNTS", "State Bank");
    ChequeFormatStore::save(kChequeCo, s("ACC_HDFC"), ChequePresets::formatFor(s("HDFC Bank")));
    NavigatorStack nav;
    auto* screen = new ChequePrintingScreen(test::processSources().prefs, kChequeCo);
    nav.push(screen);
    nav.resize(1000, 700);
    nav.show();
    QListWidget* list = screen->list();
    list->setFocus();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);

    // Delete asks; the confirmation starts on Cancel, so Enter keeps the format.
    QTest::keyClick(list, Qt::Key_Delete);
    auto* confirm = waitFor([] { return visibleDialog<QDialog>("chequeDeleteConfirm"); });
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->findChild<QLabel*>(s("chequeDeleteText"))->text(),
              s("Delete the cheque format of HDFC Current?"));
    ASSERT_TRUE(confirm->focusWidget());
    EXPECT_EQ(qobject_cast<QPushButton*>(confirm->focusWidget())->text(), s("Cancel"));
    QTest::keyClick(confirm->focusWidget(), Qt::Key_Return);
    // Waits until the confirmation is really gone, because the later lookups use the same name and
    // could find the old one.
    ASSERT_TRUE(waitFor([] { return !visibleDialog<QDialog>("chequeDeleteConfirm"); }));
    EXPECT_TRUE(screen->state().formatOf(s("ACC_HDFC")));

    // Down, Enter on the row without a format: the picker; typing searches, Down, Enter takes.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Delete);  // no format there: nothing to delete
    EXPECT_FALSE(visibleDialog<QDialog>("chequeDeleteConfirm"));
    QTest::keyClick(list, Qt::Key_Return);
    auto* picker = waitFor([] { return visibleDialog<BankPickerDialog>("bankPicker"); });
    ASSERT_TRUE(picker);
    QTest::keyClicks(picker->search(), s("kotak"));
    // One bank matches, and the second entry offers "kotak" as a new name.
    EXPECT_EQ(picker->list()->count(), 2);
    QTest::keyClick(picker->search(), Qt::Key_Escape);  // cancelled: no editor
    ASSERT_TRUE(waitFor([] { return !visibleDialog<BankPickerDialog>("bankPicker"); }));
    EXPECT_EQ(nav.depth(), 1);

    QTest::keyClick(list, Qt::Key_Return);
    picker = waitFor([] { return visibleDialog<BankPickerDialog>("bankPicker"); });
    ASSERT_TRUE(picker);
    QTest::keyClicks(picker->search(), s("bank of"));
    // The first match is "Bank of Baroda", so one step down reaches the entry wanted. The keys go
    // to the search field and still move the list.
    QTest::keyClick(picker->search(), Qt::Key_Down);
    QTest::keyClick(picker->search(), Qt::Key_Return);  // "Bank of India"
    // The editor opens only after the picker has closed, so the top of the stack is polled until
    // it is there.
    auto* editor = waitFor([&] { return qobject_cast<ChequeFormatEditor*>(nav.top()); });
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->state().format().bankName, s("Bank of India"));
    editor->_save();
    EXPECT_EQ(nav.depth(), 1);
    // The list screen takes up the saved format after the editor has gone, hence the wait and not
    // a direct check.
    EXPECT_TRUE(waitFor([&] { return screen->state().formatOf(s("ACC_SBI")).has_value(); }));
    EXPECT_EQ(screen->state().subtitle(screen->state().rows()[1]), s("Format: Bank of India"));

    // Delete on the first row, confirmed with OK.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    confirm = waitFor([] { return visibleDialog<QDialog>("chequeDeleteConfirm"); });
    ASSERT_TRUE(confirm);
    confirm->findChild<QPushButton*>(s("chequeDeleteOk"))->click();
    // The deletion follows the click through the event loop, so the state is polled until the
    // format is gone.
    EXPECT_TRUE(waitFor([&] { return !screen->state().formatOf(s("ACC_HDFC")); }));
}

}  // namespace

// The wheel turned over a drop-down of the editor scrolls past it: only a focused one changes.
TEST_F(ChequeScreens, TheWheelChangesOnlyAFocusedDropDownOfTheEditor) {
    const DropDownWheelPass wheelPass;  // as the program installs it at start-up
    ledger("ACC_HDFC", "GRP_BANK_ACCOUNTS", "HDFC Current");
    ChequeFormatEditor editor(test::processSources().prefs, kChequeCo, s("ACC_HDFC"),
                              s("HDFC Current"), ChequePresets::formatFor(s("HDFC Bank")));
    editor.resize(1400, 820);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The payee is aligned "L"; selecting it and refreshing makes the drop-downs show its values
    // before any turn.
    editor.state().select(ChequeFieldId::payee);
    editor.refresh();
    // Sends one notch downwards, -120, straight to the drop-down. On one that reacts, this picks
    // the next entry.
    const auto turn = [](QComboBox* combo) {
        QWheelEvent down(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &down);
    };
    for (const char* name : {"chequeAlign", "chequeFontStyle", "chequeMode", "chequePrinter"}) {
        auto* combo = editor.findChild<QComboBox*>(s(name));
        ASSERT_NE(combo, nullptr) << name;
        EXPECT_NE(combo->focusPolicy(), Qt::WheelFocus) << name;  // a turn gives no focus
        const int at = combo->currentIndex();
        turn(combo);
        EXPECT_EQ(combo->currentIndex(), at) << name;
    }
    EXPECT_EQ(editor.state().field(ChequeFieldId::payee).align, s("L"));
    auto* align = editor.findChild<QComboBox*>(s("chequeAlign"));
    // The same turn now has to work: with the focus set, one notch takes the alignment from "L" to
    // "C" and on into the format.
    align->setFocus();
    turn(align);
    EXPECT_EQ(editor.state().field(ChequeFieldId::payee).align, s("C"));
}

// ---- screenshots for review (<build>/screenshots), English and Hindi -------------------------

namespace {

// Shows the widget, lets pending layout and paint events run, and saves its picture in the build
// folder's "screenshots", which is made if needed. A failed assertion ends this helper only, not
// the test that called it.
void shot(QWidget& w, const QString& name) {
    w.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString dir = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
    QDir().mkpath(dir);
    ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name)));
}

// Under the program's theme, in English and Hindi: the editor's field list reads, the selected
// field too; the print dialog's buttons stand Cancel then Print; and pictures for a reviewer.
TEST_F(ChequeScreens, Screenshots) {
    const AppThemeScope theme;
    ledger("ACC_HDFC", "GRP_BANK_ACCOUNTS", "HDFC Current");
    ledger("ACC_SBI", "GRP_BANK_ACCOUNTS", "State Bank");
    ChequeFormatStore::save(kChequeCo, s("ACC_HDFC"), ChequePresets::formatFor(s("HDFC Bank")));
    // A scan stand-in: a pale leaf with a printed date strip and rules where a bank prints them.
    QImage scan(2040, 930, QImage::Format_RGB32);
    // The picture has 10 pixels to the millimetre: 2040 x 930 for a cheque of 204 x 93 mm. The
    // strip of eight 50 pixel cells therefore starts at 158.5 mm and has cells 5 mm wide.
    scan.fill(QColor(232, 240, 250));
    {
        // The painter lives in its own block so that it has finished with the image before it is
        // saved.
        QPainter p(&scan);
        p.setPen(QPen(QColor(120, 140, 170), 3));
        for (int i = 0; i < 8; ++i) p.drawRect(1585 + i * 50, 124, 50, 59);
        p.drawLine(200, 265, 1750, 265);
        p.drawLine(330, 350, 1780, 350);
        p.drawLine(115, 440, 1335, 440);
        p.drawRect(1600, 415, 370, 60);
    }
    const QString scanPath = dir_.filePath(s("hdfc_scan.png"));
    scan.save(scanPath);
    for (AppLanguage l : {AppLanguage::english, AppLanguage::hindi}) {
        // Set before the screens of this round are made, so each is built in the language it is
        // pictured in.
        appLanguageNotifier().setValue(l);
        const QString sfx = l == AppLanguage::english ? s("_en.png") : s("_hi.png");
        ChequePrintingScreen list(test::processSources().prefs, kChequeCo);
        list.resize(900, 500);
        shot(list, s("cheque_list") + sfx);

        BankPickerDialog picker;
        QTest::keyClicks(picker.search(), s("hdfc"));
        shot(picker, s("cheque_bank_picker") + sfx);

        ChequeFormatEditor editor(test::processSources().prefs, kChequeCo, s("ACC_HDFC"),
                                  s("HDFC Current"), ChequePresets::formatFor(s("HDFC Bank")));
        editor.state().adoptImage(scanPath);
        // The scan was put into the state directly and not through the page, so the preview and
        // the inputs have to be brought up to date by hand.
        editor.preview()->dropImage();
        editor.state().select(ChequeFieldId::amount);
        editor.refresh();
        editor.resize(1400, 820);
        shot(editor, s("cheque_editor") + sfx);
        QStringList rows;
        // Faults are gathered over all the items and compared with an empty list, so a failure
        // prints each of them at once.
        for (const ChequeFieldId id : ChequeFieldIds::all)
            rows += legibilityFaults(
                editor.findChild<QPushButton*>(s("chequeItem_") + ChequeFieldIds::storageKey(id)));
        EXPECT_EQ(rows, QStringList()) << sfx.toStdString();

        QWidget context;
        context.resize(500, 400);
        context.show();
        auto task =
            showChequePrintDialog(&context, PreferenceStore::instance(), s("ACC_HDFC"), kChequeCo,
                                  QDate(2025, 4, 5), s("Ramesh Traders"), 117490);
        QDialog* d = waitFor([] { return visibleDialog<QDialog>("chequePrintDialog"); });
        ASSERT_TRUE(d);
        shot(*d, s("cheque_print_dialog") + sfx);
        auto* cancel = d->findChild<QPushButton*>(s("chequeCancel"));
        auto* print = d->findChild<QPushButton*>(s("chequePrint"));
        // Both positions are mapped to the dialog, since the buttons' own coordinates count from
        // their direct parent.
        EXPECT_LT(cancel->mapTo(d, QPoint()).x(), print->mapTo(d, QPoint()).x())
            << sfx.toStdString();
        EXPECT_EQ(legibilityFaults(d), QStringList()) << sfx.toStdString();
        d->reject();
        // The task has to end before context goes out of scope and before the next language opens
        // a dialog of the same name.
        QCoro::waitFor(std::move(task));
    }
    // The language is shared by the whole process, so it is put back for the tests that follow.
    appLanguageNotifier().setValue(AppLanguage::english);
    // Both test prints as PDF pages, for pdftoppm.
    ChequeFormat hdfc = ChequePresets::formatFor(s("HDFC Bank"));
    hdfc.imagePath = scanPath;
    ChequeFormat landscape = ChequePresets::formatFor(s("Indian Bank"));
    landscape.landscape = true;
    landscape.topMargin = 20;
    landscape.leftMargin = 10;
    // The folder exists by now, as shot() made it for the pictures above.
    const QString dir = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
    for (const auto& [format, name] :
         {std::pair{hdfc, s("cheque_test_print_hdfc.pdf")},
          std::pair{landscape, s("cheque_test_print_landscape.pdf")}}) {
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Built as a test print, so the PDF shows the frames of the items as well as their texts.
        f.write(
            ChequePdf::build(format, ChequePrintData::sample(s("Orvanta Traders")), true).bytes);
    }
}

}  // namespace
