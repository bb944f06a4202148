/*
 * Parses BusyData XML exports into plain records, merges several files into one set and sums
 * closing balances. BusyParser feeds decoded bytes to a stream reader in chunks and builds a small
 * node tree for one master or voucher at a time, turning it into a struct when its element closes,
 * so the whole document never exists as a tree. Each file gets its own parser, which lets
 * readFiles parse on several threads without locking parser state; merge then joins the results.
 * Throughout, a positive balance is a debit.
 */
#include "busy_data.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "utils/files/import_text_decoder.h"
#include "utils/money.h"
#include "utils/text/decimal_text.h"

namespace orvanta {

namespace {

// The element names the reader looks for. They are registered first, so that each one's id is
// its place here.
enum BusyTag : int {
    tagName, tagParentGroupName, tagParentGroup, tagOPBal, tagAddress, tagAddress1, tagAddress2,
    tagAddress3, tagAddress4, tagStateName, tagPINCode, tagGSTNo, tagITPAN, tagEmail, tagAccNo,
    tagC5, tagMobile, tagWhatsAppNo, tagBillByBillDetail, tagBillReference, tagMethod, tagRefNo,
    tagDate, tagValue1, tagMainUnit, tagHSNCodeGST, tagHSNCode, tagTaxRateCentral, tagSalePrice,
    tagUQC, tagVchNo, tagCancelled, tagMasterName1, tagVchOtherInfoDetails, tagNarration1,
    tagBillingDetails, tagItemEntries, tagItemDetail, tagItemName, tagUnitName, tagItemHSNCode,
    tagItemTaxCategory, tagItemDescInfo, tagDescription1, tagQty, tagPrice, tagNettAmount,
    tagAccEntries, tagAccDetail, tagAccountName, tagAmountType, tagAmtMainCur, tagInstrumentNo,
    tagTmpClrDate, tagBillRefs, tagBillDetails, kBusyTagCount
};
// The order must match BusyTag entry for entry. The assertion below compares only the counts, so
// two swapped names would compile and make the parser read the wrong elements.
constexpr const char16_t* kBusyTagNames[] = {
    u"Name", u"ParentGroupName", u"ParentGroup", u"OPBal", u"Address", u"Address1", u"Address2",
    u"Address3", u"Address4", u"StateName", u"PINCode", u"GSTNo", u"ITPAN", u"Email", u"AccNo",
    u"C5", u"Mobile", u"WhatsAppNo", u"BillByBillDetail", u"BillReference", u"Method", u"RefNo",
    u"Date", u"Value1", u"MainUnit", u"HSNCodeGST", u"HSNCode", u"TaxRateCentral", u"SalePrice",
    u"UQC", u"VchNo", u"Cancelled", u"MasterName1", u"VchOtherInfoDetails", u"Narration1",
    u"BillingDetails", u"ItemEntries", u"ItemDetail", u"ItemName", u"UnitName", u"ItemHSNCode",
    u"ItemTaxCategory", u"ItemDescInfo", u"Description1", u"Qty", u"Price", u"NettAmount",
    u"AccEntries", u"AccDetail", u"AccountName", u"AmountType", u"AmtMainCur", u"InstrumentNo",
    u"tmpClrDate", u"BillRefs", u"BillDetails"};
static_assert(std::size(kBusyTagNames) == kBusyTagCount);

// Element names as small numbers, so that a record's nodes hold no strings of their own. Names
// beyond the table's bound all read as one unknown name that matches nothing.
class BusyNameIds {
  public:
    // Also stands for "no previous element" and "no successor seen yet", which is why the lookups
    // test for ids of 0 and above.
    static constexpr int kUnknown = -1;
    BusyNameIds() {
        // The table is empty at this point, so each name takes the next index: Name gets 0,
        // ParentGroupName 1. Passing kUnknown as the previous name leaves the successor guesses
        // unset.
        for (const char16_t* name : kBusyTagNames) idOf(QStringView(name), kUnknown);
    }
    // The id of `name`, met after an element named `previous`. An export repeats the same
    // sequence of names record after record, so the name that followed `previous` last time is
    // tried before the hash.
    int idOf(QStringView name, int previous) {
        if (previous >= 0) {
            const int guess = next_[size_t(previous)];
            // The guess is compared with the real name, so a stale one costs a single comparison.
            // If Address2 followed Address1 last time and Address4 does now, the hash lookup finds
            // Address4 and it becomes the next guess.
            if (guess >= 0 && names_[size_t(guess)] == name) return guess;
        }
        const int id = _lookUp(name);
        if (previous >= 0 && id >= 0) next_[size_t(previous)] = id;
        return id;
    }

