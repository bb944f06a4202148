/*
 * Checks what deleting a company's newest financial year removes, what it leaves and which backup
 * and upload go with it. Apart from the test on backup names, each test fills an FyCompany through
 * FyBooks, in two cases by way of TwoYears, and runs the delete. deleteLastYear is the whole
 * operation, and outcome() turns its result or error into fields to check; deleteLastYearInDb
 * works directly on an open database. The drive service is one instance for the whole process, so
 * a recorder has to be installed before the delete is called.
 */
#include <gtest/gtest.h>

#include "db_dump.h"
#include "fy_books.h"
#include "fy_test_support.h"
#include "recording_drive_sync.h"
#include "services/fy/fy_delete_helper.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Compared as a whole, prefix included. The Hindi part says that the company has only one
// financial year.
const QString kOneYear = u"Bad state: Company mein ek hi financial year hai"_s;

// Two years, 2024 closed into FYCLOSE-2024 and 2025 active, with vouchers on both sides of
// 2025-04-01 and one after 2026-03-31.
struct TwoYears {
    // Row ids. After the delete the tests use earlyReceipt and keptClearance to check that the
    // very same rows survived, not just the same number of rows.
    qint64 earlySale = 0, lateSale = 0, earlyReceipt = 0, keptClearance = 0, lateReceipt = 0;

    // The counts in the tests depend on these rows: another voucher dated 2025-04-01 or later
    // would raise the expected voucherCount of 6.
    explicit TwoYears(FyBooks& b) {
        b.year(2024, false, true);
        b.year(2025, true);
        b.debtor(u"P1"_s, u"Party One"_s);
        b.bank(u"BK"_s, u"Bank"_s);
        earlySale = b.bill(u"SALE"_s, u"S-1"_s, u"2024-06-01"_s, u"P1"_s, 1000);
        lateSale = b.bill(u"SALE"_s, u"S-2"_s, u"2025-05-10"_s, u"P1"_s, 500);
        // Cancelled, yet it has to be deleted and counted like the other bills of its year.
        b.bill(u"SALE"_s, u"S-3"_s, u"2025-07-01"_s, u"P1"_s, 200, /*cancelled=*/true);
        // Dated after the last day of the year 2025. It goes too, which shows that the delete has
        // a lower date limit but no upper one.
        b.bill(u"PURCHASE"_s, u"P-9"_s, u"2026-05-01"_s, u"P1"_s, 90);
        // Dated one day before the cut-off, so a delete by date alone would leave it behind. It
        // has to go because 2024 is open again afterwards.
        b.journal(u"FYCLOSE-2024"_s, u"2025-03-31"_s,
                  {{u"ACC_SALES_LOCAL"_s, u"DEBIT"_s, 1000}, {u"ACC_PROFIT_LOSS"_s, u"CREDIT"_s, 1000}});
        // A receipt of the kept year that settles the first bill and, in advance, the second.
        earlyReceipt = b.payment(u"RECEIPT"_s, u"R-1"_s, u"2025-03-20"_s, u"P1"_s, u"BK"_s, 1500);
        // Together with the next clearance this uses up the receipt: 1000 + 500 = 1500. Both ends
        // of this link lie in the kept year, so the row must survive untouched.
        keptClearance = b.clearance(earlyReceipt, u"against_invoice_id"_s, earlySale, 1000);
        // The receipt stays but its bill goes, so this row would point at a missing invoice unless
        // the delete turns it into an on-account amount.
        b.clearance(earlyReceipt, u"against_invoice_id"_s, lateSale, 500);
        b.cleared(u"BK"_s, u"PAYMENT"_s, earlyReceipt, u"2025-03-22"_s);

        lateReceipt = b.payment(u"RECEIPT"_s, u"R-2"_s, u"2025-06-01"_s, u"P1"_s, u"BK"_s, 300);
        b.onAccount(lateReceipt, 200, u"ADV"_s);
        // The 300 of the receipt is 200 on account plus this line of 100. The line's own id is
        // needed because it gets a clearing entry separate from that of its voucher.
        const qint64 line = b.extraLine(lateReceipt, u"ACC_CASH"_s, 100);
        b.cleared(u"BK"_s, u"PAYMENT"_s, lateReceipt, u"2025-06-02"_s);
        b.cleared(u"BK"_s, u"PAYMENT_LINE"_s, line, u"2025-06-02"_s);
        b.journal(u"JV-1"_s, u"2025-08-01"_s,
                  {{u"ACC_CASH"_s, u"DEBIT"_s, 10}, {u"BK"_s, u"CREDIT"_s, 10}});
        b.contra(u"C-1"_s, u"2025-09-01"_s, u"ACC_CASH"_s, u"BK"_s, 50);
    }
};

}  // namespace

