#include "gst_bill_lines.h"

#include <QtCore/QHash>

#include <algorithm>
#include <iterator>
#include <optional>

#include "language/app_strings.h"
#include "services/db/sqlite_database.h"
#include "services/tax/returns/gst_read_support.h"
#include "services/vouchers/bills/extra_charge_gst.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// Columns of the walk's statement: the bill's (GstBillLines::BillColumn), then the line's, the
// amounts from kGlGstRate on in the order of gstLineAmountColumns.
enum GstLineColumn {
    kGlLineId = GstBillLines::kBillGrand + 1,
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

// Raises the error of an amount of a line that is not a number, naming the bill.
[[noreturn]] void gstLineNotANumber(SqliteDatabase& db, qint64 billId, const QString& column) {
    SqlStatement st(db, QStringLiteral("SELECT invoice_no FROM invoice_master WHERE id = ?"));
    st.bind(1, billId);
    const QString no = st.step() ? st.text(0) : QString::number(billId);
    throw DataError(AppStrings::template_(QStringLiteral("gst_return_not_a_number_template"),
                                          {{QStringLiteral("bill"), no},
                                           {QStringLiteral("column"), column}}));
}

// Sorts bills by id. A period's bills mostly hold a narrow band of ids: then each is put at
// its place in that band, in one pass, instead of being sorted.
void gstSortById(std::vector<GstBillLines::Head>& bills) {
    using Head = GstBillLines::Head;
    const auto byId = [](const Head& a, const Head& b) { return a.id < b.id; };
    if (std::is_sorted(bills.begin(), bills.end(), byId)) return;
    const auto [low, high] = std::minmax_element(bills.begin(), bills.end(), byId);
    const qint64 lowId = low->id;
    const quint64 span = static_cast<quint64>(high->id - lowId) + 1;
    if (span > 4 * static_cast<quint64>(bills.size())) {
        std::sort(bills.begin(), bills.end(), byId);
        return;
    }
    constexpr quint32 kNone = 0xffffffffu;
    std::vector<quint32> at(span, kNone);
    bool unique = true;
    for (size_t i = 0; i < bills.size() && unique; ++i) {
        quint32& slot = at[static_cast<size_t>(bills[i].id - lowId)];
        unique = slot == kNone;
        slot = static_cast<quint32>(i);
    }
    if (!unique) {  // the same bill twice: not from one statement over bills
        std::sort(bills.begin(), bills.end(), byId);
        return;
    }
    std::vector<Head> sorted;
    sorted.reserve(bills.size());
    for (const quint32 i : at)
        if (i != kNone) sorted.push_back(bills[i]);
    bills.swap(sorted);
}

// Adds the adjusted values of a line (a GstBillLine or a GstLineView), times `sign`.
template <typename Line>
void gstAddLine(GstAmounts& into, const Line& line, double sign) {
    into.taxable.add(sign * line.taxableValue);
    into.cgst.add(sign * line.cgst);
    into.sgst.add(sign * line.sgst);
    into.igst.add(sign * line.igst);
}

const QString& gstHsnOf(const GstBillLine& line) {
    return line.hsnCode;
}
const QString& gstHsnOf(const GstLineView& line) {
    return *line.hsnCode;
}

// A bill's amounts while its charges are spread and its header put on its lines: whole
// millionths of a paisa, so that a share that is a half paisa on paper stays one, and the
// first taxed line takes exactly what the header holds beyond the others. In doubles the
// header less the other lines lands a hair either side of such a half.
__extension__ typedef __int128 GstUnits;
constexpr GstUnits kGstUnitsPerPaisa = 1'000'000;

// An amount in units: its paise as written, and what it holds below a paisa (a purchase's exact
// taxes) to the unit.
// RAISES DataError as money::toPaise().
GstUnits gstUnitsOf(double rupees) {
    if (qint64 plain = 0; gstPlainUnits(rupees, plain)) return plain;
    const qint64 paise = money::toPaise(rupees);
    const double below = rupees - money::fromPaise(paise);
    return GstUnits(paise) * kGstUnitsPerPaisa + std::llround(below * 1e8);
}

double gstRupeesOf(GstUnits units) {
    return static_cast<double>(units) / 1e8 + 0.0;
}

// n / d rounded half away from zero on the magnitude, the sign of n kept; d > 0.
GstUnits gstDivided(GstUnits n, GstUnits d) {
    const GstUnits magnitude = n < 0 ? -n : n;
    const GstUnits q = (2 * magnitude + d) / (2 * d);
    return n < 0 ? -q : q;
}

// a x b / d rounded as gstDivided; nullopt when a x b (or the doubling) leaves 127 bits.
std::optional<GstUnits> gstShareOf(GstUnits a, GstUnits b, GstUnits d) {
    GstUnits n = 0;
    if (__builtin_mul_overflow(a, b, &n) || n > (GstUnits(1) << 125) || n < -(GstUnits(1) << 125))
        return std::nullopt;
    return gstDivided(n, d);
}

// The four amounts of a line in units.
struct GstLineUnits {
    GstUnits v[4] = {0, 0, 0, 0};  // taxable value, CGST, SGST, IGST
};

template <typename Line>
GstLineUnits gstUnitsOfLine(const Line& line) {
    return {{gstUnitsOf(line.taxableValue), gstUnitsOf(line.cgst), gstUnitsOf(line.sgst),
             gstUnitsOf(line.igst)}};
}

// Spreads a sale or purchase bill's net extra charges (the sum of its saved charge rows) over
// its lines (`first` up to `end`, their units in `units`) as the bill's own split of them did:
// each group of HSN code and rate takes the charges times its taxable value over the lines'
// total, and the tax at its rate on that share, integrated when the header or a line carries
// any. A sale's taxes are the split's own, each rounded up to whole rupees; a purchase's are
// exact, as its share. A group's share and its tax go on the group's first line. Notes carry no
// charges.
template <typename Line>
void gstSpreadCharges(const std::vector<Line>& lines, size_t first, size_t end,
                      std::vector<GstLineUnits>& units, const double header[4],
                      const QString& voucherType, double netCharges) {
    const bool sale = voucherType == QLatin1String("SALE");
    if (!sale && voucherType != QLatin1String("PURCHASE")) return;
    const qint64 chargesPaise = money::toPaise(netCharges);
    if (chargesPaise == 0) return;
    bool interState = !money::isSettled(header[3]);
    for (size_t i = first; i < end; ++i)
        interState = interState || !money::isSettled(lines[i].igst);
    // The groups in the order their keys first occur: the first line of each and its taxable
    // value.
    // Two lines are of one group when their codes are the same text and their rates the same
    // number as the split writes it (ExtraChargeGst::key), which is the same double.
    const auto sameRate = [](double a, double b) {
        return std::signbit(a) == std::signbit(b) && (a == b || (std::isnan(a) && std::isnan(b)));
    };
    // Each group's taxable value also as the split summed it: in doubles, in the lines' order.
    thread_local std::vector<size_t> firstOf;
    thread_local std::vector<GstUnits> taxableOf;
    thread_local std::vector<double> taxableSplit;
    firstOf.clear();
    taxableOf.clear();
    taxableSplit.clear();
    GstUnits total = 0;
    double totalSplit = 0;
    for (size_t i = first; i < end; ++i) {
        const QString& hsn = gstHsnOf(lines[i]);
        const double rate = lines[i].gstRate;
        size_t at = 0;
        while (at < firstOf.size() &&
               !(sameRate(lines[firstOf[at]].gstRate, rate) && gstHsnOf(lines[firstOf[at]]) == hsn))
            ++at;
        if (at == firstOf.size()) {
            firstOf.push_back(i);
            taxableOf.push_back(0);
            taxableSplit.push_back(0);
        }
        const GstUnits value = units[i - first].v[0];
        taxableOf[at] += value;
        total += value;
        taxableSplit[at] += lines[i].taxableValue;
        totalSplit += lines[i].taxableValue;
    }
    if (gstDivided(total, kGstUnitsPerPaisa) <= 0) return;
    // A sale's taxes on the shares are the whole rupees its split rounded them up to; the split
    // gives none when its own total comes to no paisa.
    if (sale && money::toPaise(totalSplit) <= 0) return;
    const GstUnits charges = GstUnits(chargesPaise) * kGstUnitsPerPaisa;
    const GstUnits halves = interState ? 1 : 2;
    for (size_t k = 0; k < firstOf.size(); ++k) {
        GstLineUnits& line = units[firstOf[k] - first];
        const double rate = lines[firstOf[k]].gstRate;
        const std::optional<GstUnits> share = gstShareOf(charges, taxableOf[k], total);
        line.v[0] += share ? *share
                           : GstUnits(static_cast<double>(charges) *
                                      static_cast<double>(taxableOf[k]) /
                                      static_cast<double>(total));
        GstUnits tax[3] = {0, 0, 0};  // CGST, SGST, IGST
        if (sale) {
            const ChargeShare split = ExtraChargeGst::shareOf(interState, rate, taxableSplit[k],
                                                              totalSplit, true, netCharges);
            tax[0] = gstUnitsOf(split.cgst);
            tax[1] = gstUnitsOf(split.sgst);
            tax[2] = gstUnitsOf(split.igst);
        } else {
            // The charges x group / total x rate (hundredths of a percent) / 10000, halved within
            // the state, rounded once.
            const qint64 hundredths = money::rateHundredths(rate);
            GstUnits part = 0;
            if (const std::optional<GstUnits> n =
                    gstShareOf(charges, taxableOf[k] * hundredths, total * 10000 * halves))
                part = *n;
            else
                part = GstUnits(static_cast<double>(charges) * static_cast<double>(taxableOf[k]) *
                                static_cast<double>(hundredths) /
                                (static_cast<double>(total) * 10000.0 * double(halves)));
            if (interState) {
                tax[2] = part;
            } else {
                tax[0] = part;
                tax[1] = part;
            }
        }
        for (int t = 0; t < 3; ++t) line.v[1 + t] += tax[t];
    }
}

// Puts the bill's charges on the lines that bore them, then the rest of its header values, less
// its lines, on its first taxed line (its first line when none is taxed): the lines from
// `first` up to `end`. So the lines add up to the header: what a purchase's typed taxes and the
// paise it rounded off its lines, or a note's held figures, differ from its lines and charges
// by falls there.
template <typename Line>
void gstAdjustBill(std::vector<Line>& lines, size_t first, size_t end, const double header[4],
                   const QString& voucherType, double netCharges) {
    thread_local std::vector<GstLineUnits> units;
    units.clear();
    for (size_t i = first; i < end; ++i) units.push_back(gstUnitsOfLine(lines[i]));
    gstSpreadCharges(lines, first, end, units, header, voucherType, netCharges);
    size_t at = first;
    for (size_t i = first; i < end; ++i)
        if (money::rateHundredths(lines[i].gstRate) != 0) {
            at = i;
            break;
        }
    for (int k = 0; k < 4; ++k) {
        GstUnits rest = gstUnitsOf(header[k]);
        for (const GstLineUnits& u : units) rest -= u.v[k];
        units[at - first].v[k] += rest;
    }
    for (size_t i = first; i < end; ++i) {
        const GstLineUnits& u = units[i - first];
        Line& line = lines[i];
        line.taxableValue = gstRupeesOf(u.v[0]);
        line.cgst = gstRupeesOf(u.v[1]);
        line.sgst = gstRupeesOf(u.v[2]);
        line.igst = gstRupeesOf(u.v[3]);
    }
}

// Makes `into` share `text`, unless it already does.
void gstShare(QString& into, const QString& text) {
    if (into.constData() != text.constData() || into.size() != text.size()) into = text;
}

// Calls `read(at, end)` for each run of the bills (sorted by id) whose ids lie close together,
// [at, end), with `st` reset and bound to the run's first and last id: a run is read as one
// range of the lines' index (lines of other bills in it are passed over).
template <typename Read>
void gstEachRun(SqlStatement& st, const std::vector<GstBillLines::Head>& bills, Read&& read) {
    constexpr qint64 kGap = 64;
    size_t at = 0;
    while (at < bills.size()) {
        size_t end = at + 1;
        while (end < bills.size() && bills[end].id - bills[end - 1].id <= kGap) ++end;
        st.reset();
        st.bindAll({bills[at].id, bills[end - 1].id});
        read(at, end);
        at = end;
    }
}

}  // namespace

