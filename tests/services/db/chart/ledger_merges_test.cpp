/*
 * Checks how old ledgers are merged into newer ones without losing the postings that name them.
 * The tests build a fresh company database, insert ledgers and vouchers through small helpers, run
 * a LedgerMerges call and read the rows back with SQL. The first test covers return ledgers in
 * year-closing journals, the second the interstate ledgers and the columns that can hold their
 * codes, the third the renaming and regrouping of masters. The helpers work for the single company
 * kMergeCompany.
 */
#include <gtest/gtest.h>

#include "fakes/company_db.h"
#include "services/db/db_test_env.h"
#include "services/db/chart/ledger_merges.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;

namespace {

const QString kMergeCompany = QStringLiteral("OVCOMP001");

// Stores the same text in both name columns, so a test can tell whether the Hindi name was changed
// together with the English one or left alone.
void addLedger(SqliteDatabase& db, const QString& code, const QString& nameEn,
               const QString& group, double opening = 0.0) {
    db.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                              "group_code, opening_balance) VALUES (?, ?, ?, ?, ?, ?)"),
               {kMergeCompany, code, nameEn, nameEn, group, opening});
}

// Returns the id that addLine needs. It has to be read straight after the insert, because the next
// insert on this connection replaces it.
qint64 addJournal(SqliteDatabase& db, const QString& voucherNo, const QString& date) {
    db.execute(QStringLiteral("INSERT INTO journal_master (company_id, voucher_no, voucher_date, "
                              "is_cancelled) VALUES (?, ?, ?, 0)"),
               {kMergeCompany, voucherNo, date});
    return db.lastInsertRowId();
}

// The order of the calls matters: it sets the row ids, and lines() reports a journal in id order.
void addLine(SqliteDatabase& db, qint64 journal, const QString& account, const QString& side,
             double amount) {
    db.execute(QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, entry_type, "
                              "amount) VALUES (?, ?, ?, ?)"),
               {journal, account, side, amount});
}

// Both state codes and the supply type are the same for local and interstate notes, so a non-zero
// igst is the one thing that marks a note as interstate here. The local tax totals stay 0 in both
// cases.
void addNote(SqliteDatabase& db, const QString& type, const QString& date, double taxable,
             double igst, int cancelled = 0) {
    db.execute(QStringLiteral(
                   "INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                   "invoice_date, account_code, company_state_code, customer_state_code, "
                   "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, grand_total, "
                   "is_cancelled) VALUES (?, ?, 'N1', ?, 'USR_ACC_1', '27', '27', 'B2B', ?, 0, 0, "
                   "?, ?, ?)"),
               {kMergeCompany, type, date, taxable, igst, taxable + igst, cancelled});
}

// "account side amount" for every line of a journal, in id order.
QStringList lines(SqliteDatabase& db, qint64 journal) {
    // QString::number prints up to six significant digits and drops trailing zeros, so 1000.0
    // reads "1000" in the expected lists.
    QStringList out;
    for (const QVariantMap& r : db.query(QStringLiteral("SELECT account_code, entry_type, amount "
                                                        "FROM journal_entries WHERE journal_id = ? "
                                                        "ORDER BY id"),
                                         {journal})) {
        out << r.value(QStringLiteral("account_code")).toString() + QLatin1Char(' ') +
                   r.value(QStringLiteral("entry_type")).toString() + QLatin1Char(' ') +
                   QString::number(r.value(QStringLiteral("amount")).toDouble());
    }
    return out;
}

// Selecting the constant 1 means that a missing value can only stand for a missing row, not for an
// empty column. The company is not part of the filter, as these tests keep a single one.
bool ledgerExists(SqliteDatabase& db, const char* code) {
    return db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE account_code = ?"),
                     {QString::fromUtf8(code)})
        .has_value();
}

