// Restore, status, deletion and linking of a company's drive backup against a fake drive on
// 127.0.0.1, with the credential store and the launcher faked on their channels.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QUrlQuery>

#include <map>

#include "../db/db_test_env.h"
#include "drive_test_support.h"
#include "fakes/books_fixture.h"
#include "fakes/company_db.h"
#include "fakes/debug_capture.h"
#include "fakes/kept_totals_check.h"
#include "services/cloud/drive_backup_service.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/tax/returns/kept_totals_ahead.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kHere = u"OVCOMP001"_s;   // the company being restored on this computer
const QString kSource = u"OVCOMP002"_s; // the identifier the backup was made under
const QString kEmail = u"owner@example.in"_s;

// Each test starts with an empty database for kHere, a stored sign-in for kEmail, and a snapshot
// exported from a second database that holds the company under kSource. The drive holds no files
// until a test puts them there, mostly through putBackup().
class DriveBackupTest : public ::testing::Test {
  protected:
    // The drive is built on the server inside peers, so peers has to be declared before it. The
    // company is selected before the database is fetched, because db must be the database of
    // kHere.
    DriveBackupTest() : drive(peers.server) {
        DatabaseHelper::instance().selectCompany(kHere);
        db = DatabaseHelper::instance().database();
        peers.storeSignIn(kHere, kEmail);
        buildSource();
    }
    ~DriveBackupTest() override {
        // This body runs before any member is destroyed, so the peers and the drive still exist
        // while DriveSyncService is reset.
        db.reset();
        DriveSyncService::resetForTests();
    }

    // The company as it was on the other computer, under kSource.
    void buildSource() {
        // These rows are the material the later tests change: a bill with a freight charge, a
        // journal, one ledger in use and one with no entries, and one logged change. The export
        // comes last because it sees just the rows written before it.
        source = test::newCompanyDatabase();
        source->execute(u"INSERT INTO companies (id, name, google_account_email) VALUES (?, 'Shop', ?)"_s,
                        {kSource, kEmail});
        test::Books books(*source, kSource);
        books.ledger(u"USR_ACC_1"_s, u"Party"_s, u"GRP_SUNDRY_DEBTORS"_s, 100);
        // Neither the bill nor the journal uses this ledger, so a batch can delete it without
        // touching a voucher.
        books.ledger(u"USR_ACC_2"_s, u"Gone"_s, u"GRP_SUNDRY_DEBTORS"_s);
        test::BillSpec bill;
        bill.no = u"S/1"_s;
        bill.date = u"2026-04-10"_s;
        bill.party = u"USR_ACC_1"_s;
        bill.taxable = 100;
        bill.grand = 118;
        bill.charges = {{u"ACC_FREIGHT"_s, 25}};
        books.bill(bill);
        test::JournalSpec j;
        j.no = u"J/1"_s;
        j.date = u"2026-04-11"_s;
        // The two lines balance at 50 each. The journal's id is kept because batch entries that
        // delete it have to name it.
        j.lines = {{u"USR_ACC_1"_s, u"DEBIT"_s, 50}, {u"ACC_CASH"_s, u"CREDIT"_s, 50}};
        journalId = books.journal(j);
        // The row is written without a sync_status. After a restore it is expected back as SYNCED.
        source->execute(u"INSERT INTO sync_log (batch_id, table_name, record_id, operation, company_id, created_at) "
                        "VALUES ('b0', 'invoice_master', 1, 'INSERT', ?, '2026-04-10T10:00:00')"_s, {kSource});
        snapshot = CompanyDataExchange::exportCompany(*source, kSource);
    }
    // The manifest naming the snapshot and the batches, and the batch files themselves.
    void putBackup(const std::vector<Json>& batches, bool withCompanyId = true) {
        // Batches are listed in the order given, and that is the order the restore replays them
        // in. The snapshot is read at the time of this call, so a test that alters it must do so
        // first.
        Json manifest = Json::object();
        manifest["lastFullSnapshotFile"] = "full_snapshot_1700000000000.json";
        manifest["lastFullSnapshotAt"] = "2026-04-12T10:00:00.000";
        manifest["incrementalFiles"] = Json::array();
        for (std::size_t i = 0; i < batches.size(); ++i) {
            // The name is built from the position: i = 1 gives batch_1700000001001.json.
            // batchName() repeats this formula, so the two must change together.
            const std::string name = "batch_170000000" + std::to_string(1000 + i) + ".json";
            manifest["incrementalFiles"].push_back(name);
            drive.put(QString::fromStdString(name), batches[i]);
        }
        // The identifier is kSource while restore() asks for kHere, so a full restore has to carry
        // the rows from one identifier to the other.
        if (withCompanyId) manifest["companyId"] = kSource.toStdString();
        drive.put(u"sync_manifest.json"_s, manifest);
        drive.put(u"full_snapshot_1700000000000.json"_s, snapshot);
    }
    static QString batchName(int i) { return u"batch_170000000"_s + QString::number(1000 + i) + u".json"_s; }