  private:
    int _lookUp(QStringView name) {
        const size_t h = qHash(name);
        // The map is keyed by hash value alone, so different names can share a key and the text
        // decides. This also lets a view be looked up without first building a QString.
        auto range = ids_.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (names_[size_t(it->second)] == name) return it->second;
        // Keeps a file with endless distinct names from growing the table. The names in
        // kBusyTagNames were registered by the constructor, so they are still found once the limit
        // is reached.
        if (names_.size() >= 4096) return kUnknown;
        names_.push_back(name.toString());
        // names_ and next_ grow together, since an id indexes both.
        next_.push_back(kUnknown);
        const int id = int(names_.size()) - 1;
        ids_.emplace(h, id);
        return id;
    }

    std::unordered_multimap<size_t, int> ids_;
    std::vector<QString> names_;
    std::vector<int> next_;
};

// One element of the master or voucher being read: its name, where its text (nested elements'
// included) lies in the record's text, and its children, as indexes into the node list.
struct BusyNode {
    int name = BusyNameIds::kUnknown;
    // Offsets and not views, because the record's text can move in memory while it grows.
    qsizetype textStart = 0;
    qsizetype textEnd = 0;
    int firstChild = -1;
    // Lets a new child be appended without walking its siblings; -1 means none in all three links.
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
        // Unregistered elements share the id kUnknown, so searching for it would match unrelated
        // ones.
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
    // The trimmed text of a node; empty for node -1. Valid until the next record is read.
    QStringView view(int node) const {
        // Accepting -1 lets lookups be chained: if Address is missing, each field asked of it
        // simply reads as empty.
        if (node < 0) return QStringView();
        const BusyNode& n = nodes[size_t(node)];
        return QStringView(text_).mid(n.textStart, n.textEnd - n.textStart).trimmed();
    }
    QStringView view(int parent, int name) const { return view(child(parent, name)); }
    QString text(int parent, int name) const { return view(parent, name).toString(); }
};

// The stream reader runs without namespace processing, so a prefix is still part of the name and
// is cut here: "x:Sales" gives "Sales".
QStringView _localName(QStringView qualified) {
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// A decimal number with "," removed: digits with an optional sign, point and exponent, finite.
// Anything else (the empty text, "nan", "inf", "1e400") reads 0.
double _decimal(QStringView text) {
    // Plain digits with a sign and a point, short enough that no value overflows or vanishes:
    // read in place, correctly rounded as readDecimal reads them.
    constexpr qsizetype kShort = 40;
    if (text.size() <= kShort) {
        char ascii[kShort];
        qsizetype n = 0, digits = 0, points = 0;
        bool plain = true;
        for (qsizetype i = 0; plain && i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= u'0' && c <= u'9') ++digits;
            else if (c == u'.') plain = ++points == 1;
            else plain = i == 0 && (c == u'-' || c == u'+');
            // The plus sign is dropped because std::from_chars does not accept one: "+12.5" is
            // passed on as "12.5".
            if (plain && c != u'+') ascii[n++] = char(c);
        }
        // Requiring a digit sends "", "-" and "." to readDecimal instead, where a text it cannot
        // read becomes 0.
        if (plain && digits > 0) {
            double v = 0;
            const auto [end, error] = std::from_chars(ascii, ascii + n, v);
            if (error == std::errc() && end == ascii + n) return v;
        }
    }
    return readDecimal(text).value_or(0);
}

double _number(QStringView text) {
    // Most of the work is avoided without a comma, as no copy is made. With one, "1,25,000.50" is
    // copied, becomes "125000.50" and reads as 125000.5.
    if (!text.contains(u',')) return _decimal(text.trimmed());
    QString plain = text.toString();
    plain.remove(u',');
    return _decimal(QStringView(plain).trimmed());
}

// d-m-yyyy or d/m/yyyy (parts as they stand) to yyyy-mm-dd; anything else gives "".
QString _date(QStringView raw) {
    const QStringView t = raw.trimmed();
    QStringView parts[3];
    int count = 0;
    qsizetype start = 0;
    // Runs one step past the last character so that the end of the text closes the final part just
    // as a separator does.
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == u'-' || t[i] == u'/') {
            if (count == 3) return QString();
            parts[count++] = t.mid(start, i - start);
            start = i + 1;
        }
    }
    // The four-character test applies to the last part, so "01-04-25" and "2025-04-01" both give
    // "".
    if (count != 3 || parts[2].size() != 4) return QString();
    QString out;
    out.reserve(10 + parts[0].size() + parts[1].size());
    // Pads day and month on the left: "1/4/2025" becomes "2025-04-01".
    const auto twoDigits = [&](QStringView part) {
        if (part.size() < 2) out.append(QString(2 - part.size(), u'0'));
        out.append(part);
    };
    out.append(parts[2]).append(u'-');
    twoDigits(parts[1]);
    out.append(u'-');
    twoDigits(parts[0]);
    return out;
}

