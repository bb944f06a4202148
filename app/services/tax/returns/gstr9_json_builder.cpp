#include "gstr9_json_builder.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

#include "services/db/sqlite_database.h"
#include "services/tax/returns/gst_bill_lines.h"
#include "services/tax/returns/gst_read_support.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "services/tax/returns/gstr9_kept_totals.h"
#include "services/tax/returns/gstr9_return_helper.h"

namespace orvanta {

namespace {

// Bound values per statement when reading descriptions: below SQLite's limit of 32,766.
constexpr qsizetype kG9CodesPerRead = 30000;

struct G9HsnKey {
    QString code;
    double rate;
    QString unit;
    bool operator==(const G9HsnKey& o) const {
        return rate == o.rate && code == o.code && unit == o.unit;
    }
};

size_t qHash(const G9HsnKey& k, size_t seed = 0) {
    // 18 and 18.0 are one double; a zero rate hashes alike whatever its sign.
    return qHashMulti(seed, k.code, k.rate == 0 ? 0.0 : k.rate, k.unit);
}

// The groups met so far by the addresses of their lines' texts and the rate's bits (a zero
// rate of either sign as +0): an open table of a few slots per group, probed in a row.
class G9HsnSeen {
  public:
    static constexpr quint32 kNone = 0xffffffffu;
    // The group of the key, or kNone.
    quint32 find(const void* code, const void* unit, quint64 rate) const {
        if (slots_.empty()) return kNone;
        for (size_t i = slotOf(code, unit, rate);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.group == kNone) return kNone;
            if (s.code == code && s.unit == unit && s.rate == rate) return s.group;
        }
    }
    void insert(const void* code, const void* unit, quint64 rate, quint32 group) {
        if (4 * (used_ + 1) > 3 * slots_.size()) grow();
        size_t i = slotOf(code, unit, rate);
        while (slots_[i].group != kNone) i = (i + 1) & mask_;
        slots_[i] = {code, unit, rate, group};
        ++used_;
    }
    static quint64 rateKey(double rate) { return std::bit_cast<quint64>(rate == 0 ? 0.0 : rate); }

