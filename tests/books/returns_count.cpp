#include "books/returns_count.h"

#include <QtCore/QDate>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "books/random_books.h"
#include "fakes/utf8_text.h"
#include "services/db/sqlite_database.h"
#include "services/tax/returns/gstr1_json_builder.h"

namespace orvanta::test {

namespace {

__extension__ typedef __int128 Units;  // millionths of a paisa
constexpr Units kPerPaisa = 1'000'000;

qint64 paiseOf(double rupees) {
    return std::llround(rupees * 100.0);
}

// Units rounded half away from zero to whole paise.
qint64 toPaise(Units v) {
    const Units magnitude = v < 0 ? -v : v;
    const qint64 p = qint64((magnitude + kPerPaisa / 2) / kPerPaisa);
    return v < 0 ? -p : p;
}
// a * b / c rounded half away from zero to whole units. REQUIRES: c > 0.
Units share(Units a, Units b, Units c) {
    const Units n = a * b;
    const Units magnitude = n < 0 ? -n : n;
    const Units q = (2 * magnitude + c) / (2 * c);
    return n < 0 ? -q : q;
}
// |n| / d rounded up to a whole number, its sign put back. REQUIRES: d > 0.
Units upOnMagnitude(Units n, Units d) {
    const Units magnitude = n < 0 ? -n : n;
    const Units q = (magnitude + d - 1) / d;
    return n < 0 ? -q : q;
}

// Thousandths of a unit times a rate read as its shortest decimal text (a sale's rate is its
// value over its quantity: 4035 / 7 is 576.42857142857144), exactly, rounded half away from
// zero to whole paise.
qint64 productPaise(qint64 milliQuantity, double rate) {
    const QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = e < 0 ? text : text.left(e);
    int scale = e < 0 ? 0 : -text.mid(e + 1).toInt();
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) digits.remove(0, 1);
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        scale += int(digits.size() - dot - 1);
        digits.remove(dot, 1);
    }
    Units n = 0;
    for (const QChar c : digits) n = n * 10 + (c.unicode() - u'0');
    while (scale < 0) {
        n *= 10;
        ++scale;
    }
    // n x 10^-scale rupees a unit; paise = milli x n x 10^-scale x 100 / 1000.
    Units d = 10;
    for (int i = 0; i < scale; ++i) d *= 10;
    const Units product = n * Units(std::llabs(milliQuantity));
    const qint64 p = qint64((2 * product + d) / (2 * d));
    return (negative != (milliQuantity < 0)) ? -p : p;
}

double amount(qint64 paise) {
    return double(paise) / 100.0;
}

struct Values {
    Units taxable = 0, cgst = 0, sgst = 0, igst = 0;
    void add(const Values& v, int sign) {
        taxable += sign * v.taxable;
        cgst += sign * v.cgst;
        sgst += sign * v.sgst;
        igst += sign * v.igst;
    }
};

struct Line {
    qint64 id = 0;
    QString hsn, unit;
    double rate = 0;  // as stored
    qint64 rateHundredths = 0;
    qint64 milliQuantity = 0;
    Values v;
    bool nilRated() const {
        const auto none = [](Units u) { return toPaise(u) == 0; };
        return rateHundredths == 0 && none(v.cgst) && none(v.sgst) && none(v.igst);
    }
};

struct Bill {
    qint64 id = 0;
    QString type, no, date, pos, gstin;
    bool cancelled = false, interState = false;
    qint64 original = 0;
    qint64 header[4] = {0, 0, 0, 0};  // taxable, cgst, sgst, igst in paise
    qint64 grand = 0;
    qint64 charges = 0;  // net, a sale's
    std::vector<Line> lines;
    bool sale() const { return type == QLatin1String("SALE"); }
    bool registered() const { return !gstin.isEmpty(); }
    bool onlyNil() const {
        if (lines.empty()) return false;
        return std::all_of(lines.begin(), lines.end(), [](const Line& l) { return l.nilRated(); });
    }
    bool anyNil() const {
        return std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.nilRated(); });
    }
};

qint64 b2clLimit(const QString& date) {
    return date >= QLatin1String("2024-08-01") ? 100000LL * 100 : 250000LL * 100;
}
bool isB2cl(const Bill& b) {
    return b.sale() && !b.cancelled && !b.registered() && b.interState &&
           b.grand > b2clLimit(b.date);
}

QString portalDate(const QString& iso) {
    return iso.mid(8, 2) + QLatin1Char('-') + iso.mid(5, 2) + QLatin1Char('-') + iso.left(4);
}

QString gstinOf(const QVariant& snapshot, const QVariant& ledger) {
    const QString text = snapshot.toString();
    if (!text.trimmed().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isObject()) return doc.object().value(s("gstin")).toString().trimmed();
    }
    return ledger.toString().trimmed();
}

