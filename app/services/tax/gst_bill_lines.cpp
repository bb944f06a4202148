#include "gst_bill_lines.h"

#include "services/db/sqlite_database.h"
#include "services/tax/gst_read_support.h"

namespace orvanta {

namespace {

// Columns of the walk's statement: the bill's (GstBillLines::BillColumn), then the line's, the
// amounts from kGlGstRate on in the order of gstLineAmountColumns.
enum GstLineColumn {
    kGlLineId = GstBillLines::kBillGrand + 1,  // NULL when the bill has no line
    kGlHsn,
    kGlUnit,
    kGlGstRate,
    kGlQuantity,
    kGlRate,
    kGlDiscount,
    kGlCgst,
    kGlSgst,
    kGlIgst,
};

const QStringList& gstLineAmountColumns() {
    static const QStringList columns = {
        QStringLiteral("ie.gst_rate"),        QStringLiteral("ie.quantity"),
        QStringLiteral("ie.rate"),            QStringLiteral("ie.discount_amount"),
        QStringLiteral("ie.cgst_amount"),     QStringLiteral("ie.sgst_amount"),
        QStringLiteral("ie.igst_amount")};
    return columns;
}

const char* const kGlHeadNames[4] = {"taxable_amount", "cgst_total", "sgst_total", "igst_total"};

// Puts the bill's header values, less its other lines, on its first line.
void gstAdjustBill(std::vector<GstBillLine>& lines, size_t first, const double header[4]) {
    GstAmounts others;
    for (size_t i = first + 1; i < lines.size(); ++i) GstBillLines::addTo(others, lines[i], 1);
    GstBillLine& head = lines[first];
    head.taxableValue = header[0] - others.taxable.value();
    head.cgst = header[1] - others.cgst.value();
    head.sgst = header[2] - others.sgst.value();
    head.igst = header[3] - others.igst.value();
}

}  // namespace

void GstBillLines::addTo(GstAmounts& into, const GstBillLine& line, double sign) {
    into.taxable.add(sign * line.taxableValue);
    into.cgst.add(sign * line.cgst);
    into.sgst.add(sign * line.sgst);
    into.igst.add(sign * line.igst);
}

namespace {

// Reads the lines into `lines`, each bill's after the lines already there. `billStart(st)` is
// called on each bill's first row when `withBills` (then bills without lines, and with
// `withCancelled` cancelled bills, come too), and `billDone(lines, first)` once a bill's lines,
// from index `first` on, are adjusted.
template <typename BillStart, typename BillDone>
void gstReadLines(SqliteDatabase& db, const QString& companyId, const QString& from,
                  const QString& to, const QStringList& voucherTypes, bool withBills,
                  bool withCancelled, std::vector<GstBillLine>& lines, BillStart&& billStart,
                  BillDone&& billDone) {
    // Bills in the order of their date, then id, and each bill's lines in id order: the order of
    // the GST indexes of the bills and of their lines, so nothing is sorted and neither table is
    // visited.
    QStringList marks;
    for (qsizetype i = 0; i < voucherTypes.size(); ++i) marks << QStringLiteral("?");
    const QString sql =
        QStringLiteral(
            "SELECT im.id, im.voucher_type, im.invoice_no, im.invoice_date, im.is_cancelled, "
            "im.company_state_code, im.customer_state_code, im.original_invoice_id, "
            "im.party_snapshot_json, im.account_code, im.taxable_amount, im.cgst_total, "
            "im.sgst_total, im.igst_total, im.grand_total, ie.id, ie.hsn_cd, ie.uqc_code, ") +
        gstLineAmountColumns().join(QStringLiteral(", ")) +
        (withBills ? QStringLiteral(" FROM invoice_master im LEFT JOIN invoice_item_entries ie "
                                    "ON ie.invoice_id = im.id AND im.is_cancelled = 0 ")
                   : QStringLiteral(" FROM invoice_master im JOIN invoice_item_entries ie "
                                    "ON ie.invoice_id = im.id ")) +
        QStringLiteral("WHERE im.company_id = ? AND im.voucher_type IN (") +
        marks.join(QStringLiteral(", ")) + QLatin1Char(')') +
        (withBills && withCancelled ? QString() : QStringLiteral(" AND im.is_cancelled = 0")) +
        QStringLiteral(" AND im.invoice_date BETWEEN ? AND ? ORDER BY im.invoice_date, im.id, ie.id");
    SqlStatement st(db, sql);
    QVariantList args = {companyId};
    for (const QString& t : voucherTypes) args << t;
    args << from << to;
    st.bindAll(args);

    GstTextPool typesPool, hsnPool, unitPool;
    qint64 bill = 0;
    bool open = false;  // whether a bill's lines are being read
    size_t first = 0;
    double header[4] = {0, 0, 0, 0};
    const auto close = [&] {
        if (lines.size() > first) gstAdjustBill(lines, first, header);
        billDone(lines, first);
    };
    const auto number = [&](int column) {
        static const QList<QByteArray> names = [] {
            QList<QByteArray> out;
            for (const QString& c : gstLineAmountColumns()) out << c.mid(3).toLatin1();
            return out;
        }();
        return gstNumberAt(st, column, GstBillLines::kBillNo,
                           names.at(column - kGlGstRate).constData());
    };
    while (st.step()) {
        const qint64 id = st.int64(GstBillLines::kBillId);
        if (!open || id != bill) {
            if (open) close();
            open = true;
            bill = id;
            first = lines.size();
            if (withBills) billStart(st);
        }
        if (st.isNull(kGlLineId)) continue;  // a bill without lines, or a cancelled one
        if (lines.size() == first)
            for (int k = 0; k < 4; ++k)
                header[k] = gstNumberAt(st, GstBillLines::kBillTaxable + k, GstBillLines::kBillNo,
                                        kGlHeadNames[k]);
        GstBillLine& line = lines.emplace_back();
        line.billId = id;
        line.voucherType = typesPool.of(st.utf8(GstBillLines::kBillType));
        line.hsnCode = hsnPool.of(st.utf8(kGlHsn), true);
        line.unitCode = unitPool.of(st.utf8(kGlUnit));
        line.gstRate = number(kGlGstRate);
        line.quantity = number(kGlQuantity);
        // The same double arithmetic as quantity * rate - discount_amount in SQL.
        line.taxableValue = line.quantity * number(kGlRate) - number(kGlDiscount);
        line.cgst = number(kGlCgst);
        line.sgst = number(kGlSgst);
        line.igst = number(kGlIgst);
    }
    if (open) close();
}

}  // namespace

void GstBillLines::forEach(SqliteDatabase& db, const QString& companyId, const QString& from,
                           const QString& to, const QStringList& voucherTypes,
                           const std::function<void(const GstBillLine&)>& take) {
    // Only the current bill's lines are held.
    std::vector<GstBillLine> lines;
    gstReadLines(
        db, companyId, from, to, voucherTypes, false, false, lines, [](const SqlStatement&) {},
        [&](std::vector<GstBillLine>& read, size_t) {
            for (const GstBillLine& l : read) take(l);
            read.clear();
        });
}

void GstBillLines::forEachBill(SqliteDatabase& db, const QString& companyId, const QString& from,
                               const QString& to, const QStringList& voucherTypes,
                               bool withCancelled,
                               const std::function<void(const SqlStatement&)>& bill,
                               const std::function<void(const GstBillLine&)>& take) {
    std::vector<GstBillLine> lines;
    gstReadLines(
        db, companyId, from, to, voucherTypes, true, withCancelled, lines,
        [&](const SqlStatement& st) { bill(st); },
        [&](std::vector<GstBillLine>& read, size_t) {
            for (const GstBillLine& l : read) take(l);
            read.clear();
        });
}

std::vector<GstBillLine> GstBillLines::read(SqliteDatabase& db, const QString& companyId,
                                            const QString& from, const QString& to,
                                            const QStringList& voucherTypes) {
    std::vector<GstBillLine> lines;
    gstReadLines(
        db, companyId, from, to, voucherTypes, false, false, lines, [](const SqlStatement&) {},
        [](std::vector<GstBillLine>&, size_t) {});
    return lines;
}

}  // namespace orvanta