    // A new service is made for each call, so a second restore in the same test depends on the
    // database, the sign-in and the drive, not on anything the first service object held.
    // waitFor() blocks until the coroutine has finished.
    RestoreResult restore() {
        DriveBackupService service;
        return QCoro::waitFor(service.restoreFromDrive(kHere, kEmail));
    }
    // Also used to read a single stored number such as opening_balance. A NULL reads as 0, and the
    // result is dereferenced unchecked, so the query must yield a value.
    int count(const QString& sql, const QVariantList& params = {}) {
        return db->scalar(sql, params)->toInt();
    }
    // A table name cannot be bound as a parameter, so it is joined into the text. The count covers
    // the whole table, whichever company a row belongs to.
    int rowsOf(const QString& table) { return count(u"SELECT COUNT(*) FROM "_s + table); }

    // Members are built in this order and destroyed in reverse, so the environment outlives the
    // database handles and the server outlives the drive that uses it.
    test::DbTestEnv env;
    test::DrivePeers peers;
    test::FakeDrive drive;
    std::shared_ptr<SqliteDatabase> db;
    std::shared_ptr<SqliteDatabase> source;
    Json snapshot;
    qint64 journalId = 0;
};

// ---- restore --------------------------------------------------------------------------------

TEST_F(DriveBackupTest, NothingToRestoreIsSkipped) {
    // No manifest, then a manifest without a snapshot.
    EXPECT_EQ(restore(), RestoreResult::skipped);
    drive.put(u"sync_manifest.json"_s, Json{{"lastFullSnapshotFile", nullptr}, {"incrementalFiles", Json::array()}});
    EXPECT_EQ(restore(), RestoreResult::skipped);
    EXPECT_EQ(rowsOf(u"companies"_s), 0);
    // A company that exists here is never overwritten, and the drive is not asked.
    putBackup({});
    // The backup put just above is complete, so this row alone is what makes the restore skip.
    db->execute(u"INSERT INTO companies (id, name) VALUES (?, 'Here')"_s, {kHere});
    // Earlier restores in this test may already have reached the server, so the count is compared
    // with its value here and not with zero.
    const std::size_t before = peers.server.requests().size();
    EXPECT_EQ(restore(), RestoreResult::skipped);
    EXPECT_EQ(peers.server.requests().size(), before);
}

