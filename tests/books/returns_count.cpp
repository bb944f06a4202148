/*
 * Counts a GSTR-1 from the saved bills and notes and sets it against the one the program builds.
 * gstr1() reads the bills, sorts pointers to them into a list per section and writes each section
 * as JSON; sums stay in Values, finer than a paisa, until toPaise() rounds them for printing.
 * gstr1Faults() runs that count and the builder over the same period, walks both documents with
 * compare(), and then checks the number of documents issued against the keyed vouchers. The faults
 * of all these steps gather in one list.
 */
#include "books/returns_count.h"

#include <QtCore/QDate>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "books/counted_bills.h"
#include "books/random_books.h"
#include "fakes/utf8_text.h"
#include "services/db/sqlite_database.h"
#include "services/tax/returns/gstr1_json_builder.h"

namespace orvanta::test {

namespace {

using namespace returns;

// The limit in paise. The dates are compared as text, which follows the calendar because
// yyyy-mm-dd puts the year first.
qint64 b2clLimit(const QString& date) {
    return date >= QLatin1String("2024-08-01") ? 100000LL * 100 : 250000LL * 100;
}
// The limit itself is still outside: a bill of exactly 1,00,000.00 dated 2024-08-01 is not B2CL,
// one of 1,00,000.01 is. A cancelled bill never qualifies, which also decides where a note against
// it goes.
bool isB2cl(const Bill& b) {
    return b.sale() && !b.cancelled && !b.registered() && b.interState &&
           b.grand > b2clLimit(b.date);
}

// Cuts by position, so it needs a yyyy-mm-dd text: 2024-08-05 becomes 05-08-2024.
QString portalDate(const QString& iso) {
    return iso.mid(8, 2) + QLatin1Char('-') + iso.mid(5, 2) + QLatin1Char('-') + iso.left(4);
}

// The item objects of a bill: its lines that are not nil-rated, by rate ascending.
Json items(const Bill& b) {
    // Keyed by the rate in hundredths, so lines of one rate meet on an integer and not on a
    // double; the double is kept beside the sums only to be printed.
    std::map<qint64, std::pair<double, Values>> rates;
    for (const Line& l : b.lines)
        if (!l.nilRated()) {
            auto& r = rates[l.rateHundredths];
            r.first = l.rate;
            r.second.add(l.v, 1);
        }
    Json out = Json::array();
    int num = 0;
    for (const auto& [h, r] : rates) {
        Json det = Json::object();
        // Rounded once per rate, after adding. Rounding each line first could move the sum by a
        // paisa or more on a long bill.
        det["txval"] = amount(toPaise(r.second.taxable));
        det["rt"] = r.first;
        // An integer zero, not 0.0: compare() tells the two kinds of number apart.
        det["csamt"] = 0;
        if (b.interState) {
            det["iamt"] = amount(toPaise(r.second.igst));
        } else {
            det["camt"] = amount(toPaise(r.second.cgst));
            det["samt"] = amount(toPaise(r.second.sgst));
        }
        Json item = Json::object();
        item["num"] = ++num;
        item["itm_det"] = det;
        out.push_back(item);
    }
    return out;
}

// An unregistered bill carries no place of supply here, since its B2CL group is already keyed by
// it; a registered one is grouped by GSTIN and has to name its own.
Json invoice(const Bill& b, bool registered) {
    Json o = Json::object();
    o["inum"] = b.no.toStdString();
    o["idt"] = portalDate(b.date).toStdString();
    o["val"] = amount(b.grand);
    if (registered) {
        o["pos"] = b.pos.toStdString();
        o["rchrg"] = "N";
        o["inv_typ"] = "R";
    }
    o["itms"] = items(b);
    return o;
}

// Place of supply is written for both kinds, as neither the GSTIN groups nor the flat CDNUR list
// gives it. Amounts keep the sign the note holds; only the netted B2CS, nil and HSN sums subtract
// notes.
Json note(const Bill& n, bool registered) {
    Json o = Json::object();
    if (!registered) o["typ"] = "B2CL";
    o["nt_num"] = n.no.toStdString();
    o["nt_dt"] = portalDate(n.date).toStdString();
    o["ntty"] = "C";
    o["val"] = amount(n.grand);
    o["pos"] = n.pos.toStdString();
    if (registered) {
        o["rchrg"] = "N";
        o["inv_typ"] = "R";
    }
    o["itms"] = items(n);
    return o;
}

// Objects of `key` each holding the list `listName` of what `write` makes of its bills, in the
// order the keys first occur.
template <typename KeyOf, typename Write>
Json grouped(const std::vector<const Bill*>& bills, const char* keyName, const char* listName,
             KeyOf keyOf, Write write) {
    // A vector searched from the front, not a map, because a map would put the keys in sorted
    // order and lose that of the bills.
    std::vector<std::pair<QString, Json>> groups;
    for (const Bill* b : bills) {
        const QString key = keyOf(*b);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == key; });
        // The iterator is taken from insert(), as growing the vector can invalidate the one
        // find_if() returned.
        if (it == groups.end()) it = groups.insert(groups.end(), {key, Json::array()});
        it->second.push_back(write(*b));
    }
    Json out = Json::array();
    for (const auto& [key, list] : groups) {
        Json o = Json::object();
        o[keyName] = key.toStdString();
        o[listName] = list;
        out.push_back(o);
    }
    return out;
}