// A closing journal holds one lump sum per return ledger. The merge splits that sum by the notes
// of the year named in the voucher number, and whatever the notes do not explain stays on the
// return ledger.
TEST(LedgerMerges, ReturnLinesOfClosingJournalsMoveToTheSalesAndPurchaseLedgers) {
    test::DbTestEnv env;
    auto db = test::newCompanyDatabase();
    addLedger(*db, QStringLiteral("ACC_SALES_RETURN"), QStringLiteral("Sales Return"),
              QStringLiteral("GRP_SALES"));
    addLedger(*db, QStringLiteral("ACC_PURCHASE_RETURN"), QStringLiteral("Purchase Return"),
              QStringLiteral("GRP_PURCHASE"));
    addLedger(*db, QStringLiteral("ACC_DISCOUNT_ALLOWED"), QStringLiteral("Discount Allowed"),
              QStringLiteral("GRP_INDIRECT_EXPENSE"));

    // FY 2024-25: credit notes of 700 local and 300 interstate; a cancelled note and one of the
    // next year do not count. Debit notes of 200 local against a purchase-return line of 500.
    addNote(*db, QStringLiteral("CREDIT_NOTE"), QStringLiteral("2024-04-01"), 400.0, 0.0);
    addNote(*db, QStringLiteral("CREDIT_NOTE"), QStringLiteral("2025-03-31"), 300.0, 0.0);
    addNote(*db, QStringLiteral("CREDIT_NOTE"), QStringLiteral("2024-09-10"), 300.0, 54.0);
    addNote(*db, QStringLiteral("CREDIT_NOTE"), QStringLiteral("2024-09-11"), 999.0, 0.0, 1);
    // One day past the year end; counting it would push the local share from 700 to 1699.
    addNote(*db, QStringLiteral("CREDIT_NOTE"), QStringLiteral("2025-04-01"), 999.0, 0.0);
    addNote(*db, QStringLiteral("DEBIT_NOTE"), QStringLiteral("2024-06-01"), 200.0, 0.0);

    // The number in the voucher gives the starting year, so 2024 covers 1 April 2024 to 31 March
    // 2025.
    const qint64 close2024 = addJournal(*db, QStringLiteral("FYCLOSE-2024"), QStringLiteral("2025-03-31"));
    addLine(*db, close2024, QStringLiteral("ACC_PROFIT_LOSS"), QStringLiteral("DEBIT"), 1000.0);
    // The notes explain this line in full, 700 + 300 = 1000, so it disappears once it is split.
    addLine(*db, close2024, QStringLiteral("ACC_SALES_RETURN"), QStringLiteral("CREDIT"), 1000.0);
    // Debit notes explain just 200 of the 500, so this line stays, reduced to 300.
    addLine(*db, close2024, QStringLiteral("ACC_PURCHASE_RETURN"), QStringLiteral("DEBIT"), 500.0);
    addLine(*db, close2024, QStringLiteral("ACC_PROFIT_LOSS"), QStringLiteral("CREDIT"), 500.0);
    // A year without notes and a closing journal without a year number stay as they are.
    const qint64 close2023 = addJournal(*db, QStringLiteral("FYCLOSE-2023"), QStringLiteral("2024-03-31"));
    addLine(*db, close2023, QStringLiteral("ACC_SALES_RETURN"), QStringLiteral("CREDIT"), 80.0);
    addLine(*db, close2023, QStringLiteral("ACC_PROFIT_LOSS"), QStringLiteral("DEBIT"), 80.0);
    // The voucher has the closing prefix, but "24x" is no year, so there is no period to look up
    // notes for.
    const qint64 odd = addJournal(*db, QStringLiteral("FYCLOSE-24x"), QStringLiteral("2025-03-31"));
    addLine(*db, odd, QStringLiteral("ACC_PURCHASE_RETURN"), QStringLiteral("DEBIT"), 5.0);

    LedgerMerges::mergeReturnLedgers(*db);

    // Lines that stay keep their place, and the new ones are appended on the side of the line they
    // came from. The journal still balances: debits 1000 + 300 + 200 and credits 500 + 700 + 300
    // both make 1500.
    EXPECT_EQ(lines(*db, close2024),
              (QStringList{QStringLiteral("ACC_PROFIT_LOSS DEBIT 1000"),
                           QStringLiteral("ACC_PURCHASE_RETURN DEBIT 300"),
                           QStringLiteral("ACC_PROFIT_LOSS CREDIT 500"),
                           QStringLiteral("ACC_SALES_LOCAL CREDIT 700"),
                           QStringLiteral("ACC_SALES_INTERSTATE CREDIT 300"),
                           QStringLiteral("ACC_PURCHASE_LOCAL DEBIT 200")}));
    EXPECT_EQ(lines(*db, close2023), (QStringList{QStringLiteral("ACC_SALES_RETURN CREDIT 80"),
                                                  QStringLiteral("ACC_PROFIT_LOSS DEBIT 80")}));
    EXPECT_EQ(lines(*db, odd), QStringList{QStringLiteral("ACC_PURCHASE_RETURN DEBIT 5")});
    // Both return ledgers are still named by a journal line, so both stay.
    EXPECT_TRUE(ledgerExists(*db, "ACC_SALES_RETURN"));
    EXPECT_TRUE(ledgerExists(*db, "ACC_PURCHASE_RETURN"));
    // The same call also shortens the default name of the discount ledger.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name_en FROM ledgers WHERE account_code = ?"),
                         {QStringLiteral("ACC_DISCOUNT_ALLOWED")})->toString(),
              QStringLiteral("Discount"));

    // Once nothing names it and its opening balance is nil, a return ledger goes.
    db->execute(QStringLiteral("DELETE FROM journal_entries WHERE account_code = ?"),
                {QStringLiteral("ACC_SALES_RETURN")});
    db->execute(QStringLiteral("DELETE FROM journal_entries WHERE account_code = ?"),
                {QStringLiteral("ACC_PURCHASE_RETURN")});
    // An opening balance of 0.004 still counts as nil; an exact comparison with zero would keep
    // the ledger.
    db->execute(QStringLiteral("UPDATE ledgers SET opening_balance = 0.004 WHERE account_code = ?"),
                {QStringLiteral("ACC_SALES_RETURN")});
    // With the journal lines gone, this contra is the last row that names the purchase return
    // ledger, so it alone must hold the ledger back.
    db->execute(QStringLiteral("INSERT INTO contra_voucher_master (company_id, voucher_no, "
                               "voucher_date, dr_account_code, cr_account_code, total_amount, "
                               "is_cancelled) VALUES (?, 'C1', '2024-05-01', 'ACC_CASH', "
                               "'ACC_PURCHASE_RETURN', 10, 1)"),
                {kMergeCompany});
    // A further run on the same database is allowed: it has no return lines left to split and just
    // looks again at whether the ledgers can go.
    LedgerMerges::mergeReturnLedgers(*db);
    EXPECT_FALSE(ledgerExists(*db, "ACC_SALES_RETURN"));
    EXPECT_TRUE(ledgerExists(*db, "ACC_PURCHASE_RETURN"));  // a cancelled contra still uses it
}

