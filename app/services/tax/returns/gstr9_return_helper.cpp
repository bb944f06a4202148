/*
 * Adds up a period's uncancelled bills into GSTR-9 figures and lays them out as table JSON and
 * summary rows. Bill headers go in first, in whole milli-rupees, by registered side for sales and
 * by voucher type otherwise. The nil-rated lines of sales and credit notes are then gathered in
 * separate sums and taken off only when a figure is read. The yearly entry point uses the sums
 * kept per date when they can be had, and otherwise walks bills and lines in batches. Both ways
 * end in the same Gstr9BillTotals, from which one function builds the whole result.
 */
#include "gstr9_return_helper.h"

#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "services/db/sqlite_database.h"
#include "services/tax/returns/gst_bill_lines.h"
#include "services/tax/returns/gst_read_support.h"
#include "services/tax/returns/gstr9_kept_totals.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// The bills of the given types of the period that are not cancelled, in the columns of
// GstBillLines::BillColumn; NULL for the date, the states, the original bill and the grand
// total, which nothing here reads. Types are bound, one placeholder each, unless they are the
// four that the index's condition names anyway.
bool g9AreTheIndexedTypes(const QStringList& types) {
    // Compared as sets, so neither the order of the caller's types nor a repeated one matters.
    const QStringList& all = Gstr9ReturnHelper::annualVoucherTypes();
    return QSet<QString>(types.begin(), types.end()) == QSet<QString>(all.begin(), all.end());
}

// The index's condition stays in the text even when a narrower IN follows, because SQLite uses a
// partial index only when the WHERE clause implies that index's own condition. A type outside that
// condition therefore finds no bills.
QString g9BillsSql(const QStringList& types) {
    // Columns are read by position, so each NULL holds the place of a BillColumn that is not
    // needed; dropping one would shift all those after it.
    QString sql = QStringLiteral(
                      "SELECT im.id, im.voucher_type, im.invoice_no, NULL, NULL, NULL, NULL, "
                      "NULL, im.party_snapshot_json, im.account_code, im.taxable_amount, "
                      "im.cgst_total, im.sgst_total, im.igst_total, NULL FROM invoice_master im "
                      "WHERE im.company_id = ? AND ") +
                  QString::fromLatin1(GstBillLines::kIndexedTypes);
    if (!g9AreTheIndexedTypes(types)) {
        QStringList marks;
        for (qsizetype i = 0; i < types.size(); ++i) marks << QStringLiteral("?");
        sql += QStringLiteral(" AND im.voucher_type IN (") + marks.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    }
    // The placeholders run company, types (if any), from, to; forEachBill binds in exactly this
    // order.
    return sql + QStringLiteral(" AND im.is_cancelled = 0 AND im.invoice_date BETWEEN ? AND ?");
}

// Feeds the bills of `types` of the period to `totals`, in one statement.
void g9ReadTotals(SqliteDatabase& db, const QString& companyId, const QString& from,
                  const QString& to, const QStringList& types, Gstr9BillTotals& totals) {
    // The side that add() answers is dropped and no lines are fed, so totals read this way still
    // contain the nil-rated value in their taxable sums.
    Gstr9ReturnHelper::forEachBill(db, companyId, from, to, types,
                                   [&](const SqlStatement& st) { totals.add(st); });
}

GstSectionRow g9Heading(const QString& label) {
    GstSectionRow r;
    r.label = label;
    r.bold = true;
    return r;
}

}  // namespace

// Only the taxable value is reduced, as a nil-rated line carries no tax. With 1500000 milli
// taxable and 200 rupees nil-rated, the result is 1300 rupees taxable.
Gstr9Amount Gstr9BillTotals::Milli::amount(const GstSum& nil) const {
    const auto rupees = [](qint64 milli) { return static_cast<double>(milli) / 1000.0; };
    return {rupees(taxable) - nil.value(), rupees(cgst), rupees(sgst), rupees(igst), 0};
}

Gstr9BillTotals::Milli& Gstr9BillTotals::Milli::operator+=(const Milli& o) {
    taxable += o.taxable;
    cgst += o.cgst;
    sgst += o.sgst;
    igst += o.igst;
    return *this;
}