// The batches are replayed over the snapshot: one bill plus one inserted gives 2, one journal less
// one deleted gives 0, and the ledgers end one fewer than in the snapshot.
TEST_F(DriveBackupTest, ASnapshotAndItsBatchesComeBackUnderThisComputersIdentifier) {
    // Copying an exported bill gives the new one every column the table needs. A new id and number
    // keep it apart from S/1.
    Json sale = snapshot["invoice_master"][0];
    sale["id"] = 900;
    sale["invoice_no"] = "S/2";
    Json line = Json::object();
    // The item line has no company_id of its own; it is tied to the company through invoice_id
    // 900, the bill inserted just before it in the same batch.
    line["id"] = 901;
    line["invoice_id"] = 900;
    line["item_name"] = "Milk";
    line["hsn_cd"] = "0401";
    line["uqc_code"] = "LTR";
    line["quantity"] = 2;
    line["rate"] = 100;
    line["gst_rate"] = 0;
    line["cgst_amount"] = 0;
    line["sgst_amount"] = 0;
    line["igst_amount"] = 0;
    Json ledger = snapshot["ledgers"][0];
    // The export may hold more ledgers than the two made here and its order is not relied on, so
    // the party is looked up by its code.
    for (auto& l : snapshot["ledgers"])
        if (l["account_code"] == "USR_ACC_1") ledger = l;
    ledger["opening_balance"] = 555;
    // A full and otherwise valid ledger row whose only faults are its company and its new code, so
    // if it turned up it would be because the company was not checked.
    Json foreign = ledger;
    foreign["company_id"] = "OVCOMP999";
    foreign["account_code"] = "USR_ACC_9";
    // Ledger entries are named by account code where the vouchers use a numeric id. The second
    // batch also holds an update without data and an insert for another company; neither may
    // change the books, and the restore still answers success.
    putBackup({
        test::batchFile({test::entry("invoice_master", "INSERT", kSource, sale, 900),
                   test::entry("invoice_item_entries", "INSERT", kSource, line, 901),
                   test::entry("ledgers", "UPDATE", kSource, ledger, nullptr, "USR_ACC_1")}),
        test::batchFile({test::entry("journal_master", "DELETE", kSource, nullptr, journalId),
                   test::entry("ledgers", "DELETE", kSource, nullptr, nullptr, "USR_ACC_2"),
                   test::entry("ledgers", "UPDATE", kSource, nullptr, nullptr, "USR_ACC_1"),
                   test::entry("ledgers", "INSERT", u"OVCOMP999"_s, foreign)}),
    });
    ASSERT_EQ(restore(), RestoreResult::success);

    EXPECT_EQ(count(u"SELECT COUNT(*) FROM companies WHERE id = ?"_s, {kHere}), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_master WHERE company_id = ?"_s, {kHere}), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_item_entries WHERE invoice_id = 900"_s), 1);
    // This is the freight charge of S/1 from the snapshot; the bill added by the batch brings
    // none.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_extra_charges"_s), 1);
    // The 555 comes from the first batch, and it must survive the later update of the same ledger
    // that carries no data.
    EXPECT_EQ(count(u"SELECT opening_balance FROM ledgers WHERE company_id = ? AND account_code = 'USR_ACC_1'"_s, {kHere}), 555);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ledgers WHERE account_code = 'USR_ACC_2'"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ledgers WHERE account_code = 'USR_ACC_9'"_s), 0);
    EXPECT_EQ(rowsOf(u"journal_master"_s), 0);
    // Not one row keeps the other computer's identifier.
    for (const QString& table : CompanyDataStore::_tablesWithCompanyId(*db))
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM "_s + table + u" WHERE company_id <> ?"_s, {kHere}), 0)
            << table.toStdString();
    // The one SYNCED row is the change logged in buildSource(). The zero below shows that neither
    // it nor the replayed writes are left waiting for upload.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM sync_log WHERE sync_status = 'SYNCED'"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM sync_log WHERE sync_status <> 'SYNCED'"_s), 0);
    // The same tables as the source, ledger for ledger.
    EXPECT_EQ(rowsOf(u"ledgers"_s), int(snapshot["ledgers"].size()) - 1);
}

// Three batches are listed and the middle one is missing. Batch 0 sets a balance, batch 1 would
// delete the journal, and batch 2 would delete the very ledger batch 0 changed, so each outcome
// can be told apart.
TEST_F(DriveBackupTest, AMissingBatchEndsTheListThere) {
    Json ledger = snapshot["ledgers"][0];
    ledger["opening_balance"] = 777;
    putBackup({test::batchFile({test::entry("ledgers", "UPDATE", kSource, ledger)}),
               test::batchFile({test::entry("journal_master", "DELETE", kSource, nullptr, journalId)}),
               test::batchFile({test::entry("ledgers", "DELETE", kSource, nullptr, nullptr, ledger["account_code"])})});
    // Only the file goes; the manifest still names it.
    drive.files.erase(batchName(1));
    // The capture has to exist before the restore runs, or the message would be missed.
    test::DebugCapture debug;
    EXPECT_EQ(restore(), RestoreResult::failed);
    EXPECT_TRUE(debug.contains(u"\"batch_1700000001001.json\" Drive par nahi mila — restore ABORT"_s));
    // The answer is failed, yet the snapshot and the batches before the gap stay in the database.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM companies WHERE id = ?"_s, {kHere}), 1);
    // A balance of 777 proves two things at once: batch 0 was applied, and batch 2, which deletes
    // this ledger, was not.
    EXPECT_EQ(count(u"SELECT opening_balance FROM ledgers WHERE account_code = ?"_s,
                    {QString::fromStdString(ledger["account_code"].get<std::string>())}), 777);
    EXPECT_EQ(rowsOf(u"journal_master"_s), 1);  // the later batches are not applied
}

