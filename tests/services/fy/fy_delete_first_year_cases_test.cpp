// The oldest-year delete on books a shopkeeper makes in the first year: amounts a hair off the
// paisa, settlements dated before their bills, codes without a ledger row, pending change
// snapshots, and the carry-forward cases the whole-book check alone does not see.
#include <gtest/gtest.h>

#include "fy_books.h"
#include "fakes/item_bill_books.h"
#include "fy_test_support.h"
#include "screens/masters/account/add_account_state.h"
#include "services/fy/fy_change_tracker.h"
#include "services/fy/fy_delete_helper.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kFirstYearCash = u"ACC_CASH"_s;
const QString kBill = u"against_invoice_id"_s;
const QString kEnd = u"9999-12-31"_s;

QStringList rows(SqliteDatabase& db, const QString& sql, const QVariantList& args = {}) {
    SqlStatement st(db, sql);
    st.bindAll(args);
    QStringList out;
    while (st.step()) {
        QStringList values;
        for (int i = 0; i < st.columnCount(); ++i)
            values << (st.isNull(i) ? u"NULL"_s : st.value(i).toString());
        out << values.join(u","_s);
    }
    return out;
}

QStringList openingBills(SqliteDatabase& db) {
    return rows(db,
                u"SELECT account_code, bill_ref, bill_date, amount, dr_cr FROM "
                u"opening_balance_bills WHERE company_id = ? ORDER BY id"_s,
                {kCompany});
}

FyDeleteResult deleteFirst(SqliteDatabase& db) {
    try {
        return FyDeleteHelper::deleteFirstYearInDb(db, kCompany);
    } catch (const DataError& e) {
        ADD_FAILURE() << e.message().toStdString();
        return {};
    }
}

}  // namespace

