// The credit and debit note screens in the program's real window: the keys of a new, a filled and
// a viewed note, the lines the grid and the state hold, copy and paste, the reprint, the page's
// looks, and a sale return entered by keys from the party to the cancel.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/open_dialog.h"
#include "fakes/pdf_tool.h"
#include "fakes/pictures_only.h"
#include "fakes/qstring_print.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/app_test_fixture.h"
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/add_item_screen.h"
#include "screens/security/company_security_service.h"
#include "services/cloud/drive_sync_service.h"
#include "services/fy/financial_year_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"
#include "vouchers/common/grids/desktop_item_grid.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "vouchers/notes/credit_note_screen.h"
#include "vouchers/notes/debit_note_screen.h"
#include "vouchers/sale/sale_bill_eway_sections.h"
#include "vouchers/sale/sale_bill_state.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;

namespace {

// The arguments come as quantity, rate, GST rate, but the line stores the GST rate before the unit
// and the quantity. Mixing up the two orders still compiles, as all three are doubles.
DesktopItemLine fixedLine(const char* name, double qty, double rate, double gst) {
    return {s(name), s("7318"), gst, s("PCS"), qty, rate, QString(), true};
}

// The fixture seeds one company with two customers, a supplier, two items and three bills, then
// opens it in the program's window. Tests act through keys, through the page's widgets or straight
// on the NoteScreenState, and read the outcome from the page, the database, the recorded print
// calls and the kept PDFs.
class NoteScreens : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher", "print"});
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        // The company comes with a clock set to 20 April 2025, the date of a new note. INV-12 and
        // INV-13 are dated in March and so lie in the financial year before.
        company_ = std::make_unique<DashboardCompany>(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        // Each suffix is joined to the company's id to form the preference key. The GSTIN starts
        // with 03, the state against which a party's own GSTIN decides between CGST with SGST and
        // IGST.
        const std::pair<const char*, const char*> profile[] = {
            {"_gstin", "03AAACO1234A1Z5"}, {"_street", "12 Mall Road"},
            {"_state", "Punjab"},          {"_pincode", "141001"},
            {"_upi_id", "orvanta@upi"},    {"_bank_name", "Punjab Bank"},
            {"_account_no", "001234"},     {"_ifsc_code", "PUNB0001234"},
        };
        for (const auto& [suffix, value] : profile)
            PreferenceStore::instance().setString(id() + s(suffix), s(value));
        // "alp" matches both customers, so a search leaves a choice to make. Alpha is in the
        // company's state 03 and Alps in 07, which gives one customer for each kind of tax.
        ledger("ACC_ALPHA", "Alpha Traders", "GRP_SUNDRY_DEBTORS", "03ABCPA1234A1Z1");
        ledger("ACC_ALPS", "Alps Agencies", "GRP_SUNDRY_DEBTORS", "07ABCPA9999A1Z1");
        ledger("ACC_BETA", "Beta Mills", "GRP_SUNDRY_CREDITORS", "03CCCCB5678B1Z2");
        // The purchase price is one rupee below the selling price, so Bolt costs 99 on a purchase
        // and 100 on a sale, and a price taken from the wrong side shows.
        for (const auto& [name, gst, price] :
             {std::tuple{"Bolt", 18.0, 100.0}, std::tuple{"Nut", 5.0, 5.5}})
            db().execute(s("INSERT INTO items (company_id, item_name, hsn_code, gst_rate, unit, "
                           "selling_price, purchase_price) VALUES (?, ?, '7318', ?, 'PCS', ?, ?)"),
                         {id(), s(name), gst, price, price - 1});
        // The sale most tests return against: 200 and 55 taxable with 36 and 2.75 tax, 293.75 in
        // all. Its id is kept so that a note's link to it can be checked.
        sale12_ = bill("SALE", "ACC_ALPHA", "INV-12", "2025-03-28",
                       {{"Bolt", 2, 100, 18}, {"Nut", 10, 5.5, 5}});
        bill("SALE", "ACC_ALPS", "INV-13", "2025-03-29", {{"Bolt", 1, 100, 18}});
        bill("PURCHASE", "ACC_BETA", "PB-7", "2025-04-02", {{"Bolt", 5, 99, 18}});
        // Kept PDFs go into a temporary folder that is removed with the fixture; TearDown takes
        // the setting back.
        DocumentSaver::setDownloadsFolder(downloads_.path());
        VoucherHotkeys::copied().reset();
        // The window is made last, after the ledgers, items and bills it is going to read.
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(id(), s("Orvanta Traders"));
        isGstApplicableNotifier().setValue(true);
    }
    void TearDown() override {
        // The window with its pages goes first, while the company's database and the services they
        // use are still in place; the rest is undone after it, the base fixture last.
        h_.reset();
        DocumentSaver::setDownloadsFolder(QString());
        company_.reset();
        DriveSyncService::resetForTests();
        AppTestFixture::TearDown();
    }

    QString id() const { return company_->id(); }
    SqliteDatabase& db() { return company_->db(); }
    // Both name columns get the same text, so a party is found in either language. The state is
    // Punjab even for a GSTIN that starts with 07, so the GSTIN is what tells the states apart.
    void ledger(const char* code, const char* name, const char* group, const char* gstin) {
        db().execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code, gstin, state) VALUES (?, ?, ?, ?, ?, ?, 'Punjab')"),
                     {id(), s(code), s(name), s(name), s(group), s(gstin)});
    }
    // The order is quantity, rate, GST rate: {"Nut", 10, 5.5, 5} is ten pieces at 5.50 with 5%
    // GST.
    struct Line {
        const char* name;
        double qty, rate, gst;
    };
    // A bill whose header figures are its lines': the tax as IGST for a party of another state
    // (by its GSTIN), else halved into CGST and SGST.
    qint64 bill(const char* type, const char* party, const char* no, const char* date,
                std::vector<Line> lines, int cancelled = 0) {
        // Amounts are added up in whole paise, each line rounded first, so the header equals the
        // sum of its rounded lines.
        qint64 taxable = 0, tax = 0;
        for (const Line& l : lines) {
            taxable += money::toPaise(l.qty * l.rate);
            tax += money::toPaise(l.qty * l.rate * l.gst / 100);
        }
        // A null GSTIN and a party without a ledger both end as an empty text, which the next step
        // treats as the company's own state.
        const QString gstin = db().scalar(s("SELECT COALESCE(gstin, '') FROM ledgers WHERE "
                                            "company_id = ? AND account_code = ?"),
                                          {id(), s(party)})
                                  .value_or(QVariant())
                                  .toString();
        const QString state = gstin.size() >= 2 ? gstin.left(2) : s("03");
        const bool inter = state != s("03");
        // An odd paisa goes to SGST. The 38.75 tax of INV-12 is 3875 paise, so CGST gets 1937 and
        // SGST the remaining 1938; halving both would lose one.
        const qint64 half = tax / 2;
        db().execute(s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                       "invoice_date, account_code, company_state_code, customer_state_code, "
                       "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                       "grand_total, is_cancelled) VALUES (?, ?, ?, ?, ?, '03', ?, 'B2B', ?, "
                       "?, ?, ?, ?, ?)"),
                     {id(), s(type), s(no), s(date), s(party), state, money::fromPaise(taxable),
                      money::fromPaise(inter ? 0 : half), money::fromPaise(inter ? 0 : tax - half),
                      money::fromPaise(inter ? tax : 0), money::fromPaise(taxable + tax),
                      cancelled});
        // The row inserted last has the highest id, so this is the bill just written.
        const qint64 bill = db().scalar(s("SELECT MAX(id) FROM invoice_master"))->toLongLong();
        // The lines are stored with zero tax amounts; the split exists in the header alone. A test
        // that checks the tax of one line needs a note saved by the screen.
        for (const Line& l : lines)
            db().execute(s("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, "
                           "uqc_code, quantity, rate, gst_rate, discount_amount, cgst_amount, "
                           "sgst_amount, igst_amount) VALUES (?, ?, '7318', 'PCS', ?, ?, ?, 0, 0, "
                           "0, 0)"),
                         {bill, s(l.name), l.qty, l.rate, l.gst});
        return bill;
    }
    // Reads any single integer, not just a COUNT; one test fetches is_cancelled with it. The query
    // must give a row, as the result is dereferenced unchecked.
    qint64 count(const QString& sql) { return db().scalar(sql)->toLongLong(); }
    // Null when another kind of page is on top, so a test can use it to ask which screen a key has
    // opened.
    template <typename T>
    T* top() {
        return dynamic_cast<T*>(h_->topPage());
    }
    // NoteScreen is the common base of the credit and the debit note, so this serves both. The
    // page on top may change with a key, so the pointer is fetched anew where a step opens or
    // closes one.
    NoteScreen* note() { return dynamic_cast<NoteScreen*>(h_->topPage()); }
    QString notice() {
        QWidget* page = h_->topPage();
        return page ? NoticeBar::of(page)->shownText() : QString();
    }
    // The file name carries the last part of the number: OV/CrNote/1001 is kept as
    // CreditNote-1001.pdf.
    QString kept(const char* name = "CreditNote-1001.pdf") const {
        return QDir(downloads_.path()).filePath(s("Orvanta/") + s(name));
    }
    // Starts the save of the page's note dated in the year before the company's active one: the
    // save waits on the question of the financial year, left open (none when it is not asked).
    QDialog* saveHeldOnTheYearQuestion(NoteScreen* n) {
        // With 2025-26 as the active year, 31 March 2025 is the last day of the year before, which
        // is what makes the save ask. answerNo() has to follow, or the save stays pending.
        FinancialYearHelper::bootstrapIfNeeded(db(), id(), 2025);
        n->state().setNoteDate(QDate(2025, 3, 31));
        QTest::mouseClick(n->mainButton(), Qt::LeftButton);
        return openDialogOver(n);
    }
    // "No" to the question: the save ends with the note unsaved, dated again as it was.
    void answerNo(NoteScreen* n, QDialog* asked) {
        // Rejecting the dialog is the "No". The date is put back only once _isSaving has dropped,
        // so it is not changed under a save still running; refresh() then shows what was set
        // directly in the state.
        asked->reject();
        EXPECT_TRUE(HomeShellHarness::waitFor([&] { return !n->state()._isSaving; }));
        n->state().setNoteDate(QDate(2025, 4, 20));
        n->refresh();
        HomeShellHarness::settle();
    }
    // Counts the calls since the fixture started, the print of a save among them. A test that
    // looks at one action compares with the number it read before.
    std::size_t printCalls() const {
        std::size_t n = 0;
        for (const RecordedCall& c : fakes_.calls()) n += c.plugin == "print";
        return n;
    }
    // Whether the notice bar shows the text of `key` or holds it next (a notice waits for the
    // ones posted before it).
    bool shows(const char* key) {
        const QString want = AppStrings::of(s(key));
        // The page is fetched at each poll, because the page on top may change while the notice is
        // awaited.
        const auto held = [&] {
            QWidget* page = h_->topPage();
            return page && (NoticeBar::of(page)->shownText() == want ||
                            NoticeBar::of(page)->pendingTexts().contains(want));
        };
        const bool seen = HomeShellHarness::waitFor(held, 2000);
        // ADD_FAILURE records the failure and lets the test go on, so callers need not look at the
        // result.
        if (!seen) ADD_FAILURE() << "shown: " << notice().toStdString() << ", wanted " << key;
        return seen;
    }
    static QString text(const char* key) { return AppStrings::of(s(key)); }
    // Saves the window's picture and holds the page to what it shows: every text readable.
    static void shoot(QWidget* w, const char* name) {
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        // The picture is of the whole window, while the legibility check that follows covers just
        // the given page.
        w->window()->grab().save(QDir(dir).filePath(s(name)));
        EXPECT_EQ(legibilityFaults(w), QStringList()) << name;
    }

    // Declared before the company and the window, so the log that the fake drive sync was given is
    // destroyed after them.
    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
    QTemporaryDir downloads_;
    qint64 sale12_ = 0;
};

}  // namespace