TEST_F(DriveBackupTest, ADownloadCutShortWritesNothingAndTheNextRestoreSucceeds) {
    putBackup({test::batchFile({}), test::batchFile({})});
    // The last batch is the one cut short, and still not even the snapshot is written. A cut
    // download therefore differs from a missing file, which keeps what came before it.
    drive.files[batchName(1)].cut = true;
    EXPECT_EQ(restore(), RestoreResult::failed);
    EXPECT_EQ(rowsOf(u"companies"_s), 0);
    EXPECT_EQ(rowsOf(u"ledgers"_s), 0);
    drive.files[batchName(1)].cut = false;
    drive.files[batchName(0)].failuresLeft = 1;  // a busy drive is tried again
    EXPECT_EQ(restore(), RestoreResult::success);
    EXPECT_EQ(rowsOf(u"companies"_s), 1);

    // A company row left here would make the next restore skip. The ledgers are cleared so that
    // the zero count below means something.
    db->execute(u"DELETE FROM companies"_s);
    db->execute(u"DELETE FROM ledgers"_s);
    // The restore under this computer's identifier rewrote the backup on a snapshot of its own.
    const Json manifest = Json::parse(drive.bytesOf(u"sync_manifest.json"_s).toStdString());
    // The name is read back from the manifest because the successful restore replaced the snapshot
    // that putBackup() had named.
    const QString current = QString::fromStdString(manifest["lastFullSnapshotFile"].get<std::string>());
    // This must stop the test, since the subscript below would otherwise create an empty entry
    // under a name the drive does not hold.
    ASSERT_TRUE(drive.files.count(current));
    drive.files[current].cut = true;
    EXPECT_EQ(restore(), RestoreResult::failed);
    EXPECT_EQ(rowsOf(u"ledgers"_s), 0);
}

// Files nested 100,000 deep, as a broken or hostile drive may hold: refused in words like any
// file that does not decode, never followed down.
TEST_F(DriveBackupTest, FilesNestedTooDeepAreRefusedNotFollowed) {
    // The brackets match, so the text is well formed and depth is the only thing wrong with it. It
    // is put on the drive as raw bytes, so the test never builds the nested value itself.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    putBackup({test::batchFile({}), test::batchFile({})});
    // This replaces the second batch under the name the manifest already lists.
    drive.put(batchName(1), QByteArray::fromStdString(R"({"batches":[{"entries":[{"data":)" + deep + "}]}]}"));
    test::DebugCapture debug;
    EXPECT_EQ(restore(), RestoreResult::failed);
    EXPECT_TRUE(debug.contains(u"\"batch_1700000001001.json\" padha nahi gaya"_s));
    EXPECT_EQ(rowsOf(u"companies"_s), 1) << "the snapshot and the first batch are applied";

    // Without this the company restored above would make the second restore skip instead of
    // reading the snapshot.
    db->execute(u"DELETE FROM companies"_s);
    db->execute(u"DELETE FROM ledgers"_s);
    putBackup({});
    // Here the snapshot itself is unreadable, so nothing is applied and no company row appears,
    // unlike the bad batch above.
    drive.put(u"full_snapshot_1700000000000.json"_s,
              QByteArray::fromStdString(R"({"companies":[],"ledgers":)" + deep + "}"));
    EXPECT_EQ(restore(), RestoreResult::failed);
    EXPECT_TRUE(debug.contains(u"the snapshot does not decode"_s));
    EXPECT_EQ(rowsOf(u"companies"_s), 0);
}

TEST_F(DriveBackupTest, AManifestNameOutsideTheBackupsFormsIsNeverQueried) {
    putBackup({});
    Json manifest = Json::parse(drive.files[u"sync_manifest.json"_s].body.toStdString());
    // The name starts with batch_ and ends in .json, so a check of those two ends alone would
    // accept it. Its quotes would change the meaning of a drive search built around it.
    manifest["incrementalFiles"] = Json::array({"batch_1' or name contains 'x.json"});
    drive.put(u"sync_manifest.json"_s, manifest);
    EXPECT_EQ(restore(), RestoreResult::failed);
    EXPECT_EQ(drive.queriesNaming(u"contains"_s), 0);
    // The snapshot's own name is in order, but it is not searched for either: one bad name in the
    // manifest stops the restore before any file is asked for.
    EXPECT_EQ(drive.queriesNaming(u"full_snapshot"_s), 0);
    EXPECT_EQ(rowsOf(u"companies"_s), 0);
}