// What is carried is whole paise: 0.005 is one paisa (carried, not open), 100.11 - 100.10 one
// paisa (not open, so the books still match), 0.015 two paise (open), and a thousand of 0.10
// settle exactly 100.00 (nothing carried).
TEST(FyDeleteFirstYearCases, CarriedAmountsAreWholePaise) {
    FyCompany company;
    SqliteDatabase& db = company.db();
    FyBooks b(db, kCompany);
    b.year(2023);
    b.year(2024, true);
    struct Case {
        double grand;
        double each;
        int times;
        const char* carried;  // the opening bill's amount, or nullptr for none
        bool open;
    } cases[] = {
        {100.005, 100, 1, "0.01", false},  {100.01, 100, 1, "0.01", false},
        {100.015, 100, 1, "0.02", true},   {100.11, 100.10, 1, "0.01", false},
        {100, 0.10, 1000, nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString party = u"P"_s + QString::number(++n);
        b.debtor(party, party);
        const qint64 sale = b.bill(u"SALE"_s, party, u"2023-06-01"_s, party, c.grand);
        const qint64 receipt = b.payment(u"RECEIPT"_s, party + u"-R"_s, u"2023-07-01"_s, party,
                                         kFirstYearCash, c.each * c.times);
        for (int i = 0; i < c.times; ++i) b.clearance(receipt, kBill, sale, c.each);
    }
    deleteFirst(db);
    n = 0;
    for (const Case& c : cases) {
        const QString party = u"P"_s + QString::number(++n);
        SCOPED_TRACE(party.toStdString());
        EXPECT_EQ(
            rows(db, u"SELECT amount FROM opening_balance_bills WHERE account_code = ?"_s, {party}),
            c.carried ? QStringList{QString::fromLatin1(c.carried)} : QStringList{});
        EXPECT_EQ(VoucherDbHelper::getOpenItemsForParty(party, kCompany, u"RECEIPT"_s).size(),
                  c.open ? 1u : 0u);
    }
}

// A receipt dated before the bill it settles (the receipt screen offers every bill of the
// party), a TDS journal before its bill and an early use of a later advance: their vouchers go,
// and what each settled stays with its item as an opening bill that settles it, so every item
// shows the same balance to the paisa, a single paisa too.
TEST(FyDeleteFirstYearCases, SettlementsDatedBeforeTheirItemsStayWithTheirItems) {
    FyCompany company;
    SqliteDatabase& db = company.db();
    FyBooks b(db, kCompany);
    b.year(2022);
    b.year(2023, true);
    b.debtor(u"CU"_s, u"Asha Stores"_s);
    b.creditor(u"SU"_s, u"River Traders"_s);
    const qint64 sale = b.bill(u"SALE"_s, u"S-5"_s, u"2023-05-10"_s, u"CU"_s, 1000);
    b.clearance(b.payment(u"RECEIPT"_s, u"R-1"_s, u"2023-03-20"_s, u"CU"_s, kFirstYearCash, 400), kBill,
                sale, 400);
    const qint64 purchase = b.bill(u"PURCHASE"_s, u"P-7"_s, u"2023-06-01"_s, u"SU"_s, 1000);
    b.journal(u"TDS-1"_s, u"2023-03-25"_s,
              {{u"SU"_s, u"DEBIT"_s, 100}, {u"ACC_TDS_RENT"_s, u"CREDIT"_s, 100}}, {}, purchase);
    const qint64 advance =
        b.onAccount(b.payment(u"PAYMENT"_s, u"PA-1"_s, u"2023-05-01"_s, u"SU"_s, kFirstYearCash, 500), 500,
                    u"PA-1"_s, u"2023-05-01"_s, u"DR"_s);
    b.clearance(b.payment(u"PAYMENT"_s, u"PE-1"_s, u"2023-03-28"_s, u"SU"_s, kFirstYearCash, 200),
                u"against_clearance_id"_s, advance, 200);
    // Over-cleared early: the bill shows nothing before and after.
    const qint64 small = b.bill(u"SALE"_s, u"S-6"_s, u"2023-05-11"_s, u"CU"_s, 50);
    b.clearance(b.payment(u"RECEIPT"_s, u"R-2"_s, u"2023-03-21"_s, u"CU"_s, kFirstYearCash, 80), kBill,
                small, 80);
    // One paisa cleared early: 0.43 is due, before and after.
    const qint64 tiny = b.bill(u"SALE"_s, u"S-7"_s, u"2023-05-12"_s, u"CU"_s, 0.44);
    b.clearance(b.payment(u"RECEIPT"_s, u"R-3"_s, u"2023-03-22"_s, u"CU"_s, kFirstYearCash, 0.01),
                kBill, tiny, 0.01);
    const auto openOf = [](const QString& party, const QString& side) {
        QStringList out;
        for (const QVariantMap& item : VoucherDbHelper::getOpenItemsForParty(party, kCompany, side))
            out << item.value(u"ref_no"_s).toString() + u"="_s +
                       QString::number(money::toPaise(item.value(u"balance_due"_s).toDouble()));
        return out;
    };
    const QStringList customerBefore = openOf(u"CU"_s, u"RECEIPT"_s);
    const QStringList supplierBefore = openOf(u"SU"_s, u"PAYMENT"_s);
    EXPECT_EQ(customerBefore, (QStringList{u"S-5=60000"_s, u"S-7=43"_s}));
    EXPECT_EQ(supplierBefore, (QStringList{u"PA-1=30000"_s, u"P-7=90000"_s}));
    const double pendingBefore = VoucherDbHelper::pendingSaleBalance(db, kCompany);

    const FyDeleteResult r = deleteFirst(db);
    EXPECT_EQ(r.billsSettledEarly,
              (QStringList{u"CU | S-5 | R-1"_s, u"CU | S-6 | R-2"_s, u"CU | S-7 | R-3"_s,
                           u"SU | P-7 | TDS-1"_s, u"SU | PA-1 | PE-1"_s}));
    QStringList carried = rows(db,
                               u"SELECT account_code, bill_ref, bill_date, amount, dr_cr, "
                               u"settles_kind, settles_id FROM opening_balance_bills WHERE "
                               u"company_id = ?"_s,
                               {kCompany});
    carried.sort();
    const auto id = [](qint64 v) { return QString::number(v); };
    EXPECT_EQ(carried,
              (QStringList{u"CU,R-1,2023-03-20,400,CR,invoice,"_s + id(sale),
                           u"CU,R-2,2023-03-21,80,CR,invoice,"_s + id(small),
                           u"CU,R-3,2023-03-22,0.01,CR,invoice,"_s + id(tiny),
                           u"SU,PE-1,2023-03-28,200,CR,clearance,"_s + id(advance),
                           u"SU,TDS-1,2023-03-25,100,DR,invoice_tds,"_s + id(purchase)}));
    EXPECT_EQ(openOf(u"CU"_s, u"RECEIPT"_s), customerBefore);
    EXPECT_EQ(openOf(u"SU"_s, u"PAYMENT"_s), supplierBefore);
    EXPECT_EQ(VoucherDbHelper::pendingSaleBalance(db, kCompany), pendingBefore);
    // The carried settlements are no items of their own; a TDS deduction stays TDS. Read as of
    // a day before them, the bills are as the early vouchers found them.
    const auto items = VoucherDbHelper::getBillWiseItems(u"SU"_s, kCompany, u"PAYMENT"_s);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value(u"tds"_s).toDouble(), 100.0);
    EXPECT_EQ(items[0].value(u"adjusted"_s).toDouble(), 0.0);
    const auto early =
        VoucherDbHelper::getBillWiseItems(u"CU"_s, kCompany, u"RECEIPT"_s, u"2023-03-20"_s);
    EXPECT_TRUE(early.empty());
    // Each party's items read the same in a group's one read as in its own.
    std::vector<BillWiseItem> apart;
    for (const QString& party : {u"CU"_s, u"SU"_s})
        for (const QString& side : {u"RECEIPT"_s, u"PAYMENT"_s})
            for (BillWiseItem& it : VoucherDbHelper::billWiseItemsOf(db, {party}, kCompany, side, kEnd))
                apart.push_back(std::move(it));
    std::vector<BillWiseItem> together;
    for (const QString& side : {u"RECEIPT"_s, u"PAYMENT"_s})
        for (BillWiseItem& it :
             VoucherDbHelper::billWiseItemsOf(db, {u"CU"_s, u"SU"_s}, kCompany, side, kEnd))
            together.push_back(std::move(it));
    const auto text = [](const std::vector<BillWiseItem>& list) {
        QStringList out;
        for (const BillWiseItem& it : list)
            out << it.partyCode + u" "_s + it.refNo + u" "_s + QString::number(it.adjusted) +
                       u" "_s + QString::number(it.tds);
        out.sort();
        return out;
    };
    EXPECT_EQ(text(together), text(apart));
}

