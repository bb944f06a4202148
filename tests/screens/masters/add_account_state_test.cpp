// The account master's state on a real company file: the stored ledger row and its log rows,
// the opening bills and uncleared cheques keeping their ids, the delete refusals, the groups,
// the checks, the banner, the net-banking addresses and the PIN-code look-up.
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <algorithm>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "fakes/fake_http_server.h"
#include "fakes/item_bill_books.h"
#include "fakes/own_company.h"
#include "fakes/sample_company.h"
#include "fakes/sync_log_rows.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/masters/account/add_account_state.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/lookup/pincode_lookup.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/reports/bank_net_banking.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

using orvanta::test::kCo;

// Drives AddAccountState without any widget, over a company file of its own. Each test opens a
// state, sets its fields, runs the save or delete coroutine to its end with QCoro::waitFor, and
// then reads the stored rows by SQL. Opening the account again with its code shows what the form
// makes of those rows.
class AccountMaster : public ::testing::Test {
  protected:
    void SetUp() override {
        // Notifiers, rates, the PIN-code look-up and the deployment settings belong to the whole
        // process, so each test starts by clearing them.
        resetAppNotifiersForTests();
        DepreciationRateService::resetForTests();
        PincodeLookup::resetForTests();
        DeploymentSettings::resetForTests();
        QFile rates(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                    s("/assets/data/income_tax_depreciation_rates_india.csv"));
        rates.open(QIODevice::ReadOnly);
        env_.writeDataFile(s("income_tax_depreciation_rates_india.csv"), rates.readAll());
        // The clock stands still. New account and group codes are made from its milliseconds,
        // which is why some tests move it between two saves.
        Clock::setFixed(QDateTime(QDate(2025, 6, 10), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
    }
    void TearDown() override {
        // Checks the log rows after every test of this fixture, while the handle is still there;
        // the condition covers a SetUp that got no database.
        if (db_) orvanta::test::expectEveryLogRowNamed(*db_);
        db_.reset();
        Clock::reset();
        DeploymentSettings::resetForTests();
        PincodeLookup::resetForTests();
    }

    // Builds a state and runs its load to the end; `last_` keeps how it opened: as a new account,
    // for editing, or as a bank account. Each call gives a state of its own, so an older one can
    // stay open next to it.
    std::unique_ptr<AddAccountState> open(std::optional<QString> code = std::nullopt) {
        auto st =
            std::make_unique<AddAccountState>(processSources(), kCo, QString(), nullptr, code);
        last_ = QCoro::waitFor(st->_initAndLoadData());
        return st;
    }
    // Picks a loaded group by its code and stops there. An unknown code fails the test, but FAIL
    // leaves only this function.
    static void pick(AddAccountState& st, const char* code) {
        for (const auto& g : st._groups)
            if (g.code == s(code)) return st._onGroupPicked(g);
        FAIL() << code;
    }
    static AddAccountState::SaveResult save(AddAccountState& st) {
        return QCoro::waitFor(st._saveAccount());
    }
    // The stored row by column name, or an empty map when there is none, which the delete test
    // relies on.
    QVariantMap ledger(const QString& code) {
        auto rows = db_->query(s("SELECT * FROM ledgers WHERE company_id = ? AND account_code = ?"),
                               {kCo, code});
        return rows.empty() ? QVariantMap() : rows.front();
    }
    // A query that gives no value counts as 0.
    int count(const char* sql, const QVariantList& params = {}) {
        return db_->scalar(s(sql), params).value_or(0).toInt();
    }
    // A debtor that passes the checks.
    static void fillParty(AddAccountState& st, const char* name) {
        st._nameController = s(name);
        pick(st, "GRP_SUNDRY_DEBTORS");
        // A debtor needs both: a PAN of five letters, four digits and a letter, and a PIN code of
        // six digits.
        st.setPan(s("ABCDE1234F"));
        st.setPincode(s("141001"));
    }

    // Declared first, so it is destroyed last, after the handle on its file.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    AddAccountState::OpenResult last_ = AddAccountState::OpenResult::newAccount;
};

using Kind = AddAccountState::SaveResult::Kind;

TEST_F(AccountMaster, OpeningIsSignedByItsSideAndByTheGroup) {
    // `stored` is the signed opening in the ledger row, debit positive and credit negative; the
    // two `shown` fields are what the form displays when the account is opened again.
    struct Case {
        const char* group;
        const char* amount;
        const char* side;
        double stored;
        const char* shownAmount;
        const char* shownSide;
    };
    // 500 Cr is stored as -500 and opens as 500.0 Cr. A zero has no sign, so its Cr comes back as
    // Dr. "1,000" does not count as a figure and is stored as 0. The expense and sales groups take
    // no opening, so their 700 is stored as 0.
    const Case cases[] = {
        {"GRP_SUNDRY_DEBTORS", "500", "Cr", -500, "500.0", "Cr"},
        {"GRP_SUNDRY_DEBTORS", "0", "Cr", 0, "0.0", "Dr"},
        {"GRP_SUNDRY_DEBTORS", "1,000", "Dr", 0, "0.0", "Dr"},
        {"GRP_SUNDRY_DEBTORS", "12.5", "Dr", 12.5, "12.5", "Dr"},
        {"GRP_INDIRECT_EXPENSE", "700", "Dr", 0, "0.0", "Dr"},
        {"GRP_SALES", "700", "Dr", 0, "0.0", "Dr"},
        {"GRP_STOCK_IN_HAND", "300", "Cr", 300, "300.0", "Dr"},  // picking stock sets Dr
        {"GRP_CAPITAL", "900", "Dr", -900, "900.0", "Cr"},       // picking capital sets Cr
    };
    // Numbers the accounts, because a name that already exists is refused.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group + QString::number(n).toStdString());
        auto st = open();
        st->_nameController = s("Account ") + QString::number(++n);
        // The side is set before the group is picked, so that the pick can overrule it, as the
        // stock and capital rows expect.
        st->setOpeningSide(s(c.side));
        pick(*st, c.group);
        if (QString::fromLatin1(c.group) == s("GRP_SUNDRY_DEBTORS")) {
            st->setPan(s("ABCDE1234F"));
            st->setPincode(s("141001"));
        }
        st->setOpeningAmount(s(c.amount));
        st->setOpeningBills({{std::nullopt, s("B1"), QDate(2025, 1, 5), 100}});
        // One millisecond on, so that each account gets a code from its own moment.
        Clock::setFixed(Clock::now().addMSecs(1));
        const auto r = save(*st);
        ASSERT_EQ(r.kind, Kind::inserted) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(ledger(r.code).value(s("opening_balance")).toDouble(), c.stored);
        // Bills are written whatever the group.
        EXPECT_EQ(
            count("SELECT COUNT(*) FROM opening_balance_bills WHERE account_code = ?", {r.code}),
            1);
        // Opened again from the file: the form shows the amount without its sign, and the side
        // apart from it.
        auto again = open(r.code);
        EXPECT_EQ(last_, AddAccountState::OpenResult::editing);
        EXPECT_EQ(again->_openingBalanceController, s(c.shownAmount));
        EXPECT_EQ(again->_openingSide, s(c.shownSide));
    }
    // A capital account stored with a debit still opens as Cr.
    db_->execute(
        s("UPDATE ledgers SET opening_balance = 50 WHERE group_code = 'GRP_CAPITAL' AND "
          "account_code LIKE 'USR_ACC_%'"));
    const QString capital =
        db_->scalar(s("SELECT account_code FROM ledgers WHERE group_code = 'GRP_CAPITAL' AND "
                      "account_code LIKE 'USR_ACC_%'"))
            ->toString();
    EXPECT_EQ(open(capital)->_openingSide, s("Cr"));
}

TEST_F(AccountMaster, ANewAssetGetsItsDepreciationLedgerInTheSameBatch) {
    // The new account's code is USR_ACC_ followed by this number. It falls in November 2023, so
    // the last financial year to have ended closed on 31 March 2023.
    Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1700000000000));
    auto st = open();
    st->_nameController = s("Plant");
    pick(*st, "GRP_FIXED_ASSETS");
    // The category is chosen before the type, which is picked by its index.
    st->pickAssetCategory(st->_assetCategories.front().first);
    st->pickAssetType(0);
    st->setOpeningAmount(s("250000"));
    EXPECT_EQ(st->_purchaseDate->date(), QDate(2023, 3, 31));  // the last ended year
    const auto r = save(*st);
    ASSERT_EQ(r.kind, Kind::inserted) << r.message.toStdString();
    EXPECT_EQ(r.code, s("USR_ACC_1700000000000"));
    // The depreciation ledger is tied to its asset by its code: the asset's code with _DEP added.
    const auto dep = ledger(s("USR_ACC_1700000000000_DEP"));
    EXPECT_EQ(dep.value(s("name_en")).toString(), s("Depreciation - Plant"));
    // Only the prefix is translated; the asset's name stays as it was typed.
    EXPECT_EQ(dep.value(s("name_hi")).toString(), s("मूल्यह्रास - Plant"));
    EXPECT_EQ(dep.value(s("group_code")).toString(), s("GRP_DEPRECIATION"));
    const auto asset = ledger(r.code);
    EXPECT_EQ(asset.value(s("purchase_date")).toString(), s("2023-03-31T00:00:00.000"));
    // A new asset's written-down value starts at its opening.
    EXPECT_DOUBLE_EQ(asset.value(s("current_wdv")).toDouble(), 250000);
    // The asset and its depreciation ledger each have a log row, and both rows carry the same
    // batch id.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log WHERE operation = 'INSERT' AND table_name = "
                    "'ledgers'"),
              2);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT batch_id) FROM sync_log"), 1);

    // The written-down value follows the opening until the depreciation run has written a row.
    auto edit = open(r.code);
    edit->setOpeningAmount(s("240000"));
    ASSERT_EQ(save(*edit).kind, Kind::updated);
    EXPECT_DOUBLE_EQ(ledger(r.code).value(s("current_wdv")).toDouble(), 240000);
    // Stands in for a depreciation run: one schedule row, and a written-down value of 204000,
    // which is 240000 less 15 percent.
    db_->execute(s("INSERT INTO asset_depreciation_schedule (company_id, account_code, "
                   "financial_year) VALUES (?, ?, '2024-25')"),
                 {kCo, r.code});
    db_->execute(s("UPDATE ledgers SET current_wdv = 204000 WHERE account_code = ?"), {r.code});
    // Opened after the schedule row was written. The new opening of 230000 is stored, but the
    // written-down value stays at 204000, because it now comes from the run.
    auto later = open(r.code);
    later->setOpeningAmount(s("230000"));
    ASSERT_EQ(save(*later).kind, Kind::updated);
    EXPECT_DOUBLE_EQ(ledger(r.code).value(s("current_wdv")).toDouble(), 204000);
    EXPECT_DOUBLE_EQ(ledger(r.code).value(s("opening_balance")).toDouble(), 230000);
    // The depreciation ledger keeps its name when the asset is renamed.
    EXPECT_EQ(ledger(s("USR_ACC_1700000000000_DEP")).value(s("name_en")).toString(),
              s("Depreciation - Plant"));
}

