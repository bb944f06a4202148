// The import run on a seeded chart with the clock fixed: refusals, codes, merges, openings,
// items, the balance proof, next numbers, and nothing left behind by a failure or a kill.
#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "busy_import_books.h"
#include "fakes/busy_export_generator.h"
#include "fakes/busy_export_writer.h"
#include "fakes/kept_totals_check.h"
#include "fakes/qstring_print.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"
#include <QtCore/QTemporaryDir>
#include "services/db/database_helper.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kCo = BusyBooks::kCompany;

// Turns the outcome of b.run() into one string, so a test compares a single value. A refusal gives
// its own message, any other DataError gives its message behind "plain: ", and a finished import
// gives "imported". The refusal is caught first so that it never gets the prefix. Other exception
// types pass through and fail the test.
QString refusalOf(BusyBooks& b) {
    try {
        b.run();
    } catch (const BusyImportRefusal& e) {
        return e.message();
    } catch (const DataError& e) {
        return QStringLiteral("plain: ") + e.message();
    }
    return QStringLiteral("imported");
}

// Every row of the tables an import writes, to compare before and after.
std::vector<std::vector<QVariantMap>> everyRow(SqliteDatabase& db) {
    std::vector<std::vector<QVariantMap>> all;
    // SELECT * takes in row ids and every column, and the rows of all companies, so a changed id
    // or a touched neighbour shows up as well as an added row. The fixed order by rowid makes two
    // snapshots comparable with ==. A table the import newly writes to has to be added here, or
    // what it leaves there goes unnoticed.
    for (const char* table :
         {"account_groups", "ledgers", "opening_balance_bills", "items", "invoice_master",
          "invoice_item_entries", "invoice_extra_charges", "journal_master", "journal_entries",
          "contra_voucher_master", "payment_voucher_master", "payment_voucher_extra_lines",
          "payment_clearance_entries", "bank_reconciliation_status", "financial_years", "sync_log"})
        all.push_back(db.query(QStringLiteral("SELECT * FROM ") + QLatin1String(table) +
                               QStringLiteral(" ORDER BY rowid")));
    return all;
}

// Two reasons to turn an import away before it writes: the company already holds a voucher, or the
// connection has a transaction open. The first is a refusal with a message for the user, the
// second a plain DataError. The last run shows that the same books go through once both are out of
// the way.
TEST(BusyImportRun, RefusesACompanyWithVouchersOrAConnectionInATransaction) {
    BusyBooks b;
    b.voucher(K::journal, QStringLiteral("1"), {dr(kAlpha, 1), cr(QStringLiteral("Cash"), 1)});
    // The row is a cancelled invoice with every total at zero, so even a voucher that moves no
    // money makes the company count as used.
    b.db->execute(QStringLiteral("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                                 "invoice_date, account_code, company_state_code, customer_state_code, "
                                 "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                                 "grand_total, is_cancelled) VALUES (?, 'SALE', '1', '2024-05-01', "
                                 "'ACC_CASH', '03', '03', 'B2C-Small', 0, 0, 0, 0, 0, 1)"),
                  {kCo});
    const auto before = everyRow(*b.db);
    EXPECT_EQ(refusalOf(b), QStringLiteral("Is company mein pehle se voucher hain"));
    EXPECT_EQ(everyRow(*b.db), before);
    b.db->execute(QStringLiteral("DELETE FROM invoice_master"));
    // The transaction is opened by hand and is still open when the import is called. The import
    // must report it instead of joining it, because its own commit or rollback would then decide
    // over work it did not start.
    b.db->executeScript(QStringLiteral("BEGIN"));
    EXPECT_TRUE(refusalOf(b).startsWith(QStringLiteral("plain: ")));
    b.db->executeScript(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(refusalOf(b), QStringLiteral("imported"));
}

// Codes are the fixed clock value t counted upwards, with one counter shared by groups and
// ledgers. With nothing taken, Top, Child and Grand Child get t, t+1 and t+2, and the two ledgers
// t+3 and t+4. When USR_GRP_t exists already, the whole run moves up by one and starts at t+1.
TEST(BusyImportRun, NewGroupsAndLedgersTakeFreeCodesFromTheClock) {
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        BusyBooks b;
        const qint64 t = BusyBooks::kNow;
        if (taken)
            b.db->execute(QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                                         "name_hi, nature) VALUES (?, ?, 'Old', 'Old', 'asset')"),
                          {kCo, QStringLiteral("USR_GRP_%1").arg(t)});
        // The fixture's own accounts and groups are dropped so that the counts below cover just
        // what this test adds.
        b.data.accounts.clear();
        b.data.groups.clear();
        // The groups are listed child first on purpose: a row needs its parent's code, so the
        // import has to sort them and write Top before Child before Grand Child. Unused and Orphan
        // lead to no ledger and are not created, which is why groupsNew is 3 out of 5 and why
        // Orphan's unknown parent causes no refusal.
        b.data.groups = {{QStringLiteral("Grand Child"), QStringLiteral("Child")},
                         {QStringLiteral("Child"), QStringLiteral("Top")},
                         {QStringLiteral("Top"), std::nullopt},
                         {QStringLiteral("Unused"), std::nullopt},
                         {QStringLiteral("Orphan"), QStringLiteral("Nowhere")}};
        b.account(QStringLiteral("Deep One"), QStringLiteral("Grand Child"));
        b.account(QStringLiteral("Deep Two"), QStringLiteral("Grand Child"), 0).opening = 10;
        const BusyImportResult r = b.run();
        EXPECT_EQ(r.groupsNew, 3);
        EXPECT_EQ(r.accountsNew, 2);
        const qint64 first = taken ? t + 1 : t;
        // The row planted for the taken case matches the code pattern too, so it is left out by
        // its name. Ordering by rowid gives the order of writing, which the checks by index rely
        // on.
        const auto groups = b.rows(QStringLiteral("SELECT group_code, name_en, under_group_code, is_primary, "
                                                  "nature FROM account_groups WHERE group_code LIKE "
                                                  "'USR_GRP_%' AND name_en <> 'Old' ORDER BY rowid"));
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_EQ(groups[0].value(QStringLiteral("name_en")), QStringLiteral("Top"));
        EXPECT_EQ(groups[0].value(QStringLiteral("group_code")), QStringLiteral("USR_GRP_%1").arg(first));
        EXPECT_EQ(groups[0].value(QStringLiteral("is_primary")), QStringLiteral("Y"));
        EXPECT_EQ(groups[1].value(QStringLiteral("group_code")), QStringLiteral("USR_GRP_%1").arg(first + 1));
        // The child must carry the code its parent was really given in this run, which is not
        // known before the codes are handed out.
        EXPECT_EQ(groups[1].value(QStringLiteral("under_group_code")), groups[0].value(QStringLiteral("group_code")));
        EXPECT_EQ(groups[2].value(QStringLiteral("group_code")), QStringLiteral("USR_GRP_%1").arg(first + 2));
        EXPECT_EQ(groups[2].value(QStringLiteral("nature")), QStringLiteral("asset"));
        EXPECT_EQ(b.codeOf(QStringLiteral("Deep One")), QStringLiteral("USR_ACC_%1").arg(first + 3));
        EXPECT_EQ(b.codeOf(QStringLiteral("Deep Two")), QStringLiteral("USR_ACC_%1").arg(first + 4));
    }
}

