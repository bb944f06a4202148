#include "gstr1_json_builder.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "language/app_strings.h"
#include "utils/data_error.h"
#include "services/tax/gst_return_helper.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/money.h"

namespace orvanta {

namespace {

std::string gstText(const QString& s) {
    return s.toStdString();
}

// yyyy-mm-dd as the portal's dd-mm-yyyy.
std::string gstPortalDate(const QString& isoDate) {
    return gstText(isoDate.mid(8, 2) + QLatin1Char('-') + isoDate.mid(5, 2) + QLatin1Char('-') +
                   isoDate.left(4));
}

// The lines of each bill: they stand together in the period's lines (date, bill, line order).
class GstLinesByBill {
  public:
    explicit GstLinesByBill(const std::vector<GstBillLine>& lines) : lines_(lines) {
        spans_.reserve(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            auto [it, added] = spans_.try_emplace(lines[i].billId, i, i + 1);
            if (!added) it->second.second = i + 1;
        }
    }
    template <typename F>
    void each(qint64 billId, F&& f) const {
        const auto it = spans_.find(billId);
        if (it == spans_.end()) return;
        for (size_t i = it->second.first; i < it->second.second; ++i) f(lines_[i]);
    }

  private:
    const std::vector<GstBillLine>& lines_;
    std::unordered_map<qint64, std::pair<size_t, size_t>> spans_;
};

// An empty object with room for `members`, so that filling it allocates once.
Json gstObject(size_t members) {
    Json o = Json::object();
    o.get_ref<Json::object_t&>().reserve(members);
    return o;
}

Json gstAmount(const GstSum& sum) {
    return Gstr1JsonBuilder::_r2(sum.value());
}

// The item objects of a bill: one per GST rate, rates ascending, numbered from 1. Its nil-rated
// lines are in the nil-rated table instead.
Json gstItems(const GstLinesByBill& byBill, const GstInvoiceRow& bill) {
    std::map<double, GstAmounts> rates;
    byBill.each(bill.id, [&](const GstBillLine& l) {
        if (!GstBillLines::isNilRated(l)) GstBillLines::addTo(rates[l.gstRate], l, 1);
    });
    Json items = Json::array();
    int num = 0;
    for (const auto& [rate, a] : rates) {
        Json det = gstObject(5);
        det["txval"] = gstAmount(a.taxable);
        det["rt"] = rate;
        det["csamt"] = 0;
        if (bill.interState) {
            det["iamt"] = gstAmount(a.igst);
        } else {
            det["camt"] = gstAmount(a.cgst);
            det["samt"] = gstAmount(a.sgst);
        }
        Json item = gstObject(2);
        item["num"] = ++num;
        item["itm_det"] = std::move(det);
        items.push_back(std::move(item));
    }
    return items;
}

// Groups rows by a key in the order the keys first occur; each group's rows keep list order.
template <typename Key, typename Make>
Json gstGrouped(const std::vector<const GstInvoiceRow*>& rows, const char* keyName,
                const char* listName, Key&& keyOf, Make&& make) {
    Json groups = Json::array();
    QHash<QString, size_t> at;
    for (const GstInvoiceRow* r : rows) {
        const QString key = keyOf(*r);
        auto it = at.find(key);
        if (it == at.end()) {
            Json g = gstObject(2);
            g[keyName] = gstText(key);
            g[listName] = Json::array();
            groups.push_back(std::move(g));
            it = at.insert(key, groups.size() - 1);
        }
        groups[*it][listName].push_back(make(*r));
    }
    return groups;
}

std::vector<const GstInvoiceRow*> gstAll(const std::vector<GstInvoiceRow>& rows) {
    std::vector<const GstInvoiceRow*> out;
    out.reserve(rows.size());
    for (const GstInvoiceRow& r : rows) out.push_back(&r);
    return out;
}

Json gstInvoice(const GstLinesByBill& byBill, const GstInvoiceRow& b, bool registered) {
    Json inv = gstObject(7);
    inv["inum"] = gstText(b.invoiceNo);
    inv["idt"] = gstPortalDate(b.invoiceDate);
    inv["val"] = Gstr1JsonBuilder::_r2(b.invoiceValue);
    if (registered) {
        inv["pos"] = gstText(b.placeOfSupply);
        inv["rchrg"] = "N";
        inv["inv_typ"] = "R";
    }
    inv["itms"] = gstItems(byBill, b);
    return inv;
}

Json gstNote(const GstLinesByBill& byBill, const GstInvoiceRow& n, bool registered) {
    Json nt = gstObject(9);
    if (!registered) nt["typ"] = "B2CL";
    nt["nt_num"] = gstText(n.invoiceNo);
    nt["nt_dt"] = gstPortalDate(n.invoiceDate);
    nt["ntty"] = "C";
    nt["val"] = Gstr1JsonBuilder::_r2(n.invoiceValue);
    nt["pos"] = gstText(n.placeOfSupply);
    if (registered) {
        nt["rchrg"] = "N";
        nt["inv_typ"] = "R";
    }
    nt["itms"] = gstItems(byBill, n);
    return nt;
}

// B2CS groups by place of supply and rate, ascending: the bills' lines less those of the
// unregistered notes the portal's CDNUR does not take, nil-rated lines left out. Within the company's own state a group is
// INTRA with CGST and SGST, else INTER with IGST.
Json gstB2cs(const GstLinesByBill& byBill, const std::vector<GstInvoiceRow>& bills,
             const std::vector<const GstInvoiceRow*>& nettedNotes, const QString& ownState) {
    std::map<std::pair<QString, double>, GstAmounts> groups;
    const auto add = [&](const GstInvoiceRow& b, double sign) {
        byBill.each(b.id, [&](const GstBillLine& l) {
            if (!GstBillLines::isNilRated(l))
                GstBillLines::addTo(groups[{b.placeOfSupply, l.gstRate}], l, sign);
        });
    };
    for (const GstInvoiceRow& b : bills) add(b, 1);
    for (const GstInvoiceRow* n : nettedNotes) add(*n, -1);
    Json out = Json::array();
    for (const auto& [key, a] : groups) {
        const bool intra = key.first == ownState;
        Json g = gstObject(9);
        g["sply_ty"] = intra ? "INTRA" : "INTER";
        g["rt"] = key.second;
        g["typ"] = "OE";
        g["pos"] = gstText(key.first);
        g["txval"] = gstAmount(a.taxable);
        if (intra) {
            g["camt"] = gstAmount(a.cgst);
            g["samt"] = gstAmount(a.sgst);
        } else {
            g["iamt"] = gstAmount(a.igst);
        }
        g["csamt"] = 0;
        out.push_back(std::move(g));
    }
    return out;
}

// The nil-rated table: one row per kind present, in the return's order of kinds.
Json gstNil(const Gstr1SummaryResult& s) {
    Json rows = Json::array();
    for (int k = 0; k < Gstr1SummaryResult::kNilKinds; ++k) {
        const GstNilSupply& n = s.nil[static_cast<size_t>(k)];
        if (!n.present) continue;
        Json row = gstObject(4);
        row["sply_ty"] = Gstr1SummaryResult::nilSupplyType(k);
        row["expt_amt"] = 0.0;
        row["nil_amt"] = Gstr1JsonBuilder::_r2(n.amount);
        row["ngsup_amt"] = 0.0;
        rows.push_back(std::move(row));
    }
    return rows;
}

struct GstHsnGroup {
    GstSum quantity;
    GstAmounts amounts;
};
using GstHsnKey = std::tuple<QString, double, QString>;  // code, rate, unit

// HSN entries of sales less notes, by code, then rate, then unit.
Json gstHsnEntries(const GstLinesByBill& byBill, const std::vector<const GstInvoiceRow*>& sales,
                   const std::vector<const GstInvoiceRow*>& notes) {
    std::map<GstHsnKey, GstHsnGroup> groups;
    const auto add = [&](const std::vector<const GstInvoiceRow*>& bills, double sign) {
        for (const GstInvoiceRow* b : bills)
            byBill.each(b->id, [&](const GstBillLine& l) {
                GstHsnGroup& g = groups[{l.hsnCode, l.gstRate, l.unitCode}];
                g.quantity.add(sign * l.quantity);
                GstBillLines::addTo(g.amounts, l, sign);
            });
    };
    add(sales, 1);
    add(notes, -1);
    Json out = Json::array();
    int num = 0;
    for (const auto& [key, g] : groups) {
        Json e = gstObject(10);
        e["num"] = ++num;
        e["hsn_sc"] = gstText(std::get<0>(key));
        e["uqc"] = gstText(std::get<2>(key));
        e["rt"] = std::get<1>(key);
        e["qty"] = gstAmount(g.quantity);
        e["txval"] = gstAmount(g.amounts.taxable);
        e["iamt"] = gstAmount(g.amounts.igst);
        e["camt"] = gstAmount(g.amounts.cgst);
        e["samt"] = gstAmount(g.amounts.sgst);
        e["csamt"] = 0;
        out.push_back(std::move(e));
    }
    return out;
}

Json gstSeries(int docNum, const char* docType, const GstDocumentSeries& s) {
    Json series = Json::object();
    series["num"] = 1;
    series["from"] = gstText(s.firstNo);
    series["to"] = gstText(s.lastNo);
    series["totnum"] = s.total;
    series["cancel"] = s.cancelled;
    series["net_issue"] = s.total - s.cancelled;
    Json kind = Json::object();
    kind["doc_num"] = docNum;
    kind["doc_typ"] = docType;
    kind["docs"] = Json::array({std::move(series)});
    return kind;
}

// The portal takes HSN codes of 4, 6 or 8 digits.
bool gstHsnTaken(const QString& code) {
    const qsizetype n = code.size();
    if (n != 4 && n != 6 && n != 8) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The portal takes document numbers of at most 16 letters, digits, "/" and "-".
bool gstNumberTaken(const QString& no) {
    if (no.isEmpty() || no.size() > 16) return false;
    for (const QChar c : no) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'a' && u <= u'z') || u == u'/' || u == u'-';
        if (!ok) return false;
    }
    return true;
}

void gstRefuseNumber(const QString& no) {
    if (!gstNumberTaken(no))
        throw DataError(AppStrings::template_(QStringLiteral("gst_json_number_refused_template"),
                                              {{QStringLiteral("number"), no}}));
}

// Refuses item lines whose HSN code the portal does not take. A bill of a month still open can
// be cancelled and entered again with its code: the first such bill is named with that advice.
// When every such bill lies in a month whose return is locked, that cannot be done: all of them
// are named, with the months whose returns are to be corrected on the portal.
void gstRefuseHsnCodes(const Gstr1Period& p) {
    const Gstr1SummaryResult& s = p.summary;
    const auto rowOf = [&](qint64 billId) -> const GstInvoiceRow* {
        for (const auto* list : {&s.b2b, &s.b2cl, &s.b2cs, &s.cdnr, &s.cdnur, &s.nilSales,
                                 &s.nilNotes})
            for (const GstInvoiceRow& b : *list)
                if (b.id == billId) return &b;
        return nullptr;
    };
    QStringList lockedBills, months;
    for (const GstBillLine& l : p.lines) {
        if (gstHsnTaken(l.hsnCode)) continue;
        const GstInvoiceRow* bill = rowOf(l.billId);
        const QString no = bill ? bill->invoiceNo : QString();
        const QString date = bill ? bill->invoiceDate : QString();
        if (!VoucherLockHelper::isGstr1Locked(l.voucherType, date))
            throw DataError(AppStrings::template_(QStringLiteral("gst_json_hsn_refused_template"),
                                                  {{QStringLiteral("code"), l.hsnCode},
                                                   {QStringLiteral("bill"), no}}));
        const QString entry = no + QStringLiteral(" (\"") + l.hsnCode + QStringLiteral("\")");
        if (!lockedBills.contains(entry)) lockedBills << entry;
        const QString month = date.mid(5, 2) + QLatin1Char('-') + date.left(4);
        if (!months.contains(month)) months << month;
    }
    if (lockedBills.isEmpty()) return;
    throw DataError(AppStrings::template_(
        QStringLiteral("gst_json_hsn_refused_locked_template"),
        {{QStringLiteral("bills"), lockedBills.join(QStringLiteral(", "))},
         {QStringLiteral("months"), months.join(QStringLiteral(", "))}}));
}

void gstCheckPortalTakes(const Gstr1Period& p, const std::vector<const GstInvoiceRow*>& cdnur) {
    const Gstr1SummaryResult& s = p.summary;
    gstRefuseHsnCodes(p);
    for (const auto* list : {&s.b2b, &s.b2cl, &s.cdnr})
        for (const GstInvoiceRow& b : *list) gstRefuseNumber(b.invoiceNo);
    for (const GstInvoiceRow* n : cdnur) gstRefuseNumber(n->invoiceNo);
    for (const GstDocumentSeries* d : {&p.saleBills, &p.creditNotes})
        if (d->total > 0) {
            gstRefuseNumber(d->firstNo);
            gstRefuseNumber(d->lastNo);
        }
}

}  // namespace

