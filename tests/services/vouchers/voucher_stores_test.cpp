// The payment, receipt, journal and contra stores on a company file of their own, one table of
// cases over the kinds: what they save they read back as the same value, each row with its
// sync_log row under one batch; what they refuse or fail on the way leaves no row, no log row
// and no sync request.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/counting_drive_sync.h"
#include "fakes/sample_company.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/stores/bank_voucher_store.h"
#include "services/vouchers/stores/dc_voucher_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

BankVoucher payment() {
    BankVoucher v;
    v.header = {{s("company_id"), kCo},
                {s("voucher_type"), s("PAYMENT")},
                {s("voucher_no"), s("NEFT/HDFC/May/1")},
                {s("voucher_date"), s("2025-05-10")},
                {s("account_code"), s("SUPP")},
                {s("bank_cash_account_code"), s("BANK1")},
                {s("total_amount"), 1500.25},
                {s("main_narration"), s("")},
                {s("bank_narration"), s("बैंक से")},
                {s("inst_type"), s("NEFT")},
                {s("inst_no"), s("NEFT/HDFC/May/1")},
                {s("bank_name"), s("")},
                {s("narration"), s("मई का भुगतान")},
                {s("is_cancelled"), 0}};
    // The second row has no against_invoice_id and no dr_cr, so the read-back has to match a row
    // lacking those keys as well as a full one.
    v.clearances = {{{s("clearance_type"), s("INVOICE")},
                     {s("against_invoice_id"), 41},
                     {s("ref_no"), s("SUP/44")},
                     {s("ref_date"), s("2025-04-02")},
                     {s("dr_cr"), s("DR")},
                     {s("amount_cleared"), 1000.25}},
                    {{s("clearance_type"), s("ON_ACCOUNT")},
                     {s("ref_no"), s("ADV")},
                     {s("ref_date"), s("2025-05-10")},
                     {s("amount_cleared"), 500.0}}};
    v.extraLines = {{{s("account_code"), s("BANK2")},
                     {s("amount"), 200.0},
                     {s("line_side"), s("BANK")},
                     {s("narration"), s("दूसरा बैंक")}}};
    return v;
}

// A payment whose party account is the TDS ledger itself, the same code the challan names. The
// challan's tax and interest make up the header total left from payment(): 1450.25 + 50.0 =
// 1500.25. With the clearances gone, the save writes master, further line and challan only.
BankVoucher tdsPayment() {
    BankVoucher v = payment();
    v.clearances.clear();
    // Inserting an existing key replaces its value; the fixtures and the changed cases below rely
    // on this to alter one field of a finished voucher.
    v.header.insert(s("account_code"), s("ACC_TDS_194C"));
    v.tdsChallan = RowMap{{s("company_id"), kCo},
                          {s("tds_ledger_code"), s("ACC_TDS_194C")},
                          {s("tds_month"), s("2025-04")},
                          {s("tds_amount"), 1450.25},
                          {s("interest_amount"), 50.0}};
    return v;
}

// Keeps the payment's bank, date, total and NEFT instrument, which the month count test relies on
// when it looks for a receipt under NEFT. The further line sits on the MAIN side here, where the
// payment's sits on BANK, so both sides go through the store.
BankVoucher receipt() {
    BankVoucher v = payment();
    v.header.insert(s("voucher_type"), s("RECEIPT"));
    v.header.insert(s("voucher_no"), s("CHQ-88"));
    v.header.insert(s("account_code"), s("CUST"));
    // Drops the ON_ACCOUNT row and leaves the invoice clearance of 1000.25 alone.
    v.clearances.resize(1);
    v.clearances[0].insert(s("clearance_type"), s("INVOICE"));
    v.extraLines = {{{s("account_code"), s("DISC")},
                     {s("amount"), 25.5},
                     {s("line_side"), s("MAIN")},
                     {s("narration"), s("")}}};
    return v;
}

RowMap entry(const char* account, const char* type, double amount) {
    return {{s("account_code"), s(account)},
            {s("entry_type"), s(type)},
            {s("amount"), amount},
            {s("narration"), s("जॉब वर्क")}};
}