// Each case spoils good books in one way and expects the import to stop with the tables untouched
// and no transaction left open. An empty message in a case stands for a plain DataError whose text
// is not compared. The books after the loop hold near relatives of two cases that must still be
// accepted.
TEST(BusyImportRun, RefusesMastersThatCannotBePlaced) {
    const struct {
        const char* what;
        std::function<void(BusyBooks&)> change;
        QString message;
    } cases[] = {
        {"a needed group's parent is missing",
         [](BusyBooks& b) {
             b.data.groups.push_back({QStringLiteral("Orphan"), QStringLiteral("Nowhere")});
             b.account(QStringLiteral("Lost"), QStringLiteral("Orphan"));
         },
         QStringLiteral("Group ka parent nahi mila: Orphan")},
        {"a new ledger's group is unknown",
         [](BusyBooks& b) { b.account(QStringLiteral("Lost"), QStringLiteral("Ghost")); },
         QStringLiteral("\"Lost\" ka group nahi mila: Ghost")},
        {"a merge target is no ledger",
         [](BusyBooks& b) { b.targets.insert(QStringLiteral("Freight"), QStringLiteral("ACC_NOPE")); },
         QStringLiteral("Khaata nahi mila: ACC_NOPE")},
        {"a voucher names an account not imported (names are exact)",
         [](BusyBooks& b) {
             // The ledger is called "Cash", so this name differs by case alone and must not be
             // matched to it.
             b.voucher(K::journal, QStringLiteral("1"), {dr(QStringLiteral("CASH"), 1), cr(kAlpha, 1)});
         },
         QStringLiteral("Voucher ka khaata import mein nahi hai: CASH")},
        {"a sale dated in the ISO form",
         [](BusyBooks& b) {
             // Only the parsed date is emptied; the text as the export wrote it stays, and the
             // refusal quotes that text so the user can find the voucher.
             b.voucher(K::sale, QStringLiteral("S1"), {dr(kAlpha, 1), cr(QStringLiteral("Sales"), 1)}, kAlpha)
                 .date.clear();
         },
         QStringLiteral("Voucher ki tareekh sahi nahi hai: Sale S1 (2024-05-02)")},
        {"a sale dated 31 February",
         [](BusyBooks& b) {
             BusyVoucher& v = b.voucher(K::sale, QStringLiteral("S2"),
                                        {dr(kAlpha, 1), cr(QStringLiteral("Sales"), 1)}, kAlpha);
             // The date has the right shape but names a day that does not exist, so checking the
             // pattern alone would let it through. The message again shows the export's own text,
             // not this value.
             v.date = QStringLiteral("2024-02-31");
             v.dateText = QStringLiteral("31-02-2024");
         },
         QStringLiteral("Voucher ki tareekh sahi nahi hai: Sale S2 (31-02-2024)")},
        {"an entry beyond money's range",
         [](BusyBooks& b) { b.voucher(K::journal, QStringLiteral("1"), {dr(kAlpha, 1e16), cr(QStringLiteral("Cash"), 1e16)}); },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Books are made afresh for each case, so one case's change cannot cause the next one's
        // refusal.
        BusyBooks b;
        c.change(b);
        const auto before = everyRow(*b.db);
        const QString message = refusalOf(b);
        if (c.message.isEmpty()) EXPECT_TRUE(message.startsWith(QStringLiteral("plain: "))) << message.toStdString();
        else EXPECT_EQ(message, c.message);
        EXPECT_EQ(everyRow(*b.db), before);
        // Equal rows alone would not show a transaction left open on the connection, and the next
        // import on it would then be turned away.
        EXPECT_FALSE(b.db->inTransaction());
    }
    // Cancelled, the badly dated sale is imported; a group nobody needs is not created.
    BusyBooks b;
    b.data.groups.push_back({QStringLiteral("Orphan"), QStringLiteral("Nowhere")});
    BusyVoucher& v = b.voucher(K::sale, QStringLiteral("S2"), {dr(kAlpha, 1), cr(QStringLiteral("Sales"), 1)}, kAlpha);
    // The same kind of bill with no usable date was refused above. Cancelled, it is stored and
    // counted both as an invoice and as a cancelled voucher, which is why both counts are 1.
    v.date.clear();
    v.cancelled = true;
    const BusyImportResult r = b.run();
    EXPECT_EQ(r.cancelledVouchers, 1);
    EXPECT_EQ(r.invoices, 1);
    EXPECT_EQ(r.groupsNew, 0);
}

// Two export accounts are pointed at one existing ledger, and the import adds their openings to it
// and fills its blank fields without overwriting what it holds. The same run covers a new ledger,
// opening bills and items with their units.
TEST(BusyImportRun, MergesLedgersAndWritesOpeningsAndItems) {
    BusyBooks b;
    // The ledger has a gstin, an empty email and no pan set, one for each way a field can stand
    // before the merge: kept, filled over an empty string, filled over null.
    b.db->execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
                                 "opening_balance, gstin, email) VALUES (?, 'OLD1', 'Old Party', 'Old Party', "
                                 "'GRP_SUNDRY_DEBTORS', -200, '03OLD', '')"),
                  {kCo});
    BusyAccount& merged = b.account(QStringLiteral("Old Party Ltd"), QStringLiteral("Sundry Debtors"), 500);
    merged.gstin = QStringLiteral("03new");
    merged.email = QStringLiteral("a@b.in");
    merged.pan = QStringLiteral("abcde1234f");
    // T1 comes to zero when rounded to the paisa and is not stored, so two bills remain. The sign
    // becomes the side: T2 at -250 is stored as 250 CR and T3 at 99.5 as DR. T2 is given no date
    // here and is stored under 2024-04-01, the first day of the year.
    merged.billRefs = {billRef(1, QStringLiteral("T1"), -0.004), billRef(1, QStringLiteral("T2"), -250),
                       billRef(1, QStringLiteral("T3"), 99.5, QStringLiteral("2024-03-01"))};
    b.targets.insert(merged.name, QStringLiteral("OLD1"));
    b.account(QStringLiteral("Second Name"), QStringLiteral("Sundry Debtors"), 25);
    b.targets.insert(QStringLiteral("Second Name"), QStringLiteral("OLD1"));
    BusyAccount& fresh = b.account(QStringLiteral("New Party"), QStringLiteral("Sundry Debtors"), 0);
    fresh.ifsc = QStringLiteral("hdfc0001");
    fresh.addressLines = {QStringLiteral("Shop 4"), QStringLiteral("Main Rd")};
    // The voucher uses the export's name for an account that has no ledger of its own, so the name
    // must be found through its merge target.
    b.voucher(K::journal, QStringLiteral("1"), {dr(QStringLiteral("Second Name"), 5), cr(QStringLiteral("Cash"), 5)});
    // A unit's long form gives the stored code: "kgs - KILOGRAMS" becomes KGS. Tea writes the unit
    // as "KG." and still finds "Kg.", so units, unlike account names, match without regard to
    // case. Box has no entry in the list and is stored as its own name in capitals.
    b.data.units = {{QStringLiteral("Kg."), QStringLiteral("kgs - KILOGRAMS")}};
    b.data.items = {{QStringLiteral("Tea"), QStringLiteral("KG."), QStringLiteral("0902"), 5, 250},
                    {QStringLiteral("Box"), QStringLiteral("Box"), QString(), 18, 10},
                    {QStringLiteral("Old Item"), QStringLiteral("Kg."), QString(), 0, 0}};
    BusyImportPlan plan = b.plan();
    // The flag is set on the finished plan, so the run must use this plan and not build another.
    // An item marked as existing is skipped, which leaves itemsNew at 2.
    plan.items[2].exists = true;
    const BusyImportResult r = BusyImporter::run(*b.db, kCo, plan, QStringLiteral("0"));
    EXPECT_EQ(r.accountsMatched, 12);  // the ten accounts standing for chart ledgers, and two
    EXPECT_EQ(r.openingBills, 2);
    EXPECT_EQ(r.itemsNew, 2);
    const QVariantMap old = b.rows(QStringLiteral("SELECT * FROM ledgers WHERE account_code = 'OLD1'")).at(0);
    EXPECT_EQ(old.value(QStringLiteral("opening_balance")).toDouble(), 325);  // -200 + 500 + 25
    EXPECT_EQ(old.value(QStringLiteral("gstin")), QStringLiteral("03OLD"));
    EXPECT_EQ(old.value(QStringLiteral("email")), QStringLiteral("a@b.in"));
    EXPECT_EQ(old.value(QStringLiteral("pan_no")), QStringLiteral("ABCDE1234F"));
    const QVariantMap added = b.rows(QStringLiteral("SELECT * FROM ledgers WHERE name_en = 'New Party'")).at(0);
    EXPECT_EQ(added.value(QStringLiteral("bank_ifsc_code")), QStringLiteral("HDFC0001"));
    // A field the export does not give is stored as null, not as an empty string.
    EXPECT_TRUE(added.value(QStringLiteral("bank_account_no")).isNull());
    EXPECT_EQ(added.value(QStringLiteral("address")), QStringLiteral("Shop 4, Main Rd"));
    const auto bills = b.rows(QStringLiteral("SELECT bill_ref, bill_date, amount, dr_cr FROM opening_balance_bills ORDER BY id"));
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].value(QStringLiteral("bill_ref")), QStringLiteral("T2"));
    EXPECT_EQ(bills[0].value(QStringLiteral("amount")).toDouble(), 250);
    EXPECT_EQ(bills[0].value(QStringLiteral("dr_cr")), QStringLiteral("CR"));
    EXPECT_EQ(bills[0].value(QStringLiteral("bill_date")), QStringLiteral("2024-04-01"));
    EXPECT_EQ(bills[1].value(QStringLiteral("dr_cr")), QStringLiteral("DR"));
    const auto items = b.rows(QStringLiteral("SELECT item_name, unit, selling_price FROM items WHERE company_id = ? ORDER BY id"), {kCo});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].value(QStringLiteral("unit")), QStringLiteral("KGS"));
    EXPECT_EQ(items[1].value(QStringLiteral("unit")), QStringLiteral("BOX"));
    EXPECT_TRUE(b.rows(QStringLiteral("SELECT 1 FROM financial_years WHERE company_id = ? AND fy_start_year = 2024"), {kCo}).size() == 1);
}