double GstBillLines::lineValue(double quantity, double rate, double discount) {
    // Mostly whole units at a rate in paise: then the product is plain. A rate is in paise when
    // it is the double of its hundredths, so it is written so too.
    if (std::abs(quantity) < 0x1p31 && quantity == std::trunc(quantity) &&
        std::abs(rate) < 0x1p24) {
        const double hundredths = std::nearbyint(rate * 100.0);
        if (hundredths / 100.0 == rate)
            return money::fromPaise(static_cast<qint64>(quantity) *
                                    static_cast<qint64>(hundredths)) -
                   discount;
    }
    return money::fromPaise(money::roundedProductPaise(quantity, rate)) - discount;
}

void GstBillLines::addTo(GstAmounts& into, const GstBillLine& line, double sign) {
    gstAddLine(into, line, sign);
}

void GstBillLines::addTo(GstAmounts& into, const GstLineView& line, double sign) {
    gstAddLine(into, line, sign);
}

namespace {

// The bill columns of the walk's statement, in BillColumn order.
const char* const kGlBillColumnNames[] = {
    "im.id",           "im.voucher_type",        "im.invoice_no",          "im.invoice_date",
    "im.is_cancelled", "im.company_state_code",  "im.customer_state_code", "im.original_invoice_id",
    "im.party_snapshot_json", "im.account_code", "im.taxable_amount",      "im.cgst_total",
    "im.sgst_total",   "im.igst_total",          "im.grand_total"};
static_assert(std::size(kGlBillColumnNames) == GstBillLines::kBillGrand + 1);

// The columns the walk itself reads: the bill, its number for the errors, its type and the
// header amounts its first line is adjusted to.
constexpr unsigned kGlWalkColumns =
    (1u << GstBillLines::kBillId) | (1u << GstBillLines::kBillType) |
    (1u << GstBillLines::kBillNo) | (1u << GstBillLines::kBillTaxable) |
    (1u << GstBillLines::kBillCgst) | (1u << GstBillLines::kBillSgst) |
    (1u << GstBillLines::kBillIgst);

// Reads the lines into `lines`, each bill's after the lines already there, and calls
// `billDone(lines, first)` once a bill's lines, from index `first` on, are adjusted. Bill
// columns the walk does not read are NULL.
template <typename BillDone>
void gstReadLines(SqliteDatabase& db, const QString& companyId, const QString& from,
                  const QString& to, const QStringList& voucherTypes,
                  std::vector<GstBillLine>& lines, BillDone&& billDone) {
    // Bills in the order of their date, then id, and each bill's lines in id order: the order of
    // the GST indexes of the bills and of their lines, so nothing is sorted and neither table is
    // visited.
    QStringList marks;
    for (qsizetype i = 0; i < voucherTypes.size(); ++i) marks << QStringLiteral("?");
    QStringList columns;
    for (int c = 0; c <= GstBillLines::kBillGrand; ++c)
        columns << ((kGlWalkColumns & (1u << c)) ? QString::fromLatin1(kGlBillColumnNames[c])
                                                 : QStringLiteral("NULL"));
    columns << QStringLiteral("ie.id") << QStringLiteral("ie.hsn_cd")
            << QStringLiteral("ie.uqc_code") << gstLineAmountColumns();
    const QString sql =
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM invoice_master im JOIN invoice_item_entries ie "
                       "ON ie.invoice_id = im.id WHERE im.company_id = ? AND ") +
        QString::fromLatin1(GstBillLines::kIndexedTypes) +
        QStringLiteral(" AND im.voucher_type IN (") +
        marks.join(QStringLiteral(", ")) +
        QStringLiteral(") AND im.is_cancelled = 0 AND im.invoice_date BETWEEN ? AND ? "
                       "ORDER BY im.invoice_date, im.id, ie.id");
    QVariantList args = {companyId};
    for (const QString& t : voucherTypes) args << t;
    args << from << to;
    // The net charges of the same bills, by bill.
    QHash<qint64, double> chargesOf;
    {
        SqlStatement charges(
            db, QStringLiteral("SELECT ec.invoice_id, TOTAL(ec.amount) FROM invoice_extra_charges "
                               "ec JOIN invoice_master im ON im.id = ec.invoice_id WHERE "
                               "im.company_id = ? AND ") +
                    QString::fromLatin1(GstBillLines::kIndexedTypes) +
                    QStringLiteral(" AND im.voucher_type IN (") + marks.join(QStringLiteral(", ")) +
                    QStringLiteral(") AND im.is_cancelled = 0 AND im.invoice_date BETWEEN ? AND ? "
                                   "GROUP BY ec.invoice_id"));
        charges.bindAll(args);
        while (charges.step()) chargesOf.insert(charges.int64(0), charges.number(1).value_or(0));
    }
    SqlStatement st(db, sql);
    st.bindAll(args);

