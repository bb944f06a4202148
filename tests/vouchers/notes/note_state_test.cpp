// The credit and debit note's state on a company file: the figures after a grid report and as
// typed, the tax kind by the party, the proposed numbers and the numbering settings' check, the
// parties offered and a saved note viewed, the save with its rows, log, counter and print, every
// refusal leaving nothing, the bill series letterhead, the link to the original bill, and the
// debit note's e-way bill.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <array>
#include <map>

#include "documents/voucher_pdf_layout.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/qstring_print.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/reports/ledger_report_helper.h"
#include "services/tax/gst/eway_bill_json_builder.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"
#include "vouchers/common/grids/desktop_item_grid_state.h"
#include "vouchers/notes/note_state.h"
#include "vouchers/purchase/purchase_state.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

using orvanta::test::kCo;

// The arguments run quantity, rate, GST, while the struct is filled by position as name, HSN, GST,
// unit, quantity, rate. A new field in DesktopItemLine must be matched here in the same order, or
// a figure silently lands in the wrong place.
DesktopItemLine noteLine(double qty, double rate, double gst, const char* name = "Bolt",
                         const char* hsn = "7318") {
    return DesktopItemLine{s(name), s(hsn), gst, s("PCS"), qty, rate, QString(), false};
}

// Built from the ORVANTA_SOURCE_DIR environment variable. When that is unset the path starts at
// /tests, so the tests that open a fixture fail at their ASSERT on opening.
QString fixturePath(const char* name) {
    return qEnvironmentVariable("ORVANTA_SOURCE_DIR") + s("/tests/fixtures/eway_bill/") +
           s(name);
}

// Dialogs whose FY question takes a while, as a user's answer does.
class SlowNoteDialogs : public RecordingVoucherDialogs {
  public:
    QCoro::Task<bool> askSwitchFinancialYear(QString dateFy, QString activeFy) override {
        // Recorded before the wait, so a question still pending already counts as asked.
        asked << s("fy:") + dateFy + QLatin1Char('/') + activeFy;
        // The suspension hands control back to the caller of _saveNote() while the first save is
        // still under way, which is what lets a test press save a second time.
        co_await QCoro::sleepFor(30ms);
        co_return switchYear;
    }
};

// Fixture for notes on a temporary company: a customer and a supplier of the company's own state,
// a fixed clock, and sinks that record prints and sync requests in place of the real ones. A test
// adds the bills first and opens the note afterwards, because a note offers only parties that have
// a bill.
class NoteState : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        // 20 April 2025 lies in the financial year 2025-26 and early in a month, so notes dated in
        // April are neither in another year nor in a locked month unless a test moves the clock.
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        // The company is selected before the database is fetched, so that db_ is the connection to
        // this company's books.
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        // Runs at the moment a sync is asked for and keeps whether the transaction had already
        // ended. A request sent from inside it would leave the flag false and fail the test that
        // checks it.
        sync_.onRequest = [this](const QString&) { committedAtRequest_ = !db_->inTransaction(); };
        // Print records are collected in printed_ in the order they were sent; tests that key a
        // bill first either clear the list or look at its end.
        InvoicePdfGenerator::setSink(
            [this](const InvoicePrintRecord& r) { printed_.push_back(r); });
        QFile shipped(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                      s("/assets/data/state_master.csv"));
        // A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still runs.
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        // The shipped state list is copied into the test's data folder, so a state name such as
        // Karnataka can be turned into its code (29) as in the real program.
        env_.writeDataFile(s("state_master.csv"), shipped.readAll());
        DocumentSaver::setDownloadsFolder(downloads_.path());
        // The company's GSTIN and those of the two parties below begin with 03, so a note for
        // either is within the state and its tax is split into CGST and SGST.
        profile("03AAACO1234A1Z5");
        ledger("CUST", "Sharma Stores", "GRP_SUNDRY_DEBTORS", "03BBBCP5678B1Z2");
        ledger("SUPP", "Beta Mills", "GRP_SUNDRY_CREDITORS", "03CCCCB5678B1Z2");
    }
    void TearDown() override {
        // db_ is still null when SetUp ended before assigning it.
        if (db_) {
            // The hook goes first: left in place it could fail the queries of the log check on the
            // next line.
            db_->setFailureHook({});
            expectEveryLogRowNamed(*db_);
        }
        DocumentSaver::setDownloadsFolder(QString());
        // The sink captures this fixture, as the sync service writes to its log, so both are taken
        // out before the fixture is destroyed. The clock, the notifiers and the downloads folder
        // are process-wide too and would carry over into the next test.
        InvoicePdfGenerator::setSink({});
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }

    static PreferenceStore& prefs() { return PreferenceStore::instance(); }
    static QString key(const char* name) { return VoucherConfigPrefs::key(kCo, s(name)); }
    // Writes the whole company profile and varies only the GSTIN. The state text stays Punjab even
    // for a GSTIN beginning with 27, so tests that pass one rely on the GSTIN to decide the
    // company's state. A note already open does not see the change until its profile is loaded
    // again.
    void profile(const char* gstin) {
        const std::pair<const char*, const char*> values[] = {
            {"_name", "Orvanta Traders"},    {"_street", "12 Mall Road"},
            {"_area", "Model Town Ludhiana"}, {"_district", "LUDHIANA"},
            {"_state", "Punjab"},             {"_pincode", "141001"},
            {"_gstin", gstin},                {"_pan", "AAACO1234A"},
            {"_upi_id", "orvanta@upi"},       {"_bank_name", "Punjab Bank"},
            {"_account_no", "001234"},        {"_ifsc_code", "PUNB0001234"},
            {"_branch_address", "Mall Road"}, {"_logo_path", "/logos/own.png"},
            {"_bill_terms", "Goods once sold\n\n  E&OE  \n"},
        };
        for (const auto& [suffix, value] : values) prefs().setString(kCo + s(suffix), s(value));
    }
    // GSTIN, state, city and pincode are stored as empty strings, not NULL, when left out. Address
    // and PAN are the same for every ledger made here, which is why a printed address in these
    // tests begins with Ghumar Mandi.
    void ledger(const char* code, const char* name, const char* group, const char* gstin,
                const char* state = "", const char* city = "", const char* pin = "") {
        db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                       "group_code, gstin, state, city, pincode, address, pan_no) VALUES (?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, 'Ghumar Mandi', 'ABCDE1234F')"),
                     {kCo, s(code), s(name), s(name), s(group), s(gstin), s(state), s(city),
                      s(pin)});
    }
    // A bill of the party with one line per (qty, rate, gst, unit); returns its id.
    qint64 bill(const char* type, const char* party, const char* no, const char* date,
                double grand, std::vector<std::tuple<double, double, double, QVariant>> lines = {},
                int cancelled = 0, const QString& companySnapshot = QString()) {
        // The header's taxable value and taxes are zero whatever the lines say, and both state
        // codes are 03 whatever the party is. That is enough to get a party offered; a bill that a
        // saved note is to be linked to needs real figures, as soldBill() or an UPDATE gives.
        db_->execute(s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                       "invoice_date, account_code, company_state_code, customer_state_code, "
                       "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                       "grand_total, is_cancelled, company_snapshot_json) VALUES (?, ?, ?, ?, ?, "
                       "'03', '03', 'B2B', 0, 0, 0, 0, ?, ?, ?)"),
                     {kCo, s(type), s(no), s(date), s(party), grand, cancelled,
                      companySnapshot.isEmpty() ? QVariant() : QVariant(companySnapshot)});
        // Rows are inserted one at a time and ids grow, so the highest id is the header just
        // written.
        const qint64 id = db_->scalar(s("SELECT MAX(id) FROM invoice_master"))->toLongLong();
        int n = 0;
        for (const auto& [qty, rate, gst, unit] : lines)
            db_->execute(s("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, "
                           "uqc_code, quantity, rate, gst_rate, discount_amount, cgst_amount, "
                           "sgst_amount, igst_amount) VALUES (?, ?, '7318', ?, ?, ?, ?, 0, 0, 0, "
                           "0)"),
                         {id, QString(s("Line ") + QString::number(++n)), unit, qty, rate, gst});
        return id;
    }
    // A bill of the party within the state (CGST and SGST) whose header figures are its
    // lines': taxable quantity x rate, each tax half of rate % of it, to the paisa.
    struct Sold {
        const char* item;
        double qty, rate, gst;
    };
    // Worked example: 25 at 41.5 with 18 % is taxable 1,037.50, half the tax is 93.375, stored as
    // 93.38 twice, and the grand total is 1,224.26. There is no rounding to whole rupees here,
    // unlike a bill keyed on the sale screen.
    qint64 soldBill(const char* type, const char* party, const char* no,
                    std::vector<Sold> lines, int cancelled = 0) {
        // Both sums run unrounded over the lines and are rounded once at the end, so the header
        // can differ by a paisa from the sum of lines rounded singly.
        double taxable = 0, half = 0;
        for (const Sold& l : lines) {
            taxable += l.qty * l.rate;
            half += l.qty * l.rate * l.gst / 200;
        }
        const double tax = money::round(half);
        db_->execute(s("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                       "invoice_date, account_code, company_state_code, customer_state_code, "
                       "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                       "grand_total, is_cancelled) VALUES (?, ?, ?, '2025-04-02', ?, '03', '03', "
                       "'B2B', ?, ?, ?, 0, ?, ?)"),
                     {kCo, s(type), s(no), s(party), money::round(taxable), tax, tax,
                      money::round(taxable) + 2 * tax, cancelled});
        const qint64 id = db_->scalar(s("SELECT MAX(id) FROM invoice_master"))->toLongLong();
        for (const Sold& l : lines)
            db_->execute(s("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, "
                           "uqc_code, quantity, rate, gst_rate, discount_amount, cgst_amount, "
                           "sgst_amount, igst_amount) VALUES (?, ?, '7318', 'PCS', ?, ?, ?, 0, 0, "
                           "0, 0)"),
                         {id, s(l.item), l.qty, l.rate, l.gst});
        return id;
    }
    // A sale to Sharma Stores or a purchase from Beta Mills as a user keys it on its own
    // screen: the party picked from its list, the lines into the grid, the proposals as they
    // stand, F2. Returns the bill's id, 0 when it was not saved.
    qint64 keyedSale(std::vector<DesktopItemLine> lines) {
        SaleBillScreenState st(test::processSources(), kCo, dialogs_);
        // Awaited because the party list searched below is filled by it; on the purchase screen
        // the same load is a plain call.
        QCoro::waitFor(st._loadDbMasterData());
        st._loadCompanyProfile();
        st._loadInvoiceNumber();
        st.setInvoiceDate(QDate(2025, 4, 5));
        // The party is taken from the screen's own list, so one that the screen does not offer
        // stays unchosen.
        for (const QVariantMap& p : st._parties)
            if (p.value(s("account_code")).toString() == s("CUST")) st._selectParty(p);
        st._onGridChanged(lines);
        QCoro::waitFor(st._saveInvoiceToDatabase());
        return lastOf("SALE");
    }
    // The supplier's bill number has to be given by the caller, unlike a sale's number, which the
    // screen proposes. Callers that key several purchases pass a different number for each.
    qint64 keyedPurchase(const QString& supplierBillNo, std::vector<DesktopItemLine> lines) {
        PurchaseScreenState st(test::processSources(), kCo, dialogs_);
        st._loadCompanyProfile();
        st._loadDbMasterData();
        st._loadInternalNumber();
        st.setInvoiceDate(QDate(2025, 4, 5));
        st._supplierBillNoController = supplierBillNo;
        for (const QVariantMap& p : st._parties)
            if (p.value(s("account_code")).toString() == s("SUPP")) st._selectParty(p);
        st._onGridChanged(lines);
        QCoro::waitFor(st._savePurchaseVoucher());
        return lastOf("PURCHASE");
    }
    // The highest id among the vouchers of one type, cancelled ones included. COALESCE turns the
    // NULL of an empty set into 0, which the callers compare with.
    qint64 lastOf(const char* type) {
        return db_->scalar(s("SELECT COALESCE(MAX(id), 0) FROM invoice_master WHERE "
                             "voucher_type = ?"),
                           {s(type)})
            ->toLongLong();
    }
    // A new note with the bill's party picked from the list and the bill from its bills: the
    // bill's lines copied.
    std::unique_ptr<NoteScreenState> against(NoteKind kind, qint64 billId) {
        auto st = note(kind);
        // Choosing the party fills _partyBills, which link() searches, so it has to come first. A
        // debit note goes to the supplier and a credit note to the customer, so the bill must
        // belong to that one.
        st->_selectParty(partyOf(*st, kind == NoteKind::debit ? "SUPP" : "CUST"));
        link(*st, billId);
        return st;
    }
    // The bill picked from the chosen party's bills.
    static void link(NoteScreenState& st, qint64 billId) {
        // A bill that is not among the party's bills is simply not selected, and the expectation
        // below reports it. The same happens when the screen refuses the link, for instance for a
        // cancelled bill.
        for (const QVariantMap& b : st._partyBills)
            if (b.value(s("id")).toLongLong() == billId)
                QCoro::waitFor(st._selectOriginalBill(b));
        EXPECT_EQ(st.originalBill()._originalInvoiceId, billId);
    }
    // Each line's quantity typed over in the grid, which reports its lines.
    static void typeQuantity(NoteScreenState& st, double qty) {
        // Works on a copy and hands the whole set back through _onGridChanged(), the way the grid
        // reports an edit, so taxes and round-off are proposed again. Setting the quantity on the
        // state alone would leave the old figures.
        std::vector<DesktopItemLine> lines = st.gridLines();
        for (DesktopItemLine& l : lines) l.quantity = qty;
        st._onGridChanged(lines);
    }
    // The note against `billId` returning `qty` of each of its lines, saved with F2.
    std::unique_ptr<NoteScreenState> returned(NoteKind kind, qint64 billId, double qty) {
        // Does not check that the save succeeded; callers compare the stored notes or their count,
        // and use the returned state to show the notices when one is missing.
        auto st = against(kind, billId);
        typeQuantity(*st, qty);
        QCoro::waitFor(st->_saveNote());
        return st;
    }
    // A header's stored figures in whole paise: taxable, CGST, SGST, IGST, grand total.
    using Figures = std::array<qint64, 5>;
    // Adds up the headers that match, in whole paise, so the sum of several notes can be compared
    // exactly with one bill. No matching row gives five zeros. The condition is pasted into the
    // SQL, so it must be a literal of the test with its values in args.
    Figures figuresOf(const QString& where, const QVariantList& args) {
        Figures sum{};
        for (const QVariantMap& row :
             db_->query(s("SELECT taxable_amount, cgst_total, sgst_total, igst_total, "
                          "grand_total FROM invoice_master WHERE ") +
                            where,
                        args)) {
            // The order must stay that of Figures: tests read the taxable value as element 0 and
            // the grand total as element 4.
            const char* columns[] = {"taxable_amount", "cgst_total", "sgst_total", "igst_total",
                                     "grand_total"};
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += money::toPaise(row.value(s(columns[i])).toDouble());
        }
        return sum;
    }
    Figures billFigures(qint64 id) { return figuresOf(s("id = ?"), {id}); }
    // Cancelled notes are left out because they give back what they had returned.
    Figures notesFigures(qint64 billId) {
        return figuresOf(s("original_invoice_id = ? AND is_cancelled = 0"), {billId});
    }
    // A customer and a supplier of Delhi besides those of Punjab, each with a bill, so that the
    // notes offer them.
    void otherStateParties() {
        // Must run before the note is opened, as start() loads the parties. The bills carry no
        // real figures, since here they serve only to have the parties offered. Delhi's GSTINs
        // begin with 07 against the company's 03.
        ledger("DLC", "Delhi Mart", "GRP_SUNDRY_DEBTORS", "07DDDDM1234D1Z1", "Delhi");
        ledger("DLS", "Delhi Mills", "GRP_SUNDRY_CREDITORS", "07EEEEM1234E1Z1", "Delhi");
        bill("SALE", "CUST", "PB-1", "2025-04-01", 1);
        bill("PURCHASE", "SUPP", "PBP-1", "2025-04-01", 1);
        bill("SALE", "DLC", "DL-1", "2025-04-01", 1);
        bill("PURCHASE", "DLS", "DLP-1", "2025-04-01", 1);
    }
    // A new note for a party of the company's state, or of Delhi (otherStateParties()).
    std::unique_ptr<NoteScreenState> partyNote(NoteKind kind, bool intra) {
        auto st = note(kind);
        const bool credit = kind == NoteKind::credit;
        st->_selectParty(partyOf(*st, intra ? (credit ? "CUST" : "SUPP") : (credit ? "DLC" : "DLS")));
        // Checked here so that a wrong tax kind shows up as such and not as a row of wrong amounts
        // in the test that follows.
        EXPECT_EQ(st->lines()._isIntraState, intra);
        return st;
    }
    QVariantMap partyOf(const NoteScreenState& st, const char* code) {
        for (const QVariantMap& p : st._parties)
            if (p.value(s("account_code")).toString() == s(code)) return p;
        // Reports a failure without stopping the test; the empty map returned then chooses no
        // ledger, so later expectations usually fail as well and the first message is the one to
        // read.
        ADD_FAILURE() << "no party " << code;
        return {};
    }
    std::unique_ptr<NoteScreenState> note(NoteKind kind, RecordingVoucherDialogs& dialogs) {
        // The state keeps using the dialogs it is given, so they must outlive it. That is why a
        // test with its own dialogs declares them before the note.
        auto st = std::make_unique<NoteScreenState>(test::processSources(), kind, kCo, dialogs);
        // start() brings the proposed number, the letterhead and the party list. Preferences and
        // bills written after it are not in what it loaded.
        st->start();
        return st;
    }
    std::unique_ptr<NoteScreenState> note(NoteKind kind) { return note(kind, dialogs_); }
    // The table name is joined into the SQL and not bound, so pass literals only.
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // Oldest first; tests look at the last one, because linking a bill can add a notice before the
    // save does.
    QStringList noticeTexts(const NoteScreenState& st) const {
        QStringList out;
        for (const NoteNotice& n : st.notices) out << n.text;
        return out;
    }

    // Declared first and therefore destroyed last, after db_ has let go of the database that lives
    // in this environment.
    DbTestEnv env_;
    QTemporaryDir downloads_;
    // Shared with the sync service installed in SetUp, which writes its requests here. It belongs
    // to the fixture so that a test can still read it after the note is gone.
    CountingDriveSync::Log sync_;
    bool committedAtRequest_ = false;
    // Null until SetUp has selected the company.
    std::shared_ptr<SqliteDatabase> db_;
    RecordingVoucherDialogs dialogs_;
    std::vector<InvoicePrintRecord> printed_;
};

}  // namespace

