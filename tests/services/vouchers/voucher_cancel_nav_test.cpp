/*
 * Exercises voucher cancellation and voucher navigation against a test database, with the clock,
 * sync service and dialogs under the test's control. The fixture seeds vouchers through Books,
 * runs the cancel coroutine to its end, then reads the outcome from the is_cancelled flag, the
 * sync_log rows, the recorded dialogs and the recorded sync requests. The cases together pin the
 * order of the flow: the e-way question comes before the password, and a locked month or an
 * unknown table stops it before anything is asked. The last case needs no dialogs and checks
 * neighbour order, cancel details and the type-to-table mapping.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/recording_voucher_dialogs.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_nav_helper.h"
#include "utils/clock.h"
#include "fakes/utf8_text.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kCancelCo = s("OVCOMP001");

class Cancel : public ::testing::Test {
  protected:
    // The clock is fixed first because the month lock depends on the date: at 20 June 2025 a
    // voucher of 30 April is locked, while those of early June can still be cancelled. The company
    // must be selected before database() is taken, and Books needs that open database.
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        // The service instance takes ownership of the counting object, but it records into sync_,
        // which the fixture keeps so that tests can read the requests afterwards.
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        DatabaseHelper::instance().selectCompany(kCancelCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kCancelCo, false);
    }
    // Both replacements are process-wide, so they are undone here, before sync_ is destroyed with
    // the fixture and before another test can see the fixed time.
    void TearDown() override {
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    // Blocks until the coroutine finishes, so assertions can follow the call directly. The eway
    // flag says whether the flow has to ask about an e-way bill; it is last here to allow a
    // default, but third in cancelVoucher.
    bool cancel(const char* table, const char* date, qint64 id, const char* type,
                bool eway = false) {
        return QCoro::waitFor(VoucherCancelHelper::cancelVoucher(kCancelCo, dialogs_, eway, s(table),
                                                                 s(date), id, s(type)));
    }
    // The table name is joined into the SQL because a bound parameter cannot stand for an
    // identifier, so pass only literal table names and the id of an existing row.
    int cancelled(const char* table, qint64 id) {
        return db_
            ->scalar(QStringLiteral("SELECT is_cancelled FROM ") + s(table) + s(" WHERE id = ?"),
                     {id})
            ->toInt();
    }
    int logRows() { return db_->scalar(s("SELECT COUNT(*) FROM sync_log"))->toInt(); }

    // Members are destroyed in reverse order: books_, which was built on *db_, goes first, and the
    // environment goes last.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    RecordingVoucherDialogs dialogs_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

TEST_F(Cancel, EwayNoLeavesItUntouchedAndSilent) {
    const qint64 sale =
        books_->bill({.type = s("SALE"), .no = s("S1"), .date = s("2025-06-02"), .party = s("C")});
    // The password would be accepted, so only the e-way answer, left unset, can stop the
    // cancellation. The asked list then proves that the password was never reached.
    dialogs_.userConfirmed = true;
    EXPECT_FALSE(cancel("invoice_master", "2025-06-02", sale, "SALE", /*eway=*/true));
    EXPECT_EQ(dialogs_.asked, QStringList{s("eway")});
    EXPECT_TRUE(dialogs_.messages.isEmpty());
    EXPECT_EQ(cancelled("invoice_master", sale), 0);
}

TEST_F(Cancel, LockedMonthShowsTheMessageAndAsksNoPassword) {
    const qint64 purchase = books_->bill(
        {.type = s("PURCHASE"), .no = s("P1"), .date = s("2025-04-30"), .party = s("S")});
    dialogs_.userConfirmed = true;
    EXPECT_FALSE(cancel("invoice_master", "2025-04-30", purchase, "PURCHASE"));
    // Asserted rather than expected, because messages[0] on an empty list would be out of range.
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].startsWith(s("red:GSTR-1 for this month is already locked")));
    EXPECT_TRUE(dialogs_.asked.isEmpty());
    EXPECT_EQ(cancelled("invoice_master", purchase), 0);
}

// userConfirmed stays at its default, which the flow treats as a refusal: it reports this in red
// and leaves the row as it was.
TEST_F(Cancel, RefusedPasswordChangesNothing) {
    const qint64 pay = books_->payment({.type = s("PAYMENT"),
                                        .no = s("P1"),
                                        .date = s("2025-06-02"),
                                        .party = s("S"),
                                        .total = 10});
    EXPECT_FALSE(cancel("payment_voucher_master", "2025-06-02", pay, "PAYMENT"));
    EXPECT_EQ(dialogs_.asked, QStringList{s("user:Enter password to cancel this voucher")});
    EXPECT_EQ(dialogs_.messages, QStringList{s("red:Verification cancelled.")});
    EXPECT_EQ(cancelled("payment_voucher_master", pay), 0);
}

