/*
 * Checks how edits made to an earlier financial year are found, reported and carried into its
 * closing. A test first gets a snapshot of the year, through setActiveFY or rememberYear, then
 * alters vouchers and calls collect with a later year. That call compares the books with the
 * snapshot, returns the differences, redoes the closing of a closed year and uses the snapshot up.
 * The order matters: work done before the snapshot is part of the baseline and is not reported.
 * Failures are injected through a hook on the database that sees the SQL text.
 */
#include <gtest/gtest.h>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/fy/financial_year_helper.h"
#include "services/fy/fy_change_tracker.h"
#include "services/fy/fy_fingerprint.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;
using FY = FinancialYearHelper;

class ChangeTracking : public ::testing::Test {
protected:
    // Selects the company first, then takes its database from the shared helper. The customer's
    // opening balance of 100 is part of the balances expected later.
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        books_->ledger(QStringLiteral("CUST"), QStringLiteral("Customer"), QStringLiteral("GRP_SUNDRY_DEBTORS"), 100);
        books_->ledger(QStringLiteral("SUPP"), QStringLiteral("Supplier"), QStringLiteral("GRP_SUNDRY_CREDITORS"));
        books_->ledger(QStringLiteral("BANK1"), QStringLiteral("State Bank"), QStringLiteral("GRP_BANK_ACCOUNTS"));
    }
    qint64 sale(const char* no, const char* date, double amount) {
        return books_->bill({.no = QString::fromUtf8(no), .date = QString::fromUtf8(date),
                             .party = QStringLiteral("CUST"), .taxable = amount, .grand = amount});
    }
    // No bank is named here, and the balances expected below show the money landing in Cash.
    qint64 receipt(const char* no, const char* date, double amount) {
        return books_->payment({.type = QStringLiteral("RECEIPT"), .no = QString::fromUtf8(no),
                                .date = QString::fromUtf8(date), .party = QStringLiteral("CUST"),
                                .total = amount});
    }
    void run(const QString& sql, const QVariantList& args = {}) { db_->execute(sql, args); }
    // Reads the first column of the first row as a number, so it also serves for flags and years,
    // not just for COUNT(*).
    qint64 count(const QString& sql) { return db_->scalar(sql)->toLongLong(); }

    // Declared first so that it is destroyed last, after the books and the database handle that
    // depend on it.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

// Flattens a change into one line so a whole report can be compared as text. A missing amount
// prints as "-": an added voucher ends in "->250.00", a deleted one in "200.00>-".
QString describe(const FyVoucherChange& c) {
    const auto amount = [](const std::optional<double>& a) {
        return a ? QString::number(*a, 'f', 2) : QStringLiteral("-");
    };
    return c.kind + QLatin1Char(' ') + c.voucherType + QLatin1Char(' ') + c.voucherNo + QLatin1Char(' ') +
           c.date + QLatin1Char(' ') + c.party + QLatin1Char(' ') + amount(c.oldAmount) +
           QLatin1Char('>') + amount(c.newAmount);
}

}  // namespace

TEST(FyFingerprint, FnvVectorsAndCanonicalText) {
    // With no bytes to mix in, the hash is still the FNV-1a starting value.
    EXPECT_EQ(FyFingerprint::hex(FyFingerprint::fnv1a("")), QStringLiteral("811c9dc5"));
    EXPECT_EQ(FyFingerprint::hex(FyFingerprint::fnv1a("a")), QStringLiteral("e40c292c"));
    EXPECT_EQ(FyFingerprint::hex(FyFingerprint::fnv1a("foobar")), QStringLiteral("bf9cf968"));
    // Members keep their order; reals take their shortest round-trip text.
    const Json rows = Json::array({Json{{"z", 1000.0}, {"a", 0.1}, {"n", nullptr}, {"t", "₹ \"x\""}},
                                   Json(nullptr), Json::array({Json{{"i", 7}}})});
    // Key "z" stays ahead of "a", 1000.0 is written as 1000, and the rupee sign is kept as it is
    // instead of being escaped. A change in any of these would alter the fingerprint of unchanged
    // data.
    EXPECT_EQ(FyFingerprint::canonicalJson(rows).toStdString(),
              R"([{"z":1000,"a":0.1,"n":null,"t":"₹ \"x\""},null,[{"i":7}]])");
    EXPECT_EQ(FyFingerprint::of(rows), FyFingerprint::hex(FyFingerprint::fnv1a(FyFingerprint::canonicalJson(rows))));
}