const char* const kBillSelect =
    "SELECT im.id, im.voucher_type, im.invoice_no, im.invoice_date, im.is_cancelled, "
    "im.company_state_code, im.customer_state_code, im.original_invoice_id, "
    "im.party_snapshot_json, l.gstin AS live_gstin, im.taxable_amount, im.cgst_total, "
    "im.sgst_total, im.igst_total, im.grand_total FROM invoice_master im LEFT JOIN ledgers l ON "
    "l.company_id = im.company_id AND l.account_code = im.account_code ";

Bill billOf(const QVariantMap& r) {
    Bill b;
    b.id = r.value(s("id")).toLongLong();
    b.type = r.value(s("voucher_type")).toString();
    b.no = r.value(s("invoice_no")).toString();
    b.date = r.value(s("invoice_date")).toString();
    b.cancelled = r.value(s("is_cancelled")).toInt() != 0;
    const QString own = r.value(s("company_state_code")).toString();
    b.pos = r.value(s("customer_state_code")).toString();
    b.interState = !own.isEmpty() && own != b.pos;
    b.original = r.value(s("original_invoice_id")).toLongLong();
    b.gstin = gstinOf(r.value(s("party_snapshot_json")), r.value(s("live_gstin")));
    const char* const columns[4] = {"taxable_amount", "cgst_total", "sgst_total", "igst_total"};
    for (int i = 0; i < 4; ++i) b.header[i] = paiseOf(r.value(s(columns[i])).toDouble());
    b.grand = paiseOf(r.value(s("grand_total")).toDouble());
    return b;
}

// A sale's net charges over its groups of HSN code and rate, by taxable value, each share's
// tax up to a whole rupee (each half within the state); the share and its tax on the group's
// first line.
void spreadCharges(Bill& b) {
    if (!b.sale() || b.charges == 0) return;
    std::vector<std::pair<std::pair<QString, qint64>, size_t>> groups;  // key, first line
    std::map<std::pair<QString, qint64>, Units> taxable;
    Units total = 0;
    for (size_t i = 0; i < b.lines.size(); ++i) {
        const Line& l = b.lines[i];
        const auto key = std::make_pair(l.hsn, l.rateHundredths);
        if (!taxable.count(key)) groups.push_back({key, i});
        taxable[key] += l.v.taxable;
        total += l.v.taxable;
    }
    if (toPaise(total) <= 0) return;
    const Units charges = Units(b.charges) * kPerPaisa;
    for (const auto& [key, first] : groups) {
        Line& l = b.lines[first];
        l.v.taxable += share(charges, taxable[key], total);
        // The tax in whole rupees: charges x group / total x rate / 100 (x 1/2 within the state).
        const Units n = Units(b.charges) * taxable[key] * key.second;
        const Units rupee = Units(100) * kPerPaisa;
        if (b.interState) {
            l.v.igst += upOnMagnitude(n, total * 100 * 10000) * rupee;
        } else {
            const Units half = upOnMagnitude(n, total * 100 * 10000 * 2) * rupee;
            l.v.cgst += half;
            l.v.sgst += half;
        }
    }
}

// What the header holds beyond the lines, on the first taxed line (the first line when none is
// taxed). A sale's header is its lines and charges: any remainder there is a fault.
void restOnFirstTaxed(Bill& b, QStringList& faults) {
    if (b.lines.empty()) return;
    size_t at = 0;
    for (size_t i = 0; i < b.lines.size(); ++i)
        if (b.lines[i].rateHundredths != 0) {
            at = i;
            break;
        }
    Values sum;
    for (const Line& l : b.lines) sum.add(l.v, 1);
    const Units rest[4] = {
        Units(b.header[0]) * kPerPaisa - sum.taxable, Units(b.header[1]) * kPerPaisa - sum.cgst,
        Units(b.header[2]) * kPerPaisa - sum.sgst, Units(b.header[3]) * kPerPaisa - sum.igst};
    if (b.sale() &&
        std::any_of(std::begin(rest), std::end(rest), [](Units u) { return toPaise(u) != 0; }))
        faults << s("sale %1: its header (taxable %2, taxes %3/%4/%5) is not its lines and the "
                    "split of its charges %6 (beyond by %7, %8/%9/%10)")
                      .arg(b.no)
                      .arg(amount(b.header[0]))
                      .arg(amount(b.header[1]))
                      .arg(amount(b.header[2]))
                      .arg(amount(b.header[3]))
                      .arg(amount(b.charges))
                      .arg(amount(toPaise(rest[0])))
                      .arg(amount(toPaise(rest[1])))
                      .arg(amount(toPaise(rest[2])))
                      .arg(amount(toPaise(rest[3])));
    Line& l = b.lines[at];
    l.v.taxable += rest[0];
    l.v.cgst += rest[1];
    l.v.sgst += rest[2];
    l.v.igst += rest[3];
}