// The year text ends in a plausible 2024 but does not start with a day, so it is no date and gives
// no year. The voucher's own date in 2019 must not be used in its place, so financial_years stays
// as it was while the import itself goes through.
TEST(BusyImportRun, TheYearComesFromTheExportOnlyWhenItIsOne) {
    BusyBooks b;
    b.data.finYear = QStringLiteral("x-4-2024");
    b.voucher(K::journal, QStringLiteral("1"), {dr(kAlpha, 1), cr(QStringLiteral("Cash"), 1)}, {}, QStringLiteral("2019-05-02"));
    const auto before = b.rows(QStringLiteral("SELECT * FROM financial_years"));
    b.run();
    EXPECT_EQ(b.rows(QStringLiteral("SELECT * FROM financial_years")), before);
}

TEST(BusyImportRun, TheBalanceProofAllowsAPaisaAndNoMore) {
    // Each bill's total is stored to the paisa while the export keeps a tenth of it.
    const auto books = [](BusyBooks& b, double amount, int bills, int parties) {
        // Party numbers are padded to two digits, so P01 to P19 read the same in name order and in
        // the order they were added.
        for (int p = 1; p <= parties; ++p) {
            const QString party = QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'));
            b.account(party, QStringLiteral("Sundry Debtors"));
            for (int i = 0; i < bills; ++i)
                b.voucher(K::sale, QStringLiteral("%1-%2").arg(party).arg(i),
                          {dr(party, amount), cr(QStringLiteral("Sales"), amount)}, party);
        }
    };
    {
        BusyBooks b;
        // Each bill of 100.005 is stored as 100.01, so two make 200.02 and the gap is exactly the
        // one paisa allowed.
        books(b, 100.005, 2, 1);  // stored 200.02 against 200.010
        EXPECT_EQ(refusalOf(b), QStringLiteral("imported"));
    }
    {
        BusyBooks b;
        // Each bill loses 0.004 when stored as 100.00, so three of them reach 0.012. The message
        // shows 300.01 against 300.00, which looks like one paisa but is more.
        books(b, 100.004, 3, 1);  // stored 300.00 against 300.012
        EXPECT_EQ(refusalOf(b), QStringLiteral("Balance nahi mile (2 khaate):\n"
                                               "Sales: Busy -300.01, Orvanta -300.00\n"
                                               "P01: Busy 300.01, Orvanta 300.00"));
    }
    {
        BusyBooks b;
        // Each party has 3 x 3.334 = 10.002 in the export and 3 x 3.33 = 9.99 stored, so all 19
        // are out by 0.012. Sales gathers all 57 bills: 190.038 against 189.81.
        books(b, 3.334, 3, 19);  // 19 parties and the sales ledger
        const QStringList lines = refusalOf(b).split(u'\n');
        // The heading counts all 20 ledgers, but just 15 are listed: Sales and P01 to P14. That
        // makes 16 lines and keeps the message short however many differ.
        ASSERT_EQ(lines.size(), 16);
        EXPECT_EQ(lines[0], QStringLiteral("Balance nahi mile (20 khaate):"));
        EXPECT_EQ(lines[1], QStringLiteral("Sales: Busy -190.04, Orvanta -189.81"));
        EXPECT_EQ(lines[2], QStringLiteral("P01: Busy 10.00, Orvanta 9.99"));
        EXPECT_EQ(lines[15], QStringLiteral("P14: Busy 10.00, Orvanta 9.99"));
        // The refusal must leave none of the 57 bills behind.
        EXPECT_TRUE(b.rows(QStringLiteral("SELECT 1 FROM invoice_master")).empty());
    }
}

