#pragma once
// The item lines of bills as the GST returns count them: each bill's lines carry between them
// exactly the bill's header values. A sale or purchase bill's extra charges (its saved charge
// rows, a discount below zero) fall on the lines that bore them, each group of HSN code and rate
// taking the share and tax the bill's own split gave it (ExtraChargeGst); whatever else the
// header holds beyond its lines and charges (the typed taxes of a purchase, the paise a purchase
// rounds off its unrounded lines, a note's held figures) falls on the bill's first taxed line
// (lowest line id whose GST rate is not 0; the first line when none is taxed). A line at 0 % that carries no
// tax is a nil-rated supply, its share of the charges included. Shared by the GSTR-1 and GSTR-9
// returns.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/money.h"

namespace orvanta {

class SqliteDatabase;
class SqlStatement;

// An amount in millionths of a paisa, rounded to the nearest, when that is plain from its
// double: below 10^6 rupees the scaled double lies within a hundredth of a unit of the exact
// product, so one that is not near a half of a unit rounds as the amount's paise and what it
// holds below a paisa (money::toPaise and the rest, rounded to the unit) would. False for
// anything else, which goes that longer way.
inline bool gstPlainUnits(double rupees, qint64& units) {
    if (!(std::abs(rupees) < 1e6)) return false;
    const double scaled = rupees * 1e8;
    const double nearest = std::nearbyint(scaled);
    if (!(std::abs(scaled - nearest) < 0.4)) return false;
    units = static_cast<qint64>(nearest);
    return true;
}

// A running sum of amounts, kept exactly in millionths of a paisa, each amount taken as its
// decimal to that place: the same amounts give the same sum in any order, and that sum is the
// double nearest their decimal total, so a total that is a half paisa on paper rounds the way
// the paper says. (Summed as binary fractions, 1234.5675 and 1636.8175 would come to a double a
// hair below 2871.385.) Amounts from 10^15 rupees on, infinities and NaN are added as doubles
// beside it.
class GstSum {
  public:
    __extension__ typedef __int128 Units;
    void add(double v) {
        if (!(std::abs(v) < 1e15)) {
            outside_ += v;
            return;
        }
        units_ += unitsOf(v);
    }
    // The millionths of a paisa an amount below 10^15 rupees counts for here: an amount
    // converted once can be added (or taken off, negated) to several sums by addUnits.
    static Units unitsOf(double v) {
        if (qint64 plain = 0; gstPlainUnits(v, plain)) return plain;
        const qint64 paise = money::toPaise(v);
        const double below = v - money::fromPaise(paise);
        return static_cast<Units>(paise) * kPerPaisa + std::llround(below * 1e8);
    }
    void addUnits(Units units) { units_ += units; }
    // The sum rounded to paise as the portal file rounds value() to two places, for a sum
    // under ten million rupees with nothing added beside: its decimal then has at most fifteen
    // digits, the shortest form of the double value() gives, so the units rounded half away
    // from zero are what the double's decimal rounds to. Nothing for any other sum.
    std::optional<qint64> paise() const {
        constexpr Units kShort = 1'000'000'000'000'000;
        if (outside_ != 0 || !(units_ > -kShort && units_ < kShort)) return std::nullopt;
        const qint64 magnitude = static_cast<qint64>(units_ < 0 ? -units_ : units_);
        const qint64 whole = magnitude / kPerPaisa + (magnitude % kPerPaisa >= kPerPaisa / 2 ? 1 : 0);
        return units_ < 0 ? -whole : whole;
    }
    double value() const {
        constexpr Units kExact = Units(1) << 53;
        if (units_ > -kExact && units_ < kExact)
            return static_cast<double>(units_) / 1e8 + outside_;
        // Beyond the integers a double holds: the nearest double of the decimal, from its text.
        const std::string text = keptUnits() + "e-8";
        double out = 0;
        std::from_chars(text.data(), text.data() + text.size(), out);
        return out + outside_;
    }
    // Adds another sum's amounts, as if each had been added here.
    void add(const GstSum& other) {
        units_ += other.units_;
        outside_ += other.outside_;
    }
    // The sum as it is kept in a table: its exact part as the decimal text of its units, and
    // the part added as doubles. kept() of those texts gives the very same sum back.
    std::string keptUnits() const {
        if (units_ == 0) return "0";
        const Units magnitude = units_ < 0 ? -units_ : units_;
        std::string digits;
        for (Units m = magnitude; m > 0; m /= 10) digits.insert(digits.begin(), char('0' + int(m % 10)));
        return units_ < 0 ? "-" + digits : digits;
    }
    double keptOutside() const { return outside_; }
    // The sum of keptUnits() and keptOutside(); a text that is not such a number gives nothing.
    static std::optional<GstSum> kept(std::string_view units, double outside) {
        GstSum sum;
        sum.outside_ = outside;
        const bool negative = !units.empty() && units.front() == '-';
        if (negative) units.remove_prefix(1);
        if (units.empty() || units.size() > 38) return std::nullopt;
        for (const char c : units) {
            if (c < '0' || c > '9') return std::nullopt;
            sum.units_ = sum.units_ * 10 + (c - '0');
        }
        if (negative) sum.units_ = -sum.units_;
        return sum;
    }

