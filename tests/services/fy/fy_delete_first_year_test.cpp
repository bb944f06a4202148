#include <gtest/gtest.h>
#include <QtCore/QDate>

#include "db_dump.h"
#include "fy_books.h"
#include "fy_test_support.h"
#include "recording_drive_sync.h"
#include "services/fy/fy_carry_forward.h"
#include "services/fy/fy_change_tracker.h"
#include "services/fy/fy_delete_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCut = u"2024-04-01"_s;
const QString kCash = u"ACC_CASH"_s;
const QString kAdjust = u"against_invoice_id"_s;

// Three years, 2023 to 2025 (2025 active), the first closed with a closing journal that no
// longer fits its books. Cut-over 2024-04-01. Customer CU1, supplier SU1, bank BK1, and OT, a
// ledger outside the debtors and creditors that has a bill.
struct ThreeYears {
    qint64 s101 = 0, clr3 = 0, clr4 = 0, clr6 = 0, clr8 = 0, clrOt = 0;
    qint64 ob1 = 0, ob2 = 0, ob3 = 0, creditNote = 0, tdsJournal = 0;

    explicit ThreeYears(FyBooks& b, SqliteDatabase& db) {
        b.seedChart();
        b.year(2023, false, true);
        b.year(2024);
        b.year(2025, true);
        b.debtor(u"CU1"_s, u"Asha Stores"_s);
        b.creditor(u"SU1"_s, u"River Traders"_s);
        b.bank(u"BK1"_s, u"State Bank"_s);
        b.ledger(u"OT"_s, u"Office Deposit"_s, u"GRP_SECURITIES_DEPOSITS"_s);
        db.execute(u"UPDATE ledgers SET opening_balance = -1000 WHERE company_id = ? AND "
                   u"account_code = 'ACC_PROFIT_LOSS'"_s,
                   {kCompany});
        b.journal(u"FYCLOSE-2023"_s, u"2024-03-31"_s,
                  {{u"ACC_SALES_LOCAL"_s, u"DEBIT"_s, 100}, {u"ACC_PROFIT_LOSS"_s, u"CREDIT"_s, 100}});

        // Paid in full within the deleted year.
        const qint64 s100 = b.bill(u"SALE"_s, u"S-100"_s, u"2023-05-01"_s, u"CU1"_s, 1000);
        b.clearance(b.payment(u"RECEIPT"_s, u"R-1"_s, u"2023-06-01"_s, u"CU1"_s, kCash, 1000),
                    kAdjust, s100, 1000);
        // 300 received before the cut-over, 700 after.
        s101 = b.bill(u"SALE"_s, u"S-101"_s, u"2023-07-01"_s, u"CU1"_s, 1000);
        b.clearance(b.payment(u"RECEIPT"_s, u"R-2"_s, u"2024-01-10"_s, u"CU1"_s, kCash, 300),
                    kAdjust, s101, 300);
        clr3 = b.clearance(b.payment(u"RECEIPT"_s, u"R-3"_s, u"2024-05-05"_s, u"CU1"_s, kCash, 700),
                           kAdjust, s101, 700);
        // A purchase with TDS deducted by a journal of the kept year, nothing paid.
        const qint64 p200 = b.bill(u"PURCHASE"_s, u"P-200"_s, u"2023-08-01"_s, u"SU1"_s, 500);
        tdsJournal = b.journal(u"TDS-1"_s, u"2024-06-01"_s,
                               {{u"SU1"_s, u"DEBIT"_s, 50}, {u"ACC_TDS_RENT"_s, u"CREDIT"_s, 50}},
                               {}, p200);
        // Settled only by a cancelled receipt of the kept year.
        const qint64 s102 = b.bill(u"SALE"_s, u"S-102"_s, u"2023-09-01"_s, u"CU1"_s, 400);
        clr4 = b.clearance(b.payment(u"RECEIPT"_s, u"R-4"_s, u"2024-07-01"_s, u"CU1"_s, kCash, 400,
                                     {}, /*cancelled=*/true),
                           kAdjust, s102, 400);
        // Two bills overpaid before the cut-over, the second cleared again later.
        const qint64 s103 = b.bill(u"SALE"_s, u"S-103"_s, u"2023-10-01"_s, u"CU1"_s, 100);
        const qint64 s104 = b.bill(u"SALE"_s, u"S-104"_s, u"2023-10-02"_s, u"CU1"_s, 100);
        const qint64 r5 = b.payment(u"RECEIPT"_s, u"R-5"_s, u"2023-11-01"_s, u"CU1"_s, kCash, 300);
        b.clearance(r5, kAdjust, s103, 150);
        b.clearance(r5, kAdjust, s104, 150);
        clr6 = b.clearance(b.payment(u"RECEIPT"_s, u"R-6"_s, u"2024-08-01"_s, u"CU1"_s, kCash, 10),
                           kAdjust, s104, 10);
        // An advance of 1,000 with 400 adjusted before the cut-over and 100 after.
        const qint64 advance = b.onAccount(
            b.payment(u"RECEIPT"_s, u"RA-1"_s, u"2023-12-01"_s, u"CU1"_s, kCash, 1000), 1000,
            u"ADV-1"_s);
        b.clearance(b.payment(u"RECEIPT"_s, u"R-7"_s, u"2024-02-01"_s, u"CU1"_s, kCash, 400),
                    u"against_clearance_id"_s, advance, 400);
        clr8 = b.clearance(b.payment(u"RECEIPT"_s, u"R-8"_s, u"2024-09-01"_s, u"CU1"_s, kCash, 100),
                           u"against_clearance_id"_s, advance, 100);
        // Opening bills: settled in full, in part, and only by a cancelled payment.
        ob1 = b.openingBill(u"CU1"_s, u"OB-1"_s, u"2023-03-31"_s, 800, u"DR"_s);
        b.clearance(b.payment(u"RECEIPT"_s, u"R-9"_s, u"2023-04-15"_s, u"CU1"_s, kCash, 800),
                    u"against_opening_bill_id"_s, ob1, 800);
        ob2 = b.openingBill(u"CU1"_s, u"OB-2"_s, u"2023-03-31"_s, 800, u"DR"_s);
        b.clearance(b.payment(u"RECEIPT"_s, u"R-10"_s, u"2023-04-20"_s, u"CU1"_s, kCash, 300),
                    u"against_opening_bill_id"_s, ob2, 300);
        ob3 = b.openingBill(u"SU1"_s, {}, u"2023-03-31"_s, 250, u"CR"_s);
        b.clearance(b.payment(u"PAYMENT"_s, u"R-11"_s, u"2023-05-20"_s, u"SU1"_s, kCash, 250, {},
                              /*cancelled=*/true),
                    u"against_opening_bill_id"_s, ob3, 250);
        // Bank: a cheque cleared after the cut-over, one cleared before, a receipt not cleared.
        const qint64 py1 = b.payment(u"PAYMENT"_s, u"PY-1"_s, u"2024-03-28"_s, u"SU1"_s,
                                     u"BK1"_s, 300, u" 987 "_s);
        b.cleared(u"BK1"_s, u"PAYMENT"_s, py1, u"2024-04-03"_s);
        const qint64 py2 =
            b.payment(u"PAYMENT"_s, u"PY-2"_s, u"2024-03-25"_s, u"SU1"_s, u"BK1"_s, 200);
        b.cleared(u"BK1"_s, u"PAYMENT"_s, py2, u"2024-03-30"_s);
        b.payment(u"RECEIPT"_s, u"RB-1"_s, u"2024-02-15"_s, u"CU1"_s, u"BK1"_s, 150);
        b.payment(u"RECEIPT"_s, u"RB-2"_s, u"2024-06-10"_s, u"CU1"_s, u"BK1"_s, 90);
        b.contra(u"C-1"_s, u"2023-09-09"_s, u"BK1"_s, kCash, 500);
        // The kept year: a credit note against a deleted bill, a sale, and a receipt of OT's bill.
        creditNote = b.bill(u"CREDIT_NOTE"_s, u"CN-1"_s, u"2024-05-01"_s, u"CU1"_s, 50, false, s101);
        b.bill(u"SALE"_s, u"S-200"_s, u"2024-04-10"_s, u"CU1"_s, 300);
        const qint64 ot1 = b.bill(u"SALE"_s, u"OT-1"_s, u"2023-06-15"_s, u"OT"_s, 70);
        clrOt = b.clearance(b.payment(u"RECEIPT"_s, u"R-OT"_s, u"2024-06-15"_s, u"OT"_s, kCash, 70),
                            kAdjust, ot1, 70);

        db.execute(u"CREATE TABLE IF NOT EXISTS fy_change_snapshots (company_id TEXT NOT NULL, fy_start_year "
                   u"INTEGER NOT NULL, taken_at TEXT NOT NULL, data TEXT NOT NULL)"_s);
        db.execute(u"INSERT INTO fy_change_snapshots VALUES (?, 2023, 't', '{}'), "
                   u"(?, 2024, 't', '{}')"_s,
                   {kCompany, kCompany});
    }
};