// For each kind of voucher the import proposes a prefix and the number after the highest one used
// with it. Sale returns feed the credit note series and purchase returns the debit note series.
TEST(BusyImportRun, ProposesTheNextNumbers) {
    BusyBooks b;
    // Only SI/046 is cancelled, and the proposal is still 47: a cancelled number is used up and
    // must not be given out again.
    for (int i = 1; i <= 46; ++i)
        b.voucher(K::sale, QStringLiteral("SI/%1").arg(i, 3, 10, QLatin1Char('0')),
                  {dr(kAlpha, 1), cr(QStringLiteral("Sales"), 1)}, kAlpha)
            .cancelled = i == 46;
    // The first number is too long for a qint64, and the second is the largest a qint64 holds, so
    // adding one to it would overflow. Neither may upset the SI/ series.
    b.voucher(K::sale, QStringLiteral("99999999999999999999"), {dr(kAlpha, 1), cr(QStringLiteral("Sales"), 1)}, kAlpha);
    b.voucher(K::sale, QStringLiteral("9223372036854775807"), {dr(kAlpha, 1), cr(QStringLiteral("Sales"), 1)}, kAlpha);
    // The blanks around 42 are trimmed, which leaves an empty prefix and 43 as the next number.
    b.voucher(K::saleReturn, QStringLiteral(" 42 "), {cr(kAlpha, 1), dr(QStringLiteral("Sales"), 1)}, kAlpha);
    // A/7 and B/7 are level with one voucher each, and A/, which comes first, is taken. C/ has no
    // digits at the end, so there is no number to count on from.
    b.voucher(K::purchaseReturn, QStringLiteral("A/7"), {dr(kAlpha, 1), cr(QStringLiteral("Purchase"), 1)}, kAlpha);
    b.voucher(K::purchaseReturn, QStringLiteral("B/7"), {dr(kAlpha, 1), cr(QStringLiteral("Purchase"), 1)}, kAlpha);
    b.voucher(K::purchaseReturn, QStringLiteral("C/"), {dr(kAlpha, 1), cr(QStringLiteral("Purchase"), 1)}, kAlpha);
    const BusyImportResult r = b.run();
    EXPECT_EQ(r.nextNumbers.value(QStringLiteral("sales")), std::pair(QStringLiteral("SI/"), qint64(47)));
    EXPECT_EQ(r.nextNumbers.value(QStringLiteral("credit_note")), std::pair(QString(), qint64(43)));
    EXPECT_EQ(r.nextNumbers.value(QStringLiteral("debit_note")), std::pair(QStringLiteral("A/"), qint64(8)));
    // With no vouchers nothing is proposed, not even a series starting at 1.
    BusyBooks none;
    EXPECT_TRUE(none.run().nextNumbers.isEmpty());
}

