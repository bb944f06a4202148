// The spreadsheet import of masters: sheets recognised by their headings, rows matched against a
// seeded company, and the reviewed rows written all or nothing with one sync batch.
#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include "fakes/company_db.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/accounts/default_accounts_data.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/master_import/master_importer.h"
#include "utils/clock.h"
#include "utils/files/sheet_file.h"

using namespace orvanta;

namespace {

using orvanta::test::kCo;
// Milliseconds since the epoch, used as the fixed clock. New ledger codes are built from it, which
// lets the run test predict them exactly.
constexpr qint64 kNow = 1714608000000;

// The two overloads let r() take literals and ready strings in one row. Literals are read as
// UTF-8, which the Hindi names need.
QString q(const char* c) {
    return QString::fromUtf8(c);
}
QString q(const QString& c) {
    return c;
}
// Builds one sheet row, one cell per argument; r() with no arguments gives an empty row.
template <typename... T>
QStringList r(const T&... cells) {
    return QStringList{q(cells)...};
}

SheetTable sheet(const char* name, std::vector<QStringList> rows) {
    return SheetTable{q(name), std::move(rows)};
}

// A company with known masters to match against, under a fixed clock. The environment is declared
// before the database, so it is set up first and torn down last.
class MasterBooks {
  public:
    test::DbTestEnv env;
    std::shared_ptr<SqliteDatabase> db = test::newCompanyDatabase();
    // Two units are enough to test matching by code and by name: "Pcs." and "Pieces" both lead to
    // PCS, "quintal" to QTL.
    UnitTable units = MasterImporter::parseUnits(q("code,name\nPCS,Pieces\nQTL,Quintal\n"));

    MasterBooks() {
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(kNow));
        DefaultAccountsData::seedCompany(*db, kCo);
        // A user group directly under fixed assets. A ledger placed in it must be blocked although
        // the group itself exists.
        db->execute(
            q("INSERT INTO account_groups (company_id, group_code, name_en, name_hi, nature, "
              "under_group_code, is_system) VALUES (?, 'USR_GRP_1', 'Plant & Machinery', "
              "'Plant & Machinery', 'asset', 'GRP_FIXED_ASSETS', 'N')"),
            {kCo});
        // The city is blank and the email filled, so one import row can show that blanks are
        // filled and existing values kept. The opening of 500 must also survive.
        db->execute(
            q("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
              "is_system, is_gst_ledger, opening_balance, city, email) VALUES (?, "
              "'USR_ACC_1', 'Alpha Traders', 'Alpha Traders', 'GRP_SUNDRY_DEBTORS', 'N', 0, "
              "500, '', 'alpha@example.com')"),
            {kCo});
        db->execute(
            q("INSERT INTO items (company_id, item_name, unit) VALUES (?, 'Old Rice', 'KG')"),
            {kCo});
    }
    // The fixed clock is shared state, so it is released here or later tests would go on seeing
    // the same time.
    ~MasterBooks() { Clock::reset(); }

    // Parses and plans in one step. Planning reads the database as it stands at the call, so rows
    // a test adds beforehand count as existing.
    MasterImportPlan plan(const std::vector<SheetTable>& sheets, bool gst = true) {
        return MasterImporter::buildPlan(*db, kCo, MasterImporter::parse(sheets), gst, units);
    }
    // Meant for COUNT queries, which return one row even when nothing matches; the result is
    // dereferenced without a check.
    qint64 count(const char* sql) { return db->scalar(q(sql))->toLongLong(); }
};

}  // namespace