// Every ledger's balance before the cut-over, at the end of every day with a posting after it,
// and after every entry, in whole paise.
std::map<QString, std::vector<qint64>> balances(SqliteDatabase& db) {
    QStringList days{kCut};
    for (const QVariantMap& row : db.query(
             u"SELECT d FROM (SELECT invoice_date AS d FROM invoice_master UNION SELECT "
             u"voucher_date FROM payment_voucher_master UNION SELECT voucher_date FROM "
             u"journal_master UNION SELECT voucher_date FROM contra_voucher_master) WHERE d >= ? "
             u"ORDER BY d"_s,
             {kCut}))
        days << QDate::fromString(row.value(u"d"_s).toString(), Qt::ISODate)
                    .addDays(1)
                    .toString(Qt::ISODate);
    days << u"9999-12-31"_s;
    std::map<QString, std::vector<qint64>> out;
    for (const QVariantMap& row :
         db.query(u"SELECT account_code FROM ledgers WHERE company_id = ?"_s, {kCompany})) {
        const QString code = row.value(u"account_code"_s).toString();
        for (const QString& day : days)
            out[code].push_back(
                money::toPaise(LedgerReportHelper::getOpeningBalance(db, code, kCompany, day)));
    }
    return out;
}

QString rowsText(SqliteDatabase& db, const QString& sql) {
    SqlStatement st(db, sql);
    st.bind(1, kCompany);
    QStringList lines;
    while (st.step()) {
        QStringList values;
        for (int i = 0; i < st.columnCount(); ++i)
            values << (st.isNull(i) ? u"NULL"_s : st.value(i).toString());
        lines << values.join(u","_s);
    }
    return lines.join(u"\n"_s);
}

}  // namespace