    GstTextPool typesPool, hsnPool, unitPool;
    const QString* billType = nullptr;
    qint64 bill = 0;
    bool open = false;  // whether a bill's lines are being read
    size_t first = 0;
    double header[4] = {0, 0, 0, 0};
    const auto close = [&] {
        if (lines.size() > first)
            gstAdjustBill(lines, first, lines.size(), header, lines[first].voucherType,
                          chargesOf.value(bill));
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
            billType = &typesPool.of(st.utf8(GstBillLines::kBillType));
        }
        if (lines.size() == first)
            for (int k = 0; k < 4; ++k)
                header[k] = gstNumberAt(st, GstBillLines::kBillTaxable + k, GstBillLines::kBillNo,
                                        kGlHeadNames[k]);
        GstBillLine& line = lines.emplace_back();
        line.billId = id;
        line.voucherType = *billType;
        line.hsnCode = hsnPool.of(st.utf8(kGlHsn), true);
        line.unitCode = unitPool.of(st.utf8(kGlUnit));
        line.gstRate = number(kGlGstRate);
        line.quantity = number(kGlQuantity);
        line.taxableValue =
            GstBillLines::lineValue(line.quantity, number(kGlRate), number(kGlDiscount));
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
    gstReadLines(db, companyId, from, to, voucherTypes, lines,
                 [&](std::vector<GstBillLine>& read, size_t) {
            for (const GstBillLine& l : read) take(l);
            read.clear();
        });
}

