/*
 * Counts the figures of an annual GST return from the bills in the database and lists where the
 * program's JSON and CSV differ from them. faults() reads the outward and inward bills, sums them
 * unrounded, and rounds a figure to paise once, when it becomes a Figure. From these it builds the
 * expected JSON, with hsnTable() giving tables 17 and 18, and compares it with the builder's
 * output. Then the exporter writes its CSV into memory, and the rows read back by label are
 * checked against the count and against each other.
 */
#include "books/annual_count.h"

#include <QtCore/QRegularExpression>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "books/counted_bills.h"
#include "books/csv_cells.h"
#include "books/returns_count.h"
#include "fakes/utf8_text.h"
#include "reports/gst/gstr9_excel_exporter.h"
#include "services/db/sqlite_database.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "services/tax/returns/gstr9_return_helper.h"

namespace orvanta::test {

namespace {

using namespace returns;

// An amount of the annual return in paise.
struct Figure {
    // Whole paise, so that two figures can be compared exactly, without a tolerance for floating
    // point.
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0;
    Figure operator+(const Figure& o) const {
        return {taxable + o.taxable, cgst + o.cgst, sgst + o.sgst, igst + o.igst};
    }
    Figure operator-() const { return {-taxable, -cgst, -sgst, -igst}; }
    bool operator==(const Figure&) const = default;
};

// Call this on a finished sum. Adding figures already rounded can drift: 0.4 and 0.4 paise give 0
// that way, but 1 when their sum 0.8 is rounded.
Figure figureOf(const Values& v) {
    return {toPaise(v.taxable), toPaise(v.cgst), toPaise(v.sgst), toPaise(v.igst)};
}

// A row with taxable value and taxes; "csamt" is a fixed zero because Figure holds no such amount.
Json full(const Figure& f) {
    return Json{{"csamt", 0.0},
                {"txval", amount(f.taxable)},
                {"camt", amount(f.cgst)},
                {"samt", amount(f.sgst)},
                {"iamt", amount(f.igst)}};
}
Json taxOnly(const Figure& f) {
    return Json{{"csamt", 0.0},
                {"camt", amount(f.cgst)},
                {"samt", amount(f.sgst)},
                {"iamt", amount(f.igst)}};
}
Json txvalOnly(const Figure& f) {
    return Json{{"txval", amount(f.taxable)}};
}

// The lines of `bills` (of `types`, the second one negated) by HSN code, rate and unit, in the
// order of their first bill id and line.
Json hsnTable(SqliteDatabase& db, const std::vector<Bill>& bills, const QString& plus) {
    // Pointers into `bills` are sorted instead of the bills, so the caller's vector keeps its
    // order; it must outlive this call.
    std::vector<const Bill*> byId;
    for (const Bill& b : bills)
        if (!b.cancelled) byId.push_back(&b);
    // Groups are created as their first line is met, so this sort is what fixes the order of the
    // items.
    std::sort(byId.begin(), byId.end(), [](const Bill* a, const Bill* b) { return a->id < b->id; });
    struct Group {
        QString code, unit;
        double rate = 0;
        qint64 milliQuantity = 0;
        Values v;
    };
    std::vector<Group> groups;
    // Maps a key to an index in `groups`, not to a pointer, because push_back may move the
    // elements. The rate is keyed in whole hundredths, so equal rates meet without comparing
    // doubles.
    std::map<std::tuple<QString, qint64, QString>, size_t> at;
    for (const Bill* b : byId) {
        // Any type other than `plus` is subtracted, so the caller must pass bills of just two
        // types.
        const int sign = b->type == plus ? 1 : -1;
        for (const Line& l : b->lines) {
            const auto key = std::make_tuple(l.hsn, l.rateHundredths, l.unit);
            auto it = at.find(key);
            if (it == at.end()) {
                // The index is taken before the push_back below, when size() is still the position
                // the new group will get.
                it = at.emplace(key, groups.size()).first;
                groups.push_back({l.hsn, l.unit, l.rate, 0, {}});
            }
            Group& g = groups[it->second];
            g.milliQuantity += sign * l.milliQuantity;
            g.v.add(l.v, sign);
        }
    }
    // A group whose bills and notes cancel out stays in the table with zero figures.
    Json items = Json::array();
    for (const Group& g : groups) {
        const auto desc =
            db.scalar(s("SELECT hsn_description FROM hsn_sac_master WHERE hsn_cd = ?"), {g.code});
        // Thousandths are rounded to hundredths on the magnitude, halves away from zero, and the
        // sign is put back below: 1235 gives (1235 + 5) / 10 = 124, shown as 1.24, and -1235 gives
        // -1.24.
        const qint64 q = std::llabs(g.milliQuantity);
        const Figure f = figureOf(g.v);
        items.push_back(Json{{"hsn_sc", g.code.toStdString()},
                             {"desc", desc ? desc->toString().toStdString() : std::string()},
                             {"uqc", g.unit.toStdString()},
                             {"rt", g.rate},
                             {"qty", amount((g.milliQuantity < 0 ? -1 : 1) * ((q + 5) / 10))},
                             {"txval", amount(f.taxable)},
                             {"iamt", amount(f.igst)},
                             {"camt", amount(f.cgst)},
                             {"samt", amount(f.sgst)},
                             {"csamt", 0}});
    }
    return items;
}

// A printed figure in paise; a cell that is not two decimals is a fault.
std::optional<qint64> printedPaise(const QString& cell) {
    static const QRegularExpression form(s("^-?\\d+\\.\\d\\d$"));
    if (!form.match(cell).hasMatch()) return std::nullopt;
    // The sign is read from the text, since the digits alone lose it: "-0.05" becomes "005", then
    // 5, then -5.
    const bool negative = cell.startsWith(QLatin1Char('-'));
    const QString digits = QString(cell).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    const qint64 p = digits.toLongLong();
    return negative ? -p : p;
}

QString shownFigure(const Figure& f) {
    return s("%1 / %2 / %3 / %4")
        .arg(amount(f.taxable), 0, 'f', 2)
        .arg(amount(f.cgst), 0, 'f', 2)
        .arg(amount(f.sgst), 0, 'f', 2)
        .arg(amount(f.igst), 0, 'f', 2);
}

}  // namespace

// Keeps a reference to the database, which must outlive this object.
AnnualCount::AnnualCount(SqliteDatabase& db, QString company, QString companyGstin)
    : db_(db), company_(std::move(company)), gstin_(std::move(companyGstin)) {}

QStringList AnnualCount::faults(const QString& from, const QString& to) const {
    QStringList out;
    const std::vector<Bill> outward =
        readBills(db_, company_, from, to, {s("SALE"), s("CREDIT_NOTE")}, out);
    const std::vector<Bill> inward =
        readBills(db_, company_, from, to, {s("PURCHASE"), s("DEBIT_NOTE")}, out);
    // Running sums in the unrounded units of Values: taxed lines of registered and unregistered
    // sales and of credit notes, the nil-rated lines of sales and of notes, and the input credit.
    Values b2bV, b2cV, cnV, nilV, nilNotesV, itcV;
    for (const Bill& b : outward) {
        if (b.cancelled) continue;
        for (const Line& l : b.lines) {
            // The split is made line by line, so one bill can feed both table 4 and table 5.
            // Credit notes are not split by the party's registration.
            if (l.nilRated())
                (b.sale() ? nilV : nilNotesV).add(l.v, 1);
            else
                (b.sale() ? (b.registered() ? b2bV : b2cV) : cnV).add(l.v, 1);
        }
    }
    for (const Bill& b : inward) {
        if (b.cancelled) continue;
        // Input credit comes from the bill's header totals, not its lines. They are in paise and
        // are scaled up to the units that Values sums in.
        const Values header = {Units(b.header[0]) * kPerPaisa, Units(b.header[1]) * kPerPaisa,
                               Units(b.header[2]) * kPerPaisa, Units(b.header[3]) * kPerPaisa};
        itcV.add(header, b.purchase() ? 1 : -1);
    }
    // Summed unrounded, each figure rounded to paise where it is printed.
    const auto sum = [](std::initializer_list<std::pair<const Values*, int>> terms) {
        Values v;
        for (const auto& [term, sign] : terms) v.add(*term, sign);
        return v;
    };
    // The nil-rated rows carry a taxable value alone, so their taxes are set to zero before they
    // enter the turnover.
    const Values nil5V = {nilV.taxable, 0, 0, 0}, cn5V = {nilNotesV.taxable, 0, 0, 0};
    // Subtotals are added up from the unrounded sums, not from the rounded rows; the names follow
    // the rows, as 4H, 4N, 5M and 5N.
    const Values h4V = sum({{&b2bV, 1}, {&b2cV, 1}}), n4V = sum({{&h4V, 1}, {&cnV, -1}});
    const Values m5V = sum({{&nil5V, 1}, {&cn5V, -1}}), n5V = sum({{&n4V, 1}, {&m5V, 1}});
    const Figure z, b2b = figureOf(b2bV), b2c = figureOf(b2cV), cn = figureOf(cnV);
    const Figure nil5 = figureOf(nil5V), cn5 = figureOf(cn5V), itc = figureOf(itcV);
    // Credit notes are shown positive in their own row, but count as a reduction in the subtotal,
    // hence the negation.
    const Figure h4 = figureOf(h4V), m4 = -cn, n4 = figureOf(n4V), l5 = -cn5, m5 = figureOf(m5V),
                 n5 = figureOf(n5V);

    Json doc = Json::object();
    doc["gstin"] = gstin_.toStdString();
    // Month and year of the last day, taken by position from a yyyy-MM-dd date: "2026-03-31" gives
    // "032026".
    doc["fp"] = QString(to.mid(5, 2) + to.left(4)).toStdString();
    Json t4 = Json::object();
    t4["b2b"] = full(b2b);
    t4["b2c"] = full(b2c);
    // These rows are expected to be present and zero, not left out.
    for (const char* key : {"sez", "deemed", "at", "rchrg", "ecom", "exp"}) t4[key] = full(z);
    t4["sub_totalAG1"] = full(h4);
    t4["cr_nt"] = full(cn);
    for (const char* key : {"dr_nt", "amd_pos", "amd_neg"}) t4[key] = full(z);
    t4["sub_totalIL"] = full(m4);
    t4["sup_adv"] = full(n4);
    doc["table4"] = t4;
    Json t5 = Json::object();
    for (const char* key : {"zero_rtd", "sez", "rchrg", "exmt"}) t5[key] = txvalOnly(z);
    t5["nil"] = txvalOnly(nil5);
    for (const char* key : {"non_gst", "ecom_14"}) t5[key] = txvalOnly(z);
    t5["sub_totalAF"] = txvalOnly(nil5);
    t5["cr_nt"] = txvalOnly(cn5);
    for (const char* key : {"dr_nt", "amd_pos", "amd_neg"}) t5[key] = txvalOnly(z);
    t5["sub_totalHK"] = txvalOnly(l5);
    t5["tover_tax_np"] = txvalOnly(m5);
    t5["total_tover"] = full(n5);
    doc["table5"] = t5;
    Json t6 = Json::object();
    t6["itc_3b"] = taxOnly(itc);
    t6["itc_net"] = taxOnly(itc);
    t6["sub_totalBH"] = taxOnly(z);
    // The breakdown subtotal is zero, so the difference is zero less the credit: a credit of
    // 500.00 gives -500.00.
    t6["difference"] = taxOnly(-itc);
    for (const char* key : {"tran1", "tran2", "isd", "itc_otr", "sub_totalKM", "total_itc_availed"})
        t6[key] = taxOnly(z);
    doc["table6"] = t6;
    doc["table7"] = Json{{"net_itc_aval", taxOnly(z)}};
    doc["table10"] = Json{{"total_turnover", full(n5)}};
    const Json t17 = hsnTable(db_, outward, s("SALE"));
    // A table without lines is left out of the document altogether, not written with an empty
    // list.
    if (!t17.empty()) doc["table17"] = Json{{"items", t17}};
    const Json t18 = hsnTable(db_, inward, s("PURCHASE"));
    if (!t18.empty()) doc["table18"] = Json{{"items", t18}};

    const QString name = s("GSTR-9 %1..%2").arg(from, to);
    // An exception from the builder or the comparison becomes a fault of its own, and the CSV is
    // then not looked at.
    try {
        ReturnsCount::compare(doc, Gstr9JsonBuilder::build(db_, company_, from, to, gstin_), name,
                              out);
    } catch (const std::exception& e) {
        return out << s("%1 refused: %2").arg(name, QString::fromUtf8(e.what()));
    }

    // The CSV summary as it is saved: every figure the count's, every subtotal the sum of the
    // rows it prints.
    QByteArray bytes;
    // Takes the place of saving to disk: it copies the bytes out and returns a name as if a file
    // had been written. `bytes` is captured by reference and so must live until the export is
    // done.
    const GstFileSave keep = [&bytes](QByteArray b,
                                      QString) -> QCoro::Task<std::optional<QString>> {
        bytes = b;
        co_return s("kept");
    };
    const Gstr9SummaryResult summary = Gstr9ReturnHelper::getAnnualData(db_, company_, from, to);
    // Blocks until the coroutine has finished, so `bytes` is filled before it is parsed below.
    QCoro::waitFor(Gstr9ExcelExporter::exportAndSave(s("Random Traders"), s("2025-26"), gstin_,
                                                     summary, keep));
    std::map<QString, Figure> printed;
    for (const QStringList& row : csvCells(QString::fromUtf8(bytes))) {
        // Figure rows have a label and four amounts; rows of another width are passed over.
        if (row.size() != 5) continue;
        Figure f;
        qint64* cells[4] = {&f.taxable, &f.cgst, &f.sgst, &f.igst};
        bool read = true;
        for (int i = 0; i < 4; ++i) {
            const auto p = printedPaise(row.at(i + 1));
            read = read && p.has_value();
            if (p) *cells[i] = *p;
        }
        if (!read) {
            // The column heading and the tax liability row may hold something other than four
            // amounts; any other row of five cells that does is a fault.
            if (row.front() != QLatin1String("Section Name") &&
                row.front() != QLatin1String("Total Tax Liability"))
                out << s("%1 CSV: the row %2 is not four figures").arg(name, row.join(s(",")));
            continue;
        }
        // Labels are trimmed to match the names below; if a label occurs twice, the later row
        // replaces the earlier.
        printed[row.front().trimmed()] = f;
    }
    const std::pair<const char*, Figure> rows[] = {
        {"4A - Supplies to Unregistered (B2C)", b2c},
        {"4B - Supplies to Registered (B2B)", b2b},
        {"4H - Sub Total (A to G)", h4},
        {"4I - Credit Notes (-)", cn},
        {"4M - Sub Total (I to L)", m4},
        {"4N - Supplies & Advances (H+M)", n4},
        {"5E - Nil Rated", nil5},
        {"5H - Credit Notes (-)", cn5},
        {"5N - Total Turnover", n5},
        {"6A - Total ITC as per GSTR-3B", itc},
        {"6A2 - Net ITC of the Year", itc},
        {"Total Turnover (as declared)", n5},
    };
    // Each printed row is the exact count rounded once; a subtotal, rounded on its own, may
    // differ from the sum of the printed rows above it by a paisa.
    const auto within = [](const Figure& a, const Figure& b) {
        return std::llabs(a.taxable - b.taxable) <= 1 && std::llabs(a.cgst - b.cgst) <= 1 &&
               std::llabs(a.sgst - b.sgst) <= 1 && std::llabs(a.igst - b.igst) <= 1;
    };
    // Compared without tolerance, because both sides round the same exact sum once.
    for (const auto& [label, want] : rows) {
        const auto it = printed.find(s(label));
        if (it == printed.end())
            out << s("%1 CSV: no row %2").arg(name, s(label));
        else if (it->second != want)
            out << s("%1 CSV: %2 prints %3, the count %4")
                       .arg(name, s(label), shownFigure(it->second), shownFigure(want));
    }
    // A row that was not printed counts as zero in the sums below.
    const auto at = [&](const char* label) {
        const auto it = printed.find(s(label));
        return it == printed.end() ? Figure() : it->second;
    };
    // The printed subtotals as the sums of the printed rows above them.
    Figure sumH;
    for (const char* row :
         {"4A - Supplies to Unregistered (B2C)", "4B - Supplies to Registered (B2B)",
          "4C - Zero Rated Export (with tax)", "4D - Supplies to SEZ (with tax)",
          "4E - Deemed Exports", "4F - Advances (tax paid, invoice not issued)",
          "4G - Inward Supplies (RCM)"})
        sumH = sumH + at(row);
    // The reducing rows are printed as positive amounts, so they are negated here.
    const Figure sumM = -at("4I - Credit Notes (-)") + at("4J - Debit Notes (+)") +
                        at("4K - Amendments (+)") + -at("4L - Amendments (-)");
    Figure sumN = at("4N - Supplies & Advances (H+M)");
    // Only the taxable value changes, as nil-rated supplies add no tax to the turnover.
    sumN.taxable += at("5E - Nil Rated").taxable - at("5H - Credit Notes (-)").taxable;
    const std::tuple<const char*, Figure, const char*> sums[] = {
        {"4H - Sub Total (A to G)", sumH, "4A to 4G"},
        {"4M - Sub Total (I to L)", sumM, "4J + 4K - 4I - 4L"},
        {"4N - Supplies & Advances (H+M)",
         at("4H - Sub Total (A to G)") + at("4M - Sub Total (I to L)"), "4H + 4M"},
        {"5N - Total Turnover", sumN, "4N + 5E - 5H"},
    };
    for (const auto& [label, added, of] : sums)
        if (!within(at(label), added))
            out << s("%1 CSV: %2 prints %3, its rows %4 add up to %5")
                       .arg(name, s(label), shownFigure(at(label)), s(of), shownFigure(added));
    return out;
}

}  // namespace orvanta::test
