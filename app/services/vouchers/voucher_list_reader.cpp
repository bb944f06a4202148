/*
 * Turns the stored vouchers of one type into list rows, with one SQL statement for each storage
 * table. The type code is mapped to a Kind, the Kind picks the statement, and in the row loop it
 * also decides what the columns from index 4 on mean. Columns 0 to 3 are id, number, date and
 * amount in all four statements, so a change to one select list must keep that order. read() loads
 * the bill series before the entries, because whether there are any decides if entries() works out
 * series ids.
 */
#include "services/vouchers/voucher_list_reader.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/bills/bill_series_store.h"

namespace orvanta {

namespace {

// The party as a subquery on the ledgers key, so that a voucher whose account was deleted still
// lists (with an empty name).
constexpr const char* kBills =
    "SELECT m.id, m.invoice_no, m.invoice_date, m.grand_total, "
    "(SELECT l.name_en FROM ledgers l WHERE l.company_id = m.company_id "
    "AND l.account_code = m.account_code LIMIT 1), m.company_snapshot_json "
    "FROM invoice_master m WHERE m.company_id = ? AND m.voucher_type = ? AND m.is_cancelled = 0 "
    "ORDER BY m.invoice_date DESC, m.id DESC";
// Two types share this table, so the type code is the second parameter, as in kBills.
constexpr const char* kPayments =
    "SELECT m.id, m.voucher_no, m.voucher_date, m.total_amount, "
    "(SELECT l.name_en FROM ledgers l WHERE l.company_id = m.company_id "
    "AND l.account_code = m.account_code LIMIT 1) "
    "FROM payment_voucher_master m WHERE m.company_id = ? AND m.voucher_type = ? "
    "AND m.is_cancelled = 0 ORDER BY m.voucher_date DESC, m.id DESC";
// Debit name at column 4, credit name at column 5; the row loop relies on that order.
constexpr const char* kContras =
    "SELECT m.id, m.voucher_no, m.voucher_date, m.total_amount, "
    "(SELECT l.name_en FROM ledgers l WHERE l.company_id = m.company_id "
    "AND l.account_code = m.dr_account_code LIMIT 1), "
    "(SELECT l.name_en FROM ledgers l WHERE l.company_id = m.company_id "
    "AND l.account_code = m.cr_account_code LIMIT 1) "
    "FROM contra_voucher_master m WHERE m.company_id = ? AND m.is_cancelled = 0 "
    "ORDER BY m.voucher_date DESC, m.id DESC";
// The debit sum of each journal in the same statement (one grouped pass, not one query per
// journal); a journal without debit rows sums to 0.
constexpr const char* kJournals =
    "SELECT m.id, m.voucher_no, m.voucher_date, "
    "COALESCE((SELECT SUM(e.amount) FROM journal_entries e WHERE e.journal_id = m.id "
    "AND e.entry_type = 'DEBIT'), 0), COALESCE(m.narration, '') "
    "FROM journal_master m WHERE m.company_id = ? AND m.is_cancelled = 0 "
    "ORDER BY m.voucher_date DESC, m.id DESC";

enum class Kind { none, bill, payment, contra, journal };

// Codes whose vouchers lie in one table fall into one Kind, so the exact code must still be bound
// to tell them apart. The match is case-sensitive: "sale" gives Kind::none.
Kind kindOf(const QString& type) {
    for (const char* t : {"SALE", "PURCHASE", "CREDIT_NOTE", "DEBIT_NOTE"})
        if (type == QLatin1String(t)) return Kind::bill;
    if (type == QLatin1String("PAYMENT") || type == QLatin1String("RECEIPT")) return Kind::payment;
    if (type == QLatin1String("CONTRA")) return Kind::contra;
    if (type == QLatin1String("JOURNAL")) return Kind::journal;
    return Kind::none;
}

// One QString per distinct text of a column: party names, dates and company snapshots repeat
// over thousands of vouchers, and shared strings keep a long list to one allocation each.
class TextMemo {
  public:
    // Looks the raw bytes up first and calls `make` only for a text not seen before, so a costly
    // conversion runs once for each distinct text. The returned reference stays good as long as
    // the memo lives, because unordered_map does not move its elements when it rehashes.
    template <typename Make>
    const QString& of(QByteArrayView bytes, Make make) {
        const std::string_view key(bytes.data(), static_cast<size_t>(bytes.size()));
        auto it = known_.find(key);
        // The key is copied into a string of its own, since the view points at bytes the memo does
        // not own.
        if (it == known_.end()) it = known_.emplace(std::string(key), make(bytes)).first;
        return it->second;
    }
    const QString& of(QByteArrayView bytes) {
        return of(bytes, [](QByteArrayView b) { return QString::fromUtf8(b); });
    }