TEST_F(AccountMaster, AFailureAtTheChequeInsertLeavesNoRowAtAll) {
    auto st = open();
    fillParty(*st, "Sharma Traders");
    st->setUnclearedCheques({{std::nullopt, s("CHQ1"), QDate(2025, 3, 1), 500}}, {});
    // The company file has ledgers of its own, so the count is compared with this one and not with
    // zero.
    const int ledgersBefore = count("SELECT COUNT(*) FROM ledgers");
    // The hook sees each statement's SQL: a text it returns becomes that statement's error, and an
    // empty string lets it run. The cheque insert is chosen because the ledger row belongs to the
    // same save and has to vanish with it.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("INSERT INTO opening_balance_bank_items")) ? s("disk full")
                                                                         : QString();
    });
    const auto r = save(*st);
    // Taken off before the counts, and so that the second save can succeed.
    db_->setFailureHook({});
    EXPECT_EQ(r.kind, Kind::failed);
    EXPECT_EQ(r.message, s("Failed to save account: disk full"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), ledgersBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM opening_balance_bank_items"), 0);
    // The form keeps its values and saves on the next press.
    EXPECT_EQ(save(*st).kind, Kind::inserted);
}

TEST_F(AccountMaster, OpeningRowsKeepTheirIdsAndClearingDates) {
    auto st = open();
    fillParty(*st, "Gupta Sons");
    st->setOpeningSide(s("Cr"));
    st->setOpeningAmount(s("1000"));
    // The bills come to 1050 against an opening of 1000; a mismatch is shown on the form but does
    // not stop the save.
    st->setOpeningBills({{std::nullopt, s("INV-1"), QDate(2025, 1, 5), 600},
                         {std::nullopt, s("INV-2"), QDate(2025, 2, 1), 400},
                         {std::nullopt, s("INV-3"), QDate(2025, 2, 9), 50}});
    st->setUnclearedCheques({{std::nullopt, s("I1"), QDate(2025, 3, 5), 80},
                             {std::nullopt, s("I2"), QDate(2025, 3, 6), 90}},
                            {{std::nullopt, s("D1"), QDate(2025, 3, 2), 70}});
    const auto r = save(*st);
    ASSERT_EQ(r.kind, Kind::inserted);
    // Ids follow the order of entry, so index 0 is INV-1 and index 2 is INV-3.
    const auto bills =
        db_->query(s("SELECT id, bill_ref, bill_date, dr_cr FROM "
                     "opening_balance_bills ORDER BY id"));
    ASSERT_EQ(bills.size(), 3u);
    EXPECT_EQ(bills[0].value(s("bill_date")).toString(), s("2025-01-05"));
    // A bill takes the side of the party's opening, here Cr.
    EXPECT_EQ(bills[0].value(s("dr_cr")).toString(), s("CR"));
    const auto items =
        db_->query(s("SELECT id, item_type, clr_date FROM "
                     "opening_balance_bank_items ORDER BY id"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].value(s("item_type")).toString(), s("ISSUED"));  // issued first
    EXPECT_EQ(items[2].value(s("item_type")).toString(), s("DEPOSITED"));
    // An empty clearing date marks the cheque as still uncleared.
    EXPECT_TRUE(items[0].value(s("clr_date")).isNull());

    // The reconciliation clears I1; a receipt settles INV-1, a cancelled one INV-3.
    const qint64 i1 = items[0].value(s("id")).toLongLong();
    db_->execute(s("UPDATE opening_balance_bank_items SET clr_date = '2025-04-02' WHERE id = ?"),
                 {i1});
    // Writes a receipt that settles an opening bill by its id, and marks the receipt as cancelled
    // or live.
    const auto voucher = [&](int cancelled, const QVariant& billId) {
        db_->execute(s("INSERT INTO payment_voucher_master (company_id, voucher_type, voucher_no, "
                       "voucher_date, account_code, bank_cash_account_code, total_amount, "
                       "is_cancelled) VALUES (?, 'RECEIPT', 'R1', '2025-05-01', ?, 'ACC_CASH', "
                       "1, ?)"),
                     {kCo, r.code, cancelled});
        // lastInsertRowId() must be read right after the receipt's own insert, or the entry would
        // hang on another row.
        db_->execute(s("INSERT INTO payment_clearance_entries (payment_voucher_id, "
                       "clearance_type, against_opening_bill_id, amount_cleared) VALUES (?, "
                       "'OPENING', ?, 1)"),
                     {db_->lastInsertRowId(), billId});
    };
    voucher(0, bills[0].value(s("id")));
    voucher(1, bills[2].value(s("id")));

    // Opened after the clearing and the receipts were written, so the lists carry the stored ids.
    auto edit = open(r.code);
    ASSERT_EQ(edit->_openingBills.size(), 3u);
    ASSERT_EQ(edit->_issuedItems.size(), 2u);
    // Change INV-1, drop INV-3 (only a cancelled receipt names it), add INV-4; change I1,
    // drop I2, add a deposit.
    std::vector<OpeningBill> changedBills = edit->_openingBills;
    // The bills are changed on a copy of the loaded list: a row that keeps its id is updated, a
    // row missing from the list is deleted, and one with an empty id is inserted.
    changedBills[0].amount = 650;
    changedBills.erase(changedBills.begin() + 2);
    changedBills.push_back({std::nullopt, s("INV-4"), QDate(2025, 3, 1), 10});
    edit->setOpeningBills(changedBills);
    std::vector<UnclearedBankItem> issued = edit->_issuedItems;
    issued[0].refNo = s("I1-A");
    // Drops I2, the last of the two issued cheques.
    issued.pop_back();
    std::vector<UnclearedBankItem> deposited = edit->_depositedItems;
    deposited.push_back({std::nullopt, s("D2"), QDate(2025, 3, 9), 5});
    edit->setUnclearedCheques(issued, deposited);
    ASSERT_EQ(save(*edit).kind, Kind::updated);
    const auto after =
        db_->query(s("SELECT id, bill_ref, amount FROM opening_balance_bills "
                     "ORDER BY id"));
    ASSERT_EQ(after.size(), 3u);
    // INV-1 still has its id, so the receipt that names this id goes on settling the right bill.
    // Deleting and inserting it again would have cut that link.
    EXPECT_EQ(after[0].value(s("id")), bills[0].value(s("id")));
    EXPECT_DOUBLE_EQ(after[0].value(s("amount")).toDouble(), 650);
    EXPECT_EQ(after[1].value(s("id")), bills[1].value(s("id")));
    // The newest id is INV-4; with three rows in all, INV-3 is gone.
    EXPECT_EQ(after[2].value(s("bill_ref")).toString(), s("INV-4"));
    // The cheque has its new number and still its clearing date of 2 April, which was written by
    // the reconciliation and not typed in the form.
    const auto cleared = db_->query(s("SELECT ref_no, clr_date FROM opening_balance_bank_items "
                                      "WHERE id = ?"),
                                    {i1});
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].value(s("ref_no")).toString(), s("I1-A"));
    EXPECT_EQ(cleared[0].value(s("clr_date")).toString(), s("2025-04-02"));
    // I1-A, D1 and D2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM opening_balance_bank_items"), 3);
    // Only the ledger's own update is logged.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log WHERE operation = 'UPDATE'"), 1);

    // Removing the bill a live receipt settles is refused and changes nothing.
    auto third = open(r.code);
    // Leaves out the first bill, INV-1, which the live receipt settles.
    std::vector<OpeningBill> withoutFirst(third->_openingBills.begin() + 1,
                                          third->_openingBills.end());
    third->setOpeningBills(withoutFirst);
    // The name is changed as well, to show that a refused save stores no part of the form.
    third->_nameController = s("Gupta Sons Renamed");
    const auto refused = save(*third);
    EXPECT_EQ(refused.kind, Kind::refused);
    EXPECT_EQ(refused.message,
              s("Bill INV-1 is already settled by a payment or receipt and cannot be removed."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM opening_balance_bills"), 3);
    // The stored name stands in capitals at this point, so the check compares with that form;
    // "Renamed" has not reached the row.
    EXPECT_EQ(ledger(r.code).value(s("name_en")).toString(), s("GUPTA SONS"));

    // A deleted year's payment carried to settle a bill of the books is no bill of the
    // breakdown: the master holds it apart, read-only, and a save keeps it, its own side too.
    db_->execute(s("UPDATE opening_balance_bills SET settles_kind = 'invoice', settles_id = 7, "
                   "dr_cr = 'DR' WHERE id = ?"),
                 {bills[1].value(s("id"))});
    // INV-2 now carries a settlement, so it moves out of the bills into the carried list, with its
    // own side DR although the party's opening is a credit.
    auto fourth = open(r.code);
    ASSERT_EQ(fourth->_openingBills.size(), 2u);  // INV-1 and INV-4
    ASSERT_EQ(fourth->_carriedSettlements.size(), 1u);
    EXPECT_EQ(fourth->_carriedSettlements[0].billRef, s("INV-2"));
    EXPECT_EQ(fourth->_carriedSettlements[0].side, s("DR"));
    // Saved without a change: the carried row is missing from the bill list, and the save must not
    // take that for a removal.
    const auto kept = save(*fourth);
    EXPECT_EQ(kept.kind, Kind::updated);
    EXPECT_EQ(count("SELECT COUNT(*) FROM opening_balance_bills WHERE settles_id = 7 AND "
                    "dr_cr = 'DR' AND amount = 400"),
              1);
    // INV-1 and INV-4 keep the party's side.
    EXPECT_EQ(count("SELECT COUNT(*) FROM opening_balance_bills WHERE dr_cr = 'CR'"), 2);
}

TEST_F(AccountMaster, DeleteIsRefusedWhileAnythingNamesTheAccount) {
    // Gives the asset a known moment, and so its code.
    Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1700000000000));
    auto st = open();
    st->_nameController = s("Lathe");
    pick(*st, "GRP_FIXED_ASSETS");
    st->pickAssetCategory(st->_assetCategories.front().first);
    st->pickAssetType(0);
    st->pickPurchaseDate(QDate(2024, 5, 1));
    // Saving the asset also makes its depreciation ledger, so there are two accounts to delete.
    const QString asset = save(*st).code;
    const QString dep = asset + s("_DEP");

    // A journal on the depreciation ledger keeps both.
    db_->execute(s("INSERT INTO journal_master (company_id, voucher_no, voucher_date) VALUES "
                   "(?, 'J1', '2025-03-31')"),
                 {kCo});
    // The entry belongs to the journal inserted just before, whose id is read here.
    db_->execute(s("INSERT INTO journal_entries (journal_id, account_code, entry_type, amount) "
                   "VALUES (?, ?, 'DR', 10)"),
                 {db_->lastInsertRowId(), dep});
    // The delete is asked for the asset, which has no entry itself; the one on its depreciation
    // ledger is enough to refuse it.
    auto r = QCoro::waitFor(st->_deleteAccount(asset));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, s("Entries exist for this account, cannot delete."));
    EXPECT_FALSE(ledger(asset).isEmpty());

    // With the entry gone, one delete takes both ledgers and logs each of them.
    db_->execute(s("DELETE FROM journal_entries"));
    r = QCoro::waitFor(st->_deleteAccount(asset));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(ledger(asset).isEmpty());
    EXPECT_TRUE(ledger(dep).isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log WHERE operation = 'DELETE'"), 2);

    // A party with opening bills stays; the one shown in the form resets it when deleted.
    auto party = open();
    fillParty(*party, "Bill Holder");
    party->setOpeningBills({{std::nullopt, s("X"), QDate(2025, 1, 1), 5}});
    const QString holder = save(*party).code;
    // No voucher names this party; its single opening bill is reason enough.
    EXPECT_FALSE(QCoro::waitFor(party->_deleteAccount(holder)).ok);
    auto plain = open();
    fillParty(*plain, "Plain Party");
    // Moves the clock on, so that the second party's code comes from a moment of its own.
    Clock::setFixed(Clock::now().addMSecs(5));
    const QString code = save(*plain).code;
    // This state has the account open while deleting it, so the form must let go of it: the
    // editing code and the name are emptied and `formReset` tells the screen.
    auto shown = open(code);
    r = QCoro::waitFor(shown->_deleteAccount(code));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.formReset);
    EXPECT_FALSE(shown->_editingAccountCode.has_value());
    EXPECT_TRUE(shown->_nameController.isEmpty());
}

