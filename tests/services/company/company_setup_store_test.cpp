// The company set-up's store on a company file of its own: the profile with its primary bank and
// the further bank accounts are read back as saved, each row with its sync_log row under one
// batch; what it refuses or fails on the way leaves no row and no log row.
#include <gtest/gtest.h>

#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/company/company_setup_store.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// A complete profile that save() accepts as it stands. The refusal cases change one thing in it,
// so it has to stay valid: the MANUAL TDS mode, for one, needs the TAN set beside it.
CompanyProfile profile() {
    CompanyProfile p;
    p.id = kCo;
    p.name = s("ओरवंता ट्रेडर्स");
    p.gstin = s("03AAAAA0000A1Z5");
    p.pan = s("AAAAA0000A");
    p.tanNo = s("PTLA12345B");
    p.tdsMode = s("MANUAL");
    p.mobile = s("9876543210");
    p.email = s("books@example.in");
    p.pincode = s("141001");
    p.street = s("Mall Road");
    p.district = s("Ludhiana");
    p.state = s("Punjab");
    p.msmeRegNo = s("UDYAM-PB-01-0000001");
    p.proprietorName = s("ਗੁਰਪ੍ਰੀਤ");
    p.dob = s("1980-01-31T00:00:00.000");
    p.billTerms = s("1. Goods once sold will not be taken back.");
    p.financialYear = s("2025");
    p.logoPath = s("/data/OVCOMP001/logo.png");
    p.isJobWorker = true;
    p.showMsmeNumber = true;
    return p;
}

// The values are matched to the members of CompanyBankAccount by position, so a change in their
// order there has to be followed here. A negative opening is a credit balance.
CompanyBankAccount bank(const char* name, double opening) {
    return {s(name), opening, s("000123456789"), s("PUNB0001200"), s("Ludhiana Main")};
}

class CompanySetupStoreTest : public ::testing::Test {
  protected:
    // The company is selected before its database is asked for. The ledgers are counted here,
    // before a test writes, so a test can tell rows left behind by a save from those already
    // there; companies and sync_log are compared with 0 instead.
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        ledgersBefore_ = count("ledgers");
    }
    // The table name is joined into the SQL text, so pass literal names. COUNT(*) yields a row
    // even for an empty table, which is why the result is dereferenced unchecked.
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // The sync_log rows as "<operation> <table> <key>", and whether they share one batch.
    QStringList log(bool* oneBatch = nullptr) {
        QStringList out;
        QString batch;
        // With no rows the answer stays true, so it means something only together with a check of
        // the returned list.
        if (oneBatch) *oneBatch = true;
        for (const QVariantMap& r : db_->query(
                 s("SELECT batch_id, operation, table_name, record_key FROM sync_log "
                   "WHERE table_name IN ('companies', 'ledgers') ORDER BY id"))) {
            out << r.value(s("operation")).toString() + s(" ") +
                       r.value(s("table_name")).toString() + s(" ") +
                       r.value(s("record_key")).toString();
            // The first row's batch is the one the later rows are held against: b1, b1 stays true,
            // b1, b2 turns false at the second row.
            if (batch.isEmpty()) batch = r.value(s("batch_id")).toString();
            if (oneBatch && r.value(s("batch_id")).toString() != batch) *oneBatch = false;
        }
        return out;
    }
    // The ledger must exist; for an unknown code the query finds no row to take the flag from.
    int isDefault(const QString& code) {
        return db_->scalar(s("SELECT is_default_bank FROM ledgers WHERE company_id = ? AND "
                             "account_code = ?"),
                           {kCo, code})
            ->toInt();
    }

    // Declared before db_, so it is destroyed after it: the test's handle on the database is
    // released while the environment still stands.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    qint64 ledgersBefore_ = 0;
};

}  // namespace