// A party's phone edited in the account master after the oldest year went once rewrote the
// carried settlements with the account's opening side and turned the customer's carried Cr
// receipt into a Dr bill. The master holds them apart, read-only, and a save leaves them as
// they were: every open item reads the same.
TEST(FyDeleteFirstYearCases, APartySavedInTheMasterKeepsItsCarriedSettlements) {
    FyCompany company;
    SqliteDatabase& db = company.db();
    FyBooks b(db, kCompany);
    b.year(2022);
    b.year(2023, true);
    b.debtor(u"CU"_s, u"Asha Stores"_s);
    b.creditor(u"SU"_s, u"River Traders"_s);
    const qint64 sale = b.bill(u"SALE"_s, u"S-5"_s, u"2023-05-10"_s, u"CU"_s, 1000);
    b.clearance(b.payment(u"RECEIPT"_s, u"R-1"_s, u"2023-03-20"_s, u"CU"_s, kFirstYearCash, 400),
                kBill, sale, 400);
    const qint64 purchase = b.bill(u"PURCHASE"_s, u"P-7"_s, u"2023-06-01"_s, u"SU"_s, 1000);
    b.journal(u"TDS-1"_s, u"2023-03-25"_s,
              {{u"SU"_s, u"DEBIT"_s, 100}, {u"ACC_TDS_RENT"_s, u"CREDIT"_s, 100}}, {}, purchase);
    db.execute(u"UPDATE ledgers SET pan_no = 'ABCDE1234F', pincode = '141001', state = 'Punjab', "
               u"city = 'Ludhiana' WHERE account_code IN ('CU', 'SU')"_s);
    const auto openOf = [](const QString& party, const QString& side) {
        QStringList out;
        for (const QVariantMap& item : VoucherDbHelper::getOpenItemsForParty(party, kCompany, side))
            out << item.value(u"ref_no"_s).toString() + u"="_s +
                       QString::number(money::toPaise(item.value(u"balance_due"_s).toDouble()));
        return out;
    };
    deleteFirst(db);
    const QStringList customer = openOf(u"CU"_s, u"RECEIPT"_s);
    const QStringList supplier = openOf(u"SU"_s, u"PAYMENT"_s);
    EXPECT_EQ(customer, QStringList{u"S-5=60000"_s});
    EXPECT_EQ(supplier, QStringList{u"P-7=90000"_s});
    const QStringList carried = openingBills(db);
    EXPECT_EQ(carried, (QStringList{u"CU,R-1,2023-03-20,400,CR"_s, u"SU,TDS-1,2023-03-25,100,DR"_s}));

    for (const QString& party : {u"CU"_s, u"SU"_s}) {
        SCOPED_TRACE(party.toStdString());
        AddAccountState master(test::processSources(), kCompany, QString(), nullptr, party);
        QCoro::waitFor(master._initAndLoadData());
        EXPECT_TRUE(master._openingBills.empty()) << "a carried row in the editable breakdown";
        ASSERT_EQ(master._carriedSettlements.size(), 1u);
        EXPECT_EQ(master._carriedSettlements[0].side, party == u"CU"_s ? u"CR"_s : u"DR"_s);
        master._phoneController = u"9876543210"_s;
        const AddAccountState::SaveResult saved = QCoro::waitFor(master._saveAccount());
        EXPECT_EQ(saved.kind, AddAccountState::SaveResult::Kind::updated)
            << saved.message.toStdString();
    }
    EXPECT_EQ(rows(db, u"SELECT phone FROM ledgers WHERE account_code IN ('CU', 'SU')"_s),
              (QStringList{u"9876543210"_s, u"9876543210"_s}));
    EXPECT_EQ(openingBills(db), carried);
    EXPECT_EQ(openOf(u"CU"_s, u"RECEIPT"_s), customer);
    EXPECT_EQ(openOf(u"SU"_s, u"PAYMENT"_s), supplier);
}