// Four things cannot be restored: a ledger of another company, a table that does not exist, a row
// with an unknown column, and a batch entry for an unknown table. The answer is failed, but the
// company's good rows are kept.
TEST_F(DriveBackupTest, RowsNotTheCompanysAreCountedAndTheRestoreIsIncomplete) {
    Json otherLedger = snapshot["ledgers"][0];
    otherLedger["company_id"] = "OVCOMP999";
    otherLedger["account_code"] = "USR_ACC_X";
    snapshot["ledgers"].push_back(otherLedger);
    // The row inside carries the company's own identifier, so the table name is the only ground
    // for refusing it.
    snapshot["evil; DROP TABLE ledgers"] = Json::array({Json{{"company_id", kSource.toStdString()}}});
    // Copied from one of the company's own ledgers, so the extra column is its only fault.
    Json badColumn = snapshot["ledgers"][0];
    badColumn["account_code"] = "USR_ACC_Y";
    badColumn["no_such_column"] = 1;
    snapshot["ledgers"].push_back(badColumn);
    putBackup({test::batchFile({test::entry("evil; DROP", "DELETE", kSource, nullptr, 1)})});
    EXPECT_EQ(restore(), RestoreResult::failed);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM companies WHERE id = ?"_s, {kHere}), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ledgers WHERE account_code IN ('USR_ACC_X', 'USR_ACC_Y')"_s), 0);
    // Shows both that the good ledgers came in and that the ledgers table is still there.
    EXPECT_GT(rowsOf(u"ledgers"_s), 0);
}

TEST_F(DriveBackupTest, TwoThousandVouchersComeBackRowForRow) {
    {
        // One transaction spares 2000 separate commits. The block ends before the export, so the
        // export reads committed rows.
        SqlTransaction txn(*source);
        test::Books books(*source, kSource, false);
        for (int i = 0; i < 2000; ++i) {
            test::BillSpec bill;
            bill.no = u"G/"_s + QString::number(i);
            bill.date = u"2026-05-01"_s;
            bill.party = u"USR_ACC_1"_s;
            // Amounts run from 100 to 2099, a different one for each bill, so rows swapped or
            // mixed up in the restore would show in the comparison.
            bill.taxable = 100 + i;
            bill.grand = 100 + i;
            bill.charges = {{u"ACC_FREIGHT"_s, 1.25}};
            books.bill(bill);
        }
        txn.commit();
    }
    // The snapshot made in the constructor does not have these bills, so it is exported again
    // before putBackup() reads it.
    snapshot = CompanyDataExchange::exportCompany(*source, kSource);
    putBackup({});
    test::DebugCapture debug;
    ASSERT_EQ(restore(), RestoreResult::success);
    EXPECT_FALSE(debug.contains(u"skipped"_s));
    Json restored = CompanyDataExchange::exportCompany(*db, kHere);
    Json expected = snapshot;
    // The log is left out on both sides because the restore marks its rows SYNCED, which the
    // source's are not.
    restored.erase("sync_log");
    expected.erase("sync_log");
    QString want = QString::fromStdString(expected.dump());
    // The identifier is the one difference allowed, so it is swapped in the text and the rest must
    // match character for character.
    want.replace(kSource, kHere);
    // 2000 bills and S/1 from buildSource(). The full texts are then compared inside EXPECT_TRUE,
    // so a mismatch does not print both of them.
    EXPECT_EQ(restored["invoice_master"].size(), 2001u);
    EXPECT_TRUE(QString::fromStdString(restored.dump()) == want);
}

// The restore writes the company's rows at once, which leaves every date of its books marked;
// made as the program makes it, the service derives them before it answers.
TEST_F(DriveBackupTest, TheKeptTotalsStandBuiltWhenTheRestoreAnswers) {
    putBackup({});
    // The function given to the constructor is called by the restore with the company's database.
    // The other tests build the service without one.
    DriveBackupService service([](SqliteDatabase& books, const QString& companyId) {
        KeptTotalsAhead::bringUpToDate(books, companyId);
    });
    ASSERT_EQ(QCoro::waitFor(service.restoreFromDrive(kHere, kEmail)), RestoreResult::success);
    // An empty text means no fault was found; otherwise the failure prints the fault.
    EXPECT_EQ(test::keptTotalsFault(*db, kHere, u"03ABCDE1234F1Z5"_s).toStdString(), "");
}

// ---- status ---------------------------------------------------------------------------------