double Gstr1JsonBuilder::_r2(double value) {
    const double r = money::round(value, 2);
    return r == 0 ? 0.0 : r;
}

QString Gstr1JsonBuilder::portalJsonText(const Json& document) {
    return QString::fromStdString(document.dump(2));
}

QString Gstr1JsonBuilder::returnPeriod(const QString& to) {
    return to.mid(5, 2) + to.left(4);
}

Json Gstr1JsonBuilder::build(SqliteDatabase& db, const QString& companyId, const QString& from,
                             const QString& companyGstin, const QString& to) {
    const Gstr1Period p = GstReturnHelper::readPeriod(db, companyId, from, to);
    const Gstr1SummaryResult& s = p.summary;
    std::vector<const GstInvoiceRow*> cdnur, netted;
    for (const GstInvoiceRow& n : s.cdnur) (n.onB2clBill ? cdnur : netted).push_back(&n);
    gstCheckPortalTakes(p, cdnur);

    const GstLinesByBill byBill(p.lines);
    // Room for every member at once: growing the members' vector would copy the finished
    // sections (a member's key is const, so it is copied rather than moved).
    Json doc = gstObject(12);
    doc["gstin"] = gstText(companyGstin);
    doc["fp"] = gstText(returnPeriod(to));
    doc["version"] = "GST3.2.2";
    doc["hash"] = "hash";
    const auto byGstin = [](const GstInvoiceRow& r) { return r.partyGstin; };
    if (!s.b2b.empty())
        doc["b2b"] = gstGrouped(gstAll(s.b2b), "ctin", "inv", byGstin, [&](const GstInvoiceRow& b) {
            return gstInvoice(byBill, b, true);
        });
    if (!s.b2cl.empty())
        doc["b2cl"] = gstGrouped(
            gstAll(s.b2cl), "pos", "inv", [](const GstInvoiceRow& r) { return r.placeOfSupply; },
            [&](const GstInvoiceRow& b) { return gstInvoice(byBill, b, false); });
    if (!s.b2cs.empty() || !netted.empty())
        doc["b2cs"] = gstB2cs(byBill, s.b2cs, netted, companyGstin.trimmed().left(2));
    Json nil = gstNil(s);
    if (!nil.empty()) doc["nil"] = Json::object({{"inv", std::move(nil)}});
    if (!s.cdnr.empty())
        doc["cdnr"] = gstGrouped(gstAll(s.cdnr), "ctin", "nt", byGstin,
                                 [&](const GstInvoiceRow& n) { return gstNote(byBill, n, true); });
    if (!cdnur.empty()) {
        Json notes = Json::array();
        for (const GstInvoiceRow* n : cdnur) notes.push_back(gstNote(byBill, *n, false));
        doc["cdnur"] = std::move(notes);
    }

    // Every line of the period is in the HSN summary, those of bills and notes that are in no
    // section (nil-rated lines only) too.
    std::vector<const GstInvoiceRow*> b2bSales = gstAll(s.b2b), b2bNotes = gstAll(s.cdnr);
    std::vector<const GstInvoiceRow*> b2cSales = gstAll(s.b2cs), b2cNotes = gstAll(s.cdnur);
    for (const GstInvoiceRow& b : s.b2cl) b2cSales.push_back(&b);
    for (const GstInvoiceRow& b : s.nilSales)
        (b.partyGstin.isEmpty() ? b2cSales : b2bSales).push_back(&b);
    for (const GstInvoiceRow& n : s.nilNotes)
        (n.partyGstin.isEmpty() ? b2cNotes : b2bNotes).push_back(&n);
    Json hsn = gstObject(2);
    Json hsnB2b = gstHsnEntries(byBill, b2bSales, b2bNotes);
    Json hsnB2c = gstHsnEntries(byBill, b2cSales, b2cNotes);
    if (!hsnB2b.empty()) hsn["hsn_b2b"] = std::move(hsnB2b);
    if (!hsnB2c.empty()) hsn["hsn_b2c"] = std::move(hsnB2c);
    if (!hsn.empty()) doc["hsn"] = std::move(hsn);

    Json docDet = Json::array();
    if (p.saleBills.total > 0)
        docDet.push_back(gstSeries(1, "Invoices for outward supply", p.saleBills));
    if (p.creditNotes.total > 0) docDet.push_back(gstSeries(5, "Credit Note", p.creditNotes));
    if (!docDet.empty()) doc["doc_issue"] = Json::object({{"doc_det", std::move(docDet)}});
    return doc;
}

QString Gstr1JsonBuilder::buildAndEncode(SqliteDatabase& db, const QString& companyId,
                                         const QString& from, const QString& companyGstin,
                                         const QString& to) {
    return portalJsonText(build(db, companyId, from, companyGstin, to));
}

}  // namespace orvanta