// --- Figures ---------------------------------------------------------------------------------

TEST_F(NoteState, AGridReportProposesPaisaTaxesAndAWholeRupeeGrandTotal) {
    struct Case {
        double amount, gst;
        bool intra;
        const char *cgst, *sgst, *igst, *roundOff;
        qint64 grandPaise;
    };
    // Each half of the tax is rounded to the paisa by itself, a half paisa going up: 5.00 at 5 %
    // gives 0.125 a side, so 0.13 twice, 5.26 in all, and a round-off of -0.26 back to 5.00. For
    // 107.00 it is 2.675, so 2.68 twice, 112.36 and -0.36.
    const Case cases[] = {
        {100.00, 5, false, "0.00", "0.00", "5.00", "0.00", 10500},
        {333.33, 5, true, "8.33", "8.33", "0.00", "0.01", 35000},
        {5.00, 5, true, "0.13", "0.13", "0.00", "-0.26", 500},
        {100.004, 0, true, "0.00", "0.00", "0.00", "0.00", 10000},  // a line of 100.00
        {107.00, 5, true, "2.68", "2.68", "0.00", "-0.36", 11200},
    };
    // Before the loop, since the inter-state cases need the Delhi parties in the list of each note
    // opened there.
    otherStateParties();
    for (const NoteKind kind : {NoteKind::credit, NoteKind::debit})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.amount);
            auto note = partyNote(kind, c.intra);
            NoteScreenState& st = *note;
            st._onGridChanged({noteLine(1, c.amount, c.gst)});
            EXPECT_EQ(st.lines()._cgstController, s(c.cgst));
            EXPECT_EQ(st.lines()._sgstController, s(c.sgst));
            EXPECT_EQ(st.lines()._igstController, s(c.igst));
            EXPECT_EQ(st.lines()._roundOffController, s(c.roundOff));
            // The total is read both as paise and as rupees, because the save and the screen must
            // not disagree by a paisa.
            EXPECT_EQ(st.paiseFigures().grand, c.grandPaise);
            EXPECT_EQ(money::toPaise(st.grandTotal()), c.grandPaise);
        }
    // The purchase bill keeps its unsigned zero.
    NoteScreenState empty(test::processSources(), NoteKind::credit, kCo, dialogs_);
    // This state is used without start() and without a party: an empty grid report must still
    // write a plain zero and not "-0.00".
    empty._onGridChanged({});
    EXPECT_EQ(empty.lines()._roundOffController, s("0.00"));
    EXPECT_EQ(empty.paiseFigures().grand, 0);
}

// A tax typed over the proposal counts when it is a number within range; other text leaves the
// calculated tax in force, so a half-typed field does not drop the tax from the total.
TEST_F(NoteState, TypedTaxesCountWhenTheyAreNumbersWithinRange) {
    NoteScreenState st(test::processSources(), NoteKind::credit, kCo, dialogs_);
    st._onGridChanged({noteLine(1, 333.33, 5)});
    // 333.33 + 10.00 + 8.33 + 0.01 = 351.67. The typed half replaces its 8.33, the other half
    // stays, and the round-off is not proposed again, so the total is no longer a whole rupee.
    st.setFigureText(0, s("10"));
    EXPECT_EQ(st.paiseFigures().grand, 35167);
    EXPECT_EQ(st.lines()._roundOffController, s("0.01"));

    otherStateParties();
    auto interNote = partyNote(NoteKind::debit, false);
    NoteScreenState& inter = *interNote;
    inter._onGridChanged({noteLine(1, 100, 5)});
    // Text that is no number, a number too large to count and an empty field all leave the total
    // at 105.00, that is 100.00 with the calculated IGST of 5.00.
    for (const char* typed : {"abc", "1e17", ""}) {
        inter.setFigureText(2, s(typed));
        EXPECT_EQ(inter.paiseFigures().grand, 10500) << typed;
    }
    // Spaces around the number are ignored and a negative tax is accepted: 100.00 - 5.00 = 95.00.
    inter.setFigureText(2, s(" -5 "));
    EXPECT_EQ(inter.paiseFigures().grand, 9500);
    // Figure 3 is the round-off, and one that is not a number counts as zero.
    inter.setFigureText(3, s("zz"));
    EXPECT_EQ(inter.paiseFigures().roundOff, 0);
}

// --- Tax kind by the party -------------------------------------------------------------------

