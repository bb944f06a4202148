#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

#include "company_test_env.h"
#include "services/helpers/helper_process.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;
using test::CompanyTestEnv;

namespace {

const QString kA = u"OVCOMP001"_s;
const QString kB = u"OVCOMP002"_s;
const QString kMarker = u"desktop_company_folders_v1"_s;
const QString kSplitError = u"CompanyDataStore.splitLegacyDatabaseIfNeeded error: "_s;

QString legacyPath() {
    return DatabaseHelper::instance().legacyDesktopDatabasePath();
}

// One company's rows in every kind of table, child lines included.
void addCompany(SqliteDatabase& db, const QString& id) {
    db.execute(u"INSERT INTO companies (id, name) VALUES (?, ?)"_s,
               {id, QString(id + u" Traders"_s)});
    db.execute(
        u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code) "
        "VALUES (?, 'PARTY', 'Party', 'Party', 'GRP_SUNDRY_DEBTORS')"_s,
        {id});
    db.execute(
        u"INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
        "account_code, company_state_code, customer_state_code, supply_type, "
        "taxable_amount, cgst_total, sgst_total, igst_total, grand_total) "
        "VALUES (?, 'SALE', '1', '2024-04-01', 'PARTY', '03', '03', 'B2C-Small', "
        "100, 9, 9, 0, 118)"_s,
        {id});
    const qint64 invoice = db.lastInsertRowId();
    db.execute(
        u"INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, uqc_code, "
        "quantity, rate, gst_rate, cgst_amount, sgst_amount, igst_amount) "
        "VALUES (?, 'Item', '1001', 'NOS', 1, 100, 18, 9, 9, 0)"_s,
        {invoice});
    db.execute(
        u"INSERT INTO invoice_extra_charges (invoice_id, account_code, amount) "
        "VALUES (?, 'ACC_FREIGHT_OUTWARD', 5)"_s,
        {invoice});
    db.execute(
        u"INSERT INTO journal_master (company_id, voucher_no, voucher_date) "
        "VALUES (?, ?, '2024-04-01')"_s,
        {id, QString(u"J-"_s + id)});
    db.execute(
        u"INSERT INTO journal_entries (journal_id, account_code, entry_type, amount) "
        "VALUES (?, 'PARTY', 'DEBIT', 10)"_s,
        {db.lastInsertRowId()});
    db.execute(
        u"INSERT INTO payment_voucher_master (company_id, voucher_type, voucher_no, "
        "voucher_date, account_code, bank_cash_account_code, total_amount) "
        "VALUES (?, 'RECEIPT', '1', '2024-04-02', 'PARTY', 'ACC_CASH', 118)"_s,
        {id});
    const qint64 payment = db.lastInsertRowId();
    db.execute(
        u"INSERT INTO payment_clearance_entries (payment_voucher_id, clearance_type, "
        "against_invoice_id, amount_cleared) VALUES (?, 'AGAINST_BILL', ?, 118)"_s,
        {payment, invoice});
    db.execute(
        u"INSERT INTO payment_voucher_extra_lines (payment_voucher_id, account_code, amount) "
        "VALUES (?, 'ACC_BANK_CHARGES', 1)"_s,
        {payment});
    db.execute(
        u"INSERT INTO sync_log (batch_id, table_name, record_key, operation, company_id, "
        "created_at) VALUES ('b', 'ledgers', 'PARTY', 'INSERT', ?, '2024-04-01T00:00:00')"_s,
        {id});
    db.execute(u"INSERT INTO legacy_notes (company_id, note) VALUES (?, 'own')"_s, {id});
}

// The single database of older versions, holding `ids`.
void makeLegacy(const QStringList& ids) {
    auto db = DatabaseHelper::instance().openDatabase(legacyPath());
    db->execute(u"CREATE TABLE legacy_notes (company_id TEXT, note TEXT)"_s);
    db->execute(u"INSERT INTO legacy_notes (company_id, note) VALUES (NULL, 'shared')"_s);
    for (const QString& id : ids) addCompany(*db, id);
    db->close();
}