// The reverse of addPart(). The two sale sides are given even when zero, while another type
// appears only once typeSums() has met it.
std::vector<Gstr9BillTotals::Part> Gstr9BillTotals::parts() const {
    std::vector<Part> out = {{QByteArrayLiteral("B2B"), registered_, nilRegistered_},
                             {QByteArrayLiteral("B2C"), unregistered_, nilUnregistered_}};
    for (const auto& [name, sums] : types_)
        out.push_back({name, sums, name == QByteArrayView("CREDIT_NOTE") ? nilNotes_ : GstSum{}});
    return out;
}

// nilSales_ is not a part of its own, so it is rebuilt here from both sale sides; without that,
// ofType("SALE") and nilRatedSales() would miss the nil-rated value of added parts.
void Gstr9BillTotals::addPart(const Part& part) {
    if (part.name == QByteArrayView("B2B") || part.name == QByteArrayView("B2C")) {
        const bool registered = part.name == QByteArrayView("B2B");
        (registered ? registered_ : unregistered_) += part.sums;
        (registered ? nilRegistered_ : nilUnregistered_).add(part.nil);
        nilSales_.add(part.nil);
        return;
    }
    typeSums(part.name) += part.sums;
    if (part.name == QByteArrayView("CREDIT_NOTE")) nilNotes_.add(part.nil);
}

// Finds the type's sums, or adds them at zero. The reference holds only until another new type is
// added, since the vector may then move its elements.
Gstr9BillTotals::Milli& Gstr9BillTotals::typeSums(QByteArrayView type) {
    // Bills of one type often follow each other, so the last hit is tried before the search; -1
    // means none yet. An index is kept rather than a pointer because it survives the vector
    // growing.
    if (lastType_ >= 0 && types_[static_cast<size_t>(lastType_)].first == type)
        return types_[static_cast<size_t>(lastType_)].second;
    for (size_t i = 0; i < types_.size(); ++i)
        if (types_[i].first == type) {
            lastType_ = static_cast<qsizetype>(i);
            return types_[i].second;
        }
    // The bytes are copied, because the view may point into a statement's row that is gone after
    // the next step.
    types_.emplace_back(type.toByteArray(), Milli{});
    lastType_ = static_cast<qsizetype>(types_.size() - 1);
    return types_.back().second;
}

Gstr9BillTotals::Side Gstr9BillTotals::add(const SqlStatement& st) {
    double amounts[4];
    return add(st, amounts);
}

Gstr9BillTotals::Side Gstr9BillTotals::add(const SqlStatement& st, double (&amounts)[4]) {
    using B = GstBillLines;
    const QByteArrayView type = st.utf8(B::kBillType);
    Milli* into = nullptr;
    Side side = kOtherBill;
    if (type == QByteArrayView("SALE")) {
        // The rule of GstReturnHelper::partyGstinOf, the ledger asked only when the snapshot
        // does not decide.
        const std::optional<QString>& billed = snapshots_.of(st.utf8(B::kBillSnapshot));
        // A snapshot that decides with an empty GSTIN makes the sale unregistered without asking
        // the ledger; the ledger counts only when the snapshot gives no answer at all.
        const bool isRegistered =
            billed ? !billed->isEmpty() : !ledgers_.of(st.utf8(B::kBillAccount)).isEmpty();
        into = isRegistered ? &registered_ : &unregistered_;
        side = isRegistered ? kRegisteredSale : kUnregisteredSale;
    } else {
        // This pointer into types_ stays good to the end of the call, as nothing below adds
        // another type.
        into = &typeSums(type);
        if (type == QByteArrayView("CREDIT_NOTE")) side = kCreditNote;
    }
    // All four amounts are read before any is added, so a value that raises leaves the sums
    // without a half-counted bill.
    amounts[0] = gstNumberAt(st, B::kBillTaxable, B::kBillNo, "taxable_amount");
    amounts[1] = gstNumberAt(st, B::kBillCgst, B::kBillNo, "cgst_total");
    amounts[2] = gstNumberAt(st, B::kBillSgst, B::kBillNo, "sgst_total");
    amounts[3] = gstNumberAt(st, B::kBillIgst, B::kBillNo, "igst_total");
    // Each amount becomes whole milli-rupees before it is added, so 1180.5 goes in as 1180500 and
    // the integer sums do not depend on the order of the bills.
    into->taxable += money::toMilli(amounts[0]);
    into->cgst += money::toMilli(amounts[1]);
    into->sgst += money::toMilli(amounts[2]);
    into->igst += money::toMilli(amounts[3]);
    return side;
}