// The cases run in order on one company file and build on each other: the first inserts the rows,
// and the later ones expect UPDATE because those rows are there.
TEST_F(CompanySetupStoreTest, AProfileAndItsBankAreReadBackAsSavedWithTheirLogRows) {
    const QString primary = CompanySetupStore::primaryBankCode();
    struct Case {
        const char* name;
        CompanyProfile profile;
        std::optional<CompanyBankAccount> bank;
        bool isNew;
        QStringList logged;
    };
    // Saved over a full profile, so reading it back shows that an update also clears stored
    // values. The TDS mode and the TAN go together, since a mode without a TAN is refused.
    CompanyProfile plain = profile();
    plain.tdsMode.reset();
    plain.dob.reset();
    plain.logoPath.reset();
    plain.tanNo.clear();
    plain.showBankDetails = false;
    plain.isJobWorker = false;
    // The bank's ledger is logged before the company row, and the expected lists depend on that
    // order.
    const std::vector<Case> cases = {
        {"a new company with its bank",
         profile(),
         bank("Punjab National Bank", 2500.75),
         true,
         {s("INSERT ledgers ") + primary, s("INSERT companies ") + kCo}},
        {"the same company saved again, a credit opening",
         profile(),
         bank("Punjab National Bank", -120.5),
         false,
         {s("UPDATE ledgers ") + primary, s("UPDATE companies ") + kCo}},
        {"without a bank, nothing optional",
         plain,
         std::nullopt,
         false,
         {s("UPDATE companies ") + kCo}},
    };
    // A save without a bank leaves the stored one alone. The opening read back is 2500.75 after
    // the first case, -120.5 after the second and still -120.5 after the third, which passes no
    // bank.
    std::optional<CompanyBankAccount> lastBank;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each save so that the log compared below holds this case's rows alone.
        db_->execute(s("DELETE FROM sync_log"));
        EXPECT_EQ(CompanySetupStore::save(*db_, c.profile, c.bank), c.isNew);
        const std::optional<CompanyProfile> back = CompanySetupStore::read(*db_, kCo);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == c.profile);
        if (c.bank) lastBank = c.bank;
        EXPECT_EQ(CompanySetupStore::bankAccount(*db_, kCo, primary), lastBank);
        bool oneBatch = false;
        EXPECT_EQ(log(&oneBatch), c.logged);
        EXPECT_TRUE(oneBatch);
    }
    // The first save made the bank the default one: the company had none.
    EXPECT_EQ(isDefault(primary), 1);
    // Saved without a link: an empty text, which is no link.
    EXPECT_EQ(CompanySetupStore::linkedAccount(*db_, kCo), std::nullopt);
    // NULL and empty text both have to read as no link. The updates need no WHERE, as this test
    // saves a single company.
    db_->execute(s("UPDATE companies SET google_account_email = NULL"));
    EXPECT_EQ(CompanySetupStore::linkedAccount(*db_, kCo), std::nullopt);
    db_->execute(s("UPDATE companies SET google_account_email = 'ram@example.com'"));
    EXPECT_EQ(CompanySetupStore::linkedAccount(*db_, kCo),
              std::optional<QString>(s("ram@example.com")));
    // An unknown company or account code gives an empty optional, not an exception.
    EXPECT_FALSE(CompanySetupStore::read(*db_, s("OTHER")));
    EXPECT_FALSE(CompanySetupStore::bankAccount(*db_, kCo, s("NO_SUCH")));
}

// The counterpart of the first save above, where the primary bank became the default because there
// was none. The further account is added before any company row is saved.
TEST_F(CompanySetupStoreTest, ANewPrimaryBankIsNoDefaultWhenTheCompanyHasOne) {
    const QString code = CompanySetupStore::addBankAccount(*db_, kCo, bank("HDFC Bank", 0), 7);
    EXPECT_EQ(code, s("USR_ACC_7"));
    // The flag is set by plain SQL because addBankAccount() leaves it at 0.
    db_->execute(s("UPDATE ledgers SET is_default_bank = 1 WHERE account_code = ?"), {code});
    CompanySetupStore::save(*db_, profile(), bank("Punjab National Bank", 0));
    EXPECT_EQ(isDefault(CompanySetupStore::primaryBankCode()), 0);
    EXPECT_EQ(isDefault(code), 1);
}

