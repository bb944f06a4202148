// FyDeleteHelper: the picture of the books taken before and after an oldest-year delete.
#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <map>

#include "services/db/sqlite_database.h"
#include "services/fy/fy_delete_helper.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/money.h"

namespace orvanta {

using namespace Qt::Literals::StringLiterals;

namespace {

// Serves both as the date of the closing balances and as the limit for uncleared entries, so that
// entries after the cut-over are covered too.
const QString kEnd = u"9999-12-31"_s;

// Gives lists a fixed order, since matches compares them position by position.
void sortPairs(FyPairList& pairs) {
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
}

// Amounts match within 0.011 rupees, compared in whole milli-rupees.
bool close(double a, double b) {
    // So 100.00 and 100.01 match (10 milli-rupees apart), while 100.00 and 100.02 do not (20).
    return money::withinMilli(a, b, 11);
}

// The rounding is for display only; matches works on the unrounded amounts.
QString amountText(double v) { return money::shortestText(money::round(v, 2)); }

// A null pointer means the key is absent from the other picture and shows as "(none)", unlike an
// empty list, which shows as "[]".
QString valueText(const FyPictureValue* value) {
    if (!value) return u"(none)"_s;
    if (const double* number = std::get_if<double>(value)) return amountText(*number);
    QStringList pairs;
    for (const auto& [ref, amount] : std::get<FyPairList>(*value))
        pairs << u"("_s + ref + u", "_s + amountText(amount) + u")"_s;
    return u"["_s + pairs.join(u", "_s) + u"]"_s;
}

// A missing value never matches a number, but counts as an empty list for a list: a party without
// open items before may be absent after. A value of the other kind does not match.
bool matches(const FyPictureValue& before, const FyPictureValue* after) {
    if (const double* number = std::get_if<double>(&before)) {
        const double* other = after ? std::get_if<double>(after) : nullptr;
        return other && close(*number, *other);
    }
    static const FyPairList kNone;
    const FyPairList& a = std::get<FyPairList>(before);
    const FyPairList* b = after ? std::get_if<FyPairList>(after) : &kNone;
    if (!b || a.size() != b->size()) return false;
    // Equal lengths were checked above, so both indexes are in range. References must be
    // identical; only amounts have a tolerance.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != (*b)[i].first || !close(a[i].second, (*b)[i].second)) return false;
    return true;
}

}  // namespace

// Only the balances are read through `db`. The bill and bank helpers are given no connection, so
// they must already be reading the same database for the picture to be consistent.
FyPicture FyDeleteHelper::_picture(SqliteDatabase& db, const QString& companyId,
                                   const QString& cutOver, const QStringList& ledgers,
                                   const QStringList& parties, const QStringList& banks) {
    FyPicture picture;
    const LedgerBalanceMap atCutOver = LedgerReportHelper::balancesAsOf(db, companyId, cutOver);
    const LedgerBalanceMap atEnd = LedgerReportHelper::balancesAsOf(db, companyId, kEnd);
    for (const QString& code : ledgers) {
        // Two readings per ledger: the one at the cut-over shows a wrongly carried opening
        // balance, the one at the end also shows a change in later entries.
        picture.push_back({u"Balance "_s + cutOver + u" | "_s + code, atCutOver.value(code)});
        picture.push_back({u"Balance "_s + kEnd + u" | "_s + code, atEnd.value(code)});
    }
    for (const QString& party : parties)
        picture.push_back({u"Bills | "_s + party, _openItems(companyId, party)});
    for (const QString& bank : banks) {
        FyPairList entries;
        for (const BankTxnRow& row :
             BankReconciliationHelper::getUnclearedEntries(bank, companyId, kEnd))
            entries.emplace_back(row.date + (row.countsAsDeposit() ? u"|D"_s : u"|P"_s),
                                 row.amount);
        // The order in which the helper returns entries therefore cannot cause a difference.
        sortPairs(entries);
        picture.push_back({u"Uncleared | "_s + bank, std::move(entries)});
    }
    return picture;
}

FyPairList FyDeleteHelper::_openItems(const QString& companyId, const QString& partyCode) {
    // An opening bill is open on both sides; keyed by source and id it counts once.
    std::map<QString, std::pair<QString, double>> items;
    // An item returned for both sides lands on the same key, and the second reading replaces the
    // first instead of adding to it.
    for (const QString& side : {u"PAYMENT"_s, u"RECEIPT"_s}) {
        for (const QVariantMap& item :
             VoucherDbHelper::getOpenItemsForParty(partyCode, companyId, side)) {
            QString ref = item.value(u"ref_no"_s).toString();
            if (ref == u"Opening Balance"_s) ref.clear();
            items[item.value(u"source"_s).toString() + u"|"_s + item.value(u"ref_id"_s).toString()] =
                {ref, item.value(u"balance_due"_s).toDouble()};
        }
    }
    // Source and id are dropped here, leaving reference and balance. A bill that turns into an
    // opening entry under a new id thus still matches if both stay the same.
    FyPairList pairs;
    for (const auto& [key, pair] : items) pairs.push_back(pair);
    sortPairs(pairs);
    return pairs;
}

QStringList FyDeleteHelper::_differences(const FyPicture& before, const FyPicture& after) {
    // Holds pointers into `after`, which stays unchanged during the call, so no values are copied.
    QHash<QString, const FyPictureValue*> afterByKey;
    for (const FyPictureEntry& entry : after) afterByKey.insert(entry.key, &entry.value);
    QStringList lines;
    // Walking `before` keeps the lines in picture order; a key found only in `after` yields no
    // line.
    for (const FyPictureEntry& entry : before) {
        const FyPictureValue* other = afterByKey.value(entry.key, nullptr);
        if (matches(entry.value, other)) continue;
        lines << entry.key + u": "_s + valueText(&entry.value) + u" -> "_s + valueText(other);
    }
    return lines;
}

}  // namespace orvanta