TEST_F(AccountMaster, UpdateOfAVanishedAccountLogsNothing) {
    auto st = open();
    fillParty(*st, "Gone Soon");
    const QString code = save(*st).code;
    auto edit = open(code);
    // Deleted behind the back of the open form, as another window could do.
    db_->execute(s("DELETE FROM ledgers WHERE account_code = ?"), {code});
    // Counted after the raw delete, so that a difference can come only from the save.
    const int logs = count("SELECT COUNT(*) FROM sync_log");
    // Gives the save a bill to write, which would be left without an account if the save did not
    // undo everything.
    edit->setOpeningBills({{std::nullopt, s("B"), QDate(2025, 1, 1), 1}});
    // The update finds no row; it must report that and not insert the account anew.
    EXPECT_EQ(save(*edit).kind, Kind::failed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_log"), logs);
    EXPECT_EQ(count("SELECT COUNT(*) FROM opening_balance_bills"), 0);
}

TEST_F(AccountMaster, DuplicateNamesAndABankAccountAreRefused) {
    auto st = open();
    // Two blanks between the words here, and small letters with blanks at both ends in the second
    // name: for the check on duplicates the two are the same.
    fillParty(*st, "Sharma  Traders");
    ASSERT_EQ(save(*st).kind, Kind::inserted);
    auto second = open();
    fillParty(*second, " sharma traders ");
    const auto r = save(*second);
    EXPECT_EQ(r.kind, Kind::refused);
    // Tells the screen to put the cursor in the name field.
    EXPECT_TRUE(r.focusName);
    EXPECT_EQ(r.message, s("An account with this name already exists"));

    db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code) "
                   "VALUES (?, 'BANK1', 'HDFC', 'HDFC', 'GRP_BANK_ACCOUNTS')"),
                 {kCo});
    // The state itself is dropped at once; `last_` keeps the result, which says that bank accounts
    // do not belong in this form.
    open(s("BANK1"));
    EXPECT_EQ(last_, AddAccountState::OpenResult::bankAccount);
    // A code that is not in the file opens an empty form for a new account.
    auto unknown = open(s("NO_SUCH"));
    EXPECT_EQ(last_, AddAccountState::OpenResult::newAccount);
    EXPECT_FALSE(unknown->_editingAccountCode.has_value());
}