// The line's value is already inside its bill's header sum, so it is only noted here and
// subtracted on reading. A registered sale of 1000 with a nil-rated line of 200 keeps 1000000
// milli in registered_ and 200 in nilRegistered_; sales() then gives 800 and nilRatedSales() 200.
void Gstr9BillTotals::addLine(Side side, const GstLineView& line) {
    // Bills of other types must stop here, or the choice below would count their lines among the
    // credit notes.
    if (!takesLines(side) || !GstBillLines::isNilRated(line)) return;
    (side == kRegisteredSale ? nilRegistered_
                             : side == kUnregisteredSale ? nilUnregistered_ : nilNotes_)
        .add(line.taxableValue);
    // Sale lines are summed a second time across both sides, so the total for all sales is rounded
    // once and not put together from two rounded halves.
    if (side != kCreditNote) nilSales_.add(line.taxableValue);
}

Gstr9Sales Gstr9BillTotals::sales() const {
    return {registered_.amount(nilRegistered_), unregistered_.amount(nilUnregistered_)};
}

// Sales are never in types_, because add() splits them by side, so they are joined here from the
// two sides. Purchases and debit notes have nothing taken off.
Gstr9Amount Gstr9BillTotals::ofType(const QString& voucherType) const {
    if (voucherType == QLatin1String("SALE"))
        return Milli{registered_.taxable + unregistered_.taxable,
                     registered_.cgst + unregistered_.cgst, registered_.sgst + unregistered_.sgst,
                     registered_.igst + unregistered_.igst}
            .amount(nilSales_);
    const QByteArray type = voucherType.toUtf8();
    for (const auto& [name, sums] : types_)
        if (name == type)
            return voucherType == QLatin1String("CREDIT_NOTE") ? sums.amount(nilNotes_)
                                                                : sums.amount();
    return {};
}

Gstr9Sales Gstr9ReturnHelper::_aggregateSales(SqliteDatabase& db, const QString& companyId,
                                              const QString& from, const QString& to) {
    Gstr9BillTotals totals(db, companyId);
    g9ReadTotals(db, companyId, from, to, {QStringLiteral("SALE")}, totals);
    return totals.sales();
}

std::vector<Gstr9Amount> Gstr9ReturnHelper::_aggregateVouchers(SqliteDatabase& db,
                                                               const QString& companyId,
                                                               const QString& from,
                                                               const QString& to,
                                                               const QStringList& voucherTypes) {
    // One pass serves all the types. A type named twice is still read once and gives the same
    // amount at both places, and an empty list gives an empty result.
    Gstr9BillTotals totals(db, companyId);
    g9ReadTotals(db, companyId, from, to, voucherTypes, totals);
    std::vector<Gstr9Amount> out;
    out.reserve(static_cast<size_t>(voucherTypes.size()));
    for (const QString& t : voucherTypes) out.push_back(totals.ofType(t));
    return out;
}

void Gstr9ReturnHelper::forEachBill(SqliteDatabase& db, const QString& companyId,
                                    const QString& from, const QString& to,
                                    const QStringList& voucherTypes,
                                    const std::function<void(const SqlStatement&)>& take) {
    // With no types asked for, no statement is prepared.
    if (voucherTypes.isEmpty()) return;
    SqlStatement st(db, g9BillsSql(voucherTypes));
    QVariantList args = {companyId};
    // The same test as in g9BillsSql decides whether types are bound; if the two differed, the
    // number of values would not match the placeholders.
    if (!g9AreTheIndexedTypes(voucherTypes))
        for (const QString& t : voucherTypes) args << t;
    args << from << to;
    st.bindAll(args);
    while (st.step()) take(st);
}