  private:
    // With is_transparent here and in std::equal_to<>, find() takes the string_view as it is, so a
    // hit builds no std::string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> known_;
};

}  // namespace

std::vector<VoucherListEntry> VoucherListReader::entries(SqliteDatabase& db, const QString& companyId,
                                                      const QString& type, bool withSeriesIds) {
    std::vector<VoucherListEntry> out;
    const Kind kind = kindOf(type);
    const char* sql = kind == Kind::bill      ? kBills
                      : kind == Kind::payment ? kPayments
                      : kind == Kind::contra  ? kContras
                      : kind == Kind::journal ? kJournals
                                              : nullptr;
    if (!sql) return out;
    SqlStatement st(db, QString::fromLatin1(sql));
    st.bind(1, companyId);
    // The contra and journal statements have a single placeholder, so they get no type.
    if (kind == Kind::bill || kind == Kind::payment) st.bind(2, type);
    // The memos must stay apart by conversion: the key is the raw text alone, so a snapshot looked
    // up in `names` would give back its text and not its series id.
    TextMemo dates, names, seriesIds;
    const auto seriesOf = [](QByteArrayView snapshot) {
        return BillSeriesStore::idOfSnapshot(QString::fromUtf8(snapshot));
    };
    while (st.step()) {
        VoucherListEntry e;
        e.id = st.int64(0);
        e.voucherNo = st.text(1);
        e.voucherDate = dates.of(st.utf8(2));
        // A NULL total lists as 0.
        e.amount = st.isNull(3) ? 0.0 : st.real(3);
        switch (kind) {
            case Kind::bill:
                e.partyName = names.of(st.utf8(4));
                // The snapshot is parsed once for each distinct text, not once a bill: 5000 bills
                // with 3 different snapshots make 3 calls of seriesOf.
                if (withSeriesIds) e.seriesId = seriesIds.of(st.utf8(5), seriesOf);
                break;
            case Kind::payment:
            // Column 4 of a journal is its narration, so partyName carries the narration there.
            case Kind::journal:
                e.partyName = names.of(st.utf8(4));
                break;
            case Kind::contra:
                e.drName = names.of(st.utf8(4));
                e.crName = names.of(st.utf8(5));
                // The arrow stays even when a ledger is gone: with no debit name and "Cash" on the
                // credit side this gives " → Cash".
                e.partyName = e.drName + QStringLiteral(" → ") + e.crName;
                break;
            case Kind::none:
                break;
        }
        out.push_back(std::move(e));
    }
    return out;
}

ListedVouchers VoucherListReader::read(SqliteDatabase& db, const QString& companyId,
                                    const QString& type) {
    ListedVouchers list;
    if (type == QLatin1String("SALE") || type == QLatin1String("CREDIT_NOTE")) {
        list.series = BillSeriesStore::loadAll(companyId);
        if (!list.series.empty())
            list.companyName = PreferenceStore::instance()
                                   .getString(companyId + QStringLiteral("_name"))
                                   .value_or(QString());
    }
    // Without series the ids are not asked for, and every seriesId stays empty.
    list.entries = entries(db, companyId, type, !list.series.empty());
    return list;
}

}  // namespace orvanta
