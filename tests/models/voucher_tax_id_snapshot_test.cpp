/*
 * Checks where a voucher's tax numbers come from: the snapshots stored with the bill, then the
 * company's preferences or the party's ledger. The test fills preferences, ledgers and bills in a
 * test database, then runs load over a table of cases, each naming a bill, a party and the three
 * expected numbers. The end tests the decoding of a stored snapshot on its own.
 */
#include <gtest/gtest.h>

#include "services/vouchers/voucher_tax_id_snapshot.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {
// Adds a bill in which only the two snapshots vary and returns its id. A null QVariant is stored
// as NULL.
qint64 bill(SqliteDatabase& db, const QVariant& companySnapshot, const QVariant& partySnapshot) {
    db.execute(
        u"INSERT INTO invoice_master (company_id, voucher_type, invoice_no, invoice_date, "
        "account_code, company_state_code, customer_state_code, supply_type, "
        "taxable_amount, cgst_total, sgst_total, igst_total, grand_total, "
        "company_snapshot_json, party_snapshot_json) VALUES ('OVCOMP001', 'SALE', '1', "
        "'2024-04-01', 'PARTY', '03', '03', 'B2B', 0, 0, 0, 0, 0, ?, ?)"_s,
        {companySnapshot, partySnapshot});
    return db.lastInsertRowId();
}
}  // namespace

TEST(VoucherTaxIdSnapshot, SnapshotThenPreferenceThenLedger) {
    test::DbTestEnv env;
    auto db = DatabaseHelper::instance().database();
    PreferenceStore& prefs = PreferenceStore::instance();
    prefs.setString(u"OVCOMP001_pan"_s, u"PREFP1111A"_s);
    prefs.setString(u"OVCOMP001_tan"_s, u"PREFT1111A"_s);
    db->execute(
        u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
        "pan_no) VALUES ('OVCOMP001', 'PARTY', 'P', 'P', 'GRP_SUNDRY_DEBTORS', 'LEDGP2222B')"_s);
    // This ledger belongs to another company, so a lookup by account code alone would wrongly find
    // its number.
    db->execute(
        u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
        "pan_no) VALUES ('OVCOMP009', 'OTHER', 'P', 'P', 'GRP_SUNDRY_DEBTORS', 'NOTME')"_s);

    struct Case {
        const char* what;
        std::optional<qint64> billId;
        const char* party;
        const char* pan;
        const char* tan;
        const char* partyPan;
    };
    // Some entries insert their bill while the table is being built, so the database must be ready
    // by now. A snapshot's "pan" key decides even when its value is empty or null, and the ledger
    // is asked only when the key is absent. A null "tan" behaves differently and falls back to the
    // preference.
    const Case cases[] = {
        {"new bill", std::nullopt, "PARTY", "PREFP1111A", "PREFT1111A", "LEDGP2222B"},
        {"new bill, blank party", std::nullopt, "", "PREFP1111A", "PREFT1111A", ""},
        {"party of another company", std::nullopt, "OTHER", "PREFP1111A", "PREFT1111A", ""},
        {"no such bill", 999, "PARTY", "PREFP1111A", "PREFT1111A", "LEDGP2222B"},
        {"empty and null in the snapshots win",
         bill(*db, uR"({"pan": "", "tan": null})"_s, uR"({"pan": null})"_s), "PARTY", "",
         "PREFT1111A", ""},
        {"stored values, a number as text",
         bill(*db, uR"({"pan": "SNAPP3333C", "tan": 12345})"_s, uR"({"pan": "SNAPQ4444D"})"_s),
         "PARTY", "SNAPP3333C", "12345", "SNAPQ4444D"},
        {"no pan key: the ledger", bill(*db, uR"({"name": "x"})"_s, uR"({"name": "y"})"_s), "PARTY",
         "PREFP1111A", "PREFT1111A", "LEDGP2222B"},
        {"broken snapshots count as empty", bill(*db, u"[1, 2]"_s, u"{broken"_s), "PARTY",
         "PREFP1111A", "PREFT1111A", "LEDGP2222B"},
        {"null columns", bill(*db, QVariant(), QVariant()), "PARTY", "PREFP1111A", "PREFT1111A",
         "LEDGP2222B"},
    };
    for (const Case& c : cases) {
        const VoucherTaxIdSnapshot ids =
            VoucherTaxIdSnapshot::load(u"OVCOMP001"_s, c.billId, QString::fromLatin1(c.party));
        EXPECT_EQ(ids.companyPan, QString::fromLatin1(c.pan)) << c.what;
        EXPECT_EQ(ids.companyTan, QString::fromLatin1(c.tan)) << c.what;
        EXPECT_EQ(ids.partyPan, QString::fromLatin1(c.partyPan)) << c.what;
    }

    // Anything that is not the text of a JSON object, a number for instance, decodes to an empty
    // object, so looking up a key afterwards finds nothing.
    EXPECT_EQ(VoucherTaxIdSnapshot::_decode(QVariant::fromValue<qint64>(5)), Json::object());
    EXPECT_EQ(VoucherTaxIdSnapshot::_decode(u""_s), Json::object());
    EXPECT_EQ(VoucherTaxIdSnapshot::_decode(uR"({"pan": "X"})"_s)["pan"], "X");
}