// A settlement carried by one delete goes with its item at the next: the item's opening bill
// is carried net of it. An item deleted as the newest year leaves what settled it on account.
TEST(FyDeleteFirstYearCases, ACarriedSettlementFollowsItsItemAtTheNextDelete) {
    FyCompany company;
    SqliteDatabase& db = company.db();
    FyBooks b(db, kCompany);
    b.year(2022);
    b.year(2023);
    b.year(2024);
    b.year(2025, true);
    b.debtor(u"CU"_s, u"Asha Stores"_s);
    const qint64 kept = b.bill(u"SALE"_s, u"S-1"_s, u"2023-05-10"_s, u"CU"_s, 1000);
    b.clearance(b.payment(u"RECEIPT"_s, u"R-1"_s, u"2023-03-20"_s, u"CU"_s, kFirstYearCash, 300), kBill,
                kept, 300);
    const qint64 newest = b.bill(u"SALE"_s, u"S-9"_s, u"2025-05-10"_s, u"CU"_s, 700);
    b.clearance(b.payment(u"RECEIPT"_s, u"R-2"_s, u"2023-03-21"_s, u"CU"_s, kFirstYearCash, 250), kBill,
                newest, 250);

    deleteFirst(db);
    EXPECT_EQ(rows(db, u"SELECT bill_ref, amount, settles_id FROM opening_balance_bills ORDER BY id"_s),
              (QStringList{u"R-1,300,"_s + QString::number(kept),
                           u"R-2,250,"_s + QString::number(newest)}));

    // The year of S-1 goes: S-1 comes across as 700 open, and its carried settlement goes.
    deleteFirst(db);
    EXPECT_EQ(rows(db,
                   u"SELECT bill_ref, amount, settles_kind FROM opening_balance_bills ORDER BY id"_s),
              (QStringList{u"R-2,250,invoice"_s, u"S-1,700,NULL"_s}));

    // The newest year goes with S-9: what R-2 settled of it stands on account.
    FyDeleteHelper::deleteLastYearInDb(db, kCompany);
    EXPECT_EQ(rows(db,
                   u"SELECT bill_ref, amount, dr_cr, settles_kind FROM opening_balance_bills "
                   u"ORDER BY id"_s),
              (QStringList{u"R-2,250,CR,NULL"_s, u"S-1,700,DR,NULL"_s}));
    const auto open = [] {
        QStringList out;
        for (const QVariantMap& item :
             VoucherDbHelper::getOpenItemsForParty(u"CU"_s, kCompany, u"RECEIPT"_s))
            out << item.value(u"ref_no"_s).toString() + u"="_s +
                       item.value(u"balance_due"_s).toString();
        out.sort();
        return out;
    };
    EXPECT_EQ(open(), (QStringList{u"R-2=250"_s, u"S-1=700"_s}));

    // A kept bill settled early and then cancelled: what settled it stands on account again,
    // logged for the cloud copy.
    const qint64 later = b.bill(u"SALE"_s, u"S-20"_s, u"2025-06-01"_s, u"CU"_s, 90);
    b.clearance(b.payment(u"RECEIPT"_s, u"R-3"_s, u"2024-06-10"_s, u"CU"_s, kFirstYearCash, 40), kBill,
                later, 40);
    b.year(2025);
    deleteFirst(db);
    EXPECT_EQ(open(), (QStringList{u"R-2=250"_s, u"S-1=700"_s, u"S-20=50"_s}));
    VoucherCancelHelper::_setCancelled(db, kCompany, u"invoice_master"_s, later);
    EXPECT_EQ(open(), (QStringList{u"R-2=250"_s, u"R-3=40"_s, u"S-1=700"_s}));
    EXPECT_EQ(rows(db, u"SELECT COUNT(*) FROM sync_log WHERE table_name = 'opening_balance_bills' "
                       u"AND operation = 'UPDATE'"_s),
              QStringList{u"1"_s});
}

