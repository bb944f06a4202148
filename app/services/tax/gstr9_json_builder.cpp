#include "gstr9_json_builder.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>

#include <algorithm>
#include <utility>
#include <vector>

#include "services/db/sqlite_database.h"
#include "services/tax/gst_bill_lines.h"
#include "services/tax/gst_read_support.h"
#include "services/tax/gstr1_json_builder.h"
#include "services/tax/gstr9_return_helper.h"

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

// A group's texts by their addresses in the lines read (see _hsnSummary).
struct G9HsnSeen {
    const void* code;
    double rate;
    const void* unit;
    bool operator==(const G9HsnSeen& o) const {
        return code == o.code && rate == o.rate && unit == o.unit;
    }
};

size_t qHash(const G9HsnSeen& k, size_t seed = 0) {
    return qHashMulti(seed, k.code, k.rate == 0 ? 0.0 : k.rate, k.unit);
}

struct G9HsnGroup {
    G9HsnKey key;
    // Where the group is first met in bill id, then line id, order: the bill and the line's
    // place among its bill's lines (which are read in id order).
    std::pair<qint64, size_t> first;
    GstSum quantity;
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

// The HSN entries of one table, fed line by line (see _hsnSummary).
class G9HsnTable {
  public:
    explicit G9HsnTable(const QSet<QString>& negated) : negated_(negated) {}

    // Adds a line; the lines of each bill come together, in line order.
    void add(const GstBillLine& l) {
        place_ = (any_ && l.billId == bill_) ? place_ + 1 : 0;
        any_ = true;
        bill_ = l.billId;
        const std::pair<qint64, size_t> here{l.billId, place_};
        const G9HsnSeen where{l.hsnCode.constData(), l.gstRate, l.unitCode.constData()};
        auto known = seen_.find(where);
        if (known == seen_.end()) {
            G9HsnKey key{l.hsnCode, l.gstRate, l.unitCode};
            auto it = at_.find(key);
            if (it == at_.end()) {
                it = at_.insert(key, groups_.size());
                groups_.push_back({std::move(key), here, {}, {}});
            }
            known = seen_.insert(where, *it);
        }
        G9HsnGroup& g = groups_[*known];
        g.first = std::min(g.first, here);
        auto sign = signs_.find(l.voucherType.constData());
        if (sign == signs_.end())
            sign =
                signs_.insert(l.voucherType.constData(), negated_.contains(l.voucherType) ? -1 : 1);
        g.quantity.add(*sign * l.quantity);
        GstBillLines::addTo(g.amounts, l, *sign);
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
            e["qty"] = r2(g.quantity);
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
    QHash<G9HsnSeen, size_t> seen_;
    QHash<const void*, double> signs_;  // by the address of the voucher type
    std::vector<G9HsnGroup> groups_;
    qint64 bill_ = 0;
    size_t place_ = 0;
    bool any_ = false;
};

}  // namespace

Json Gstr9JsonBuilder::_hsnSummary(SqliteDatabase& db, const QString& companyId,
                                   const QString& from, const QString& to,
                                   const QStringList& voucherTypes, const QSet<QString>& negated) {
    G9HsnTable table(negated);
    GstBillLines::forEach(db, companyId, from, to, voucherTypes,
                          [&](const GstBillLine& l) { table.add(l); });
    return table.entries(db);
}

Json Gstr9JsonBuilder::build(SqliteDatabase& db, const QString& companyId, const QString& from,
                             const QString& to, const QString& companyGstin) {
    // The annual figures from one walk over the period's bills, which also notes each bill's
    // header; then both HSN tables from one walk over those bills' lines, a line going to
    // table 17 or 18 by its bill's type. A table's entries stand in the order of bill and line
    // ids and its sums do not depend on the order of the lines, so that walk goes by bill id.
    Gstr9BillTotals totals(db, companyId);
    std::vector<GstBillLines::Head> heads;
    GstTextPool typesPool;
    Gstr9ReturnHelper::forEachBill(db, companyId, from, to, Gstr9ReturnHelper::annualVoucherTypes(),
                                   [&](const SqlStatement& st) {
                                       GstBillLines::Head& h = heads.emplace_back();
                                       totals.add(st, h.header);
                                       h.id = st.int64(GstBillLines::kBillId);
                                       h.voucherType =
                                           &typesPool.of(st.utf8(GstBillLines::kBillType));
                                   });
    G9HsnTable outwardTable({QStringLiteral("CREDIT_NOTE")});
    G9HsnTable inwardTable({QStringLiteral("DEBIT_NOTE")});
    const QString sale = QStringLiteral("SALE");
    const QString creditNote = QStringLiteral("CREDIT_NOTE");
    GstBillLines::forEachOfBills(db, heads, [&](const GstBillLines::Head&, const GstBillLine& l) {
        (l.voucherType == sale || l.voucherType == creditNote ? outwardTable : inwardTable).add(l);
    });
    Gstr9SummaryResult annual = Gstr9ReturnHelper::annualData(totals);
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

QString Gstr9JsonBuilder::buildAndEncode(SqliteDatabase& db, const QString& companyId,
                                         const QString& from, const QString& to,
                                         const QString& companyGstin) {
    return Gstr1JsonBuilder::portalJsonText(build(db, companyId, from, to, companyGstin));
}

}  // namespace orvanta