TEST(FyDeleteFirstYear, CarriesWhatIsOpenAtTheCutOverAndKeepsEveryBalance) {
    FyCompany company;
    SqliteDatabase& db = company.db();
    FyBooks books(db, kCompany);
    ThreeYears f(books, db);
    RecordingDriveSync::Log drive;
    DriveSyncService::setInstance(std::make_unique<RecordingDriveSync>(drive, /*linked=*/true));

    const auto out = outcome(FyDeleteHelper::deleteFirstYear(kCompany));
    ASSERT_TRUE(out.value) << out.error.toStdString();
    EXPECT_EQ(out.value->fyStartYear, 2023);
    // Eleven payments and receipts, seven bills, the redone closing journal and one contra.
    EXPECT_EQ(out.value->voucherCount, 20);
    EXPECT_EQ(company.backups(), QStringList{u"backup_before_fy_delete_2023_20260603_140509.db"_s});
    EXPECT_EQ(drive.uploads, QStringList{kCompany + u"|fy_delete"_s});

    // The books as they stood, with the first year's closing brought up to date, are the books
    // after the cut, ledger by ledger.
    SqliteDatabase backup(out.value->backupPath);
    FyChangeTracker::redoClosing(backup, kCompany, 2023);
    EXPECT_EQ(balances(db), balances(backup));
    // Income opens at 0; profit and loss takes the year's profit of 2,170 on its own -1,000.
    EXPECT_EQ(rowsText(db, u"SELECT account_code, opening_balance FROM ledgers WHERE company_id "
                           u"= ? AND account_code IN ('ACC_SALES_LOCAL', 'ACC_PURCHASE_LOCAL', "
                           u"'ACC_PROFIT_LOSS', 'CU1') ORDER BY account_code"_s),
              u"ACC_PROFIT_LOSS,-3170\nACC_PURCHASE_LOCAL,0\nACC_SALES_LOCAL,0\nCU1,-1650"_s);

    // OB-1 settled in full goes, OB-2 keeps 500, the one settled only by a cancelled payment
    // stays; then S-101's 700, S-102's 400 (cancelled receipt only), S-104 at 0 (overpaid, later
    // cleared), the advance's 600 and P-200's 450 after TDS.
    EXPECT_EQ(rowsText(db, u"SELECT account_code, bill_ref, bill_date, amount, dr_cr FROM "
                           u"opening_balance_bills WHERE company_id = ? ORDER BY id"_s),
              u"CU1,OB-2,2023-03-31,500,DR\n"
              u"SU1,NULL,2023-03-31,250,CR\n"
              u"CU1,S-101,2023-07-01,700,DR\n"
              u"CU1,S-102,2023-09-01,400,DR\n"
              u"CU1,S-104,2023-10-02,0,DR\n"
              u"CU1,ADV-1,2023-12-01,600,DR\n"
              u"SU1,P-200,2023-08-01,450,CR"_s);
    // Later clearances point at the new opening bills; OT's bill was not carried, so its
    // receipt loses the link.
    EXPECT_EQ(rowsText(db, u"SELECT c.id, ob.bill_ref, c.against_invoice_id, "
                           u"c.against_clearance_id FROM payment_clearance_entries c LEFT JOIN "
                           u"opening_balance_bills ob ON ob.id = c.against_opening_bill_id WHERE "
                           u"? IS NOT NULL AND c.id IN ("_s +
                               QString::number(f.clr3) + u","_s + QString::number(f.clr4) +
                               u","_s + QString::number(f.clr6) + u","_s +
                               QString::number(f.clr8) + u","_s + QString::number(f.clrOt) +
                               u") ORDER BY c.id"_s),
              QString::number(f.clr3) + u",S-101,NULL,NULL\n"_s + QString::number(f.clr4) +
                  u",S-102,NULL,NULL\n"_s + QString::number(f.clr6) + u",S-104,NULL,NULL\n"_s +
                  QString::number(f.clr8) + u",ADV-1,NULL,NULL\n"_s + QString::number(f.clrOt) +
                  u",NULL,NULL,NULL"_s);
    EXPECT_EQ(rowsText(db, u"SELECT account_code, item_type, ref_no, ref_date, amount, clr_date "
                           u"FROM opening_balance_bank_items WHERE company_id = ? ORDER BY id"_s),
              u"BK1,DEPOSITED,RB-1 / Asha Stores,2024-02-15,150,NULL\n"
              u"BK1,ISSUED,987 / River Traders,2024-03-28,300,2024-04-03"_s);

    EXPECT_TRUE(books.count(u"invoice_master"_s, u"id = ? AND original_invoice_id IS NULL"_s,
                            {f.creditNote}) == 1);
    EXPECT_TRUE(books.count(u"journal_master"_s, u"id = ? AND tds_against_invoice_id IS NULL"_s,
                            {f.tdsJournal}) == 1);
    for (const auto& [table, date] : {std::pair{u"invoice_master"_s, u"invoice_date"_s},
                                      {u"payment_voucher_master"_s, u"voucher_date"_s},
                                      {u"journal_master"_s, u"voucher_date"_s},
                                      {u"contra_voucher_master"_s, u"voucher_date"_s}})
        EXPECT_EQ(books.count(table, date + u" < ?"_s, {kCut}), 0) << table.toStdString();
    EXPECT_EQ(books.count(u"invoice_master"_s), 2);  // CN-1 and S-200
    EXPECT_EQ(books.count(u"bank_reconciliation_status"_s), 0);
    EXPECT_EQ(rowsText(db, u"SELECT fy_start_year, is_active, is_closed FROM financial_years "
                           u"WHERE company_id = ? ORDER BY fy_start_year"_s),
              u"2024,0,0\n2025,1,0"_s);
    EXPECT_EQ(rowsText(db, u"SELECT fy_start_year FROM fy_change_snapshots WHERE company_id = ?"_s),
              u"2024"_s);
    EXPECT_EQ(books.count(u"sync_log"_s), 0);
}