TEST_F(NoteState, ThePartyDecidesTheTaxKindAndAChangedKindProposesAfresh) {
    // Written before the notes are opened, as they read the company's GSTIN on start. With 27 the
    // company's state differs from that of the fixture's own two parties.
    profile("27AAACO1234A1Z5");
    ledger("KA", "Karnataka Traders", "GRP_SUNDRY_DEBTORS", "29AAAAK1234A1Z1");
    ledger("KAURP", "Bangalore Walk-in", "GRP_SUNDRY_DEBTORS", "", "Karnataka");
    ledger("URP", "Walk-in", "GRP_SUNDRY_DEBTORS", "", "");
    // Without a sale bill these ledgers would not be offered. The party's code serves as the bill
    // number, which keeps the three numbers different.
    for (const char* code : {"KA", "KAURP", "URP"}) bill("SALE", code, code, "2025-04-01", 1);
    struct Case {
        const char* party;
        bool intra;
        const char* customerCode;
    };
    // A GSTIN decides by its first two digits (KA: 29). Without one the state's name is looked up
    // (KAURP: Karnataka, so 29). With neither, the party counts as one of the company's own state
    // (URP: 27, split tax).
    for (const Case& c : {Case{"KA", false, "29"}, Case{"KAURP", false, "29"},
                          Case{"URP", true, "27"}}) {
        SCOPED_TRACE(c.party);
        auto st = note(NoteKind::credit);
        st->_selectParty(partyOf(*st, c.party));
        EXPECT_EQ(st->lines()._isIntraState, c.intra);
        EXPECT_EQ(st->customerStateCode(), s(c.customerCode));
    }
    // An own GSTIN of one character decides nothing: the other state's party's mark stays.
    auto own = note(NoteKind::credit);
    own->_selectParty(partyOf(*own, "KA"));
    ASSERT_FALSE(own->lines()._isIntraState);
    prefs().setString(kCo + s("_gstin"), s("2"));
    // The changed GSTIN is in the preferences but not yet in the open note; loading the profile
    // again brings it in before the next party is chosen.
    own->_loadCompanyProfile();
    own->_selectParty(partyOf(*own, "URP"));
    EXPECT_FALSE(own->lines()._isIntraState);

    // Intra first, then a party of another state: the old split leaves the fields.
    profile("27AAACO1234A1Z5");
    auto st = note(NoteKind::credit);
    st->_selectParty(partyOf(*st, "URP"));
    // 1,000 at 18 % is 90.00 a side within the state. The change to a Karnataka party below must
    // clear both halves and propose 180.00 of IGST without another grid report.
    st->_onGridChanged({noteLine(1, 1000, 18)});
    EXPECT_EQ(st->lines()._cgstController, s("90.00"));
    st->_selectParty(partyOf(*st, "KA"));
    EXPECT_EQ(QStringList({st->lines()._cgstController, st->lines()._sgstController,
                           st->lines()._igstController}),
              QStringList({s("0.00"), s("0.00"), s("180.00")}));
    // The model that is stored is checked as well as the fields, since an old CGST left in it
    // would charge the tax twice.
    const InvoiceModel m = st->invoiceModel({});
    EXPECT_EQ(m.cgstTotal, 0);
    EXPECT_EQ(m.igstTotal, 180);
}

// --- Numbers ---------------------------------------------------------------------------------

