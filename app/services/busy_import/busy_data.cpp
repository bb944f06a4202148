#include "busy_data.h"

#include <QtCore/QSet>
#include <QtCore/QXmlStreamReader>

#include <cmath>
#include <unordered_map>

#include "utils/decimal_text.h"
#include "utils/import_text_decoder.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Element names as small numbers, so that a record's nodes hold no strings of their own. Names
// beyond the table's bound all read as one unknown name that matches nothing.
class BusyNameIds {
  public:
    static constexpr int kUnknown = -1;
    int idOf(QStringView name) {
        const size_t h = qHash(name);
        auto range = ids_.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (names_[size_t(it->second)] == name) return it->second;
        if (names_.size() >= 4096) return kUnknown;
        names_.push_back(name.toString());
        const int id = int(names_.size()) - 1;
        ids_.emplace(h, id);
        return id;
    }
    // The id of a name the reader looks for (REQUIRES: looked up before parsing is over).
    int known(QStringView name) { return idOf(name); }

  private:
    std::unordered_multimap<size_t, int> ids_;
    std::vector<QString> names_;
};

// One element of the master or voucher being read: its name, where its text (nested elements'
// included) lies in the record's text, and its children, as indexes into the node list.
struct BusyNode {
    int name = BusyNameIds::kUnknown;
    qsizetype textStart = 0;
    qsizetype textEnd = 0;
    int firstChild = -1;
    int lastChild = -1;
    int next = -1;
};

// The elements of one master or voucher, node 0 being its own element, and all their text in
// document order.
class BusyRecord {
  public:
    std::vector<BusyNode> nodes;
    QString text_;

    // The first direct child of that name, or -1 (also for parent -1).
    int child(int parent, int name) const {
        if (parent < 0 || name == BusyNameIds::kUnknown) return -1;
        for (int c = nodes[size_t(parent)].firstChild; c >= 0; c = nodes[size_t(c)].next)
            if (nodes[size_t(c)].name == name) return c;
        return -1;
    }
    template <typename Fn>
    void each(int parent, int name, Fn&& fn) const {
        if (parent < 0 || name == BusyNameIds::kUnknown) return;
        for (int c = nodes[size_t(parent)].firstChild; c >= 0; c = nodes[size_t(c)].next)
            if (nodes[size_t(c)].name == name) fn(c);
    }
    QString text(int node) const {
        if (node < 0) return QString();
        const BusyNode& n = nodes[size_t(node)];
        return QStringView(text_).mid(n.textStart, n.textEnd - n.textStart).trimmed().toString();
    }
    QString text(int parent, int name) const { return text(child(parent, name)); }

    // The same by name, for the reader's own names.
    BusyNameIds* ids = nullptr;
    int child(int parent, QStringView name) const { return child(parent, ids->known(name)); }
    template <typename Fn>
    void each(int parent, QStringView name, Fn&& fn) const {
        each(parent, ids->known(name), std::forward<Fn>(fn));
    }
    QString text(int parent, QStringView name) const { return text(child(parent, name)); }
};