struct GstBillLines::ViewReader::State {
    enum { kBill, kHsn, kUnit, kGstRate, kQuantity, kRate, kDiscount, kCgst, kSgst, kIgst };
    explicit State(SqliteDatabase& database)
        : db(database),
          st(database, QStringLiteral("SELECT ie.invoice_id, ie.hsn_cd, ie.uqc_code, ") +
                           gstLineAmountColumns().join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM invoice_item_entries ie WHERE ie.invoice_id "
                                          "BETWEEN ? AND ? ORDER BY ie.invoice_id, ie.id")),
          charges(database, QStringLiteral("SELECT invoice_id, TOTAL(amount) FROM "
                                           "invoice_extra_charges WHERE invoice_id BETWEEN ? AND "
                                           "? GROUP BY invoice_id ORDER BY invoice_id")) {}
    SqliteDatabase& db;
    SqlStatement st;
    SqlStatement charges;  // the net charges of the bills of a range
    GstTextPool hsnPool, unitPool;
    // The current bill's lines are the first `count`: no line is made or freed per row.
    std::vector<GstLineView> lines;
};

GstBillLines::ViewReader::ViewReader(SqliteDatabase& db) : state_(std::make_unique<State>(db)) {}

GstBillLines::ViewReader::~ViewReader() = default;