// A sale return by keys alone: the party and its bill taken from their lists, a quantity
// lowered, the save, then the saved note listed, reprinted, copied, pasted and cancelled.
TEST_F(NoteScreens, ASaleReturnByKeysFromThePartyToTheCancel) {
    // A step is a key, the name of the widget that must have the focus afterwards, and an optional
    // check. A key in inner quotes is typed as text, "Tab*gridQty1" presses Tab until that cell is
    // reached, and an empty key just looks at the page as it stands.
    h_->run({
        {"Ctrl+K", "noteParty", [&] { ASSERT_NE(top<CreditNoteScreen>(), nullptr); }},
        {"\"alp\"", "noteParty",
         [&] {
             EXPECT_TRUE(note()->partyList()->isVisible());
             EXPECT_EQ(note()->partyList()->count(), 2);
         }},
        {"Tab", "notePartyList"},
        {"Return", "noteBillSearch",
         [&] {
             EXPECT_EQ(note()->state().party()._partyAccountCode, s("ACC_ALPHA"));
             EXPECT_FALSE(note()->partyList()->isVisible());
         }},
        {"\"12\"", "noteBillSearch", [&] { EXPECT_EQ(note()->billList()->count(), 1); }},
        {"Tab", "noteBillList"},
        {"Return", "noteReason",
         [&] {
             // Choosing the bill copies its two lines from outside the grid, so the grid is made
             // anew and its name goes from item-grid-0 to item-grid-1. Typing a quantity later
             // must not change that number again.
             EXPECT_EQ(note()->state().lines()._items.size(), 2u);
             EXPECT_EQ(note()->grid()->objectName(), s("item-grid-1"));
             EXPECT_TRUE(note()->linkedPanel()->isVisible());
         }},
        {"Tab*gridQty1", "gridQty1"},
        {"Ctrl+A", "gridQty1"},
        {"\"3\"", "gridQty1"},
        {"Tab", "gridUnit1",
         [&] {
             // Two Bolt are 200.00 and three Nut 16.50. Half the tax is 18.00 plus 0.41, so 18.41
             // for CGST and the same for SGST; 216.50 and 36.82 make 253.32, and a round-off of
             // -0.32 leaves 253.00.
             NoteScreen* n = note();
             EXPECT_EQ(n->taxField(0)->text(), s("18.41"));
             EXPECT_EQ(n->taxField(1)->text(), s("18.41"));
             EXPECT_EQ(n->taxField(2)->text(), s("0.00"));
             EXPECT_EQ(n->taxField(3)->text(), s("-0.32"));
             EXPECT_EQ(n->grandTotalLabel()->text(), s("Rs. 253.00"));
             EXPECT_EQ(n->grid()->objectName(), s("item-grid-1")) << "the grid's own report";
         }},
        {"F2", "dsk_nav_company"},
    });
    // An ASSERT inside a step's lambda leaves that lambda only, and the test would go on. This
    // stops it before at(0) reads a note that may not have been saved.
    ASSERT_FALSE(HasFailure());
    const QVariantMap saved =
        db().query(s("SELECT * FROM invoice_master WHERE voucher_type = 'CREDIT_NOTE'")).at(0);
    // Stored amounts are doubles; turned into paise they can be compared exactly.
    EXPECT_EQ(money::toPaise(saved.value(s("taxable_amount")).toDouble()), 21650);
    EXPECT_EQ(money::toPaise(saved.value(s("cgst_total")).toDouble()), 1841);
    EXPECT_EQ(money::toPaise(saved.value(s("sgst_total")).toDouble()), 1841);
    EXPECT_EQ(money::toPaise(saved.value(s("round_off")).toDouble()), -32);
    EXPECT_EQ(money::toPaise(saved.value(s("grand_total")).toDouble()), 25300);
    EXPECT_EQ(saved.value(s("original_invoice_id")).toLongLong(), sale12_);
    const qint64 noteId = saved.value(s("id")).toLongLong();
    // Half of 5% on 16.50 is 0.4125, stored for the line as 0.41. Rounding per line is what makes
    // the header's 18.41 the sum of its lines.
    EXPECT_NEAR(db().scalar(s("SELECT cgst_amount FROM invoice_item_entries WHERE invoice_id = ? "
                              "AND item_name = 'Nut'"),
                            {noteId})
                    ->toDouble(),
                0.41, 1e-9);
    // The account's entries in the ledger report for 2025-26, narrowed to credit notes. It is read
    // afresh on each call, so the same helper serves again after the cancel.
    const auto rowsOf = [&](const char* account) {
        std::vector<LedgerRow> mine;
        for (const LedgerRow& row : LedgerReportHelper::getLedgerEntries(
                 s(account), id(), s("2025-04-01"), s("2026-03-31")))
            if (row.vType == s("CREDIT_NOTE")) mine.push_back(row);
        return mine;
    };
    ASSERT_EQ(rowsOf("ACC_ALPHA").size(), 1u);
    EXPECT_EQ(money::toPaise(rowsOf("ACC_ALPHA").front().credit), 25300);
    // The customer's credit of 253.00 and this 0.32 together match the 216.50 of goods and 36.82
    // of tax, so the round-off account closes the posting.
    ASSERT_EQ(rowsOf("ACC_ROUND_OFF").size(), 1u);
    EXPECT_EQ(money::toPaise(rowsOf("ACC_ROUND_OFF").front().credit), 32);

    // The saved note: listed, opened, printed again, copied; pasted into a new note.
    db().execute(s("INSERT OR REPLACE INTO companies (id, name) VALUES (?, 'Orvanta Traders')"),
                 {id()});
    // A password is set so that cancelling has to ask for one; "ab" is typed into that question
    // near the end of the next run.
    ASSERT_TRUE(QCoro::waitFor(
        CompanySecurityService::save(*test::processSources().books, id(), s("Ram"), s("ab"),
                                     CompanyCredentials::Saving::firstSetUp)));
    // The new note opened first stays below the pages that follow. Comparing with this pointer
    // shows that Esc and the cancel come back to that very screen and not to another new one.
    NoteScreen* fresh = nullptr;
    std::size_t prints = 0;
    h_->run({
        {"Ctrl+K", "noteParty", [&] { fresh = note(); }},
        {"F5", "voucherListScreen", [&] { EXPECT_NE(top<VoucherListScreen>(), nullptr); }},
        {"Tab*voucherList", "voucherList"},
        {"Down", "voucherList"},
        {"Return", "voucherHotkeys",
         [&] {
             ASSERT_NE(note(), nullptr);
             EXPECT_TRUE(note()->state().isViewMode());
             EXPECT_EQ(note()->state().lines()._items.size(), 2u);
         }},
        {"", "voucherHotkeys",
         [&] {
             // The save printed it: the copy it kept goes, so the reprint must make it again.
             ASSERT_TRUE(HomeShellHarness::waitFor([&] { return QFile::exists(kept()); }));
             ASSERT_TRUE(QFile::remove(kept()));
             // Taken before the reprint starts, so that "prints + 1" below means this one reprint,
             // whatever the save has printed earlier.
             prints = printCalls();
             // The printer answers only when the test says: the reprint stays running.
             fakes_.holdAnswers("print");
         }},
        {"Alt+P", "voucherHotkeys",
         [&] {
             EXPECT_TRUE(HomeShellHarness::waitFor([&] { return printCalls() == prints + 1; }));
             EXPECT_TRUE(note()->state()._isReprinting);
             EXPECT_FALSE(note()->printButton()->isEnabled());
         }},
        // While one runs the keys start none; the printer's answer ends it.
        {"Ctrl+P", "voucherHotkeys",
         [&] {
             // The second key press must not add a print call while the first is unanswered. One
             // held answer is then released, which lets the reprint finish, keep its file and
             // enable the button again.
             EXPECT_EQ(printCalls(), prints + 1);
             EXPECT_EQ(fakes_.answerHeld(), 1u);
             fakes_.fakeAll({"print"});
             EXPECT_TRUE(HomeShellHarness::waitFor([&] { return QFile::exists(kept()); }));
             EXPECT_TRUE(HomeShellHarness::waitFor([&] { return !note()->state()._isReprinting; }));
             EXPECT_TRUE(note()->printButton()->isEnabled());
             QFile file(kept());
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             const QByteArray bytes = file.readAll();
             keepPdfForReview(s("credit_note_reprint"), bytes);
             const PdfTool pdf(bytes);
             EXPECT_EQ(pdf.qpdfCheck(), 0);
             const QString printed = pdf.text();
             // The note number, the date without leading zeros and the bill it corrects must be on
             // the paper; the link is read back from the saved note, not from the form that made
             // it.
             for (const char* want : {"CREDIT NOTE", "OV/CrNote/1001", "20/4/2025",
                                      "Against Sale Bill", "INV-12 / 28/3/2025"})
                 EXPECT_TRUE(printed.contains(s(want))) << want << "\n" << printed.toStdString();
         }},
        {"F12", "voucherHotkeys", [&] { shows("dsk_copy_done"); }},
        {"Esc", "voucherList"},
        {"Esc", "noteParty", [&] { EXPECT_EQ(note(), fresh); }},
        {"Alt+F12", "noteParty",
         [&] {
             // The paste carries the party and the note's own lines: Nut comes with the 3 that
             // were returned, not the 10 of the original sale.
             NoteScreenState& st = note()->state();
             EXPECT_EQ(st.party()._partyAccountCode, s("ACC_ALPHA"));
             ASSERT_EQ(st.lines()._items.size(), 2u);
             EXPECT_EQ(st.lines()._items[1].name, s("Nut"));
             EXPECT_DOUBLE_EQ(st.lines()._items[1].qty, 3);
             shows("dsk_paste_done");
         }},
        {"PgUp", "voucherHotkeys", [&] { EXPECT_TRUE(note()->state().isViewMode()); }},
        {"Alt+X", "QLineEdit"},
        {"\"ab\"", "QLineEdit"},
        {"Return", "noteParty", [&] { EXPECT_EQ(note(), fresh); }},
    });
    EXPECT_EQ(count(s("SELECT is_cancelled FROM invoice_master WHERE voucher_type = "
                      "'CREDIT_NOTE'")),
              1);
    // A cancelled note stays in the table with its flag set but no longer counts in the customer's
    // ledger.
    EXPECT_TRUE(rowsOf("ACC_ALPHA").empty());
}

