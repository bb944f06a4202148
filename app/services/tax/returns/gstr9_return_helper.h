#pragma once
// The annual GST return (GSTR-9) engine: a company's sale bills to registered and unregistered
// parties, credit notes, and purchases less debit notes of a period, put into the portal's
// tables 4, 5, 6, 7 and 10 and the 27 rows of the summary; the nil-rated lines (every 0 % line
// without tax) of sales and credit notes in table 5 rather than 4. Every other cell of those
// tables (exports, SEZ, advances, reverse charge, amendments, exempt and non-GST supplies,
// transitional and other credit) is zero whatever the books hold. Reads only; static and
// synchronous on the database the caller's unit of work gives it. Dates are yyyy-mm-dd text and a
// period includes both of its ends; nothing checks that it is one financial year.
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "services/tax/returns/gst_bill_lines.h"
#include "services/tax/returns/gst_read_support.h"
#include "services/tax/returns/gstr9_amount.h"
#include "services/tax/returns/gstr9_summary_result.h"

namespace orvanta {

class SqliteDatabase;
class SqlStatement;

// The year's sale bills split by whether the party is registered.
struct Gstr9Sales {
    Gstr9Amount registered;    // B2B
    Gstr9Amount unregistered;  // B2C, whatever the bill's value or place of supply
};

// The header sums of a period's bills, fed one bill at a time: sale bills ("SALE") to the side
// of their party's GSTIN (GstReturnHelper's rule: the snapshot as billed decides, else the party
// ledger's; registered when not empty), every other type by its own; then the nil-rated lines
// of the sale bills and credit notes, fed one line at a time. The headers are kept in whole
// milli-rupees and the nil-rated lines (their values carry unrounded shares of charges) in exact
// sums (GstSum), as the GSTR-1 return sums them, so the order in which the bills and lines come
// changes no figure and each figure is the exact count rounded once. Cess is 0.
class Gstr9BillTotals {
  public:
    Gstr9BillTotals(SqliteDatabase& db, const QString& companyId) : ledgers_(db, companyId) {}
    // Sums that ask `ledgers` (a copy: the GSTINs it has read are shared) for the parties.
    explicit Gstr9BillTotals(const GstLedgerGstins& ledgers) : ledgers_(ledgers) {}

    // Where add() put a bill; the side its nil-rated lines are taken to by addLine.
    enum Side : size_t { kRegisteredSale, kUnregisteredSale, kCreditNote, kOtherBill };
    // Whether the lines of bills of `side` count for the nil-rated supplies (addLine).
    static bool takesLines(Side side) { return side != kOtherBill; }

    // Adds the bill on the statement's current row, its columns as GstBillLines::BillColumn
    // (of these the type, number, snapshot, account and the four header amounts are read), and
    // answers where it went.
    // RAISES DataError when an amount is not a number (naming the bill) or the party ledgers'
    // GSTINs cannot be read.
    Side add(const SqlStatement& st);
    // add(), giving the bill's four header amounts as read (taxable, CGST, SGST, IGST).
    Side add(const SqlStatement& st, double (&amounts)[4]);
    // Takes an adjusted line of a bill that add() put on `side`: a nil-rated one
    // (GstBillLines::isNilRated) of a sale bill or credit note moves its taxable value from
    // the bill's side to the nil-rated supplies. Other lines change nothing.
    void addLine(Side side, const GstLineView& line);

    // The sale bills by side, their nil-rated lines left out.
    Gstr9Sales sales() const;
    // The sums of the bills of `voucherType` ("SALE": both sides), nil-rated lines of sales and
    // credit notes left out; zero when none came.
    Gstr9Amount ofType(const QString& voucherType) const;
    // The nil-rated lines of the sale bills, and of the credit notes (taxable value only).
    Gstr9Amount nilRatedSales() const { return {nilSales_.value(), 0, 0, 0, 0}; }
    Gstr9Amount nilRatedNotes() const { return {nilNotes_.value(), 0, 0, 0, 0}; }

    // Taxable value and the three taxes in whole milli-rupees.
    struct Milli {
        qint64 taxable = 0;
        qint64 cgst = 0;
        qint64 sgst = 0;
        qint64 igst = 0;
        // The amount, `nil` taken off its taxable value.
        Gstr9Amount amount(const GstSum& nil = {}) const;
        Milli& operator+=(const Milli& o);
    };

    // One part of the sums: the sale bills to registered parties ("B2B"), to unregistered ones
    // ("B2C") or the bills of another type (its name), with the nil-rated lines of its bills
    // (sales and credit notes only). What the kept totals of a day store and add back.
    struct Part {
        QByteArray name;
        Milli sums;
        GstSum nil;
    };
    // The parts that bills came to, B2B and B2C always.
    std::vector<Part> parts() const;
    // Adds a part as parts() gave it, as if its bills and lines had come here.
    void addPart(const Part& part);