void GstBillLines::ViewReader::read(
    std::vector<Head>& bills,
    const std::function<void(const Head& bill, const GstLineView& line)>& take) {
    if (bills.empty()) return;
    gstSortById(bills);
    State& s = *state_;
    SqlStatement& st = s.st;
    const auto number = [&](int column, qint64 billId) {
        if (const std::optional<double> v = st.number(column)) return *v;
        gstLineNotANumber(s.db, billId, gstLineAmountColumns().at(column - State::kGstRate).mid(3));
    };
    std::vector<GstLineView>& lines = s.lines;
    size_t count = 0;
    gstEachRun(st, bills, [&](size_t at, size_t end) {
        // The run's charges first, each on its bill (those of other bills in the range passed
        // over).
        for (size_t i = at; i < end; ++i) bills[i].charges = 0;
        s.charges.reset();
        s.charges.bindAll({bills[at].id, bills[end - 1].id});
        for (size_t i = at; s.charges.step();) {
            const qint64 id = s.charges.int64(0);
            while (i < end && bills[i].id < id) ++i;
            if (i < end && bills[i].id == id) bills[i].charges = s.charges.number(1).value_or(0);
        }
        size_t next = at;  // the first bill of the run whose lines may still come
        const Head* bill = nullptr;
        const auto close = [&] {
            if (count > 0) {
                gstAdjustBill(lines, 0, count, bill->header, *bill->voucherType, bill->charges);
                for (size_t i = 0; i < count; ++i) take(*bill, lines[i]);
                count = 0;
            }
        };
        while (st.step()) {
            const qint64 id = st.int64(State::kBill);
            if (!bill || bill->id != id) {
                if (bill) close();
                bill = nullptr;
                while (next < end && bills[next].id < id) ++next;
                if (next < end && bills[next].id == id) bill = &bills[next];
            }
            if (!bill) continue;  // a bill of another type, date or company, or a cancelled one
            GstLineView& line = count < lines.size() ? lines[count] : lines.emplace_back();
            ++count;
            line.billId = id;
            line.voucherType = bill->voucherType;
            line.hsnCode = &s.hsnPool.of(st.utf8(State::kHsn), true);
            line.unitCode = &s.unitPool.of(st.utf8(State::kUnit));
            line.gstRate = number(State::kGstRate, id);
            line.quantity = number(State::kQuantity, id);
            line.taxableValue = GstBillLines::lineValue(line.quantity, number(State::kRate, id),
                                                        number(State::kDiscount, id));
            line.cgst = number(State::kCgst, id);
            line.sgst = number(State::kSgst, id);
            line.igst = number(State::kIgst, id);
        }
        if (bill) close();
    });
}