TEST_F(NoteState, NumbersAreProposedFromTheNoteSettingsAndTheBooks) {
    // An empty optional means that the preference is absent, which is different from one set to
    // false or to an empty text.
    struct Case {
        NoteKind kind;
        std::optional<bool> automatic;
        std::optional<QString> prefix;
        std::optional<qint64> counter;
        const char* expected;
    };
    // An automatic number is the OV series with the counter padded to three digits, so 7 gives
    // 007. With an own prefix the counter stands unpadded (SR-5). A prefix that is empty or blank
    // falls back to CLD- or DN-, while the trailing space of "RET " is kept. An absent counter
    // starts at 1001.
    const Case cases[] = {
        {NoteKind::credit, {}, {}, {}, "OV/CrNote/1001"},
        {NoteKind::debit, {}, {}, {}, "OV/DrNote/1001"},
        {NoteKind::credit, true, {}, 7, "OV/CrNote/007"},
        {NoteKind::credit, false, s("SR-"), 5, "SR-5"},
        {NoteKind::credit, false, s("   "), {}, "CLD-1001"},
        {NoteKind::debit, false, s(""), {}, "DN-1001"},
        {NoteKind::debit, false, s("RET "), 12, "RET 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Preferences outlive the single case, so the settings of both kinds are cleared before
        // the next one is written.
        for (const char* stem : {"credit_note", "debit_note"})
            for (const char* field : {"_app_generated", "_prefix", "_starting_number"})
                prefs().remove(key(stem) + s(field));
        const QString stem = c.kind == NoteKind::credit ? s("credit_note") : s("debit_note");
        // key("") gives the company's part of the name alone, to which the stem and the field are
        // joined, because the stem is a QString here and key() takes a literal.
        if (c.automatic) prefs().setBool(key("") + stem + s("_app_generated"), *c.automatic);
        if (c.prefix) prefs().setString(key("") + stem + s("_prefix"), *c.prefix);
        if (c.counter) prefs().setInt(key("") + stem + s("_starting_number"), *c.counter);
        EXPECT_EQ(note(c.kind)->_noteNo, s(c.expected));
    }
    // A counter left behind the books (a window closed between the commit and the counter's
    // write) proposes one past the highest note of the series.
    for (const char* stem : {"credit_note", "debit_note"})
        for (const char* field : {"_app_generated", "_prefix", "_starting_number"})
            prefs().remove(key(stem) + s(field));
    // The counter is absent and would propose 1001. The books already hold 1001 and 1004, so the
    // proposals are 1002 and 1005: one past the highest, without filling the gap below 1004.
    bill("CREDIT_NOTE", "CUST", "OV/CrNote/1001", "2025-04-02", 1);
    bill("DEBIT_NOTE", "SUPP", "OV/DrNote/1004", "2025-04-02", 1);
    EXPECT_EQ(note(NoteKind::credit)->_noteNo, s("OV/CrNote/1002"));
    EXPECT_EQ(note(NoteKind::debit)->_noteNo, s("OV/DrNote/1005"));
}

// --- Lists, letterhead and view --------------------------------------------------------------

TEST_F(NoteState, OffersPartiesWithABillOfTheirKindAndTheLetterheadOfTheProfile) {
    // A group made by the user under Sundry Debtors, to show that parties are found through the
    // group above their own and not just by the standard group's code.
    db_->execute(s("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, "
                   "under_group_code, nature) VALUES (?, 'GRP_USER_RETAIL', 'Retail', 'Retail', "
                   "'GRP_SUNDRY_DEBTORS', 'ASSET')"),
                 {kCo});
    ledger("RET", "Retail Corner", "GRP_USER_RETAIL", "");
    ledger("NOSALE", "Never Sold", "GRP_SUNDRY_DEBTORS", "");
    // The one bill of this party is cancelled further down; the party is offered all the same,
    // since a cancelled bill stays listed.
    ledger("GONE", "Cancelled Only", "GRP_SUNDRY_DEBTORS", "");
    bill("SALE", "CUST", "INV-1", "2025-04-01", 10);
    bill("SALE", "RET", "INV-2", "2025-04-01", 10);
    bill("SALE", "GONE", "INV-3", "2025-04-01", 10, {}, 1);
    // A debtor with a purchase bill appears in neither list: it has no sale for a credit note and
    // is not a creditor for a debit note.
    bill("PURCHASE", "NOSALE", "P-1", "2025-04-01", 10);
    bill("PURCHASE", "SUPP", "P-2", "2025-04-01", 10);
    const auto names = [](const NoteScreenState& st) {
        QStringList out;
        for (const QVariantMap& p : st._parties) out << p.value(s("name_en")).toString();
        return out;
    };
    auto credit = note(NoteKind::credit);
    // The names come sorted, not in the order the ledgers or bills were made.
    EXPECT_EQ(names(*credit), QStringList({s("Cancelled Only"), s("Retail Corner"),
                                           s("Sharma Stores")}));
    EXPECT_EQ(names(*note(NoteKind::debit)), QStringList({s("Beta Mills")}));

    // The street stands on the first line, then area, state and pincode on the second. The stored
    // district does not appear as a part of its own; the area here already ends in the town's
    // name.
    EXPECT_EQ(credit->letterhead()._companyAddress,
              s("12 Mall Road\nModel Town Ludhiana, Punjab-141001"));
    // The terms are split at line breaks, trimmed, and the blank line between them is dropped.
    EXPECT_EQ(credit->letterhead()._companyTermsAndConditions,
              QStringList({s("Goods once sold"), s("E&OE")}));
    EXPECT_EQ(credit->letterhead()._companyBankDetails.size(), 4u);  // shown unless switched off
    EXPECT_TRUE(credit->letterhead()._companyMsme.isEmpty());        // hidden unless switched on
    EXPECT_FALSE(credit->_isLoadingProfile);
}

// A saved note is shown from the snapshots it was stored with. The ledger is read only when the
// party snapshot is missing, and an id without a voucher leaves the form empty with loading
// finished.
TEST_F(NoteState, AViewedNoteShowsItsSnapshotsAndAnUnknownIdAnEmptyForm) {
    // A bill with real figures is needed, since the note is saved against it: 200.00 with 18.00
    // and 18.00 of tax, which the note returns in full.
    const qint64 original = soldBill("SALE", "CUST", "INV-12", {{"Bolt", 2, 100, 18}});
    auto st = note(NoteKind::credit);
    st->_selectParty(partyOf(*st, "CUST"));
    st->_reasonController = s("  damaged  ");
    link(*st, original);
    // Reported after the link, because linking copies the bill's lines and a later report replaces
    // them.
    st->_onGridChanged({noteLine(2, 100, 18)});
    EXPECT_EQ(st->originalBill()._originalInvoiceNo, s("INV-12"));
    EXPECT_EQ(st->originalBill()._originalInvoiceDate, s("2025-04-02"));
    QCoro::waitFor(st->_saveNote());
    const qint64 saved = db_->scalar(s("SELECT MAX(id) FROM invoice_master"))->toLongLong();
    // Renaming the ledger after the save makes the two sources differ: the old name can then come
    // only from the snapshot.
    db_->execute(s("UPDATE ledgers SET name_en = 'Sharma & Sons' WHERE account_code = 'CUST'"));

    NoteScreenState view(test::processSources(), NoteKind::credit, kCo, dialogs_, s("view"), saved);
    view.start();
    EXPECT_EQ(view._noteNo, s("OV/CrNote/1001"));
    EXPECT_EQ(view.party()._partyNameController, s("Sharma Stores"));
    EXPECT_EQ(view._reasonController, s("damaged"));
    EXPECT_EQ(view.originalBill()._originalInvoiceNo, s("INV-12"));
    EXPECT_EQ(view.lines()._cgstController, s("18.00"));
    EXPECT_EQ(view.lines()._items.size(), 1u);
    EXPECT_EQ(view.lines()._items.front().amt, 200);
    EXPECT_TRUE(view.lines()._isIntraState);
    EXPECT_FALSE(view._isLoadingVoucher);

    // Without a party snapshot the ledger as it is now.
    db_->execute(s("UPDATE invoice_master SET party_snapshot_json = NULL WHERE id = ?"), {saved});
    NoteScreenState plain(test::processSources(), NoteKind::credit, kCo, dialogs_, s("view"),
                          saved);
    plain.start();
    EXPECT_EQ(plain.party()._partyNameController, s("Sharma & Sons"));

    NoteScreenState missing(test::processSources(), NoteKind::credit, kCo, dialogs_, s("view"),
                            9999);
    // 9999 has no row. The loading flag must still be cleared, or the screen would wait for a
    // voucher that does not come.
    missing.start();
    EXPECT_TRUE(missing._noteNo.isEmpty());
    EXPECT_TRUE(missing.lines()._items.empty());
    EXPECT_FALSE(missing._isLoadingVoucher);
}

// The note's snapshot holds its party as the bill's does, the whole address and the state, so
// that a reprint prints what the first print did, whatever the ledger has become.
TEST_F(NoteState, AReprintPrintsThePartyAsTheFirstPrintDid) {
    // City and pincode are given here, so the printed address has all its parts: address, city,
    // then state and pincode.
    ledger("KAROL", "Karol Traders", "GRP_SUNDRY_DEBTORS", "07BBBCK5678B1Z2", "Delhi", "New Delhi",
           "110005");
    const qint64 original = soldBill("SALE", "KAROL", "OV/Sales/1001", {{"Bolt", 2, 100, 18}});
    auto st = note(NoteKind::credit);
    st->_selectParty(partyOf(*st, "KAROL"));
    for (const QVariantMap& b : st->_partyBills)
        if (b.value(s("id")).toLongLong() == original) {
            // No question is to be asked in this test, so the bill's lines are taken over
            // directly.
            st->askReplaceItems = nullptr;
            QCoro::waitFor(st->_selectOriginalBill(b));
        }
    ASSERT_EQ(st->originalBill()._originalInvoiceId, original);
    st->_onGridChanged({noteLine(2, 100, 18)});
    QCoro::waitFor(st->_saveNote());
    ASSERT_EQ(printed_.size(), 1u);
    const InvoicePrintRecord& first = printed_.front();
    EXPECT_EQ(first.partyAddress, s("Ghumar Mandi, New Delhi, Delhi-110005"));
    EXPECT_EQ(first.partyState, s("Delhi"));
    // Printed dates have no leading zeros: 2025-04-02 becomes 2/4/2025.
    EXPECT_EQ(first.refDocDate, s("2/4/2025"));
    // State, city and address are all changed, so a reprint that reads any of them from the ledger
    // gives a different address or state.
    db_->execute(
        s("UPDATE ledgers SET state = 'Haryana', city = 'Gurugram', address = 'Sohna "
          "Road' WHERE account_code = 'KAROL'"));

    const qint64 saved = db_->scalar(s("SELECT MAX(id) FROM invoice_master"))->toLongLong();
    NoteScreenState view(test::processSources(), NoteKind::credit, kCo, dialogs_, s("view"), saved);
    view.start();
    const InvoicePrintRecord again = view.printRecord();
    // The fields are compared as one list, so a failure shows them side by side. A missing
    // reference becomes "-", which keeps the places aligned and tells it from an empty text.
    const auto party = [](const InvoicePrintRecord& r) {
        return QStringList{r.partyName,
                           r.partyAddress,
                           r.partyState,
                           r.partyGstin,
                           r.partyPhone,
                           r.partyEmail,
                           r.invoiceNo,
                           r.invoiceDate,
                           r.refDocNo.value_or(s("-")),
                           r.refDocDate.value_or(s("-"))};
    };
    EXPECT_EQ(party(again), party(first));
    EXPECT_EQ(again.grandTotal, first.grandTotal);
}

// --- Save ------------------------------------------------------------------------------------

TEST_F(NoteState, ANoteTakingAllItsBillHasLeftPrintsATaxSummaryAddingUpToItsTaxes) {
    // The sale rounds each line's tax to the rupee; the note that returns all of it holds the
    // bill's taxes, above what its lines alone make (1.88 and 0.60 a side).
    const qint64 sale = keyedSale({noteLine(3, 25, 5), noteLine(1, 10.10, 12, "Nut", "7318")});
    ASSERT_NE(sale, 0);
    const Figures billed = billFigures(sale);
    // Anything printed while the sale was keyed is dropped, so the single record expected below is
    // the note's.
    printed_.clear();
    const auto st = against(NoteKind::credit, sale);  // the bill's lines as copied
    QCoro::waitFor(st->_saveNote());
    ASSERT_EQ(printed_.size(), 1u);
    const InvoicePrintRecord& r = printed_.front();
    // Goes through the same dispatch and grouping as the printed page, one group for each GST
    // rate: here 5 % and 12 %.
    const std::vector<VoucherTaxGroup> groups =
        VoucherPdfLayout::taxGroups(InvoicePdfGenerator::dispatch(r));
    ASSERT_EQ(groups.size(), 2u);
    qint64 taxable = 0, cgst = 0, sgst = 0;
    for (const VoucherTaxGroup& g : groups) {
        taxable += money::toPaise(g.taxable);
        cgst += money::toPaise(g.cgst);
        sgst += money::toPaise(g.sgst);
    }
    const Figures note = notesFigures(sale);
    EXPECT_EQ(note, billed);
    // The groups are added in paise and set against the stored header, with the grand total taken
    // from the print record. A summary built from the lines alone would show 1.88 + 0.60 = 2.48 a
    // side and miss what the sale's rounding added.
    EXPECT_EQ((Figures{taxable, cgst, sgst, 0, money::toPaise(r.grandTotal)}),
              (Figures{note[0], note[1], note[2], 0, note[4]}));
    // What the taxes hold beyond the lines stands on the first taxed line, as the returns
    // report it; the other keeps its own.
    EXPECT_EQ(money::toPaise(groups[1].cgst), 60);
}

// The lines make 200.00 and 99.999, counted as 100.00, so 300.00 in all. The tax is 18.00 + 2.50 =
// 20.50 a side and the total 341.00, already a whole rupee, hence no round-off.
TEST_F(NoteState, ASavedCreditNoteStoresPaiseFiguresLineTaxesLogRowsAndPrints) {
    // The bill sold what the note returns.
    const qint64 original =
        soldBill("SALE", "CUST", "INV-12", {{"Bolt", 2, 100, 18}, {"Nut", 3, 33.333, 5}});
    auto st = note(NoteKind::credit);
    bool closed = false;
    st->onClose = [&](bool ok) { closed = ok; };
    st->_selectParty(partyOf(*st, "CUST"));
    // Linking copies the bill's two lines, which the grid report that follows replaces with the
    // same goods.
    link(*st, original);
    st->_onGridChanged({noteLine(2, 100, 18), noteLine(3, 33.333, 5, "Nut", "7318")});
    EXPECT_EQ(st->originalBill()._originalInvoiceNo, s("INV-12"));
    EXPECT_EQ(st->originalBill()._originalInvoiceDate, s("2025-04-02"));
    // Counts the preference writes that wait for the disk. It is taken just before the save, so a
    // waiting write of the counter would show as a difference.
    const qint64 durableBefore = prefs().durableWrites();
    QCoro::waitFor(st->_saveNote());

    EXPECT_TRUE(closed);
    EXPECT_EQ(noticeTexts(*st).back(), s("Sale return saved successfully! ✔️"));
    // The note's commit is the save's one wait for the disk: the counter moves without one.
    EXPECT_EQ(prefs().durableWrites(), durableBefore);
    const auto header =
        db_->query(s("SELECT * FROM invoice_master WHERE voucher_type = 'CREDIT_NOTE'"));
    ASSERT_EQ(header.size(), 1u);
    const QVariantMap& h = header.front();
    EXPECT_EQ(h.value(s("taxable_amount")).toDouble(), 300.00);
    EXPECT_EQ(h.value(s("cgst_total")).toDouble(), 20.50);
    EXPECT_EQ(h.value(s("sgst_total")).toDouble(), 20.50);
    EXPECT_EQ(h.value(s("round_off")).toDouble(), 0.0);
    EXPECT_EQ(h.value(s("grand_total")).toDouble(), 341.00);
    EXPECT_EQ(h.value(s("supply_type")).toString(), s("B2B"));
    EXPECT_EQ(h.value(s("company_state_code")).toString(), s("03"));
    EXPECT_EQ(h.value(s("customer_state_code")).toString(), s("03"));
    EXPECT_EQ(h.value(s("original_invoice_id")).toLongLong(), original);
    // With no reason typed the narration is stored as NULL, not as an empty text; the same holds
    // for the e-way bill number.
    EXPECT_TRUE(h.value(s("narration")).isNull());
    EXPECT_TRUE(h.value(s("eway_bill_no")).isNull());
    const qint64 id = h.value(s("id")).toLongLong();
    const auto nut = db_->query(
        s("SELECT * FROM invoice_item_entries WHERE invoice_id = ? AND item_name = 'Nut'"), {id});
    ASSERT_EQ(nut.size(), 1u);
    EXPECT_EQ(nut.front().value(s("cgst_amount")).toDouble(), 2.50);  // on 99.999 as 100.00
    EXPECT_EQ(nut.front().value(s("igst_amount")).toDouble(), 0.0);

    const auto log = db_->query(s("SELECT operation, batch_id FROM sync_log"));
    // One row for the header and one for each of the two items. They share a batch id, which marks
    // them as one change to be carried over together.
    ASSERT_EQ(log.size(), 3u);
    for (const QVariantMap& row : log) {
        EXPECT_EQ(row.value(s("operation")).toString(), s("INSERT"));
        EXPECT_EQ(row.value(s("batch_id")), log.front().value(s("batch_id")));
    }
    EXPECT_EQ(sync_.requests, QStringList{kCo});
    // The sync was asked for after the commit; a request before it could upload books without the
    // note.
    EXPECT_TRUE(committedAtRequest_);
    // The number 1001 was used, so the counter stands at 1002 for the next note.
    EXPECT_EQ(prefs().getInt(key("credit_note_starting_number")), 1002);

    ASSERT_EQ(printed_.size(), 1u);
    const InvoicePrintRecord& r = printed_.front();
    EXPECT_EQ(r.voucherType, s("CREDIT_NOTE"));
    EXPECT_EQ(r.invoiceDate, s("20/4/2025"));
    EXPECT_EQ(r.refDocLabel, s("Against Sale Bill"));
    EXPECT_EQ(r.refDocNo, s("INV-12"));
    EXPECT_EQ(r.refDocDate, s("2/4/2025"));  // as the note writes its own date
    EXPECT_EQ(r.grandTotal, 341.00);
    // The profile holds bank details, but a credit note is not a demand for payment and prints
    // none.
    EXPECT_TRUE(r.companyBankDetails.empty());

    // The books: the party credited, local sales debited.
    const auto rowsOf = [&](const char* account) {
        // The linked sale posts to the same accounts, so only rows of the credit note's type are
        // kept.
        std::vector<LedgerRow> mine;
        for (const LedgerRow& row : LedgerReportHelper::getLedgerEntries(
                 s(account), kCo, s("2025-04-01"), s("2026-03-31")))
            if (row.vType == s("CREDIT_NOTE")) mine.push_back(row);
        return mine;
    };
    const auto party = rowsOf("CUST");
    ASSERT_EQ(party.size(), 1u);
    EXPECT_EQ(money::toPaise(party.front().credit), 34100);
    const auto sales = rowsOf("ACC_SALES_LOCAL");
    ASSERT_EQ(sales.size(), 1u);
    // The sales account is debited with the taxable value of 300.00 and not with 341.00; the tax
    // belongs to accounts of its own.
    EXPECT_EQ(money::toPaise(sales.front().debit), 30000);
}

// Cases share one sequence: reset the books, open a note that could otherwise be saved, let
// arrange() spoil one thing, press save, then compare everything the save might have touched with
// its state before.
TEST_F(NoteState, EveryRefusalStoresNothingAndKeepsTheCounter) {
    // Outside the lambdas because the failure hook raises it on later statements, after arrange()
    // has returned.
    int itemInserts = 0;
    struct Case {
        const char* what;
        NoteKind kind;
        std::function<void(NoteScreenState&)> arrange;
        QString notice;  // the last notice; empty: none
        QStringList asked = {};
        bool partyChosen = true;
    };
    const QString lockedMonth = AppStrings::of(s("vlock_gstr1_month_locked"));
    // Two cases rest on amounts: 90,000 at 18 % comes to 106,200, above the e-way limit, and 1e17
    // cannot be counted in paise, which must end as a notice and not as a demand for an e-way
    // bill. The cancelled credit note shows that a number stays taken within its own kind.
    const std::vector<Case> cases = {
        {"no party", NoteKind::credit, [](NoteScreenState&) {},
         s("Please choose a customer from the list."), {}, false},
        {"no line", NoteKind::debit, [](NoteScreenState& st) { st._onGridChanged({}); },
         s("Please add at least one item.")},
        {"debit note above its e-way limit without JSON", NoteKind::debit,
         [](NoteScreenState& st) { st._onGridChanged({noteLine(1, 90000, 18)}); },
         s("An E-Way Bill is required for this amount — press \"Generate E-Way Bill JSON\" "
           "first.")},
        {"debit note e-way number of 13 digits", NoteKind::debit,
         [](NoteScreenState& st) { st.eway()._ewayBillNoController = s("1234567890123"); },
         s("E-Way Bill No. must be exactly 12 digits.")},
        {"number of a cancelled credit note", NoteKind::credit,
         [this](NoteScreenState&) {
             bill("CREDIT_NOTE", "CUST", "OV/CrNote/1001", "2025-04-01", 1, {}, 1);
             prefs().setInt(key("credit_note_starting_number"), 1001);
         },
         s("This voucher number already exists — please use another number.")},
        {"failing duplicate lookup", NoteKind::credit,
         [this](NoteScreenState&) {
             // The hook returns an error text to fail a statement and an empty text to let it
             // through. Only the duplicate lookup is hit, so the rest of the setup works normally.
             db_->setFailureHook([](const QString& sql) -> QString {
                 return sql.startsWith(s("SELECT 1 FROM invoice_master")) ? s("database is locked")
                                                                          : QString();
             });
         },
         s("Error while saving: database is locked")},
        {"Change Date",
         NoteKind::credit,
         [this](NoteScreenState&) {
             // The active year becomes 2024-25 while the note is dated in 2025-26, so the save
             // asks; the answer no stops it without a notice.
             FinancialYearHelper::setActiveFY(*db_, kCo, 2024);
             dialogs_.switchYear = false;
         },
         QString(),
         {s("fy:2025-26/2024-25")}},
        {"return month locked", NoteKind::debit,
         [](NoteScreenState& st) {
             // A note of April is locked from 12 May, 00:00 on. The last second of 11 May is tried
             // in the next test and still saves.
             st.setNoteDate(QDate(2025, 4, 5));
             Clock::setFixed(QDateTime(QDate(2025, 5, 12), QTime(0, 0)));
         },
         lockedMonth},
        {"lines beyond any paisa count", NoteKind::debit,
         [](NoteScreenState& st) {
             st._onGridChanged({noteLine(1, 1e17, 0)});
             EXPECT_FALSE(st._isEwayBillRequired());
         },
         s("Error while saving: The amount 1 x 1e+17 is too large to count in paise")},
        {"failure at the second item", NoteKind::credit,
         [&](NoteScreenState&) {
             itemInserts = 0;
             // Lets the header and the first item go in and fails the second, so the counts below
             // prove that the whole transaction was rolled back.
             db_->setFailureHook([&](const QString& sql) -> QString {
                 if (sql.contains(s("INSERT INTO \"invoice_item_entries\"")) && ++itemInserts == 2)
                     return s("disk I/O error");
                 return {};
             });
         },
         s("Error while saving: disk I/O error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The earlier cases leave bills, a cancelled note and a switched active year behind;
        // without this the later ones would be refused for the wrong reason.
        db_->execute(s("DELETE FROM invoice_master"));
        db_->execute(s("DELETE FROM financial_years"));
        // One bill for each party, so that both kinds of note can choose one. They have no lines,
        // which is why the item table is expected to be empty after the save.
        bill("SALE", "CUST", "INV-1", "2025-04-01", 1);
        bill("PURCHASE", "SUPP", "P-1", "2025-04-01", 1);
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        dialogs_.asked.clear();
        printed_.clear();
        const char* counter =
            c.kind == NoteKind::credit ? "credit_note_starting_number" : "debit_note_starting_number";
        prefs().setInt(key(counter), 1001);
        bool closed = false;
        auto st = note(c.kind);
        st->onClose = [&](bool) { closed = true; };
        if (c.partyChosen)
            st->_selectParty(partyOf(*st, c.kind == NoteKind::credit ? "CUST" : "SUPP"));
        // A valid pair of lines for every case; arrange() runs afterwards and may replace it.
        st->_onGridChanged({noteLine(2, 100, 18), noteLine(3, 33.333, 5, "Nut")});
        c.arrange(*st);
        // Counted after arrange(), since one case adds a cancelled note itself.
        const qint64 before = count("invoice_master");
        const qint64 logBefore = count("sync_log");
        QCoro::waitFor(st->_saveNote());
        // Removed before the counting queries, so that the hook cannot fail them.
        db_->setFailureHook({});

        EXPECT_EQ(st->notices.empty() ? QString() : st->notices.back().text, c.notice);
        EXPECT_EQ(dialogs_.asked, c.asked);
        EXPECT_FALSE(st->_isSaving);
        EXPECT_FALSE(closed);
        EXPECT_EQ(count("invoice_master"), before);
        EXPECT_EQ(count("invoice_item_entries"), 0);
        EXPECT_EQ(count("sync_log"), logBefore);
        EXPECT_EQ(prefs().getInt(key(counter)), 1001);
        EXPECT_TRUE(printed_.empty());
        EXPECT_FALSE(db_->inTransaction());
    }
    // Looked at once after the loop: no case may have asked for a sync.
    EXPECT_TRUE(sync_.requests.isEmpty());
}

// The two limits next to the refusals above: the month is still open at 23:59:59 on 11 May, and a
// number is taken only within its own kind of note.
TEST_F(NoteState, TheLastMomentsOfAReturnMonthAndTheOtherKindsNumbersStillSave) {
    // A debit note may take the number of a cancelled credit note.
    bill("PURCHASE", "SUPP", "P-1", "2025-04-01", 1);
    bill("CREDIT_NOTE", "CUST", "OV/DrNote/1001", "2025-04-01", 1, {}, 1);
    Clock::setFixed(QDateTime(QDate(2025, 5, 11), QTime(23, 59, 59)));
    auto st = note(NoteKind::debit);
    st->setNoteDate(QDate(2025, 4, 5));
    st->_selectParty(partyOf(*st, "SUPP"));
    st->_onGridChanged({noteLine(1, 100, 18)});
    // The spaces around the reason are trimmed before it is stored as the narration.
    st->_reasonController = s(" short supply ");
    QCoro::waitFor(st->_saveNote());
    EXPECT_EQ(noticeTexts(*st).back(), s("Purchase return saved successfully! ✔️"));
    const auto row = db_->query(
        s("SELECT invoice_no, invoice_date, narration FROM invoice_master WHERE voucher_type = "
          "'DEBIT_NOTE'"));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row.front().value(s("invoice_no")).toString(), s("OV/DrNote/1001"));
    EXPECT_EQ(row.front().value(s("invoice_date")).toString(), s("2025-04-05"));
    EXPECT_EQ(row.front().value(s("narration")).toString(), s("short supply"));
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_.front().invoiceDate, s("5/4/2025"));
    EXPECT_EQ(printed_.front().refDocLabel, s("Against Purchase Bill"));
    // A note saved without a link still prints the label for the bill, but has no number to go
    // with it.
    EXPECT_FALSE(printed_.front().refDocNo.has_value());
    EXPECT_EQ(printed_.front().companyUpiId, s("orvanta@upi"));
}

// A second press while the first save is waiting for an answer must do nothing: one note, one
// question and one step of the counter.
TEST_F(NoteState, TwoSaveKeysWhileTheFirstWaitsStoreOneNote) {
    bill("SALE", "CUST", "INV-1", "2025-04-01", 1);
    SlowNoteDialogs dialogs;
    dialogs.switchYear = true;
    // An active year other than the note's makes the save stop at the question, which gives the
    // second press its moment.
    FinancialYearHelper::setActiveFY(*db_, kCo, 2024);
    auto st = note(NoteKind::credit, dialogs);
    st->_selectParty(partyOf(*st, "CUST"));
    st->_onGridChanged({noteLine(1, 100, 18)});
    // Not awaited: the task runs on its own until the dialog's wait, and the saving flag is
    // already set when control comes back here.
    QCoro::Task<void> first = st->_saveNote();
    EXPECT_TRUE(st->_isSaving);
    QCoro::waitFor(st->_saveNote());
    // The first task must be finished before the note and the dialogs it uses go out of scope.
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(count("invoice_master"), 2);  // the sale and one note
    EXPECT_EQ(dialogs.asked.count(s("fy:2025-26/2024-25")), 1);
    EXPECT_EQ(prefs().getInt(key("credit_note_starting_number")), 1002);
}

// The brand part of the letterhead (name, address, logo, terms) comes from the bill's snapshot,
// while GSTIN, PAN, UPI and bank stay those of the company.
TEST_F(NoteState, ACreditNoteAgainstASeriesBillCarriesTheSeriesLetterhead) {
    // The snapshot carries a GSTIN unlike the company's on purpose: the check below fails if it is
    // taken over with the brand's details.
    const QString series = s(
        "{\"name\":\"Shree Fabrics\",\"seriesId\":\"SER1\",\"seriesName\":\"Shree Fabrics\","
        "\"brandOf\":\"Orvanta Traders\",\"address\":\"7 Cloth Market\\nAmritsar\","
        "\"phone\":\"9000000001\",\"email\":\"shree@fabrics.in\",\"logoPath\":\"/logos/shree.png\","
        "\"termsAndConditions\":[\"No exchange\"],\"gstin\":\"03ZZZZZ9999Z1Z9\"}");
    const qint64 original = soldBill("SALE", "CUST", "INV-7", {{"Bolt", 1, 100, 18}});
    db_->execute(s("UPDATE invoice_master SET company_snapshot_json = ? WHERE id = ?"),
                 {series, original});
    auto st = note(NoteKind::credit);
    st->_selectParty(partyOf(*st, "CUST"));
    link(*st, original);
    st->_onGridChanged({noteLine(1, 100, 18)});
    QCoro::waitFor(st->_saveNote());
    const Json snap = Json::parse(
        db_->scalar(s("SELECT company_snapshot_json FROM invoice_master WHERE voucher_type = "
                      "'CREDIT_NOTE'"))
            ->toString()
            .toStdString());
    // The keys are compared in the order they were written, not just by presence. A JSON type that
    // sorts its keys would put address first and fail here.
    std::vector<std::string> keys;
    for (const auto& [k, v] : snap.items()) keys.push_back(k);
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5),
              (std::vector<std::string>{"name", "seriesId", "seriesName", "brandOf", "address"}));
    EXPECT_EQ(snap["name"], "Shree Fabrics");
    EXPECT_EQ(snap["seriesId"], "SER1");
    EXPECT_EQ(snap["seriesName"], "Shree Fabrics");
    EXPECT_EQ(snap["brandOf"], "Orvanta Traders");
    EXPECT_EQ(snap["address"], "7 Cloth Market\nAmritsar");
    EXPECT_EQ(snap["logoPath"], "/logos/shree.png");
    EXPECT_EQ(snap["termsAndConditions"], Json::array({"No exchange"}));
    EXPECT_EQ(snap["gstin"], "03AAACO1234A1Z5");
    EXPECT_EQ(snap["pan"], "AAACO1234A");
    EXPECT_EQ(snap["upiId"], "orvanta@upi");
    EXPECT_EQ(snap["bankDetails"]["bank_name"], "Punjab Bank");
    ASSERT_EQ(printed_.size(), 1u);
    EXPECT_EQ(printed_.front().companyBrandOf, s("Orvanta Traders"));

    // A bill without a series brings the company's own letterhead back.
    const qint64 plain = bill("SALE", "CUST", "INV-8", "2025-04-02", 10);
    NoteScreenState again(test::processSources(), NoteKind::credit, kCo, dialogs_);
    again.start();
    again._selectParty(partyOf(again, "CUST"));
    link(again, original);
    // Called directly, as nothing is saved in this part; on the first note it was the save that
    // had to bring the series in.
    again._applyOriginalBillSeries();
    ASSERT_EQ(again.letterhead()._companyName, s("Shree Fabrics"));
    ASSERT_EQ(again.letterhead()._brandOf, s("Orvanta Traders"));
    link(again, plain);
    // Applied again after the change of bill. The brand fields must be reset and not merely left
    // alone, or the earlier series would stay on a note for a plain bill.
    again._applyOriginalBillSeries();
    EXPECT_EQ(again.letterhead()._companyName, s("Orvanta Traders"));
    EXPECT_TRUE(again.letterhead()._brandOf.isEmpty());
}