// Postings to codes without a ledger row (a chart never seeded, an imported code) keep their
// balances: each code gets its row inside the delete, a default chart code the chart's own row
// and any other code a suspense ledger named by its code.
TEST(FyDeleteFirstYearCases, CodesWithoutALedgerRowGetOneAndKeepTheirBalance) {
    FyCompany company;
    SqliteDatabase& db = company.db();
    FyBooks b(db, kCompany);
    db.execute(u"DELETE FROM ledgers WHERE company_id = ?"_s, {kCompany});
    b.year(2023);
    b.year(2024, true);
    b.debtor(u"CU"_s, u"Asha Stores"_s);
    b.bill(u"SALE"_s, u"S-1"_s, u"2023-06-01"_s, u"CU"_s, 1000);
    b.journal(u"J-1"_s, u"2023-07-01"_s,
              {{u"IMP-9"_s, u"DEBIT"_s, 50}, {u"CU"_s, u"CREDIT"_s, 50}});
    b.payment(u"RECEIPT"_s, u"R-1"_s, u"2023-08-01"_s, u"CU"_s, kFirstYearCash, 300);
    b.bill(u"SALE"_s, u"S-2"_s, u"2024-06-01"_s, u"CU"_s, 70);

    const FyDeleteResult r = deleteFirst(db);
    EXPECT_EQ(r.ledgersMade,
              (QStringList{u"ACC_CASH"_s, u"ACC_PROFIT_LOSS"_s, u"ACC_SALES_LOCAL"_s, u"IMP-9"_s}));
    EXPECT_EQ(
        rows(db,
             u"SELECT account_code, group_code, opening_balance FROM ledgers WHERE "
             u"company_id = ? ORDER BY account_code"_s,
             {kCompany}),
        (QStringList{u"ACC_CASH,GRP_CASH_IN_HAND,300"_s, u"ACC_PROFIT_LOSS,GRP_PROFIT_LOSS,-1000"_s,
                     u"ACC_SALES_LOCAL,GRP_SALES,0"_s, u"CU,GRP_SUNDRY_DEBTORS,650"_s,
                     u"IMP-9,GRP_SUSPENSE,50"_s}));
    EXPECT_EQ(rows(db, u"SELECT name_en, name_hi FROM ledgers WHERE account_code = 'IMP-9'"_s),
              QStringList{u"IMP-9,IMP-9"_s});
}