qint64 count(SqliteDatabase& db, const QString& sql) {
    return db.scalar(sql)->toLongLong();
}

// A split copy holds its own company's rows (and those without a company), and no line whose
// voucher went.
void expectOnlyOwnRows(CompanyTestEnv& env, const QString& id) {
    SCOPED_TRACE(id.toStdString());
    auto db = env.open(id);
    EXPECT_EQ(db->scalar(u"SELECT group_concat(id) FROM companies"_s)->toString(), id);
    for (const QString& table : CompanyDataStore::_tablesWithCompanyId(*db))
        EXPECT_EQ(
            count(*db, u"SELECT count(*) FROM "_s + quoteIdentifier(table) +
                           u" WHERE company_id IS NOT NULL AND company_id != '"_s + id + u"'"_s),
            0)
            << table.toStdString();
    EXPECT_EQ(count(*db, u"SELECT count(*) FROM ledgers"_s), 1);
    EXPECT_EQ(count(*db, u"SELECT count(*) FROM sync_log"_s), 1);
    EXPECT_EQ(count(*db, u"SELECT count(*) FROM legacy_notes"_s), 2);
    for (const char* child : {"invoice_item_entries", "invoice_extra_charges", "journal_entries",
                              "payment_clearance_entries", "payment_voucher_extra_lines"})
        EXPECT_EQ(count(*db, u"SELECT count(*) FROM "_s + QString::fromLatin1(child)), 1) << child;
    EXPECT_EQ(db->userVersion(), 40);
}

bool split() {
    QCoro::waitFor(CompanyDataStore::splitLegacyDatabaseIfNeeded());
    return PreferenceStore::instance().getBool(kMarker) == true;
}

}  // namespace

TEST(LegacySplit, TwoCompaniesSplitIntoTheirOwnFoldersAndAFailureLeavesNone) {
    CompanyTestEnv env;
    makeLegacy({kA, kB});
    env.prefs().setString(kA + u"_name"_s, u"A Traders"_s);

    // A failure in the middle of B's copy: nothing is left, and the marker stays unset.
    CompanyDataStore::setSplitCopyHookForTests([](SqliteDatabase& copy, const QString& id) {
        if (id != u"OVCOMP002"_s) return;
        copy.setFailureHook([](const QString& sql) {
            return sql.contains(u"\"ledgers\""_s) ? u"disk full"_s : QString();
        });
    });
    {
        test::DebugCapture debug;
        EXPECT_FALSE(split());
        EXPECT_TRUE(debug.has(kSplitError + u"disk full"_s));
    }
    EXPECT_TRUE(CompanyDataStore::folderIds().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(CompanyDataStore::folderPath(kA)));
    EXPECT_FALSE(QFileInfo::exists(CompanyDataStore::folderPath(kB)));

    // The next start splits both.
    CompanyDataStore::setSplitCopyHookForTests({});
    EXPECT_TRUE(split());
    EXPECT_EQ(CompanyDataStore::folderIds(), (QStringList{kA, kB}));
    expectOnlyOwnRows(env, kA);
    expectOnlyOwnRows(env, kB);
    EXPECT_EQ(env.settings(kA)["prefs"].dump(), R"({"name":"A Traders"})");
    EXPECT_FALSE(QFileInfo::exists(env.file(kB, u"settings.json"_s)));
    for (const QString& id : {kA, kB})
        EXPECT_FALSE(QFileInfo::exists(env.file(id, u".split_unfinished"_s)));
    // The legacy file keeps everything.
    SqliteDatabase legacy(legacyPath());
    EXPECT_EQ(count(legacy, u"SELECT count(*) FROM companies"_s), 2);
    EXPECT_EQ(count(legacy, u"SELECT count(*) FROM invoice_item_entries"_s), 2);
}