TEST(MasterImporterParse, SheetsAreKnownByTheirHeadings) {
    // Headings decide, not sheet names. A group column makes a sheet of accounts, even beside an
    // HSN column as in "Both". "Name" with a unit, or "Item Name" alone, makes items, and "Name"
    // alone makes neither. An empty row may stand above the headings, and a row with a blank name
    // is dropped.
    const std::vector<SheetTable> sheets = {
        sheet("Read me", {r("How to fill this workbook"), r("Name of each party")}),
        sheet("Anything", {r(), r("Party Name", "Under Group", "Op Bal", "Dr/Cr"),
                           r("Ravi", "Sundry Debtors", "1,250.50", "Cr"), r("", "No name", "1")}),
        sheet("Units only", {r("Name", "Unit"), r("Bolt", "pcs")}),
        sheet("Names only", {r("Name"), r("Nobody")}),
        sheet("Items", {r("Item Name"), r("Nut")}),
        sheet("Both", {r(s("Name (नाम)"), "Group", "HSN", "Mobile", "Phone"),
                       r("Shree", "Sundry Creditors", "1234", "98", "99")}),
    };
    const MasterFile file = MasterImporter::parse(sheets);
    ASSERT_EQ(file.accounts.size(), 2u);
    EXPECT_EQ(file.accounts[0].name, q("Ravi"));
    // Credit openings are held as negative amounts and the thousands comma is ignored, so
    // "1,250.50" with "Cr" becomes -1250.5.
    EXPECT_DOUBLE_EQ(file.accounts[0].opening, -1250.5);
    EXPECT_EQ(file.accounts[1].name, q("Shree"));
    EXPECT_EQ(file.accounts[1].mobile, q("98"));  // the leftmost column of the field
    ASSERT_EQ(file.items.size(), 2u);
    EXPECT_EQ(file.items[0].name, q("Bolt"));
    EXPECT_EQ(file.items[1].name, q("Nut"));
}

TEST(MasterImporterParse, OpeningsRatesAndTexts) {
    // An explicit Dr or Cr sets the sign and overrides a minus: "-500" with "Dr" is 500, but with
    // no mark it stays -500. Text that is no number gives 0, and so do "nan", "1e400", which
    // overflows a double, and ten thousand million million, which a double can hold but the
    // importer does not accept.
    struct Opening {
        QString opening;
        const char* drcr;
        double value;
    } openings[] = {{q("1,250.50"), "Cr", -1250.5},  {q("-500"), "Dr", 500}, {q("-500"), "", -500},
                    {s("₹ 2,000"), "", 2000},        {q("abc"), "Dr", 0},    {q("1e400"), "", 0},
                    {q("10000000000000000"), "", 0}, {q("nan"), "", 0}};
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.opening.toStdString());
        // The identity codes come in with small letters and inner blanks, and must come out in
        // capitals without the blanks.
        const MasterFile f = MasterImporter::parse({sheet(
            "A", {r("Name", "Group", "Opening", "Dr/Cr", "GSTIN", "PAN", "IFSC"),
                  r("X", "G", o.opening, o.drcr, "03ab cde1234f1z5", "abcde 1234f", "hdfc0001")})});
        ASSERT_EQ(f.accounts.size(), 1u);
        EXPECT_DOUBLE_EQ(f.accounts[0].opening, o.value);
        EXPECT_EQ(f.accounts[0].gstin, q("03ABCDE1234F1Z5"));
        EXPECT_EQ(f.accounts[0].pan, q("ABCDE1234F"));
        EXPECT_EQ(f.accounts[0].ifsc, q("HDFC0001"));
    }
    // Sheets may store a percentage as a fraction, so 0.18 becomes 18 and 0.0025 becomes 0.25. The
    // exception is 0.25, which is kept as a quarter percent and not turned into 25. Empty or
    // unreadable cells give 0.
    struct Rate {
        const char* cell;
        double percent;
    } rates[] = {{"0.18", 18},   {"18", 18},       {"18%", 18}, {"0.125", 12.5}, {"", 0},
                 {"0.25", 0.25}, {"0.0025", 0.25}, {"40", 40},  {"x", 0}};
    for (const Rate& rt : rates) {
        SCOPED_TRACE(rt.cell);
        const MasterFile f = MasterImporter::parse(
            {sheet("I", {r("Item", "GST %", "HSN"), r("Bolt", rt.cell, "7318 15")})});
        ASSERT_EQ(f.items.size(), 1u);
        EXPECT_DOUBLE_EQ(f.items[0].gstRate, rt.percent);
        EXPECT_EQ(f.items[0].hsn, q("731815"));
    }
}

