#include "gstr1_json_builder.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "language/app_strings.h"
#include "services/tax/gst_json_text.h"
#include "services/tax/returns/gst_return_helper.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

std::string gstText(const QString& s) {
    return s.toStdString();
}

// yyyy-mm-dd as the portal's dd-mm-yyyy.
std::string gstPortalDate(const QString& isoDate) {
    if (isoDate.size() == 10) {  // the stored form: its characters moved, nothing converted
        std::string out(10, '-');
        const auto put = [&](size_t to, qsizetype from, qsizetype count) {
            for (qsizetype i = 0; i < count; ++i) {
                const char16_t c = isoDate.at(from + i).unicode();
                if (c > 0x7f) return false;
                out[to + static_cast<size_t>(i)] = static_cast<char>(c);
            }
            return true;
        };
        if (put(0, 8, 2) && put(3, 5, 2) && put(6, 0, 4)) return out;
    }
    return gstText(isoDate.mid(8, 2) + QLatin1Char('-') + isoDate.mid(5, 2) + QLatin1Char('-') +
                   isoDate.left(4));
}

// A line's amounts summed exactly (GstSum), each line's amounts converted once
// (Gstr1LineUnits): a line is summed into its bill's rate, its HSN group and its place's group
// without converting its amounts again.
struct GstExactAmounts {
    GstSum taxable, cgst, sgst, igst;
};

// A line's four amounts (taxable value, CGST, SGST, IGST) in GstSum's units, converted once;
// `wide` when one of them does not fit 64 bits (from some 9 * 10^10 rupees on, or not a
// number): such a line is added from its amounts each time.
struct Gstr1LineUnits {
    qint64 units[4] = {0, 0, 0, 0};
    bool nilRated = false;
    bool wide = false;
};

// The lines of each bill: they stand together in the period's lines (date, bill, line order).
// The bills' stretches of lines are found by bill id in a table of open addressing, and each
// line's amounts are converted once, as it is taken in.
class GstLinesByBill {
  public:
    explicit GstLinesByBill(const std::vector<GstLineView>& lines)
        : lines_(lines), units_(lines.size()) {
        size_t spans = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i == 0 || lines[i - 1].billId != lines[i].billId) ++spans;
            units_[i] = unitsOf(lines[i]);
        }
        size_t slots = 16;
        while (slots < 2 * spans) slots *= 2;
        mask_ = slots - 1;
        slots_.assign(slots, Span{});
        for (size_t i = 0; i < lines.size();) {
            size_t end = i + 1;
            while (end < lines.size() && lines[end].billId == lines[i].billId) ++end;
            Span& s = slots_[slotOf(lines[i].billId)];
            if (!s.used) s = {lines[i].billId, i, end, true};  // a bill's first stretch stands
            i = end;
        }
    }
    // Calls f(line, units) for each line of the bill, in order.
    template <typename F>
    void each(qint64 billId, F&& f) const {
        const Span& s = slots_[slotOf(billId)];
        if (!s.used) return;
        for (size_t i = s.begin; i < s.end; ++i) f(lines_[i], units_[i]);
    }

    // Frees what the lookup holds, once no bill is looked up again.
    void release() {
        std::vector<Gstr1LineUnits>().swap(units_);
        std::vector<Span>().swap(slots_);
        mask_ = 0;
        slots_.resize(1);
    }

    // Adds a line's amounts, times `sign` (1 or -1), to `into`.
    static void addTo(GstExactAmounts& into, const GstLineView& l, const Gstr1LineUnits& u,
                      int sign) {
        if (u.wide) {
            into.taxable.add(sign * l.taxableValue);
            into.cgst.add(sign * l.cgst);
            into.sgst.add(sign * l.sgst);
            into.igst.add(sign * l.igst);
            return;
        }
        into.taxable.addUnits(GstSum::Units(sign * u.units[0]));
        into.cgst.addUnits(GstSum::Units(sign * u.units[1]));
        into.sgst.addUnits(GstSum::Units(sign * u.units[2]));
        into.igst.addUnits(GstSum::Units(sign * u.units[3]));
    }

  private:
    struct Span {
        qint64 billId = 0;
        size_t begin = 0;
        size_t end = 0;
        bool used = false;
    };
    // The slot of the bill's stretch, or the free slot where it would stand.
    size_t slotOf(qint64 billId) const {
        size_t at = static_cast<size_t>((quint64(billId) * 0x9E3779B97F4A7C15ull) >> 17) & mask_;
        while (slots_[at].used && slots_[at].billId != billId) at = (at + 1) & mask_;
        return at;
    }
    static Gstr1LineUnits unitsOf(const GstLineView& l) {
        Gstr1LineUnits u;
        u.nilRated = GstBillLines::isNilRated(l);
        const double amounts[4] = {l.taxableValue, l.cgst, l.sgst, l.igst};
        for (int k = 0; k < 4; ++k) {
            // 64 bits hold the units of 9.2 * 10^10 rupees.
            if (!(std::abs(amounts[k]) < 9e10)) {
                u.wide = true;
                return u;
            }
            u.units[k] = static_cast<qint64>(GstSum::unitsOf(amounts[k]));
        }
        return u;
    }

    const std::vector<GstLineView>& lines_;
    std::vector<Gstr1LineUnits> units_;
    std::vector<Span> slots_;
    size_t mask_ = 0;
};