// Two balanced journals in one value: 1000 against 1000 for the bill, and 20 against 20 for the
// tax, which is 2% of the 1000 base. Cases that unbalance or empty one of them leave the other
// valid, so the outcome comes from that one change.
JournalVoucher journal() {
    JournalVoucher j;
    j.header = {{s("company_id"), kCo},
                {s("voucher_no"), s("JV-1001")},
                {s("voucher_date"), s("2025-05-10")},
                {s("narration"), s("Job work bill B-7")},
                {s("is_cancelled"), 0},
                {s("party_bill_no"), s("B-7")}};
    j.entries = {entry("JOBWORK", "DEBIT", 1000), entry("SUPP", "CREDIT", 1000)};
    // Only this credit line carries the three tds_ keys, so plain and extended entries are both
    // read back from journal_entries.
    RowMap tdsCredit = entry("ACC_TDS_194C", "CREDIT", 20);
    tdsCredit.insert(s("tds_section_code"), s("194C"));
    tdsCredit.insert(s("tds_base_amount"), 1000.0);
    tdsCredit.insert(s("tds_party_code"), s("SUPP"));
    // The linked number is built from party and bill, not from the main journal's number. A second
    // journal for bill B-7 therefore asks for the same TDS number even when its own voucher_no
    // differs.
    j.tds = LinkedTdsJournal{{{s("company_id"), kCo},
                              {s("voucher_no"), s("TDS/SUPP/B-7")},
                              {s("voucher_date"), s("2025-05-10")},
                              {s("narration"), s("TDS against bill B-7 (JV-1001)")},
                              {s("is_cancelled"), 0}},
                             {entry("SUPP", "DEBIT", 20), tdsCredit}};
    return j;
}

// A contra is a single row holding both accounts, with no entries beside it; the cases reach it
// through the row member.
ContraVoucher contra() {
    return {{{s("company_id"), kCo},
             {s("voucher_no"), s("CON-1")},
             {s("voucher_date"), s("2025-05-10")},
             {s("dr_account_code"), s("BANK1")},
             {s("cr_account_code"), s("CASH")},
             {s("total_amount"), 5000.5},
             {s("inst_type"), s("CASH")},
             {s("inst_no"), s("")},
             {s("narration"), s("नकद जमा")},
             {s("is_cancelled"), 0},
             {s("dr_narration"), s("")},
             {s("cr_narration"), s("काउंटर")}}};
}

// The overloads of saveOf, refusalOf and readsBack let the any() template pick the right store
// from the value's type. Payments and receipts share one overload because voucher_type in the
// header tells them apart.
qint64 saveOf(const std::shared_ptr<SqliteDatabase>& db, const BankVoucher& v) {
    return BankVoucherStore::save(db, v);
}
qint64 saveOf(const std::shared_ptr<SqliteDatabase>& db, const JournalVoucher& v) {
    return DcVoucherStore::save(db, v);
}
qint64 saveOf(const std::shared_ptr<SqliteDatabase>& db, const ContraVoucher& v) {
    return DcVoucherStore::save(db, v);
}
QString refusalOf(const BankVoucher& v) {
    return BankVoucherStore::refusal(v);
}
QString refusalOf(const JournalVoucher& v) {
    return DcVoucherStore::refusal(v);
}
QString refusalOf(const ContraVoucher& v) {
    return DcVoucherStore::refusal(v);
}
// The kind to read comes from the voucher's own header, since the bank store looks up by company,
// kind and id. A voucher that is not found gives false: the check of the optional comes before it
// is dereferenced.
bool readsBack(SqliteDatabase& db, qint64 id, const BankVoucher& v) {
    const std::optional<BankVoucher> back =
        BankVoucherStore::read(db, kCo, v.header.value(s("voucher_type")).toString(), id);
    return back && *back == v;
}
bool readsBack(SqliteDatabase& db, qint64 id, const JournalVoucher& v) {
    const std::optional<JournalVoucher> back = DcVoucherStore::readJournal(db, kCo, id);
    return back && *back == v;
}
bool readsBack(SqliteDatabase& db, qint64 id, const ContraVoucher& v) {
    const std::optional<ContraVoucher> back = DcVoucherStore::readContra(db, kCo, id);
    return back && *back == v;
}

