// The payment, receipt, journal and contra states handed their books, preferences and drive,
// with nothing of the process set up: no selected company, no process-wide preferences or
// drive. The lists come from the books they were handed, what a user keys is saved there in one
// unit of work, numbers move in their own preferences, and their own drive alone is asked for
// the backup.
#include <gtest/gtest.h>

#include "fakes/own_company.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/temp_dir.h"
#include "fakes/utf8_text.h"
#include "services/accounts/account_master_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/voucher_config_prefs.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "vouchers/bank/payment_state.h"
#include "vouchers/bank/receipt_state.h"
#include "vouchers/journal/contra_voucher_state.h"
#include "vouchers/journal/journal_voucher_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Returns the code of the saved account, as none is set here. Callers must pass that code on, not
// the name, when they fill grid lines or compare stored rows.
QString ledger(SqliteDatabase& db, const char* name, const char* group) {
    LedgerAccount account;
    account.companyId = kCo;
    account.name = s(name);
    account.groupCode = s(group);
    return AccountMasterStore::save(db, account).code;
}

// Scans the rows for the code and stops at the first match; an empty list gives false. A row
// without an account_code reads as an empty string, so an empty code would match it.
bool offers(const std::vector<QVariantMap>& rows, const QString& code) {
    for (const QVariantMap& row : rows)
        if (row.value(s("account_code")).toString() == code) return true;
    return false;
}