TEST(FyDeleteFirstYear, TheCutOverComesFromTheSecondYearAndTheActiveYearMoves) {
    struct Case {
        std::vector<int> years;
        int active;
        QString activeAfter;
    };
    const Case cases[] = {
        {{2023, 2024}, 2023, u"2024,1"_s},
        {{2022, 2024}, 2024, u"2024,1"_s},  // no 2023: its vouchers go with the cut-over
    };
    for (const Case& c : cases) {
        FyCompany company;
        FyBooks books(company.db(), kCompany);
        for (int y : c.years) books.year(y, y == c.active);
        books.debtor(u"CU1"_s, u"Asha Stores"_s);
        for (const QString& date : {u"2021-12-01"_s, u"2022-06-01"_s, u"2023-06-01"_s,
                                    u"2024-06-01"_s})
            books.bill(u"SALE"_s, u"S-"_s + date, date, u"CU1"_s, 100);

        const FyDeleteResult r = FyDeleteHelper::deleteFirstYearInDb(company.db(), kCompany);
        EXPECT_EQ(r.fyStartYear, c.years.front());
        // The three bills and the closing journal: the sales ledger the bills post to gets its
        // row in the delete, so the year closes into profit and loss.
        EXPECT_EQ(r.voucherCount, 4);
        EXPECT_TRUE(r.backupPath.isEmpty());
        EXPECT_EQ(rowsText(company.db(), u"SELECT invoice_date FROM invoice_master WHERE "
                                         u"company_id = ?"_s),
                  u"2024-06-01"_s);
        EXPECT_EQ(rowsText(company.db(), u"SELECT fy_start_year, is_active FROM financial_years "
                                         u"WHERE company_id = ?"_s),
                  c.activeAfter);
        // The three bills before the cut-over stand in the opening balance of the party.
        EXPECT_EQ(rowsText(company.db(), u"SELECT opening_balance FROM ledgers WHERE "
                                         u"company_id = ? AND account_code = 'CU1'"_s),
                  u"300"_s);
        EXPECT_TRUE(company.backups().isEmpty());
    }
}