TEST(LegacySplit, WhenNothingIsToBeSplit) {
    {  // marker set: nothing is read
        CompanyTestEnv env;
        makeLegacy({kA});
        env.prefs().setBool(kMarker, true);
        EXPECT_TRUE(split());
        EXPECT_TRUE(CompanyDataStore::folderIds().isEmpty());
    }
    {  // a company folder exists: the legacy file is ignored
        CompanyTestEnv env;
        makeLegacy({kA});
        env.makeCompany(kB, kB);
        EXPECT_TRUE(split());
        EXPECT_EQ(CompanyDataStore::folderIds(), QStringList{kB});
    }
    {  // no legacy file, or one without companies
        CompanyTestEnv env;
        EXPECT_TRUE(split());
    }
    {
        CompanyTestEnv env;
        makeLegacy({});
        EXPECT_TRUE(split());
        EXPECT_TRUE(CompanyDataStore::folderIds().isEmpty());
    }
    {  // no companies table: the error is printed at every start
        CompanyTestEnv env;
        SqliteDatabase(legacyPath()).execute(u"CREATE TABLE other (x)"_s);
        test::DebugCapture debug;
        EXPECT_FALSE(split());
        EXPECT_TRUE(debug.has(kSplitError));
        EXPECT_FALSE(split());
    }
}

// A split that died half-way (the window was killed) left a marked folder: the next start
// removes it instead of taking it for a finished split.
TEST(LegacySplit, FolderOfAnUnfinishedSplitIsRedone) {
    CompanyTestEnv env;
    makeLegacy({kA, kB});
    QFile::copy(legacyPath(), CompanyDataStore::dbPath(kA));
    CompanyTestEnv::write(env.file(kA, u".split_unfinished"_s), QByteArray());

    EXPECT_TRUE(split());
    EXPECT_EQ(CompanyDataStore::folderIds(), (QStringList{kA, kB}));
    expectOnlyOwnRows(env, kA);
}

// Identifiers become folder and lock-file names: one that cannot is skipped and named, and the
// split stays unmarked.
TEST(LegacySplit, IdentifierThatCannotNameAFolderIsSkipped) {
    CompanyTestEnv env;
    const QString up = u"../outside"_s;
    makeLegacy({kA, up, u"con"_s, u"ovcomp001"_s, QString(65, u'x')});
    test::DebugCapture debug;
    EXPECT_FALSE(split());
    EXPECT_EQ(CompanyDataStore::folderIds(), QStringList{kA});
    EXPECT_FALSE(QFileInfo::exists(env.file(kA, u".split_unfinished"_s)));
    EXPECT_FALSE(QFileInfo::exists(QDir(CompanyDataStore::root()).filePath(u"../outside"_s)));
    for (const QString& id : {up, u"con"_s, u"ovcomp001"_s})
        EXPECT_TRUE(debug.has(kSplitError + u"Company \""_s + id + u"\" was not split"_s))
            << id.toStdString();
    EXPECT_EQ(debug.lines().size(), 4);

    for (const char* good : {"OVCOMP001", "a-b_C9"})
        EXPECT_EQ(CompanyDataStore::_checkLegacyId(QString::fromLatin1(good)), std::nullopt);
    for (const char* bad : {"", "NUL", "Lpt9", "COM1", "a.b", "a b", "ä"})
        EXPECT_NE(CompanyDataStore::_checkLegacyId(QString::fromUtf8(bad)), std::nullopt) << bad;
}

// A second window starting meanwhile waits for the first one's split and then finds it done.
TEST(LegacySplit, TwoWindowsDoNotSplitAtOnce) {
    CompanyTestEnv env;
    makeLegacy({kA});
    test::HelperProcess other({u"split-hold"_s});
    ASSERT_EQ(other.readLine(), u"locked"_s);
    QTimer::singleShot(300, [&other]() { other.write("go\n"); });
    EXPECT_TRUE(split());
    EXPECT_TRUE(CompanyDataStore::folderIds().isEmpty());
}