// Covers both ways to fold. Where the local ledger exists, the interstate one is added to it and
// removed; where it does not, the interstate row itself is given the local code. Either way the
// vouchers must follow to the new code.
TEST(LedgerMerges, InterstateLedgersFoldIntoTheLocalOnes) {
    test::DbTestEnv env;
    auto db = test::newCompanyDatabase();
    addLedger(*db, QStringLiteral("ACC_SALES_LOCAL"), QStringLiteral("Sales - Local"),
              QStringLiteral("GRP_SALES"), -100.0);
    addLedger(*db, QStringLiteral("ACC_SALES_INTERSTATE"), QStringLiteral("Sales - Interstate"),
              QStringLiteral("GRP_SALES"), -50.0);
    // Only the interstate purchase ledger: it takes the local code and keeps its own fields.
    addLedger(*db, QStringLiteral("ACC_PURCHASE_INTERSTATE"), QStringLiteral("Purchase Interstate"),
              QStringLiteral("GRP_DIRECT_EXPENSE"), 30.0);
    const qint64 j = addJournal(*db, QStringLiteral("J1"), QStringLiteral("2024-05-01"));
    // From here on, the old codes are placed once in each column that the final query reads back.
    addLine(*db, j, QStringLiteral("ACC_SALES_INTERSTATE"), QStringLiteral("CREDIT"), 10.0);
    // One row names both old ledgers, in the party column and in the bank or cash column, so the
    // two columns must be rewritten independently.
    db->execute(QStringLiteral("INSERT INTO payment_voucher_master (company_id, voucher_type, "
                               "voucher_no, voucher_date, account_code, bank_cash_account_code, "
                               "total_amount) VALUES (?, 'RECEIPT', 'R1', '2024-05-02', "
                               "'ACC_SALES_INTERSTATE', 'ACC_PURCHASE_INTERSTATE', 20)"),
                {kMergeCompany});
    // Kept in a variable because the extra line refers to its voucher by this id and later inserts
    // would replace it.
    const qint64 receipt = db->lastInsertRowId();
    db->execute(QStringLiteral("INSERT INTO payment_voucher_extra_lines (payment_voucher_id, "
                               "account_code, amount) VALUES (?, 'ACC_SALES_INTERSTATE', 5)"),
                {receipt});
    db->execute(QStringLiteral("INSERT INTO contra_voucher_master (company_id, voucher_no, "
                               "voucher_date, dr_account_code, cr_account_code, total_amount) "
                               "VALUES (?, 'C1', '2024-05-03', 'ACC_SALES_INTERSTATE', "
                               "'ACC_PURCHASE_INTERSTATE', 7)"),
                {kMergeCompany});
    addNote(*db, QStringLiteral("SALE"), QStringLiteral("2024-05-04"), 100.0, 18.0);
    // The id of the invoice just added is read while the arguments are built, before this insert
    // runs, so no other insert may come between the two statements.
    db->execute(QStringLiteral("INSERT INTO invoice_extra_charges (invoice_id, account_code, "
                               "amount) VALUES (?, 'ACC_PURCHASE_INTERSTATE', 3)"),
                {db->lastInsertRowId()});

    LedgerMerges::mergeInterstateLedgers(*db);

    const auto rows = db->query(QStringLiteral("SELECT account_code, name_en, name_hi, group_code, "
                                               "opening_balance FROM ledgers ORDER BY account_code"));
    // ASSERT guards the indexing below. Sorting by code puts the purchase ledger at 0 and the
    // sales ledger at 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(QStringLiteral("account_code")).toString(), QStringLiteral("ACC_PURCHASE_LOCAL"));
    // This ledger was recoded, not merged, so its name, group and opening balance come through
    // unchanged.
    EXPECT_EQ(rows[0].value(QStringLiteral("name_en")).toString(), QStringLiteral("Purchase Interstate"));
    EXPECT_EQ(rows[0].value(QStringLiteral("group_code")).toString(), QStringLiteral("GRP_DIRECT_EXPENSE"));
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("opening_balance")).toDouble(), 30.0);
    EXPECT_EQ(rows[1].value(QStringLiteral("account_code")).toString(), QStringLiteral("ACC_SALES_LOCAL"));
    // The surviving sales ledger also loses the "Local" from its name, since it now stands for
    // both kinds of sale.
    EXPECT_EQ(rows[1].value(QStringLiteral("name_en")).toString(), QStringLiteral("Sales"));
    EXPECT_EQ(rows[1].value(QStringLiteral("name_hi")).toString(), QStringLiteral("बिक्री"));
    // Opening balances are added with their sign: -100 + -50 = -150.
    EXPECT_DOUBLE_EQ(rows[1].value(QStringLiteral("opening_balance")).toDouble(), -150.0);

    // Joins the five tables into one string so that a single comparison covers them all. A missing
    // row would make its part NULL and with it the whole string, which then fails the comparison.
    // The plain subqueries return one row each, as the tables hold just one.
    const QString uses = QStringLiteral(
        "SELECT (SELECT group_concat(account_code) FROM journal_entries) || '|' || "
        "(SELECT account_code || ',' || bank_cash_account_code FROM payment_voucher_master) || '|' "
        "|| (SELECT account_code FROM payment_voucher_extra_lines) || '|' || (SELECT "
        "dr_account_code || ',' || cr_account_code FROM contra_voucher_master) || '|' || (SELECT "
        "account_code FROM invoice_extra_charges)");
    EXPECT_EQ(db->scalar(uses)->toString(),
              QStringLiteral("ACC_SALES_LOCAL|ACC_SALES_LOCAL,ACC_PURCHASE_LOCAL|ACC_SALES_LOCAL|"
                             "ACC_SALES_LOCAL,ACC_PURCHASE_LOCAL|ACC_PURCHASE_LOCAL"));
}