// One statement is made to fail at points from the first new group to the commit itself. Each time
// the error must come out unchanged, the tables must equal the snapshot, and the same books must
// then import on the same connection.
TEST(BusyImportRun, AFailureAnywhereLeavesEveryTableAsItWas) {
    const auto books = [](BusyBooks& b) {
        b.data.groups.push_back({QStringLiteral("Parties"), QStringLiteral("Sundry Debtors")});
        b.account(QStringLiteral("Gamma"), QStringLiteral("Parties"), 10);
        // Each journal has one master row and two entry rows, so 400 of them give 1,200 rows and
        // the 1,000th, which one case waits for, is reached.
        for (int i = 1; i <= 400; ++i)
            b.voucher(K::journal, QString::number(i), {dr(kAlpha, i), cr(QStringLiteral("Gamma"), i)});
    };
    struct Case {
        const char* what;
        std::function<bool(const QString&, int&)> fails;  // sql, voucher rows met so far
    };
    const Case cases[] = {
        {"the first group", [](const QString& sql, int&) { return sql.contains(QLatin1String("account_groups")) && sql.startsWith(QLatin1String("INSERT")); }},
        {"the 5th voucher row",
         [](const QString& sql, int& rows) {
             // The text "journal_" is found in both the master and the entry table's name, so the
             // count runs over both.
             if (sql.startsWith(QLatin1String("INSERT INTO")) && sql.contains(QLatin1String("journal_"))) ++rows;
             return rows == 5;
         }},
        {"the 1,000th voucher row",
         [](const QString& sql, int& rows) {
             if (sql.startsWith(QLatin1String("INSERT INTO")) && sql.contains(QLatin1String("journal_"))) ++rows;
             return rows == 1000;
         }},
        {"the year row", [](const QString& sql, int&) { return sql.contains(QLatin1String("INTO financial_years")); }},
        {"the commit", [](const QString& sql, int&) { return sql.trimmed() == QLatin1String("COMMIT"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusyBooks b;
        books(b);
        const auto before = everyRow(*b.db);
        int rows = 0;
        bool failed = false;
        // A text returned by the hook makes the statement fail with it, and an empty one lets it
        // go on. The failed flag makes this happen once: the row count stays at its value after
        // the failure, so without the flag the statements that undo the import would be refused as
        // well.
        b.db->setFailureHook([&](const QString& sql) {
            if (failed || !c.fails(sql, rows)) return QString();
            failed = true;
            return QStringLiteral("disk full");
        });
        EXPECT_EQ(refusalOf(b), QStringLiteral("plain: disk full"));
        // Shows that the chosen point was really reached, so a case whose pattern no longer fits
        // any statement cannot pass unnoticed.
        EXPECT_TRUE(failed);
        // The hook holds references to rows and failed, which are destroyed before b because b was
        // declared first. It is taken off while they still exist.
        b.db->setFailureHook({});
        EXPECT_EQ(everyRow(*b.db), before);
        EXPECT_EQ(refusalOf(b), QStringLiteral("imported"));  // and the connection is usable
    }
}

TEST(BusyImportRun, AVoucherRefusedMidwayLeavesEveryTableAsItWas) {
    // The rows of the vouchers before the refused one are made and written while it is reached.
    for (const int bad : {0, 150, 399}) {
        SCOPED_TRACE(bad);
        BusyBooks b;
        // Amounts start at i + 1, so the first journal is not one of zero.
        for (int i = 0; i < 400; ++i)
            b.voucher(K::journal, QString::number(i),
                      {dr(kAlpha, i + 1), cr(i == bad ? QStringLiteral("Nobody") : QStringLiteral("Cash"), i + 1)});
        BusyImportPlan plan = b.plan();
        const auto before = everyRow(*b.db);
        // Making rows on a second thread must not change what the user is told: both ways give the
        // same refusal and leave the same tables.
        for (const BusyConversionThreads threads : {BusyConversionThreads::two, BusyConversionThreads::one}) {
            try {
                BusyImporter::run(*b.db, kCo, plan, BusyBooks::kGstin, threads);
                ADD_FAILURE() << "imported";
            } catch (const BusyImportRefusal& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Voucher ka khaata import mein nahi hai: Nobody"));
            }
            EXPECT_EQ(everyRow(*b.db), before);
        }
        // An amount beyond money's range on a cancelled bill: no balance counts it, the
        // conversion meets it.
        BusyVoucher& v = plan.data.vouchers[size_t(bad)];
        // Replacing the entries also removes the unknown account, so the amount is the only thing
        // left to stop this import. The exception now has to come out of the conversion as a
        // DataError.
        v.entries = {dr(kAlpha, 1e16), cr(QStringLiteral("Sales"), 1e16)};
        v.kind = K::sale;
        v.party = kAlpha;
        v.cancelled = true;
        EXPECT_THROW(BusyImporter::run(*b.db, kCo, plan, BusyBooks::kGstin), DataError);
        EXPECT_EQ(everyRow(*b.db), before);
    }
}

// The same plan is run with one conversion thread and with two, each into new books, and the
// stored rows must be equal down to their ids and order. The generated export is made once, so
// both runs get the same input.
TEST(BusyImportRun, RowsMadeAlongsideAreTheRowsMadeInTurn) {
    BusyGeneratedExport gen = BusyGeneratedExport::make(77, 3000);
    const BusyImportPlan plan = BusyGeneratedExport::planFor(BusyData::merge(std::move(gen.files)));
    std::vector<std::vector<QVariantMap>> stored[2];
    BusyImportResult results[2];
    for (const BusyConversionThreads threads : {BusyConversionThreads::one, BusyConversionThreads::two}) {
        BusyBooks b;
        // Slot 0 holds the run on one thread and slot 1 the run on two.
        const int k = threads == BusyConversionThreads::two ? 1 : 0;
        results[k] = BusyImporter::run(*b.db, kCo, plan, BusyBooks::kGstin, threads);
        stored[k] = everyRow(*b.db);
    }
    // An assertion and not an expectation, because the loop below indexes both lists by the size
    // of the first.
    ASSERT_EQ(stored[0].size(), stored[1].size());
    size_t rows = 0;
    for (size_t t = 0; t < stored[0].size(); ++t) {
        EXPECT_EQ(stored[0][t], stored[1][t]) << t;
        rows += stored[0][t].size();
    }
    // Two empty results would be equal as well; this shows that there was a real amount of data to
    // compare.
    EXPECT_GT(rows, 7000u);
    EXPECT_EQ(results[0].invoices, results[1].invoices);
    EXPECT_EQ(results[0].payments, results[1].payments);
    EXPECT_EQ(results[0].journals, results[1].journals);
    EXPECT_EQ(results[0].tdsLinked, results[1].tdsLinked);
    EXPECT_EQ(results[0].asJournal, results[1].asJournal);
    EXPECT_EQ(results[0].unmatchedRefs, results[1].unmatchedRefs);
}

// A child process is killed halfway through writing to a database file, and the parent then opens
// that file. There must be no trace of the import in it, and running the same import again must
// succeed.
TEST(BusyImportRun, AKilledImportLeavesAFileWithoutIt) {
    BusyBooks b;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("company.db"));
    {
        // The scope lets go of this handle before the fork. An SQLite connection must not be
        // carried over into a child process, so the child and later the parent open the file for
        // themselves.
        auto db = DatabaseHelper::instance().openDatabase(path);
        DefaultAccountsData::seedCompany(*db, kCo);
    }
    for (int i = 1; i <= 300; ++i)
        b.voucher(K::journal, QString::number(i), {dr(kAlpha, i), cr(QStringLiteral("Cash"), i)});
    const BusyImportPlan plan = b.plan();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto db = DatabaseHelper::instance().openDatabase(path);
        int rows = 0;
        // SIGKILL cannot be caught, so no destructor runs and no rollback is sent. It comes at the
        // 500th of the 900 journal rows, with the transaction still open. The file can then be put
        // right only by SQLite's own recovery at the next opening.
        db->setFailureHook([&](const QString& sql) {
            if (sql.startsWith(QLatin1String("INSERT")) && sql.contains(QLatin1String("journal_")) && ++rows == 500)
                raise(SIGKILL);
            return QString();
        });
        BusyImporter::run(*db, kCo, plan, BusyBooks::kGstin);
        // Reached only if the kill did not happen. _exit ends the child without running the test
        // program's exit handlers or the remaining tests a second time, and the normal exit makes
        // WIFSIGNALED fail in the parent.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    auto db = DatabaseHelper::instance().openDatabase(path);
    EXPECT_TRUE(BusyImporter::isCompanyEmpty(*db, kCo));
    // Ledgers are written as well as vouchers, so a company without vouchers is not enough: no
    // ledger with a code made by the import may remain.
    EXPECT_TRUE(db->query(QStringLiteral("SELECT 1 FROM ledgers WHERE account_code LIKE 'USR_ACC_%'")).empty());
    EXPECT_EQ(BusyImporter::run(*db, kCo, plan, BusyBooks::kGstin).journals, 300);
}

}  // namespace

namespace {

// The import writes its voucher rows without the month cache's triggers and, into tables that
// hold no rows, without their indexes: afterwards both are back as they were and the cached
// months equal a rebuild from scratch, whether or not another company's vouchers were there.
TEST(BusyImportRun, TheMonthCacheAndIndexesComeBackAsTheyWere) {
    // One journal of another company is enough to make journal_master a table with rows, so the
    // two rounds take the import through both ways of treating that table's indexes.
    for (const bool otherCompany : {false, true}) {
        SCOPED_TRACE(otherCompany ? "another company's journal in the file" : "an empty file");
        BusyBooks b;
        if (otherCompany)
            b.db->execute(QStringLiteral("INSERT INTO journal_master (company_id, voucher_no, "
                                         "voucher_date) VALUES ('OTHER', 'X-1', '2024-03-09')"));
        b.voucher(K::sale, QStringLiteral("S1"), {dr(kAlpha, 1180), cr(QStringLiteral("Sales"), 1180)}, kAlpha);
        b.voucher(K::journal, QStringLiteral("7"), {dr(kAlpha, 50), cr(kBeta, 50)}, {},
                  QStringLiteral("2024-06-30"));
        b.voucher(K::payment, QStringLiteral("P1"), {dr(kBeta, 20), cr(QStringLiteral("Cash"), 20)}, {},
                  QStringLiteral("2024-07-01"));
        b.voucher(K::contra, QStringLiteral("C1"), {dr(QStringLiteral("HDFC Bank"), 5), cr(QStringLiteral("Cash"), 5)}, {},
                  QStringLiteral("2024-08-15"))
            .cancelled = true;
        // The annual return's kept sums made, as the company's first read of the return makes
        // them: the bulk write lifts their triggers too and puts them back.
        ASSERT_TRUE(Gstr9KeptTotals::refresh(*b.db, kCo));
        const QString schemaSql = QStringLiteral(
            "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('index', "
            "'trigger') ORDER BY name");
        // Taken after the refresh above, so that the triggers the refresh made are part of what
        // must come back. The sql text is compared too, so an index put back under its old name
        // with other columns is noticed.
        const auto schema = b.rows(schemaSql);
        ASSERT_EQ(refusalOf(b), QStringLiteral("imported"));
        EXPECT_EQ(b.rows(schemaSql), schema);
        EXPECT_TRUE(LedgerMonthTotals::intact(*b.db));
        const QString totalsSql = QStringLiteral(
            "SELECT company_id, account_code, month, debit, credit FROM ledger_month_totals ORDER "
            "BY company_id, account_code, month");
        const auto cached = b.rows(totalsSql);
        EXPECT_EQ(b.rows(QStringLiteral("SELECT DISTINCT month FROM ledger_month_totals WHERE "
                                        "company_id = ? ORDER BY month"),
                         {kCo})
                      .size(),
                  3u);  // May, June and July; the cancelled contra moves nothing
        // No mark may be left for the company: the import itself has brought the cached months up
        // to date and leaves no month to be worked out later.
        EXPECT_TRUE(b.rows(QStringLiteral("SELECT 1 FROM ledger_month_marks WHERE company_id = ?"),
                           {kCo})
                        .empty());
        // Rows written afterwards are noted again: the re-dated journal, with the lines it made
        // on its old day.
        b.db->execute(QStringLiteral("UPDATE journal_master SET voucher_date = '2024-09-01' WHERE "
                                     "company_id = ? AND voucher_no = '7'"),
                      {kCo});
        EXPECT_EQ(b.rows(QStringLiteral("SELECT voucher_table FROM ledger_month_touched")).size(),
                  1u);
        EXPECT_EQ(b.rows(QStringLiteral("SELECT DISTINCT day FROM ledger_month_before WHERE "
                                        "company_id = ?"),
                         {kCo})
                      .size(),
                  1u);
        // Putting the date back makes the vouchers what they were when the totals were read into
        // cached. The refresh then has to work through the noted changes and arrive at the same
        // sums.
        b.db->execute(QStringLiteral("UPDATE journal_master SET voucher_date = '2024-06-30' WHERE "
                                     "company_id = ? AND voucher_no = '7'"),
                      {kCo});
        ASSERT_TRUE(LedgerMonthTotals::refresh(*b.db, kCo));
        // The cache is dropped and made again inside one transaction, so no other connection can
        // find it half built. The totals made this way owe nothing to the earlier ones, which
        // makes them a fair check on the import's sums.
        SqlTransaction txn(*b.db, TransactionMode::Immediate);
        LedgerMonthTotals::drop(*b.db);
        LedgerMonthTotals::ensure(*b.db);
        txn.commit();
        EXPECT_EQ(b.rows(totalsSql), cached);
    }
}

// A generated company of 3,000 vouchers goes the whole way from written XML through parsing,
// merging and planning to the database. The counts are checked against what the generator says it
// made, and each ledger's balance against the export's own.
TEST(BusyImportRun, AGeneratedCompanyImportsWholeAndOnce) {
    BusyBooks b;
    BusyGeneratedExport gen = BusyGeneratedExport::make(20241, 3000);
    std::vector<BusyData> parsed;
    // The three files are written in different styles, such as CDATA text, a name prefix, reversed
    // order and a doctype, and parsing must give the same data whatever the style.
    BusyExportWriter masters, first, second;
    masters.cdata = true;
    first.prefix = QStringLiteral("b:");
    first.reversed = true;
    second.skipped = second.doctype = true;
    // A voucher file before the masters: the masters still win ("CASH" and "SUNDRY DEBTORS"
    // of the voucher files are dropped).
    parsed.push_back(BusyData::parse(first.write(gen.files[1])));
    parsed.push_back(BusyData::parse(masters.write(gen.files[0])));
    parsed.push_back(BusyData::parse(second.write(gen.files[2])));
    BusyData merged = BusyData::merge(std::move(parsed));
    ASSERT_EQ(merged.vouchers.size(), 3000u);
    // The export's balances are taken before merged is moved into the plan; afterwards it no
    // longer has vouchers to add up.
    const BusyBalances busy = merged.closingBalances();
    const BusyImportResult r =
        BusyImporter::run(*b.db, kCo, BusyGeneratedExport::planFor(std::move(merged)), BusyBooks::kGstin);
    EXPECT_EQ(r.groupsNew, gen.newGroups);
    EXPECT_EQ(r.accountsNew, gen.newLedgers);
    EXPECT_EQ(r.invoices, gen.invoices);
    EXPECT_EQ(r.payments, gen.payments);
    EXPECT_EQ(r.journals, gen.journals);
    EXPECT_EQ(r.contras, gen.contras);
    EXPECT_EQ(r.cancelledVouchers, gen.cancelled);
    EXPECT_EQ(r.asJournal.size(), gen.asJournal);
    EXPECT_EQ(r.tdsLinked, gen.tdsLinked);
    EXPECT_EQ(r.unmatchedRefs.size(), gen.unmatched);
    // These two guard the equal counts above, which would also hold if the generator had made no
    // cancelled vouchers or linked no TDS.
    EXPECT_GT(gen.cancelled, 10);
    EXPECT_GT(gen.tdsLinked, 50);
    // Every ledger as the export sees it, read afresh (the chart's ledgers started at 0).
    const LedgerBalanceMap books = LedgerReportHelper::balancesAsOf(*b.db, kCo, QStringLiteral("9999-12-31"));
    const auto targets = BusyGeneratedExport::chartTargets();
    int checked = 0;
    for (const QString& name : busy.names()) {
        // A name that stands for a chart ledger is looked up in the targets, and any other by the
        // code the import gave it. An empty code would read as a balance of zero, hence the
        // assertion before it is used.
        const QString code = targets.value(name, b.codeOf(name));
        ASSERT_FALSE(code.isEmpty()) << name.toStdString();
        // The 11 thousandths allowed lie between the gap of 0.010 that the import accepts and the
        // 0.012 that it refuses, and leave room for rounding in the doubles.
        EXPECT_TRUE(money::withinMilli(books.value(code), busy.rupeesOf(name), 11)) << name.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 270);
    // Compared exactly, since a large balance must not lose even a paisa on its way through.
    EXPECT_EQ(books.value(b.codeOf(QStringLiteral("Big Ledger"))), 1e12);
    EXPECT_TRUE(b.rows(QStringLiteral("SELECT 1 FROM sync_log")).empty());  // no change log, no sync
    // The generated vouchers are now in the company, so a second import is turned away and cannot
    // double them.
    EXPECT_EQ(refusalOf(b), QStringLiteral("Is company mein pehle se voucher hain"));
}

}  // namespace

// The vouchers an import writes at once leave every date of the company marked; the import
// derives them before it answers, so the first report after it has no day to derive.
TEST(BusyImportRun, TheKeptTotalsStandBuiltWhenTheImportAnswers) {
    BusyBooks b;
    BusyGeneratedExport gen = BusyGeneratedExport::make(20242, 800);
    // Only the files are moved out of gen; its counts are read again below.
    BusyImporter::run(*b.db, kCo, BusyGeneratedExport::planFor(BusyData::merge(std::move(gen.files))),
                      BusyBooks::kGstin);
    // Makes sure that there were bills to build totals from, since a company without any would
    // have nothing to get wrong.
    ASSERT_GT(gen.invoices, 100);
    // The check gives back a description of the first thing it finds wrong, so comparing it with
    // an empty text prints that description when the test fails.
    EXPECT_EQ(keptTotalsFault(*b.db, kCo, BusyBooks::kGstin).toStdString(), "");
}