TEST(IdentityRepair, RewritesTheFirstRowsIdentifierEverywhere) {
    CompanyTestEnv env;
    env.makeCompany(kB, kA);
    {
        auto db = env.open(kB);
        db->execute(u"INSERT INTO companies (id, name) VALUES ('OVCOMP009', 'Other')"_s);
        for (const char* owner : {"OVCOMP001", "OVCOMP009"}) {
            db->execute(
                u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                "group_code) VALUES (?, 'X', 'X', 'X', 'G')"_s,
                {QString::fromLatin1(owner)});
            db->execute(
                u"INSERT INTO sync_log (batch_id, table_name, operation, company_id, "
                "created_at) VALUES ('b', 'ledgers', 'INSERT', ?, 'now')"_s,
                {QString::fromLatin1(owner)});
        }
    }
    EXPECT_TRUE(QCoro::waitFor(CompanyDataStore::_ensureIdentity(kB)));
    auto db = env.open(kB);
    EXPECT_EQ(db->scalar(u"SELECT group_concat(id) FROM (SELECT id FROM companies ORDER BY id)"_s)
                  ->toString(),
              u"OVCOMP002,OVCOMP009"_s);
    for (const char* table : {"ledgers", "sync_log"})
        EXPECT_EQ(db->scalar(u"SELECT group_concat(company_id) FROM (SELECT company_id FROM "_s +
                             QString::fromLatin1(table) + u" ORDER BY company_id)"_s)
                      ->toString(),
                  u"OVCOMP002,OVCOMP009"_s)
            << table;
    db->close();

    // A database that already holds the folder's identifier is left alone, and one without a
    // company row answers false.
    EXPECT_TRUE(QCoro::waitFor(CompanyDataStore::_ensureIdentity(kB)));
    env.makeCompany(kA);
    EXPECT_FALSE(QCoro::waitFor(CompanyDataStore::_ensureIdentity(kA)));
    EXPECT_FALSE(DatabaseHelper::instance().isCompanyOpen(kA));
}

// A company the split left behind is named at every start, also once the marker is set, and
// split once it can be: its identifier names a folder and no folder of it exists. A company
// with a folder is never split over.
TEST(LegacySplit, ASkippedCompanyIsNamedAtEveryStartAndSplitOnceItCanBe) {
    CompanyTestEnv env;
    const QString twin = u"ovcomp001"_s;  // OVCOMP001 in other letter case
    const QString bad = u"../outside"_s;
    makeLegacy({kA, twin, bad, kB});
    // B already has a folder of its own books; its identifier is recorded as skipped.
    {
        auto own = env.open(kB);
        own->execute(u"CREATE TABLE own_books (x INTEGER)"_s);
    }
    ASSERT_EQ(CompanyDataStore::folderIds(), QStringList{kB});
    EXPECT_TRUE(split());  // a folder exists: nothing is split
    env.prefs().setStringList(u"desktop_company_split_skipped"_s, {twin, bad, kB});

    auto named = [](const test::DebugCapture& debug, const QString& id) {
        return debug.has(kSplitError + u"Company \""_s + id + u"\" was not split"_s);
    };
    for (int start = 0; start < 2; ++start) {
        test::DebugCapture debug;
        EXPECT_TRUE(split());
        // The twin has no folder and nothing of its name: it is split at the first start.
        EXPECT_EQ(named(debug, twin), false) << start;
        EXPECT_TRUE(named(debug, bad)) << start;
        EXPECT_TRUE(named(debug, kB)) << start;
        EXPECT_EQ(debug.lines().size(), 2) << start;
    }
    QStringList folders = CompanyDataStore::folderIds();
    folders.sort();
    EXPECT_EQ(folders, (QStringList{kB, twin}));
    expectOnlyOwnRows(env, twin);
    EXPECT_FALSE(QFileInfo::exists(env.file(twin, u".split_unfinished"_s)));
    EXPECT_TRUE(env.open(kB)->tableExists(u"own_books"_s));
    EXPECT_EQ(env.prefs().getStringList(u"desktop_company_split_skipped"_s),
              (QStringList{bad, kB}));

    // The user deletes the twin: it was split, so it is not split again.
    QDir(CompanyDataStore::folderPath(twin)).removeRecursively();
    EXPECT_TRUE(split());
    EXPECT_EQ(CompanyDataStore::folderIds(), QStringList{kB});
}