// The party and the bill taken with Enter in their fields: the first match is highlighted as
// the list fills, so Enter takes it at once; Down moves the highlight on first.
TEST_F(NoteScreens, EnterInThePartyOrBillFieldTakesTheHighlightedMatch) {
    // Down and Up move the highlight while the focus stays in the text field. After both, row 0 is
    // highlighted again, so Enter takes Alpha.
    h_->run({
        {"Ctrl+K", "noteParty"},
        {"\"alp\"", "noteParty", [&] { EXPECT_EQ(note()->partyList()->count(), 2); }},
        {"Down", "noteParty", [&] { EXPECT_EQ(note()->partyList()->currentRow(), 1); }},
        {"Up", "noteParty", [&] { EXPECT_EQ(note()->partyList()->currentRow(), 0); }},
        {"Return", "noteBillSearch",
         [&] {
             EXPECT_EQ(note()->state().party()._partyAccountCode, s("ACC_ALPHA"));
             EXPECT_FALSE(note()->partyList()->isVisible());
         }},
        {"\"INV\"", "noteBillSearch", [&] { EXPECT_EQ(note()->billList()->count(), 1); }},
        {"Return", "noteReason",
         [&] {
             EXPECT_EQ(note()->state().originalBill()._originalInvoiceId,
                       std::optional<qint64>(sale12_));
             EXPECT_EQ(note()->state().lines()._items.size(), 2u);
         }},
    });
    // The first note is dropped unsaved, so the second run starts from an empty form. This time
    // Enter follows a single Down and takes the second match, Alps.
    h_->shell()->content()->pop();
    h_->run({
        {"", "dsk_nav_company"},
        {"Ctrl+K", "noteParty"},
        {"\"alp\"", "noteParty"},
        {"Down", "noteParty"},
        {"Return", "noteBillSearch",
         [&] { EXPECT_EQ(note()->state().party()._partyAccountCode, s("ACC_ALPS")); }},
    });
}

// The English interface's captions of both notes, the e-way bill's and the replace question's
// among them, hold no Hindi word; the Hindi interface has them in Hindi.
TEST_F(NoteScreens, TheEnglishCaptionsHoldNoHindiWord) {
    // The block U+0900 to U+097F is Devanagari. Hindi written in Latin letters would slip past it,
    // so hindiIn() also looks for the word "nahi".
    const QRegularExpression devanagari(s("[\u0900-\u097F]"));
    // Labels, buttons and the placeholders of the text fields, shown or hidden, since findChildren
    // does not look at visibility. Empty texts are dropped.
    const auto captions = [](const QWidget* page) {
        QStringList texts;
        for (const QLabel* l : page->findChildren<QLabel*>()) texts << l->text();
        for (const QAbstractButton* b : page->findChildren<QAbstractButton*>()) texts << b->text();
        for (const QLineEdit* e : page->findChildren<QLineEdit*>()) texts << e->placeholderText();
        texts.removeAll(QString());
        return texts;
    };
    const auto hindiIn = [&](const QStringList& texts) {
        QStringList found;
        for (const QString& t : texts)
            if (t.contains(devanagari) || t.contains(s("nahi"))) found << t;
        return found;
    };
    for (const char* key : {"Ctrl+K", "Ctrl+D"}) {
        SCOPED_TRACE(key);
        h_->run({{key, "noteParty"}});
        NoteScreenState& st = note()->state();
        // A line large enough for the debit note's e-way bill section, as the grid reports it.
        st._onGridChanged({fixedLine("Bolt", 400, 150, 18)});
        // The lines were put straight into the state, so the page is told to show them before its
        // captions are read.
        note()->refresh();
        HomeShellHarness::settle(100);
        EXPECT_EQ(hindiIn(captions(note())), QStringList());
        // Guards against an empty pass: if captions() found nothing, the check for Hindi words
        // would succeed without having looked at anything.
        EXPECT_FALSE(captions(note()).filter(s("optional")).isEmpty());
        h_->run({{"\"zzz\"", "noteParty",
                  [&] { EXPECT_TRUE(note()->partyMissingRow()->isVisible()); }}});
        h_->shell()->content()->pop();
        HomeShellHarness::settle(100);
    }
    appLanguageNotifier().setValue(AppLanguage::hindi);
    // Opened after the language was switched, so the page is built in Hindi. The one caption
    // looked for proves that the Hindi text exists and is used.
    h_->run({{"Ctrl+K", "noteParty"}});
    EXPECT_TRUE(captions(note()).contains(QString::fromUtf8("वापसी का कारण (वैकल्पिक)")));
    appLanguageNotifier().setValue(AppLanguage::english);

    // The question before a bill's items replace the lines.
    NoteScreenState& st = note()->state();
    // The task is kept and awaited at the end, because it finishes once the dialog is answered;
    // awaiting it here would block the test that has to give that answer.
    QCoro::Task<bool> asked = st.askReplaceItems();
    QDialog* question = nullptr;
    ASSERT_TRUE(HomeShellHarness::waitFor([&] {
        question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return question != nullptr;
    }));
    QStringList asking = captions(question);
    // The window's title is not a child widget, so captions() does not see it and it is added by
    // hand.
    asking << question->windowTitle();
    EXPECT_EQ(hindiIn(asking), QStringList());
    question->reject();
    // Rejecting the question means that the present lines are kept, so the hook must return false.
    EXPECT_FALSE(QCoro::waitFor(std::move(asked)));
}