// Carry-forward cases the comparison of balances and open items cannot see: advances and
// opening bills of ledgers outside the debtors and creditors, a cheque cleared on the cut-over
// day, a settled opening bill that a later voucher still points at, and the TDS link of a kept
// journal to a deleted journal bill.
TEST(FyDeleteFirstYearCases, CarriesWhatTheComparisonCannotSee) {
    FyCompany company;
    SqliteDatabase& db = company.db();
    FyBooks b(db, kCompany);
    b.year(2023);
    b.year(2024, true);
    b.bank(u"BK"_s, u"State Bank"_s);
    b.creditor(u"SU"_s, u"River Traders"_s);
    b.ledger(u"LOAN"_s, u"Staff Loan"_s, u"GRP_LOANS_ADVANCES"_s);
    b.ledger(u"DEP"_s, u"Office Deposit"_s, u"GRP_SECURITIES_DEPOSITS"_s);
    // An advance received on account from a ledger outside the parties.
    b.onAccount(b.payment(u"RECEIPT"_s, u"RL-1"_s, u"2023-09-01"_s, u"LOAN"_s, kFirstYearCash, 500), 500,
                u"RL-1"_s, u"2023-09-01"_s, u"CR"_s);
    // A ledger outside the parties with an opening bill: its bill settled later is carried.
    b.openingBill(u"DEP"_s, u"OB-D"_s, u"2023-03-31"_s, 200, u"DR"_s);
    const qint64 depBill = b.bill(u"SALE"_s, u"D-1"_s, u"2023-10-01"_s, u"DEP"_s, 90);
    b.clearance(b.payment(u"RECEIPT"_s, u"RD-1"_s, u"2024-05-01"_s, u"DEP"_s, kFirstYearCash, 90), kBill,
                depBill, 90);
    // A cheque issued before the cut-over and cleared on it.
    const qint64 cheque =
        b.payment(u"PAYMENT"_s, u"PY-1"_s, u"2024-03-28"_s, u"SU"_s, u"BK"_s, 300, u"77"_s);
    b.cleared(u"BK"_s, u"PAYMENT"_s, cheque, u"2024-04-01"_s);
    // An opening bill settled in full before the cut-over and cleared again after it.
    const qint64 settled = b.openingBill(u"SU"_s, u"OB-S"_s, u"2023-03-31"_s, 800, u"CR"_s);
    b.clearance(b.payment(u"PAYMENT"_s, u"PS-1"_s, u"2023-05-01"_s, u"SU"_s, kFirstYearCash, 800),
                u"against_opening_bill_id"_s, settled, 800);
    const qint64 again =
        b.clearance(b.payment(u"PAYMENT"_s, u"PS-2"_s, u"2024-05-01"_s, u"SU"_s, kFirstYearCash, 10),
                    u"against_opening_bill_id"_s, settled, 10);
    // A journal bill of the deleted year with TDS taken by a journal of the kept year.
    const qint64 journalBill = b.journal(
        u"JB-1"_s, u"2023-11-01"_s,
        {{u"ACC_OFFICE_RENT"_s, u"DEBIT"_s, 1000}, {u"SU"_s, u"CREDIT"_s, 1000}}, u"JB"_s);
    const qint64 tds =
        b.journal(u"TDS-2"_s, u"2024-06-01"_s,
                  {{u"SU"_s, u"DEBIT"_s, 100}, {u"ACC_TDS_RENT"_s, u"CREDIT"_s, 100}});
    db.execute(u"UPDATE journal_master SET tds_against_journal_id = ? WHERE id = ?"_s,
               {journalBill, tds});

    deleteFirst(db);
    EXPECT_EQ(openingBills(db),
              (QStringList{u"DEP,OB-D,2023-03-31,200,DR"_s, u"SU,OB-S,2023-03-31,0,CR"_s,
                           u"SU,JB,2023-11-01,900,CR"_s, u"LOAN,RL-1,2023-09-01,500,CR"_s,
                           u"DEP,D-1,2023-10-01,90,DR"_s}));
    EXPECT_EQ(
        rows(db, u"SELECT against_opening_bill_id FROM payment_clearance_entries WHERE id = ?"_s,
             {again}),
        QStringList{QString::number(settled)});
    EXPECT_EQ(rows(db,
                   u"SELECT item_type, ref_no, amount, clr_date FROM opening_balance_bank_items "
                   u"WHERE company_id = ?"_s,
                   {kCompany}),
              QStringList{u"ISSUED,77 / River Traders,300,2024-04-01"_s});
    EXPECT_EQ(rows(db, u"SELECT tds_against_journal_id FROM journal_master WHERE id = ?"_s, {tds}),
              QStringList{u"NULL"_s});
}