int _method(QStringView text) {
    bool ok = false;
    const int m = text.toInt(&ok);
    // A missing or non-numeric method counts as 1.
    return ok ? m : 1;
}

// One QString per distinct name, so that thousands of vouchers naming an account share it.
class BusyNames {
  public:
    QString of(QStringView name) {
        // Looking up by hash and then by text avoids building a QString for a name already held.
        // The returned QString shares its characters with the stored one.
        const size_t h = qHash(name);
        auto range = names_.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == name) return it->second;
        return names_.emplace(h, name.toString())->second;
    }

  private:
    std::unordered_multimap<size_t, QString> names_;
};

// Reads one file per instance: the depth, the root flag and the seen flags are not reset, so parse
// must not be called twice on the same object.
class BusyParser {
  public:
    BusyData data;

    void parse(const QByteArray& bytes) {
        if (bytes.size() > BusyData::kMaxFileBytes) throw BusyFormatError();
        const QByteArray utf8 = _utf8Of(bytes);
        QXmlStreamReader reader;
        // Names arrive with their prefixes, and an undeclared prefix is not an error.
        reader.setNamespaceProcessing(false);
        // Text added as a string fixes the reader's decoding to UTF-8 for good, so that the
        // XML declaration's own encoding is never heeded; the bytes that follow are UTF-8.
        reader.addData(QString());
        constexpr qsizetype kChunk = qsizetype(1) << 16;
        qsizetype offset = 0;
        const qsizetype total = utf8.size();
        // The body runs at least once, so an empty file also reaches the reader and ends in its
        // error instead of passing as an export without records.
        do {
            const qsizetype len = std::min(kChunk, total - offset);
            // fromRawData does not copy, so utf8 must outlive the reader; being declared earlier,
            // it is destroyed later.
            reader.addData(QByteArray::fromRawData(utf8.constData() + offset, len));
            offset += len;
            _readAvailable(reader);
            // A premature end only means that this chunk is used up, and the next addData lets the
            // reader go on. After the last chunk the same error is real and is thrown below the
            // loop.
            if (reader.hasError() &&
                reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                break;
        } while (offset < total);
        if (reader.hasError()) throw DataError(reader.errorString());
        if (!rootSeen_) throw DataError(QStringLiteral("Premature end of document."));
        data.finYear = finYear_;
    }

  private:
    enum class Container { none, groups, accounts, items, units, section };

    // The file's text as ImportTextDecoder reads it, in UTF-8: bytes it reads as UTF-8 are
    // already that (and valid, unless a byte-order mark chose UTF-8), as is plain ASCII.
    static QByteArray _utf8Of(const QByteArray& bytes) {
        switch (ImportTextDecoder::detect(bytes)) {
            case ImportTextDecoder::Encoding::utf16:
                throw BusyFormatError();
            case ImportTextDecoder::Encoding::utf8:
                if (!bytes.startsWith("\xEF\xBB\xBF")) return bytes;
                break;
            case ImportTextDecoder::Encoding::singleByte:
                if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
                    return bytes;
                break;
        }
        // A text that cannot be decoded becomes empty, which parse then reports as a document that
        // ended too early.
        return ImportTextDecoder::decode(bytes).value_or(QString()).toUtf8();
    }

    void _readAvailable(QXmlStreamReader& reader) {
        // atEnd is also true when the reader has run out of data, so this returns after each chunk
        // and picks up at the same place when parse adds more.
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

    // Depth decides what an element is: 1 the root, 2 a container, 3 a master or voucher, and
    // deeper ones its fields. Elements under an unrecognised container are counted for depth but
    // otherwise ignored.
    void _start(QXmlStreamReader& reader) {
        ++depth_;
        if (depth_ > BusyData::kMaxDepth) throw BusyFormatError();
        const QStringView name = reader.qualifiedName();
        if (depth_ == 1) {
            if (_localName(name) != u"BusyData") throw BusyFormatError();
            rootSeen_ = true;
            finYear_ = _date(reader.attributes().value(QStringLiteral("FinYear")));
            return;
        }
        if (depth_ == 2) {
            container_ = _containerOf(name);
            return;
        }
        if (container_ == Container::none) return;
        if (depth_ == 3) {
            // In a voucher section every element at this depth is a voucher, whatever its name; in
            // a master list only the expected record name is taken.
            if (container_ != Container::section && name != recordName_) return;
            inRecord_ = true;
            // The node list and text are emptied but keep their storage, so the next record reuses
            // it.
            record_.nodes.clear();
            record_.text_.truncate(0);
            // lastName_ carries over from the previous record's last element, so the name guess
            // works across record boundaries too.
            lastName_ = ids_.idOf(name, lastName_);
            record_.nodes.push_back(BusyNode{lastName_, 0, 0, -1, -1, -1});
            stack_.clear();
            stack_.push_back(0);
            return;
        }
        if (!inRecord_) return;
        const int parent = stack_.back();
        const int index = int(record_.nodes.size());
        const qsizetype at = record_.text_.size();
        lastName_ = ids_.idOf(name, lastName_);
        // The end offset starts equal to the start and is set properly when the element closes,
        // after any nested text has been added.
        record_.nodes.push_back(BusyNode{lastName_, at, at, -1, -1, -1});
        // Taken only after push_back, which may move the nodes and would leave an earlier
        // reference dangling.
        BusyNode& p = record_.nodes[parent];
        if (p.lastChild < 0) p.firstChild = index;
        else record_.nodes[p.lastChild].next = index;
        record_.nodes[parent].lastChild = index;
        stack_.push_back(index);
    }

    void _end() {
        if (inRecord_ && depth_ >= 3) {
            // The text length now covers everything nested inside, so a parent's range contains
            // its children's ranges.
            record_.nodes[size_t(stack_.back())].textEnd = record_.text_.size();
            stack_.pop_back();
            // An empty stack means the record's own element has closed. The record is converted
            // now, while container_ and kind_ still describe the section it came from.
            if (stack_.empty()) {
                inRecord_ = false;
                _takeRecord();
            }
        }
        // depth_ still counts the element being closed, so 2 is the container itself.
        if (depth_ == 2) container_ = Container::none;
        --depth_;
    }

    void _characters(QStringView text) {
        // With only the record's own node open, the text lies between its fields and is dropped.
        if (!inRecord_ || stack_.size() < 2) return;
        if (record_.text_.size() + text.size() > BusyData::kMaxRecordChars) throw BusyFormatError();
        // One element's text may arrive in several pieces, for example across a chunk boundary, so
        // it is appended, not assigned.
        record_.text_.append(text);
    }

    // Returns what the container holds and, as side effects, sets kind_ for a section or
    // recordName_ for a master list. Voucher sections may occur more than once and are matched
    // without their prefix; master lists are matched by full name.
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
            // The record name that _start will accept at depth 3 inside this list.
            recordName_ = QString::fromUtf16(record);
            return c;
        };
        if (name == u"AccountGroups") return once(seenGroups_, Container::groups, u"AccountGroup");
        if (name == u"Accounts") return once(seenAccounts_, Container::accounts, u"Account");
        if (name == u"Items") return once(seenItems_, Container::items, u"Item");
        if (name == u"Units") return once(seenUnits_, Container::units, u"Unit");
        return Container::none;
    }

