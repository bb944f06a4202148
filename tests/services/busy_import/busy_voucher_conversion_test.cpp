// Each kind of voucher as the import stores it, with the balances proved by the run itself.
#include <gtest/gtest.h>

#include "busy_import_books.h"
#include "fakes/qstring_print.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {


// Drives the Busy import from vouchers in memory to rows in the books. A test fills a BusyBooks
// with vouchers, calls run() once on it, then compares the counters and lists of the
// BusyImportResult with the rows read back by SQL. The vouchers have to be in place before run(),
// and queries that return several rows sort by id so that an index can be matched to a voucher.
// One helper unwraps a query that must give a single row, the other builds an item line. The books
// are local to a test, so no voucher passes from one to the next.
QVariantMap only(const std::vector<QVariantMap>& rows) {
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? QVariantMap() : rows.front();
}

// The net amount is passed apart from quantity and price so that a line can carry a discount: 2 at
// 60 with a net of 100.5 leaves 19.5. The unit has mixed case and a full stop because a test
// checks how it is stored.
BusyItemLine line(double qty, double price, double net, const QString& tax) {
    BusyItemLine l;
    l.itemName = QStringLiteral("Tea");
    l.unit = QStringLiteral("Kg.");
    l.taxCategory = tax;
    l.quantity = qty;
    l.price = price;
    l.netAmount = net;
    return l;
}

// Three balanced sales differ in their extra ledger: S1 has none, S2 credits 50 of freight, S3
// debits 20 of discount. The extra ledger has to move the taxable amount and also be stored as a
// charge row of its own.
TEST(BusyVoucherConversion, SalesWithTaxesChargesAndLines) {
    BusyBooks b;
    // voucher() returns a reference to the voucher it added, so the item line set on the result is
    // part of what run() imports.
    b.voucher(K::sale, QStringLiteral("S1"),
              {dr(kAlpha, 1180), cr(QStringLiteral("Sales"), 1000), cr(QStringLiteral("CGST"), 90),
               cr(QStringLiteral("SGST"), 90)},
              kAlpha)
        .itemLines = {line(10, 100, 1000, QStringLiteral("GST 18%"))};
    b.voucher(K::sale, QStringLiteral("S2"),
              {dr(kAlpha, 1230), cr(QStringLiteral("Sales"), 1000), cr(QStringLiteral("Freight"), 50),
               cr(QStringLiteral("CGST"), 90), cr(QStringLiteral("SGST"), 90)},
              kAlpha);
    b.voucher(K::sale, QStringLiteral("S3"),
              {dr(kAlpha, 1160), cr(QStringLiteral("Sales"), 1000), dr(QStringLiteral("Trade Discount"), 20),
               cr(QStringLiteral("CGST"), 90), cr(QStringLiteral("SGST"), 90)},
              kAlpha);
    const BusyImportResult r = b.run();
    EXPECT_EQ(r.invoices, 3);
    // An empty list means that none of the three sales fell back to a journal.
    EXPECT_TRUE(r.asJournal.isEmpty());
    const auto bills = b.rows(QStringLiteral(
        "SELECT voucher_type, invoice_no, account_code, company_state_code, supply_type, "
        "taxable_amount, cgst_total, sgst_total, igst_total, grand_total FROM invoice_master ORDER BY id"));
    // ASSERT rather than EXPECT, since the lines below index into the vector and must not run on a
    // shorter one.
    ASSERT_EQ(bills.size(), 3u);
    EXPECT_EQ(bills[0].value(QStringLiteral("voucher_type")), QStringLiteral("SALE"));
    EXPECT_EQ(bills[0].value(QStringLiteral("account_code")).toString(), b.codeOf(kAlpha));
    EXPECT_EQ(bills[0].value(QStringLiteral("company_state_code")), QStringLiteral("03"));
    // S1 sets no partyGstin and expects B2C-Small; purchase P2 in the next test sets one and
    // expects B2B.
    EXPECT_EQ(bills[0].value(QStringLiteral("supply_type")), QStringLiteral("B2C-Small"));
    // Taxable amount is the sales ledger plus the signed charges: 1000, then 1000 + 50 = 1050,
    // then 1000 - 20 = 980. The grand total equals the party's debit, for S3 980 + 90 + 90 = 1160.
    const double expected[][5] = {{1000, 90, 90, 0, 1180}, {1050, 90, 90, 0, 1230}, {980, 90, 90, 0, 1160}};
    const char* columns[] = {"taxable_amount", "cgst_total", "sgst_total", "igst_total", "grand_total"};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(bills[i].value(QString::fromLatin1(columns[c])).toDouble(), expected[i][c]) << i << columns[c];
    // S1 is the one sale given an item line, so a second row here would mean that a line was made
    // up for S2 or S3.
    const QVariantMap item = only(b.rows(QStringLiteral(
        "SELECT quantity, rate, gst_rate, cgst_amount, sgst_amount, igst_amount, uqc_code FROM "
        "invoice_item_entries")));
    EXPECT_EQ(item.value(QStringLiteral("gst_rate")).toDouble(), 18);
    // 18% of the net 1000 is 180, split evenly between CGST and SGST.
    EXPECT_EQ(item.value(QStringLiteral("cgst_amount")).toDouble(), 90);
    EXPECT_EQ(item.value(QStringLiteral("sgst_amount")).toDouble(), 90);
    EXPECT_EQ(item.value(QStringLiteral("igst_amount")).toDouble(), 0);
    EXPECT_EQ(item.value(QStringLiteral("uqc_code")), QStringLiteral("KG."));  // no export unit: upper-cased
    // The first row comes from S2 and the second from S3; S1 has no charge to store.
    const auto charges = b.rows(QStringLiteral(
        "SELECT account_code, description, amount FROM invoice_extra_charges ORDER BY id"));
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_EQ(charges[0].value(QStringLiteral("description")), QStringLiteral("Freight"));
    EXPECT_EQ(charges[0].value(QStringLiteral("amount")).toDouble(), 50);
    EXPECT_EQ(charges[1].value(QStringLiteral("account_code")).toString(), b.codeOf(QStringLiteral("Trade Discount")));
    // The discount was a debit in a sale, against the credit of the sales ledger, so it is stored
    // as a negative charge.
    EXPECT_EQ(charges[1].value(QStringLiteral("amount")).toDouble(), -20);
}