// The keys of a new note, without a line and with lines: each works only where the screen
// offers its action.
TEST_F(NoteScreens, TheKeysOfANewNoteFollowItsLines) {
    const qint64 older = bill("CREDIT_NOTE", "ACC_ALPHA", "OV/CrNote/0007", "2025-04-05",
                              {{"Bolt", 1, 100, 18}});
    // Newer than note 0007 but cancelled, so PgUp from a new note has to pass over it and open
    // 0007.
    bill("CREDIT_NOTE", "ACC_ALPHA", "OV/CrNote/0008", "2025-04-06", {{"Bolt", 1, 100, 18}}, 1);
    // A copied sale waits in the slot. It shows two refusals: F12 on an empty note must not
    // overwrite it, and Alt+F12 must not paste it into a note of another type.
    VoucherCopy sale;
    sale.voucherType = s("SALE");
    sale.itemLines = {{s("Bolt"), QString(), 0, s("PCS"), 1, 100, QString(), false}};
    VoucherHotkeys::copied() = sale;
    // The name handed to whichever master screen is open. The fallback text turns a screen that
    // did not open into a readable mismatch.
    const auto initialName = [&]() -> QString {
        if (auto* a = top<AddAccountScreen>()) return a->initialName();
        if (auto* i = top<AddItemScreen>()) return i->initialName();
        return s("(no master)");
    };
    const auto notes = [&] {
        return count(s("SELECT COUNT(*) FROM invoice_master WHERE voucher_type = 'CREDIT_NOTE'"));
    };
    NoteScreen* screen = nullptr;
    h_->run({
        {"Ctrl+K", "noteParty", [&] { screen = note(); }},
        {"F2", "noteParty",
         [&] {
             // F2 on an empty note adds nothing to the two notes seeded above and does not even
             // post a notice, in line with the disabled button.
             EXPECT_EQ(notes(), 2);
             EXPECT_TRUE(screen->state().notices.empty());
             EXPECT_FALSE(screen->mainButton()->isEnabled());
         }},
        {"Alt+P", "noteParty", [&] { EXPECT_EQ(printCalls(), 0u); }},
        {"Ctrl+P", "noteParty", [&] { EXPECT_EQ(printCalls(), 0u); }},
        {"Backspace", "noteParty"},  // the test's Ctrl+P carries the letter as text
        {"\"gupta\"", "noteParty", [&] { EXPECT_TRUE(screen->partyMissingRow()->isVisible()); }},
        {"F3", "nameField", [&] { EXPECT_EQ(initialName(), s("gupta")); }},
        {"Esc", "noteParty"},
        {"Alt+F1", "nameField", [&] { EXPECT_EQ(initialName(), s("gupta")); }},
        {"Esc", "noteParty"},
        {"Ctrl+F1", "nameField"},
        {"Esc", "noteParty"},
        {"Alt+F2", "itemName", [&] { EXPECT_EQ(initialName(), QString()); }},
        {"Esc", "noteParty"},
        {"Ctrl+F2", "itemName", [&] { EXPECT_EQ(initialName(), QString()); }},
        {"Esc", "noteParty"},
        {"Alt+M", "noteParty", [&] { EXPECT_EQ(note(), screen) << "no party chosen"; }},
        {"F12", "noteParty",
         [&] {
             shows("dsk_copy_nothing");
             ASSERT_TRUE(VoucherHotkeys::copied());
             EXPECT_EQ(VoucherHotkeys::copied()->voucherType, s("SALE")) << "the slot is kept";
         }},
        {"Alt+F12", "noteParty",
         [&] {
             shows("dsk_paste_other_type");
             EXPECT_TRUE(screen->state().lines()._items.empty());
         }},
        {"PgDown", "noteParty", [&] { shows("dsk_no_more_vouchers"); }},
        {"Alt+X", "noteParty", [&] { EXPECT_EQ(note(), screen); }},
        {"PgUp", "voucherHotkeys",
         [&] {
             // PgUp lays the viewed note over the new one instead of replacing it, so Esc leads
             // back to what was being entered.
             ASSERT_NE(note(), screen);
             EXPECT_EQ(note()->voucherId(), std::optional<int>(int(older)))
                 << "the newest note not cancelled";
             EXPECT_EQ(h_->depth(), 3) << "on top of the new note";
         }},
        {"Esc", "noteParty",
         [&] {
             // Party and line are set in the state directly, leaving the focus in the party field.
             // From here on the same keys have something to act on.
             NoteScreenState& st = screen->state();
             st._selectParty(st._parties.at(0));
             st._onGridChanged({{s("Bolt"), s("7318"), 18, s("PCS"), 2, 100, QString(), true}});
         }},
        {"Alt+M", "nameField",
         [&] {
             ASSERT_NE(top<AddAccountScreen>(), nullptr);
             // Now that a party is chosen, Alt+M opens its account for changing; earlier in this
             // run, with no party, the same key did nothing.
             EXPECT_EQ(top<AddAccountScreen>()->accountCode(), std::optional<QString>(s("ACC_ALPHA")));
         }},
        {"Esc", "noteParty"},
        {"Ctrl+M", "nameField"},
        {"Esc", "noteParty"},
        {"F3", "nameField"},
        {"Esc", "noteParty"},
        {"F12", "noteParty",
         [&] {
             shows("dsk_copy_done");
             EXPECT_EQ(VoucherHotkeys::copied()->voucherType, s("CREDIT_NOTE"));
             EXPECT_EQ(VoucherHotkeys::copied()->partyCode, s("ACC_ALPHA"));
         }},
        {"Alt+F12", "noteParty", [&] { shows("dsk_paste_done"); }},
        {"", "noteParty",
         [&] {
             // Two presses before the first save has ended make one note.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
             // keyClick delivers the key at once, so the second press arrives before the test has
             // given the first save time to run on. Two seeded notes and one new one make the
             // three counted next.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
         }},
        {"", "dsk_nav_company", [&] { EXPECT_EQ(notes(), 3); }},
    });
}