// Payment and receipt run through the same steps by way of their common base, BankVoucherState.
// Each pass builds its own company, so the counts of one row, one unit of work and one backup
// request hold for each case by itself.
TEST(VouchersHanded, BankVoucherSavesIntoTheBooksItIsHanded) {
    struct Case {
        const char* type;
        const char* partyGroup;
        const char* number;
        // Whole paise, so that the stored amount can be compared exactly after its trip through a
        // double: 1234567 goes in as 12345.67 and must come back as 1234567.
        qint64 paise;
    };
    const Case cases[] = {
        {"PAYMENT", "GRP_SUNDRY_CREDITORS", "000451", 1234567},
        {"RECEIPT", "GRP_SUNDRY_DEBTORS", "RC-77", 890001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Today is fixed to the voucher's own date before the state is built, so the outcome does
        // not hang on the day the test is run.
        Clock::setFixed(QDateTime(QDate(2025, 6, 12), QTime(11, 0)));
        OwnCompany company;
        SqliteDatabase* const db = company.db.get();
        OwnSources& sources = *company.sources;
        // Both ledgers are saved before start(), after which the state's lists are expected to
        // offer them. They go straight to the database handle and not through the sources, whose
        // units are counted below.
        const QString bank = ledger(*db, "Northbank Current", "GRP_BANK_ACCOUNTS");
        const QString party = ledger(*db, "Gupta Traders", c.partyGroup);

        RecordingVoucherDialogs dialogs;
        const bool payment = s(c.type) == QLatin1String("PAYMENT");
        std::unique_ptr<BankVoucherState> state;
        if (payment)
            state = std::make_unique<PaymentScreenState>(
                sources.sources(), kCo, s("add"), std::nullopt, dialogs, PaymentScreenHooks{});
        else
            state = std::make_unique<ReceiptScreenState>(
                sources.sources(), kCo, s("add"), std::nullopt, dialogs, ReceiptScreenHooks{});
        // Left empty until onClose runs, which keeps a screen that never closed apart from one
        // that closed with false; only a close with true passes.
        std::optional<bool> closed;
        state->onClose = [&](bool result) { closed = result; };
        state->start();
        // The state is asked which side is the bank's and which the party's, since debit and
        // credit change places between a payment and a receipt. The grid lines below use the same
        // two calls, so they fit both types.
        EXPECT_TRUE(offers(state->accountsFor(state->bankSide()), bank));
        EXPECT_TRUE(offers(state->accountsFor(state->partySide()), party));

        const double amount = money::fromPaise(c.paise);
        state->setVoucherDate(QDateTime(QDate(2025, 6, 12), QTime(11, 0)));
        // Both lines carry the same amount, which keeps debit and credit equal.
        state->_onGridChanged(
            {{state->partySide(), party, s("Gupta Traders"), amount, QString()},
             {state->bankSide(), bank, s("Northbank Current"), amount, QString()}});
        // This keyed value is the one expected back as voucher_no in the stored row.
        state->_instNoController = s(c.number);
        // Runs the save's coroutine to its end, so the close, the rows and the backup request can
        // be checked straight after it.
        QCoro::waitFor(state->_save());
        // Reset ahead of the checks: a failing ASSERT leaves the test at once, and the fixed time
        // would otherwise stay on for the tests after it.
        Clock::reset();

        EXPECT_EQ(closed, std::optional<bool>(true));
        EXPECT_EQ(sources.books.units, 1);
        EXPECT_EQ(sources.books.lastCompany, kCo);
        const auto rows = db->query(s("SELECT voucher_type, voucher_no, voucher_date, "
                                      "account_code, bank_cash_account_code, total_amount "
                                      "FROM payment_voucher_master WHERE company_id = ?"),
                                    {kCo});
        ASSERT_EQ(rows.size(), 1u);
        const QVariantMap& h = rows.front();
        EXPECT_EQ(h.value(s("voucher_type")).toString(), s(c.type));
        EXPECT_EQ(h.value(s("voucher_no")).toString(), s(c.number));
        // The voucher was given a time of 11:00, but the column holds the day alone.
        EXPECT_EQ(h.value(s("voucher_date")).toString(), s("2025-06-12"));
        EXPECT_EQ(h.value(s("account_code")).toString(), party);
        EXPECT_EQ(h.value(s("bank_cash_account_code")).toString(), bank);
        EXPECT_EQ(money::toPaise(h.value(s("total_amount")).toDouble()), c.paise);
        // The backup is asked of the drive it was handed, once.
        EXPECT_EQ(sources.syncs.requests, QStringList{kCo});
        company.expectProcessUntouched();
    }
}

// Journal and contra share the steps through DcVoucherState. Unlike the bank vouchers above, no
// number is keyed here: the state proposes it from a counter, and the save must store that number
// and move the counter on.
TEST(VouchersHanded, JournalAndContraSaveIntoTheBooksTheyAreHanded) {
    struct Case {
        const char* name;
        const char* debitGroup;
        const char* number;  // proposed from the voucher's own counter, 41
        const char* table;
        qint64 paise;
    };
    // The counter's 41 is padded to three digits behind the prefix and the voucher's title, giving
    // OV/Journal Voucher/041 for the journal.
    const Case cases[] = {
        {"journal", "GRP_INDIRECT_EXPENSE", "OV/Journal Voucher/041", "journal_master", 4500050},
        {"contra", "GRP_CASH_IN_HAND", "OV/Contra/041", "contra_voucher_master", 2000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clock::setFixed(QDateTime(QDate(2025, 6, 12), QTime(11, 0)));
        OwnCompany company;
        SqliteDatabase& db = *company.db;
        OwnSources& sources = *company.sources;
        // The case's name is part of the preference key, so it has to keep the spelling the key
        // uses; the counter must be set before start(), as the proposed number is checked right
        // after it.
        const QString counter = VoucherConfigPrefs::key(kCo, s(c.name) + s("_starting_number"));
        sources.prefs.setInt(counter, 41);
        const QString bank = ledger(db, "Northbank Current", "GRP_BANK_ACCOUNTS");
        const QString debit = ledger(db, "Office Rent", c.debitGroup);

        // The test keeps its own share of the dialogs, so their messages can be printed if the
        // voucher does not close.
        const auto dialogs = std::make_shared<RecordingVoucherDialogs>();
        const bool journal = s(c.name) == QLatin1String("journal");
        std::shared_ptr<DcVoucherState> state;
        if (journal)
            state = std::make_shared<JournalVoucherScreenState>(sources.sources(), kCo, s("add"),
                                                                std::nullopt, dialogs);
        else
            state = std::make_shared<ContraVoucherScreenState>(sources.sources(), kCo, s("add"),
                                                               std::nullopt, dialogs);
        std::optional<bool> closed;
        state->onClose = [&](bool result) { closed = result; };
        state->start();
        EXPECT_TRUE(offers(state->gridAccounts(), bank));
        EXPECT_TRUE(offers(state->gridAccounts(), debit));
        EXPECT_EQ(state->_voucherNoController, s(c.number));

        const double amount = money::fromPaise(c.paise);
        state->setVoucherDate(QDate(2025, 6, 12));
        state->_onGridChanged({{s("D"), debit, s("Office Rent"), amount, QString()},
                               {s("C"), bank, s("Northbank Current"), amount, QString()}});
        QCoro::waitFor(state->_save());
        Clock::reset();

        EXPECT_EQ(closed, std::optional<bool>(true))
            << dialogs->messages.join(s("; ")).toStdString();
        EXPECT_EQ(sources.books.units, 1);
        EXPECT_EQ(sources.books.lastCompany, kCo);
        // A table name cannot be a bound parameter, so it is joined into the text from the fixed
        // cases; the company is still bound.
        const auto rows = db.query(s("SELECT id, voucher_no, voucher_date FROM ") + s(c.table) +
                                       s(" WHERE company_id = ?"),
                                   {kCo});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().value(s("voucher_no")).toString(), s(c.number));
        EXPECT_EQ(rows.front().value(s("voucher_date")).toString(), s("2025-06-12"));
        // The two vouchers are read differently: the journal's total is the sum of its debit
        // entries, the contra's is a column of its master row. A missing result becomes an empty
        // QVariant, which reads as 0 and fails the comparison with the paise.
        const QVariant stored =
            journal ? db.scalar(s("SELECT SUM(amount) FROM journal_entries WHERE journal_id = ? "
                                  "AND entry_type = 'DEBIT'"),
                                {rows.front().value(s("id"))})
                          .value_or(QVariant())
                    : db.scalar(s("SELECT total_amount FROM contra_voucher_master WHERE id = ?"),
                                {rows.front().value(s("id"))})
                          .value_or(QVariant());
        EXPECT_EQ(money::toPaise(stored.toDouble()), c.paise);
        // The next number is in its own preferences; the backup asked of its own drive, once.
        EXPECT_EQ(sources.prefs.getInt(counter), std::optional<qint64>(42));
        EXPECT_EQ(sources.syncs.requests, QStringList{kCo});
        company.expectProcessUntouched();
    }
}

}  // namespace