// The item lines have a net of 100.5 while the purchase ledger says 1000. The expected line taxes
// fit 100.5, which shows that they are worked out from the line's own net and tax category and not
// shared out from the voucher's tax entries.
TEST(BusyVoucherConversion, LineTaxesToThePaisaAcrossOrWithinTheState) {
    BusyBooks b;
    b.voucher(K::purchase, QStringLiteral("P1"),
              {cr(kBeta, 1180), dr(QStringLiteral("Purchase"), 1000), dr(QStringLiteral("IGST Input"), 180)},
              kBeta)
        .itemLines = {line(1, 100.5, 100.5, QStringLiteral("IGST 18 %"))};
    BusyVoucher& local = b.voucher(K::purchase, QStringLiteral("P2"),
                                   {cr(kBeta, 1180), dr(QStringLiteral("Purchase"), 1000),
                                    dr(QStringLiteral("CGST Input"), 90), dr(QStringLiteral("SGST Input"), 90)},
                                   kBeta);
    local.itemLines = {line(2, 60, 100.5, QStringLiteral("GST 18%"))};
    // The first two digits of a GSTIN are the state code, here 06, while the company's state is
    // 03. The line is still expected to carry CGST and SGST, so the split does not come from
    // comparing the two states.
    local.partyGstin = QStringLiteral("06AAAAA0000A1Z5");
    b.run();
    const auto lines = b.rows(QStringLiteral(
        "SELECT cgst_amount, sgst_amount, igst_amount, discount_amount FROM invoice_item_entries ORDER BY id"));
    ASSERT_EQ(lines.size(), 2u);
    // 100.5 at 18% is exactly 18.09, all of it IGST.
    EXPECT_EQ(lines[0].value(QStringLiteral("igst_amount")).toDouble(), 18.09);
    EXPECT_EQ(lines[0].value(QStringLiteral("cgst_amount")).toDouble(), 0);
    // 100.5 at 9% is 9.045, and the half paisa goes up to 9.05. Both halves are rounded alike, so
    // together they make 18.10, one paisa more than the IGST on the same net.
    EXPECT_EQ(lines[1].value(QStringLiteral("cgst_amount")).toDouble(), 9.05);
    EXPECT_EQ(lines[1].value(QStringLiteral("sgst_amount")).toDouble(), 9.05);
    // Quantity times price less the net: 2 x 60 - 100.5 = 19.5.
    EXPECT_EQ(lines[1].value(QStringLiteral("discount_amount")).toDouble(), 19.5);
    const QVariantMap second = b.rows(QStringLiteral(
        "SELECT customer_state_code, supply_type FROM invoice_master ORDER BY id"))[1];
    EXPECT_EQ(second.value(QStringLiteral("customer_state_code")), QStringLiteral("06"));
    EXPECT_EQ(second.value(QStringLiteral("supply_type")), QStringLiteral("B2B"));
}

