/*
 * Turns short bill descriptions into database rows, so that a test can state a whole book of GST
 * bills in a few lines. A party's ledger is written first; `bill` then inserts the header and uses
 * its new row id to tie the item lines and extra charges to it. Header totals are stored just as
 * the description gives them, while the tax of an item line is worked out from quantity, rate and
 * state, so the two have to be kept in step by hand. The two ready-made sets use different party
 * codes and return the row ids of their bills.
 */
#pragma once
// Sale bills, credit notes, purchases and debit notes with their item lines, written straight into
// a company's bill tables for the tests of the GST returns, on the books of test::Books.
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "fakes/books_fixture.h"
#include "utils/json.h"

namespace orvanta::test {

// Filled by position in the sets below, so the order of the fields matters: {6, 100, 18, "1001",
// "NOS"} is 6 units at 100 each, taxed at 18 percent. A line that leaves out the unit gets NOS.
struct GstLineSpec {
    double qty;
    double rate;
    double gstRate;
    QString hsn;
    QString unit = QStringLiteral("NOS");
    // An amount for the whole line, not a percentage and not per unit; it is taken off before tax.
    double discount = 0;
};

// Callers name the fields with designated initializers, which must follow the order of
// declaration, so moving a field breaks the calls. The amounts are not checked against the lines.
struct GstBillSpec {
    QString type = QStringLiteral("SALE");
    QString no;
    QString date;
    QString party;
    // The GSTIN in the party snapshot; nullopt writes no snapshot at all.
    std::optional<QString> snapshotGstin{};
    // Equal to the company's state by default, which makes a bill intra-state unless the caller
    // says otherwise. On a purchase it holds the supplier's state.
    QString customerState = QStringLiteral("03");
    std::vector<GstLineSpec> lines{};
    // Header: taxable, CGST, SGST, IGST, grand total.
    double taxable = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double grand = 0;
    bool cancelled = false;
    // Row id of the bill that a note refers to; 0 stands for none and is stored as NULL.
    qint64 original = 0;
    QString companyState = QStringLiteral("03");
    // The bill's extra charge rows as its save writes them, a discount below zero.
    std::vector<double> charges{};
};

class GstBooks : public Books {
  public:
    explicit GstBooks(SqliteDatabase& db) : Books(db) {}

    // The code also serves as the ledger's name. The GSTIN is added by an update, so the ledger
    // row has to be there first; with an empty GSTIN the update is skipped.
    void party(const QString& code, const QString& gstin = QString(),
               const QString& group = QStringLiteral("GRP_SUNDRY_DEBTORS")) {
        ledger(code, code, group);
        if (!gstin.isEmpty())
            db().execute(QStringLiteral("UPDATE ledgers SET gstin = ? WHERE company_id = ? AND "
                                        "account_code = ?"),
                         {gstin, company(), code});
    }