// --- Link ------------------------------------------------------------------------------------

TEST_F(NoteState, TheOriginalBillIsFoundByNumberAndItsItemsReplaceTheLinesOnlyWhenAskedYes) {
    bill("SALE", "CUST", "INV-3", "2025-04-01", 100);
    // 2 x 250 is 500.00 with 45.00 a side, and 12 x 55.5 is 666.00 with 16.65 a side: taxable
    // 1,166.00, 61.65 twice, total 1,289.30. The first line has an empty unit, which the copy has
    // to fill in.
    const qint64 inv12 = bill("SALE", "CUST", "INV-12", "2025-04-10", 1289.30,
                              {{2, 250, 18, s("")}, {12, 55.5, 5, s("KGS")}});
    // Its header figures are its lines': a copy of all of them proposes what the bill has left.
    db_->execute(s("UPDATE invoice_master SET taxable_amount = 1166, cgst_total = 61.65, "
                   "sgst_total = 61.65 WHERE id = ?"),
                 {inv12});
    bill("SALE", "CUST", "INV-120", "2025-04-10", 10, {}, 1);
    bool answer = false;
    int asked = 0;
    auto st = note(NoteKind::credit);
    // Counts the questions and answers with the current value of answer, so the same note can be
    // told no first and yes later.
    st->askReplaceItems = [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return answer;
    };
    st->_selectParty(partyOf(*st, "CUST"));
    QStringList order;
    for (const QVariantMap& b : st->_partyBills) order << b.value(s("invoice_no")).toString();
    EXPECT_EQ(order, QStringList({s("INV-120"), s("INV-12"), s("INV-3")}));

    // With nothing typed in the search no bill is proposed, even though the party has three.
    EXPECT_TRUE(st->originalBill().billMatches().empty());
    // Found by a part of the number: 12 is in both INV-120 and INV-12 but not in INV-3.
    st->originalBill()._billSearchController = s("12");
    const auto found = st->originalBill().billMatches();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].value(s("invoice_no")).toString(), s("INV-12"));
    // The amount is shown in whole rupees, 1,289.30 as 1289, for recognising the bill and not for
    // calculating.
    EXPECT_EQ(NoteOriginalBill::billSubtitle(found[1]), s("2025-04-10 | ₹1289"));

    // A line already in the grid is what makes the screen ask; the answer no leaves both the line
    // and the missing link as they were.
    st->_onGridChanged({noteLine(1, 10, 0)});
    QCoro::waitFor(st->_selectOriginalBill(found[1]));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(st->originalBill()._originalInvoiceId.has_value());
    EXPECT_EQ(st->lines()._items.size(), 1u);

    answer = true;
    QCoro::waitFor(st->_selectOriginalBill(found[1]));
    EXPECT_EQ(st->originalBill()._originalInvoiceId, inv12);
    ASSERT_EQ(st->lines()._items.size(), 2u);
    // The empty unit of the bill's line becomes PCS on the note.
    EXPECT_EQ(st->lines()._items[0].unit, s("PCS"));
    EXPECT_EQ(st->lines()._items[1].qty, 12);
    EXPECT_EQ(st->lines()._items[1].amt, 12 * 55.5);
    EXPECT_EQ(st->lines()._cgstController, s("61.65"));  // 45 + 16.65
    EXPECT_EQ(noticeTexts(*st).back(),
              s("2 items of the bill copied — remove what is not being returned or reduce its "
                "quantity."));

    // Taking the link away keeps the copied lines, so what the user has already reduced is not
    // lost.
    st->removeOriginalBill();
    EXPECT_FALSE(st->originalBill()._originalInvoiceId.has_value());
    EXPECT_TRUE(st->originalBill()._billSearchController.isEmpty());
    EXPECT_EQ(st->lines()._items.size(), 2u);
}