    // The sign is turned as for opening balances: a Value1 of "-1,500.00" becomes 1500.
    BusyBillRef _billRef(int node) const {
        const BusyRecord& r = record_;
        return BusyBillRef{_method(r.view(node, tagMethod)), r.text(node, tagRefNo),
                           _date(r.view(node, tagDate)), -_number(r.view(node, tagValue1))};
    }

    // Converts the finished tree in record_ into the struct for the current container. Node 0 is
    // the record itself; a missing field reads as empty text or 0, and no record is refused for
    // it.
    void _takeRecord() {
        const BusyRecord& r = record_;
        switch (container_) {
            case Container::groups: {
                BusyGroup g{names_.of(r.view(0, tagName)), std::nullopt};
                const QStringView parent = r.view(0, tagParentGroupName);
                // A group without a parent name keeps nullopt rather than an empty name.
                if (!parent.isEmpty()) g.parent = names_.of(parent);
                data.groups.push_back(std::move(g));
                break;
            }
            case Container::accounts: {
                BusyAccount a;
                a.name = names_.of(r.view(0, tagName));
                a.group = names_.of(r.view(0, tagParentGroup));
                // The file's sign is reversed so that a debit is positive, as closingBalances
                // needs: "-2,500" becomes 2500.
                a.opening = -_number(r.view(0, tagOPBal));
                const int address = r.child(0, tagAddress);
                for (const int line : {tagAddress1, tagAddress2, tagAddress3, tagAddress4}) {
                    const QStringView t = r.view(address, line);
                    // Empty lines are skipped, so an entry's place in the list does not tell which
                    // address field it came from.
                    if (!t.isEmpty()) a.addressLines.append(t.toString());
                }
                a.state = r.text(address, tagStateName);
                a.pinCode = r.text(address, tagPINCode);
                a.gstin = r.text(address, tagGSTNo);
                a.pan = r.text(address, tagITPAN);
                a.email = r.text(address, tagEmail);
                a.bankAccountNo = r.text(address, tagAccNo);
                a.ifsc = r.text(address, tagC5);
                a.mobile = r.text(address, tagMobile);
                if (a.mobile.isEmpty()) a.mobile = r.text(address, tagWhatsAppNo);
                r.each(r.child(0, tagBillByBillDetail), tagBillReference,
                       [&](int n) { a.billRefs.push_back(_billRef(n)); });
                data.accounts.push_back(std::move(a));
                break;
            }
            case Container::items: {
                BusyItem item;
                item.name = names_.of(r.view(0, tagName));
                item.unit = names_.of(r.view(0, tagMainUnit));
                item.hsn = r.text(0, tagHSNCodeGST);
                if (item.hsn.isEmpty()) item.hsn = r.text(0, tagHSNCode);
                item.gstRate = _number(r.view(0, tagTaxRateCentral));
                item.salePrice = _number(r.view(0, tagSalePrice));
                data.items.push_back(std::move(item));
                break;
            }
            case Container::units:
                data.units.push_back(BusyUnit{names_.of(r.view(0, tagName)), r.text(0, tagUQC)});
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
        v.dateText = r.text(0, tagDate);
        // The original text stays in dateText, so a date that _date cannot read leaves date empty
        // but is not lost.
        v.date = _date(v.dateText);
        v.voucherNo = r.text(0, tagVchNo);
        const QStringView cancelled = r.view(0, tagCancelled);
        // The length test comes first so that a lower-case copy is made only for four-character
        // values; "True" and "TRUE" both count.
        v.cancelled = cancelled.size() == 4 && cancelled.toString().toLower() == u"true";
        v.party = names_.of(r.view(0, tagMasterName1));
        v.narration = r.text(r.child(0, tagVchOtherInfoDetails), tagNarration1);
        v.partyGstin = r.text(r.child(0, tagBillingDetails), tagGSTNo);
        r.each(r.child(0, tagItemEntries), tagItemDetail, [&](int n) {
            BusyItemLine line;
            line.itemName = names_.of(r.view(n, tagItemName));
            line.unit = names_.of(r.view(n, tagUnitName));
            line.hsn = r.text(n, tagItemHSNCode);
            line.taxCategory = names_.of(r.view(n, tagItemTaxCategory));
            line.description = r.text(r.child(n, tagItemDescInfo), tagDescription1);
            // Quantity, price and net amount lose their signs here; the voucher's kind is what
            // tells a sale from a return.
            line.quantity = std::abs(_number(r.view(n, tagQty)));
            line.price = std::abs(_number(r.view(n, tagPrice)));
            line.netAmount = std::abs(_number(r.view(n, tagNettAmount)));
            v.itemLines.push_back(std::move(line));
        });
        r.each(r.child(0, tagAccEntries), tagAccDetail, [&](int n) {
            BusyEntry e;
            e.account = names_.of(r.view(n, tagAccountName));
            // Only an amount type of exactly "1" is a debit; any other value, or none, makes the
            // entry a credit.
            e.debit = r.view(n, tagAmountType) == u"1";
            // The side is held by debit alone, so "-750" with type "1" is a debit of 750.
            e.amount = std::abs(_number(r.view(n, tagAmtMainCur)));
            e.instrumentNo = r.text(n, tagInstrumentNo);
            e.clearDate = _date(r.view(n, tagTmpClrDate));
            r.each(r.child(n, tagBillRefs), tagBillDetails,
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
    int lastName_ = BusyNameIds::kUnknown;  // the id of the last element read in a record
    BusyRecord record_;
    // Indexes of the open nodes of the current record, the innermost last; empty when no record is
    // being read.
    std::vector<int> stack_;
    BusyNames names_;
    BusyNameIds ids_;
};

}  // namespace

QString busyVoucherKindText(BusyVoucherKind kind) {
    static const char* const kNames[] = {"sale",    "purchase", "saleReturn", "purchaseReturn",
                                         "receipt", "payment",  "journal",    "contra"};
    // The list is indexed by the enum's value, so a kind added or moved in BusyVoucherKind needs
    // the same change in kNames.
    return QStringLiteral("BusyVoucherKind.") + QLatin1String(kNames[int(kind)]);
}

// Adds to a name's running total. The name enters order_ only when first met, so it is listed
// once, in order of first appearance, even if its amount is 0.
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

namespace {

// One export file opened, checked and parsed; nothing when any of that fails.
std::optional<BusyData> _readExportFile(const QString& path) {
    // This runs as a thread's work, where an escaping exception would end the program; each
    // failure therefore becomes an empty result.
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        // Tested before reading, so that an oversized file is not loaded into memory.
        if (file.size() > BusyData::kMaxFileBytes) return std::nullopt;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) return std::nullopt;
        // Latin-1 maps each byte to one character, so the start can be searched before the
        // encoding is known. A UTF-16 file does not match, because its letters are separated by
        // zero bytes.
        if (!QString::fromLatin1(bytes.left(BusyData::kMarkerBytes)).contains(u"<BusyData"))
            return std::nullopt;
        return BusyData::parse(bytes);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// Starts the files in list order, one thread each, and holds back the next while too many files or
// bytes are in progress. The first failure stops further starts, but files already begun are
// finished and joined.
BusyFilesRead BusyData::readFiles(const QStringList& paths) {
    const size_t count = size_t(paths.size());
    std::vector<std::optional<BusyData>> read(count);
    std::vector<char> failed(count, 0);
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
    qint64 bytesHeld = 0;
    bool stop = false;
    const int most = std::clamp(QThread::idealThreadCount(), 1, kFilesAtOnce);
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // A missing file counts as 0 bytes and an oversized one as the full limit, so the sum in
        // the wait below stays bounded.
        const qint64 size = std::clamp<qint64>(QFileInfo(paths[qsizetype(i)]).size(), 0, kMaxFileBytes);
        std::unique_lock lock(mutex);
        done.wait(lock, [&] {
            // With nothing running, the next file may always start, so the wait cannot last
            // forever. If the limit were 100 MB, files of 60 and 30 would run together and one of
            // 20 would wait, as 110 exceeds it; once the 30 is done, 80 fits.
            return stop || running == 0 || (running < most && bytesHeld + size <= kMaxFileBytes);
        });
        if (stop) break;
        ++running;
        bytesHeld += size;
        // The file is already counted, so the lock can go. It must be released before readOne
        // runs, which takes the same mutex, possibly on this very thread.
        lock.unlock();
        // i and size are copied because the loop moves on while the thread runs; everything else
        // is captured by reference and stays valid until the joins below.
        const auto readOne = [&, i, size] {
            // The slow part, reading and parsing, runs without the lock; only storing the result
            // is guarded.
            std::optional<BusyData> data = _readExportFile(paths[qsizetype(i)]);
            const std::lock_guard guard(mutex);
            if (data) read[i] = std::move(data);
            else failed[i] = 1, stop = true;
            --running;
            bytesHeld -= size;
            done.notify_all();
        };
        try {
            threads.emplace_back(readOne);
        } catch (const std::system_error&) {
            readOne();  // no thread to be had: read it here
        }
    }
    // Joined before the results are examined and before the locals the threads refer to go away.
    for (std::thread& t : threads) t.join();
    BusyFilesRead out;
    // Files start in list order, so all those before a failed one were read as well. The lowest
    // failed index is thus the one that reading them one by one would have met first.
    for (size_t i = 0; i < count; ++i) {
        if (failed[i]) {
            out.failedFile = qsizetype(i);
            return out;
        }
    }
    out.records.reserve(count);
    // Each optional holds a value here: a file is left unread only after another has failed, and
    // that case has already returned.
    for (auto& r : read) out.records.push_back(std::move(*r));
    return out;
}

BusyData BusyData::merge(std::vector<BusyData>&& records) {
    std::vector<BusyData*> ordered;
    ordered.reserve(records.size());
    // Files with account groups go first, each set in its given order, so their masters win over
    // same-named ones elsewhere and the first of them supplies the financial year.
    for (auto& r : records)
        if (!r.groups.empty()) ordered.push_back(&r);
    for (auto& r : records)
        if (r.groups.empty()) ordered.push_back(&r);
    BusyData out;
    if (ordered.empty()) return out;
    out.finYear = ordered.front()->finYear;
    // Keeps the first master of each name, ignoring case: after "Cash", a later "CASH" is dropped,
    // even within one file. The source list is then freed, so memory does not hold both copies
    // until the end.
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
        // Vouchers are moved over without comparing them, in the order of the files and of each
        // file's own list.
        for (auto& v : r->vouchers) out.vouchers.push_back(std::move(v));
        r->vouchers.clear();
        r->vouchers.shrink_to_fit();
    }
    return out;
}

// Starts from the opening balances, then adds each live voucher's account entries, debits as plus
// and credits as minus: an opening of 1000 with a credit of 300 leaves 700. Item lines are not
// counted. Accounts come first in the order, followed by names met only in entries.
BusyBalances BusyData::closingBalances() const {
    BusyBalances balances;
    for (const BusyAccount& a : accounts) balances.add(a.name, money::toMilli(a.opening));
    for (const BusyVoucher& v : vouchers) {
        if (v.cancelled) continue;
        for (const BusyEntry& e : v.entries) {
            // Each amount is converted to a whole number before summing, so rounding errors of
            // doubles do not build up over many entries.
            const qint64 m = money::toMilli(e.amount);
            balances.add(e.account, e.debit ? m : -m);
        }
    }
    return balances;
}

}  // namespace orvanta