TEST(MasterImporterPlan, MatchesBlocksAndTicks) {
    MasterBooks b;
    // The account rows pair names that differ only in case, blanks or punctuation, both against
    // the seeded ledger and within the file. The item rows each bring at most one reason for
    // refusal.
    const MasterImportPlan plan = b.plan(
        {sheet("A",
               {r("Name", "Group", "GSTIN", "PAN"), r("ALPHA-traders.", "Anything", "BAD", ""),
                r("New One", "sundry debtors", "", "ABCDE1234F"), r("new one", "Sundry Debtors"),
                r("Lathe", "Plant & Machinery"), r("Nowhere", "No Such Group"),
                r(s("राम ट्रेडर्स"), "Sundry Debtors"), r(s("श्याम ट्रेडर्स"), "Sundry Debtors"),
                r(s("राम  ट्रेडर्स."), "Sundry Debtors")}),
         sheet("I", {r("Item Name", "Unit", "HSN", "GST"), r("Bolt", "", "7318", "18"),
                     r("Nut", "Pcs.", "12AB", "18"), r("Washer", "Pieces", "7318", "7"),
                     r("Pin", "quintal", "7318", "12.5"), r("Rod", "bundle", "", "0"),
                     r("bolt", "PCS", "", "0"), r("old rice", "KG", "", "5"),
                     r("Gold", "GM", "7108", "3")})});
    ASSERT_EQ(plan.accounts.size(), 8u);
    EXPECT_EQ(plan.accounts[0].existingCode, q("USR_ACC_1"));
    // A bad GSTIN is flagged but does not block the row, as the next check shows.
    EXPECT_TRUE(plan.accounts[0].badGstin);
    EXPECT_EQ(plan.blocker(plan.accounts[0]), std::nullopt);  // its group plays no part
    EXPECT_EQ(plan.accounts[1].groupCode, q("GRP_SUNDRY_DEBTORS"));
    EXPECT_FALSE(plan.accounts[1].badPan);
    // The earlier "New One" keeps its place and only the later row is refused.
    EXPECT_EQ(plan.blocker(plan.accounts[2]), MasterProblem::duplicateInFile);
    EXPECT_EQ(plan.blocker(plan.accounts[3]), MasterProblem::fixedAsset);
    EXPECT_EQ(plan.blocker(plan.accounts[4]), MasterProblem::groupMissing);
    EXPECT_EQ(plan.blocker(plan.accounts[5]), std::nullopt);
    EXPECT_EQ(plan.blocker(plan.accounts[6]), std::nullopt) << "another Hindi name is another name";
    // The doubled blank and the full stop are ignored, so this is the name of row 5 again.
    EXPECT_EQ(plan.blocker(plan.accounts[7]), MasterProblem::duplicateInFile);
    // Rows 0, 1, 5 and 6 are the ones without a blocker. The matched ledger counts too, since
    // saving may fill its blanks.
    EXPECT_EQ(plan.accountsToSave(), 4);

    // The expected outcome of each item row, in sheet order. An empty unit falls back to PCS, and
    // an unknown one such as "bundle" leaves no unit at all. Rates of 7 and 12.5 are refused
    // because they are not among the accepted rates, though both are readable numbers. The unit is
    // still resolved when another column is at fault.
    struct Item {
        std::optional<QString> unit;
        std::optional<MasterProblem> problem;
        bool exists;
    } expected[] = {
        {q("PCS"), std::nullopt, false},
        {q("PCS"), MasterProblem::badHsn, false},
        {q("PCS"), MasterProblem::badGstRate, false},
        {q("QTL"), MasterProblem::badGstRate, false},
        {std::nullopt, MasterProblem::badUnit, false},
        {q("PCS"), MasterProblem::duplicateInFile, false},
        {q("KG"), std::nullopt, true},
        {q("GM"), std::nullopt, false},
    };
    ASSERT_EQ(plan.items.size(), 8u);
    for (size_t i = 0; i < plan.items.size(); ++i) {
        SCOPED_TRACE(plan.items[i].source.name.toStdString());
        EXPECT_EQ(plan.items[i].unit, expected[i].unit);
        EXPECT_EQ(plan.items[i].problem, expected[i].problem);
        EXPECT_EQ(plan.items[i].exists, expected[i].exists);
        // Only a new item without a problem starts ticked; an existing one is left unticked even
        // though nothing is wrong with it.
        EXPECT_EQ(plan.items[i].tick, !expected[i].exists && !expected[i].problem);
    }
    // Bolt and Gold. Old Rice has no problem but already exists.
    EXPECT_EQ(plan.itemsToSave(), 2);

    // Without GST neither the HSN nor the rate is checked.
    const MasterImportPlan plain =
        b.plan({sheet("I", {r("Item Name", "HSN", "GST"), r("Nut", "12AB", "7")})}, false);
    EXPECT_EQ(plain.items[0].problem, std::nullopt);
    EXPECT_EQ(masterProblemText(MasterProblem::badUnit), q("MasterProblem.badUnit"));
}