// The company's user check cannot read its company file: the screen shows why, nothing is
// cancelled, and the flow does not raise past the screen.
TEST_F(Cancel, AFailingUserCheckIsShownAndCancelsNothing) {
    class FailingCheck : public RecordingVoucherDialogs {
      public:
        QCoro::Task<bool> confirmCompanyUser(QString, QString) override {
            throw DataError(s("file is not a database"));
            // Never reached, but co_return is what makes this function a coroutine. The exception
            // is therefore held in the task and raised when the flow awaits it, not at the call
            // itself.
            co_return true;
        }
    } dialogs;
    const qint64 pay = books_->payment({.type = s("PAYMENT"),
                                        .no = s("P1"),
                                        .date = s("2025-06-02"),
                                        .party = s("S"),
                                        .total = 10});
    // Called directly because the fixture's cancel() always passes dialogs_, not this local
    // double.
    EXPECT_FALSE(QCoro::waitFor(VoucherCancelHelper::cancelVoucher(
        kCancelCo, dialogs, false, s("payment_voucher_master"), s("2025-06-02"), pay, s("PAYMENT"))));
    EXPECT_EQ(dialogs.messages,
              QStringList{s("red:Something went wrong while cancelling: file is not a database")});
    EXPECT_EQ(cancelled("payment_voucher_master", pay), 0);
    EXPECT_EQ(logRows(), 0);
}

// Cancelling an invoice also cancels the journal linked to it through tdsAgainstInvoice, while a
// journal of the same date without the link stays active.
TEST_F(Cancel, ConfirmedCancelIsLoggedWithItsTdsJournals) {
    const qint64 purchase = books_->bill(
        {.type = s("PURCHASE"), .no = s("P1"), .date = s("2025-06-02"), .party = s("S")});
    const qint64 tds = books_->journal(
        {.no = s("TDS/S/P1"), .date = s("2025-06-02"), .tdsAgainstInvoice = purchase});
    const qint64 unrelated = books_->journal({.no = s("J9"), .date = s("2025-06-02")});
    dialogs_.ewayCancelled = true;
    dialogs_.userConfirmed = true;
    EXPECT_TRUE(cancel("invoice_master", "2025-06-02", purchase, "PURCHASE", true));
    EXPECT_EQ(dialogs_.messages, QStringList{s("green:Voucher cancelled.")});
    EXPECT_EQ(cancelled("invoice_master", purchase), 1);
    EXPECT_EQ(cancelled("journal_master", tds), 1);
    EXPECT_EQ(cancelled("journal_master", unrelated), 0);
    const auto log =
        db_->query(s("SELECT table_name, record_id, operation, company_id, batch_id FROM sync_log "
                     "ORDER BY id"));
    // Exactly two rows also shows that seeding through Books logs nothing here. The voucher comes
    // first and its TDS journal second, both under one batch_id.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].value(s("table_name")).toString(), s("invoice_master"));
    EXPECT_EQ(log[0].value(s("record_id")).toLongLong(), purchase);
    EXPECT_EQ(log[1].value(s("table_name")).toString(), s("journal_master"));
    EXPECT_EQ(log[1].value(s("record_id")).toLongLong(), tds);
    for (const auto& row : log) {
        EXPECT_EQ(row.value(s("operation")).toString(), s("UPDATE"));
        EXPECT_EQ(row.value(s("company_id")).toString(), kCancelCo);
        EXPECT_EQ(row.value(s("batch_id")), log[0].value(s("batch_id")));
    }
    // Two logged rows lead to a single sync request, checked before the second cancellation below.
    EXPECT_EQ(sync_.requests, QStringList{kCancelCo});

    // A journal bill takes its TDS journal along too.
    const qint64 bill =
        books_->journal({.no = s("JB1"), .date = s("2025-06-03"), .partyBillNo = s("B7")});
    const qint64 billTds =
        books_->journal({.no = s("TDS/JB1"), .date = s("2025-06-03"), .tdsAgainstJournal = bill});
    EXPECT_TRUE(cancel("journal_master", "2025-06-03", bill, "JOURNAL"));
    EXPECT_EQ(cancelled("journal_master", billTds), 1);
}

TEST_F(Cancel, UnknownTableAndVanishedVoucherAreErrorsNotSuccess) {
    dialogs_.userConfirmed = true;
    // The name is rejected before the password is asked, and the ledgers table must survive it.
    EXPECT_FALSE(cancel("ledgers; DROP TABLE ledgers", "2025-06-02", 1, "SALE"));
    EXPECT_TRUE(dialogs_.asked.isEmpty());
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].startsWith(s("red:Something went wrong while cancelling: ")));
    EXPECT_TRUE(db_->tableExists(s("ledgers")));

    // Cleared so that the size check below counts only the messages of the second attempt, where
    // the table is valid but no row has id 999.
    dialogs_.messages.clear();
    EXPECT_FALSE(cancel("contra_voucher_master", "2025-06-02", 999, "CONTRA"));
    ASSERT_EQ(dialogs_.messages.size(), 1);
    EXPECT_TRUE(dialogs_.messages[0].startsWith(s("red:Something went wrong while cancelling: ")));
    EXPECT_EQ(logRows(), 0);
    EXPECT_TRUE(sync_.requests.isEmpty());
}