  private:
    static constexpr qint64 kPerPaisa = 1'000'000;
    Units units_ = 0;
    double outside_ = 0;
};

// A running sum of quantities, kept exactly in millionths of a unit: a quantity is a decimal of
// a few places as keyed (three at most), so the sum is that of the decimals, and a total that is
// a half at two places rounds the way the paper says. A quantity's double, 0.285, lies a hair
// below its decimal; summed as doubles, 0.285 and 0.5 would print 0.78.
class GstQuantitySum {
  public:
    void add(double quantity) { millionths_ += std::llround(quantity * 1e6); }
    double value() const { return static_cast<double>(millionths_) / 1e6; }
    // Adds another sum's quantities, as if each had been added here.
    void add(const GstQuantitySum& other) { millionths_ += other.millionths_; }
    // The sum as it is kept in a table, and the sum of such a kept number.
    qint64 keptMillionths() const { return millionths_; }
    static GstQuantitySum kept(qint64 millionths) {
        GstQuantitySum sum;
        sum.millionths_ = millionths;
        return sum;
    }

  private:
    qint64 millionths_ = 0;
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
    // Adjusted values: quantity x rate to the paisa (halves away from zero, on the numbers as
    // written) - discount_amount, cgst_amount, sgst_amount and
    // igst_amount of the line, plus its group's share of the bill's charges and its tax on the
    // group's first line; on the bill's first taxed line (its first line when none is taxed)
    // the header's taxable_amount, cgst_total, sgst_total and igst_total less the bill's other
    // lines.
    double taxableValue = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
};

// A line as GstBillLines::forEachViewOfBills hands it: GstBillLine's values, its texts the
// reader's own copies, alive until the call returns.
struct GstLineView {
    qint64 billId = 0;
    const QString* voucherType = nullptr;
    const QString* hsnCode = nullptr;
    const QString* unitCode = nullptr;
    double gstRate = 0;
    double quantity = 0;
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

    // The condition of the GST index of the bills, word for word: a statement over bills that
    // states it (besides its own choice of types) may read that index.
    static constexpr const char* kIndexedTypes =
        "im.voucher_type IN ('SALE', 'CREDIT_NOTE', 'PURCHASE', 'DEBIT_NOTE')";

    // Columns of invoice_master in the statements over bills that the GST readers share.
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
    // A bill whose lines forEachOfBills reads: its id, its type (a text that outlives the
    // call) and its header's taxable value, CGST, SGST and IGST; the reader fills in its
    // charges.
    struct Head {
        qint64 id = 0;
        const QString* voucherType = nullptr;
        double header[4] = {0, 0, 0, 0};
        size_t tag = 0;       // the caller's
        double charges = 0;   // the sum of its saved charge rows, set by the reader
    };
    // The adjusted lines of `bills` (read however the caller likes: their header values as
    // forEach would put them), handed to `take` one bill at a time in bill id, then line id
    // order. Sorts `bills` by id. The lines are read by ranges of bill ids from the lines'
    // index, with no join: lines of other bills in a range are passed over; their charges
    // likewise from the charge rows' index.
    // RAISES DataError when a statement fails or an amount of a line is not a number (naming
    // the bill), and whatever `take` raises.
    static void forEachOfBills(
        SqliteDatabase& db, std::vector<Head>& bills,
        const std::function<void(const Head& bill, const GstBillLine& line)>& take);
    // The same lines in the same order as views, for a caller that keeps none of them: a text
    // of the same bytes is the same address throughout the call.
    // RAISES as forEachOfBills does.
    static void forEachViewOfBills(
        SqliteDatabase& db, std::vector<Head>& bills,
        const std::function<void(const Head& bill, const GstLineView& line)>& take);
    // Reads the views of the lines of bills handed to it a batch at a time, so that a period's
    // bills need not all be held at once: each batch as forEachViewOfBills reads its bills, and
    // a text of the same bytes is the same address for the reader's whole life, across batches.
    class ViewReader {
      public:
        explicit ViewReader(SqliteDatabase& db);
        ~ViewReader();
        ViewReader(const ViewReader&) = delete;
        ViewReader& operator=(const ViewReader&) = delete;
        // The lines of `bills` (sorted by id on the way) to `take`, as forEachViewOfBills.
        // RAISES as forEachViewOfBills does.
        void read(std::vector<Head>& bills,
                  const std::function<void(const Head& bill, const GstLineView& line)>& take);

      private:
        struct State;
        std::unique_ptr<State> state_;
    };

    // A line's value as its bill took it: its quantity times its rate to the paisa, on the
    // numbers as written, halves away from zero, less its discount. A note's line of half a unit
    // at 576.43 took 288.22; the unrounded product, 288.21499..., would leave the half paisa to
    // its other lines. RAISES DataError as money::roundedProductPaise.
    static double lineValue(double quantity, double rate, double discount);

    // Adds the adjusted values of `line`, times `sign`, to `into`.
    static void addTo(GstAmounts& into, const GstBillLine& line, double sign);
    static void addTo(GstAmounts& into, const GstLineView& line, double sign);

    // Whether an adjusted line (a GstBillLine or a GstLineView) is a nil-rated supply: its rate
    // is 0 % and it carries no tax to the paisa. The item master cannot tell nil-rated from
    // exempt goods, so every such line counts as nil-rated. (A 0 % line that carries the tax of
    // a bill's taxed charges, on a bill with no taxed line, is not: that tax is reported.)
    template <typename Line>
    static bool isNilRated(const Line& line) {
        return noHundredth(line.gstRate) && noHundredth(line.cgst) && noHundredth(line.sgst) &&
               noHundredth(line.igst);
    }

  private:
    // Whether a number rounds to no hundredth (as money::toPaise counts): plain away from the
    // half; near it, or not a number, money::isSettled says (and raises).
    static bool noHundredth(double v) {
        const double scaled = std::abs(v * 100.0);
        if (scaled < 0.49) return true;
        if (scaled > 0.51 && scaled < 0x1p40) return false;
        return money::isSettled(v);
    }
};

}  // namespace orvanta