struct HsnGroup {
    // In thousandths and signed: sales add and credit notes subtract, so a group can end below
    // zero.
    qint64 milliQuantity = 0;
    double rate = 0;
    Values v;
};
using HsnKey = std::tuple<QString, qint64, QString>;

// Entries follow the map's order of HSN code, rate and unit, and `num` counts them from 1. Unlike
// items(), all three taxes are written whatever the kind of supply, since one group can hold
// inter-state and intra-state lines.
Json hsnEntries(const std::map<HsnKey, HsnGroup>& groups) {
    Json out = Json::array();
    int num = 0;
    for (const auto& [key, g] : groups) {
        Json o = Json::object();
        o["num"] = ++num;
        o["hsn_sc"] = std::get<0>(key).toStdString();
        o["uqc"] = std::get<2>(key).toStdString();
        o["rt"] = g.rate;
        // Thousandths to hundredths, halves away from zero: 1235 gives (1235 + 5) / 10 = 124, and
        // -1235 gives -124. The sign is put back afterwards because adding 5 to -1235 directly
        // would end at -123.
        const qint64 q = std::llabs(g.milliQuantity);
        o["qty"] = amount((g.milliQuantity < 0 ? -1 : 1) * ((q + 5) / 10));
        o["txval"] = amount(toPaise(g.v.taxable));
        o["iamt"] = amount(toPaise(g.v.igst));
        o["camt"] = amount(toPaise(g.v.cgst));
        o["samt"] = amount(toPaise(g.v.sgst));
        o["csamt"] = 0;
        out.push_back(o);
    }
    return out;
}

// Needs at least one bill, for front() and back(). Cancelled bills stay in the total: ten bills
// with two cancelled give totnum 10, cancel 2 and net_issue 8. The range runs from the first to
// the last bill in the order given.
Json series(int docNum, const char* docType, const std::vector<const Bill*>& bills) {
    int cancelled = 0;
    for (const Bill* b : bills) cancelled += b->cancelled ? 1 : 0;
    Json doc = Json::object();
    doc["num"] = 1;
    doc["from"] = bills.front()->no.toStdString();
    doc["to"] = bills.back()->no.toStdString();
    doc["totnum"] = int(bills.size());
    doc["cancel"] = cancelled;
    doc["net_issue"] = int(bills.size()) - cancelled;
    Json o = Json::object();
    o["doc_num"] = docNum;
    o["doc_typ"] = docType;
    o["docs"] = Json::array({doc});
    return o;
}

QString shown(const Json& v) {
    return QString::fromStdString(v.dump());
}

}  // namespace

// Keeps a reference to the database, which must outlive this object.
ReturnsCount::ReturnsCount(SqliteDatabase& db, QString company, QString companyGstin)
    : db_(db), company_(std::move(company)), gstin_(std::move(companyGstin)) {}