QStringView _localName(QStringView qualified) {
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// A decimal number with "," removed: digits with an optional sign, point and exponent, finite.
// Anything else (the empty text, "nan", "inf", "1e400") reads 0.
double _number(QString text) {
    text.remove(u',');
    return readDecimal(QStringView(text).trimmed()).value_or(0);
}

// d-m-yyyy or d/m/yyyy (parts as they stand) to yyyy-mm-dd; anything else gives "".
QString _date(const QString& raw) {
    const QString t = raw.trimmed();
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == u'-' || t[i] == u'/') {
            parts.append(t.mid(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3 || parts[2].size() != 4) return QString();
    return parts[2] + u'-' + parts[1].rightJustified(2, u'0') + u'-' +
           parts[0].rightJustified(2, u'0');
}

int _method(const QString& text) {
    bool ok = false;
    const int m = text.toInt(&ok);
    return ok ? m : 1;
}

// One QString per distinct name, so that thousands of vouchers naming an account share it.
class BusyNames {
  public:
    QString of(const QString& name) {
        auto it = names_.constFind(name);
        if (it != names_.constEnd()) return *it;
        names_.insert(name, name);
        return name;
    }

  private:
    QHash<QString, QString> names_;
};

class BusyParser {
  public:
    BusyData data;

    BusyParser() { record_.ids = &ids_; }

    void parse(const QByteArray& bytes) {
        if (bytes.size() > BusyData::kMaxFileBytes) throw BusyFormatError();
        std::optional<QString> text = ImportTextDecoder::decode(bytes);
        if (!text) throw BusyFormatError();
        QXmlStreamReader reader;
        reader.setNamespaceProcessing(false);
        constexpr qsizetype kChunk = qsizetype(1) << 16;
        qsizetype offset = 0;
        const qsizetype total = text->size();
        do {
            qsizetype len = std::min(kChunk, total - offset);
            // Never split a surrogate pair between two chunks.
            if (offset + len < total && text->at(offset + len - 1).isHighSurrogate()) ++len;
            reader.addData(text->mid(offset, len));
            offset += len;
            _readAvailable(reader);
            if (reader.hasError() &&
                reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                break;
        } while (offset < total);
        text.reset();
        if (reader.hasError()) throw DataError(reader.errorString());
        if (!rootSeen_) throw DataError(QStringLiteral("Premature end of document."));
        data.finYear = finYear_;
    }

  private:
    enum class Container { none, groups, accounts, items, units, section };

    void _readAvailable(QXmlStreamReader& reader) {
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
                case QXmlStreamReader::DTD:
                    // A document type may name the root and nothing else: no declarations, no
                    // external identifier, so that no entity can be declared, fetched or expanded.
                    if (reader.text().contains(u'[') || !reader.dtdSystemId().isEmpty() ||
                        !reader.dtdPublicId().isEmpty() || !reader.entityDeclarations().isEmpty() ||
                        !reader.notationDeclarations().isEmpty())
                        throw BusyFormatError();
                    break;
                case QXmlStreamReader::StartElement:
                    _start(reader);
                    break;
                case QXmlStreamReader::EndElement:
                    _end();
                    break;
                case QXmlStreamReader::Characters:
                    _characters(reader.text());
                    break;
                case QXmlStreamReader::EntityReference:
                    // Only undeclared entities come this way; they are not expanded.
                    throw BusyFormatError();
                default:
                    break;
            }
        }
    }

    void _start(QXmlStreamReader& reader) {
        ++depth_;
        if (depth_ > BusyData::kMaxDepth) throw BusyFormatError();
        const QStringView name = reader.qualifiedName();
        if (depth_ == 1) {
            if (_localName(name) != u"BusyData") throw BusyFormatError();
            rootSeen_ = true;
            finYear_ = _date(reader.attributes().value(QStringLiteral("FinYear")).toString());
            return;
        }
        if (depth_ == 2) {
            container_ = _containerOf(name);
            return;
        }
        if (container_ == Container::none) return;
        if (depth_ == 3) {
            if (container_ != Container::section && name != recordName_) return;
            inRecord_ = true;
            record_.nodes.clear();
            record_.text_.truncate(0);
            record_.nodes.push_back(BusyNode{ids_.idOf(name), 0, 0, -1, -1, -1});
            stack_.clear();
            stack_.push_back(0);
            return;
        }
        if (!inRecord_) return;
        const int parent = stack_.back();
        const int index = int(record_.nodes.size());
        const qsizetype at = record_.text_.size();
        record_.nodes.push_back(BusyNode{ids_.idOf(name), at, at, -1, -1, -1});
        BusyNode& p = record_.nodes[parent];
        if (p.lastChild < 0) p.firstChild = index;
        else record_.nodes[p.lastChild].next = index;
        record_.nodes[parent].lastChild = index;
        stack_.push_back(index);
    }

    void _end() {
        if (inRecord_ && depth_ >= 3) {
            record_.nodes[size_t(stack_.back())].textEnd = record_.text_.size();
            stack_.pop_back();
            if (stack_.empty()) {
                inRecord_ = false;
                _takeRecord();
            }
        }
        if (depth_ == 2) container_ = Container::none;
        --depth_;
    }

    void _characters(QStringView text) {
        if (!inRecord_ || stack_.size() < 2) return;
        if (record_.text_.size() + text.size() > BusyData::kMaxRecordChars) throw BusyFormatError();
        record_.text_.append(text);
    }

    Container _containerOf(QStringView name) {
        static const std::pair<const char16_t*, BusyVoucherKind> kSections[] = {
            {u"Sales", BusyVoucherKind::sale},          {u"Purcs", BusyVoucherKind::purchase},
            {u"SlRts", BusyVoucherKind::saleReturn},    {u"PrRts", BusyVoucherKind::purchaseReturn},
            {u"Rcpts", BusyVoucherKind::receipt},       {u"Pymts", BusyVoucherKind::payment},
            {u"Jrnls", BusyVoucherKind::journal},       {u"Cntrs", BusyVoucherKind::contra}};
        const QStringView local = _localName(name);
        for (const auto& [section, kind] : kSections) {
            if (local == QStringView(section)) {
                kind_ = kind;
                return Container::section;
            }
        }
        // Only the first container of each master list is read.
        const auto once = [&](bool& seen, Container c, const char16_t* record) {
            if (seen) return Container::none;
            seen = true;
            recordName_ = QString::fromUtf16(record);
            return c;
        };
        if (name == u"AccountGroups") return once(seenGroups_, Container::groups, u"AccountGroup");
        if (name == u"Accounts") return once(seenAccounts_, Container::accounts, u"Account");
        if (name == u"Items") return once(seenItems_, Container::items, u"Item");
        if (name == u"Units") return once(seenUnits_, Container::units, u"Unit");
        return Container::none;
    }

    BusyBillRef _billRef(int node) const {
        const BusyRecord& r = record_;
        return BusyBillRef{_method(r.text(node, u"Method")), r.text(node, u"RefNo"),
                           _date(r.text(node, u"Date")), -_number(r.text(node, u"Value1"))};
    }

    void _takeRecord() {
        const BusyRecord& r = record_;
        switch (container_) {
            case Container::groups: {
                BusyGroup g{names_.of(r.text(0, u"Name")), std::nullopt};
                const QString parent = r.text(0, u"ParentGroupName");
                if (!parent.isEmpty()) g.parent = names_.of(parent);
                data.groups.push_back(std::move(g));
                break;
            }
            case Container::accounts: {
                BusyAccount a;
                a.name = names_.of(r.text(0, u"Name"));
                a.group = names_.of(r.text(0, u"ParentGroup"));
                a.opening = -_number(r.text(0, u"OPBal"));
                const int address = r.child(0, u"Address");
                for (const char16_t* line : {u"Address1", u"Address2", u"Address3", u"Address4"}) {
                    const QString t = r.text(address, QStringView(line));
                    if (!t.isEmpty()) a.addressLines.append(t);
                }
                a.state = r.text(address, u"StateName");
                a.pinCode = r.text(address, u"PINCode");
                a.gstin = r.text(address, u"GSTNo");
                a.pan = r.text(address, u"ITPAN");
                a.email = r.text(address, u"Email");
                a.bankAccountNo = r.text(address, u"AccNo");
                a.ifsc = r.text(address, u"C5");
                a.mobile = r.text(address, u"Mobile");
                if (a.mobile.isEmpty()) a.mobile = r.text(address, u"WhatsAppNo");
                r.each(r.child(0, u"BillByBillDetail"), u"BillReference",
                       [&](int n) { a.billRefs.push_back(_billRef(n)); });
                data.accounts.push_back(std::move(a));
                break;
            }
            case Container::items: {
                BusyItem item;
                item.name = names_.of(r.text(0, u"Name"));
                item.unit = names_.of(r.text(0, u"MainUnit"));
                item.hsn = r.text(0, u"HSNCodeGST");
                if (item.hsn.isEmpty()) item.hsn = r.text(0, u"HSNCode");
                item.gstRate = _number(r.text(0, u"TaxRateCentral"));
                item.salePrice = _number(r.text(0, u"SalePrice"));
                data.items.push_back(std::move(item));
                break;
            }
            case Container::units:
                data.units.push_back(BusyUnit{names_.of(r.text(0, u"Name")), r.text(0, u"UQC")});
                break;
            case Container::section:
                data.vouchers.push_back(_voucher());
                break;
            case Container::none:
                break;
        }
    }

    BusyVoucher _voucher() {
        const BusyRecord& r = record_;
        BusyVoucher v;
        v.kind = kind_;
        v.dateText = r.text(0, u"Date");
        v.date = _date(v.dateText);
        v.voucherNo = r.text(0, u"VchNo");
        v.cancelled = r.text(0, u"Cancelled").toLower() == u"true";
        v.party = names_.of(r.text(0, u"MasterName1"));
        v.narration = r.text(r.child(0, u"VchOtherInfoDetails"), u"Narration1");
        v.partyGstin = r.text(r.child(0, u"BillingDetails"), u"GSTNo");
        r.each(r.child(0, u"ItemEntries"), u"ItemDetail", [&](int n) {
            BusyItemLine line;
            line.itemName = names_.of(r.text(n, u"ItemName"));
            line.unit = names_.of(r.text(n, u"UnitName"));
            line.hsn = r.text(n, u"ItemHSNCode");
            line.taxCategory = names_.of(r.text(n, u"ItemTaxCategory"));
            line.description = r.text(r.child(n, u"ItemDescInfo"), u"Description1");
            line.quantity = std::abs(_number(r.text(n, u"Qty")));
            line.price = std::abs(_number(r.text(n, u"Price")));
            line.netAmount = std::abs(_number(r.text(n, u"NettAmount")));
            v.itemLines.push_back(std::move(line));
        });
        r.each(r.child(0, u"AccEntries"), u"AccDetail", [&](int n) {
            BusyEntry e;
            e.account = names_.of(r.text(n, u"AccountName"));
            e.debit = r.text(n, u"AmountType") == u"1";
            e.amount = std::abs(_number(r.text(n, u"AmtMainCur")));
            e.instrumentNo = r.text(n, u"InstrumentNo");
            e.clearDate = _date(r.text(n, u"tmpClrDate"));
            r.each(r.child(n, u"BillRefs"), u"BillDetails",
                   [&](int b) { e.billRefs.push_back(_billRef(b)); });
            v.entries.push_back(std::move(e));
        });
        return v;
    }

    int depth_ = 0;
    bool rootSeen_ = false;
    QString finYear_;
    Container container_ = Container::none;
    BusyVoucherKind kind_ = BusyVoucherKind::journal;
    QString recordName_;
    bool seenGroups_ = false, seenAccounts_ = false, seenItems_ = false, seenUnits_ = false;
    bool inRecord_ = false;
    BusyRecord record_;
    std::vector<int> stack_;
    BusyNames names_;
    BusyNameIds ids_;
};

}  // namespace