void GstBillLines::forEachViewOfBills(
    SqliteDatabase& db, std::vector<Head>& bills,
    const std::function<void(const Head& bill, const GstLineView& line)>& take) {
    if (bills.empty()) return;
    ViewReader(db).read(bills, take);
}

void GstBillLines::forEachOfBills(
    SqliteDatabase& db, std::vector<Head>& bills,
    const std::function<void(const Head& bill, const GstBillLine& line)>& take) {
    // One line handed over again and again: its texts are shared anew only where they change.
    GstBillLine line;
    forEachViewOfBills(db, bills, [&](const Head& bill, const GstLineView& v) {
        line.billId = v.billId;
        gstShare(line.voucherType, *v.voucherType);
        gstShare(line.hsnCode, *v.hsnCode);
        gstShare(line.unitCode, *v.unitCode);
        line.gstRate = v.gstRate;
        line.quantity = v.quantity;
        line.taxableValue = v.taxableValue;
        line.cgst = v.cgst;
        line.sgst = v.sgst;
        line.igst = v.igst;
        take(bill, line);
    });
}

std::vector<GstBillLine> GstBillLines::read(SqliteDatabase& db, const QString& companyId,
                                            const QString& from, const QString& to,
                                            const QStringList& voucherTypes) {
    std::vector<GstBillLine> lines;
    gstReadLines(db, companyId, from, to, voucherTypes, lines,
                 [](std::vector<GstBillLine>&, size_t) {});
    return lines;
}

}  // namespace orvanta