// The first split records what it skipped, and the next start, which finds the folders made and
// sets the marker, still names them.
TEST(LegacySplit, SkippedCompaniesAreRecordedAndNamedAfterTheMarkerIsSet) {
    CompanyTestEnv env;
    makeLegacy({kA, u"con"_s});
    EXPECT_FALSE(split());
    EXPECT_EQ(env.prefs().getStringList(u"desktop_company_split_skipped"_s), QStringList{u"con"_s});
    for (int start = 0; start < 2; ++start) {
        test::DebugCapture debug;
        EXPECT_TRUE(split());
        EXPECT_TRUE(debug.has(kSplitError + u"Company \"con\" was not split"_s)) << start;
    }
    EXPECT_EQ(CompanyDataStore::folderIds(), QStringList{kA});
}

// The legacy file is copied as it lies on disk: saves still in its -wal must reach the copies,
// and while another connection keeps them from being written into the file the split waits for
// a later start rather than copying books without them.
TEST(LegacySplit, SavesStillInTheLegacyLogReachTheCopiesAndABusyLogStopsTheSplit) {
    CompanyTestEnv env;
    makeLegacy({kA});
    SqliteDatabase writer(legacyPath());
    writer.executeScript(u"PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0"_s);
    writer.execute(
        u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code) "
        "VALUES (?, 'LATE', 'Late', 'Late', 'GRP_SUNDRY_DEBTORS')"_s,
        {kA});
    ASSERT_TRUE(QFileInfo(legacyPath() + u"-wal"_s).size() > 0);
    {
        SqliteDatabase reader(legacyPath());
        SqlTransaction read(reader);
        reader.scalar(u"SELECT count(*) FROM ledgers"_s);
        test::DebugCapture debug;
        EXPECT_FALSE(split());
        EXPECT_TRUE(debug.has(kSplitError + u"The legacy database is in use elsewhere"_s));
        EXPECT_TRUE(CompanyDataStore::folderIds().isEmpty());
    }
    EXPECT_TRUE(split());
    auto db = env.open(kA);
    EXPECT_EQ(count(*db, u"SELECT count(*) FROM ledgers WHERE account_code = 'LATE'"_s), 1);
}

// The same for a company an earlier split left in the legacy file and that is split at a later
// start: no copy while the log cannot be written into the file, and the saves in it reach the
// copy once it can.
TEST(LegacySplit, ASkippedCompanyIsNotCopiedWithoutTheSavesStillInTheLegacyLog) {
    CompanyTestEnv env;
    makeLegacy({kA, kB});
    env.open(kA)->execute(u"CREATE TABLE own_books (x INTEGER)"_s);
    env.prefs().setStringList(u"desktop_company_split_skipped"_s, {kB});
    SqliteDatabase writer(legacyPath());
    writer.executeScript(u"PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0"_s);
    writer.execute(
        u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code) "
        "VALUES (?, 'LATE', 'Late', 'Late', 'GRP_SUNDRY_DEBTORS')"_s,
        {kB});
    ASSERT_TRUE(QFileInfo(legacyPath() + u"-wal"_s).size() > 0);
    {
        SqliteDatabase reader(legacyPath());
        SqlTransaction read(reader);
        reader.scalar(u"SELECT count(*) FROM ledgers"_s);
        test::DebugCapture debug;
        EXPECT_TRUE(split());
        EXPECT_TRUE(debug.has(kSplitError + u"The legacy database is in use elsewhere"_s));
        EXPECT_EQ(CompanyDataStore::folderIds(), QStringList{kA});
        EXPECT_EQ(env.prefs().getStringList(u"desktop_company_split_skipped"_s), QStringList{kB});
    }
    EXPECT_TRUE(split());
    QStringList folders = CompanyDataStore::folderIds();
    folders.sort();
    EXPECT_EQ(folders, (QStringList{kA, kB}));
    auto db = env.open(kB);
    EXPECT_EQ(count(*db, u"SELECT count(*) FROM ledgers WHERE account_code = 'LATE'"_s), 1);
    EXPECT_TRUE(env.open(kA)->tableExists(u"own_books"_s));
}