// Covers two things at once: vouchers that do not fit their own kind and are stored as journals,
// and the numbers given to journals whose own number is blank or already taken. Adding a voucher
// here shifts the expected lists and counts below.
TEST(BusyVoucherConversion, MisfitsAndNumbersBecomeJournals) {
    BusyBooks b;
    // Freight in a sale becomes an extra charge, as S2 shows, but this return with a freight debit
    // is expected as a journal.
    b.voucher(K::saleReturn, QStringLiteral("12"),
              {cr(kAlpha, 1050), dr(QStringLiteral("Sales"), 1000), dr(QStringLiteral("Freight"), 50)}, kAlpha);
    // A purchase whose other side is the Sales ledger.
    b.voucher(K::purchase, QStringLiteral("P9"), {cr(kBeta, 100), dr(QStringLiteral("Sales"), 100)}, kBeta);
    // A sale with nothing but zero amounts.
    b.voucher(K::sale, QStringLiteral("45"), {dr(kAlpha, 0), cr(QStringLiteral("Sales"), 0)}, kAlpha);
    b.voucher(K::journal, QString(), {dr(kAlpha, 10), cr(QStringLiteral("Cash"), 10)});
    // A number made of a space counts as no number, just like the empty one before it: they become
    // JV-1 and JV-2.
    b.voucher(K::journal, QStringLiteral(" "), {dr(kAlpha, 11), cr(QStringLiteral("Cash"), 11)});
    b.voucher(K::journal, QStringLiteral("7"), {dr(kAlpha, 12), cr(QStringLiteral("Cash"), 12)});
    // The repeated 7 is stored as 7-2. The contra 7 that follows does not take part in this, being
    // stored in its own table as CON-7.
    b.voucher(K::journal, QStringLiteral("7"), {dr(kAlpha, 13), cr(QStringLiteral("Cash"), 13)});
    b.voucher(K::contra, QStringLiteral("7"), {dr(QStringLiteral("HDFC Bank"), 14), cr(QStringLiteral("Cash"), 14)});
    // The total is 14 as in contra 7, but the cash side is in two entries, and that is enough to
    // make it a journal.
    b.voucher(K::contra, QStringLiteral("8"),
              {dr(QStringLiteral("HDFC Bank"), 14), cr(QStringLiteral("Cash"), 7), cr(QStringLiteral("Cash"), 7)});
    // Round Off stands where a receipt would have its cash or bank account.
    b.voucher(K::receipt, QStringLiteral("R5"), {cr(kAlpha, 15), dr(QStringLiteral("Round Off"), 15)});
    const BusyImportResult r = b.run();
    std::vector<QString> numbers;
    for (const QVariantMap& row : b.rows(QStringLiteral("SELECT voucher_no FROM journal_master ORDER BY id")))
        numbers.push_back(row.value(QStringLiteral("voucher_no")).toString());
    // A converted voucher gets a prefix for its kind in front of its number, while a real journal
    // keeps its number bare.
    EXPECT_EQ(numbers, (std::vector<QString>{QStringLiteral("CREDIT_NOTE-12"), QStringLiteral("PURCHASE-P9"),
                                             QStringLiteral("SALE-45"), QStringLiteral("JV-1"),
                                             QStringLiteral("JV-2"), QStringLiteral("7"), QStringLiteral("7-2"),
                                             QStringLiteral("CONTRA-8"), QStringLiteral("REC-R5")}));
    // Lists the five converted vouchers and leaves out the four real journals. The labels use the
    // source number, not the new one, and the date is the one voucher() fills in when none is
    // given.
    EXPECT_EQ(r.asJournal, QStringList({QStringLiteral("CREDIT NOTE 12 (2024-05-02)"),
                                        QStringLiteral("PURCHASE P9 (2024-05-02)"),
                                        QStringLiteral("SALE 45 (2024-05-02)"),
                                        QStringLiteral("CONTRA 8 (2024-05-02)"),
                                        QStringLiteral("RECEIPT R5 (2024-05-02)")}));
    // Requiring a single row also proves that contra 8 was not stored here as well as in the
    // journals.
    EXPECT_EQ(only(b.rows(QStringLiteral("SELECT voucher_no, inst_no FROM contra_voucher_master")))
                  .value(QStringLiteral("voucher_no")),
              QStringLiteral("CON-7"));
    // Four real journals and five converted vouchers.
    EXPECT_EQ(r.journals, 9);
    EXPECT_EQ(r.contras, 1);
    EXPECT_EQ(r.invoices, 0);
}

