// BillWiseList: bill-wise items held compact, their texts made when asked for.
#include <algorithm>
#include <numeric>

#include "services/vouchers/bills/bill_wise_list.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// Keeps NULL apart from an empty text: a view without data becomes a null QString.
QString textOf(QByteArrayView utf8) {
    return utf8.data() == nullptr ? QString() : QString::fromUtf8(utf8);
}

}  // namespace

// "2024-03-15" becomes 20240315, so comparing the numbers orders the dates as comparing their
// texts would. Only the shape is checked, not the calendar: "2024-99-99" packs too and is given
// back unchanged. Any other text gives -1.
int BillWiseList::packedDay(QByteArrayView t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return -1;
    int day = 0;
    for (int i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) continue;
        if (t[i] < '0' || t[i] > '9') return -1;
        day = day * 10 + (t[i] - '0');
    }
    return day;
}

// Has to run before the rows of a new reading are added. asked_ marks where the codes asked for
// end in codes_; add puts further codes after that mark.
void BillWiseList::start(const QStringList& codes, bool payable) {
    items_.clear();
    refNos_.clear();
    odd_.clear();
    codes_ = codes;
    asked_ = static_cast<int>(codes.size());
    payable_ = payable;
}

// The row's texts are good only until the next row is read, so what is kept is copied: bill
// numbers end to end into refNos_, a date as a number, and the few texts that do not fit into
// odd_.
void BillWiseList::add(const BillWiseRow& row) {
    Item& it = items_.emplace_back();
    it.refId = row.refId;
    it.original = row.original;
    it.adjusted = row.adjusted;
    it.tds = row.tds;
    it.source = row.source;
    it.sign = row.sign;
    it.isNote = row.isNote;
    it.party = row.party;
    if (it.party < 0) {
        // A code not asked for: kept once after those that were.
        const QString code = textOf(row.partyCode);
        // The search starts behind the codes asked for, so an unasked party never shares an index
        // with one of them.
        const qsizetype at = codes_.indexOf(code, asked_);
        it.party = static_cast<qint32>(at >= 0 ? at : codes_.size());
        if (at < 0) codes_.push_back(code);
    }
    const bool opening = row.source == BillWiseItem::Source::openingBalance;
    const QByteArrayView refNo =
        opening && row.refNo.isEmpty() ? QByteArrayView("Opening Balance") : row.refNo;
    if (refNo.data() == nullptr) {
        it.refNoAt = kNoRefNo;
    } else {
        // kNoRefNo marks a NULL bill number, so no real offset may reach it; the test comes before
        // the text is appended.
        if (refNos_.size() + static_cast<size_t>(refNo.size()) >= kNoRefNo)
            throw DataError(QStringLiteral("Too many bill numbers to hold at once"));
        it.refNoAt = static_cast<quint32>(refNos_.size());
        it.refNoSize = static_cast<quint32>(refNo.size());
        refNos_.append(refNo.data(), static_cast<size_t>(refNo.size()));
    }
    it.day = packedDay(row.refDate);
    if (opening) {
        const QByteArrayView side = row.side;
        it.side = side.isEmpty() || side == QByteArrayView("DR") ? Side::dr
                  : side == QByteArrayView("CR")                 ? Side::cr
                                                                 : Side::other;
    } else {
        it.side = row.source == BillWiseItem::Source::invoice && row.isNote ? Side::cr : Side::dr;
    }
    // One entry serves both cases: first holds a date that did not pack, second an unusual side.
    // The half that did fit stays empty, and readers look at it.day or it.side before using
    // either.
    if (it.day < 0 || it.side == Side::other) {
        it.odd = static_cast<qint32>(odd_.size());
        odd_.emplace_back(it.day < 0 ? textOf(row.refDate) : QString(),
                          it.side == Side::other ? textOf(row.side) : QString());
    }
}