// One value of any kind, saved, checked and read back through its own store.
struct AnyVoucher {
    // The database is passed in at each call, while the voucher itself is held inside the
    // closures.
    std::function<qint64(const std::shared_ptr<SqliteDatabase>&)> save;
    std::function<QString()> refusal;
    std::function<bool(SqliteDatabase&, qint64)> readsBack;
};

// Each closure captures its own copy of the value, so a case stays usable after the builder's
// temporary is gone and what is read back is compared with the value as it was before the save.
template <class Value>
AnyVoucher any(Value v) {
    return {[v](const std::shared_ptr<SqliteDatabase>& db) { return saveOf(db, v); },
            [v] { return refusalOf(v); },
            [v](SqliteDatabase& db, qint64 id) { return readsBack(db, id, v); }};
}

// The change works on the by-value parameter, so one altered case never leaks into another. For
// example, a journal whose tds is reset leaves the next call of journal() complete.
template <class Value, class Change>
AnyVoucher changed(Value v, Change change) {
    change(v);
    return any(std::move(v));
}

// Gives each test a fresh environment with the company selected, a fixed clock and a sync service
// that records requests in sync_. Tests save through db_ and then look at the tables, the log and
// sync_.
class VoucherStoresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        // The company has to be selected before its database is asked for.
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        // Notes, at the moment a sync is requested, whether the transaction has already ended. A
        // request made from inside an open transaction leaves the flag false.
        sync_.onRequest = [this](const QString&) { committedAtRequest_ = !db_->inTransaction(); };
    }
    // The sync service and the clock are shared by the whole process. The service holds on to this
    // fixture's sync_, so it has to be reset before the fixture's members are destroyed.
    void TearDown() override {
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    // COUNT(*) returns one row even for an empty table, so the scalar has a value to dereference.
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // Every row of the tables these saves write.
    qint64 rowsWritten() {
        // sync_log is in the list, so a total of zero rules out stray log rows as well as
        // vouchers. Counts span all companies, and receipts fall under the payment tables.
        qint64 n = 0;
        for (const char* t : {"payment_voucher_master", "payment_clearance_entries",
                              "payment_voucher_extra_lines", "tds_challans", "journal_master",
                              "journal_entries", "contra_voucher_master", "sync_log"})
            n += count(t);
        return n;
    }

    // Declared first, so it is built before the other members and destroyed after them; the
    // fixture lets go of db_ while the environment still exists.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    bool committedAtRequest_ = false;
    std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace

TEST_F(VoucherStoresTest, EachKindIsReadBackAsSavedWithEveryRowLoggedUnderOneBatch) {
    struct Case {
        const char* name;
        AnyVoucher voucher;
        std::vector<const char*> logged;  // sync_log's tables, in order
    };
    // The expected tables follow the order of writing: master, clearances, further lines, challan.
    // A journal is written whole before its linked one, which gives six rows for two headers with
    // two entries each.
    const std::vector<Case> cases = {
        {"payment",
         any(payment()),
         {"payment_voucher_master", "payment_clearance_entries", "payment_clearance_entries",
          "payment_voucher_extra_lines"}},
        {"TDS payment with its challan",
         any(tdsPayment()),
         {"payment_voucher_master", "payment_voucher_extra_lines", "tds_challans"}},
        {"receipt",
         any(receipt()),
         {"payment_voucher_master", "payment_clearance_entries", "payment_voucher_extra_lines"}},
        {"journal with its TDS journal",
         any(journal()),
         {"journal_master", "journal_entries", "journal_entries", "journal_master",
          "journal_entries", "journal_entries"}},
        {"journal alone", changed(journal(), [](JournalVoucher& j) {
             // The cases share one database and JV-1001 was saved by the case before, so this one
             // takes a number of its own.
             j.header.insert(s("voucher_no"), s("JV-1002"));
             j.tds.reset();
         }),
         {"journal_master", "journal_entries", "journal_entries"}},
        {"contra", any(contra()), {"contra_voucher_master"}},
    };
    int saves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log so that the batch check below sees the rows of this save alone.
        db_->execute(s("DELETE FROM sync_log"));
        EXPECT_TRUE(c.voucher.refusal().isEmpty());
        // Without this reset, a true left by the previous case would hide a save that requests no
        // sync or requests it too early.
        committedAtRequest_ = false;
        const qint64 id = c.voucher.save(db_);
        ++saves;
        EXPECT_TRUE(committedAtRequest_);
        EXPECT_TRUE(c.voucher.readsBack(*db_, id));

        test::expectInsertsLoggedInOneBatch(*db_, kCo, c.logged);
    }
    // Exactly one request per save, each for this company: six saves give a list of six equal
    // entries.
    EXPECT_EQ(sync_.requests, QStringList(saves, kCo));
}

