/*
 * Builds the annual return of one company in three stages: header amounts of its bills are summed
 * in SQL-driven passes, the sums are combined into subtotals, and the same subtotals are written
 * out twice, as the JSON tables and as display rows. Sales get their own pass because each bill
 * must first be put on the registered or unregistered side; the other voucher types share a second
 * pass and need no party. Both passes use one SQL builder and one binder, whose order of columns
 * and placeholders must stay in step. Nothing is kept between calls.
 */
#include "gstr9_return_helper.h"

#include <QtCore/QVariant>

#include "services/db/sqlite_database.h"
#include "services/tax/gst_bill_lines.h"
#include "services/tax/gst_read_support.h"

namespace orvanta {

namespace {

// Columns of both bill statements; the party's columns only in that of the sale bills.
enum G9BillColumn {
    // The values are positions in the select list of g9BillsSql, so a column added or moved there
    // must move here too. kG9Snapshot and kG9Account exist only when the statement was built with
    // `withParty`.
    kG9No,
    kG9Type,
    kG9Taxable,
    kG9Cgst,
    kG9Sgst,
    kG9Igst,
    kG9Snapshot,
    kG9Account,
};

// The bills of the given types of the period that are not cancelled; `withParty` adds the
// snapshot and account columns. Types are bound, one placeholder each.
QString g9BillsSql(qsizetype types, bool withParty) {
    // One mark per type: three types give "IN (?, ?, ?)". Only the number of types shapes the
    // text; their values arrive through g9Bind.
    QStringList marks;
    for (qsizetype i = 0; i < types; ++i) marks << QStringLiteral("?");
    return QStringLiteral(
               "SELECT im.invoice_no, im.voucher_type, im.taxable_amount, im.cgst_total, "
               "im.sgst_total, im.igst_total") +
           (withParty ? QStringLiteral(", im.party_snapshot_json, im.account_code") : QString()) +
           QStringLiteral(
               " FROM invoice_master im WHERE im.company_id = ? AND im.voucher_type IN (") +
           marks.join(QStringLiteral(", ")) +
           QStringLiteral(") AND im.is_cancelled = 0 AND im.invoice_date BETWEEN ? AND ?");
}

void g9Bind(SqlStatement& st, const QString& companyId, const QStringList& types,
            const QString& from, const QString& to) {
    // Follows the order of the placeholders in g9BillsSql: company, the types, then the two dates.
    // `types` must have the length the statement was built with.
    QVariantList args = {companyId};
    for (const QString& t : types) args << t;
    args << from << to;
    st.bindAll(args);
}

// Adds the header amounts of the current row, checked to be numbers.
void g9Add(GstAmounts& into, const SqlStatement& st) {
    // The bill number's column and the amount's name go along so that a failed check can tell
    // which bill and which column it was.
    into.taxable.add(gstNumberAt(st, kG9Taxable, kG9No, "taxable_amount"));
    into.cgst.add(gstNumberAt(st, kG9Cgst, kG9No, "cgst_total"));
    into.sgst.add(gstNumberAt(st, kG9Sgst, kG9No, "sgst_total"));
    into.igst.add(gstNumberAt(st, kG9Igst, kG9No, "igst_total"));
}

Gstr9Amount g9Amount(const GstAmounts& a) {
    // The last member is the cess, which is not read from the bills.
    return {a.taxable.value(), a.cgst.value(), a.sgst.value(), a.igst.value(), 0};
}

// A heading sets no amounts; they stay as a new GstSectionRow has them.
GstSectionRow g9Heading(const QString& label) {
    GstSectionRow r;
    r.label = label;
    r.bold = true;
    return r;
}

}  // namespace

Gstr9Sales Gstr9ReturnHelper::_aggregateSales(SqliteDatabase& db, const QString& companyId,
                                              const QString& from, const QString& to) {
    const QStringList types = {QStringLiteral("SALE")};
    SqlStatement st(db, g9BillsSql(types.size(), true));
    g9Bind(st, companyId, types, from, to);
    GstSnapshotGstins snapshots;
    GstLedgerGstins ledgers(db, companyId);
    GstAmounts registered, unregistered;
    while (st.step()) {
        // The rule of GstReturnHelper::partyGstinOf, the ledger asked only when the snapshot
        // does not decide.
        const std::optional<QString>& billed = snapshots.of(st.utf8(kG9Snapshot));
        // Three cases: a snapshot with a GSTIN is registered; a snapshot that decides on an empty
        // GSTIN is unregistered, even if the ledger has one today; only without a decision does
        // the account's ledger settle it.
        const bool isRegistered =
            billed ? !billed->isEmpty() : !ledgers.of(st.utf8(kG9Account)).isEmpty();
        g9Add(isRegistered ? registered : unregistered, st);
    }
    return {g9Amount(registered), g9Amount(unregistered)};
}

std::vector<Gstr9Amount> Gstr9ReturnHelper::_aggregateVouchers(SqliteDatabase& db,
                                                               const QString& companyId,
                                                               const QString& from,
                                                               const QString& to,
                                                               const QStringList& voucherTypes) {
    // One sum per requested type, made before any row is read, so a type without bills still has
    // its place in the result and callers may index by position.
    std::vector<GstAmounts> sums(static_cast<size_t>(voucherTypes.size()));
    // Without types there is nothing to select: no statement is run and the result is empty.
    if (!voucherTypes.isEmpty()) {
        SqlStatement st(db, g9BillsSql(voucherTypes.size(), false));
        g9Bind(st, companyId, voucherTypes, from, to);
        GstTextPool typesPool;
        while (st.step()) {
            // The row's type gives the slot of its sum. indexOf finds the first match, so a type
            // listed twice has its sums in the first place and zeros in the second.
            const qsizetype k = voucherTypes.indexOf(typesPool.of(st.utf8(kG9Type)));
            // A type not found gives -1, which the cast would turn into a huge index.
            if (k >= 0) g9Add(sums[static_cast<size_t>(k)], st);
        }
    }
    std::vector<Gstr9Amount> out;
    out.reserve(sums.size());
    for (const GstAmounts& a : sums) out.push_back(g9Amount(a));
    return out;
}

GstSectionRow Gstr9ReturnHelper::_row(const QString& label, const Gstr9Amount& amount, bool bold,
                                      bool indented) {
    GstSectionRow r;
    r.label = label;
    r.taxableValue = amount.taxableValue;
    r.cgst = amount.cgst;
    r.sgst = amount.sgst;
    r.igst = amount.igst;
    r.bold = bold;
    r.indented = indented;
    return r;
}

Gstr9SummaryResult Gstr9ReturnHelper::getAnnualData(SqliteDatabase& db, const QString& companyId,
                                                    const QString& from, const QString& to) {
    const Gstr9Amount z;
    const Gstr9Sales sales = _aggregateSales(db, companyId, from, to);
    const Gstr9Amount& b2b = sales.registered;
    const Gstr9Amount& b2c = sales.unregistered;
    // The order of this list fixes the indexes below: 0 credit notes, 1 purchases, 2 debit notes.
    const std::vector<Gstr9Amount> others = _aggregateVouchers(
        db, companyId, from, to,
        {QStringLiteral("CREDIT_NOTE"), QStringLiteral("PURCHASE"), QStringLiteral("DEBIT_NOTE")});
    const Gstr9Amount& cn = others[0];
    // The zeros stand for the cells the books never fill: 4C to 4G, debit notes and
    // amendments of 4J to 4L, and the turnover of table 5 on which no tax is paid.
    const Gstr9Amount h4 = b2b + b2c + z + z + z + z + z;
    // Credit notes are summed as stored and subtracted here. With b2b 1000, b2c 500 and credit
    // notes 200, h4 is 1500, m4 is -200, and n4 and n5 are 1300.
    const Gstr9Amount m4 = (z + z) - (cn + z);
    const Gstr9Amount n4 = h4 + m4;
    const Gstr9Amount n5 = n4 - z;
    // Goes negative when the period's debit notes exceed its purchases; nothing clamps it.
    const Gstr9Amount itc = others[1] - others[2];

    Gstr9SummaryResult r;
    Json& t4 = r.jsonTable4;
    t4["b2b"] = b2b.toJsonFull();
    t4["b2c"] = b2c.toJsonFull();
    for (const char* key : {"sez", "deemed", "at", "rchrg", "ecom", "exp"})
        t4[key] = z.toJsonFull();
    t4["sub_totalAG1"] = h4.toJsonFull();
    t4["cr_nt"] = cn.toJsonFull();
    for (const char* key : {"dr_nt", "amd_pos", "amd_neg"}) t4[key] = z.toJsonFull();
    t4["sub_totalIL"] = m4.toJsonFull();
    t4["sup_adv"] = n4.toJsonFull();

    // These cells carry only the taxable value, while the turnover total below them is written in
    // full.
    for (const char* key :
         {"zero_rtd", "sez", "rchrg", "exmt", "nil", "non_gst", "ecom_14", "sub_totalAF", "cr_nt",
          "dr_nt", "amd_pos", "amd_neg", "sub_totalHK", "tover_tax_np"})
        r.jsonTable5[key] = z.toJsonTxvalOnly();
    r.jsonTable5["total_tover"] = n5.toJsonFull();

    Json& t6 = r.jsonTable6;
    t6["itc_3b"] = itc.toJsonTaxOnly();
    t6["itc_net"] = itc.toJsonTaxOnly();
    t6["sub_totalBH"] = z.toJsonTaxOnly();
    t6["difference"] = (z - itc).toJsonTaxOnly();
    for (const char* key : {"tran1", "tran2", "isd", "itc_otr", "sub_totalKM", "total_itc_availed"})
        t6[key] = z.toJsonTaxOnly();

    r.jsonTable7["net_itc_aval"] = z.toJsonTaxOnly();
    r.jsonTable10["total_turnover"] = n5.toJsonFull();

    std::vector<GstSectionRow>& rows = r.rows;
    // Matches the number of rows pushed below, headings included; a row added there should raise
    // it.
    rows.reserve(25);
    // Adds an indented line under the latest heading, so the order of the calls is the order
    // shown. Labels are read as Latin-1, so other characters would come out wrong.
    const auto sub = [&](const char* label, const Gstr9Amount& a, bool bold = false) {
        rows.push_back(_row(QString::fromLatin1(label), a, bold, true));
    };
    rows.push_back(g9Heading(QStringLiteral("4 - Outward/Inward Supplies (Tax Payable)")));
    sub("4A - Supplies to Unregistered (B2C)", b2c);
    sub("4B - Supplies to Registered (B2B)", b2b);
    sub("4C - Zero Rated Export (with tax)", z);
    sub("4D - Supplies to SEZ (with tax)", z);
    sub("4E - Deemed Exports", z);
    sub("4F - Advances (tax paid, invoice not issued)", z);
    sub("4G - Inward Supplies (RCM)", z);
    sub("4H - Sub Total (A to G)", h4, true);
    // Shown as summed, with the minus only in the label; the subtraction already sits in 4M.
    sub("4I - Credit Notes (-)", cn);
    sub("4J - Debit Notes (+)", z);
    sub("4K - Amendments (+)", z);
    sub("4L - Amendments (-)", z);
    sub("4M - Sub Total (I to L)", m4, true);
    rows.push_back(_row(QStringLiteral("4N - Supplies & Advances (H+M)"), n4, true));
    rows.push_back(g9Heading(QStringLiteral("5 - Outward Supplies (Tax Not Payable)")));
    rows.push_back(_row(QStringLiteral("5N - Total Turnover"), n5, true));
    rows.push_back(g9Heading(QStringLiteral("6 - ITC Availed")));
    sub("6A - Total ITC as per GSTR-3B", itc);
    sub("6A2 - Net ITC of the Year", itc);
    sub("6O - Total ITC Availed", z);
    rows.push_back(g9Heading(QStringLiteral("7 - Net ITC Available")));
    sub("7J - Net ITC Available for Utilization", z);
    rows.push_back(g9Heading(QStringLiteral("10 - Total Turnover")));
    sub("Total Turnover (as declared)", n5);

    // The totals are the output tax after credit notes; input credit is not taken off.
    r.totalCgst = n4.cgst;
    r.totalSgst = n4.sgst;
    r.totalIgst = n4.igst;
    return r;
}

}  // namespace orvanta