// The bills of the period in date order, then id, with their lines adjusted.
std::vector<Bill> readBills(SqliteDatabase& db, const QString& company, const QString& from,
                            const QString& to, QStringList& faults) {
    std::vector<Bill> bills;
    std::map<qint64, size_t> at;
    for (const QVariantMap& r :
         db.query(s(kBillSelect) + s("WHERE im.company_id = ? AND im.voucher_type IN ('SALE', "
                                     "'CREDIT_NOTE') AND im.invoice_date BETWEEN ? AND ? "
                                     "ORDER BY im.invoice_date, im.id"),
                  {company, from, to})) {
        at[r.value(s("id")).toLongLong()] = bills.size();
        bills.push_back(billOf(r));
    }
    for (const QVariantMap& r : db.query(
             s("SELECT ie.id, ie.invoice_id, ie.hsn_cd, ie.uqc_code, ie.gst_rate, ie.quantity, "
               "ie.rate, ie.discount_amount, ie.cgst_amount, ie.sgst_amount, ie.igst_amount FROM "
               "invoice_item_entries ie JOIN invoice_master im ON im.id = ie.invoice_id WHERE "
               "im.company_id = ? AND im.voucher_type IN ('SALE', 'CREDIT_NOTE') AND "
               "im.invoice_date BETWEEN ? AND ? ORDER BY ie.id"),
             {company, from, to})) {
        Line l;
        l.id = r.value(s("id")).toLongLong();
        l.hsn = r.value(s("hsn_cd")).toString().trimmed();
        l.unit = r.value(s("uqc_code")).toString();
        l.rate = r.value(s("gst_rate")).toDouble();
        l.rateHundredths = std::llround(l.rate * 100.0);
        const double quantity = r.value(s("quantity")).toDouble();
        l.milliQuantity = std::llround(quantity * 1000.0);
        // The line's value as its bill printed it: its quantity times its rate, rounded half
        // away from zero to the paisa, less its discount.
        l.v.taxable = Units(productPaise(l.milliQuantity, r.value(s("rate")).toDouble()) -
                            paiseOf(r.value(s("discount_amount")).toDouble())) *
                      kPerPaisa;
        l.v.cgst = Units(paiseOf(r.value(s("cgst_amount")).toDouble())) * kPerPaisa;
        l.v.sgst = Units(paiseOf(r.value(s("sgst_amount")).toDouble())) * kPerPaisa;
        l.v.igst = Units(paiseOf(r.value(s("igst_amount")).toDouble())) * kPerPaisa;
        bills[at.at(r.value(s("invoice_id")).toLongLong())].lines.push_back(l);
    }
    for (const QVariantMap& r : db.query(
             s("SELECT ec.invoice_id, ec.amount FROM invoice_extra_charges ec JOIN invoice_master "
               "im ON im.id = ec.invoice_id WHERE im.company_id = ? AND im.voucher_type = 'SALE' "
               "AND im.invoice_date BETWEEN ? AND ?"),
             {company, from, to}))
        bills[at.at(r.value(s("invoice_id")).toLongLong())].charges +=
            paiseOf(r.value(s("amount")).toDouble());
    for (Bill& b : bills) {
        if (b.cancelled) continue;
        spreadCharges(b);
        restOnFirstTaxed(b, faults);
    }
    return bills;
}

// The item objects of a bill: its lines that are not nil-rated, by rate ascending.
Json items(const Bill& b) {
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
        det["txval"] = amount(toPaise(r.second.taxable));
        det["rt"] = r.first;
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
    std::vector<std::pair<QString, Json>> groups;
    for (const Bill* b : bills) {
        const QString key = keyOf(*b);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == key; });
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
    qint64 milliQuantity = 0;
    double rate = 0;
    Values v;
};
using HsnKey = std::tuple<QString, qint64, QString>;