// A read must match company and kind as well as id, and equality must notice small differences.
// The readsBack checks of the other tests mean something only if this holds.
TEST_F(VoucherStoresTest, AVoucherOfAnotherKindOrCompanyOrAChangedOneReadsAsNoneOrUnequal) {
    const qint64 paid = BankVoucherStore::save(db_, payment());
    EXPECT_FALSE(BankVoucherStore::read(*db_, kCo, s("RECEIPT"), paid));
    EXPECT_FALSE(BankVoucherStore::read(*db_, s("OTHER"), s("PAYMENT"), paid));
    BankVoucher other = payment();
    // One hundredth off in a single clearance, 500.01 against the saved 500.0, has to make the
    // vouchers unequal.
    other.clearances[1].insert(s("amount_cleared"), 500.01);
    EXPECT_FALSE(*BankVoucherStore::read(*db_, kCo, s("PAYMENT"), paid) == other);
    other = payment();
    // A null in place of the saved narration has to count as a difference too.
    other.extraLines[0].insert(s("narration"), QVariant());
    EXPECT_FALSE(*BankVoucherStore::read(*db_, kCo, s("PAYMENT"), paid) == other);

    const qint64 journalId = DcVoucherStore::save(db_, journal());
    EXPECT_FALSE(DcVoucherStore::readJournal(*db_, s("OTHER"), journalId));
    JournalVoucher alone = journal();
    alone.tds.reset();
    // The stored journal comes back with its linked TDS journal, so the same journal without one
    // is not equal to it.
    EXPECT_FALSE(*DcVoucherStore::readJournal(*db_, kCo, journalId) == alone);
    EXPECT_FALSE(DcVoucherStore::readContra(*db_, kCo, 999));
}

// Both journals are for bill B-7 and so ask for TDS/SUPP/B-7; the second is stored with -2
// appended. The number is checked on the stored copy, because save takes the voucher as const and
// cannot write the new number back into it.
TEST_F(VoucherStoresTest, ATdsJournalNumberTakenGoesToTheNextFreeOne) {
    DcVoucherStore::save(db_, journal());
    JournalVoucher second = journal();
    second.header.insert(s("voucher_no"), s("JV-1002"));
    const qint64 id = DcVoucherStore::save(db_, second);
    EXPECT_EQ(DcVoucherStore::readJournal(*db_, kCo, id)->tds->header.value(s("voucher_no")),
              QVariant(s("TDS/SUPP/B-7-2")));
}