// A name the file gave only in control characters (UTF-16 read a byte at a time, a stray
// escape) makes no nameless ledger or item: the row is listed and refused with its reason,
// while a row with no name at all is still no row. Nothing of it is written.
TEST(MasterImporterPlan, ANameOfControlCharactersIsARefusedRow) {
    MasterBooks b;
    // The four data rows cover a name of control characters only, an empty name, a delete
    // character inside "Ravi" and one more control character. The empty name yields no row, which
    // leaves three accounts.
    const std::vector<SheetTable> sheets = SheetFile::read(
        "Name,Group\n\x01\x02,Sundry Debtors\n,Sundry Debtors\nRa\x7Fvi,Sundry Debtors\n"
        "\x1F,Sundry Debtors\n");
    const std::vector<SheetTable> items =
        SheetFile::read("Item Name,Unit\n\x05,PCS\nNut,PCS\n");
    std::vector<SheetTable> both = sheets;
    both.insert(both.end(), items.begin(), items.end());
    const MasterImportPlan plan = b.plan(both);
    ASSERT_EQ(plan.accounts.size(), 3u);
    EXPECT_EQ(plan.accounts[0].source.name, QString());
    EXPECT_EQ(plan.blocker(plan.accounts[0]), MasterProblem::nameUnreadable);
    // The control character is taken out and the readable rest is kept as the name.
    EXPECT_EQ(plan.accounts[1].source.name, q("Ravi"));
    EXPECT_EQ(plan.blocker(plan.accounts[1]), std::nullopt);
    EXPECT_EQ(plan.blocker(plan.accounts[2]), MasterProblem::nameUnreadable);
    EXPECT_EQ(plan.accountsToSave(), 1);
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.items[0].problem, MasterProblem::nameUnreadable);
    EXPECT_FALSE(plan.items[0].tick);
    EXPECT_EQ(plan.itemsToSave(), 1);
    EXPECT_EQ(masterProblemName(MasterProblem::nameUnreadable), q("nameUnreadable"));

    // Ticking every row by hand copies a user who overrides the plan; the run must still leave out
    // the refused rows by itself.
    MasterImportPlan ticked = plan;
    for (MasterAccountMap& a : ticked.accounts) a.tick = true;
    for (MasterItemMap& i : ticked.items) i.tick = true;
    MasterImporter::run(*b.db, kCo, ticked, true);
    // Looks for a nameless ledger in three forms. SQLite counts length only up to the first NUL,
    // so a name beginning with one would show as length 0, and instr finds a NUL anywhere.
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM ledgers WHERE name_en = '' OR length(name_en) = 0 OR "
                      "instr(name_en, char(0)) > 0"),
              0);
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM ledgers WHERE name_en = 'Ravi'"), 1);
    // Counts nameless items together with Nut, so a result of 1 means that Nut was written and the
    // unreadable item was not.
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM items WHERE item_name = '' OR item_name = 'Nut'"), 1);
}