// A viewed note: only print, copy, the list, its neighbours and the cancel answer; the rest of
// the keys do nothing and nothing of the form takes a key.
TEST_F(NoteScreens, AViewedNoteAnswersOnlyItsOwnKeys) {
    const qint64 first = bill("CREDIT_NOTE", "ACC_ALPHA", "OV/CrNote/0001", "2025-04-05",
                              {{"Bolt", 1, 100, 18}});
    const qint64 second = bill("CREDIT_NOTE", "ACC_ALPHA", "OV/CrNote/0002", "2025-04-10",
                               {{"Nut", 4, 5.5, 5}});
    // The note is opened directly in view mode, as the list would open it, with its neighbour of
    // 10 April as the next one.
    h_->shell()->content()->push(
        new CreditNoteScreen(test::processSources(), id(), s("view"), int(first)));
    // Compared after the keys that open a master on a new note: an unchanged depth means that no
    // page was pushed.
    const int depth = h_->depth();
    h_->run({
        {"", "voucherHotkeys",
         [&] {
             ASSERT_NE(note(), nullptr);
             EXPECT_EQ(note()->state().lines()._items.size(), 1u);
             EXPECT_TRUE(note()->grid()->cell(0, DesktopItemGridState::Cell::item)->isReadOnly());
         }},
        {"F2", "voucherHotkeys"},
        {"F3", "voucherHotkeys", [&] { EXPECT_EQ(h_->depth(), depth); }},
        {"Alt+F1", "voucherHotkeys", [&] { EXPECT_EQ(h_->depth(), depth); }},
        {"Alt+F2", "voucherHotkeys", [&] { EXPECT_EQ(h_->depth(), depth); }},
        {"Ctrl+F2", "voucherHotkeys", [&] { EXPECT_EQ(h_->depth(), depth); }},
        {"Alt+M", "voucherHotkeys", [&] { EXPECT_EQ(h_->depth(), depth); }},
        {"Tab", "voucherHotkeys"},
        {"F12", "voucherHotkeys", [&] { shows("dsk_copy_done"); }},
        {"Alt+F12", "voucherHotkeys",
         [&] {
             // The note has just been copied, so the slot holds a voucher of the right type and
             // the view mode alone has to refuse it. The grid version staying at 1 shows that the
             // lines were not replaced.
             EXPECT_FALSE(NoticeBar::of(h_->topPage())
                              ->pendingTexts()
                              .contains(text("dsk_paste_done")));
             EXPECT_EQ(note()->state().lines()._gridVersion, 1);
         }},
        {"PgDown", "voucherHotkeys",
         [&] {
             // Going to a neighbour swaps the page, so the depth stays the same, and Esc would
             // leave the notes at once instead of walking back through those seen.
             EXPECT_EQ(note()->voucherId(), std::optional<int>(int(second)));
             EXPECT_EQ(h_->depth(), depth) << "a neighbour replaces the viewed note";
         }},
        {"PgDown", "voucherHotkeys", [&] { shows("dsk_no_more_vouchers"); }},
        {"PgUp", "voucherHotkeys",
         [&] { EXPECT_EQ(note()->voucherId(), std::optional<int>(int(first))); }},
        {"F5", "voucherListScreen", [&] { EXPECT_NE(top<VoucherListScreen>(), nullptr); }},
        {"Esc", "voucherHotkeys"},
    });
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM invoice_master WHERE voucher_type = 'CREDIT_NOTE' "
                      "AND is_cancelled = 0")),
              2);

    // Opened for viewing without a note: nothing to cancel.
    h_->shell()->content()->push(
        new CreditNoteScreen(test::processSources(), id(), s("view"), std::nullopt));
    // Depth of the view that has no note. Neither cancel key may open a question over it.
    const int bare = h_->depth();
    h_->run({
        {"", "voucherHotkeys", [&] { EXPECT_FALSE(note()->mainButton()->isEnabled()); }},
        {"Alt+X", "voucherHotkeys", [&] { EXPECT_EQ(h_->depth(), bare); }},
        {"Ctrl+X", "voucherHotkeys", [&] { EXPECT_EQ(h_->depth(), bare); }},
    });
}

namespace {

// The item master as a test answers it: saves under `saveAs` (a new item, or the edited one
// renamed), or closes unsaved when it is empty.
class AnsweringMasters final : public SaleBillMasters {
  public:
    // The database is held by reference and must outlive this object; the company id is an own
    // copy.
    explicit AnsweringMasters(SqliteDatabase& db, QString companyId)
        : db_(db), companyId_(std::move(companyId)) {}
    // Read at the moment an item is opened, so a test can change the outcome between two key
    // presses.
    QString saveAs;
    // One text per opening: "item:", the proposed name, a slash and the item being changed.
    // "item:bolt m8/" is a new item and "item:/Bolt M8" a change of an existing one.
    QStringList opened;

    QCoro::Task<Outcome> openAccount(QString, QString initialName,
                                     std::optional<QString> code) override {
        // The account master answers as closed without saving, whatever `saveAs` holds.
        opened << s("account:") + initialName + code.value_or(QString());
        co_return Outcome{};
    }
    QCoro::Task<Outcome> openItem(QString, QString initialName,
                                  std::optional<QString> itemName) override {
        opened << s("item:") + initialName + QLatin1Char('/') + itemName.value_or(QString());
        if (saveAs.isEmpty()) co_return Outcome{};
        // A given item name means a change, and the row is renamed in place; without one a new
        // item is inserted. The write comes before the answer, so the saved name is already in the
        // table when the grid goes to use it.
        if (itemName)
            db_.execute(s("UPDATE items SET item_name = ? WHERE company_id = ? AND item_name = ?"),
                        {saveAs, companyId_, *itemName});
        else
            db_.execute(s("INSERT INTO items (company_id, item_name, hsn_code, gst_rate, unit, "
                          "selling_price) VALUES (?, ?, '7318', 12, 'PCS', 9)"),
                        {companyId_, saveAs});
        co_return Outcome{true, saveAs};
    }

  private:
    SqliteDatabase& db_;
    QString companyId_;
};

}  // namespace

// The lines the state takes from the grid and from outside it, and when the grid is made anew.
TEST_F(NoteScreens, TheLinesComeFromTheGridAndANewGridOnlyWhenTheyMovedFromOutside) {
    h_->run({{"Ctrl+K", "noteParty"}});
    NoteScreen* n = note();
    ASSERT_NE(n, nullptr);
    NoteScreenState& st = n->state();
    const auto settle = [] { HomeShellHarness::settle(); };

    // The grid's reports keep their grid.
    DesktopItemLine noRate = fixedLine("Nut", 1, 0, 5);
    // This stands for the grid's own report after typing. Two at 100 make 200, and half of 18% on
    // that is the CGST of 18.00.
    st._onGridChanged({fixedLine("Bolt", 2, 100, 18)});
    settle();
    ASSERT_EQ(st.lines()._items.size(), 1u);
    EXPECT_DOUBLE_EQ(st.lines()._items[0].amt, 200);
    EXPECT_EQ(st.lines()._cgstController, s("18.00"));
    // The signature joins name, quantity, rate and unit, but not the GST rate. Lines that differ
    // in their tax rate alone count as the same, which the case of the original bill below relies
    // on.
    EXPECT_EQ(st.lines()._itemsSignature, s("Bolt|2.0|100.0|PCS|"));
    EXPECT_EQ(n->grid()->objectName(), s("item-grid-0"));
    EXPECT_FALSE(n->noItemsLabel()->isVisible());
    EXPECT_TRUE(n->mainButton()->isEnabled());

    isGstApplicableNotifier().setValue(false);
    st._onGridChanged({fixedLine("Bolt", 3, 33.333, 18)});
    settle();
    // With GST off the reported 18% is dropped from the line, so no tax can creep into the bill.
    EXPECT_DOUBLE_EQ(st.lines()._items[0].gstRate, 0);
    // 3 times 33.333 is 99.999 and is kept that way; rounding the line to paise here would make it
    // 100.00.
    EXPECT_DOUBLE_EQ(st.lines()._items[0].amt, 3 * 33.333);
    EXPECT_EQ(money::toMilli(st.lines()._items[0].amt), 99999);
    EXPECT_EQ(n->grid()->objectName(), s("item-grid-0"));
    EXPECT_EQ(n->summaryTitle()->text(), s("Bill Summary"));
    EXPECT_EQ(n->taxableLabel()->text(), s("Sub Total"));
    EXPECT_FALSE(n->taxField(0)->isVisibleTo(n));
    isGstApplicableNotifier().setValue(true);

    // An original bill with the same lines keeps the grid; the lines are the bill's.
    st._onGridChanged({fixedLine("Bolt", 2, 100, 0)});
    // The line before has a GST rate of 0, so the rate read after the bill is chosen shows whether
    // it came from the bill.
    st._selectParty(st._parties.at(0));  // Alpha Traders, whose INV-12 has Bolt and Nut
    const int version = st.lines()._gridVersion;
    // With Nut removed, INV-12 is left with two Bolt at 100, the very line already in the grid.
    // The signatures agree, so the lines are taken over without making a new grid.
    db().execute(s("DELETE FROM invoice_item_entries WHERE invoice_id = ? AND item_name = 'Nut'"),
                 {sale12_});
    st.askReplaceItems = nullptr;  // the question answered yes
    QCoro::waitFor(st._selectOriginalBill(st._partyBills.at(0)));
    settle();
    EXPECT_EQ(st.lines()._gridVersion, version);
    ASSERT_EQ(st.lines()._items.size(), 1u);
    EXPECT_DOUBLE_EQ(st.lines()._items[0].gstRate, 18) << "the bill's rate";

    // A paste makes a new grid, which fills the lines from today's master and reports them.
    db().execute(s("UPDATE items SET gst_rate = 5 WHERE item_name = 'Bolt'"));
    // Reloads the items so that the state knows the 5% just written; the copy below still carries
    // 18%.
    st._loadDbMasterData();
    VoucherCopy copy;
    copy.voucherType = s("CREDIT_NOTE");
    copy.partyCode = s("ACC_NOBODY");
    copy.narration = s("Damaged");
    copy.itemLines = {fixedLine("Bolt", 4, 100, 18), noRate};
    st._pasteVoucher(copy);
    settle();
    // A paste comes from outside, so the version goes up by one and the grid takes the new number
    // as its name.
    EXPECT_EQ(st.lines()._gridVersion, version + 1);
    EXPECT_EQ(n->grid()->objectName(), QStringLiteral("item-grid-%1").arg(version + 1));
    ASSERT_EQ(st.lines()._items.size(), 1u) << "a line without a rate is no line";
    // The pasted line takes the tax rate of today's master, 5%, but keeps the copied quantity and
    // drops Nut, which had no rate.
    EXPECT_DOUBLE_EQ(st.lines()._items[0].gstRate, 5);
    EXPECT_DOUBLE_EQ(st.lines()._items[0].qty, 4);
    EXPECT_EQ(st.party()._partyAccountCode, s("ACC_ALPHA"))
        << "a party not listed keeps the present one";
    EXPECT_EQ(n->reasonField()->toPlainText(), s("Damaged"));
    // The second paste replaces the lines instead of adding to them, so the quantity is 4 and not
    // 8. The version rises again although the lines are the same.
    st._pasteVoucher(copy);
    settle();
    EXPECT_EQ(st.lines()._items.size(), 1u);
    EXPECT_DOUBLE_EQ(st.lines()._items[0].qty, 4) << "twice is once";
    EXPECT_EQ(st.lines()._gridVersion, version + 2);

    // A saved note of twelve lines: a new grid that holds them all.
    std::vector<Line> twelve;
    // The quantities run from 1 to 12, so the text in a row tells which line landed there: row 11
    // must show 12.
    for (int i = 1; i <= 12; ++i) twelve.push_back({"Bolt", double(i), 100, 18});
    const qint64 big = bill("CREDIT_NOTE", "ACC_ALPHA", "OV/CrNote/0003", "2025-04-05", twelve);
    h_->shell()->content()->push(
        new CreditNoteScreen(test::processSources(), id(), s("view"), int(big)));
    settle();
    NoteScreen* view = note();
    ASSERT_NE(view, n);
    EXPECT_EQ(view->state().lines()._items.size(), 12u);
    EXPECT_EQ(view->state().lines()._gridVersion, 1);
    EXPECT_EQ(view->grid()->objectName(), s("item-grid-1"));
    // At least twelve, not exactly, since the grid may hold blank rows beyond its lines.
    EXPECT_GE(view->grid()->state().rowCount(), 12);
    EXPECT_EQ(view->grid()->cell(11, DesktopItemGridState::Cell::quantity)->text(), s("12"));
}