    // Lines taxed at their rate, split in halves within the company's state, else IGST.
    qint64 bill(const GstBillSpec& b) {
        // Stays a null value, stored as NULL, when there is no snapshot. An empty GSTIN is a
        // different case: it writes a snapshot whose gstin is an empty string.
        QVariant snapshot;
        if (b.snapshotGstin) {
            Json o = Json::object();
            o["name"] = b.party.toStdString();
            o["gstin"] = b.snapshotGstin->toStdString();
            snapshot = QString::fromStdString(o.dump());
        }
        // The supply type is B2B for each bill written here, even to a party without a GSTIN, so
        // that column cannot tell registered buyers from unregistered ones.
        db().execute(
            QStringLiteral("INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                           "invoice_date, account_code, company_state_code, customer_state_code, "
                           "supply_type, original_invoice_id, taxable_amount, cgst_total, "
                           "sgst_total, igst_total, grand_total, is_cancelled, "
                           "party_snapshot_json) VALUES (?, ?, ?, ?, ?, ?, ?, 'B2B', ?, ?, ?, ?, "
                           "?, ?, ?, ?)"),
            {company(), b.type, b.no, b.date, b.party, b.companyState, b.customerState,
             b.original ? QVariant(b.original) : QVariant(), b.taxable, b.cgst, b.sgst, b.igst,
             b.grand, b.cancelled ? 1 : 0, snapshot});
        // Read straight after the header insert, because the item inserts below change the last
        // row id.
        const qint64 id = db().lastInsertRowId();
        const bool inter = b.companyState != b.customerState;
        for (const GstLineSpec& l : b.lines) {
            // For 6 units at 100 and 18 percent the tax is 108: 54 CGST and 54 SGST within the
            // state, or 108 IGST across states. Extra charges play no part in it, and nothing is
            // rounded.
            const double tax = (l.qty * l.rate - l.discount) * l.gstRate / 100;
            db().execute(QStringLiteral("INSERT INTO invoice_item_entries (invoice_id, item_name, "
                                        "hsn_cd, uqc_code, quantity, rate, discount_amount, "
                                        "gst_rate, cgst_amount, sgst_amount, igst_amount) "
                                        "VALUES (?, 'Item', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {id, l.hsn, l.unit, l.qty, l.rate, l.discount, l.gstRate,
                          inter ? 0.0 : tax / 2, inter ? 0.0 : tax / 2, inter ? tax : 0.0});
        }
        // The sign picks the account: below zero is a discount allowed, anything else is outward
        // freight. The amount is stored with its sign.
        for (const double amount : b.charges)
            db().execute(QStringLiteral("INSERT INTO invoice_extra_charges (invoice_id, "
                                        "account_code, amount) VALUES (?, ?, ?)"),
                         {id, amount < 0 ? QStringLiteral("ACC_DISCOUNT_ALLOWED")
                                         : QStringLiteral("ACC_FREIGHT_OUTWARD"),
                          amount});
        // Lets a later note name this bill as its original.
        return id;
    }
};

// The March 2025 books of company 03ABCDE1234F1Z5 (state 03) that the GST return tests share:
// A and B to registered parties within and outside the state (with freight on the 18 % line),
// C to a party billed without a GSTIN that its ledger now has, D a large inter-state bill to
// an unregistered party, credit notes E (registered) and F (unregistered), G cancelled.
struct MarchBills {
    // Row ids in the invoice_master table, not voucher numbers.
    qint64 a, b, c, d, e, f, g;
};

// Ledgers come before the bills that name them. CUS_D and CUS_F get no GSTIN, which is what makes
// their bills ones to unregistered parties.
inline MarchBills writeMarchBills(GstBooks& books) {
    const QString gstinA = QStringLiteral("03PQRST5678K1Z2");
    const QString gstinB = QStringLiteral("07LMNOP4321Q1Z9");
    books.party(QStringLiteral("CUS_A"), gstinA);
    books.party(QStringLiteral("CUS_B"), gstinB);
    books.party(QStringLiteral("CUS_C"), QStringLiteral("03AAACC1111C1Z7"));
    books.party(QStringLiteral("CUS_D"));
    books.party(QStringLiteral("CUS_F"));
    // Shared by bills A and B, which thus differ in party and state but not in goods. The lines
    // are worth 600 at 18 percent and 400 at 5 percent, with line taxes of 108 and 20.
    const std::vector<GstLineSpec> twoRates = {
        {6, 100, 18, QStringLiteral("1001"), QStringLiteral("NOS")},
        {4, 100, 5, QStringLiteral("2002"), QStringLiteral("KGS")}};
    MarchBills m{};
    // The taxable 1100 is 600 + 400 from the lines plus the freight of 100, and the grand total is
    // 1100 + 71 + 71 = 1242.
    m.a = books.bill({.no = QStringLiteral("OV/Sales/1001"),
                      .date = QStringLiteral("2025-03-05"),
                      .party = QStringLiteral("CUS_A"),
                      .snapshotGstin = gstinA,
                      .lines = twoRates,
                      .taxable = 1100,
                      .cgst = 71,
                      .sgst = 71,
                      .grand = 1242,
                      .charges = {100}});
    // State 07 against the company's 03 makes this bill inter-state, so its lines carry IGST and
    // no CGST or SGST.
    m.b = books.bill({.no = QStringLiteral("OV/Sales/1002"),
                      .date = QStringLiteral("2025-03-06"),
                      .party = QStringLiteral("CUS_B"),
                      .snapshotGstin = gstinB,
                      .customerState = QStringLiteral("07"),
                      .lines = twoRates,
                      .taxable = 1100,
                      .igst = 141,
                      .grand = 1241,
                      .charges = {100}});
    // The snapshot GSTIN is an empty QString and not nullopt, so a snapshot is written with a
    // blank GSTIN. A reader that fell back on the ledger would find a number there.
    m.c = books.bill({.no = QStringLiteral("OV/Sales/1003"),
                      .date = QStringLiteral("2025-03-10"),
                      .party = QStringLiteral("CUS_C"),
                      .snapshotGstin = QString(),
                      .lines = {{1, 1000, 18, QStringLiteral("8471")}},
                      .taxable = 1000,
                      .cgst = 90,
                      .sgst = 90,
                      .grand = 1180});
    // One line of 150000 at 5 percent gives 7500 IGST, matching the header. No snapshot is
    // written, unlike for C.
    m.d = books.bill({.no = QStringLiteral("OV/Sales/1004"),
                      .date = QStringLiteral("2025-03-12"),
                      .party = QStringLiteral("CUS_D"),
                      .customerState = QStringLiteral("07"),
                      .lines = {{1, 150000, 5, QStringLiteral("1006"), QStringLiteral("KGS")}},
                      .taxable = 150000,
                      .igst = 7500,
                      .grand = 157500});
    // Notes hold positive amounts, so the voucher type alone says that they reduce sales. No
    // original is given, so the link to a bill stays NULL.
    m.e = books.bill({.type = QStringLiteral("CREDIT_NOTE"),
                      .no = QStringLiteral("CN/1"),
                      .date = QStringLiteral("2025-03-15"),
                      .party = QStringLiteral("CUS_A"),
                      .snapshotGstin = gstinA,
                      .lines = {{1, 1000, 18, QStringLiteral("1001")}},
                      .taxable = 1000,
                      .cgst = 90,
                      .sgst = 90,
                      .grand = 1180});
    m.f = books.bill({.type = QStringLiteral("CREDIT_NOTE"),
                      .no = QStringLiteral("CN/2"),
                      .date = QStringLiteral("2025-03-20"),
                      .party = QStringLiteral("CUS_F"),
                      .lines = {{1, 500, 18, QStringLiteral("8471")}},
                      .taxable = 500,
                      .cgst = 45,
                      .sgst = 45,
                      .grand = 590});
    // Keeps its full amounts and differs from a live bill by the flag alone, so a total that
    // overlooked the flag would be too high by 118.
    m.g = books.bill({.no = QStringLiteral("OV/Sales/1005"),
                      .date = QStringLiteral("2025-03-25"),
                      .party = QStringLiteral("CUS_F"),
                      .lines = {{1, 100, 18, QStringLiteral("8471")}},
                      .taxable = 100,
                      .cgst = 9,
                      .sgst = 9,
                      .grand = 118,
                      .cancelled = true});
    return m;
}

// The purchases of the financial year 2024-25 beside the March sales: P1 on its first day from
// a supplier in the state, P2 on its last day from one in another state, and debit note DN1
// returning one of P1's items.
struct YearPurchases {
    qint64 p1, p2, dn1;
};

// The suppliers go under the creditors group instead of the debtors default. P2 falls in March
// 2025, so on the same books as the March bills it adds a purchase to that month.
inline YearPurchases writeYearPurchases(GstBooks& books) {
    const QString creditors = QStringLiteral("GRP_SUNDRY_CREDITORS");
    books.party(QStringLiteral("SUP_P"), QStringLiteral("03SUPPL1111P1Z3"), creditors);
    books.party(QStringLiteral("SUP_Q"), QStringLiteral("07SUPPL2222Q1Z4"), creditors);
    YearPurchases y{};
    y.p1 = books.bill({.type = QStringLiteral("PURCHASE"),
                       .no = QStringLiteral("P1"),
                       .date = QStringLiteral("2024-04-01"),
                       .party = QStringLiteral("SUP_P"),
                       .lines = {{2, 500, 18, QStringLiteral("8523")}},
                       .taxable = 1000,
                       .cgst = 90,
                       .sgst = 90,
                       .grand = 1180});
    // Written after P1 because it needs P1's row id as its original. The tax is 200 at 18 percent,
    // 36, split into 18 and 18.
    y.dn1 = books.bill({.type = QStringLiteral("DEBIT_NOTE"),
                        .no = QStringLiteral("DN1"),
                        .date = QStringLiteral("2024-09-15"),
                        .party = QStringLiteral("SUP_P"),
                        .lines = {{1, 200, 18, QStringLiteral("8523")}},
                        .taxable = 200,
                        .cgst = 18,
                        .sgst = 18,
                        .grand = 236,
                        .original = y.p1});
    // 100 units at 20 make 2000, and 5 percent of that is 100, all IGST because the supplier's
    // state is 07.
    y.p2 = books.bill({.type = QStringLiteral("PURCHASE"),
                       .no = QStringLiteral("P2"),
                       .date = QStringLiteral("2025-03-31"),
                       .party = QStringLiteral("SUP_Q"),
                       .customerState = QStringLiteral("07"),
                       .lines = {{100, 20, 5, QStringLiteral("1006"), QStringLiteral("KGS")}},
                       .taxable = 2000,
                       .igst = 100,
                       .grand = 2100});
    return y;
}

}  // namespace orvanta::test