Json ReturnsCount::gstr1(const QString& from, const QString& to, QStringList& faults) const {
    // The section lists below point into this vector, so it must not change while they are in use.
    const std::vector<Bill> bills =
        readBills(db_, company_, from, to, {s("SALE"), s("CREDIT_NOTE")}, faults);
    std::vector<const Bill*> b2b, b2cl, b2cs, cdnr, cdnur, netted, sales, notes;
    for (const Bill& b : bills) {
        (b.sale() ? sales : notes).push_back(&b);
        // Comes after the bill was added to `sales` or `notes`: a cancelled or nil-only bill is in
        // no section of its own but still counts as an issued document.
        if (b.cancelled || b.onlyNil()) continue;
        if (b.sale()) {
            (b.registered() ? b2b : isB2cl(b) ? b2cl : b2cs).push_back(&b);
        } else if (b.registered()) {
            cdnr.push_back(&b);
        } else {
            // The note follows the bill it corrects, judged by that bill's own date and amount.
            // The bill is read separately because it may lie before the period. An intra-state
            // note, or one that names no bill, needs no reading and is netted.
            bool onB2cl = false;
            if (b.interState && b.original) {
                onB2cl = isB2cl(readBill(db_, b.original));
            }
            (onB2cl ? cdnur : netted).push_back(&b);
        }
    }

    Json doc = Json::object();
    doc["gstin"] = gstin_.toStdString();
    // Month and year of the last day: 2024-08-31 gives 082024.
    doc["fp"] = QString(to.mid(5, 2) + to.left(4)).toStdString();
    doc["version"] = "GST3.2.2";
    doc["hash"] = "hash";
    const auto byGstin = [](const Bill& b) { return b.gstin; };
    // An empty section is left out altogether, so the key check in compare() also shows a section
    // that only one side has.
    if (!b2b.empty())
        doc["b2b"] =
            grouped(b2b, "ctin", "inv", byGstin, [](const Bill& b) { return invoice(b, true); });
    if (!b2cl.empty())
        doc["b2cl"] = grouped(
            b2cl, "pos", "inv", [](const Bill& b) { return b.pos; },
            [](const Bill& b) { return invoice(b, false); });
    if (!b2cs.empty() || !netted.empty()) {
        // One group per place of supply and rate. Sales of 1,000 and notes of 300 in the same
        // group leave 700; a group with notes alone is written with its negative sums.
        std::map<std::pair<QString, qint64>, std::pair<double, Values>> groups;
        for (const auto& [list, sign] : {std::pair{&b2cs, 1}, std::pair{&netted, -1}})
            for (const Bill* b : *list)
                for (const Line& l : b->lines)
                    if (!l.nilRated()) {
                        auto& g = groups[{b->pos, l.rateHundredths}];
                        g.first = l.rate;
                        g.second.add(l.v, sign);
                    }
        // The company's state is the first two characters of its GSTIN, matched against the place
        // of supply.
        const QString own = gstin_.trimmed().left(2);
        Json list = Json::array();
        for (const auto& [key, g] : groups) {
            const bool intra = key.first == own;
            Json o = Json::object();
            o["sply_ty"] = intra ? "INTRA" : "INTER";
            o["rt"] = g.first;
            o["typ"] = "OE";
            o["pos"] = key.first.toStdString();
            o["txval"] = amount(toPaise(g.second.taxable));
            if (intra) {
                o["camt"] = amount(toPaise(g.second.cgst));
                o["samt"] = amount(toPaise(g.second.sgst));
            } else {
                o["iamt"] = amount(toPaise(g.second.igst));
            }
            o["csamt"] = 0;
            list.push_back(o);
        }
        doc["b2cs"] = list;
    }
    // The nil table: inter-state to registered, to unregistered, then intra-state.
    bool present[4] = {false, false, false, false};
    // Indexed by `kind`: inter-state is 0 or 1, intra-state 2 or 3, the odd ones unregistered. An
    // unregistered intra-state bill gives 2 + 1 = 3, INTRAB2C in the table below.
    Units nil[4] = {0, 0, 0, 0};
    for (const Bill& b : bills) {
        if (b.cancelled || !b.anyNil()) continue;
        const int kind = (b.interState ? 0 : 2) + (b.registered() ? 0 : 1);
        present[kind] = true;
        for (const Line& l : b.lines)
            if (l.nilRated()) nil[kind] += (b.sale() ? 1 : -1) * l.v.taxable;
    }
    // Presence is tracked apart from the sums, so a kind whose notes cancel out its sales is still
    // written, with an amount of zero.
    if (std::any_of(std::begin(present), std::end(present), [](bool p) { return p; })) {
        static const char* const kinds[4] = {"INTRB2B", "INTRB2C", "INTRAB2B", "INTRAB2C"};
        Json inv = Json::array();
        for (int k = 0; k < 4; ++k) {
            if (!present[k]) continue;
            Json o = Json::object();
            o["sply_ty"] = kinds[k];
            o["expt_amt"] = 0.0;
            o["nil_amt"] = amount(toPaise(nil[k]));
            o["ngsup_amt"] = 0.0;
            inv.push_back(o);
        }
        doc["nil"] = Json{{"inv", inv}};
    }
    if (!cdnr.empty())
        doc["cdnr"] =
            grouped(cdnr, "ctin", "nt", byGstin, [](const Bill& n) { return note(n, true); });
    if (!cdnur.empty()) {
        Json list = Json::array();
        for (const Bill* n : cdnur) list.push_back(note(*n, false));
        doc["cdnur"] = list;
    }
    // Every line of the period in the HSN summary, by the registration of its bill.
    std::map<HsnKey, HsnGroup> hsn[2];  // registered, unregistered
    for (const Bill& b : bills) {
        if (b.cancelled) continue;
        for (const Line& l : b.lines) {
            // A new key starts as a zeroed group. The unit is part of the key, so quantities in
            // different units are never added together.
            HsnGroup& g = hsn[b.registered() ? 0 : 1][{l.hsn, l.rateHundredths, l.unit}];
            const int sign = b.sale() ? 1 : -1;
            g.rate = l.rate;
            g.milliQuantity += sign * l.milliQuantity;
            g.v.add(l.v, sign);
        }
    }
    if (!hsn[0].empty() || !hsn[1].empty()) {
        Json o = Json::object();
        if (!hsn[0].empty()) o["hsn_b2b"] = hsnEntries(hsn[0]);
        if (!hsn[1].empty()) o["hsn_b2c"] = hsnEntries(hsn[1]);
        doc["hsn"] = o;
    }
    if (!sales.empty() || !notes.empty()) {
        // Document number 1 stands for sales and 5 for credit notes; gstr1Faults() sorts the
        // issued totals by that number.
        Json det = Json::array();
        if (!sales.empty()) det.push_back(series(1, "Invoices for outward supply", sales));
        if (!notes.empty()) det.push_back(series(5, "Credit Note", notes));
        doc["doc_issue"] = Json{{"doc_det", det}};
    }
    return doc;
}