// A second return against a bill copied its 10 Nut although 4 had come back, and said so only
// at the save. The copied lines keep the bill's quantities; the one beyond what is left says so
// beside its quantity as soon as it is copied, and no more once lowered to what is left.
TEST_F(NoteScreens, ACopiedLineBeyondWhatIsLeftShowsItsNoteBesideTheQuantity) {
    // The sale and the first return, each through its own screen's save.
    InvoicePdfGenerator::setSink([](const InvoicePrintRecord&) {});
    RecordingVoucherDialogs dialogs;
    // The sale is made with the state alone, without a page, so the test itself loads the items,
    // the company's profile and the invoice number before it fills in the bill.
    SaleBillScreenState sale(test::processSources(), id(), dialogs);
    QCoro::waitFor(sale._loadDbMasterData());
    sale._loadCompanyProfile();
    sale._loadInvoiceNumber();
    for (const QVariantMap& p : sale._parties)
        if (p.value(s("account_code")).toString() == s("ACC_ALPHA")) sale._selectParty(p);
    sale._onGridChanged({fixedLine("Bolt", 2, 100, 18), fixedLine("Nut", 10, 5.5, 5)});
    QCoro::waitFor(sale._saveInvoiceToDatabase());
    // Among the sales the highest id is the bill just saved. The check against INV-12 makes sure
    // that the save stored a new one.
    const qint64 sold = count(s("SELECT MAX(id) FROM invoice_master WHERE voucher_type = 'SALE'"));
    ASSERT_NE(sold, sale12_);
    // Links a note to that sale the way the page does, first the party and then one of its bills.
    // An ASSERT in it ends only this lambda, so a later check has to catch a failed link.
    const auto pick = [&](NoteScreenState& st) {
        st._selectParty(st._parties.at(0));  // Alpha Traders
        st.askReplaceItems = nullptr;
        for (const QVariantMap& b : st._partyBills)
            if (b.value(s("id")).toLongLong() == sold) QCoro::waitFor(st._selectOriginalBill(b));
        ASSERT_EQ(st.originalBill()._originalInvoiceId, sold);
    };
    {
        // The first return lives in its own block, so its state is gone before the second note is
        // opened.
        NoteScreenState first(test::processSources(), NoteKind::credit, id(), dialogs);
        first.start();
        pick(first);
        // Reporting Nut alone removes the copied Bolt. Of the 10 sold, 4 come back, which leaves 6
        // for the second note to return.
        first._onGridChanged({fixedLine("Nut", 4, 5.5, 5)});  // Bolt removed, 4 typed
        QCoro::waitFor(first._saveNote());
    }
    InvoicePdfGenerator::setSink({});
    // Without a stored first return nothing would have been used up, and the note beside the
    // quantity would have no reason to appear.
    ASSERT_EQ(count(s("SELECT COUNT(*) FROM invoice_master WHERE voucher_type = 'CREDIT_NOTE'")), 1);

    h_->run({{"Ctrl+K", "noteParty"}});
    NoteScreen* n = note();
    ASSERT_NE(n, nullptr);
    pick(n->state());
    HomeShellHarness::settle();
    QLabel* figureNote = n->grid()->figureNote();
    // The copied quantity stays at the bill's 10 although 6 are left; the screen points this out
    // and leaves the correction to the user.
    EXPECT_EQ(n->grid()->cell(1, DesktopItemGridState::Cell::quantity)->text(), s("10"));
    EXPECT_TRUE(figureNote->isVisible());
    EXPECT_EQ(figureNote->text(), s("Nut: the bill has 6 left to return; this note returns 10."));
    // 6 is exactly what is left, so the limit itself is allowed and the note must disappear as
    // soon as the figure is typed.
    h_->run({{"Tab*gridQty1", "gridQty1"},
             {"Ctrl+A", "gridQty1"},
             {"\"6\"", "gridQty1", [&] { EXPECT_FALSE(figureNote->isVisible()); }}});
}

// A debit note's grid report clears the e-way bill's marks, also while the form is locked.
TEST_F(NoteScreens, ADebitNotesGridReportUnlocksIt) {
    h_->run({{"Ctrl+D", "noteParty", [&] { ASSERT_NE(top<DebitNoteScreen>(), nullptr); }}});
    NoteScreenState& st = note()->state();
    // The upload file made for the supplier's note, which locks it.
    for (const QVariantMap& p : st._parties)
        if (p.value(s("account_code")) == s("ACC_BETA")) st._selectParty(p);
    st._onGridChanged({fixedLine("Bolt", 1, 100, 18)});
    QCoro::waitFor(st._showEwayBillJsonDialog());
    // Both marks have to be set first, or their being clear at the end would prove nothing.
    ASSERT_TRUE(st.eway()._ewayJsonGenerated && st.eway()._isInvoiceLocked);
    note()->refresh();
    EXPECT_FALSE(note()->partyField()->isEnabled());
    // The upload file was made for one Bolt and the grid now reports two, so the file no longer
    // matches the note. The mark and the lock go together, and the same grid stays in place.
    st._onGridChanged({fixedLine("Bolt", 2, 100, 18)});
    HomeShellHarness::settle();
    EXPECT_FALSE(st.eway()._ewayJsonGenerated);
    EXPECT_FALSE(st.eway()._isInvoiceLocked);
    EXPECT_EQ(note()->grid()->objectName(), s("item-grid-0"));
    EXPECT_TRUE(note()->partyField()->isEnabled());
}