TEST_F(AccountMaster, TheFormChecksRunOnTheFieldsShown) {
    // With GST on, a creditor's form shows the GSTIN field and checks it.
    isGstApplicableNotifier().setValue(true);
    auto st = open();
    st->_nameController = s("P");
    pick(*st, "GRP_SUNDRY_CREDITORS");
    st->setPincode(s("141001"));
    // A valid GSTIN fills two more fields: 27 gives the state, and characters 3 to 12 give the
    // PAN.
    st->setGstin(s("27ABCDE1234F1Z5"));
    EXPECT_TRUE(st->_gstinValid);
    EXPECT_EQ(st->pan(), s("ABCDE1234F"));
    EXPECT_EQ(st->_stateController, s("Maharashtra"));
    EXPECT_TRUE(st->validateForm().isEmpty());

    // One change to a valid form, the field that must then report an error, and the key of its
    // message. The key is compared and not the text, so the language does not matter.
    struct Case {
        std::function<void(AddAccountState&)> change;
        const char* field;
        const char* key;
    };
    // In turn: a GSTIN one character short, a mobile number of five digits, an e-mail without a
    // full domain, a missing and a malformed PAN, a blank PIN code, MSME without its number, and
    // MSME with payment terms too long or left empty.
    const Case cases[] = {
        {[](auto& a) { a.setGstin(s("27ABCDE1234F1Z")); }, "gstin", "acc_invalid_gstin"},
        {[](auto& a) { a._phoneController = s("98765"); }, "mobile", "acc_mobile_exact_10"},
        {[](auto& a) { a._emailController = s("a@b"); }, "email", "acc_invalid_email"},
        {[](auto& a) {
             // The GSTIN is emptied first, because while it is valid the PAN is taken from it.
             a.setGstin(QString());
             a.setPan(QString());
         },
         "pan", "acc_required"},
        {[](auto& a) {
             a.setGstin(QString());
             // Ends in a digit where a PAN has a letter.
             a.setPan(s("ABCDE12345"));
         },
         "pan", "acc_invalid_pan"},
        {[](auto& a) { a.setPincode(s(" ")); }, "pincode", "acc_required"},
        {[](auto& a) { a.setMsmeRegistered(true); }, "msme", "acc_msme_number_required"},
        {[](auto& a) {
             a.setMsmeRegistered(true);
             a._msmeNoController = s("UDYAM-PB-01-0000001");
             // One day over the 45 allowed to a registered MSME.
             a._paymentTermsController = s("46");
         },
         "paymentTerms", "acc_payment_terms_max_45"},
        {[](auto& a) {
             a.setMsmeRegistered(true);
             a._msmeNoController = s("UDYAM-PB-01-0000001");
         },
         "paymentTerms", "acc_payment_terms_required_msme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A new form for each case, so that one case's change cannot reach the next.
        const auto opened = open();
        AddAccountState& a = *opened;
        a._nameController = s("P");
        pick(a, "GRP_SUNDRY_CREDITORS");
        a.setPincode(s("141001"));
        a.setGstin(s("27ABCDE1234F1Z5"));
        // Applied last, to a form that passes every check, so the error found comes from this
        // change.
        c.change(a);
        const auto errors = a.validateForm();
        EXPECT_EQ(errors.value(s(c.field)), s(c.key));
    }
    // A GSTIN gone invalid leaves the PAN it gave, checked again.
    st->setGstin(s("27ABCDE1234F1Z"));
    EXPECT_EQ(st->pan(), s("ABCDE1234F"));
    EXPECT_TRUE(st->_panValid);
    // Not mandatory: 46 days is stored.
    st->setGstin(s("27ABCDE1234F1Z5"));
    // Without the MSME mark the limit of 45 days does not apply.
    st->_paymentTermsController = s("46");
    const auto r = save(*st);
    ASSERT_EQ(r.kind, Kind::inserted) << r.message.toStdString();
    EXPECT_EQ(ledger(r.code).value(s("payment_terms_days")).toInt(), 46);
    EXPECT_EQ(ledger(r.code).value(s("pan_no")).toString(), s("ABCDE1234F"));
    // The note about the payment terms goes into the message; with an empty note the bracket is
    // left out.
    EXPECT_EQ(AddAccountState::savedBody(r.paymentNote),
              s("Account saved successfully (Payment Terms: 46 Days). Add another account?"));
    EXPECT_EQ(AddAccountState::savedBody(QString()),
              s("Account saved successfully. Add another account?"));
}

TEST_F(AccountMaster, DatesBannerAndBillTotals) {
    // Counting both ends, 4 October 2025 to 31 March 2026 is 28+30+31+31+28+31 = 179 days, and one
    // day earlier gives 180, which is no longer less.
    EXPECT_TRUE(AddAccountState::_isLessThan180DaysInFY(QDate(2025, 10, 4)));
    EXPECT_FALSE(AddAccountState::_isLessThan180DaysInFY(QDate(2025, 10, 3)));
    // That year has a 29 February, so the limit moves on by a day: 179 days from 5 October 2023,
    // 180 from the 4th.
    EXPECT_TRUE(AddAccountState::_isLessThan180DaysInFY(QDate(2023, 10, 5)));
    EXPECT_FALSE(AddAccountState::_isLessThan180DaysInFY(QDate(2023, 10, 4)));

    // The banner adds the typed opening to the other accounts' openings, here one of 1000 Dr.
    auto other = open();
    fillParty(*other, "Baseline Party");
    other->setOpeningAmount(s("1000"));
    ASSERT_EQ(save(*other).kind, Kind::inserted);
    // Opened after the first account was saved, because the other openings are read during the
    // load.
    auto st = open();
    st->setOpeningSide(s("Cr"));
    st->setOpeningAmount(s("400"));
    // 1000 Dr against 400 Cr leaves 600 missing on the credit side.
    EXPECT_EQ(st->diffInBooksText(), s("🔴 Diff in Books: ₹600.00 (Credit Short)"));
    st->setOpeningAmount(s("1000"));
    // Equal sides give no text at all, so there is no banner.
    EXPECT_FALSE(st->diffInBooksText().has_value());
    st->setOpeningAmount(s("1,000"));
    // "1,000" is not read as a figure and counts as 0, so the full 1000 is missing.
    EXPECT_EQ(st->diffInBooksText(), s("🔴 Diff in Books: ₹1000.00 (Credit Short)"));
    st->setOpeningAmount(s("1500"));
    // 1500 Cr is 500 more than the debit side has.
    EXPECT_EQ(st->diffInBooksText(), s("🔴 Diff in Books: ₹500.00 (Debit Short)"));

    const std::vector<OpeningBill> bills{{std::nullopt, s("A"), {}, 600},
                                         {std::nullopt, s("B"), {}, 400}};
    // The bills add up to 1000. A target up to one paisa away on either side still matches; two
    // paise do not, and a target of zero does not match bills that come to something.
    for (const auto& [target, match] : std::vector<std::pair<double, bool>>{{1000, true},
                                                                            {1000.005, true},
                                                                            {1000.01, true},
                                                                            {999.99, true},
                                                                            {1000.02, false},
                                                                            {0, false}})
        EXPECT_EQ(AddAccountState::billsMatch(bills, target), match) << target;
}

TEST_F(AccountMaster, GroupsListedNestedSearchedAndKept) {
    auto st = open();
    // The revenue group is kept out of the list, and Sales stands at the top level without a
    // parent.
    for (const auto& g : st->_groups) EXPECT_NE(g.code, s("GRP_REVENUE"));
    // Gives a copy, because adding or deleting a group changes the list; an empty option if the
    // code is not there.
    const auto find = [&](const char* code) {
        for (const auto& g : st->_groups)
            if (g.code == s(code)) return g;
        return AccountGroupOption{};
    };
    EXPECT_EQ(st->_groupDepth(find("GRP_SALES")), 0);
    EXPECT_FALSE(find("GRP_SALES").parentCode.has_value());
    // Asks again at each call, so it shows the groups offered at that moment.
    const auto offered = [&] {
        QStringList codes;
        for (const auto& g : st->_selectableGroupsForForm()) codes << g.code;
        return codes;
    };
    // A new account cannot go into the bank group here; the end of this test shows that an edited
    // one can.
    EXPECT_FALSE(offered().contains(s("GRP_BANK_ACCOUNTS")));

    // Two custom levels under a seeded top-level group; each takes its parent's nature.
    Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1700000000001));
    auto first = QCoro::waitFor(st->addGroup(s("Local Buyers"), QString(), find("GRP_CAPITAL")));
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    // A group's code is USR_GRP_ and the clock's milliseconds, so the clock moves on before the
    // second group.
    Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1700000000002));
    // The group just added becomes the parent, which puts this one two levels below Capital.
    auto second = QCoro::waitFor(st->addGroup(s("Debtors North"), s(""), *first.group));
    ASSERT_TRUE(second.ok);
    // Capital's nature has come down through both levels, and the empty Hindi name was filled with
    // the English one.
    EXPECT_EQ(second.group->nature, s("liability"));
    EXPECT_EQ(second.group->nameHi, s("Debtors North"));
    // A group that has just been added is also the one picked for the form.
    ASSERT_TRUE(st->_selectedGroup.has_value());
    EXPECT_EQ(st->_selectedGroup->code, s("USR_GRP_1700000000002"));
    EXPECT_EQ(st->_groupTextController, s("Debtors North"));
    // Six blanks and an arrow show a depth of two.
    EXPECT_EQ(st->groupDisplayText(*st->_selectedGroup), s("      ↳ Debtors North"));
    // A name of blanks counts as no name.
    EXPECT_EQ(QCoro::waitFor(st->addGroup(s(" "), QString(), find("GRP_CAPITAL"))).message,
              s("Name and Parent Group are required"));

    // "deb" over both names, in list order.
    QStringList matched;
    for (const auto& g : st->groupsMatching(s("deb"))) matched << g.code;
    EXPECT_EQ(matched, (QStringList{s("GRP_SUNDRY_DEBTORS"), s("USR_GRP_1700000000002")}));
    // One letter short, the text no longer names the group, so the pick is dropped.
    st->setGroupText(s("Debtors Nort"));
    EXPECT_FALSE(st->_selectedGroup.has_value());

    // A parent, or a group with a ledger, stays.
    auto refused = QCoro::waitFor(st->deleteGroup(*first.group));
    EXPECT_EQ(refused.message, s("Sub-groups exist under this group, cannot delete."));
    // Puts one ledger into the lower group, which is then refused for its account and not for a
    // sub-group.
    db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code) "
                   "VALUES (?, 'L1', 'L1', 'L1', ?)"),
                 {kCo, second.group->code});
    refused = QCoro::waitFor(st->deleteGroup(*second.group));
    EXPECT_EQ(refused.message, s("Accounts exist in this group, cannot delete."));
    db_->execute(s("DELETE FROM ledgers WHERE account_code = 'L1'"));
    // Picked again first, so that the delete can be seen to clear the pick and its text.
    st->_onGroupPicked(*second.group);
    EXPECT_TRUE(QCoro::waitFor(st->deleteGroup(*second.group)).ok);
    EXPECT_FALSE(st->_selectedGroup.has_value());
    EXPECT_TRUE(st->_groupTextController.isEmpty());
    // The lower group is gone by now; both names of the remaining one are changed together.
    const auto renamed = QCoro::waitFor(st->renameGroup(*first.group, s("Partners"), s("साझेदार")));
    EXPECT_EQ(renamed.message, s("Group updated successfully"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM account_groups WHERE name_hi = 'साझेदार'"), 1);

    // While editing, the bank group is offered.
    auto party = open();
    fillParty(*party, "Edited Party");
    // The same account, now opened by its code and so in editing mode.
    auto edit = open(save(*party).code);
    EXPECT_TRUE([&] {
        for (const auto& g : edit->_selectableGroupsForForm())
            if (g.code == s("GRP_BANK_ACCOUNTS")) return true;
        return false;
    }());
}

TEST_F(AccountMaster, ScannedPartyAndIfscFills) {
    auto st = open();
    // A group that is no party: the scan must change it to the creditors.
    pick(*st, "GRP_INDIRECT_EXPENSE");
    st->_cityController = s("Kept");
    // A scanned party in small letters. The name and the GSTIN are put in capitals, 03 gives
    // Punjab and the PAN comes out of the GSTIN. Values the scan does not have leave their fields
    // alone, so the city stays "Kept".
    st->applyScannedParty({s("sharma traders"), s("03abcde1234f1z5"), s(""), std::nullopt,
                           std::nullopt, std::nullopt, s("9876543210")});
    EXPECT_EQ(st->_selectedGroup->code, s("GRP_SUNDRY_CREDITORS"));
    EXPECT_EQ(st->_nameController, s("SHARMA TRADERS"));
    EXPECT_EQ(st->gstin(), s("03ABCDE1234F1Z5"));
    EXPECT_EQ(st->_stateController, s("Punjab"));
    EXPECT_EQ(st->pan(), s("ABCDE1234F"));
    EXPECT_EQ(st->_cityController, s("Kept"));
    EXPECT_EQ(st->_phoneController, s("9876543210"));
    // Debtors are a party group already, so even an empty scan leaves the pick as it is.
    pick(*st, "GRP_SUNDRY_DEBTORS");
    st->applyScannedParty({});
    EXPECT_EQ(st->_selectedGroup->code, s("GRP_SUNDRY_DEBTORS"));

    // Settings made from an empty object, with hosts for two banks, each under the first four
    // letters of its IFSC.
    DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
    settings.netBankingHosts = {{s("SBIN"), s("sbi.example")}, {s("HDFC"), s("hdfc.example")}};
    DeploymentSettings::setForTests(settings);
    st->setIfscByUser(s("SBIN0001"));  // a party's IFSC proposes nothing
    EXPECT_TRUE(st->_netBankingUrlController.isEmpty());
    // With a bank group picked, the same IFSC does fill the link.
    pick(*st, "GRP_BANK_ACCOUNTS");
    st->setIfscByUser(s("SBIN0001"));
    EXPECT_EQ(st->_netBankingUrlController, s("https://sbi.example/"));
    st->setIfscByUser(s("HDFC0001"));  // a filled link follows the IFSC
    EXPECT_EQ(st->_netBankingUrlController, s("https://hdfc.example/retail-app/"));
    // Differs from what the IFSC filled in, and is therefore taken as the user's own.
    st->_netBankingUrlController = s("https://my.login.example");
    st->setIfscByUser(s("SBIN0002"));  // a typed link stays
    EXPECT_EQ(st->_netBankingUrlController, s("https://my.login.example"));
    // Once the field is emptied, the next IFSC may fill it again.
    st->_netBankingUrlController.clear();
    st->setIfscByUser(s("SBIN0003"));
    EXPECT_EQ(st->_netBankingUrlController, s("https://sbi.example/"));
}

TEST(BankNetBanking, AddressesFromTheIfscAndFromTyping) {
    DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
    settings.netBankingHosts = {{s("SBIN"), s("sbi.example")}, {s("HDFC"), s("hdfc.example")}};
    DeploymentSettings::setForTests(settings);
    // Blanks are trimmed and small letters accepted; the first four letters choose the bank.
    EXPECT_EQ(BankNetBanking::urlForIfsc(s("  sbin0001234 ")), s("https://sbi.example/"));
    // The four letters alone are enough, and this bank's address has a path of its own after the
    // host.
    EXPECT_EQ(BankNetBanking::urlForIfsc(s("HDFC")), s("https://hdfc.example/retail-app/"));
    // Three letters are too few to name a bank.
    EXPECT_FALSE(BankNetBanking::urlForIfsc(s("SBI")));
    EXPECT_FALSE(BankNetBanking::urlForIfsc(s("ABCD0001")));
    EXPECT_FALSE(BankNetBanking::urlForIfsc(s("ICIC0001")));  // no host configured

    // Typed text and the address it must give, with nullptr where it is refused. Without a scheme
    // it gets https, http stays as typed, and blanks and a scheme in capitals are tidied. Another
    // scheme, a missing host and an empty text are refused, and so is a text whose only "://"
    // stands inside its query.
    const std::pair<const char*, const char*> parsed[] = {
        {"bank.example/login", "https://bank.example/login"},
        {"http://bank.example", "http://bank.example"},
        {" HTTPS://bank.example/x ", "https://bank.example/x"},
        {"ftp://bank.example", nullptr},
        {"https://", nullptr},
        {"   ", nullptr},
        {"bank.example/?next=https://other.example", nullptr},
    };
    for (const auto& [typed, expected] : parsed) {
        const auto url = BankNetBanking::parse(s(typed));
        if (expected) {
            ASSERT_TRUE(url.has_value()) << typed;
            EXPECT_EQ(url->toString(), s(expected)) << typed;
        } else {
            EXPECT_FALSE(url.has_value()) << typed;
        }
    }
    // This test has no fixture to put the settings back, so it does so itself.
    DeploymentSettings::resetForTests();
}

// The account master's fixture with an HTTP server in the test process, to which the PIN-code
// look-up is pointed. A test sets `next_`, types a PIN code, and then compares the filled city and
// state and the number of requests the server has seen.
class PincodeAutoFill : public AccountMaster {
  protected:
    void SetUp() override {
        // Must come first: it resets the deployment settings and the look-up, and would undo the
        // lines below.
        AccountMaster::SetUp();
        DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
        settings.pincodeLookupBaseUrl = server_.baseUrl();
        DeploymentSettings::setForTests(settings);
        // Short, so that an answer that does not come ends the wait quickly.
        PincodeLookup::instance().setTimeout(300ms);
        // Reads `next_` at each request, so a test changes the answer by assigning to it.
        server_.setHandler([this](const HttpRequest&) { return next_; });
    }
    // Types `pin` and waits for the look-up it starts.
    void type(AddAccountState& st, const char* pin) {
        // setPincode() starts a look-up by itself, as the test of the older PIN shows. The fetch
        // is awaited as well, and the request counts below prove that this sends no second
        // request. The loop then waits until the loading mark is gone.
        st.setPincode(s(pin));
        QCoro::waitFor(st._handlePincodeAutoFetch());
        while (st._pincodeLoading) QCoro::waitFor(QCoro::sleepFor(5ms));
    }
    // The body of a successful answer with one post office; both names go into the JSON unescaped,
    // so they must hold no quotation mark.
    static QByteArray office(const char* name, const char* district) {
        return QByteArray(R"([{"Status": "Success", "PostOffice": [{"Name": ")") + name +
               R"(", "District": ")" + district + R"(", "State": "Punjab"}]}])";
    }
    FakeHttpServer server_;
    HttpResponse next_;
};