// When exactly these types are asked for, g9BillsSql relies on GstBillLines::kIndexedTypes alone,
// so a type added here must be in that condition too or its bills would not be read.
const QStringList& Gstr9ReturnHelper::annualVoucherTypes() {
    static const QStringList types = {QStringLiteral("SALE"), QStringLiteral("CREDIT_NOTE"),
                                      QStringLiteral("PURCHASE"), QStringLiteral("DEBIT_NOTE")};
    return types;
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

// The bill statement stays open in mid-walk while each full batch has its lines read through the
// separate line reader.
void Gstr9ReturnHelper::forEachBillAndLines(
    SqliteDatabase& db, const QString& companyId, const QString& from, const QString& to,
    const std::function<bool(const SqlStatement& st, GstBillLines::Head& head)>& bill,
    const std::function<void(const GstBillLines::Head& bill, const GstLineView& line)>& line,
    size_t billsPerBatch) {
    billsPerBatch = std::max<size_t>(billsPerBatch, 1);
    GstBillLines::ViewReader lines(db);
    std::vector<GstBillLines::Head> heads;
    heads.reserve(billsPerBatch);
    // The heads point at texts held in this pool, so it has to live until the last batch is read.
    GstTextPool typesPool;
    forEachBill(db, companyId, from, to, annualVoucherTypes(), [&](const SqlStatement& st) {
        GstBillLines::Head& h = heads.emplace_back();
        h.id = st.int64(GstBillLines::kBillId);
        h.voucherType = &typesPool.of(st.utf8(GstBillLines::kBillType));
        // A bill whose lines are not wanted gives its place back, so the batch size counts only
        // bills that need line reading.
        if (!bill(st, h)) {
            heads.pop_back();
            return;
        }
        if (heads.size() < billsPerBatch) return;
        lines.read(heads, line);
        heads.clear();
    });
    // Takes what is left after the last full batch: with 70000 wanted bills and batches of 65536,
    // one read happens inside the walk and the other 4464 bills come here.
    lines.read(heads, line);
}

Gstr9SummaryResult Gstr9ReturnHelper::getAnnualData(SqliteDatabase& db, const QString& companyId,
                                                    const QString& from, const QString& to) {
    // Only an empty answer leads to the fresh derivation; a DataError raised while reading the
    // kept rows goes on to the caller.
    if (const std::optional<Gstr9BillTotals> kept = Gstr9KeptTotals::read(db, companyId, from, to))
        return annualData(*kept);
    return deriveAnnualData(db, companyId, from, to);
}

Gstr9SummaryResult Gstr9ReturnHelper::deriveAnnualData(SqliteDatabase& db,
                                                       const QString& companyId,
                                                       const QString& from, const QString& to) {
    Gstr9BillTotals totals(db, companyId);
    addBills(db, companyId, from, to, totals);
    return annualData(totals);
}

void Gstr9ReturnHelper::addBills(SqliteDatabase& db, const QString& companyId,
                                 const QString& from, const QString& to,
                                 Gstr9BillTotals& totals) {
    forEachBillAndLines(
        db, companyId, from, to,
        [&](const SqlStatement& st, GstBillLines::Head& h) {
            // Fills the head's header amounts as well as the totals, so the line reader has the
            // bill's amounts as they were read.
            const Gstr9BillTotals::Side side = totals.add(st, h.header);
            // The tag carries the side over to the line callback, which casts it back; the
            // registered check is thus made once a bill and not once a line.
            h.tag = side;
            return Gstr9BillTotals::takesLines(side);
        },
        [&](const GstBillLines::Head& bill, const GstLineView& l) {
            totals.addLine(static_cast<Gstr9BillTotals::Side>(bill.tag), l);
        });
}

Gstr9SummaryResult Gstr9ReturnHelper::annualData(const Gstr9BillTotals& totals) {
    const Gstr9Amount z;
    const Gstr9Sales sales = totals.sales();
    const Gstr9Amount& b2b = sales.registered;
    const Gstr9Amount& b2c = sales.unregistered;
    const Gstr9Amount cn = totals.ofType(QStringLiteral("CREDIT_NOTE"));
    // The zeros stand for the cells the books never fill: 4C to 4G, debit notes and
    // amendments of 4J to 4L.
    const Gstr9Amount h4 = b2b + b2c + z + z + z + z + z;
    // Works out as minus the credit notes. With B2B 1000, B2C 500 and credit notes 100, 4H is
    // 1500, 4M is -100 and 4N is 1400.
    const Gstr9Amount m4 = (z + z) - (cn + z);
    const Gstr9Amount n4 = h4 + m4;
    // Table 5 on which no tax is paid: the nil-rated supplies (5E), less the credit notes on
    // them (5H). The zeros stand for 5A to 5D, 5F and the debit notes and amendments of 5I to
    // 5K; 4G is zero too, so 5N is 4N + 5M.
    const Gstr9Amount nil5 = totals.nilRatedSales();
    const Gstr9Amount cn5 = totals.nilRatedNotes();
    const Gstr9Amount g5 = z + z + z + z + nil5 + z;
    const Gstr9Amount l5 = (z + z) - (cn5 + z);
    const Gstr9Amount m5 = g5 + l5;
    // Puts the nil-rated value back into turnover. Going on from 4N of 1400, nil-rated sales of
    // 200 and credit notes on them of 30 make 5M 170 and 5N 1570. The taxes are those of 4N, since
    // the nil-rated amounts have none.
    const Gstr9Amount n5 = n4 + m5 - z;
    // Turns negative when the period's debit notes exceed its purchases.
    const Gstr9Amount itc =
        totals.ofType(QStringLiteral("PURCHASE")) - totals.ofType(QStringLiteral("DEBIT_NOTE"));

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

    Json& t5 = r.jsonTable5;
    for (const char* key : {"zero_rtd", "sez", "rchrg", "exmt"}) t5[key] = z.toJsonTxvalOnly();
    t5["nil"] = nil5.toJsonTxvalOnly();
    for (const char* key : {"non_gst", "ecom_14"}) t5[key] = z.toJsonTxvalOnly();
    t5["sub_totalAF"] = g5.toJsonTxvalOnly();
    t5["cr_nt"] = cn5.toJsonTxvalOnly();
    for (const char* key : {"dr_nt", "amd_pos", "amd_neg"}) t5[key] = z.toJsonTxvalOnly();
    t5["sub_totalHK"] = l5.toJsonTxvalOnly();
    t5["tover_tax_np"] = m5.toJsonTxvalOnly();
    t5["total_tover"] = n5.toJsonFull();

    Json& t6 = r.jsonTable6;
    t6["itc_3b"] = itc.toJsonTaxOnly();
    t6["itc_net"] = itc.toJsonTaxOnly();
    t6["sub_totalBH"] = z.toJsonTaxOnly();
    // Comes out as minus the credit, because the availed total it is set against is zero here:
    // CGST credit of 90 shows as -90.
    t6["difference"] = (z - itc).toJsonTaxOnly();
    for (const char* key : {"tran1", "tran2", "isd", "itc_otr", "sub_totalKM", "total_itc_availed"})
        t6[key] = z.toJsonTaxOnly();

    r.jsonTable7["net_itc_aval"] = z.toJsonTaxOnly();
    r.jsonTable10["total_turnover"] = n5.toJsonFull();

    std::vector<GstSectionRow>& rows = r.rows;
    // Fifteen rows for table 4, four each for 5 and 6, and two each for 7 and 10, headings
    // included.
    rows.reserve(27);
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
    // Shown as a positive amount under its minus label; the deduction itself appears in 4M, which
    // is negative.
    sub("4I - Credit Notes (-)", cn);
    sub("4J - Debit Notes (+)", z);
    sub("4K - Amendments (+)", z);
    sub("4L - Amendments (-)", z);
    sub("4M - Sub Total (I to L)", m4, true);
    rows.push_back(_row(QStringLiteral("4N - Supplies & Advances (H+M)"), n4, true));
    rows.push_back(g9Heading(QStringLiteral("5 - Outward Supplies (Tax Not Payable)")));
    sub("5E - Nil Rated", nil5);
    sub("5H - Credit Notes (-)", cn5);
    rows.push_back(_row(QStringLiteral("5N - Total Turnover"), n5, true));
    rows.push_back(g9Heading(QStringLiteral("6 - ITC Availed")));
    sub("6A - Total ITC as per GSTR-3B", itc);
    sub("6A2 - Net ITC of the Year", itc);
    sub("6O - Total ITC Availed", z);
    rows.push_back(g9Heading(QStringLiteral("7 - Net ITC Available")));
    sub("7J - Net ITC Available for Utilization", z);
    rows.push_back(g9Heading(QStringLiteral("10 - Total Turnover")));
    sub("Total Turnover (as declared)", n5);

    // The result's tax totals are those of 4N, so credit notes are already deducted but input
    // credit is not.
    r.totalCgst = n4.cgst;
    r.totalSgst = n4.sgst;
    r.totalIgst = n4.igst;
    return r;
}

}  // namespace orvanta