// Items made and changed from the grid's own keys go into its rows.
TEST_F(NoteScreens, TheGridsMasterKeysPickTheSavedItem) {
    h_->run({{"Ctrl+K", "noteParty"}});
    AnsweringMasters masters(db(), id());
    // From here on the keys reach the test's answers, and no account or item page opens over the
    // note.
    note()->state().masters = &masters;
    const auto itemIn = [&](int row) {
        return note()->grid()->cell(row, DesktopItemGridState::Cell::item)->text();
    };
    h_->run({
        {"Tab*gridItem0", "gridItem0"},
        {"\"bolt m8\"", "gridItem0"},
        {"", "gridItem0", [&] { masters.saveAs = s("Bolt M8"); }},
        {"F3", "gridQty0",
         [&] {
             // The text typed in the cell is proposed as the new item's name, and the name that
             // was saved, "Bolt M8", replaces it in the row.
             EXPECT_EQ(masters.opened, QStringList{s("item:bolt m8/")});
             EXPECT_EQ(itemIn(0), s("Bolt M8"));
             masters.saveAs = s("Bolt M10");
         }},
        {"Alt+M", "gridItem0",
         [&] {
             EXPECT_EQ(masters.opened.back(), s("item:/Bolt M8"));
             EXPECT_EQ(itemIn(0), s("Bolt M10"));
             masters.saveAs.clear();
         }},
        {"Alt+F2", "gridItem0",
         [&] {
             // Alt+F2 asks for a new item without a proposed name even though the row holds one.
             // Nothing is saved this time, so the row keeps its item.
             EXPECT_EQ(masters.opened.back(), s("item:/"));
             EXPECT_EQ(itemIn(0), s("Bolt M10")) << "closed unsaved: the row stays";
         }},
    });
}

// What the page shows in each of its looks, and which parts of it still react.
TEST_F(NoteScreens, ThePageShowsEachLookAndLocksTheFormArea) {
    h_->run({{"Ctrl+K", "noteParty"}});
    NoteScreen* n = note();
    NoteScreenState& st = n->state();
    EXPECT_FALSE(n->mainButton()->isEnabled());
    EXPECT_TRUE(n->noItemsLabel()->isVisible());
    // In a button's text "&&" stands for one visible ampersand, as a single one would mark a
    // shortcut letter.
    EXPECT_EQ(n->mainButton()->text(), s("SAVE && PRINT CREDIT NOTE"));
    EXPECT_EQ(n->titleLabel()->text(), text("cn_title"));
    EXPECT_EQ(n->headerNumber()->text(), s("OV/CrNote/1001"));
    // Until a party is chosen there are no bills to search, so the prompt stands in place of the
    // search field.
    EXPECT_TRUE(n->linkPrompt()->isVisible());
    EXPECT_FALSE(n->billSearchField()->isVisible());

    // The date picker: from 1 January 2020 to five years after today.
    QTest::mouseClick(n->dateButton(), Qt::LeftButton);
    QCalendarWidget* calendar = nullptr;
    // The calendar sits in a window of its own, not below the page, so it is looked for among the
    // top-level widgets until it is visible.
    ASSERT_TRUE(HomeShellHarness::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = w->findChild<QCalendarWidget*>(s("noteCalendar"))) calendar = c;
        return calendar != nullptr && calendar->isVisible();
    }));
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1)) << "31 December 2019 is not offered";
    EXPECT_EQ(calendar->maximumDate(), QDate(2030, 4, 20)) << "nor 21 April 2030";
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 4, 20));
    calendar->window()->close();
    HomeShellHarness::settle();

    // "alp": both parties listed with their GSTINs, a click chooses one.
    QTest::keyClicks(n->partyField(), s("alp"));
    HomeShellHarness::settle();
    ASSERT_TRUE(n->partyList()->isVisible());
    EXPECT_LE(n->partyList()->height(), 130);
    ASSERT_EQ(n->partyList()->count(), 2);
    EXPECT_EQ(n->partyList()->item(1)->text(), s("Alps Agencies\n07ABCPA9999A1Z1"));
    QListWidget* list = n->partyList();
    // The list takes its clicks on its viewport, and visualItemRect is given in that widget's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    HomeShellHarness::settle();
    EXPECT_EQ(st.party()._partyAccountCode, s("ACC_ALPS"));
    // Alps' GSTIN starts with 07, not 03, so the note is between states: the bill chosen next
    // shows the IGST field and hides the CGST one.
    EXPECT_FALSE(st.lines()._isIntraState);
    EXPECT_TRUE(n->partyGstinLabel()->isVisible());
    EXPECT_TRUE(n->billSearchField()->isVisible());
    QTest::keyClicks(n->billSearchField(), s("13"));
    HomeShellHarness::settle();
    ASSERT_EQ(n->billList()->count(), 1);
    EXPECT_EQ(n->billList()->item(0)->text(), s("INV-13\n2025-03-29 | ₹118"));
    QTest::mouseClick(n->billList()->viewport(), Qt::LeftButton, {},
                      n->billList()->visualItemRect(n->billList()->item(0)).center());
    HomeShellHarness::settle();
    EXPECT_TRUE(n->linkedPanel()->isVisible());
    EXPECT_FALSE(n->billSearchField()->isVisible());
    EXPECT_TRUE(n->taxField(2)->isVisible()) << "IGST for another state";
    EXPECT_FALSE(n->taxField(0)->isVisible());
    // One Bolt at 100 with 18% IGST makes 118.00, which needs no round-off.
    EXPECT_EQ(n->grandTotalLabel()->text(), s("Rs. 118.00"));

    // Saving: the cover lies over the body, not over the title or the bottom bar.
    QDialog* asked = saveHeldOnTheYearQuestion(n);
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(st._isSaving);
    EXPECT_TRUE(n->busyLayer()->isVisible());
    // Mapped to the page's coordinates, since the cover, the title and the total may have
    // different parents and their own positions could not be compared.
    const QRect cover(n->busyLayer()->mapTo(n, QPoint()), n->busyLayer()->size());
    EXPECT_GT(cover.top(), n->titleLabel()->mapTo(n, QPoint()).y());
    EXPECT_LT(cover.bottom(), n->grandTotalLabel()->mapTo(n, QPoint()).y());
    EXPECT_FALSE(n->mainButton()->isEnabled());
    answerNo(n, asked);
    EXPECT_FALSE(n->busyLayer()->isVisible());
    EXPECT_TRUE(n->mainButton()->isEnabled());

    n->partyField()->clear();
    // No party matches "zzz", so the row that offers to add one takes the place of the list.
    QTest::keyClicks(n->partyField(), s("zzz"));
    HomeShellHarness::settle();
    EXPECT_TRUE(n->partyMissingRow()->isVisible());
    EXPECT_TRUE(n->partyAddButton()->isVisible());
    EXPECT_FALSE(n->partyList()->isVisible());

    // A note no longer in the books (the list was opened before another window restored older
    // books) shows no number.
    h_->shell()->content()->push(
        new CreditNoteScreen(test::processSources(), id(), s("view"), 999999));
    HomeShellHarness::settle();
    ASSERT_NE(note(), n);
    EXPECT_EQ(note()->headerNumber()->text(), s("..."));
}