// Runs the same journal twice on fresh books. With 120 + 80 the references cover the whole debit
// of 200, and the journal is split into one per bill. With 120 + 70 there are 10 left over, so it
// stays whole and links to neither bill.
TEST(BusyVoucherConversion, TdsJournalsJoinTheBillsTheyWereDeductedOn) {
    for (const double second : {80.0, 70.0}) {
        SCOPED_TRACE(second);
        BusyBooks b;
        b.voucher(K::purchase, QStringLiteral("B1"), {cr(kAlpha, 1000), dr(QStringLiteral("Purchase"), 1000)}, kAlpha,
                  QStringLiteral("2024-04-10"));
        b.voucher(K::purchase, QStringLiteral("B2"), {cr(kAlpha, 500), dr(QStringLiteral("Purchase"), 500)}, kAlpha,
                  QStringLiteral("2024-04-11"));
        // The reference " b2 " has to find bill B2, so spaces around it and its case must not
        // matter.
        b.voucher(K::journal, QStringLiteral("TDS1"),
                  {dr(kAlpha, 200, {billRef(2, QStringLiteral("B1"), 120), billRef(2, QStringLiteral(" b2 "), second)}),
                   cr(QStringLiteral("TDS Payable"), 200)});
        const BusyImportResult r = b.run();
        const auto journals = b.rows(QStringLiteral(
            "SELECT j.voucher_no, j.tds_against_invoice_id, e.account_code, e.entry_type, e.amount FROM "
            "journal_master j JOIN journal_entries e ON e.journal_id = j.id ORDER BY e.id"));
        const auto bills = b.rows(QStringLiteral("SELECT id FROM invoice_master ORDER BY id"));
        // An exact comparison is sound here because the value is the very literal from the loop's
        // list.
        if (second == 80.0) {
            // Links are counted per bill, but journals per source voucher: one journal stored as
            // two still counts as 1.
            EXPECT_EQ(r.tdsLinked, 2);
            EXPECT_EQ(r.journals, 1);
            EXPECT_EQ(r.refsNotCarried, 0);
            // Two journals with two entries each; rows 0 and 1 belong to TDS1, rows 2 and 3 to
            // TDS1-2.
            ASSERT_EQ(journals.size(), 4u);
            EXPECT_EQ(journals[0].value(QStringLiteral("voucher_no")), QStringLiteral("TDS1"));
            EXPECT_EQ(journals[2].value(QStringLiteral("voucher_no")), QStringLiteral("TDS1-2"));
            EXPECT_EQ(journals[0].value(QStringLiteral("tds_against_invoice_id")), bills[0].value(QStringLiteral("id")));
            EXPECT_EQ(journals[2].value(QStringLiteral("tds_against_invoice_id")), bills[1].value(QStringLiteral("id")));
            EXPECT_EQ(journals[2].value(QStringLiteral("amount")).toDouble(), 80);
            EXPECT_EQ(journals[3].value(QStringLiteral("entry_type")), QStringLiteral("CREDIT"));
        } else {
            EXPECT_EQ(r.tdsLinked, 0);
            // Both references are reported as not carried, including the one to B1 that would have
            // matched by itself.
            EXPECT_EQ(r.refsNotCarried, 2);
            ASSERT_EQ(journals.size(), 2u);
            EXPECT_TRUE(journals[0].value(QStringLiteral("tds_against_invoice_id")).isNull());
        }
    }
}