QStringList ReturnsCount::gstr1Faults(const QString& from, const QString& to,
                                      const std::vector<KeyedVoucher>& keyed) const {
    // Also takes the faults readBills() meets during the count, so those come first.
    QStringList out;
    const Json counted = gstr1(from, to, out);
    Json filed;
    try {
        filed = Gstr1JsonBuilder::build(db_, company_, from, gstin_, to);
    } catch (const std::exception& e) {
        // A builder that throws leaves nothing to compare, so the refusal ends the check.
        out << s("GSTR-1 %1..%2 refused: %3").arg(from, to, QString::fromUtf8(e.what()));
        return out;
    }
    compare(counted, filed, s("GSTR-1 %1").arg(to.left(7)), out);
    // Every saved sale and credit note of the period is a document of the return.
    const QDate first = QDate::fromString(from, Qt::ISODate);
    const QDate last = QDate::fromString(to, Qt::ISODate);
    // Vouchers cancelled later are counted too, to match `totnum`, which includes cancelled bills.
    int sales = 0, notes = 0;
    for (const KeyedVoucher& k : keyed)
        if (k.saved && k.id && k.date >= first && k.date <= last) {
            sales += k.kind == QLatin1String("sale") ? 1 : 0;
            notes += k.kind == QLatin1String("credit_note") ? 1 : 0;
        }
    // Taken from the program's return, not the count. Both of those read the database, so a bill
    // missing there would be missing from both and only shows against the keyed record.
    int issued[2] = {0, 0};
    if (filed.contains("doc_issue"))
        for (const Json& d : filed["doc_issue"]["doc_det"])
            issued[d.value("doc_num", 0) == 1 ? 0 : 1] += d["docs"][0].value("totnum", 0);
    if (issued[0] != sales || issued[1] != notes)
        out << s("GSTR-1 %1: %2 sale bills and %3 credit notes issued, %4 and %5 saved")
                   .arg(to.left(7))
                   .arg(issued[0])
                   .arg(issued[1])
                   .arg(sales)
                   .arg(notes);
    return out;
}