QString busyVoucherKindText(BusyVoucherKind kind) {
    static const char* const kNames[] = {"sale",    "purchase", "saleReturn", "purchaseReturn",
                                         "receipt", "payment",  "journal",    "contra"};
    return QStringLiteral("BusyVoucherKind.") + QLatin1String(kNames[int(kind)]);
}

void BusyBalances::add(const QString& name, qint64 milli) {
    auto it = milli_.find(name);
    if (it == milli_.end()) {
        milli_.insert(name, milli);
        order_.append(name);
    } else {
        *it += milli;
    }
}

BusyData BusyData::parse(const QByteArray& bytes) {
    BusyParser parser;
    parser.parse(bytes);
    return std::move(parser.data);
}

BusyData BusyData::merge(std::vector<BusyData>&& records) {
    std::vector<BusyData*> ordered;
    ordered.reserve(records.size());
    for (auto& r : records)
        if (!r.groups.empty()) ordered.push_back(&r);
    for (auto& r : records)
        if (r.groups.empty()) ordered.push_back(&r);
    BusyData out;
    if (ordered.empty()) return out;
    out.finYear = ordered.front()->finYear;
    const auto takeOnce = [](auto& from, auto& into, QSet<QString>& seen) {
        for (auto& m : from)
            if (!seen.contains(m.name.toLower())) {
                seen.insert(m.name.toLower());
                into.push_back(std::move(m));
            }
        from.clear();
        from.shrink_to_fit();
    };
    QSet<QString> groups, accounts, items, units;
    size_t voucherCount = 0;
    for (BusyData* r : ordered) voucherCount += r->vouchers.size();
    out.vouchers.reserve(voucherCount);
    for (BusyData* r : ordered) {
        takeOnce(r->groups, out.groups, groups);
        takeOnce(r->accounts, out.accounts, accounts);
        takeOnce(r->items, out.items, items);
        takeOnce(r->units, out.units, units);
        for (auto& v : r->vouchers) out.vouchers.push_back(std::move(v));
        r->vouchers.clear();
        r->vouchers.shrink_to_fit();
    }
    return out;
}

BusyBalances BusyData::closingBalances() const {
    BusyBalances balances;
    for (const BusyAccount& a : accounts) balances.add(a.name, money::toMilli(a.opening));
    for (const BusyVoucher& v : vouchers) {
        if (v.cancelled) continue;
        for (const BusyEntry& e : v.entries) {
            const qint64 m = money::toMilli(e.amount);
            balances.add(e.account, e.debit ? m : -m);
        }
    }
    return balances;
}

}  // namespace orvanta