// Orders by party code, date, source and row id. Items change places, so a reference taken before
// the call may show another item afterwards.
void BillWiseList::sortByPartyAndDate() {
    // Each code's place among the codes asked for, sorted; a code not asked for comes first.
    std::vector<int> order(static_cast<size_t>(asked_));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return codes_[a] < codes_[b]; });
    // Equal codes all take the place of the last of them, as one party.
    std::vector<int> rank(static_cast<size_t>(codes_.size()), -1);
    // Walking backwards lets equal codes pick up the place of the one after them. Codes A, B, A
    // sort to A, A, B and get the ranks 1, 2, 1. Codes not asked for keep -1 and so sort together
    // by date.
    for (size_t i = order.size(); i-- > 0;) {
        const bool asNext = i + 1 < order.size() && codes_[order[i]] == codes_[order[i + 1]];
        rank[static_cast<size_t>(order[i])] =
            asNext ? rank[static_cast<size_t>(order[i + 1])] : static_cast<int>(i);
    }

    // Sorting these small keys leaves the items where they are until the order is known; at is the
    // item's index before the move.
    struct Key {
        int party;
        int day;
        BillWiseItem::Source source;
        qint64 refId;
        quint32 at;
    };
    std::vector<Key> keys;
    keys.reserve(items_.size());
    bool packed = true;
    bool inOrder = true;
    const auto before = [](const Key& a, const Key& b) {
        if (a.party != b.party) return a.party < b.party;
        if (a.day != b.day) return a.day < b.day;
        if (a.source != b.source) return a.source < b.source;
        return a.refId < b.refId;
    };
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        keys.push_back({rank[static_cast<size_t>(it.party)], it.day, it.source, it.refId,
                        static_cast<quint32>(i)});
        packed = packed && it.day >= 0;
        inOrder = inOrder && (i == 0 || !before(keys[i], keys[i - 1]));
    }
    // Items added in order need no move. Both tests are needed: dates that did not pack all have
    // day -1, so inOrder says nothing about their texts.
    if (packed && inOrder) return;
    if (packed) {
        std::sort(keys.begin(), keys.end(), before);
    } else {
        // A single date that did not pack sends the whole list to comparing texts. The dates are
        // gathered before any item moves, so at finds the right one.
        std::vector<QString> dates;
        dates.reserve(items_.size());
        for (const Item& it : items_) dates.push_back(refDate(it));
        std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            if (a.party != b.party) return a.party < b.party;
            const int c = QString::compare(dates[a.at], dates[b.at]);
            if (c != 0) return c < 0;
            if (a.source != b.source) return a.source < b.source;
            return a.refId < b.refId;
        });
    }
    // Each item moved into place once, one cycle of the order at a time.
    std::vector<bool> placed(items_.size(), false);
    // keys[to].at names the item that belongs at to. With X, Y, Z and at = 2, 0, 1, X is set
    // aside, Z goes to 0, Y to 2, and X to 1 closes the cycle. Only the first item of a cycle
    // needs a copy.
    for (size_t start = 0; start < items_.size(); ++start) {
        if (placed[start]) continue;
        const Item first = items_[start];
        size_t to = start;
        while (true) {
            placed[to] = true;
            const size_t from = keys[to].at;
            if (from == start) {
                items_[to] = first;
                break;
            }
            items_[to] = items_[from];
            to = from;
        }
    }
}

// A NULL bill number gives a null QString, an empty one a text that is empty but not null.
QString BillWiseList::refNo(const Item& it) const {
    if (it.refNoAt == kNoRefNo) return QString();
    if (it.refNoSize == 0) return QStringLiteral("");
    return QString::fromUtf8(refNos_.data() + it.refNoAt, static_cast<qsizetype>(it.refNoSize));
}

// Neighbouring items often share a date, so the last text made is kept and shared. These members
// change although the method is const, so one list must not be read from two threads at once.
QString BillWiseList::refDate(const Item& it) const {
    if (it.day < 0) return odd_[static_cast<size_t>(it.odd)].first;
    if (it.day == lastDay_) return lastDate_;
    QString text(10, Qt::Uninitialized);
    QChar* out = text.data();
    int day = it.day;
    // Digits are filled from the right, and all ten places are written, so leading zeros survive:
    // 315 becomes "0000-03-15".
    for (int i = 9; i >= 0; --i) {
        if (i == 4 || i == 7) {
            out[i] = QLatin1Char('-');
            continue;
        }
        out[i] = QLatin1Char(static_cast<char>('0' + day % 10));
        day /= 10;
    }
    lastDay_ = it.day;
    lastDate_ = text;
    return text;
}

QString BillWiseList::drCr(const Item& it) const {
    switch (it.side) {
        case Side::cr:
            return QStringLiteral("CR");
        case Side::other:
            return odd_[static_cast<size_t>(it.odd)].second;
        case Side::dr:
            break;
    }
    return QStringLiteral("DR");
}

QString BillWiseList::sourceText(const Item& it) const {
    BillWiseItem one;
    one.source = it.source;
    return one.sourceText();
}

// The wording stays in BillWiseItem alone; a temporary item gets just the fields that decide it.
// payable_ comes from start and holds for the whole list.
QString BillWiseList::vType(const Item& it) const {
    BillWiseItem one;
    one.source = it.source;
    one.payable = payable_;
    one.isNote = it.isNote;
    return one.vType();
}

// The result has its own texts and stays good after the list is sorted or started anew.
BillWiseItem BillWiseList::item(const Item& it) const {
    BillWiseItem one;
    one.partyCode = partyCode(it);
    one.refNo = refNo(it);
    one.refDate = refDate(it);
    one.drCr = drCr(it);
    one.refId = it.refId;
    one.original = it.original;
    one.adjusted = it.adjusted;
    one.tds = it.tds;
    one.source = it.source;
    one.sign = it.sign;
    one.payable = payable_;
    one.isNote = it.isNote;
    return one;
}

}  // namespace orvanta