// A credit note against a sale of 25 Soap once returned 100 and reversed four times the bill's
// tax. A note returns at most what its bill's line sold less what earlier notes (not cancelled)
// returned, and its taxable value and taxes at most what the bill has left; a debit note against
// a purchase the same. Each refusal stores nothing.
TEST_F(NoteState, ANoteReturnsNoMoreThanItsBillHasLeft) {
    for (const NoteKind kind : {NoteKind::credit, NoteKind::debit}) {
        const bool debit = kind == NoteKind::debit;
        SCOPED_TRACE(debit ? "debit note" : "credit note");
        const char* type = debit ? "PURCHASE" : "SALE";
        const char* party = debit ? "SUPP" : "CUST";
        const char* noteType = debit ? "DEBIT_NOTE" : "CREDIT_NOTE";
        // The bill has 25 to return, and 93.38 twice, so 186.76 of tax.
        const qint64 sold = soldBill(type, party, debit ? "P-25" : "S-25", {{"Soap", 25, 41.5, 18}});
        // Counts by kind and includes cancelled notes, so cancelling them below does not change
        // the number.
        const auto notes = [&] {
            return db_->scalar(s("SELECT COUNT(*) FROM invoice_master WHERE voucher_type = ?"),
                               {s(noteType)})
                ->toInt();
        };
        // Hides the fixture's function of the same name: it opens a new note, links the bill,
        // replaces the copied line with the given quantity and saves. What is left is thus read
        // afresh for each attempt.
        const auto against = [&](double qty) {
            auto st = note(kind);
            st->_selectParty(partyOf(*st, party));
            QVariantMap bill;
            for (const QVariantMap& b : st->_partyBills)
                if (b.value(s("id")).toLongLong() == sold) bill = b;
            st->askReplaceItems = nullptr;
            QCoro::waitFor(st->_selectOriginalBill(bill));
            EXPECT_EQ(st->originalBill()._originalInvoiceId, sold);
            st->_onGridChanged({noteLine(qty, 41.5, 18, "Soap")});
            QCoro::waitFor(st->_saveNote());
            return st;
        };
        const int before = notes();
        const qint64 items = count("invoice_item_entries");
        auto tooMany = against(100);
        EXPECT_EQ(noticeTexts(*tooMany).back(),
                  s("Soap: the bill has 25 left to return; this note returns 100."));
        EXPECT_EQ(notes(), before);
        EXPECT_EQ(count("invoice_item_entries"), items);

        // 25 sold less 10 returned leaves 15, so 16 is refused and 15 is accepted, after which a
        // single piece is too many.
        against(10);  // saved
        EXPECT_EQ(notes(), before + 1);
        auto second = against(16);
        EXPECT_EQ(noticeTexts(*second).back(),
                  s("Soap: the bill has 15 left to return; this note returns 16."));
        against(15);  // the rest
        EXPECT_EQ(notes(), before + 2);
        auto after = against(1);
        EXPECT_EQ(noticeTexts(*after).back(),
                  s("Soap: the bill has 0 left to return; this note returns 1."));
        EXPECT_EQ(notes(), before + 2);

        // A tax typed beyond what the bill charged is refused too, an item it never sold also.
        db_->execute(s("UPDATE invoice_master SET is_cancelled = 1 WHERE voucher_type = ?"),
                     {s(noteType)});  // cancelled notes return nothing
        auto st = note(kind);
        st->_selectParty(partyOf(*st, party));
        link(*st, sold);
        st->_onGridChanged({noteLine(5, 41.5, 18, "Soap")});
        // 5 x 41.5 is 207.50, half its tax 18.68. With 500 typed for the other half the note has
        // 518.68, although its quantity and taxable value are within the bill.
        st->setFigureText(0, s("500"));
        QCoro::waitFor(st->_saveNote());
        EXPECT_EQ(noticeTexts(*st).back(),
                  s("This note's tax ₹518.68 is more than the bill has left (₹186.76)."));
        // The same note is used again after a refusal, and the new grid report replaces the typed
        // tax. An item that the bill lacks counts as having 0 left.
        st->_onGridChanged({noteLine(1, 10, 18, "Shampoo")});
        QCoro::waitFor(st->_saveNote());
        EXPECT_EQ(noticeTexts(*st).back(),
                  s("Shampoo: the bill has 0 left to return; this note returns 1."));
        EXPECT_EQ(notes(), before + 2);
    }
}

// Three notes of one each against three at 0.335: line by line each takes 0.34, the bill only
// 1.01 in all. The last one, returning all that is left, takes exactly what is left.
TEST_F(NoteState, TheLastNoteTakesExactlyWhatIsLeftWhateverTheRoundingBefore) {
    // The bill's 1.005 is stored as 1.01, while a line of one at 0.335 makes 0.34. After two notes
    // 0.33 is left, so the third must take 0.33 and not its own 0.34.
    const qint64 sold = soldBill("PURCHASE", "SUPP", "P-3", {{"Pin", 3, 0.335, 0}});
    qint64 taxable = 0;
    for (int i = 0; i < 3; ++i) {
        auto st = note(NoteKind::debit);
        st->_selectParty(partyOf(*st, "SUPP"));
        QCoro::waitFor(st->_selectOriginalBill(st->_partyBills.at(0)));
        ASSERT_EQ(st->originalBill()._originalInvoiceId, sold);
        st->_onGridChanged({noteLine(1, 0.335, 0, "Pin")});
        // The proposed round-off would bring 0.34 down to a total of zero; typed as 0 it leaves
        // the total at the line's own paise.
        st->setFigureText(3, s("0"));
        QCoro::waitFor(st->_saveNote());
        // The bill and the notes so far: 2 after the first round, 4 after the last. On a failure
        // the notices tell why the save was refused.
        ASSERT_EQ(count("invoice_master"), 2 + i) << noticeTexts(*st).join(s(" / ")).toStdString();
        taxable += money::toPaise(
            db_->scalar(s("SELECT taxable_amount FROM invoice_master ORDER BY id DESC LIMIT 1"))
                ->toDouble());
    }
    EXPECT_EQ(taxable, 101);
}

// A credit note of 1 x 100 at 18 % with a round-off of 5000 against a bill of 1,180 once saved a
// note of 5,118. A note's grand total, its round-off included, stays within the bill's total left,
// to the paisa.
TEST_F(NoteState, ANotesTotalWithItsRoundOffStaysWithinWhatItsBillHasLeft) {
    const qint64 sale = keyedSale({noteLine(10, 100, 18)});
    ASSERT_EQ(billFigures(sale), (Figures{100000, 9000, 9000, 0, 118000}));
    struct Case {
        const char* roundOff;
        const char* refusal;  // none: saved
    };
    // One piece with its tax is 118.00. Adding 1,062.00 gives exactly the bill's 1,180.00 and is
    // accepted; one paisa more is refused.
    const Case cases[] = {
        {"5000", "This note's total ₹5,118.00 is more than the bill has left (₹1,180.00)."},
        {"1062.01", "This note's total ₹1,180.01 is more than the bill has left (₹1,180.00)."},
        {"1062", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roundOff);
        auto st = against(NoteKind::credit, sale);
        typeQuantity(*st, 1);
        st->setFigureText(3, s(c.roundOff));
        QCoro::waitFor(st->_saveNote());
        if (c.refusal) {
            EXPECT_EQ(noticeTexts(*st).back(), s(c.refusal));
            // The refused cases must stand before the accepted one in the table, because this
            // expects no credit note in the books at all.
            EXPECT_EQ(lastOf("CREDIT_NOTE"), 0);
        } else {
            EXPECT_EQ(notesFigures(sale), (Figures{10000, 900, 900, 0, 118000}));
        }
    }
}