TEST_F(Cancel, AScreenGoneAtThePasswordEndsQuietly) {
    const qint64 pay = books_->payment({.type = s("PAYMENT"),
                                        .no = s("P1"),
                                        .date = s("2025-06-02"),
                                        .party = s("S"),
                                        .total = 10});
    dialogs_.ewayCancelled = true;
    // The screen closes at the e-way question. Although that question and the password would both
    // be answered yes, the flow stops there and asks nothing more.
    dialogs_.closeOnAsk = s("eway");
    dialogs_.userConfirmed = true;
    EXPECT_FALSE(cancel("payment_voucher_master", "2025-06-02", pay, "PAYMENT", true));
    EXPECT_EQ(dialogs_.asked, QStringList{s("eway")});
    EXPECT_EQ(cancelled("payment_voucher_master", pay), 0);
}

TEST_F(Cancel, CancelInfoAndNeighbours) {
    // ids 7, 8, 9 as in the table: 7 and 9 on 2025-04-01, 8 on 2025-04-02.
    db_->execute(s("INSERT INTO sqlite_sequence (name, seq) VALUES ('journal_master', 6)"));
    const qint64 j7 = books_->journal({.no = s("J7"), .date = s("2025-04-01")});
    const qint64 j8 = books_->journal({.no = s("J8"), .date = s("2025-04-02")});
    const qint64 j9 = books_->journal({.no = s("J9"), .date = s("2025-04-01")});
    ASSERT_EQ(j7, 7);
    ASSERT_EQ(j8, 8);
    ASSERT_EQ(j9, 9);
    const QString j = s("JOURNAL");
    const auto next = [&](std::optional<qint64> from, bool forward) {
        return VoucherNavHelper::neighbourId(*db_, kCancelCo, from, forward, j);
    };
    // Neighbours follow date, then id, giving 7, 9, 8. Without a starting id, going back lands on
    // the last voucher, 8, and going forward finds nothing, as does an unknown id.
    EXPECT_EQ(next(7, true), 9);
    EXPECT_EQ(next(9, true), 8);
    EXPECT_EQ(next(8, false), 9);
    EXPECT_EQ(next(std::nullopt, false), 8);
    EXPECT_EQ(next(std::nullopt, true), std::nullopt);
    EXPECT_EQ(next(8, true), std::nullopt);
    EXPECT_EQ(next(12345, true), std::nullopt);
    db_->execute(s("UPDATE journal_master SET is_cancelled = 1 WHERE id = 9"));
    // Cancelled vouchers are skipped, so the step from 7 now passes over 9 to 8.
    EXPECT_EQ(next(7, true), 8);

    const qint64 sale =
        books_->bill({.type = s("SALE"), .no = s("S1"), .date = s("2025-04-01"), .party = s("C")});
    books_->bill({.type = s("PURCHASE"), .no = s("P1"), .date = s("2025-04-02"), .party = s("S")});
    // Sales and purchases share invoice_master, so the type must filter too: the purchase a day
    // later is no neighbour of the sale.
    EXPECT_EQ(VoucherNavHelper::neighbourId(*db_, kCancelCo, sale, true, s("SALE")), std::nullopt);
    EXPECT_EQ(VoucherNavHelper::neighbourId(*db_, kCancelCo, std::nullopt, false, s("SALE")), sale);
    EXPECT_EQ(VoucherNavHelper::neighbourId(*db_, kCancelCo, std::nullopt, false, s("STOCK")),
              std::nullopt);

    // The number is padded with spaces to show that they do not keep a bill from being detected.
    db_->execute(s("UPDATE invoice_master SET eway_bill_no = ' 123456789012 ' WHERE id = ?"),
                 {sale});
    const auto info = VoucherNavHelper::cancelInfo(*db_, s("SALE"), sale);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->date, s("2025-04-01"));
    EXPECT_TRUE(info->hasEwayBill);
    EXPECT_FALSE(VoucherNavHelper::cancelInfo(*db_, j, 7)->hasEwayBill);
    // Journal 9 was cancelled above and 404 does not exist; both give an empty result, so callers
    // must test it before use.
    EXPECT_FALSE(VoucherNavHelper::cancelInfo(*db_, j, 9));
    EXPECT_FALSE(VoucherNavHelper::cancelInfo(*db_, j, 404));
    EXPECT_EQ(VoucherNavHelper::tableOf(s("CREDIT_NOTE")), s("invoice_master"));
    EXPECT_EQ(VoucherNavHelper::tableOf(s("RECEIPT")), s("payment_voucher_master"));
    EXPECT_EQ(VoucherNavHelper::tableOf(s("CONTRA")), s("contra_voucher_master"));
    EXPECT_EQ(VoucherNavHelper::tableOf(s("STOCK")), std::nullopt);
}