// With a single year there is nothing to fall back on. Both entry points must refuse by
// themselves, and the full one before it has written a backup file.
TEST(FyDeleteLastYear, OneYearFailsBeforeAnyBackup) {
    FyCompany company;
    FyBooks books(company.db(), kCompany);
    books.year(2025, true);

    const auto out = outcome(FyDeleteHelper::deleteLastYear(kCompany));
    EXPECT_TRUE(out.stateError);
    EXPECT_EQ(out.error, kOneYear);
    EXPECT_TRUE(company.backups().isEmpty());
    EXPECT_THROW(FyDeleteHelper::deleteLastYearInDb(company.db(), kCompany), StateError);
    EXPECT_EQ(books.count(u"financial_years"_s), 1);
}

TEST(FyDeleteLastYear, RemovesEverythingFromTheYearsStartAndReopensTheYearBefore) {
    FyCompany company;
    FyBooks books(company.db(), kCompany);
    TwoYears fixture(books);
    // One snapshot on the last kept day and one on the first deleted day, so the count of 1 below
    // pins the boundary to the year's start.
    company.db().execute(u"INSERT INTO stock_snapshots (company_id, as_on_date, closing_amount) "
                         u"VALUES (?, '2025-03-31', 1), (?, '2025-04-01', 2)"_s,
                         {kCompany, kCompany});
    // These tables carry a year label instead of a date, so the delete has to match them by text
    // such as 2025-26.
    for (const char* year : {"2024-25", "2025-26"}) {
        company.db().execute(u"INSERT INTO fixed_asset_blocks (company_id, block_id, "
                             u"financial_year, block_rate) VALUES (?, 'B15', ?, 15)"_s,
                             {kCompany, QString::fromLatin1(year)});
        company.db().execute(u"INSERT INTO asset_depreciation_schedule (company_id, account_code, "
                             u"financial_year) VALUES (?, 'ACC_PLANT', ?)"_s,
                             {kCompany, QString::fromLatin1(year)});
    }
    // Four bills: S-1, S-2, the cancelled S-3 and P-9. Counted now because the backup must still
    // hold all of them.
    const int billsBefore = books.count(u"invoice_master"_s);
    RecordingDriveSync::Log drive;
    DriveSyncService::setInstance(std::make_unique<RecordingDriveSync>(drive, /*linked=*/true));

    const auto out = outcome(FyDeleteHelper::deleteLastYear(kCompany));
    // An ASSERT, since the next lines dereference the value.
    ASSERT_TRUE(out.value) << out.error.toStdString();
    const FyDeleteResult& r = *out.value;
    EXPECT_EQ(r.fyStartYear, 2025);
    // One receipt, three bills (one cancelled, one dated after 2026-03-31), one journal, one contra.
    EXPECT_EQ(r.voucherCount, 6);
    // The name holds the start of the deleted year and a time stamp, here 2026-06-03 14:05:09. A
    // literal can be expected only because the tests run on a fixed clock.
    EXPECT_EQ(r.backupPath, QDir(company.folder()).filePath(
                                u"backup_before_fy_delete_2025_20260603_140509.db"_s));
    EXPECT_EQ(company.backups(), QStringList{QFileInfo(r.backupPath).fileName()});

    // The backup is a complete copy of the books before the delete.
    {
        SqliteDatabase backup(r.backupPath);
        EXPECT_EQ(backup.scalar(u"PRAGMA integrity_check"_s)->toString(), u"ok"_s);
        EXPECT_EQ(FyBooks(backup, kCompany).count(u"invoice_master"_s), billsBefore);
        EXPECT_EQ(FyBooks(backup, kCompany).count(u"financial_years"_s), 2);
    }

    EXPECT_EQ(books.count(u"invoice_master"_s), 1);
    EXPECT_EQ(books.count(u"payment_voucher_master"_s), 1);
    EXPECT_EQ(books.count(u"journal_master"_s), 0);  // FYCLOSE-2024 and JV-1
    EXPECT_EQ(books.count(u"journal_entries"_s), 0);
    EXPECT_EQ(books.count(u"contra_voucher_master"_s), 0);
    EXPECT_EQ(books.count(u"payment_voucher_extra_lines"_s), 0);
    // The early receipt keeps its clearance of the early bill; what it settled of the late bill
    // stays with it on account.
    EXPECT_EQ(books.count(u"payment_clearance_entries"_s), 2);
    // The 500 that R-1 had settled of S-2. With the untouched 1000 the receipt is still accounted
    // for in full.
    EXPECT_EQ(books.count(u"payment_clearance_entries"_s,
                          u"clearance_type = 'ON_ACCOUNT' AND amount_cleared = 500"_s),
              1);
    EXPECT_EQ(books.count(u"payment_clearance_entries"_s, u"id = ?"_s, {fixture.keptClearance}), 1);
    EXPECT_EQ(books.count(u"bank_reconciliation_status"_s), 1);
    // Only the clearing entry of R-1 is left; those of R-2 and of its extra line went with their
    // voucher.
    EXPECT_EQ(books.count(u"bank_reconciliation_status"_s, u"src_id = ?"_s, {fixture.earlyReceipt}), 1);
    EXPECT_EQ(books.count(u"stock_snapshots"_s), 1);
    EXPECT_EQ(books.count(u"fixed_asset_blocks"_s, u"financial_year = '2024-25'"_s), 1);
    EXPECT_EQ(books.count(u"fixed_asset_blocks"_s), 1);
    EXPECT_EQ(books.count(u"asset_depreciation_schedule"_s), 1);
    // The remaining year must be both active and no longer closed, or the company would have no
    // year to post in.
    const auto years = company.db().query(
        u"SELECT fy_start_year, is_active, is_closed FROM financial_years"_s);
    ASSERT_EQ(years.size(), 1u);
    EXPECT_EQ(years[0].value(u"fy_start_year"_s).toInt(), 2024);
    EXPECT_EQ(years[0].value(u"is_active"_s).toInt(), 1);
    EXPECT_EQ(years[0].value(u"is_closed"_s).toInt(), 0);
    EXPECT_EQ(books.count(u"sync_log"_s), 0);

    EXPECT_EQ(drive.statusAsked, QStringList{kCompany});
    // One upload, labelled with its reason, for a company that reports itself as linked.
    EXPECT_EQ(drive.uploads, QStringList{kCompany + u"|fy_delete"_s});
}