// Name and position are judged separately: a user's own name does not stop a group from being
// moved, and a user's own parent does not stop it from being renamed.
TEST(LedgerMerges, CurrentMastersRenameOnlyStillDefaultNamesAndPlaces) {
    test::DbTestEnv env;
    auto db = test::newCompanyDatabase();
    db->execute(QStringLiteral("INSERT INTO companies (id, name) VALUES (?, 'Test Traders')"), {kMergeCompany});
    // Stores is_primary as 'Y' even for a group with a parent, so an 'N' read back later can only
    // come from the call under test.
    auto group = [&db](const char* code, const char* name, QVariant under) {
        db->execute(QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                                   "name_hi, nature, under_group_code, is_primary, is_system) "
                                   "VALUES (?, ?, ?, ?, 'income', ?, 'Y', 'Y')"),
                    {kMergeCompany, QString::fromUtf8(code), QString::fromUtf8(name),
                     QString::fromUtf8(name), under});
    };
    group("GRP_SALES", "Sales Accounts", QVariant());
    group("GRP_PURCHASE", "My Purchases", QVariant());
    // Has a default name but a parent chosen by the user, the reverse of GRP_PURCHASE above.
    group("GRP_DIRECT_INCOME", "Direct Incomes", QStringLiteral("USR_GRP_1"));
    addLedger(*db, QStringLiteral("ACC_ROUND_OFF"), QStringLiteral("Round Off"),
              QStringLiteral("GRP_INDIRECT_INCOME"));
    addLedger(*db, QStringLiteral("ACC_FREIGHT_OUTWARD"), QStringLiteral("Freight"),
              QStringLiteral("GRP_INDIRECT_INCOME"));
    addLedger(*db, QStringLiteral("ACC_CONVEYANCE"), QStringLiteral("Local Travel"),
              QStringLiteral("GRP_INDIRECT_EXPENSE"));
    addLedger(*db, QStringLiteral("ACC_INTERNET_TELEPHONE"), QStringLiteral("Internet & Telephone"),
              QStringLiteral("GRP_INDIRECT_EXPENSE"));

    LedgerMerges::applyBusyStyleMasters(*db);

    // COALESCE turns a missing parent into empty text; without it the whole joined string would be
    // NULL.
    auto groupRow = [&db](const char* code) {
        return db->scalar(QStringLiteral("SELECT name_en || '|' || COALESCE(under_group_code, '') || "
                                         "'|' || is_primary FROM account_groups WHERE group_code = ?"),
                          {QString::fromUtf8(code)})->toString();
    };
    // Both parts were still default, so the group is renamed and placed under GRP_REVENUE; having
    // gained a parent, it is no longer primary.
    EXPECT_EQ(groupRow("GRP_SALES"), QStringLiteral("Sale|GRP_REVENUE|N"));
    EXPECT_EQ(groupRow("GRP_PURCHASE"), QStringLiteral("My Purchases|GRP_REVENUE|N"));
    // Renamed, yet still under USR_GRP_1, and its primary flag is untouched because the group was
    // not moved.
    EXPECT_EQ(groupRow("GRP_DIRECT_INCOME"), QStringLiteral("Income (Direct/Opr.)|USR_GRP_1|Y"));
    auto ledgerRow = [&db](const char* code) {
        return db->scalar(QStringLiteral("SELECT name_en || '|' || name_hi || '|' || group_code FROM "
                                         "ledgers WHERE account_code = ?"),
                          {QString::fromUtf8(code)})->toString();
    };
    // The English name and the group change while the Hindi column keeps its text, so the two
    // names are checked one by one.
    EXPECT_EQ(ledgerRow("ACC_ROUND_OFF"), QStringLiteral("Rounded Off|Round Off|GRP_INDIRECT_EXPENSE"));
    // Nothing changes here, not even the group, although ACC_ROUND_OFF was moved out of the same
    // one.
    EXPECT_EQ(ledgerRow("ACC_FREIGHT_OUTWARD"), QStringLiteral("Freight|Freight|GRP_INDIRECT_INCOME"));
    EXPECT_EQ(ledgerRow("ACC_CONVEYANCE"), QStringLiteral("Local Travel|Local Travel|GRP_INDIRECT_EXPENSE"));
    EXPECT_EQ(ledgerRow("ACC_INTERNET_TELEPHONE"),
              QStringLiteral("Telephone Expenses|टेलीफोन व्यय|GRP_INDIRECT_EXPENSE"));
    // The totals match the full seed lists: 88 ledgers and 30 groups were added beside the 4 and 3
    // inserted above, without a second copy of those.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ledgers"))->toInt(), 92);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM account_groups"))->toInt(), 33);
}

}  // namespace