TEST(MasterImporterRun, NewLedgersFilledBlanksAndItemsInOneBatch) {
    MasterBooks b;
    // t + 1 is taken: the second new ledger moves on to t + 2, the third to t + 3.
    b.db->execute(q("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
                    "is_system, is_gst_ledger, opening_balance) VALUES (?, ?, 'Taken', 'Taken', "
                    "'GRP_SUNDRY_DEBTORS', 'N', 0, 0)"),
                  {kCo, QString(q("USR_ACC_") + QString::number(kNow + 1))});
    // 7318 is already in the HSN master and 7306 is not, so the import meets one code to leave
    // alone and one to add.
    b.db->execute(
        q("INSERT INTO hsn_sac_master (hsn_cd, hsn_description, gst_rate, uqc_code) "
          "VALUES ('7318', 'Screws and bolts', 18, 'PCS')"));
    // Alpha Traders gives no group, which is fine for a ledger that exists. New One has a bad
    // GSTIN and a bad PAN, which must not stop it from being created. Rent and Sale Misc bring
    // openings to groups that do not take one.
    MasterImportPlan plan = b.plan(
        {sheet("A", {r("Name", "Group", "Opening", "City", "Email", "GSTIN", "PAN"),
                     r("Alpha Traders", "", "900", "Pune", "new@example.com", "", ""),
                     r("New One", "Sundry Debtors", "1200", "", "", "BAD", "BADPAN"),
                     r("Rent", "Expenses (Indirect/Admn.)", "700"), r("Sale Misc", "Sale", "300"),
                     r("Skipped", "Sundry Debtors", "1")}),
         sheet("I", {r("Item Name", "Unit", "HSN", "GST", "Sale Price"),
                     r("Bolt", "", "7318", "18", "2.5"), r("Pipe", "MTR", "7306", "18", "90")})});
    // Clearing the tick is how a reviewer leaves a row out; the row has no other reason to be
    // skipped.
    plan.accounts[4].tick = false;
    const MasterImportResult result = MasterImporter::run(*b.db, kCo, plan, true);
    EXPECT_EQ(result.newAccounts, 3);
    EXPECT_EQ(result.updatedAccounts, 1);
    EXPECT_EQ(result.newItems, 2);

    // Only the blank city is taken from the file. The email stays as it was, and the opening
    // remains 500, not the 900 in the sheet.
    const QVariantMap alpha =
        b.db->query(q("SELECT * FROM ledgers WHERE account_code = 'USR_ACC_1'"))[0];
    EXPECT_EQ(alpha.value(q("city")).toString(), q("Pune"));
    EXPECT_EQ(alpha.value(q("email")).toString(), q("alpha@example.com"));
    EXPECT_DOUBLE_EQ(alpha.value(q("opening_balance")).toDouble(), 500);
    const auto codes =
        b.db->query(q("SELECT account_code, name_en, opening_balance, gstin, pan_no "
                      "FROM ledgers WHERE name_en IN ('New One', 'Rent', 'Sale Misc') "
                      "ORDER BY account_code"));
    ASSERT_EQ(codes.size(), 3u);
    // The first ledger takes the clock value itself. The second finds t + 1 in use and takes t +
    // 2, and the third continues from there with t + 3. The numbers have equal length, so sorting
    // the codes as text keeps the order of creation.
    const QStringList want = {q("USR_ACC_") + QString::number(kNow),
                              q("USR_ACC_") + QString::number(kNow + 2),
                              q("USR_ACC_") + QString::number(kNow + 3)};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(codes[i].value(q("account_code")).toString(), want[qsizetype(i)]);
    EXPECT_DOUBLE_EQ(codes[0].value(q("opening_balance")).toDouble(), 1200);
    // The invalid values are dropped, but differently: the GSTIN is stored as empty text and the
    // PAN as NULL.
    EXPECT_EQ(codes[0].value(q("gstin")).toString(), QString());
    EXPECT_FALSE(codes[0].value(q("gstin")).isNull());
    EXPECT_TRUE(codes[0].value(q("pan_no")).isNull());
    EXPECT_DOUBLE_EQ(codes[1].value(q("opening_balance")).toDouble(), 0);  // expense
    EXPECT_DOUBLE_EQ(codes[2].value(q("opening_balance")).toDouble(), 0);  // sales
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM ledgers WHERE name_en = 'Skipped'"), 0);

    // The import must not overwrite the description of a code that was already there, while the
    // unknown 7306 gets a fixed placeholder text.
    EXPECT_EQ(b.db->scalar(q("SELECT hsn_description FROM hsn_sac_master WHERE hsn_cd = '7318'"))
                  ->toString(),
              q("Screws and bolts"));
    EXPECT_EQ(b.db->scalar(q("SELECT hsn_description FROM hsn_sac_master WHERE hsn_cd = '7306'"))
                  ->toString(),
              q("User Auto-Added Code"));
    // Ledgers and items share one batch. The fixture's direct inserts leave no log rows, so each
    // batch counted here comes from the import.
    EXPECT_EQ(b.count("SELECT COUNT(DISTINCT batch_id) FROM sync_log"), 1);
    EXPECT_EQ(
        b.count(
            "SELECT COUNT(*) FROM sync_log WHERE table_name = 'ledgers' AND operation = 'INSERT'"),
        3);
    EXPECT_EQ(
        b.count(
            "SELECT COUNT(*) FROM sync_log WHERE table_name = 'ledgers' AND operation = 'UPDATE'"),
        1);
    // Joining through the item ids shows that the log refers to the rows just written, not merely
    // that two entries exist.
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM sync_log WHERE table_name = 'items' AND record_id IN "
                      "(SELECT id FROM items WHERE item_name IN ('Bolt', 'Pipe'))"),
              2);
    // 7306 was added to the HSN master, yet that table is not logged for sync.
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM sync_log WHERE table_name = 'hsn_sac_master'"), 0);

    // Again: every name now exists, the blanks are filled; nothing is written.
    const MasterImportResult again = MasterImporter::run(*b.db, kCo, plan, true);
    EXPECT_EQ(again.newAccounts + again.updatedAccounts + again.newItems, 0);
    EXPECT_EQ(b.count("SELECT COUNT(DISTINCT batch_id) FROM sync_log"), 1);
}