TEST(FyDeleteLastYear, SnapshotOnlyForALinkedCompanyAndItsFailureIsIgnored) {
    struct Case {
        bool linked;
        bool failUpload;
        int uploads;
    };
    // Unlinked: the status is asked but nothing is uploaded. Linked with a failing upload: the
    // upload is tried once and the delete still returns its result.
    for (const Case c : {Case{false, false, 0}, Case{true, true, 1}}) {
        FyCompany company;
        FyBooks books(company.db(), kCompany);
        books.year(2024);
        books.year(2025, true);
        RecordingDriveSync::Log drive;
        DriveSyncService::setInstance(
            std::make_unique<RecordingDriveSync>(drive, c.linked, c.failUpload));
        const auto out = outcome(FyDeleteHelper::deleteLastYear(kCompany));
        ASSERT_TRUE(out.value) << out.error.toStdString();
        EXPECT_EQ(out.value->fyStartYear, 2025);
        EXPECT_EQ(drive.statusAsked.size(), 1);
        EXPECT_EQ(drive.uploads.size(), c.uploads);
    }
    // The process-wide default knows no drive: nothing is linked, nothing is uploaded.
    EXPECT_FALSE(QCoro::waitFor(DriveSyncService::instance().getStatus(kCompany)).linked);
    // The last pass of the loop installed a linked recorder, so these two lines also show that it
    // is no longer the instance once its company is gone.
    EXPECT_FALSE(QCoro::waitFor(DriveSyncService::instance().uploadFullSnapshot(kCompany, u"x"_s)));
}

TEST(FyDeleteLastYear, AFailureLeavesTheBooksAsTheyWere) {
    // A failing backup writes nothing; a failing statement rolls the whole step back.
    for (const QString& failing : {u"VACUUM INTO"_s, u"DELETE FROM invoice_master"_s}) {
        FyCompany company;
        FyBooks books(company.db(), kCompany);
        TwoYears fixture(books);
        // Taken after the fixture is complete, so any row the failed delete leaves changed shows
        // up as a difference in the text.
        const QString before = dumpDatabase(company.db());
        // The hook sees each statement's SQL. A text makes the statement fail with that message,
        // and a null string lets it run.
        company.db().setFailureHook([failing](const QString& sql) {
            return sql.startsWith(failing) ? u"disk I/O error"_s : QString();
        });
        const auto out = outcome(FyDeleteHelper::deleteLastYear(kCompany));
        company.db().setFailureHook({});
        EXPECT_FALSE(out.value);
        EXPECT_EQ(out.error, u"disk I/O error"_s);
        EXPECT_EQ(dumpDatabase(company.db()), before) << failing.toStdString();
        // The backup comes first. If it fails there is no file; if the later DELETE fails, the
        // finished backup stays on disk while the books are rolled back.
        EXPECT_EQ(company.backups().size(), failing == u"VACUUM INTO"_s ? 0 : 1);
    }
}