TEST_F(CompanySetupStoreTest, ARefusedValueWritesNothing) {
    struct Case {
        const char* name;
        CompanyProfile profile;
        std::optional<CompanyBankAccount> bank;
    };
    std::vector<Case> cases;
    // Starts from a fresh valid profile and, unless told otherwise, a valid bank, so the one
    // change made is what gets refused.
    const auto with = [&](const char* name, auto change,
                          std::optional<CompanyBankAccount> b = bank("PNB", 10)) {
        CompanyProfile p = profile();
        change(p);
        cases.push_back({name, std::move(p), std::move(b)});
    };
    with("no identifier", [](CompanyProfile& p) { p.id = s(" "); });
    with("a blank name", [](CompanyProfile& p) { p.name = s("  "); });
    with("no such TDS mode", [](CompanyProfile& p) { p.tdsMode = s("SOMETIMES"); });
    with("a TDS mode without a TAN", [](CompanyProfile& p) { p.tanNo.clear(); });
    with("a bank without a name", [](CompanyProfile&) {}, bank(" ", 10));
    // 1e11 is 100000000000 and is refused; the last check of this test shows that -99999999999.99,
    // a paisa short of it on the credit side, still passes.
    with("a bank opening beyond the limit", [](CompanyProfile&) {}, bank("PNB", 1e11));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // refusal() gives the reason without saving, and save() must throw a DataError with the
        // same text, so a caller may show either.
        const QString why = CompanySetupStore::refusal(c.profile, c.bank);
        EXPECT_FALSE(why.isEmpty());
        try {
            CompanySetupStore::save(*db_, c.profile, c.bank);
            ADD_FAILURE() << "saved";
        } catch (const DataError& e) {
            EXPECT_EQ(e.message(), why);
        }
        EXPECT_EQ(count("companies"), 0);
        EXPECT_EQ(count("ledgers"), ledgersBefore_);
        EXPECT_EQ(count("sync_log"), 0);
    }
    // addBankAccount() checks the account itself and does not rely on an earlier call to
    // refusal().
    EXPECT_THROW(CompanySetupStore::addBankAccount(*db_, kCo, bank("", 5), 1), DataError);
    EXPECT_EQ(count("ledgers"), ledgersBefore_);
    EXPECT_EQ(count("sync_log"), 0);
    EXPECT_TRUE(CompanySetupStore::refusal(profile(), bank("PNB", -99999999999.99)).isEmpty());
}