TEST(MasterImporterRun, AFailureAnywhereLeavesNothingAndATransactionIsRefused) {
    // Takes a full copy of the four tables an import can write, in rowid order, so that two copies
    // can be compared row by row.
    const auto tables = [](SqliteDatabase& db) {
        return std::vector<std::vector<QVariantMap>>{
            db.query(q("SELECT * FROM ledgers ORDER BY rowid")),
            db.query(q("SELECT * FROM items ORDER BY rowid")),
            db.query(q("SELECT * FROM hsn_sac_master ORDER BY rowid")),
            db.query(q("SELECT * FROM sync_log ORDER BY rowid"))};
    };
    // Three points of failure: a statement in the middle of the items, the final commit, and a
    // matched ledger that has disappeared since the plan was made.
    for (const char* failing : {"INSERT INTO items", "COMMIT", "ledger gone"}) {
        SCOPED_TRACE(failing);
        MasterBooks b;
        MasterImportPlan plan =
            b.plan({sheet("A", {r("Name", "Group", "City"), r("New One", "Sundry Debtors"),
                                r("Alpha Traders", "", "Pune")}),
                    sheet("I", {r("Item Name", "HSN", "GST"), r("Bolt", "7306", "18"),
                                r("Nut", "", "5")})});
        const auto before = tables(*b.db);
        int items = 0;
        if (q(failing) == q("ledger gone")) {
            // Points the match at a code no ledger has, so the update finds nothing to change. New
            // One comes before it in the plan.
            plan.accounts[1].existingCode = q("USR_ACC_GONE");
        } else {
            // The hook sees each statement: empty text lets it through and other text makes it
            // fail. The counter moves only for item inserts, because the COMMIT test comes first
            // and cuts the expression short. Failing at 2 means that Bolt is already inserted when
            // Nut fails, so there is work to undo.
            b.db->setFailureHook([&](const QString& sql) {
                if (!sql.startsWith(q(failing))) return QString();
                // The last item, or the commit itself.
                return (q(failing) == q("COMMIT") || ++items == 2) ? q("disk full") : QString();
            });
        }
        EXPECT_THROW(MasterImporter::run(*b.db, kCo, plan, true), DataError);
        // Cleared before the tables are read again. The hook also holds references to locals of
        // this loop pass, which end before the database does.
        b.db->setFailureHook({});
        EXPECT_FALSE(b.db->inTransaction());
        // Comparing whole rows also catches a filled city left behind on Alpha Traders, which a
        // count would miss.
        EXPECT_EQ(tables(*b.db), before);
    }
    MasterBooks b;
    const MasterImportPlan plan =
        b.plan({sheet("A", {r("Name", "Group"), r("X", "Sundry Debtors")})});
    // The import commits or rolls back as a unit of its own, so it must refuse to start inside a
    // transaction the caller has opened.
    b.db->executeScript(q("BEGIN"));
    EXPECT_THROW(MasterImporter::run(*b.db, kCo, plan, true), DataError);
    // This works only while the caller's transaction is still open, as SQLite rejects a ROLLBACK
    // without one. The refused run must therefore not have ended it.
    b.db->executeScript(q("ROLLBACK"));
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM ledgers WHERE name_en = 'X'"), 0);
}