using GstWriter = GstJsonText;

void gstAmount(GstWriter& w, std::string_view name, const GstSum& sum) {
    if (const std::optional<qint64> paise = sum.paise())
        w.member(name, GstJsonText::Paise{*paise});
    else
        w.member(name, Gstr1JsonBuilder::_r2(sum.value()));
}

// A bill's sums by GST rate, rates ascending, its nil-rated lines left out. A bill has a few
// rates: kept in order in place, as a map by rate would keep them.
using Gstr1Rates = QVarLengthArray<std::pair<double, GstExactAmounts>, 8>;

void gstRatesOf(Gstr1Rates& rates, const GstLinesByBill& byBill, qint64 billId) {
    rates.clear();
    byBill.each(billId, [&](const GstLineView& l, const Gstr1LineUnits& u) {
        if (u.nilRated) return;
        auto at = std::lower_bound(rates.begin(), rates.end(), l.gstRate,
                                   [](const auto& r, double rate) { return r.first < rate; });
        if (at == rates.end() || l.gstRate < at->first)
            at = rates.insert(at, {l.gstRate, GstExactAmounts{}});
        GstLinesByBill::addTo(at->second, l, u, 1);
    });
}

// The item objects of a bill: one per GST rate, rates ascending, numbered from 1. Its nil-rated
// lines are in the nil-rated table instead.
void gstItems(GstWriter& w, const GstLinesByBill& byBill, const GstInvoiceRow& bill) {
    Gstr1Rates rates;
    gstRatesOf(rates, byBill, bill.id);
    w.key("itms");
    w.beginArray();
    int num = 0;
    for (const auto& [rate, a] : rates) {
        w.beginObject();
        w.member("num", ++num);
        w.key("itm_det");
        w.beginObject();
        gstAmount(w, "txval", a.taxable);
        w.member("rt", rate);
        w.member("csamt", 0);
        if (bill.interState) {
            gstAmount(w, "iamt", a.igst);
        } else {
            gstAmount(w, "camt", a.cgst);
            gstAmount(w, "samt", a.sgst);
        }
        w.endObject();
        w.endObject();
    }
    w.endArray();
}

// Groups rows by a key in the order the keys first occur; each group's rows keep list order:
// an array of objects of the key and the list of what `write` writes of each row.
template <typename Key, typename Write>
void gstGrouped(GstWriter& w, const std::vector<GstInvoiceRow>& rows, std::string_view keyName,
                std::string_view listName, Key&& keyOf, Write&& write) {
    std::vector<std::pair<QString, std::vector<const GstInvoiceRow*>>> groups;
    QHash<QString, size_t> at;
    for (const GstInvoiceRow& r : rows) {
        const QString key = keyOf(r);
        auto it = at.find(key);
        if (it == at.end()) {
            groups.emplace_back(key, std::vector<const GstInvoiceRow*>());
            it = at.insert(key, groups.size() - 1);
        }
        groups[*it].second.push_back(&r);
    }
    w.beginArray();
    for (const auto& [key, members] : groups) {
        w.beginObject();
        w.member(keyName, key);
        w.key(listName);
        w.beginArray();
        for (const GstInvoiceRow* r : members) write(*r);
        w.endArray();
        w.endObject();
    }
    w.endArray();
}