TEST_F(ChangeTracking, EveryKindOfChangeIsReportedAndTheClosingRedone) {
    const qint64 s1 = sale("S1", "2024-05-01", 1000);
    const qint64 s2 = sale("S2", "2024-06-01", 500);
    const qint64 p1 = books_->payment({.no = QStringLiteral("P1"), .date = QStringLiteral("2024-07-01"),
                                       .party = QStringLiteral("SUPP"), .total = 300});
    // Entered as cancelled so that it can be restored later; until then its rent of 100 counts in
    // neither the profit nor the balances.
    const qint64 j1 = books_->journal({.no = QStringLiteral("J1"), .date = QStringLiteral("2024-08-01"),
                                       .narration = QStringLiteral("Rent"),
                                       .lines = {{QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("DEBIT"), 100},
                                                 {QStringLiteral("ACC_CASH"), QStringLiteral("CREDIT"), 100}},
                                       .cancelled = true});
    const qint64 c1 = books_->contra(QStringLiteral("C1"), QStringLiteral("2024-09-01"), QStringLiteral("BANK1"),
                                     QStringLiteral("ACC_CASH"), 200);
    const qint64 r1 = receipt("R1", "2024-10-01", 50);
    const qint64 r2 = receipt("R2", "2024-11-01", 70);

    FY::bootstrapIfNeeded(*db_, kCo, 2024);
    // The profit is the two sales, 1000 + 500. The result is true here, where the switch closes a
    // year, and false on the way back.
    ASSERT_TRUE(FY::setActiveFY(*db_, kCo, 2025));  // closes 2024: profit 1,500
    EXPECT_FALSE(FY::setActiveFY(*db_, kCo, 2024));  // back in: snapshot of 2024
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fy_change_snapshots")), 1);

    // Work done in 2024 since.
    run(QStringLiteral("UPDATE invoice_master SET eway_bill_no = '123456789012' WHERE id = ?"), {s1});
    // S2 is missing from the expected changes, so a new payment status does not count as an edit.
    // The e-way bill number on S1 does, which is why S1 is CHANGED with 1000.00 on both sides.
    run(QStringLiteral("UPDATE invoice_master SET payment_status = 'PAID' WHERE id = ?"), {s2});
    run(QStringLiteral("UPDATE payment_voucher_master SET is_cancelled = 1 WHERE id = ?"), {p1});
    run(QStringLiteral("UPDATE journal_master SET is_cancelled = 0 WHERE id = ?"), {j1});
    run(QStringLiteral("DELETE FROM contra_voucher_master WHERE id = ?"), {c1});
    // A voucher deleted and entered again is paired with its former self. R1 comes back identical
    // and drops out of the report, while R2 shows as one change from 70 to 75 instead of a
    // deletion and an addition.
    run(QStringLiteral("DELETE FROM payment_voucher_master WHERE id IN (?, ?)"), {r1, r2});
    receipt("R1", "2024-10-01", 50);  // entered again as it was
    receipt("R2", "2024-11-01", 75);  // entered again with another amount
    sale("S3", "2024-12-01", 250);

    const auto reports = FyChangeTracker::collect(*db_, kCo, 2025);
    // Stops the test here on a wrong size, because the next line indexes the first report.
    ASSERT_EQ(reports.size(), 1u);
    const FyChangeReport& r = reports[0];
    EXPECT_EQ(r.fyStartYear, 2024);
    QStringList changes;
    for (const auto& c : r.voucherChanges) changes << describe(c);
    // The changes come in date order across voucher types. A journal shows its narration in the
    // party field, and a contra shows the credited account, then the debited one.
    EXPECT_EQ(changes.join(u'\n'), QStringList({
                           QStringLiteral("CHANGED SALE S1 2024-05-01 Customer 1000.00>1000.00"),
                           QStringLiteral("CANCELLED PAYMENT P1 2024-07-01 Supplier 300.00>300.00"),
                           QStringLiteral("RESTORED JOURNAL J1 2024-08-01 Rent 100.00>100.00"),
                           QStringLiteral("DELETED CONTRA C1 2024-09-01 Cash → State Bank 200.00>-"),
                           QStringLiteral("CHANGED RECEIPT R2 2024-11-01 Customer 70.00>75.00"),
                           QStringLiteral("ADDED SALE S3 2024-12-01 Customer ->250.00")}).join(u'\n'));

    // Debit balances are positive, credit balances negative. Cash starts at -300 (P1) - 200 (C1) +
    // 50 + 70 = -380; with P1 cancelled, C1 gone and J1 restored it is -100 + 50 + 75 = 25.
    QStringList balances;
    for (const auto& b : r.balanceChanges)
        balances << b.ledgerName + QLatin1Char(' ') + QString::number(b.oldBalance, 'f', 2) +
                        QLatin1Char('>') + QString::number(b.newBalance, 'f', 2);
    // Customer: opening 100 + 1,500 - 120 before; + 250 and 5 more received after.
    EXPECT_EQ(balances.join(u'\n'), QStringList({QStringLiteral("Cash -380.00>25.00"),
                                     QStringLiteral("Customer 1480.00>1725.00"),
                                     QStringLiteral("Office Rent 0.00>100.00"),
                                     QStringLiteral("Sales -1500.00>-1750.00"),
                                     QStringLiteral("State Bank 200.00>0.00"),
                                     QStringLiteral("Supplier 300.00>0.00")}).join(u'\n'));

    EXPECT_TRUE(r.closingRedone);
    // Sales of 1000 + 500 + 250 less the restored rent of 100.
    EXPECT_DOUBLE_EQ(r.netProfitLoss, 1650);
    // The new closing voucher replaces the old one; a second one would count the year's profit
    // twice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master WHERE voucher_no = 'FYCLOSE-2024'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT is_closed FROM financial_years WHERE fy_start_year = 2024")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fy_change_snapshots")), 0);
    EXPECT_TRUE(FyChangeTracker::collect(*db_, kCo, 2025).empty());
}