// A pending change snapshot of a kept year does not report the payments the delete re-pointed;
// a payment the user really changed stays reported.
TEST(FyDeleteFirstYearCases, RePointedPaymentsAreNotReportedAsChanged) {
    FyCompany company;
    SqliteDatabase& db = company.db();
    FyBooks b(db, kCompany);
    b.year(2023);
    b.year(2024);
    b.year(2025, true);
    b.debtor(u"CU"_s, u"Asha Stores"_s);
    const qint64 sale = b.bill(u"SALE"_s, u"S-1"_s, u"2023-06-01"_s, u"CU"_s, 1000);
    b.clearance(b.payment(u"RECEIPT"_s, u"R-3"_s, u"2024-05-05"_s, u"CU"_s, kFirstYearCash, 700), kBill,
                sale, 700);
    const qint64 changed = b.payment(u"RECEIPT"_s, u"R-4"_s, u"2024-06-01"_s, u"CU"_s, kFirstYearCash, 100);
    b.clearance(changed, kBill, sale, 100);
    FyChangeTracker::rememberYear(db, kCompany, 2024);
    db.execute(u"UPDATE payment_voucher_master SET narration = 'typed again' WHERE id = ?"_s,
               {changed});

    deleteFirst(db);
    const auto reports = FyChangeTracker::collect(db, kCompany, 2025);
    ASSERT_EQ(reports.size(), 1u);
    QStringList kinds;
    for (const FyVoucherChange& c : reports[0].voucherChanges)
        kinds << c.kind + u" "_s + c.voucherNo;
    EXPECT_EQ(kinds, QStringList{u"CHANGED R-4"_s});
}