std::vector<const GstInvoiceRow*> gstAll(const std::vector<GstInvoiceRow>& rows) {
    std::vector<const GstInvoiceRow*> out;
    out.reserve(rows.size());
    for (const GstInvoiceRow& r : rows) out.push_back(&r);
    return out;
}

void gstInvoice(GstWriter& w, const GstLinesByBill& byBill, const GstInvoiceRow& b,
                bool registered) {
    w.beginObject();
    w.member("inum", b.invoiceNo);
    w.member("idt", std::string_view(gstPortalDate(b.invoiceDate)));
    w.member("val", Gstr1JsonBuilder::_r2(b.invoiceValue));
    if (registered) {
        w.member("pos", b.placeOfSupply);
        w.member("rchrg", "N");
        w.member("inv_typ", "R");
    }
    gstItems(w, byBill, b);
    w.endObject();
}

void gstNote(GstWriter& w, const GstLinesByBill& byBill, const GstInvoiceRow& n,
             bool registered) {
    w.beginObject();
    if (!registered) w.member("typ", "B2CL");
    w.member("nt_num", n.invoiceNo);
    w.member("nt_dt", std::string_view(gstPortalDate(n.invoiceDate)));
    w.member("ntty", "C");
    w.member("val", Gstr1JsonBuilder::_r2(n.invoiceValue));
    w.member("pos", n.placeOfSupply);
    if (registered) {
        w.member("rchrg", "N");
        w.member("inv_typ", "R");
    }
    gstItems(w, byBill, n);
    w.endObject();
}