TEST_F(ChangeTracking, OpenYearsAreReportedWithoutRedoAndSnapshotsAreConsumedInOrder) {
    for (int year : {2022, 2023, 2025}) FY::ensureFYExists(*db_, kCo, year);
    FyChangeTracker::rememberYear(*db_, kCo, 2025);  // the newest year is never snapshotted
    FyChangeTracker::rememberYear(*db_, kCo, 2022);
    FyChangeTracker::rememberYear(*db_, kCo, 2023);
    sale("A", "2022-05-01", 10);
    sale("B", "2023-05-01", 20);
    // B is already in the books by now. Had this call replaced the 2023 snapshot, B would belong
    // to the baseline and its change would be lost.
    FyChangeTracker::rememberYear(*db_, kCo, 2023);  // kept: the older snapshot stays

    // Snapshots of 2022 and 2023 both exist, yet collecting for 2022 reports neither and leaves
    // both in place: a year has to lie before the one given.
    EXPECT_TRUE(FyChangeTracker::collect(*db_, kCo, 2022).empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fy_change_snapshots")), 2);

    const auto reports = FyChangeTracker::collect(*db_, kCo, 2025);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].fyStartYear, 2022);
    EXPECT_EQ(reports[1].fyStartYear, 2023);
    EXPECT_FALSE(reports[1].closingRedone);
    // Stays at 0 although B is a sale of 20, since an open year has no closing to redo. For the
    // same reason no journal is posted.
    EXPECT_DOUBLE_EQ(reports[1].netProfitLoss, 0);
    EXPECT_EQ(reports[1].voucherChanges.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master")), 0);

    // Nothing moved: no report, the snapshot is still consumed.
    FyChangeTracker::rememberYear(*db_, kCo, 2022);
    EXPECT_TRUE(FyChangeTracker::collect(*db_, kCo, 2025).empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fy_change_snapshots")), 0);
}

TEST_F(ChangeTracking, FailuresOfSnapshotsAndUnreadableSnapshots) {
    FY::ensureFYExists(*db_, kCo, 2023);
    FY::ensureFYExists(*db_, kCo, 2024);
    {
        DebugCapture debug;
        // A text returned by the hook makes the statement fail with that message; an empty string
        // lets it run.
        db_->setFailureHook([](const QString& sql) {
            return sql.startsWith(QLatin1String("INSERT INTO fy_change_snapshots")) ? QStringLiteral("disk full")
                                                                                     : QString();
        });
        // The failed insert is logged and does not throw, so a snapshot that cannot be written
        // does not stop the caller.
        FyChangeTracker::rememberYear(*db_, kCo, 2023);
        db_->setFailureHook({});
        EXPECT_TRUE(debug.has(QStringLiteral("FY snapshot error: disk full")));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fy_change_snapshots")), 0);

    FY::ensureFYExists(*db_, kCo, 2022);
    FyChangeTracker::rememberYear(*db_, kCo, 2022);
    // The data is valid JSON but an empty array, which collect rejects as a snapshot. The 2022 one
    // before it is a real one.
    run(QStringLiteral("INSERT INTO fy_change_snapshots (company_id, fy_start_year, taken_at, data) "
                       "VALUES (?, 2023, 'x', '[]')"),
        {kCo});
    EXPECT_THROW(FyChangeTracker::collect(*db_, kCo, 2024), DataError);
    // Years are handled oldest first, so 2022 was already used up when 2023 failed, and the
    // rejected snapshot stays in the table.
    EXPECT_EQ(count(QStringLiteral("SELECT fy_start_year FROM fy_change_snapshots")), 2023);
}

TEST_F(ChangeTracking, AFailedRedoKeepsTheOldClosing) {
    sale("S1", "2024-05-01", 1000);
    books_->year(2024, true);
    FY::closeFinancialYear(*db_, kCo, 2024);
    sale("S2", "2024-06-01", 300);
    int lines = 0;
    // Fails the second journal line of the new closing, so the error strikes after part of it has
    // been written. The counter moves on inserts into journal_entries alone, because && skips it
    // for other statements.
    db_->setFailureHook([&](const QString& sql) {
        return sql.startsWith(QLatin1String("INSERT INTO journal_entries")) && ++lines == 2
                   ? QStringLiteral("disk full")
                   : QString();
    });
    EXPECT_THROW(FyChangeTracker::redoClosing(*db_, kCo, 2024), DataError);
    db_->setFailureHook({});
    // These two are the lines of the old closing. A redo left half done would show one line, or
    // three.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_entries")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT is_closed FROM financial_years WHERE fy_start_year = 2024")), 1);
    // With the hook gone the same call succeeds and takes in the later sale: 1000 + 300.
    EXPECT_DOUBLE_EQ(FyChangeTracker::redoClosing(*db_, kCo, 2024).netProfitLoss, 1300);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM journal_master")), 1);
}