  private:
    struct Slot {
        const void* code = nullptr;
        const void* unit = nullptr;
        quint64 rate = 0;
        quint32 group = kNone;
    };
    size_t slotOf(const void* code, const void* unit, quint64 rate) const {
        quint64 h = reinterpret_cast<quintptr>(code) * 0x9e3779b97f4a7c15ULL;
        h ^= reinterpret_cast<quintptr>(unit) * 0xc2b2ae3d27d4eb4fULL;
        h ^= rate * 0x165667b19e3779f9ULL;
        return static_cast<size_t>(h ^ (h >> 29)) & mask_;
    }
    void grow() {
        std::vector<Slot> old =
            std::exchange(slots_, std::vector<Slot>(std::max<size_t>(64, 2 * slots_.size())));
        mask_ = slots_.size() - 1;
        used_ = 0;
        for (const Slot& s : old)
            if (s.group != kNone) insert(s.code, s.unit, s.rate, s.group);
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

struct G9HsnGroup {
    G9HsnKey key;
    // Where the group is first met in bill id, then line id, order: the bill and the line's
    // place among its bill's lines (which are read in id order).
    std::pair<qint64, size_t> first;
    GstQuantitySum quantity;
    GstAmounts amounts;
};

// hsn_description of each of `codes`, read with the codes bound, in chunks.
QHash<QString, QString> g9Descriptions(SqliteDatabase& db, const QStringList& codes) {
    QHash<QString, QString> out;
    for (qsizetype at = 0; at < codes.size(); at += kG9CodesPerRead) {
        const QStringList chunk = codes.mid(at, kG9CodesPerRead);
        QStringList marks;
        marks.reserve(chunk.size());
        for (qsizetype i = 0; i < chunk.size(); ++i) marks << QStringLiteral("?");
        SqlStatement st(db, QStringLiteral("SELECT hsn_cd, hsn_description FROM hsn_sac_master "
                                           "WHERE hsn_cd IN (") +
                                marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        QVariantList args;
        args.reserve(chunk.size());
        for (const QString& c : chunk) args << c;
        st.bindAll(args);
        while (st.step()) out.insert(st.text(0), st.isNull(1) ? QString() : st.text(1));
    }
    return out;
}

const QString& g9Text(const QString& text) {
    return text;
}
const QString& g9Text(const QString* text) {
    return *text;
}

// The HSN entries of one table, fed line by line (see _hsnSummary).
class G9HsnTable {
  public:
    explicit G9HsnTable(const QSet<QString>& negated) : negated_(negated) {}

    // Adds a line; the lines of each bill come together, in line order.
    void add(const GstBillLine& l) {
        auto sign = signs_.find(l.voucherType.constData());
        if (sign == signs_.end())
            sign =
                signs_.insert(l.voucherType.constData(), negated_.contains(l.voucherType) ? -1 : 1);
        add(l, *sign);
    }
    // Adds a line (a GstBillLine or a GstLineView) of a bill whose type has the sign `sign`
    // (-1 for a type of `negated`, else 1).
    template <typename Line>
    void add(const Line& l, double sign) {
        place_ = (any_ && l.billId == bill_) ? place_ + 1 : 0;
        any_ = true;
        bill_ = l.billId;
        const std::pair<qint64, size_t> here{l.billId, place_};
        const QString& hsnCode = g9Text(l.hsnCode);
        const QString& unitCode = g9Text(l.unitCode);
        const void* code = hsnCode.constData();
        const void* unit = unitCode.constData();
        const quint64 rate = G9HsnSeen::rateKey(l.gstRate);
        quint32 known = seen_.find(code, unit, rate);
        if (known == G9HsnSeen::kNone) {
            G9HsnKey key{hsnCode, l.gstRate, unitCode};
            auto it = at_.find(key);
            if (it == at_.end()) {
                it = at_.insert(key, groups_.size());
                groups_.push_back({std::move(key), here, {}, {}});
            }
            known = static_cast<quint32>(*it);
            seen_.insert(code, unit, rate, known);
        }
        G9HsnGroup& g = groups_[known];
        if (here < g.first) g.first = here;
        g.quantity.add(sign * l.quantity);
        g.amounts.taxable.add(sign * l.taxableValue);
        g.amounts.cgst.add(sign * l.cgst);
        g.amounts.sgst.add(sign * l.sgst);
        g.amounts.igst.add(sign * l.igst);
    }

    // The groups met so far, in no particular order, as a kept day holds them.
    void groupsInto(std::vector<Gstr9HsnGroup>& out, bool inward) const {
        for (const G9HsnGroup& g : groups_)
            out.push_back({inward, g.key.code, g.key.rate, g.key.unit, g.first, g.quantity,
                           g.amounts});
    }
    // Adds a group as groupsInto gave it: its sums to those of the group of its key, which is
    // first met where the earlier of the two is.
    void addGroup(const Gstr9HsnGroup& kept) {
        G9HsnKey key{kept.code, kept.rate, kept.unit};
        auto it = at_.find(key);
        if (it == at_.end()) {
            at_.insert(key, groups_.size());
            groups_.push_back({std::move(key), kept.first, kept.quantity, kept.amounts});
            return;
        }
        G9HsnGroup& g = groups_[*it];
        if (kept.first < g.first) g.first = kept.first;
        g.quantity.add(kept.quantity);
        g.amounts.taxable.add(kept.amounts.taxable);
        g.amounts.cgst.add(kept.amounts.cgst);
        g.amounts.sgst.add(kept.amounts.sgst);
        g.amounts.igst.add(kept.amounts.igst);
    }

    // The entries, with their descriptions read from the HSN master.
    Json entries(SqliteDatabase& db) {
        Json out = Json::array();
        if (groups_.empty()) return out;
        // The lines come in date order; the groups stand in the order of bill and line ids.
        std::sort(groups_.begin(), groups_.end(),
                  [](const G9HsnGroup& a, const G9HsnGroup& b) { return a.first < b.first; });

        QStringList codes;
        QSet<QString> listed;
        for (const G9HsnGroup& g : groups_)
            if (!listed.contains(g.key.code)) {
                listed.insert(g.key.code);
                codes << g.key.code;
            }
        const QHash<QString, QString> descriptions = g9Descriptions(db, codes);

        const auto r2 = [](const GstSum& s) { return Gstr1JsonBuilder::_r2(s.value()); };
        for (const G9HsnGroup& g : groups_) {
            Json e = Json::object();
            e["hsn_sc"] = g.key.code.toStdString();
            e["desc"] = descriptions.value(g.key.code).toStdString();
            e["uqc"] = g.key.unit.toStdString();
            e["rt"] = g.key.rate;
            e["qty"] = Gstr1JsonBuilder::_r2(g.quantity.value());
            e["txval"] = r2(g.amounts.taxable);
            e["iamt"] = r2(g.amounts.igst);
            e["camt"] = r2(g.amounts.cgst);
            e["samt"] = r2(g.amounts.sgst);
            e["csamt"] = 0;
            out.push_back(std::move(e));
        }
        return out;
    }

  private:
    QSet<QString> negated_;
    // The lines share one QString per distinct text while they are handed over, so a group is
    // found first by the texts' addresses and only then, for a pair of addresses not met yet, by
    // the texts themselves (two stored spellings of one trimmed code are two addresses but one
    // group).
    QHash<G9HsnKey, size_t> at_;
    G9HsnSeen seen_;
    QHash<const void*, double> signs_;  // by the address of the voucher type
    std::vector<G9HsnGroup> groups_;
    qint64 bill_ = 0;
    size_t place_ = 0;
    bool any_ = false;
};

// Where a bill's lines go, kept in its Head's tag: table 18 rather than 17, and subtracted.
constexpr size_t kG9Inward = 1;
constexpr size_t kG9Negated = 2;
// Above those bits, the side Gstr9BillTotals put the bill on (its nil-rated lines go there).
constexpr size_t kG9SideShift = 2;

size_t g9RouteOf(QByteArrayView type) {
    if (type == QByteArrayView("SALE")) return 0;
    if (type == QByteArrayView("CREDIT_NOTE")) return kG9Negated;
    if (type == QByteArrayView("DEBIT_NOTE")) return kG9Inward | kG9Negated;
    return kG9Inward;
}

}  // namespace

Json Gstr9JsonBuilder::_hsnSummary(SqliteDatabase& db, const QString& companyId,
                                   const QString& from, const QString& to,
                                   const QStringList& voucherTypes, const QSet<QString>& negated) {
    G9HsnTable table(negated);
    GstBillLines::forEach(db, companyId, from, to, voucherTypes,
                          [&](const GstBillLine& l) { table.add(l); });
    return table.entries(db);
}

void Gstr9JsonBuilder::_addBillsAndHsn(SqliteDatabase& db, const QString& companyId,
                                       const QString& from, const QString& to,
                                       Gstr9BillTotals& totals,
                                       std::vector<Gstr9HsnGroup>& hsn) {
    // One walk over the period's bills; both HSN tables, and the nil-rated supplies of the
    // figures, from those bills' lines, read batch by batch of bills as the walk goes, a line
    // going to table 17 or 18 by its bill's type. A table's entries stand in the order of bill
    // and line ids and its sums do not depend on the order of the lines, so the lines go by
    // bill id within each batch.
    G9HsnTable outwardTable({QStringLiteral("CREDIT_NOTE")});
    G9HsnTable inwardTable({QStringLiteral("DEBIT_NOTE")});
    Gstr9ReturnHelper::forEachBillAndLines(
        db, companyId, from, to,
        [&](const SqlStatement& st, GstBillLines::Head& h) {
            const Gstr9BillTotals::Side side = totals.add(st, h.header);
            h.tag = g9RouteOf(st.utf8(GstBillLines::kBillType)) | (side << kG9SideShift);
            return true;
        },
        [&](const GstBillLines::Head& bill, const GstLineView& l) {
            (bill.tag & kG9Inward ? inwardTable : outwardTable)
                .add(l, bill.tag & kG9Negated ? -1 : 1);
            totals.addLine(static_cast<Gstr9BillTotals::Side>(bill.tag >> kG9SideShift), l);
        });
    outwardTable.groupsInto(hsn, false);
    inwardTable.groupsInto(hsn, true);
}

namespace {

// The document of a period's sums (build()).
Json g9Document(SqliteDatabase& db, const QString& to, const QString& companyGstin,
                const Gstr9KeptTotals::WithHsn& sums) {
    G9HsnTable outwardTable({});
    G9HsnTable inwardTable({});
    for (const Gstr9HsnGroup& g : sums.hsn) (g.inward ? inwardTable : outwardTable).addGroup(g);
    Gstr9SummaryResult annual = Gstr9ReturnHelper::annualData(sums.totals);
    Json doc = Json::object();
    doc["gstin"] = companyGstin.toStdString();
    doc["fp"] = Gstr1JsonBuilder::returnPeriod(to).toStdString();
    doc["table4"] = std::move(annual.jsonTable4);
    doc["table5"] = std::move(annual.jsonTable5);
    doc["table6"] = std::move(annual.jsonTable6);
    doc["table7"] = std::move(annual.jsonTable7);
    doc["table10"] = std::move(annual.jsonTable10);
    Json outward = outwardTable.entries(db);
    if (!outward.empty()) doc["table17"] = Json::object({{"items", std::move(outward)}});
    Json inward = inwardTable.entries(db);
    if (!inward.empty()) doc["table18"] = Json::object({{"items", std::move(inward)}});
    return doc;
}

}  // namespace

Json Gstr9JsonBuilder::build(SqliteDatabase& db, const QString& companyId, const QString& from,
                             const QString& to, const QString& companyGstin) {
    if (const std::optional<Gstr9KeptTotals::WithHsn> kept =
            Gstr9KeptTotals::readWithHsn(db, companyId, from, to))
        return g9Document(db, to, companyGstin, *kept);
    return buildDerived(db, companyId, from, to, companyGstin);
}

Json Gstr9JsonBuilder::buildDerived(SqliteDatabase& db, const QString& companyId,
                                    const QString& from, const QString& to,
                                    const QString& companyGstin) {
    Gstr9KeptTotals::WithHsn sums{Gstr9BillTotals(db, companyId), {}};
    _addBillsAndHsn(db, companyId, from, to, sums.totals, sums.hsn);
    return g9Document(db, to, companyGstin, sums);
}

QString Gstr9JsonBuilder::buildAndEncode(SqliteDatabase& db, const QString& companyId,
                                         const QString& from, const QString& to,
                                         const QString& companyGstin) {
    return Gstr1JsonBuilder::portalJsonText(build(db, companyId, from, to, companyGstin));
}

}  // namespace orvanta