TEST_F(PincodeAutoFill, AsksOncePerPinAndFillsTheCityRules) {
    AddAccountState st(processSources(), kCo);
    // The office's name, its district and the city expected: one word when the two are the same,
    // the district when the name is empty, otherwise both with a comma.
    const std::tuple<const char*, const char*, const char*> offices[] = {
        {"Ludhiana", "Ludhiana", "Ludhiana"},
        {"", "Ludhiana", "Ludhiana"},
        {"Model Town", "Ludhiana", "Model Town, Ludhiana"},
    };
    const char* pins[] = {"141001", "141002", "141003"};
    int i = 0;
    for (const auto& [name, district, city] : offices) {
        next_ = {200, office(name, district)};
        // Types the PIN code digit by digit, as a user does. The first five lengths must ask for
        // nothing, so three PIN codes typed in eighteen steps make three requests.
        for (int len = 1; len <= 6; ++len) type(st, QByteArray(pins[i]).left(len).constData());
        EXPECT_EQ(st._cityController, s(city));
        EXPECT_EQ(st._stateController, s("Punjab"));
        ++i;
    }
    EXPECT_EQ(server_.requests().size(), 3u);
    EXPECT_EQ(server_.requests()[0].path, QByteArray("/pincode/141001"));

    // Answers that name nothing are not asked again; failed ones are.
    struct Case {
        HttpResponse response;
        const char* pin;
        size_t requestsAfterRetype;
    };
    // A 404 and an "Error" status are real answers, so the PIN code is remembered as unknown and
    // typing it again asks nothing. A body that is not JSON and the last answer count as failures
    // and are asked again.
    const Case cases[] = {
        {{404, "[]"}, "150001", 1},
        {{200, R"([{"Status": "Error"}])"}, "150002", 1},
        {{200, "not json"}, "150003", 2},
        {{200, "", "application/json", true}, "150004", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        // A city is there already, to show that none of these answers clears it.
        st._cityController = s("Kept");
        next_ = c.response;
        const size_t before = server_.requests().size();
        type(st, c.pin);
        // One digit is taken away and put back, so that the same PIN code is entered a second
        // time.
        type(st, "15000");
        type(st, c.pin);
        EXPECT_EQ(server_.requests().size() - before, c.requestsAfterRetype);
        EXPECT_EQ(st._cityController, s("Kept"));
    }
    // No PIN starts with 0, and only digits are asked for.
    const size_t before = server_.requests().size();
    type(st, "012345");
    type(st, "14A001");
    EXPECT_EQ(server_.requests().size(), before);
}

TEST_F(PincodeAutoFill, AnAnswerForAnOlderPinIsDroppedAndAVerifiedCityStays) {
    AddAccountState st(processSources(), kCo);
    next_ = {200, office("Old Town", "Ludhiana")};
    // Answers by the PIN code in the path, because both requests are under way together: the older
    // one would give a city, the newer one gives none.
    server_.setHandler([this](const HttpRequest& r) {
        return r.path.endsWith("141008") ? HttpResponse{404, "[]"} : next_;
    });
    st.setPincode(s("141001"));
    st.setPincode(s("141008"));  // typed on before the answer came
    // Waits for both requests as well as for the loading mark; the mark alone might be down before
    // the second request has reached the server.
    while (server_.requests().size() < 2 || st._pincodeLoading)
        QCoro::waitFor(QCoro::sleepFor(5ms));
    // The city of 141001 must not appear, as the field says 141008 by then.
    EXPECT_TRUE(st._cityController.isEmpty());

    AddAccountState verified(processSources(), kCo);
    // The PIN code 143001 starts a look-up that would answer "Old Town, Ludhiana"; the city and
    // name from the verified GSTIN must stand against it.
    verified.applyVerifiedTaxpayer({s("03ABCDE1234F1Z5"),
                                    true,
                                    s("Sharma Traders"),
                                    s("12 Mall Road"),
                                    s("Amritsar"),
                                    s("Punjab"),
                                    s("143001"),
                                    {}});
    while (verified._pincodeLoading) QCoro::waitFor(QCoro::sleepFor(5ms));
    EXPECT_EQ(verified._cityController, s("Amritsar"));
    EXPECT_EQ(verified._nameController, s("Sharma Traders"));
    EXPECT_EQ(verified._verifiedGstin, s("03ABCDE1234F1Z5"));
    EXPECT_EQ(verified.pincode(), s("143001"));
}

// The account master handed its books, preferences and PIN-code look-up, with nothing of the
// process set up: the groups come from the books it was handed, the company's MSME setting
// (which makes a debtor's payment terms mandatory) from its own preferences, the city from its
// own look-up, and what a user keys is saved there in one unit of work.
TEST(AccountMasterHanded, SavesIntoTheBooksItIsHanded) {
    Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1700000000000));
    OwnCompany company;
    OwnSources& sources = *company.sources;
    // The company's MSME switch and its number are both kept under keys that begin with the
    // company id.
    sources.prefs.setBool(kCo + s("_show_msme_number"), true);
    sources.prefs.setString(kCo + s("_msme"), s("UDYAM-PB-01-0000009"));
    FakeHttpServer server;
    server.setHandler([](const HttpRequest&) {
        return HttpResponse{200, QByteArray(R"([{"Status": "Success", "PostOffice": [{"Name": )"
                                            R"("Ludhiana", "District": "Ludhiana", "State": )"
                                            R"("Punjab"}]}])")};
    });
    DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
    settings.pincodeLookupBaseUrl = server.baseUrl();
    DeploymentSettings::setForTests(settings);

    AddAccountState st(sources.sources(), kCo);
    QCoro::waitFor(st._initAndLoadData());
    st._nameController = s("Gupta Traders");
    // The iterator is checked against the end before it is used, so a missing group fails the test
    // here.
    const auto debtors = std::find_if(st._groups.begin(), st._groups.end(), [](const auto& g) {
        return g.code == s("GRP_SUNDRY_DEBTORS");
    });
    ASSERT_NE(debtors, st._groups.end());
    st._onGroupPicked(*debtors);
    st.setPan(s("ABCDE1234F"));
    st.setPincode(s("141001"));
    while (st._pincodeLoading) QCoro::waitFor(QCoro::sleepFor(5ms));
    EXPECT_EQ(st._cityController, s("Ludhiana"));
    EXPECT_EQ(st._stateController, s("Punjab"));
    EXPECT_EQ(server.requests().size(), 1u);
    st.setOpeningSide(s("Cr"));
    st.setOpeningAmount(s("2500.75"));
    // One bill for the whole opening, so the two agree.
    st.setOpeningBills({{std::nullopt, s("INV-9"), QDate(2025, 3, 1), 2500.75}});

    // Counted before the refused save too: as the total rises by one over both saves, the refused
    // one has opened no unit of work.
    const int unitsBefore = sources.books.units;
    const auto refused = QCoro::waitFor(st._saveAccount());
    EXPECT_EQ(refused.kind, Kind::refused);
    EXPECT_EQ(refused.fieldErrors.value(s("paymentTerms")), s("acc_payment_terms_required_msme"));
    // The missing payment terms were the only error, so the next save goes through.
    st._paymentTermsController = s("30");
    const auto saved = QCoro::waitFor(st._saveAccount());
    ASSERT_EQ(saved.kind, Kind::inserted) << saved.message.toStdString();
    // The ledger row and its bill are written in the same unit of work.
    EXPECT_EQ(sources.books.units, unitsBefore + 1);
    EXPECT_EQ(sources.books.lastCompany, kCo);

    const auto rows = company.db->query(
        s("SELECT name_en, group_code, opening_balance, city, payment_terms_days FROM ledgers "
          "WHERE company_id = ? AND account_code = ?"),
        {kCo, saved.code});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(s("name_en")).toString(), s("Gupta Traders"));
    EXPECT_EQ(rows.front().value(s("group_code")).toString(), s("GRP_SUNDRY_DEBTORS"));
    // Compared in whole paise, so that rounding of the double cannot disturb it: 2500.75 Cr is
    // -250075.
    EXPECT_EQ(money::toPaise(rows.front().value(s("opening_balance")).toDouble()), -250075);
    EXPECT_EQ(rows.front().value(s("city")).toString(), s("Ludhiana"));
    EXPECT_EQ(rows.front().value(s("payment_terms_days")).toInt(), 30);
    const auto bills = company.db->query(
        s("SELECT bill_ref, amount, dr_cr FROM opening_balance_bills WHERE account_code = ?"),
        {saved.code});
    ASSERT_EQ(bills.size(), 1u);
    // A bill's amount is stored without a sign; its side is in dr_cr.
    EXPECT_EQ(money::toPaise(bills.front().value(s("amount")).toDouble()), 250075);
    EXPECT_EQ(bills.front().value(s("dr_cr")).toString(), s("CR"));
    // Comes after the saves, so that it covers everything they did.
    company.expectProcessUntouched();
    // No fixture here, so the settings and the clock are put back by hand.
    DeploymentSettings::resetForTests();
    Clock::reset();
}

}  // namespace