Json hsnEntries(const std::map<HsnKey, HsnGroup>& groups) {
    Json out = Json::array();
    int num = 0;
    for (const auto& [key, g] : groups) {
        Json o = Json::object();
        o["num"] = ++num;
        o["hsn_sc"] = std::get<0>(key).toStdString();
        o["uqc"] = std::get<2>(key).toStdString();
        o["rt"] = g.rate;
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

ReturnsCount::ReturnsCount(SqliteDatabase& db, QString company, QString companyGstin)
    : db_(db), company_(std::move(company)), gstin_(std::move(companyGstin)) {}

Json ReturnsCount::gstr1(const QString& from, const QString& to, QStringList& faults) const {
    const std::vector<Bill> bills = readBills(db_, company_, from, to, faults);
    std::vector<const Bill*> b2b, b2cl, b2cs, cdnr, cdnur, netted, sales, notes;
    for (const Bill& b : bills) {
        (b.sale() ? sales : notes).push_back(&b);
        if (b.cancelled || b.onlyNil()) continue;
        if (b.sale()) {
            (b.registered() ? b2b : isB2cl(b) ? b2cl : b2cs).push_back(&b);
        } else if (b.registered()) {
            cdnr.push_back(&b);
        } else {
            bool onB2cl = false;
            if (b.interState && b.original) {
                const auto rows = db_.query(s(kBillSelect) + s("WHERE im.id = ?"), {b.original});
                onB2cl = !rows.empty() && isB2cl(billOf(rows.front()));
            }
            (onB2cl ? cdnur : netted).push_back(&b);
        }
    }

    Json doc = Json::object();
    doc["gstin"] = gstin_.toStdString();
    doc["fp"] = QString(to.mid(5, 2) + to.left(4)).toStdString();
    doc["version"] = "GST3.2.2";
    doc["hash"] = "hash";
    const auto byGstin = [](const Bill& b) { return b.gstin; };
    if (!b2b.empty())
        doc["b2b"] =
            grouped(b2b, "ctin", "inv", byGstin, [](const Bill& b) { return invoice(b, true); });
    if (!b2cl.empty())
        doc["b2cl"] = grouped(
            b2cl, "pos", "inv", [](const Bill& b) { return b.pos; },
            [](const Bill& b) { return invoice(b, false); });
    if (!b2cs.empty() || !netted.empty()) {
        std::map<std::pair<QString, qint64>, std::pair<double, Values>> groups;
        for (const auto& [list, sign] : {std::pair{&b2cs, 1}, std::pair{&netted, -1}})
            for (const Bill* b : *list)
                for (const Line& l : b->lines)
                    if (!l.nilRated()) {
                        auto& g = groups[{b->pos, l.rateHundredths}];
                        g.first = l.rate;
                        g.second.add(l.v, sign);
                    }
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
    Units nil[4] = {0, 0, 0, 0};
    for (const Bill& b : bills) {
        if (b.cancelled || !b.anyNil()) continue;
        const int kind = (b.interState ? 0 : 2) + (b.registered() ? 0 : 1);
        present[kind] = true;
        for (const Line& l : b.lines)
            if (l.nilRated()) nil[kind] += (b.sale() ? 1 : -1) * l.v.taxable;
    }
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
        Json det = Json::array();
        if (!sales.empty()) det.push_back(series(1, "Invoices for outward supply", sales));
        if (!notes.empty()) det.push_back(series(5, "Credit Note", notes));
        doc["doc_issue"] = Json{{"doc_det", det}};
    }
    return doc;
}

QStringList ReturnsCount::gstr1Faults(const QString& from, const QString& to,
                                      const std::vector<KeyedVoucher>& keyed) const {
    QStringList out;
    const Json counted = gstr1(from, to, out);
    Json filed;
    try {
        filed = Gstr1JsonBuilder::build(db_, company_, from, gstin_, to);
    } catch (const std::exception& e) {
        out << s("GSTR-1 %1..%2 refused: %3").arg(from, to, QString::fromUtf8(e.what()));
        return out;
    }
    compare(counted, filed, s("GSTR-1 %1").arg(to.left(7)), out);
    // Every saved sale and credit note of the period is a document of the return.
    const QDate first = QDate::fromString(from, Qt::ISODate);
    const QDate last = QDate::fromString(to, Qt::ISODate);
    int sales = 0, notes = 0;
    for (const KeyedVoucher& k : keyed)
        if (k.saved && k.id && k.date >= first && k.date <= last) {
            sales += k.kind == QLatin1String("sale") ? 1 : 0;
            notes += k.kind == QLatin1String("credit_note") ? 1 : 0;
        }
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
    if (out.size() >= 40) return;
    const auto differ = [&](const QString& what) { out << s("%1: %2").arg(path, what); };
    if (expected.is_object()) {
        if (!actual.is_object())
            return differ(s("the return has %1, the count an object").arg(shown(actual)));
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
        for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i)
            compare(expected[i], actual[i], path + s("[%1]").arg(i), out);
        return;
    }
    if (expected.is_number()) {
        const bool same =
            actual.is_number() && expected.is_number_integer() == actual.is_number_integer() &&
            (expected.is_number_integer() ? expected.get<qint64>() == actual.get<qint64>()
                                          : std::llround(expected.get<double>() * 100) ==
                                                std::llround(actual.get<double>() * 100));
        if (!same) differ(s("the return %1, the count %2").arg(shown(actual), shown(expected)));
        return;
    }
    if (expected != actual)
        differ(s("the return %1, the count %2").arg(shown(actual), shown(expected)));
}

}  // namespace orvanta::test