TEST_F(DriveBackupTest, StatusIsLinkedOnlyForTheRecordedAccountsOwnSignIn) {
    db->execute(u"INSERT INTO companies (id, name) VALUES (?, 'Here')"_s, {kHere});
    // Neither row is given a sync_status, and both count as pending.
    db->execute(u"INSERT INTO sync_log (batch_id, table_name, operation, company_id, created_at) "
                "VALUES ('b', 'ledgers', 'UPDATE', ?, 'now'), ('b', 'ledgers', 'UPDATE', ?, 'now')"_s,
                {kHere, kHere});
    DriveBackupService service;
    // Each call asks the same service again, so a change to the company row or the credential
    // store must show at once and not be hidden by an earlier answer.
    const auto status = [&] { return QCoro::waitFor(service.getStatus(kHere)); };
    EXPECT_FALSE(status().linked);  // no address
    EXPECT_EQ(status().pending, 2);
    db->execute(u"UPDATE companies SET google_account_email = ?"_s, {kEmail});
    EXPECT_TRUE(status().linked);
    // A sign-in is still stored for the company, but its address is not the one recorded in the
    // company row.
    peers.storeSignIn(kHere, u"someone.else@example.in"_s);
    EXPECT_FALSE(status().linked);
    EXPECT_EQ(status().pending, 2);
    peers.store.clear();
    EXPECT_FALSE(status().linked);
    // Every answer so far came from the database and the credential store alone.
    EXPECT_TRUE(peers.server.requests().empty());
    // With the tables gone, the status must still answer, as not linked with nothing pending. This
    // comes last because the earlier checks need both tables.
    db->execute(u"DROP TABLE sync_log"_s);
    db->execute(u"DROP TABLE companies"_s);
    EXPECT_FALSE(status().linked);
    EXPECT_EQ(status().pending, 0);
}

// ---- deletion -------------------------------------------------------------------------------

TEST_F(DriveBackupTest, DeletionRemovesOnlyTheBackupsFilesAndTheSignIn) {
    DriveBackupService service;
    const auto remove = [&] { return QCoro::waitFor(service.deleteCompanyBackup(kHere)); };
    // An address made of blanks counts as no address, so the drive is not contacted.
    db->execute(u"INSERT INTO companies (id, name, google_account_email) VALUES (?, 'Here', '  ')"_s, {kHere});
    EXPECT_EQ(remove(), DriveDeleteResult::notLinked);
    EXPECT_TRUE(peers.server.requests().empty());

    db->execute(u"UPDATE companies SET google_account_email = ?"_s, {kEmail});
    // The account matches, but the manifest names another company, so not even the batch file may
    // be deleted.
    drive.put(u"sync_manifest.json"_s, Json{{"companyId", "OVCOMP777"}});
    drive.put(u"batch_1.json"_s, Json::object());
    EXPECT_EQ(remove(), DriveDeleteResult::shared);
    EXPECT_TRUE(drive.deleted.isEmpty());

    drive.put(u"sync_manifest.json"_s, Json{{"companyId", kHere.toStdString()}});
    for (const char* name : {"batch_2.json", "batch_3.json", "full_snapshot_4.json", "notes.txt"})
        drive.put(QString::fromLatin1(name), Json::object());
    // Enough failed listings for the call to give up. Nothing has been deleted by then, and the
    // sign-in is kept, so the deletion can be tried again, as it is below.
    drive.listFailures = 3;
    EXPECT_EQ(remove(), DriveDeleteResult::failed);
    EXPECT_TRUE(drive.deleted.isEmpty());
    EXPECT_FALSE(peers.store.empty());

    // A sync still waiting would write a backup again after the deletion, so deleting must also
    // cancel it.
    service.scheduleSync(kHere);
    EXPECT_EQ(remove(), DriveDeleteResult::deleted);
    EXPECT_EQ(drive.files.size(), 1u);
    EXPECT_EQ(drive.files.begin()->first, u"notes.txt"_s);
    // The five are the manifest, three batches and the snapshot. With notes.txt there are six
    // files to list, two to a page.
    EXPECT_EQ(drive.deleted.size(), 5);  // three pages of two
    EXPECT_TRUE(peers.store.empty());
    EXPECT_FALSE(service.isSyncPending(kHere));
}