// Two accounts saved in the same millisecond (the clock does not move): the second code moves
// on to the next free number instead of failing on the first one's.
TEST_F(AccountMaster, TwoAccountsInOneMillisecondGetTwoCodes) {
    QStringList codes;
    for (const char* name : {"Same Ms One", "Same Ms Two"}) {
        // A new form for each name, while the clock stays where SetUp put it.
        auto st = open();
        fillParty(*st, name);
        const auto r = save(*st);
        ASSERT_EQ(r.kind, Kind::inserted) << r.message.toStdString();
        codes << r.code;
    }
    // The clock still stands, so this is the same millisecond from which the first code was made.
    const qint64 now = Clock::epochMillis();
    EXPECT_EQ(codes, (QStringList{s("USR_ACC_") + QString::number(now),
                                  s("USR_ACC_") + QString::number(now + 1)}));
}

// An opening of twenty nines on a capital account once read as no figure: "Account saved
// successfully" with an opening of 0. It is refused beside the opening field, nothing stored;
// an opening in Devanagari digits counts as its figure.
TEST_F(AccountMaster, AnOpeningTooLargeIsRefusedBesideItsFieldAndDevanagariDigitsCount) {
    auto st = open();
    // The file has ledgers already, so the later count is compared with this one.
    const int before = count("SELECT COUNT(*) FROM ledgers");
    st->_nameController = s("Capital Account");
    pick(*st, "GRP_CAPITAL");
    st->setOpeningAmount(s("99999999999999999999"));
    const auto refused = save(*st);
    EXPECT_EQ(refused.kind, Kind::refused);
    // The error is a message key filed under the opening field; fieldErrorText() turns it into the
    // sentence with the limit.
    EXPECT_EQ(refused.fieldErrors.value(s("opening")), s("figure_amount_too_large_template"));
    EXPECT_EQ(AddAccountState::fieldErrorText(refused.fieldErrors.value(s("opening"))),
              s("An amount must stay below Rs. 1,00,00,00,00,000."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), before);

    // These digits read 5000.50. The same form is saved again after the refusal, and as a capital
    // opening it is a credit, stored as -5000.5.
    st->setOpeningAmount(s("५०००.५०"));
    const auto saved = save(*st);
    ASSERT_EQ(saved.kind, Kind::inserted) << saved.message.toStdString();
    EXPECT_DOUBLE_EQ(ledger(saved.code).value(s("opening_balance")).toDouble(), -5000.5);
}
