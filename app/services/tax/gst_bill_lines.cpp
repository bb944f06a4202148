#include "gst_bill_lines.h"

#include <QtCore/QVariant>

#include <string>
#include <unordered_map>

#include "language/app_strings.h"
#include "services/data_error.h"
#include "services/db/sqlite_database.h"
#include "utils/json.h"

namespace orvanta {

namespace {

// Columns of the lines statement.
enum GstLineColumn {
    kGlBillId,
    kGlBillNo,
    kGlType,
    kGlHsn,
    kGlUnit,
    kGlRate,
    kGlQuantity,
    kGlTaxable,
    kGlCgst,
    kGlSgst,
    kGlIgst,
    kGlHeadTaxable,
    kGlHeadCgst,
    kGlHeadSgst,
    kGlHeadIgst,
};

const char* const kGstLineColumnNames[] = {
    "id",          "invoice_no",  "voucher_type", "hsn_cd",         "uqc_code",
    "gst_rate",    "quantity",    "quantity * rate - discount_amount",
    "cgst_amount", "sgst_amount", "igst_amount",  "taxable_amount", "cgst_total",
    "sgst_total",  "igst_total"};

// The few distinct texts of a column (voucher types, HSN codes, units) shared between lines
// instead of one copy per line.
class GstTextPool {
public:
    const QString& of(QByteArrayView utf8, bool trim) {
        std::string key(utf8.data() ? utf8.data() : "", static_cast<size_t>(utf8.size()));
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            QString text = QString::fromUtf8(utf8);
            it = texts_.emplace(std::move(key), trim ? text.trimmed() : text).first;
        }
        return it->second;
    }

private:
    std::unordered_map<std::string, QString> texts_;
};

double gstLineAmount(const SqlStatement& st, int column) {
    const QVariant v = st.value(column);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) return v.toDouble();
    throw DataError(AppStrings::template_(
        QStringLiteral("gst_return_not_a_number_template"),
        {{QStringLiteral("bill"), st.text(kGlBillNo)},
         {QStringLiteral("column"), QString::fromLatin1(kGstLineColumnNames[column])}}));
}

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

std::vector<GstBillLine> GstBillLines::read(SqliteDatabase& db, const QString& companyId,
                                            const QString& from, const QString& to,
                                            const QStringList& voucherTypes) {
    // Bills in the order of their date, then id, and each bill's lines in id order: the order of
    // the bill index and of the line index on invoice_id, so nothing is sorted.
    SqlStatement st(db, QStringLiteral(
                            "SELECT im.id, im.invoice_no, im.voucher_type, ie.hsn_cd, ie.uqc_code, "
                            "ie.gst_rate, ie.quantity, ie.quantity * ie.rate - ie.discount_amount, "
                            "ie.cgst_amount, ie.sgst_amount, ie.igst_amount, im.taxable_amount, "
                            "im.cgst_total, im.sgst_total, im.igst_total "
                            "FROM invoice_master im JOIN invoice_item_entries ie "
                            "ON ie.invoice_id = im.id "
                            "WHERE im.company_id = ? AND im.voucher_type IN "
                            "(SELECT value FROM json_each(?)) AND im.is_cancelled = 0 "
                            "AND im.invoice_date BETWEEN ? AND ? "
                            "ORDER BY im.invoice_date, im.id, ie.id"));
    Json types = Json::array();
    for (const QString& t : voucherTypes) types.push_back(t.toStdString());
    st.bindAll({companyId, QString::fromStdString(types.dump()), from, to});

    std::vector<GstBillLine> lines;
    GstTextPool typesPool, hsnPool, unitPool;
    qint64 bill = 0;
    size_t first = 0;
    double header[4] = {0, 0, 0, 0};
    while (st.step()) {
        const qint64 id = st.int64(kGlBillId);
        if (lines.empty() || id != bill) {
            if (!lines.empty()) gstAdjustBill(lines, first, header);
            bill = id;
            first = lines.size();
            for (int k = 0; k < 4; ++k) header[k] = gstLineAmount(st, kGlHeadTaxable + k);
        }
        GstBillLine& line = lines.emplace_back();
        line.billId = id;
        line.voucherType = typesPool.of(st.utf8(kGlType), false);
        line.hsnCode = hsnPool.of(st.utf8(kGlHsn), true);
        line.unitCode = unitPool.of(st.utf8(kGlUnit), false);
        line.gstRate = gstLineAmount(st, kGlRate);
        line.quantity = gstLineAmount(st, kGlQuantity);
        line.taxableValue = gstLineAmount(st, kGlTaxable);
        line.cgst = gstLineAmount(st, kGlCgst);
        line.sgst = gstLineAmount(st, kGlSgst);
        line.igst = gstLineAmount(st, kGlIgst);
    }
    if (!lines.empty()) gstAdjustBill(lines, first, header);
    return lines;
}

}  // namespace orvanta