TEST_F(NoteScreens, ADebitNoteShowsItsEwayBillAndLocksAllButItsNumber) {
    // A supplier in state 07. The e-way bill section is offered here for a single Bolt at 90, so
    // it is the other state that brings it up and not the amount.
    ledger("ACC_GAMMA", "Gamma Steels", "GRP_SUNDRY_CREDITORS", "07GGGGG1234G1Z1");
    const qint64 purchase = bill("PURCHASE", "ACC_GAMMA", "PB-9", "2025-04-03", {{"Bolt", 1, 90, 18}});
    h_->run({{"Ctrl+D", "noteParty"}});
    NoteScreen* n = note();
    NoteScreenState& st = n->state();
    EXPECT_EQ(n->mainButton()->text(), s("SAVE && PRINT DEBIT NOTE"));
    // Neither party nor lines are there yet, so a new debit note starts without the section.
    EXPECT_FALSE(n->ewaySection()->isVisible());
    for (const QVariantMap& p : st._parties)
        if (p.value(s("account_code")) == s("ACC_GAMMA")) st._selectParty(p);
    st._onGridChanged({fixedLine("Bolt", 1, 90, 18)});
    HomeShellHarness::settle();
    ASSERT_TRUE(n->ewaySection()->isVisible()) << "another state: offered at any amount";
    EXPECT_TRUE(n->ewayNumberSection()->isVisible());
    EXPECT_FALSE(n->lockBanner()->isVisible());
    EXPECT_FALSE(n->ewayNumberSection()->updateButton()->isVisible());

    QTest::mouseClick(n->ewaySection()->generateButton(), Qt::LeftButton);
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return st.eway()._isInvoiceLocked; }));
    HomeShellHarness::settle();
    EXPECT_TRUE(n->lockBanner()->isVisible());
    // Each of these would change what the generated file says, so all are disabled. Unlocking, the
    // number with its date, and saving are left usable, since the number is entered after the file
    // was made.
    for (QWidget* w : std::initializer_list<QWidget*>{n->partyField(), n->dateButton(),
                                                      n->reasonField(), n->taxField(2),
                                                      n->ewaySection()->transporterField()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(n->grid()->cell(0, DesktopItemGridState::Cell::quantity)->isEnabled());
    EXPECT_TRUE(n->lockBanner()->unlockButton()->isEnabled());
    EXPECT_TRUE(n->ewayNumberSection()->numberField()->isEnabled());
    EXPECT_TRUE(n->ewayNumberSection()->dateBox()->isEnabled());
    EXPECT_TRUE(n->mainButton()->isEnabled());

    // A paste unlocks it.
    VoucherCopy copy;
    // The copy has the same type and party as the note, so it is accepted; the pasted lines make
    // the file outdated, and the lock falls with it.
    copy.voucherType = s("DEBIT_NOTE");
    copy.partyCode = s("ACC_GAMMA");
    copy.itemLines = {fixedLine("Nut", 2, 5, 5)};
    VoucherHotkeys::copied() = copy;
    h_->run({{"Alt+F12", "voucherHotkeys"}});
    EXPECT_FALSE(st.eway()._isInvoiceLocked);
    EXPECT_TRUE(n->partyField()->isEnabled());

    // Viewed: the number, its date and Update still react.
    const qint64 saved = bill("DEBIT_NOTE", "ACC_GAMMA", "OV/DrNote/0001", "2025-04-05",
                              {{"Bolt", 1, 90, 18}});
    // The helper bill() writes no link to an original bill, so it is added here for the linked
    // panel and the reprint. The state 07 keeps the e-way section on the viewed note.
    db().execute(s("UPDATE invoice_master SET customer_state_code = '07', original_invoice_id = ? "
                   "WHERE id = ?"),
                 {purchase, saved});
    h_->shell()->content()->push(
        new DebitNoteScreen(test::processSources(), id(), s("view"), int(saved)));
    HomeShellHarness::settle();
    NoteScreen* v = note();
    ASSERT_TRUE(v->ewaySection()->isVisibleTo(v));
    EXPECT_TRUE(v->viewBanner()->isVisible());
    EXPECT_EQ(v->titleLabel()->text(), text("dnote_view_title"));
    EXPECT_EQ(v->mainButton()->text(), s("CANCEL VOUCHER"));
    EXPECT_TRUE(v->printButton()->isVisible());
    EXPECT_FALSE(v->partyField()->isEnabled());
    EXPECT_FALSE(v->ewaySection()->transporterField()->isEnabled());
    EXPECT_TRUE(v->ewayNumberSection()->numberField()->isEnabled());
    EXPECT_TRUE(v->ewayNumberSection()->updateButton()->isVisible());
    EXPECT_TRUE(v->ewayNumberSection()->updateButton()->isEnabled());
    EXPECT_TRUE(v->linkedPanel()->isVisible());
    EXPECT_FALSE(v->lockBanner()->isVisible());

    // Its reprint: the purchase bill it corrects, no e-way lines (the bank details it hands over
    // are printed on sale bills only).
    QTest::mouseClick(v->printButton(), Qt::LeftButton);
    // Numbered after the stored OV/DrNote/0001. The file appears when the reprint is done, so the
    // test waits for it before reading.
    const QString copyPath = kept("DebitNote-0001.pdf");
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return QFile::exists(copyPath); }));
    QFile file(copyPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PdfTool pdf(file.readAll());
    EXPECT_EQ(pdf.qpdfCheck(), 0);
    const QString printed = pdf.text();
    for (const char* want : {"DEBIT NOTE", "OV/DrNote/0001", "5/4/2025", "Against Purchase Bill",
                             "PB-9"})
        EXPECT_TRUE(printed.contains(s(want))) << want << "\n" << printed.toStdString();
    // The note was stored without an e-way bill, and the paper must not show an empty caption for
    // one.
    EXPECT_FALSE(printed.contains(s("E-Way"), Qt::CaseInsensitive)) << printed.toStdString();
}

// Pictures for a reviewer, at 1100 x 680 and maximised: a new credit note with its party, link
// and lines in English and Hindi, a viewed note, a debit note with its e-way bill and locked,
// and the saving cover.
TEST_F(NoteScreens, Screenshots) {
    ORVANTA_PICTURES_ONLY();
    ledger("ACC_GAMMA", "Gamma Steels", "GRP_SUNDRY_CREDITORS", "07GGGGG1234G1Z1");
    bill("PURCHASE", "ACC_GAMMA", "PB-9", "2025-04-03", {{"Bolt", 1, 90, 18}});
    const qint64 saved = bill("CREDIT_NOTE", "ACC_ALPHA", "OV/CrNote/0001", "2025-04-05",
                              {{"Bolt", 2, 100, 18}, {"Nut", 3, 5.5, 5}});
    // bill() stores neither a link, a round-off nor a narration. These figures are those a save
    // through the screen gives for two Bolt and three Nut: 216.50 and twice 18.41, less 0.32, make
    // 253.
    db().execute(s("UPDATE invoice_master SET original_invoice_id = ?, cgst_total = 18.41, "
                   "sgst_total = 18.41, round_off = -0.32, taxable_amount = 216.5, grand_total "
                   "= 253, narration = 'Damaged in transit' WHERE id = ?"),
                 {sale12_, saved});
    // A width of 0 marks the pass with the window maximised; the last part goes into the file
    // names, so the two passes do not overwrite each other.
    for (const auto& [w, h, suffix] : {std::tuple{1100, 680, "small"}, std::tuple{0, 0, "max"}}) {
        if (w) {
            h_->app().showNormal();
            h_->app().resize(w, h);
        } else {
            h_->app().showMaximized();
        }
        HomeShellHarness::settle(300);
        const auto name = [&](const char* what) {
            return QStringLiteral("note_%1_%2.png").arg(s(what), s(suffix)).toStdString();
        };
        for (const auto& [language, tag] : {std::pair{AppLanguage::english, "credit_new_en"},
                                            std::pair{AppLanguage::hindi, "credit_new_hi"}}) {
            // Set before the page is opened, so the page is built in this language.
            appLanguageNotifier().setValue(language);
            h_->run({{"Ctrl+K", "noteParty"}});
            NoteScreenState& st = note()->state();
            st._selectParty(st._parties.at(0));
            // Without the hook the bill's lines are taken over without a question, which would
            // otherwise wait for an answer here.
            st.askReplaceItems = nullptr;
            QCoro::waitFor(st._selectOriginalBill(st._partyBills.at(0)));
            st._reasonController = s("Damaged in transit");
            note()->refresh();
            HomeShellHarness::settle(200);
            shoot(note(), name(tag).c_str());
            // The saving cover is taken once per size, in English. Answering "No" leaves the note
            // unsaved, so the books are the same for the pictures that follow.
            if (language == AppLanguage::english) {
                QDialog* asked = saveHeldOnTheYearQuestion(note());
                ASSERT_NE(asked, nullptr);
                HomeShellHarness::settle(100);
                shoot(note(), name("credit_saving").c_str());
                answerNo(note(), asked);
            }
            h_->shell()->content()->pop();
            HomeShellHarness::settle(200);
        }
        appLanguageNotifier().setValue(AppLanguage::english);
        h_->shell()->content()->push(
            new CreditNoteScreen(test::processSources(), id(), s("view"), int(saved)));
        HomeShellHarness::settle(300);
        shoot(note(), name("credit_view").c_str());
        h_->shell()->content()->pop();

        h_->run({{"Ctrl+D", "noteParty"}});
        NoteScreenState& st = note()->state();
        for (const QVariantMap& p : st._parties)
            if (p.value(s("account_code")) == s("ACC_GAMMA")) st._selectParty(p);
        // Lines from outside the grid (a pasted note's): the grid is built from them.
        VoucherCopy copy;
        // The copy names no party, and Gamma, chosen just before, is kept.
        copy.voucherType = s("DEBIT_NOTE");
        copy.itemLines = {fixedLine("Bolt", 400, 150, 18)};
        st._pasteVoucher(copy);
        HomeShellHarness::settle();
        st._autoFillRoundOff();
        HomeShellHarness::settle(200);
        // The e-way part lies low on the page, so it is scrolled into view before the picture is
        // taken.
        note()->findChild<QScrollArea*>()->ensureWidgetVisible(note()->ewayNumberSection());
        HomeShellHarness::settle(100);
        shoot(note(), name("debit_eway").c_str());
        QCoro::waitFor(st._showEwayBillJsonDialog());
        // The next picture is meant to show the locked form, so the test stops here if making the
        // file did not lock it.
        ASSERT_TRUE(st.eway()._isInvoiceLocked);
        note()->refresh();
        HomeShellHarness::settle(200);
        shoot(note(), name("debit_locked").c_str());
        h_->shell()->content()->pop();
        HomeShellHarness::settle(200);
    }
}