// B2CS groups by place of supply and rate, ascending: the bills' lines less those of the
// unregistered notes the portal's CDNUR does not take, nil-rated lines left out. Within the
// company's own state a group is INTRA with CGST and SGST, else INTER with IGST.
void gstB2cs(GstWriter& w, const GstLinesByBill& byBill, const std::vector<GstInvoiceRow>& bills,
             const std::vector<const GstInvoiceRow*>& nettedNotes, const QString& ownState) {
    // By place as first met (a bill's place is one of the period's few texts), then by rate.
    std::vector<std::pair<QString, std::vector<std::pair<double, GstExactAmounts>>>> places;
    size_t last = 0;
    const auto add = [&](const GstInvoiceRow& b, int sign) {
        if (last >= places.size() || places[last].first != b.placeOfSupply) {
            last = 0;
            while (last < places.size() && places[last].first != b.placeOfSupply) ++last;
            if (last == places.size()) places.emplace_back(b.placeOfSupply, 0);
        }
        auto& byRate = places[last].second;
        byBill.each(b.id, [&](const GstLineView& l, const Gstr1LineUnits& u) {
            if (u.nilRated) return;
            auto at = std::find_if(byRate.begin(), byRate.end(),
                                   [&](const auto& r) { return r.first == l.gstRate; });
            if (at == byRate.end()) at = byRate.insert(byRate.end(), {l.gstRate, {}});
            GstLinesByBill::addTo(at->second, l, u, sign);
        });
    };
    for (const GstInvoiceRow& b : bills) add(b, 1);
    for (const GstInvoiceRow* n : nettedNotes) add(*n, -1);
    std::sort(places.begin(), places.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    w.beginArray();
    for (auto& [place, byRate] : places) {
        std::sort(byRate.begin(), byRate.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        const bool intra = place == ownState;
        for (const auto& [rate, a] : byRate) {
            w.beginObject();
            w.member("sply_ty", intra ? "INTRA" : "INTER");
            w.member("rt", rate);
            w.member("typ", "OE");
            w.member("pos", place);
            gstAmount(w, "txval", a.taxable);
            if (intra) {
                gstAmount(w, "camt", a.cgst);
                gstAmount(w, "samt", a.sgst);
            } else {
                gstAmount(w, "iamt", a.igst);
            }
            w.member("csamt", 0);
            w.endObject();
        }
    }
    w.endArray();
}

bool gstHasNil(const Gstr1SummaryResult& s) {
    for (const GstNilSupply& n : s.nil)
        if (n.present) return true;
    return false;
}

// The nil-rated table: one row per kind present, in the return's order of kinds.
void gstNil(GstWriter& w, const Gstr1SummaryResult& s) {
    w.beginArray();
    for (int k = 0; k < Gstr1SummaryResult::kNilKinds; ++k) {
        const GstNilSupply& n = s.nil[static_cast<size_t>(k)];
        if (!n.present) continue;
        w.beginObject();
        w.member("sply_ty", Gstr1SummaryResult::nilSupplyType(k));
        w.member("expt_amt", 0.0);
        w.member("nil_amt", Gstr1JsonBuilder::_r2(n.amount));
        w.member("ngsup_amt", 0.0);
        w.endObject();
    }
    w.endArray();
}

struct GstHsnGroup {
    const QString* code = nullptr;
    double rate = 0;
    const QString* unit = nullptr;
    GstQuantitySum quantity;
    GstExactAmounts amounts;
};
// In the order of code, then rate, then unit.
using GstHsnGroups = std::vector<GstHsnGroup>;

// HSN groups of sales less notes, by code, then rate, then unit. The lines' texts are the
// period's own, one copy of each: a group is found by their addresses while the lines are
// summed, and groups whose texts are the same are joined once they are sorted.
GstHsnGroups gstHsnGroups(const GstLinesByBill& byBill,
                          const std::vector<const GstInvoiceRow*>& sales,
                          const std::vector<const GstInvoiceRow*>& notes) {
    struct Key {
        const QString* code;
        double rate;
        const QString* unit;
        bool operator==(const Key& o) const {
            return code == o.code && rate == o.rate && unit == o.unit;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            const double rate = k.rate == 0 ? 0.0 : k.rate;  // -0 and 0 are one rate
            quint64 bits = 0;
            std::memcpy(&bits, &rate, sizeof bits);
            return std::hash<quint64>()(quintptr(k.code) * 31 + quintptr(k.unit) * 7 + bits);
        }
    };
    std::unordered_map<Key, size_t, KeyHash> at;
    GstHsnGroups groups;
    const auto add = [&](const std::vector<const GstInvoiceRow*>& bills, int sign) {
        for (const GstInvoiceRow* b : bills)
            byBill.each(b->id, [&](const GstLineView& l, const Gstr1LineUnits& u) {
                const Key key{l.hsnCode, l.gstRate, l.unitCode};
                auto it = at.find(key);
                if (it == at.end()) {
                    it = at.emplace(key, groups.size()).first;
                    GstHsnGroup& g = groups.emplace_back();
                    g.code = l.hsnCode;
                    g.rate = l.gstRate;
                    g.unit = l.unitCode;
                }
                GstHsnGroup& g = groups[it->second];
                g.quantity.add(sign * l.quantity);
                GstLinesByBill::addTo(g.amounts, l, u, sign);
            });
    };
    add(sales, 1);
    add(notes, -1);
    const auto before = [](const GstHsnGroup& a, const GstHsnGroup& b) {
        if (*a.code != *b.code) return *a.code < *b.code;
        if (a.rate < b.rate || b.rate < a.rate) return a.rate < b.rate;
        return *a.unit < *b.unit;
    };
    // Stable: of groups that are one, the first met keeps its rate as written (0 or -0).
    std::stable_sort(groups.begin(), groups.end(), before);
    GstHsnGroups joined;
    for (GstHsnGroup& g : groups) {
        if (!joined.empty() && !before(joined.back(), g)) {
            GstHsnGroup& into = joined.back();
            into.quantity.add(g.quantity);
            for (auto [from, to] : {std::pair{&g.amounts.taxable, &into.amounts.taxable},
                                    std::pair{&g.amounts.cgst, &into.amounts.cgst},
                                    std::pair{&g.amounts.sgst, &into.amounts.sgst},
                                    std::pair{&g.amounts.igst, &into.amounts.igst}})
                to->add(*from);
            continue;
        }
        joined.push_back(g);
    }
    return joined;
}

void gstHsnEntries(GstWriter& w, const GstHsnGroups& groups) {
    w.beginArray();
    int num = 0;
    for (const GstHsnGroup& g : groups) {
        w.beginObject();
        w.member("num", ++num);
        w.member("hsn_sc", *g.code);
        w.member("uqc", *g.unit);
        w.member("rt", g.rate);
        w.member("qty", Gstr1JsonBuilder::_r2(g.quantity.value()));
        gstAmount(w, "txval", g.amounts.taxable);
        gstAmount(w, "iamt", g.amounts.igst);
        gstAmount(w, "camt", g.amounts.cgst);
        gstAmount(w, "samt", g.amounts.sgst);
        w.member("csamt", 0);
        w.endObject();
    }
    w.endArray();
}

void gstSeries(GstWriter& w, int docNum, const char* docType, const GstDocumentSeries& s) {
    w.beginObject();
    w.member("doc_num", docNum);
    w.member("doc_typ", docType);
    w.key("docs");
    w.beginArray();
    w.beginObject();
    w.member("num", 1);
    w.member("from", s.firstNo);
    w.member("to", s.lastNo);
    w.member("totnum", s.total);
    w.member("cancel", s.cancelled);
    w.member("net_issue", s.total - s.cancelled);
    w.endObject();
    w.endArray();
    w.endObject();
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

// The month of a bill's return, "03-2025" for a date of March 2025.
QString gstReturnMonth(const QString& date) {
    return date.mid(5, 2) + QLatin1Char('-') + date.left(4);
}

// Bills refused for something the portal does not take, named with the months whose returns
// are locked: a bill of a month still open can be cancelled and entered again, so the first
// such bill is refused with the advice `openKey` gives it; when every one lies in a month whose
// GSTR-1 is locked, that cannot be done, and all of them are named by `lockedKey` with the
// months whose returns are to be corrected on the portal.
class GstRefusal {
  public:
    GstRefusal(const char* openKey, const char* lockedKey)
        : openKey_(QString::fromLatin1(openKey)), lockedKey_(QString::fromLatin1(lockedKey)) {}
    // RAISES DataError with `openArgs` when the bill's month is still open.
    void add(const QString& voucherType, const QString& date, const QString& entry,
             const AppStrings::Values& openArgs) {
        if (!VoucherLockHelper::isGstr1Locked(voucherType, date))
            throw DataError(AppStrings::template_(openKey_, openArgs));
        if (!entries_.contains(entry)) entries_ << entry;
        const QString month = gstReturnMonth(date);
        if (!months_.contains(month)) months_ << month;
    }
    // RAISES DataError naming `entriesName` when a bill was added.
    void finish(const QString& entriesName) const {
        if (entries_.isEmpty()) return;
        throw DataError(AppStrings::template_(
            lockedKey_, {{entriesName, entries_.join(QStringLiteral(", "))},
                         {QStringLiteral("months"), months_.join(QStringLiteral(", "))}}));
    }

  private:
    QString openKey_, lockedKey_;
    QStringList entries_, months_;
};

// Refuses item lines whose HSN code the portal does not take.
void gstRefuseHsnCodes(const Gstr1Period& p) {
    const Gstr1SummaryResult& s = p.summary;
    const auto rowOf = [&](qint64 billId) -> const GstInvoiceRow* {
        for (const auto* list : {&s.b2b, &s.b2cl, &s.b2cs, &s.cdnr, &s.cdnur, &s.nilSales,
                                 &s.nilNotes})
            for (const GstInvoiceRow& b : *list)
                if (b.id == billId) return &b;
        return nullptr;
    };
    GstRefusal refusal("gst_json_hsn_refused_template", "gst_json_hsn_refused_locked_template");
    for (const GstLineView& l : p.lines) {
        const QString& code = *l.hsnCode;
        if (gstHsnTaken(code)) continue;
        const GstInvoiceRow* bill = rowOf(l.billId);
        const QString no = bill ? bill->invoiceNo : QString();
        refusal.add(*l.voucherType, bill ? bill->invoiceDate : QString(),
                    no + QStringLiteral(" (\"") + code + QStringLiteral("\")"),
                    {{QStringLiteral("code"), code}, {QStringLiteral("bill"), no}});
    }
    refusal.finish(QStringLiteral("bills"));
}

// Refuses bill and note numbers that the portal does not take where the file writes them.
void gstRefuseNumbers(const Gstr1Period& p, const std::vector<const GstInvoiceRow*>& cdnur) {
    const Gstr1SummaryResult& s = p.summary;
    const QString sale = QStringLiteral("SALE");
    const QString note = QStringLiteral("CREDIT_NOTE");
    GstRefusal refusal("gst_json_number_refused_template",
                       "gst_json_number_refused_locked_template");
    const auto check = [&](const QString& no, const QString& voucherType, const QString& date) {
        if (!gstNumberTaken(no))
            refusal.add(voucherType, date, no, {{QStringLiteral("number"), no}});
    };
    for (const auto* list : {&s.b2b, &s.b2cl})
        for (const GstInvoiceRow& b : *list) check(b.invoiceNo, sale, b.invoiceDate);
    for (const GstInvoiceRow& n : s.cdnr) check(n.invoiceNo, note, n.invoiceDate);
    for (const GstInvoiceRow* n : cdnur) check(n->invoiceNo, note, n->invoiceDate);
    for (const auto& [d, type] : {std::pair{&p.saleBills, &sale}, std::pair{&p.creditNotes, &note}})
        if (d->total > 0) {
            check(d->firstNo, *type, d->firstDate);
            check(d->lastNo, *type, d->lastDate);
        }
    refusal.finish(QStringLiteral("numbers"));
}

void gstCheckPortalTakes(const Gstr1Period& p, const std::vector<const GstInvoiceRow*>& cdnur) {
    gstRefuseHsnCodes(p);
    gstRefuseNumbers(p, cdnur);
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

namespace {

// Frees a list once it is written: the file grows as the period's lists shrink.
template <typename T>
void gstRelease(std::vector<T>& list) {
    std::vector<T>().swap(list);
}

// The document's text (Gstr1JsonBuilder::build, as portalJsonText writes it), UTF-8.
QByteArray gstr1Text(SqliteDatabase& db, const QString& companyId, const QString& from,
                     const QString& companyGstin, const QString& to) {
    Gstr1Period p = GstReturnHelper::readPeriod(db, companyId, from, to);
    Gstr1SummaryResult& s = p.summary;
    std::vector<const GstInvoiceRow*> cdnur, netted;
    for (const GstInvoiceRow& n : s.cdnur) (n.onB2clBill ? cdnur : netted).push_back(&n);
    gstCheckPortalTakes(p, cdnur);

    GstLinesByBill byBill(p.lines);
    // Every line of the period is in the HSN summary, those of bills and notes that are in no
    // section (nil-rated lines only) too. Its groups are made first, so that each section's
    // bills can go as soon as they are written.
    GstHsnGroups hsnB2b, hsnB2c;
    {
        std::vector<const GstInvoiceRow*> b2bSales = gstAll(s.b2b), b2bNotes = gstAll(s.cdnr);
        std::vector<const GstInvoiceRow*> b2cSales = gstAll(s.b2cs), b2cNotes = gstAll(s.cdnur);
        for (const GstInvoiceRow& b : s.b2cl) b2cSales.push_back(&b);
        for (const GstInvoiceRow& b : s.nilSales)
            (b.partyGstin.isEmpty() ? b2cSales : b2bSales).push_back(&b);
        for (const GstInvoiceRow& n : s.nilNotes)
            (n.partyGstin.isEmpty() ? b2cNotes : b2bNotes).push_back(&n);
        hsnB2b = gstHsnGroups(byBill, b2bSales, b2bNotes);
        hsnB2c = gstHsnGroups(byBill, b2cSales, b2cNotes);
    }
    gstRelease(s.nilSales);
    gstRelease(s.nilNotes);

    GstWriter w;
    // A bill or note written whole takes some 500 bytes of the file (two rates), the grouped
    // tables little: room for more, so that the text is not copied as it grows (pages never
    // written take no memory).
    const size_t written = s.b2b.size() + s.b2cl.size() + s.cdnr.size() + cdnur.size();
    w.reserve(static_cast<qsizetype>(640 * written + (64 << 10)));
    w.beginObject();
    w.member("gstin", companyGstin);
    w.member("fp", Gstr1JsonBuilder::returnPeriod(to));
    w.member("version", "GST3.2.2");
    w.member("hash", "hash");
    const auto byGstin = [](const GstInvoiceRow& r) { return r.partyGstin; };
    if (!s.b2b.empty()) {
        w.key("b2b");
        gstGrouped(w, s.b2b, "ctin", "inv", byGstin,
                   [&](const GstInvoiceRow& b) { gstInvoice(w, byBill, b, true); });
    }
    gstRelease(s.b2b);
    if (!s.b2cl.empty()) {
        w.key("b2cl");
        gstGrouped(
            w, s.b2cl, "pos", "inv", [](const GstInvoiceRow& r) { return r.placeOfSupply; },
            [&](const GstInvoiceRow& b) { gstInvoice(w, byBill, b, false); });
    }
    gstRelease(s.b2cl);
    if (!s.b2cs.empty() || !netted.empty()) {
        w.key("b2cs");
        gstB2cs(w, byBill, s.b2cs, netted, companyGstin.trimmed().left(2));
    }
    gstRelease(s.b2cs);
    gstRelease(netted);
    if (gstHasNil(s)) {
        w.key("nil");
        w.beginObject();
        w.key("inv");
        gstNil(w, s);
        w.endObject();
    }
    if (!s.cdnr.empty()) {
        w.key("cdnr");
        gstGrouped(w, s.cdnr, "ctin", "nt", byGstin,
                   [&](const GstInvoiceRow& n) { gstNote(w, byBill, n, true); });
    }
    gstRelease(s.cdnr);
    if (!cdnur.empty()) {
        w.key("cdnur");
        w.beginArray();
        for (const GstInvoiceRow* n : cdnur) gstNote(w, byBill, *n, false);
        w.endArray();
    }
    gstRelease(cdnur);
    gstRelease(s.cdnur);
    byBill.release();
    gstRelease(p.lines);

    if (!hsnB2b.empty() || !hsnB2c.empty()) {
        w.key("hsn");
        w.beginObject();
        if (!hsnB2b.empty()) {
            w.key("hsn_b2b");
            gstHsnEntries(w, hsnB2b);
        }
        if (!hsnB2c.empty()) {
            w.key("hsn_b2c");
            gstHsnEntries(w, hsnB2c);
        }
        w.endObject();
    }

    if (p.saleBills.total > 0 || p.creditNotes.total > 0) {
        w.key("doc_issue");
        w.beginObject();
        w.key("doc_det");
        w.beginArray();
        if (p.saleBills.total > 0)
            gstSeries(w, 1, "Invoices for outward supply", p.saleBills);
        if (p.creditNotes.total > 0) gstSeries(w, 5, "Credit Note", p.creditNotes);
        w.endArray();
        w.endObject();
    }
    w.endObject();
    return std::move(w.text());
}

}  // namespace

Json Gstr1JsonBuilder::build(SqliteDatabase& db, const QString& companyId, const QString& from,
                             const QString& companyGstin, const QString& to) {
    const QByteArray text = gstr1Text(db, companyId, from, companyGstin, to);
    return Json::parse(text.cbegin(), text.cend());
}

QByteArray Gstr1JsonBuilder::buildAndEncode(SqliteDatabase& db, const QString& companyId,
                                            const QString& from, const QString& companyGstin,
                                            const QString& to) {
    // Written as it is walked, never held as a tree nor as UTF-16: the bytes of
    // portalJsonText(build()).
    return gstr1Text(db, companyId, from, companyGstin, to);
}

}  // namespace orvanta