// A purchase of 5 x 0.335 (1.68) and five debit notes of one each: the fifth was refused, its
// header lowered to the 0.32 left below its own line of 0.34. Equal notes over bills of
// fractional rates, sales (whose stored rate is the line's whole rupees over its quantity) and
// purchases, 2 to 12 of them: every one saves, each note is its own lines, and the last takes
// exactly what is left, so that the notes add up to the bill. Twelve notes of 1.60 rounded to
// 2.00 each would outrun the purchase's 19.00: the proposals take no more than is left.
TEST_F(NoteState, EqualPartialNotesAllSaveAndTheLastTakesExactlyWhatIsLeft) {
    struct Case {
        NoteKind kind;
        int notes;
        double each, rate, gst;
    };
    const NoteKind debit = NoteKind::debit, credit = NoteKind::credit;
    // The rates leave fractions of a paisa or rupee to settle. In the last case 12 x 1.6 is 19.20
    // and the bill is 19.00, while twelve notes rounded up to 2.00 would come to 24.00.
    const Case cases[] = {
        {debit, 2, 1, 0.335, 0},   {credit, 3, 1, 1.005, 5}, {debit, 4, 2, 2.675, 18},
        {debit, 5, 1, 0.335, 0},   {credit, 6, 3, 48.97, 5}, {debit, 7, 1, 10.125, 12},
        {credit, 8, 1, 12.49, 18}, {credit, 9, 2, 7.777, 28}, {debit, 10, 1, 3.333, 18},
        {credit, 11, 1, 0.99, 5},  {debit, 12, 1, 1.6, 0},
    };
    for (const Case& c : cases) {
        const bool isDebit = c.kind == debit;
        SCOPED_TRACE(testing::Message() << (isDebit ? "purchase " : "sale ") << c.notes << " x "
                                        << c.each << " at " << c.rate);
        const std::vector<DesktopItemLine> lines = {noteLine(c.notes * c.each, c.rate, c.gst, "Pin")};
        // The number of notes differs from case to case, so it also makes each supplier's bill
        // number different.
        const qint64 bill = isDebit ? keyedPurchase(s("P-%1").arg(c.notes), lines)
                                    : keyedSale(lines);
        ASSERT_NE(bill, 0);
        for (int i = 1; i <= c.notes; ++i) {
            auto st = returned(c.kind, bill, c.each);
            // Checked after every save and not at the end, so that the message names the note that
            // was refused.
            ASSERT_EQ(db_->scalar(s("SELECT COUNT(*) FROM invoice_master WHERE "
                                    "original_invoice_id = ?"),
                                  {bill})
                          ->toInt(),
                      i)
                << "note " << i << ": " << noticeTexts(*st).join(s(" / ")).toStdString();
        }
        EXPECT_EQ(notesFigures(bill), billFigures(bill));
        // Reads what is left as the save itself would. Quantities are held in thousandths, and the
        // item must stand at exactly zero.
        const auto left = NoteBillLeft::read(*db_, kCo, bill, isDebit ? s("DEBIT_NOTE")
                                                                      : s("CREDIT_NOTE"));
        ASSERT_TRUE(left.has_value());
        EXPECT_EQ(left->quantityMilli.at(s("Pin")), 0);
    }
}

// A sale of 25 Soap rounds its taxes up to the rupee (31 + 31). Two notes returning 10 and then
// 15 once reversed exact taxes each, 1,285 in all: the customer stayed 1.00 Dr. The partial note
// keeps its exact taxes; the one that returns the rest reverses exactly the taxable value, each
// tax and the total left. Its lines come as the bill's, 25, and the quantity beyond the 15 left
// says so before any save.
TEST_F(NoteState, AReturnOfAllThatIsLeftReversesExactlyWhatTheBillHasLeft) {
    // 25 x 48.97 is 1,224.25, stored as 1,224.00. Half the tax is 30.60, stored as 31.00, so the
    // total is 1,286.00.
    const qint64 sale = keyedSale({noteLine(25, 48.97, 5, "Soap")});
    ASSERT_EQ(billFigures(sale), (Figures{122400, 3100, 3100, 0, 128600}));
    returned(NoteKind::credit, sale, 10);
    // The sale's rate is now 1,224 / 25 = 48.96. Ten of them are 489.60 with 12.24 a side, 514.08
    // in all, rounded to 514.00.
    EXPECT_EQ(notesFigures(sale), (Figures{48960, 1224, 1224, 0, 51400}));

    auto rest = against(NoteKind::credit, sale);
    ASSERT_EQ(rest->lines()._items.size(), 1u);
    EXPECT_EQ(rest->lines()._items[0].qty, 25);
    EXPECT_EQ(rest->quantityNote(s("Soap")),
              s("Soap: the bill has 15 left to return; this note returns 25."));
    typeQuantity(*rest, 15);
    // No text means that the quantity is within what is left, so the hint disappears as soon as it
    // is corrected.
    EXPECT_EQ(rest->quantityNote(s("Soap")), QString());
    // 31.00 - 12.24 = 18.76, where 5 % of 734.40 alone would give 18.36. With both halves the note
    // is 771.92, and 0.08 brings it to 772.00; 514.00 + 772.00 is the bill's 1,286.00.
    EXPECT_EQ(rest->lines()._cgstController, s("18.76"));
    EXPECT_EQ(rest->lines()._roundOffController, s("0.08"));
    QCoro::waitFor(rest->_saveNote());
    EXPECT_EQ(figuresOf(s("id = ?"), {lastOf("CREDIT_NOTE")}),
              (Figures{73440, 1876, 1876, 0, 77200}));
    EXPECT_EQ(notesFigures(sale), billFigures(sale));

    // The customer's account is added up in paise, debit less credit, over the whole year. The
    // sale and both notes must cancel out to nothing.
    qint64 balance = 0;
    for (const LedgerRow& row :
         LedgerReportHelper::getLedgerEntries(s("CUST"), kCo, s("2025-04-01"), s("2026-03-31")))
        balance += money::toPaise(row.debit) - money::toPaise(row.credit);
    EXPECT_EQ(balance, 0);
}

// A sale line of 37 x 1234.56 is stored at 45,679 / 37 = 1234.5675...; a note copying 5 of it
// printed 5 x 1234.57 = 6172.84 and stored taxes of 555.5554... A note's lines are whole paise:
// its cell shows the rate to the paisa, its taxes are to the paisa, and each printed rate times
// its quantity is its printed amount, also on the note that takes the rest and is brought to the
// bill's figures.
TEST_F(NoteState, ANotesLinesAreWholePaiseAndEachRateTimesItsQuantityIsItsAmount) {
    // 37 x 1,234.56 is 45,678.72, stored as 45,679.00, so the rate on the bill has no exact value
    // in paise.
    const qint64 sale = keyedSale({noteLine(37, 1234.56, 18)});
    ASSERT_EQ(billFigures(sale)[0], 4567900);
    auto five = against(NoteKind::credit, sale);
    ASSERT_EQ(five->gridLines().size(), 1u);
    EXPECT_EQ(DesktopItemGridState::num(five->gridLines()[0].rate), s("1234.57"));
    typeQuantity(*five, 5);
    QCoro::waitFor(five->_saveNote());
    returned(NoteKind::credit, sale, 32);
    EXPECT_EQ(notesFigures(sale), billFigures(sale));

    const auto lines = db_->query(
        s("SELECT l.invoice_id, l.quantity, l.rate, l.discount_amount, l.cgst_amount, "
          "l.sgst_amount FROM invoice_item_entries l JOIN invoice_master m ON m.id = "
          "l.invoice_id WHERE m.voucher_type = 'CREDIT_NOTE' ORDER BY l.id"));
    ASSERT_GE(lines.size(), 2u);
    // The stored rate is 1,234.57. Five of them are 6,172.85, and 9 % of that is 555.5565, stored
    // as 555.56.
    EXPECT_EQ(lines[0].value(s("rate")).toDouble(), 1234.57);
    EXPECT_EQ(lines[0].value(s("cgst_amount")).toDouble(), 555.56);
    std::map<qint64, qint64> byNote;
    for (const QVariantMap& l : lines) {
        const double rate = l.value(s("rate")).toDouble();
        const double qty = l.value(s("quantity")).toDouble();
        // Going to paise and back changes a value that has a fraction of a paisa, so equality
        // shows that there is none. The taxes are tested the same way below.
        EXPECT_EQ(money::fromPaise(money::toPaise(rate)), rate);
        EXPECT_EQ(l.value(s("discount_amount")).toDouble(), 0);
        for (const char* tax : {"cgst_amount", "sgst_amount"}) {
            const double amount = l.value(s(tax)).toDouble();
            EXPECT_EQ(money::fromPaise(money::toPaise(amount)), amount) << tax;
        }
        // Quantity times rate, rounded for each line and added by note, must give the taxable
        // value of that note's header. A discount of zero means that no correction is hidden
        // there.
        byNote[l.value(s("invoice_id")).toLongLong()] += money::roundedProductPaise(qty, rate);
    }
    for (const auto& [id, taxable] : byNote)
        EXPECT_EQ(taxable, billFigures(id)[0]) << "note " << id;

    ASSERT_GE(printed_.size(), 3u);
    // The last two prints are the two notes; the sale's own print lies before them and follows
    // other rules. The rate is rounded to two places first, as the reader of the paper sees it.
    for (size_t p = printed_.size() - 2; p < printed_.size(); ++p)
        for (const InvoiceItemModel& item : printed_[p].items)
            EXPECT_EQ(money::roundedProductPaise(item.quantity, money::round(item.rate, 2)),
                      money::toPaise(VoucherPdfLayout::lineAmount(item)))
                << item.quantity << " x " << item.rate;
}

// A cancelled bill stays listed, marked, and cannot be linked: a note against it would reverse
// tax never charged.
TEST_F(NoteState, ACancelledBillIsListedMarkedAndCannotBeLinked) {
    // 5 x 10 is 50.00 with 4.50 a side, hence the 59 shown in the subtitle.
    const qint64 cancelled = soldBill("SALE", "CUST", "S-9", {{"Soap", 5, 10, 18}}, 1);
    auto st = note(NoteKind::credit);
    st->_selectParty(partyOf(*st, "CUST"));
    ASSERT_EQ(st->_partyBills.size(), 1u);
    EXPECT_EQ(NoteOriginalBill::billSubtitle(st->_partyBills.at(0)),
              s("2025-04-02 | ₹59 | Cancelled"));
    QCoro::waitFor(st->_selectOriginalBill(st->_partyBills.at(0)));
    EXPECT_FALSE(st->originalBill()._originalInvoiceId.has_value());
    EXPECT_TRUE(st->lines()._items.empty());
    EXPECT_EQ(noticeTexts(*st).back(), s("This bill is cancelled: a note cannot be linked to it."));
    // Nor saved against it when it is cancelled after it was linked (in another window).
    db_->execute(s("UPDATE invoice_master SET is_cancelled = 0 WHERE id = ?"), {cancelled});
    // Choosing the party again reloads its bills; the list read earlier still has this one as
    // cancelled.
    st->_selectParty(partyOf(*st, "CUST"));
    link(*st, cancelled);
    db_->execute(s("UPDATE invoice_master SET is_cancelled = 1 WHERE id = ?"), {cancelled});
    // The bill is cancelled only after it was linked, so the refusal has to come from a fresh look
    // at the books during the save and not from the list.
    st->_onGridChanged({noteLine(1, 10, 18, "Soap")});
    QCoro::waitFor(st->_saveNote());
    EXPECT_EQ(noticeTexts(*st).back(), s("This bill is cancelled: a note cannot be linked to it."));
    EXPECT_EQ(count("invoice_master"), 1);
}

// --- Debit note e-way bill -------------------------------------------------------------------