TEST_F(DriveBackupTest, AnotherCompanyFolderWithTheSameAccountSharesTheBackup) {
    db->execute(u"INSERT INTO companies (id, name, google_account_email) VALUES (?, 'Here', ?)"_s, {kHere, kEmail});
    auto body = [](CompanyLease& lease) -> QCoro::Task<void> {
        // The lease gives the database of OVCOMP003, which is separate from db, so the service has
        // to look beyond the company it was asked about to find this row.
        lease.database()->execute(u"INSERT INTO companies (id, name, google_account_email) VALUES ('OVCOMP003', 'There', ?)"_s,
                                  {kEmail});
        co_return;
    };
    QCoro::waitFor(DatabaseHelper::instance().runWithCompany(u"OVCOMP003"_s, body));
    drive.put(u"batch_1.json"_s, Json::object());
    DriveBackupService service;
    EXPECT_EQ(QCoro::waitFor(service.deleteCompanyBackup(kHere)), DriveDeleteResult::shared);
    // The shared account is found on this computer, before the drive is asked, and the sign-in
    // stays because the other company uses the same account.
    EXPECT_TRUE(peers.server.requests().empty());
    EXPECT_FALSE(peers.store.empty());
}

// ---- linking --------------------------------------------------------------------------------

TEST_F(DriveBackupTest, LinkingRecordsTheAddressUnloggedAndRefusesAnotherCompanysBackup) {
    DriveBackupService service;
    peers.signsIn();
    // The fixture stored a sign-in for this company; with it gone, the address returned has to
    // come from the new one.
    peers.store.clear();
    // A company not saved yet: the sign-in is kept, no row is made.
    test::HttpResponse token;
    token.body = test::DrivePeers::tokenAnswer(kEmail);
    // Anything other than the token request gets an empty file list, so the account looks as if it
    // holds no backup. The handler uses token by reference, so token must outlive it.
    peers.server.setHandler([&](const test::HttpRequest& r) {
        if (r.path == "/token") return token;
        test::HttpResponse none;
        none.body = R"({"files":[]})";
        return none;
    });
    EXPECT_EQ(QCoro::waitFor(service.linkAccountForCompany(kHere)), std::optional<QString>(kEmail));
    EXPECT_EQ(rowsOf(u"companies"_s), 0);

    db->execute(u"INSERT INTO companies (id, name) VALUES (?, 'Here')"_s, {kHere});
    EXPECT_EQ(QCoro::waitFor(service.linkAccountForCompany(kHere)), std::optional<QString>(kEmail));
    EXPECT_EQ(db->scalar(u"SELECT google_account_email FROM companies"_s)->toString(), kEmail);
    // Recording the address must not appear in the log, where it would count as a change waiting
    // for upload.
    EXPECT_EQ(rowsOf(u"sync_log"_s), 0);

    // The account's backup is another company's: nothing is written, the reason is given.
    db->execute(u"UPDATE companies SET google_account_email = NULL"_s);
    test::FakeDrive other(peers.server);
    other.put(u"sync_manifest.json"_s, Json{{"companyId", "OVCOMP777"}});
    peers.server.setHandler([&, inner = std::function<test::HttpResponse(const test::HttpRequest&)>()](const test::HttpRequest& r) mutable {
        if (r.path == "/token") return token;
        test::HttpResponse out;
        const QUrlQuery q(QUrl(QString::fromLatin1(r.path)));
        // A request with a q parameter is a file search and gets the manifest's entry; any other
        // is answered with the manifest's content, which names OVCOMP777.
        if (q.hasQueryItem(u"q"_s)) {
            out.body = R"({"files":[{"id":"m1","name":"sync_manifest.json"}]})";
        } else {
            out.body = R"({"companyId":"OVCOMP777"})";
        }
        return out;
    });
    EXPECT_EQ(QCoro::waitFor(service.linkAccountForCompany(kHere)), std::nullopt);
    EXPECT_TRUE(service.lastLinkError().contains(u"OVCOMP777"_s)) << service.lastLinkError().toStdString();
    EXPECT_TRUE(db->scalar(u"SELECT google_account_email FROM companies"_s)->isNull());

    // A sign-in that fails: its reason, the address unchanged.
    peers.browserOpens = false;
    EXPECT_EQ(QCoro::waitFor(service.linkAccountForCompany(kHere)), std::nullopt);
    // The new reason replaces the one about OVCOMP777 left by the previous attempt.
    EXPECT_EQ(service.lastLinkError(), u"Browser nahi khul saka"_s);
}

}  // namespace