void ReturnsCount::compare(const Json& expected, const Json& actual, const QString& path,
                           QStringList& out) {
    // Stops at 40 faults, counting those the list already held. A call adds at most one line of
    // its own before going deeper, so the list does not run past the limit here.
    if (out.size() >= 40) return;
    const auto differ = [&](const QString& what) { out << s("%1: %2").arg(path, what); };
    if (expected.is_object()) {
        if (!actual.is_object())
            return differ(s("the return has %1, the count an object").arg(shown(actual)));
        // Lists, not sets, so the same keys in another order are a fault as well. Keys found on
        // both sides are still compared below, to report their values too.
        QStringList want, have;
        for (const auto& [k, v] : expected.items()) want << QString::fromStdString(k);
        for (const auto& [k, v] : actual.items()) have << QString::fromStdString(k);
        if (want != have)
            differ(s("the return's keys %1, the count's %2")
                       .arg(have.join(s(",")), want.join(s(","))));
        for (const auto& [k, v] : expected.items())
            if (actual.contains(k))
                compare(v, actual[k], path + s(".") + QString::fromStdString(k), out);
        return;
    }
    if (expected.is_array()) {
        if (!actual.is_array())
            return differ(s("the return has %1, the count an array").arg(shown(actual)));
        if (expected.size() != actual.size())
            differ(s("the return has %1 entries, the count %2")
                       .arg(actual.size())
                       .arg(expected.size()));
        // Entries are paired by position up to the shorter length, so one missing near the front
        // makes those after it differ as well.
        for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
            // A bill or note is named by its number.
            const Json& e = expected[i];
            // Gives paths such as GSTR-1 2024-08.b2b[0].inv[2 A17], where A17 is the number in the
            // counted entry.
            const char* named = e.is_object() && e.contains("inum")     ? "inum"
                                : e.is_object() && e.contains("nt_num") ? "nt_num"
                                                                        : nullptr;
            const QString name =
                named ? s(" ") + QString::fromStdString(e[named].get<std::string>()) : QString();
            compare(e, actual[i], path + s("[%1%2]").arg(i).arg(name), out);
        }
        return;
    }
    if (expected.is_number()) {
        // Both must be integers or both not: 0 and 0.0 differ. Other numbers are rounded to
        // hundredths, so 12.341 and 12.344 agree, both being 1234.
        const bool same =
            actual.is_number() && expected.is_number_integer() == actual.is_number_integer() &&
            (expected.is_number_integer()
                 ? expected.get<qint64>() == actual.get<qint64>()
                 : std::llround(expected.get<double>() * 100) ==
                       std::llround(actual.get<double>() * 100));
        if (!same) differ(s("the return %1, the count %2").arg(shown(actual), shown(expected)));
        return;
    }
    // Texts, booleans and nulls must be equal as they are.
    if (expected != actual)
        differ(s("the return %1, the count %2").arg(shown(actual), shown(expected)));
}

}  // namespace orvanta::test