TEST(BusyVoucherConversion, SettlementsFindTheirBillsOrStayOnAccount) {
    BusyBooks b;
    // Alpha is picked by its place from the end of the list, so a change to the accounts of
    // BusyBooks can move it. The name check stops the test before another account is altered.
    BusyAccount& alpha = b.data.accounts[b.data.accounts.size() - 6];
    ASSERT_EQ(alpha.name, kAlpha);
    // Credits are negative, as with the -1180 reference of the receipt below, so this is a credit
    // balance of 5000, made up of the single bill OB-1.
    alpha.opening = -5000;
    alpha.billRefs = {billRef(1, QStringLiteral("OB-1"), -5000, QStringLiteral("2024-03-31"))};
    // "ob-1" matches the opening bill OB-1 despite its case. X-99 matches nothing and has to end
    // up on account and in unmatchedRefs.
    b.voucher(K::payment, QStringLiteral("PV-3"),
              {dr(kAlpha, 5000, {billRef(2, QStringLiteral("ob-1"), 5000), billRef(2, QStringLiteral("X-99"), 100)}),
               cr(QStringLiteral("HDFC Bank"), 5000)});
    // The receipt comes earlier than the sale it settles, and still finds it.
    b.voucher(K::receipt, QStringLiteral("RC-1"),
              {cr(kAlpha, 1180, {billRef(2, QStringLiteral("S9"), -1180)}), dr(QStringLiteral("Cash"), 1180)}, {},
              QStringLiteral("2024-05-01"));
    b.voucher(K::sale, QStringLiteral("S9"), {dr(kAlpha, 1180), cr(QStringLiteral("Sales"), 1180)}, kAlpha,
              QStringLiteral("2024-05-01"));
    BusyVoucher& cancelled = b.voucher(K::payment, QStringLiteral("PV-4"),
                                       {dr(kAlpha, 300, {billRef(1, QStringLiteral("ADV"), 300)}),
                                        cr(QStringLiteral("HDFC Bank"), 300)});
    cancelled.cancelled = true;
    // The clearing date goes on the bank entry, the second one. PV-4 and PV-5 both have it, so the
    // cancellation is what tells them apart in the reconciliation check.
    cancelled.entries[1].clearDate = QStringLiteral("2024-05-12");
    b.voucher(K::payment, QStringLiteral("PV-5"),
              {dr(kAlpha, 50, {billRef(2, QStringLiteral("ADV"), 50)}), cr(QStringLiteral("HDFC Bank"), 50)})
        .entries[1]
        .clearDate = QStringLiteral("2024-05-12");
    const BusyImportResult r = b.run();
    // Counts the receipt and the cancelled payment too: RC-1, PV-3, PV-4 and PV-5.
    EXPECT_EQ(r.payments, 4);
    EXPECT_EQ(r.cancelledVouchers, 1);
    EXPECT_EQ(r.openingBills, 1);
    EXPECT_EQ(r.unmatchedRefs, QStringList({QStringLiteral("Alpha Traders: X-99 (Payment PV-3, 2024-05-02)"),
                                            QStringLiteral("Alpha Traders: ADV (Payment PV-5, 2024-05-02)")}));
    const auto clearances = b.rows(QStringLiteral(
        "SELECT p.voucher_no, c.clearance_type, c.against_invoice_id, c.against_opening_bill_id, "
        "c.against_clearance_id, c.dr_cr, c.amount_cleared, c.ref_date FROM payment_clearance_entries c "
        "JOIN payment_voucher_master p ON p.id = c.payment_voucher_id ORDER BY c.id"));
    // One row per reference: one for RC-1, two for PV-3, and one each for PV-4 and PV-5.
    ASSERT_EQ(clearances.size(), 5u);
    // receipts and payments by date: RC-1 first
    EXPECT_EQ(clearances[0].value(QStringLiteral("voucher_no")), QStringLiteral("RC-1"));
    EXPECT_EQ(clearances[0].value(QStringLiteral("clearance_type")), QStringLiteral("ADJUSTMENT"));
    EXPECT_FALSE(clearances[0].value(QStringLiteral("against_invoice_id")).isNull());
    EXPECT_EQ(clearances[0].value(QStringLiteral("dr_cr")), QStringLiteral("DR"));  // a debit bill in a receipt
    EXPECT_EQ(clearances[1].value(QStringLiteral("clearance_type")), QStringLiteral("ADJUSTMENT"));
    EXPECT_EQ(clearances[1].value(QStringLiteral("against_opening_bill_id")),
              only(b.rows(QStringLiteral("SELECT id FROM opening_balance_bills"))).value(QStringLiteral("id")));
    EXPECT_EQ(clearances[1].value(QStringLiteral("dr_cr")), QStringLiteral("DR"));
    EXPECT_EQ(clearances[1].value(QStringLiteral("amount_cleared")).toDouble(), 5000);
    // The date is that of the payment, not the 2024-03-31 of the bill it settles.
    EXPECT_EQ(clearances[1].value(QStringLiteral("ref_date")), QStringLiteral("2024-05-02"));
    EXPECT_EQ(clearances[2].value(QStringLiteral("clearance_type")), QStringLiteral("ON_ACCOUNT"));
    // The cancelled payment's advance is written but opens nothing: PV-5 finds no link.
    EXPECT_EQ(clearances[3].value(QStringLiteral("voucher_no")), QStringLiteral("PV-4"));
    EXPECT_EQ(clearances[4].value(QStringLiteral("clearance_type")), QStringLiteral("ON_ACCOUNT"));
    EXPECT_TRUE(clearances[4].value(QStringLiteral("against_clearance_id")).isNull());
    const auto cleared = b.rows(QStringLiteral(
        "SELECT p.voucher_no, s.src_table, s.clr_date, s.bank_account_code FROM bank_reconciliation_status s "
        "JOIN payment_voucher_master p ON p.id = s.src_id"));
    // PV-4 has a clearing date as well, but a cancelled payment must leave no reconciliation row.
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].value(QStringLiteral("voucher_no")), QStringLiteral("PV-5"));
    EXPECT_EQ(cleared[0].value(QStringLiteral("src_table")), QStringLiteral("PAYMENT"));
    EXPECT_EQ(cleared[0].value(QStringLiteral("clr_date")), QStringLiteral("2024-05-12"));
    EXPECT_EQ(cleared[0].value(QStringLiteral("bank_account_code")).toString(), b.codeOf(QStringLiteral("HDFC Bank")));
}

// The counterpart of PV-5 above: here the voucher that made the advance is not cancelled, so the
// later reference "adv" links to its clearance row. The payment is dated a day after the receipt's
// default date, which puts the advance first.
TEST(BusyVoucherConversion, AnAdvanceIsSettledByALaterVoucher) {
    BusyBooks b;
    b.voucher(K::receipt, QStringLiteral("R1"), {cr(kAlpha, 300, {billRef(1, QStringLiteral("ADV"), -300)}),
                                                 dr(QStringLiteral("Cash"), 300)});
    b.voucher(K::payment, QStringLiteral("P1"), {dr(kAlpha, 300, {billRef(2, QStringLiteral("adv"), 300)}),
                                                 cr(QStringLiteral("Cash"), 300)},
              {}, QStringLiteral("2024-05-03"));
    const BusyImportResult r = b.run();
    EXPECT_TRUE(r.unmatchedRefs.isEmpty());
    const auto c = b.rows(QStringLiteral("SELECT id, against_clearance_id FROM payment_clearance_entries ORDER BY id"));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].value(QStringLiteral("against_clearance_id")), c[0].value(QStringLiteral("id")));
}

}  // namespace
