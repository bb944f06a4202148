#pragma once
// The item lines of bills as the GST returns count them: each bill's lines carry between them
// exactly the bill's header values, so the taxable value and tax of its extra charges, and any
// rounding between the header and its lines, fall on the bill's first line (lowest line id) with
// that line's HSN code, rate and unit. Shared by the GSTR-1 and GSTR-9 returns.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <functional>
#include <vector>

namespace orvanta {

class SqliteDatabase;
class SqlStatement;

// A running sum of amounts with the rounding error of each addition carried along (Neumaier),
// so that thousands of lines add up to the double nearest their exact sum and a total that is
// a half paisa on paper rounds the way the paper says.
class GstSum {
  public:
    void add(double v) {
        const double t = sum_ + v;
        if ((sum_ >= 0 ? sum_ : -sum_) >= (v >= 0 ? v : -v))
            carry_ += (sum_ - t) + v;
        else
            carry_ += (v - t) + sum_;
        sum_ = t;
    }
    double value() const { return sum_ + carry_; }

  private:
    double sum_ = 0;
    double carry_ = 0;
};

// Taxable value and the three taxes, summed.
struct GstAmounts {
    GstSum taxable;
    GstSum cgst;
    GstSum sgst;
    GstSum igst;
};

struct GstBillLine {
    qint64 billId = 0;
    QString voucherType;  // the bill's
    QString hsnCode;      // hsn_cd, trimmed
    QString unitCode;     // uqc_code as stored
    double gstRate = 0;   // as stored
    double quantity = 0;  // as stored; never adjusted
    // Adjusted values: quantity x rate - discount_amount, cgst_amount, sgst_amount and
    // igst_amount of the line, except on the bill's first line, which holds the header's
    // taxable_amount, cgst_total, sgst_total and igst_total less the bill's other lines.
    double taxableValue = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
};

class GstBillLines {
  public:
    // The lines of the company's bills of the given voucher types that are not cancelled and are
    // dated from..to (yyyy-mm-dd, both included), ordered by bill date, bill id and line id,
    // with their adjusted values. A bill without item lines gives none. One statement; the
    // types are bound, not written into it.
    // RAISES DataError when the statement fails or an amount of a line or its bill is not a
    // number (naming the bill).
    static std::vector<GstBillLine> read(SqliteDatabase& db, const QString& companyId,
                                         const QString& from, const QString& to,
                                         const QStringList& voucherTypes);
    // The same lines in the same order, handed to `take` one bill at a time as soon as the
    // bill's lines are adjusted, so that a year's lines need not be held at once. The texts of
    // the lines are shared copies that stay alive until the call returns.
    // RAISES DataError as read does, and whatever `take` raises.
    static void forEach(SqliteDatabase& db, const QString& companyId, const QString& from,
                        const QString& to, const QStringList& voucherTypes,
                        const std::function<void(const GstBillLine&)>& take);

    // Columns of the bill in the statement `forEachBill` hands over (invoice_master's).
    enum BillColumn {
        kBillId,
        kBillType,
        kBillNo,
        kBillDate,
        kBillCancelled,
        kBillCompanyState,
        kBillCustomerState,
        kBillOriginal,  // original_invoice_id, NULL when none
        kBillSnapshot,  // party_snapshot_json
        kBillAccount,
        kBillTaxable,
        kBillCgst,
        kBillSgst,
        kBillIgst,
        kBillGrand,
    };
    // Every bill column (the `billColumns` of the walks).
    static constexpr unsigned kAllBillColumns = (1u << (kBillGrand + 1)) - 1;
    // One walk over the bills of forEach, each bill with its lines: `bill` gets the statement
    // standing on the bill (BillColumn; its amounts not checked yet), then `take` each of its
    // lines as forEach hands them. Bills without item lines come too, and with `withCancelled`
    // the cancelled ones (no lines) as well. Of the bill's columns only those of `billColumns`
    // (bits 1 << BillColumn) are read, besides id, type, number and the four header amounts;
    // the others are NULL. One statement.
    // RAISES as forEach, and whatever `bill` or `take` raises.
    static void forEachBill(SqliteDatabase& db, const QString& companyId, const QString& from,
                            const QString& to, const QStringList& voucherTypes, bool withCancelled,
                            unsigned billColumns,
                            const std::function<void(const SqlStatement&)>& bill,
                            const std::function<void(const GstBillLine&)>& take);
    // forEachBill with the lines kept: all of them, as read() gives them.
    static std::vector<GstBillLine> readWithBills(
        SqliteDatabase& db, const QString& companyId, const QString& from, const QString& to,
        const QStringList& voucherTypes, bool withCancelled, unsigned billColumns,
        const std::function<void(const SqlStatement&)>& bill);

    // A bill whose lines forEachOfBills reads: its id, its type (a text that outlives the
    // call) and its header's taxable value, CGST, SGST and IGST.
    struct Head {
        qint64 id = 0;
        const QString* voucherType = nullptr;
        double header[4] = {0, 0, 0, 0};
    };
    // The adjusted lines of `bills` (read however the caller likes: their header values as
    // forEach would put them), handed to `take` one bill at a time in bill id, then line id
    // order. Sorts `bills` by id. The lines are read by ranges of bill ids from the lines'
    // index, with no join: lines of other bills in a range are passed over.
    // RAISES DataError when a statement fails or an amount of a line is not a number (naming
    // the bill), and whatever `take` raises.
    static void forEachOfBills(SqliteDatabase& db, std::vector<Head>& bills,
                               const std::function<void(const GstBillLine&)>& take);

    // Adds the adjusted values of `line`, times `sign`, to `into`.
    static void addTo(GstAmounts& into, const GstBillLine& line, double sign);
};

}  // namespace orvanta