TEST(FyDeleteFirstYear, AMismatchRollsEverythingBack) {
    struct Case {
        FyCarryForward::Step skipped;
        QString key;
    };
    const Case cases[] = {
        {FyCarryForward::Step::PartyBills, u"\nBills | CU1: ["_s},
        {FyCarryForward::Step::Advances, u"\nBills | CU1: ["_s},
        {FyCarryForward::Step::OpeningBills, u"\nBills | CU1: ["_s},
        {FyCarryForward::Step::BankItems, u"\nUncleared | BK1: [(2024-02-15|D, 150), "_s},
    };
    for (const Case& c : cases) {
        FyCompany company;
        FyBooks books(company.db(), kCompany);
        ThreeYears f(books, company.db());
        const QString before = dumpDatabase(company.db());
        RecordingDriveSync::Log drive;
        DriveSyncService::setInstance(std::make_unique<RecordingDriveSync>(drive, true));

        FyCarryForward::skipStepForTests(c.skipped);
        const auto out = outcome(FyDeleteHelper::deleteFirstYear(kCompany));
        FyCarryForward::skipStepForTests(std::nullopt);

        EXPECT_TRUE(out.stateError);
        EXPECT_TRUE(out.error.startsWith(u"Bad state: Milaan nahi hua ("_s)) << out.error.toStdString();
        EXPECT_TRUE(out.error.contains(c.key)) << out.error.toStdString();
        EXPECT_EQ(dumpDatabase(company.db()), before);
        EXPECT_EQ(company.backups().size(), 1);  // the backup stays
        EXPECT_TRUE(drive.uploads.isEmpty());
    }
}