TEST_F(CompanySetupStoreTest, AFailureMidSaveLeavesNothing) {
    struct Case {
        const char* name;
        const char* failing;  // the statement that fails, by its text
        int at;               // its how-manieth run
    };
    // The points lie ever later in the save. The log fails at its second insert because the first
    // belongs to the bank's ledger, so rows already written must be taken back.
    const std::vector<Case> cases = {
        {"the company row after the bank", "INSERT INTO companies", 1},
        {"the company's log row", "INSERT INTO sync_log", 2},
        {"the default chart of a new company", "INTO account_groups", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int seen = 0;
        // The count goes up only for statements containing the text, as && stops before ++seen
        // otherwise. With at = 2 the first match returns an empty string and runs, and the second
        // fails with "disk full".
        db_->setFailureHook([&](const QString& sql) {
            return sql.contains(s(c.failing)) && ++seen == c.at ? s("disk full") : QString();
        });
        EXPECT_THROW(CompanySetupStore::save(*db_, profile(), bank("PNB", 10)), DataError);
        // Cleared before anything else runs: the hook holds references to seen and c, which end
        // with this round of the loop.
        db_->setFailureHook({});
        // Shows that the save got as far as the chosen statement and ran no further match after
        // it. Without this, a statement whose text changed would go unnoticed.
        EXPECT_EQ(seen, c.at) << "the statement ran";
        EXPECT_EQ(count("companies"), 0);
        EXPECT_EQ(count("ledgers"), ledgersBefore_);
        EXPECT_EQ(count("sync_log"), 0);
        // An open transaction here would carry over into the next case, which uses the same
        // connection.
        EXPECT_FALSE(db_->inTransaction());
    }

    // The further accounts: an add whose log row fails keeps no ledger, a delete whose log row
    // fails keeps the ledger.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("INSERT INTO sync_log")) ? s("disk full") : QString();
    });
    EXPECT_THROW(CompanySetupStore::addBankAccount(*db_, kCo, bank("HDFC", 0), 1), DataError);
    db_->setFailureHook({});
    EXPECT_EQ(count("ledgers"), ledgersBefore_);
    const QString code = CompanySetupStore::addBankAccount(*db_, kCo, bank("HDFC", 0), 1);
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("INSERT INTO sync_log")) ? s("disk full") : QString();
    });
    // Only the log insert is made to fail, so finding the ledger afterwards shows that its removal
    // and its log row stand or fall together.
    EXPECT_THROW(CompanySetupStore::deleteBankAccount(*db_, kCo, code), DataError);
    db_->setFailureHook({});
    EXPECT_TRUE(CompanySetupStore::bankAccount(*db_, kCo, code));
    EXPECT_FALSE(db_->inTransaction());
}

// The number passed is where the search for a code starts. Both calls pass 5: the first gets
// USR_ACC_5, and the second finds that taken and gets USR_ACC_6.
TEST_F(CompanySetupStoreTest, AFurtherAccountIsAddedUnderAFreeCodeAndDeletedOnlyWhenUnused) {
    const CompanyBankAccount hdfc = bank("HDFC Bank", -300.1);
    const QString first = CompanySetupStore::addBankAccount(*db_, kCo, hdfc, 5);
    const QString second = CompanySetupStore::addBankAccount(*db_, kCo, bank("SBI", 0), 5);
    EXPECT_EQ(first, s("USR_ACC_5"));
    EXPECT_EQ(second, s("USR_ACC_6"));
    EXPECT_EQ(CompanySetupStore::bankAccount(*db_, kCo, first), hdfc);
    EXPECT_EQ(isDefault(first), 0);

    // A voucher that debits the first account is enough to make it count as used; the second stays
    // without one.
    db_->execute(s("INSERT INTO contra_voucher_master (company_id, voucher_no, voucher_date, "
                   "dr_account_code, cr_account_code, total_amount) VALUES (?, 'C1', "
                   "'2025-05-01', ?, 'CASH', 10)"),
                 {kCo, first});
    EXPECT_TRUE(CompanySetupStore::bankAccountInUse(*db_, kCo, first));
    EXPECT_FALSE(CompanySetupStore::bankAccountInUse(*db_, kCo, second));
    // Use is looked up within the given company, so the same code under another identifier is not
    // in use.
    EXPECT_FALSE(CompanySetupStore::bankAccountInUse(*db_, s("OTHER"), first));

    // Removes the log rows of the two adds, so that the refused delete can be seen to log nothing
    // and the second delete to log exactly one row.
    db_->execute(s("DELETE FROM sync_log"));
    // An account in use is no error: the answer is false and the ledger stays.
    EXPECT_FALSE(CompanySetupStore::deleteBankAccount(*db_, kCo, first));
    EXPECT_TRUE(CompanySetupStore::bankAccount(*db_, kCo, first));
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(CompanySetupStore::deleteBankAccount(*db_, kCo, second));
    EXPECT_FALSE(CompanySetupStore::bankAccount(*db_, kCo, second));
    EXPECT_EQ(log(), QStringList{s("DELETE ledgers ") + second});
}