TEST(FyDeleteLastYear, BackupNamesAreReplacedWithinASecondAndTakeQuotesInPaths) {
    FyCompany company;
    const QString first = FyDeleteHelper::_backup(company.db(), kCompany, 2025);
    // The stamp is exact to the second, so the same name comes up again. VACUUM INTO refuses a
    // file that already has content, so the first one must be out of the way by then.
    const QString second = FyDeleteHelper::_backup(company.db(), kCompany, 2025);
    EXPECT_EQ(first, second);
    EXPECT_EQ(company.backups().size(), 1);

    // The apostrophe ends up in the backup path, where it would end an SQL string literal early if
    // it were not escaped or bound.
    const QString quoted = u"O'Brien & Sons"_s;
    auto db = DatabaseHelper::instance().openDatabase(CompanyDataStore::dbPath(quoted));
    const QString path = FyDeleteHelper::_backup(*db, quoted, 2023);
    EXPECT_TRUE(path.contains(u"O'Brien"_s));
    SqliteDatabase copy(path);
    EXPECT_EQ(copy.scalar(u"PRAGMA integrity_check"_s)->toString(), u"ok"_s);
    // The schema version has to travel with the copy, so that a restored backup is taken for a
    // current database.
    EXPECT_EQ(copy.userVersion(), DatabaseHelper::kSchemaVersion);
}

// What a kept payment settled of a bill, a journal bill or an advance that goes stays with it
// as an on-account amount under its own number, date and side.
TEST(FyDeleteLastYear, AKeptPaymentKeepsWhatItSettledOfDeletedItemsOnAccount) {
    FyCompany company;
    FyBooks b(company.db(), kCompany);
    b.year(2024, false, true);
    b.year(2025, true);
    b.debtor(u"CU"_s, u"Asha Stores"_s);
    b.creditor(u"SU"_s, u"River Traders"_s);
    const QString cash = u"ACC_CASH"_s;
    // This bill and the next two items lie in the year to be deleted. The payments that settle
    // them are dated in March 2025 and stay.
    const qint64 sale = b.bill(u"SALE"_s, u"S-2"_s, u"2025-05-10"_s, u"CU"_s, 900);
    const qint64 journalBill =
        b.journal(u"JB-1"_s, u"2025-04-15"_s,
                  {{u"ACC_OFFICE_RENT"_s, u"DEBIT"_s, 300}, {u"SU"_s, u"CREDIT"_s, 300}}, u"JB"_s);
    const qint64 advance =
        b.onAccount(b.payment(u"PAYMENT"_s, u"PY-3"_s, u"2025-04-20"_s, u"SU"_s, cash, 100), 100,
                    u"ADV"_s, u"2025-04-20"_s, u"DR"_s);
    const qint64 toBill =
        b.clearance(b.payment(u"RECEIPT"_s, u"R-1"_s, u"2025-03-20"_s, u"CU"_s, cash, 500),
                    u"against_invoice_id"_s, sale, 500);
    const qint64 toJournal =
        b.clearance(b.payment(u"PAYMENT"_s, u"PY-1"_s, u"2025-03-21"_s, u"SU"_s, cash, 300),
                    u"against_journal_id"_s, journalBill, 300);
    // Settles an advance, so the link points at another clearance row and not at a bill.
    const qint64 toAdvance =
        b.clearance(b.payment(u"PAYMENT"_s, u"PY-2"_s, u"2025-03-22"_s, u"SU"_s, cash, 40),
                    u"against_clearance_id"_s, advance, 40);

    FyDeleteHelper::deleteLastYearInDb(company.db(), kCompany);

    QStringList rows;
    // COALESCE is null only if all four link columns are, so one dash in the output proves that no
    // link is left. Ordering by id keeps the rows in the order of their creation above.
    for (const QVariantMap& r : company.db().query(
             u"SELECT clearance_type, COALESCE(against_invoice_id, against_journal_id, "
             u"against_clearance_id, against_opening_bill_id) AS link, ref_no, ref_date, dr_cr, "
             u"amount_cleared FROM payment_clearance_entries WHERE id IN (?, ?, ?) ORDER BY id"_s,
             {toBill, toJournal, toAdvance}))
        rows << QStringList{r.value(u"clearance_type"_s).toString(),
                            r.value(u"link"_s).isNull() ? u"-"_s : u"linked"_s,
                            r.value(u"ref_no"_s).toString(),
                            r.value(u"ref_date"_s).toString(),
                            r.value(u"dr_cr"_s).toString(),
                            r.value(u"amount_cleared"_s).toString()}
                    .join(u","_s);
    // The reference is the number and date of the kept payment, not of the deleted item. The side
    // follows the voucher: CR for the receipt, DR for the payments.
    EXPECT_EQ(rows, (QStringList{u"ON_ACCOUNT,-,R-1,2025-03-20,CR,500"_s,
                                 u"ON_ACCOUNT,-,PY-1,2025-03-21,DR,300"_s,
                                 u"ON_ACCOUNT,-,PY-2,2025-03-22,DR,40"_s}));
}