TEST_F(NoteState, TheDebitNotesEwayBillFollowsTheOwnStatesLimits) {
    profile("27AAACO1234A1Z5");
    struct Case {
        const char* what;
        bool intra;
        double amount;
        bool required, mandatory;
    };
    // Within the state the limit is 100,000 and the limit itself is still below it. Between states
    // a bill of 10.00 is already asked for, but it is mandatory only above 50,000. Required and
    // mandatory are therefore two separate answers.
    const Case cases[] = {
        {"intra above", true, 100000.01, true, true},
        {"intra at the limit", true, 100000.00, false, false},
        {"inter small", false, 10.00, true, false},
        {"inter above 50000", false, 50000.01, true, true},
    };
    // Parties of Maharashtra, each with a bill; those of Punjab are of another state here.
    ledger("MHC", "Pune Buyer", "GRP_SUNDRY_DEBTORS", "27PPPPB1234P1Z1", "Maharashtra");
    ledger("MHS", "Pune Metals", "GRP_SUNDRY_CREDITORS", "27PPPPM1234P1Z1", "Maharashtra");
    bill("SALE", "MHC", "MH-1", "2025-04-01", 1);
    bill("PURCHASE", "MHS", "MHP-1", "2025-04-01", 1);
    bill("SALE", "CUST", "PB-1", "2025-04-01", 1);
    bill("PURCHASE", "SUPP", "PBP-1", "2025-04-01", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto debit = note(NoteKind::debit);
        NoteScreenState& st = *debit;
        st._selectParty(partyOf(st, c.intra ? "MHS" : "SUPP"));
        ASSERT_EQ(st.lines()._isIntraState, c.intra);
        st._onGridChanged({noteLine(1, c.amount, 0)});
        // Without this the proposed round-off would turn 100,000.01 into 100,000.00 and the case
        // would no longer be above the limit.
        st.setFigureText(3, s("0.00"));  // the paisa above the limit is not rounded away
        EXPECT_EQ(money::toPaise(st._grandTotalForEway()), money::toPaise(c.amount));
        EXPECT_EQ(st._isEwayBillRequired(), c.required);
        EXPECT_EQ(st._isEwayBillMandatory(), c.mandatory);
        // The same amounts on a credit note: it asks for no e-way bill in any of the cases.
        auto creditNote = note(NoteKind::credit);
        NoteScreenState& credit = *creditNote;
        credit._selectParty(partyOf(credit, c.intra ? "MHC" : "CUST"));
        ASSERT_EQ(credit.lines()._isIntraState, c.intra);
        credit._onGridChanged({noteLine(1, c.amount, 0)});
        credit.setFigureText(3, s("0.00"));
        EXPECT_FALSE(credit._isEwayBillRequired());
    }
}

// The upload file must describe the note as it stands, so making it locks the note. A change to
// tax, lines or party drops both the lock and the mark that a file exists.
TEST_F(NoteState, TheUploadFileLocksTheNoteAndEveryListedChangeUnlocksIt) {
    profile("27AAACO1234A1Z5");
    ledger("MH", "Pune Metals", "GRP_SUNDRY_CREDITORS", "27PPPPM1234P1Z1", "Maharashtra", "Pune",
           "411001");
    ledger("KA", "Mysore Steel", "GRP_SUNDRY_CREDITORS", "29KKKKS1234K1Z1", "Karnataka",
           "Mysore", "570001");
    bill("PURCHASE", "MH", "P-1", "2025-04-01", 1);
    bill("PURCHASE", "KA", "P-2", "2025-04-01", 1);
    prefs().setInt(key("debit_note_starting_number"), 1005);
    auto st = note(NoteKind::debit);
    // Makes the file and tells whether both flags are set, so each change below begins from a
    // locked note.
    const auto generate = [&] {
        QCoro::waitFor(st->_showEwayBillJsonDialog());
        return st->eway()._ewayJsonGenerated && st->eway()._isInvoiceLocked;
    };
    // The change of party stands last because it leaves the note with another supplier, one of the
    // company's own state.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"tax edit", [&] { st->setFigureText(1, s("1")); }},
        {"refill", [&] { st->_autoFillRoundOff(); }},
        {"grid", [&] { st->_onGridChanged({noteLine(1, 120000, 18)}); }},
        {"party", [&] { st->_selectParty(partyOf(*st, "MH")); }},
    };
    st->_selectParty(partyOf(*st, "KA"));
    st->_onGridChanged({noteLine(1, 120000, 18)});
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(generate());
        change();
        EXPECT_FALSE(st->eway()._ewayJsonGenerated);
        EXPECT_FALSE(st->eway()._isInvoiceLocked);
    }
    // The date, the reason and the transport fields leave the lock on.
    ASSERT_TRUE(generate());
    st->_reasonController = s("rusted");
    st->eway()._transporterController = s("Sidhu Roadways");
    EXPECT_TRUE(st->eway()._isInvoiceLocked);
    // The answer to the question about unlocking: a user can also take the lock off by hand,
    // without changing a figure.
    dialogs_.unlockInvoice = true;
    QCoro::waitFor(st->_confirmUnlockInvoice());
    EXPECT_FALSE(st->eway()._isInvoiceLocked);

    // A file that cannot be written leaves no JSON behind: the save asks for it again.
    QFile blocker(downloads_.filePath(s("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder is placed beneath a plain file, so it cannot be created and the write fails on
    // any system, whatever the user's rights.
    DocumentSaver::setDownloadsFolder(downloads_.filePath(s("plain/Downloads")));
    EXPECT_FALSE(generate());
    EXPECT_EQ(st->notices.back().tone, NoteNotice::Tone::error);
}

TEST_F(NoteState, TheUploadFileOfADebitNoteMatchesItsGoldenFile) {
    profile("27AAACO1234A1Z5");
    ledger("KA", "Mysore Steel", "GRP_SUNDRY_CREDITORS", "29KKKKS1234K1Z1", "Karnataka", "Mysore",
           "570001");
    bill("PURCHASE", "KA", "P-2", "2025-04-01", 1);
    // The number 1005 ends up in the file's name, so this counter and the fixture's name belong
    // together.
    prefs().setInt(key("debit_note_starting_number"), 1005);
    auto st = note(NoteKind::debit);
    st->setNoteDate(QDate(2025, 4, 5));
    st->_selectParty(partyOf(*st, "KA"));
    // Transporter, vehicle and distance are given with spaces around them, as they may be typed.
    st->eway()._transporterController = s(" Sidhu Roadways ");
    st->eway()._vehicleNoController = s(" MH12AB1234 ");
    st->eway()._distanceController = s(" 850 ");
    // 50,000.00 and 999.90 before tax, to a supplier in another state, so the e-way bill is
    // mandatory and the file has two items of different rates.
    st->_onGridChanged({noteLine(4, 12500, 18), noteLine(10, 99.99, 5, "Nut", "7318")});
    QCoro::waitFor(st->_showEwayBillJsonDialog());
    EXPECT_EQ(st->notices.back().tone, NoteNotice::Tone::success);
    QFile written(downloads_.filePath(s("Orvanta/DebitNote-1005_EWB.json")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QFile golden(fixturePath("DebitNote-1005_EWB.json"));
    // With ORVANTA_WRITE_GOLDEN set the test writes the expected file from the present output and
    // returns without comparing. Run it again without the variable, and read the difference,
    // before relying on the result.
    if (qEnvironmentVariableIsSet("ORVANTA_WRITE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(bytes);
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared byte for byte, so spacing and the order of keys count as well as the values.
    EXPECT_EQ(bytes.toStdString(), golden.readAll().toStdString());
}

// The e-way bill's number is often known only after the note is saved, so a viewed note can still
// take it, with its date, as an update of its own.
TEST_F(NoteState, ASavedDebitNoteTakesThePortalsNumberAndDateLater) {
    bill("PURCHASE", "SUPP", "P-1", "2025-04-01", 1);
    auto st = note(NoteKind::debit);
    st->_selectParty(partyOf(*st, "SUPP"));
    st->_onGridChanged({noteLine(1, 100, 18)});
    QCoro::waitFor(st->_saveNote());
    const qint64 id = db_->scalar(s("SELECT MAX(id) FROM invoice_master"))->toLongLong();
    NoteScreenState view(test::processSources(), NoteKind::debit, kCo, dialogs_, s("view"), id);
    view.start();
    // Pasting keeps the digits alone and does not cut them to twelve: thirteen stay thirteen, so
    // that a wrong number is refused and not shortened into another one.
    view._pasteEwayBillNo(s(" EWB 1234-5678-9012-3 "));
    EXPECT_EQ(view.eway()._ewayBillNoController, s("1234567890123"));
    QCoro::waitFor(view._updateEwayBillDetails());
    EXPECT_EQ(view.notices.back().text, s("E-Way Bill No. must be exactly 12 digits."));
    view._pasteEwayBillNo(s("123456789012"));
    view.setEwayBillDate(QDate(2025, 4, 21));
    const qint64 logBefore = count("sync_log");
    QCoro::waitFor(view._updateEwayBillDetails());
    EXPECT_EQ(view.notices.back().text, s("E-Way Bill details updated."));
    const auto row = db_->query(
        s("SELECT eway_bill_no, eway_bill_date FROM invoice_master WHERE id = ?"), {id});
    EXPECT_EQ(row.front().value(s("eway_bill_no")).toString(), s("123456789012"));
    EXPECT_EQ(row.front().value(s("eway_bill_date")).toString(), s("2025-04-21"));
    // The accepted update adds one log row, so the change reaches the sync like any other.
    EXPECT_EQ(count("sync_log"), logBefore + 1);
}

namespace {

// The account master answering as a user would: it stores the typed party and tells its name.
class SavingMasters : public SaleBillMasters {
  public:
    // Stands in for what the master screen writes to the books. When it is empty nothing is
    // stored, as when a user closes the screen unchanged.
    std::function<void(const QString&)> store;
    QStringList opened;  // "new:<initial name>" / "edit:<code>"
    // A given account code means editing, none means a new account. The name is handed back only
    // for a new one; after an edit the caller has to know the party by its code.
    QCoro::Task<Outcome> openAccount(QString, QString initialName,
                                     std::optional<QString> accountCode) override {
        opened << (accountCode ? s("edit:") + *accountCode : s("new:") + initialName);
        if (store) store(initialName);
        co_return Outcome{true, accountCode ? std::optional<QString>() : initialName};
    }
    QCoro::Task<Outcome> openItem(QString, QString, std::optional<QString>) override {
        co_return Outcome{};
    }
};

}  // namespace

// A note offers parties with a bill of its kind, and a ledger made from within the note is held to
// the same rule: it is stored, but not chosen while it has no sale.
TEST_F(NoteState, APartyMadeInPlaceIsChosenOnlyWhenItHasABillOfTheKind) {
    const qint64 sold = bill("SALE", "CUST", "INV-1", "2025-04-01", 1);
    SavingMasters masters;
    auto st = note(NoteKind::credit);
    // The note keeps a plain pointer, so the masters are declared before it and outlive it.
    st->masters = &masters;
    masters.store = [&](const QString& name) {
        ledger("NEW1", name.toUtf8().constData(), "GRP_SUNDRY_DEBTORS", "");
    };
    st->setPartyName(s("Gupta Traders"));
    QCoro::waitFor(st->_promptAddNewParty());
    EXPECT_EQ(masters.opened, QStringList{s("new:Gupta Traders")});
    EXPECT_TRUE(st->party()._partyAccountCode.isEmpty());  // no sale bill yet: not offered

    // The edit that follows must not insert the ledger NEW1 a second time.
    masters.store = {};
    st->_selectParty(partyOf(*st, "CUST"));
    link(*st, sold);
    QCoro::waitFor(st->_modifyParty());
    EXPECT_EQ(masters.opened.back(), s("edit:CUST"));
    EXPECT_EQ(st->party()._partyAccountCode, s("CUST"));
    EXPECT_FALSE(
        st->originalBill()._originalInvoiceId.has_value());  // chosen again: the link is removed
}
