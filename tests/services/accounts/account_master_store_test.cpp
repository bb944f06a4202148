// The account master's store on a company file of its own: what it saves it reads back as the
// same value, the ledger rows logged under one batch; what it refuses or fails on the way
// leaves no row and no log row.
#include <gtest/gtest.h>

#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "fakes/sync_log_rows.h"
#include "services/accounts/account_master_store.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

LedgerAccount party() {
    LedgerAccount a;
    a.companyId = kCo;
    a.name = s("शर्मा TRADERS");
    a.groupCode = s("GRP_SUNDRY_CREDITORS");
    a.openingBalance = -750.25;
    a.phone = s("9876543210");
    a.email = s("sharma@example.in");
    a.gstin = s("03ABCDE1234F1Z5");
    a.address = s("12, Mall Road");
    a.pincode = s("141001");
    a.city = s("Ludhiana");
    a.state = s("Punjab");
    a.panNo = s("ABCDE1234F");
    a.transporterDeclaration = true;
    a.msmeNo = s("UDYAM-PB-01-0000001");
    a.paymentTermsDays = 30;
    a.bankAccountNo = s("001122334455");
    a.ifsc = s("SBIN0000001");
    a.gstinVerified = a.gstin;
    a.openingBills = {{std::nullopt, s("INV-1"), QDate(2025, 1, 5), 500.25},
                      {std::nullopt, s("INV-2"), QDate(2025, 2, 9), 250}};
    a.billSide = s("CR");
    return a;
}

LedgerAccount bank() {
    LedgerAccount a;
    a.companyId = kCo;
    a.name = s("PUNJAB BANK");
    a.groupCode = s("GRP_BANK_ACCOUNTS");
    a.openingBalance = 10000;
    a.bankAccountNo = s("");
    a.ifsc = s("PUNB0000100");
    a.netBankingUrl = s("https://bank.example/login");
    a.branchAddress = s("Civil Lines");
    a.issuedCheques = {{std::nullopt, s("000101"), QDate(2025, 3, 28), 1200},
                       {std::nullopt, s("000102"), QDate(2025, 3, 30), 0.5}};
    a.depositedCheques = {{std::nullopt, s("774411"), QDate(2025, 3, 29), 300}};
    return a;
}

LedgerAccount asset() {
    LedgerAccount a;
    a.companyId = kCo;
    a.name = s("DELIVERY VAN");
    a.groupCode = s("GRP_FIXED_ASSETS");
    a.openingBalance = 450000;
    a.asset =
        FixedAssetPart{s("MOTOR_VEHICLE"), s("BLOCK_15"), 15, s("2025-03-31T00:00:00.000"), 450000};
    return a;
}

// The value as a save hands it on: its row ids gone.
LedgerAccount withoutRowIds(LedgerAccount a) {
    for (auto& b : a.openingBills) b.id.reset();
    for (auto* list : {&a.issuedCheques, &a.depositedCheques})
        for (auto& c : *list) c.id.reset();
    return a;
}

class AccountMasterStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
    }
    void TearDown() override { Clock::reset(); }
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // Every row of the tables an account save writes.
    qint64 rowsWritten() {
        qint64 n = 0;
        for (const char* t :
             {"ledgers", "opening_balance_bills", "opening_balance_bank_items", "sync_log"})
            n += count(t);
        return n;
    }
    std::vector<QVariantMap> log() {
        return db_->query(
            s("SELECT table_name, batch_id, company_id, operation FROM sync_log "
              "ORDER BY id"));
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace

TEST_F(AccountMasterStoreTest, EachKindIsReadBackAsSavedWithItsLedgerRowsLoggedUnderOneBatch) {
    struct Case {
        const char* name;
        LedgerAccount account;
        int ledgers;  // rows the save adds to ledgers (a fixed asset's depreciation ledger too)
    };
    const std::vector<Case> cases = {
        {"party with opening bills", party(), 1},
        {"bank with uncleared cheques", bank(), 1},
        {"fixed asset", asset(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_->execute(s("DELETE FROM sync_log"));
        const qint64 ledgersBefore = count("ledgers");
        const AccountMasterStore::Saved saved = AccountMasterStore::save(*db_, c.account);
        ASSERT_EQ(saved.kind, AccountMasterStore::Saved::Kind::inserted);
        EXPECT_TRUE(saved.code.startsWith(s("USR_ACC_")));
        EXPECT_EQ(count("ledgers"), ledgersBefore + c.ledgers);

        const std::optional<LedgerAccount> back = AccountMasterStore::read(*db_, kCo, saved.code);
        ASSERT_TRUE(back);
        LedgerAccount expected = c.account;
        expected.accountCode = saved.code;
        EXPECT_TRUE(withoutRowIds(*back) == expected);
        for (const auto& b : back->openingBills) EXPECT_TRUE(b.id);

        test::expectInsertsLoggedInOneBatch(*db_, kCo,
                                            std::vector<const char*>(c.ledgers, "ledgers"));
    }
    EXPECT_FALSE(AccountMasterStore::read(*db_, kCo, s("USR_ACC_NONE")));
}

TEST_F(AccountMasterStoreTest, AnEditKeepsTheRowIdsOfKeptBillsAndChequesAndIsReadBackAsSaved) {
    const QString p = AccountMasterStore::save(*db_, party()).code;
    const QString b = AccountMasterStore::save(*db_, bank()).code;
    LedgerAccount editedParty = *AccountMasterStore::read(*db_, kCo, p);
    LedgerAccount editedBank = *AccountMasterStore::read(*db_, kCo, b);
    const qint64 keptBill = *editedParty.openingBills[0].id;
    const qint64 keptCheque = *editedBank.issuedCheques[0].id;

    editedParty.name = s("SHARMA & SONS");
    editedParty.openingBalance = 900;
    editedParty.billSide = s("DR");
    editedParty.panNo.reset();
    editedParty.openingBills[0].amount = 600;
    editedParty.openingBills.erase(editedParty.openingBills.begin() + 1);
    editedParty.openingBills.push_back({std::nullopt, s("INV-3"), QDate(2025, 3, 1), 300});
    editedBank.issuedCheques[0].refNo = s("000101-A");
    editedBank.issuedCheques.pop_back();
    editedBank.depositedCheques.push_back({std::nullopt, s("774412"), QDate(2025, 3, 31), 5});

    db_->execute(s("DELETE FROM sync_log"));
    for (const LedgerAccount* edited : {&editedParty, &editedBank}) {
        const AccountMasterStore::Saved saved = AccountMasterStore::save(*db_, *edited);
        EXPECT_EQ(saved.kind, AccountMasterStore::Saved::Kind::updated);
        EXPECT_EQ(saved.code, *edited->accountCode);
        const LedgerAccount back = *AccountMasterStore::read(*db_, kCo, saved.code);
        EXPECT_TRUE(withoutRowIds(back) == withoutRowIds(*edited));
    }
    const LedgerAccount party = *AccountMasterStore::read(*db_, kCo, p);
    EXPECT_EQ(party.openingBills[0].id, keptBill);
    const LedgerAccount bank = *AccountMasterStore::read(*db_, kCo, b);
    EXPECT_EQ(bank.issuedCheques[0].id, keptCheque);
    const auto rows = log();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(s("operation")).toString(), s("UPDATE"));
    EXPECT_NE(rows[0].value(s("batch_id")), rows[1].value(s("batch_id")));
}

TEST_F(AccountMasterStoreTest, ARefusedAccountWritesNothing) {
    struct Case {
        const char* name;
        void (*change)(LedgerAccount&);
    };
    const Case cases[] = {
        {"no company", [](LedgerAccount& a) { a.companyId.clear(); }},
        {"no name", [](LedgerAccount& a) { a.name = s("   "); }},
        {"no group", [](LedgerAccount& a) { a.groupCode.clear(); }},
        {"bill side not DR or CR", [](LedgerAccount& a) { a.billSide = s("Cr"); }},
        {"bill without reference", [](LedgerAccount& a) { a.openingBills[1].billRef = s(" "); }},
        {"bill without date", [](LedgerAccount& a) { a.openingBills[0].billDate = QDate(); }},
        {"cheque without number",
         [](LedgerAccount& a) {
             a.issuedCheques = {{{}, {}, QDate(2025, 1, 1), 1}};
         }},
        {"cheque without date",
         [](LedgerAccount& a) {
             a.depositedCheques = {{{}, s("9"), QDate(), 1}};
         }},
        {"opening beyond an amount", [](LedgerAccount& a) { a.openingBalance = 1e11; }},
        {"bill beyond an amount", [](LedgerAccount& a) { a.openingBills[0].amount = -1e12; }},
        {"asset without its type", [](LedgerAccount& a) { a.asset = FixedAssetPart{}; }},
    };
    const qint64 before = rowsWritten();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerAccount a = party();
        c.change(a);
        const QString why = AccountMasterStore::refusal(a);
        EXPECT_FALSE(why.isEmpty());
        try {
            AccountMasterStore::save(*db_, a);
            ADD_FAILURE() << "saved";
        } catch (const DataError& e) {
            EXPECT_EQ(e.message(), why);
        }
        EXPECT_EQ(rowsWritten(), before);
    }
    EXPECT_TRUE(AccountMasterStore::refusal(party()).isEmpty());

    // A name another ledger has, blanks and case aside, is answered without a row.
    AccountMasterStore::save(*db_, party());
    const qint64 saved = rowsWritten();
    LedgerAccount twin = bank();
    twin.name = s("  शर्मा   traders ");
    EXPECT_EQ(AccountMasterStore::save(*db_, twin).kind,
              AccountMasterStore::Saved::Kind::nameTaken);
    EXPECT_EQ(rowsWritten(), saved);
    EXPECT_FALSE(db_->inTransaction());
}

TEST_F(AccountMasterStoreTest, AFailureMidSaveLeavesNothing) {
    const LedgerAccount stored =
        *AccountMasterStore::read(*db_, kCo, AccountMasterStore::save(*db_, party()).code);
    LedgerAccount edit = stored;
    edit.openingBills.push_back({std::nullopt, s("INV-9"), QDate(2025, 3, 3), 1});
    edit.openingBills.push_back({std::nullopt, s("INV-10"), QDate(2025, 3, 4), 2});
    edit.issuedCheques = {{std::nullopt, s("1"), QDate(2025, 3, 4), 2}};
    struct Case {
        const char* name;
        LedgerAccount account;
        const char* failing;  // the statement that fails, by its text
        int at;               // at its n-th run
    };
    const std::vector<Case> cases = {
        {"a bank's second cheque", bank(), "INSERT INTO opening_balance_bank_items", 2},
        {"a fixed asset's depreciation ledger", asset(), "INSERT OR IGNORE INTO ledgers", 1},
        {"the depreciation ledger's log row", asset(), "INSERT INTO sync_log", 2},
        {"an edit's second new bill", edit, "INSERT INTO opening_balance_bills", 2},
        {"an edit's cheque", edit, "INSERT INTO opening_balance_bank_items", 1},
        {"an edit's log row", edit, "INSERT INTO sync_log", 1},
    };
    const qint64 before = rowsWritten();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int seen = 0;
        db_->setFailureHook([&](const QString& sql) {
            return sql.contains(s(c.failing)) && ++seen == c.at ? s("disk full") : QString();
        });
        EXPECT_THROW(AccountMasterStore::save(*db_, c.account), DataError);
        db_->setFailureHook({});
        EXPECT_EQ(seen, c.at);
        EXPECT_EQ(rowsWritten(), before);
        EXPECT_FALSE(db_->inTransaction());
    }
    EXPECT_TRUE(*AccountMasterStore::read(*db_, kCo, *stored.accountCode) == stored);
}