  private:
    Milli& typeSums(QByteArrayView type);

    GstSnapshotGstins snapshots_;
    GstLedgerGstins ledgers_;
    Milli registered_, unregistered_;
    // The nil-rated lines' taxable values by side; each is also in its bill's sums until those
    // are read.
    GstSum nilRegistered_, nilUnregistered_, nilNotes_, nilSales_;
    std::vector<std::pair<QByteArray, Milli>> types_;  // in the order first met
    qsizetype lastType_ = -1;
};

class Gstr9ReturnHelper {
  public:
    // The figures of the company's bills dated from..to: from the sums kept of each date
    // (Gstr9KeptTotals) where those can be trusted, else as deriveAnnualData() reads them; the
    // same figures either way.
    // RAISES DataError when a statement fails or a stored amount is not a number.
    static Gstr9SummaryResult getAnnualData(SqliteDatabase& db, const QString& companyId,
                                            const QString& from, const QString& to);
    // The figures read afresh from the bills: one statement for the sale bills, credit notes,
    // purchases and debit notes, and one walk over the lines of the sale bills and credit notes
    // for their nil-rated supplies (table 5E and 5H, left out of 4A, 4B and 4I).
    // RAISES as getAnnualData.
    static Gstr9SummaryResult deriveAnnualData(SqliteDatabase& db, const QString& companyId,
                                               const QString& from, const QString& to);
    // Feeds the bills dated from..to and the lines of the sale bills and credit notes to
    // `totals`, as deriveAnnualData reads them. RAISES as getAnnualData.
    static void addBills(SqliteDatabase& db, const QString& companyId, const QString& from,
                         const QString& to, Gstr9BillTotals& totals);
    // The voucher types whose bills the figures are made from.
    static const QStringList& annualVoucherTypes();
    // Feeds the bills of `voucherTypes` dated from..to that are not cancelled to `take`, on the
    // statement standing on each (GstBillLines::BillColumn: id, type, number, snapshot,
    // account and the four header amounts; the other columns NULL), in no particular order, in
    // one statement. RAISES DataError when it fails, and whatever `take` raises.
    static void forEachBill(SqliteDatabase& db, const QString& companyId, const QString& from,
                            const QString& to, const QStringList& voucherTypes,
                            const std::function<void(const SqlStatement&)>& take);
    // Feeds the bills of annualVoucherTypes() dated from..to that are not cancelled to `bill`
    // as forEachBill does, with the bill's Head (its id and type filled in) to fill in: its
    // header amounts and tag; `bill` answers whether the bill's lines are wanted. Those lines
    // go to `line` as GstBillLines::ViewReader hands them: a bill's lines together, in line id
    // order, a text of the same bytes one address throughout. The bills are taken a batch at a
    // time (`billsPerBatch` whose lines are wanted), the batch's lines read before the next: a
    // year's bills are never held at once.
    // RAISES as forEachBill and GstBillLines::forEachViewOfBills, and whatever `bill` or `line`
    // raises.
    static constexpr size_t kBillsPerBatch = 1 << 16;  // a few megabytes of heads
    static void forEachBillAndLines(
        SqliteDatabase& db, const QString& companyId, const QString& from, const QString& to,
        const std::function<bool(const SqlStatement& st, GstBillLines::Head& head)>& bill,
        const std::function<void(const GstBillLines::Head& bill, const GstLineView& line)>& line,
        size_t billsPerBatch = kBillsPerBatch);
    // The figures from the sums of the bills of annualVoucherTypes() (not cancelled) of the
    // period, however they were read. Never raises.
    static Gstr9SummaryResult annualData(const Gstr9BillTotals& totals);

    // The header sums of the sale bills ("SALE") that are not cancelled, in one statement, each
    // to the side of its party's GSTIN (GstReturnHelper::_partyGstinFromRow: the snapshot as
    // billed decides, else the party ledger's): registered when it is not empty.
    // RAISES as getAnnualData.
    static Gstr9Sales _aggregateSales(SqliteDatabase& db, const QString& companyId,
                                      const QString& from, const QString& to);
    // The header sums of the bills of each of `voucherTypes` that are not cancelled, in the
    // order given, read in one statement. Cess is 0. RAISES as getAnnualData.
    static std::vector<Gstr9Amount> _aggregateVouchers(SqliteDatabase& db, const QString& companyId,
                                                       const QString& from, const QString& to,
                                                       const QStringList& voucherTypes);

    // A summary row of `amount` (its cess is not carried), count and invoice value 0.
    static GstSectionRow _row(const QString& label, const Gstr9Amount& amount, bool bold = false,
                              bool indented = false);
};

}  // namespace orvanta