TEST_F(VoucherStoresTest, ARefusedVoucherWritesNothing) {
    struct Case {
        const char* name;
        AnyVoucher voucher;
    };
    // Each case breaks one rule of an otherwise valid voucher. Blank counts as missing: an account
    // code of one space is refused like an absent one. The amount 0.004 is above zero but rounds
    // to 0.00 at two decimals, so comparing with zero alone would let it through.
    const std::vector<Case> cases = {
        {"no payment or receipt",
         changed(payment(), [](BankVoucher& v) { v.header.insert(s("voucher_type"), s("SALE")); })},
        {"payment without company",
         changed(payment(), [](BankVoucher& v) { v.header.insert(s("company_id"), s("")); })},
        {"receipt dated dd/mm/yyyy", changed(receipt(), [](BankVoucher& v) {
             v.header.insert(s("voucher_date"), s("10/05/2025"));
         })},
        {"payment without party",
         changed(payment(), [](BankVoucher& v) { v.header.insert(s("account_code"), s(" ")); })},
        {"receipt without bank", changed(receipt(), [](BankVoucher& v) {
             // Removes the key altogether, where other cases blank the text; both forms must be
             // refused.
             v.header.remove(s("bank_cash_account_code"));
         })},
        {"payment of nothing",
         changed(payment(), [](BankVoucher& v) { v.header.insert(s("total_amount"), 0.004); })},
        {"receipt with a challan",
         changed(receipt(), [](BankVoucher& v) { v.tdsChallan = tdsPayment().tdsChallan; })},
        {"journal without number",
         changed(journal(), [](JournalVoucher& j) { j.header.insert(s("voucher_no"), s("")); })},
        {"journal without entries", changed(journal(), [](JournalVoucher& j) {
             j.entries.clear();
             // The linked journal goes as well, so the lack of entries is the only thing left to
             // refuse.
             j.tds.reset();
         })},
        {"TDS entry without account", changed(journal(), [](JournalVoucher& j) {
             // The main journal stays valid here, which shows that the refusal also looks into the
             // linked one.
             j.tds->entries[1].insert(s("account_code"), s(""));
         })},
        {"contra dated nothing",
         changed(contra(), [](ContraVoucher& c) { c.row.insert(s("voucher_date"), s("")); })},
        {"contra to itself", changed(contra(), [](ContraVoucher& c) {
             // The debit account is already BANK1, so both sides now name the same account.
             c.row.insert(s("cr_account_code"), s("BANK1"));
         })},
        {"contra without debit account",
         changed(contra(), [](ContraVoucher& c) { c.row.remove(s("dr_account_code")); })},
        {"contra of a negative amount",
         changed(contra(), [](ContraVoucher& c) { c.row.insert(s("total_amount"), -5.0); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reason is asked for first and later compared with the exception's text: save must
        // refuse by itself, and in the same words as refusal().
        const QString why = c.voucher.refusal();
        EXPECT_FALSE(why.isEmpty());
        try {
            c.voucher.save(db_);
            // Reached only when save returns instead of throwing.
            ADD_FAILURE() << "saved";
        } catch (const DataError& e) {
            EXPECT_EQ(e.message(), why);
        }
        EXPECT_EQ(rowsWritten(), 0);
    }

    // Unbalanced entries are refused as every save of journal lines refuses them.
    for (const AnyVoucher& unbalanced :
         {changed(journal(), [](JournalVoucher& j) { j.entries[1].insert(s("amount"), 999.99); }),
          changed(journal(), [](JournalVoucher& j) { j.tds->entries[0].insert(s("amount"), 21.0); })}) {
        // refusal() does not check the balance, so it finds nothing here and the error comes from
        // save alone. The differences are 1000 against 999.99 in the main journal and 21 against
        // 20 in the linked one, whose main journal is balanced.
        EXPECT_TRUE(unbalanced.refusal().isEmpty());
        EXPECT_THROW(unbalanced.save(db_), DataError);
        EXPECT_EQ(rowsWritten(), 0);
    }
    EXPECT_TRUE(sync_.requests.isEmpty());
}

// Makes one chosen statement fail partway through each save and checks that the rows written
// before it are gone as well.
TEST_F(VoucherStoresTest, AFailureMidSaveLeavesNothing) {
    struct Case {
        const char* name;
        AnyVoucher voucher;
        const char* failing;  // the statement that fails, by its text
        int at;               // at its n-th run
    };
    // The run number picks the row. Runs one and two of the journal_entries insert belong to the
    // main journal, so the third is the TDS journal's first entry; likewise the second
    // journal_master insert is the TDS header.
    const std::vector<Case> cases = {
        {"a payment's second clearance", any(payment()),
         "INSERT INTO \"payment_clearance_entries\"", 2},
        {"a payment's challan", any(tdsPayment()), "INSERT INTO \"tds_challans\"", 1},
        {"a receipt's further line", any(receipt()), "INSERT INTO \"payment_voucher_extra_lines\"",
         1},
        {"the TDS journal's first entry", any(journal()), "INSERT INTO \"journal_entries\"", 3},
        {"the TDS journal's header", any(journal()), "INSERT INTO \"journal_master\"", 2},
        {"a contra's log row", any(contra()), "INSERT INTO sync_log", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int seen = 0;
        // An empty text lets the statement run, any other text makes it fail. The counter rises
        // only for statements containing the wanted text, because the && stops before the
        // increment for the rest.
        db_->setFailureHook([&](const QString& sql) {
            return sql.contains(s(c.failing)) && ++seen == c.at ? s("disk full") : QString();
        });
        EXPECT_THROW(c.voucher.save(db_), DataError);
        // Cleared before the checks and before the next case, since the hook refers to seen, which
        // ends with this pass of the loop.
        db_->setFailureHook({});
        // Shows that the save really got as far as the chosen statement and ran no further one of
        // that text afterwards. A smaller number would mean the save failed for some other reason.
        EXPECT_EQ(seen, c.at);
        EXPECT_EQ(rowsWritten(), 0);
        // The failed save has to close its transaction, since the next case saves on the same
        // connection.
        EXPECT_FALSE(db_->inTransaction());
    }
    EXPECT_TRUE(sync_.requests.isEmpty());
}

// Sets up two May payments, one of them cancelled, one June payment and one May receipt, all on
// BANK1 by NEFT, so each question below differs from a match in one respect.
TEST_F(VoucherStoresTest, NumbersAndMonthCountsAreTheCompanysOfTheKind) {
    BankVoucherStore::save(db_, payment());
    BankVoucher cancelled = payment();
    cancelled.header.insert(s("voucher_no"), s("NEFT/HDFC/May/2"));
    cancelled.header.insert(s("is_cancelled"), 1);
    BankVoucherStore::save(db_, cancelled);
    // Only the date differs from the first payment, so the month alone decides whether it is
    // counted.
    BankVoucher june = payment();
    june.header.insert(s("voucher_date"), s("2025-06-01"));
    BankVoucherStore::save(db_, june);
    BankVoucherStore::save(db_, receipt());

    // A cancelled voucher still holds its number.
    EXPECT_TRUE(BankVoucherStore::numberTaken(*db_, kCo, s("PAYMENT"), s("NEFT/HDFC/May/2")));
    // Numbers are kept apart by kind: a payment's number is free for a receipt.
    EXPECT_FALSE(BankVoucherStore::numberTaken(*db_, kCo, s("RECEIPT"), s("NEFT/HDFC/May/1")));
    EXPECT_TRUE(BankVoucherStore::numberTaken(*db_, kCo, s("RECEIPT"), s("CHQ-88")));
    EXPECT_FALSE(BankVoucherStore::numberTaken(*db_, s("OTHER"), s("PAYMENT"), s("NEFT/HDFC/May/1")));

    // The date passed in stands for its whole month: 31 May finds vouchers dated 10 May.
    const auto inMay = [&](const char* type, const char* bank, const char* inst) {
        return BankVoucherStore::countInMonth(*db_, kCo, s(type), s(bank), s(inst),
                                              QDate(2025, 5, 31));
    };
    EXPECT_EQ(inMay("PAYMENT", "BANK1", "NEFT"), 2);  // the cancelled one too; June's not
    EXPECT_EQ(inMay("RECEIPT", "BANK1", "NEFT"), 1);
    // BANK2 appears in these payments only as a further line, and the count goes by the header's
    // bank.
    EXPECT_EQ(inMay("PAYMENT", "BANK2", "NEFT"), 0);
    EXPECT_EQ(inMay("PAYMENT", "BANK1", "RTGS"), 0);
    // 15 June finds the voucher of 1 June and none of the May ones.
    EXPECT_EQ(BankVoucherStore::countInMonth(*db_, kCo, s("PAYMENT"), s("BANK1"), s("NEFT"),
                                             QDate(2025, 6, 15)),
              1);
}