TEST(FyDeleteFirstYear, RefusesOneYearAndBooksTheEnginesDoNotRead) {
    FyCompany company;
    FyBooks books(company.db(), kCompany);
    books.year(2024, true);
    const auto out = outcome(FyDeleteHelper::deleteFirstYear(kCompany));
    EXPECT_EQ(out.error, u"Bad state: Company mein ek hi financial year hai"_s);
    EXPECT_TRUE(company.backups().isEmpty());

    // Another company's file, while the engines read the selected one: its comparison would
    // read the wrong books, so nothing is done.
    auto other = DatabaseHelper::instance().openDatabase(company.folder() + u"/../OTHER.db"_s);
    FyBooks(*other, kCompany).year(2023);
    FyBooks(*other, kCompany).year(2024);
    EXPECT_THROW(FyDeleteHelper::deleteFirstYearInDb(*other, kCompany), StateError);
    EXPECT_EQ(FyBooks(*other, kCompany).count(u"financial_years"_s), 2);
}

TEST(FyDeleteFirstYear, DifferencesAllowElevenMilliRupees) {
    const FyPicture before{{u"Balance | A"_s, 100.0},
                           {u"Balance | B"_s, 100.0},
                           {u"Bills | P"_s, FyPairList{{u"S-1"_s, 700.0}}},
                           {u"Bills | Q"_s, FyPairList{}},
                           {u"Bills | R"_s, FyPairList{{u"S-2"_s, 5.0}}},
                           {u"Uncleared | K"_s, FyPairList{{u"2024-01-01|D"_s, 1.0}}}};
    const FyPicture after{{u"Balance | A"_s, 100.011},
                          {u"Balance | B"_s, 99.988},
                          {u"Bills | P"_s, FyPairList{{u"S-1"_s, 699.989}}},
                          {u"Bills | R"_s, FyPairList{{u"S-3"_s, 5.0}}},
                          {u"Uncleared | K"_s, FyPairList{}}};
    // Q is missing after: no items either way.
    EXPECT_EQ(FyDeleteHelper::_differences(before, after),
              (QStringList{u"Balance | B: 100 -> 99.99"_s, u"Bills | R: [(S-2, 5)] -> [(S-3, 5)]"_s,
                           u"Uncleared | K: [(2024-01-01|D, 1)] -> []"_s}));
}

TEST(FyDeleteFirstYear, RunsInsideTheUnitOfWorkOfACompanyThatIsNotSelected) {
    FyCompany company;  // another company stays selected
    const QString other = u"OVCOMP002"_s;
    const auto out = outcome(DatabaseHelper::instance().runWithCompany(
        other, [&](CompanyLease& lease) -> QCoro::Task<FyDeleteResult> {
            auto db = lease.database();
            FyBooks b(*db, other);
            b.year(2023);
            b.year(2024, true);
            b.debtor(u"CU1"_s, u"Asha Stores"_s);
            b.bill(u"SALE"_s, u"S-1"_s, u"2023-06-01"_s, u"CU1"_s, 100);
            co_return co_await lease.carry(FyDeleteHelper::deleteFirstYear(other));
        }));
    ASSERT_TRUE(out.value) << out.error.toStdString();
    EXPECT_EQ(out.value->voucherCount, 2);  // the bill and the closing of its sales
    EXPECT_TRUE(out.value->backupPath.contains(u"/OVCOMP002/backup_before_fy_delete_2023_"_s));
    EXPECT_TRUE(company.backups().isEmpty());
}
