/*
 * Reads the vouchers of one type from the company's database and prepares them for a list grouped
 * by month. The type picks one of four statements, query turns its rows into entries, and load
 * stores them with the bill series and the company name. chips offers the series as filters,
 * setFilter keeps the choice, and groups applies it and returns positions in the stored entries.
 * After a failed load the entries, series and company name are all empty, so the views never see a
 * mix of old and new.
 */
#include "vouchers/common/voucher_list_state.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "language/app_strings.h"
#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/bill_series_store.h"
#include "utils/money.h"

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
// Columns 0 to 4 mean the same as in kBills, so query can read them alike; there is no snapshot
// column. The parameters are the company and the type.
constexpr const char* kPayments =
    "SELECT m.id, m.voucher_no, m.voucher_date, m.total_amount, "
    "(SELECT l.name_en FROM ledgers l WHERE l.company_id = m.company_id "
    "AND l.account_code = m.account_code LIMIT 1) "
    "FROM payment_voucher_master m WHERE m.company_id = ? AND m.voucher_type = ? "
    "AND m.is_cancelled = 0 ORDER BY m.voucher_date DESC, m.id DESC";
// Columns 4 and 5 are the debit and the credit account's names. The table holds one type only, so
// the company is the single parameter.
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

// The match is exact and case-sensitive; an unknown type becomes none, for which query returns an
// empty list.
Kind kindOf(const QString& type) {
    for (const char* t : {"SALE", "PURCHASE", "CREDIT_NOTE", "DEBIT_NOTE"})
        if (type == QLatin1String(t)) return Kind::bill;
    if (type == QLatin1String("PAYMENT") || type == QLatin1String("RECEIPT")) return Kind::payment;
    if (type == QLatin1String("CONTRA")) return Kind::contra;
    if (type == QLatin1String("JOURNAL")) return Kind::journal;
    return Kind::none;
}

// The row is the numeric value of AppLanguage and the column is the month less one, so the rows
// must stay in the order of that enum.
const char* const kMonths[3][12] = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
    {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर",
     "दिसंबर"},
    {"ਜਨਵਰੀ", "ਫ਼ਰਵਰੀ", "ਮਾਰ੍ਚ", "ਅਪ੍ਰੈਲ", "ਮਈ", "ਜੂਨ", "ਜੁਲਾਈ", "ਅਗਸ੍ਤ", "ਸਿਤੰਬਰ", "ਅਕ੍ਟੂਬਰ", "ਨਵੰਬਰ",
     "ਦਿਸੰਬਰ"},
};

// One QString per distinct text of a column: party names, dates and company snapshots repeat
// over thousands of vouchers, and shared strings keep a long list to one allocation each.
class TextMemo {
  public:
    // Runs `make` only the first time a text is seen and copies the bytes into the key, so they
    // need to last only for this call. The lookup itself allocates no string. Use one memo with
    // one `make`, since the key does not record which one produced the value.
    template <typename Make>
    const QString& of(QByteArrayView bytes, Make make) {
        const std::string_view key(bytes.data(), static_cast<size_t>(bytes.size()));
        auto it = known_.find(key);
        if (it == known_.end()) it = known_.emplace(std::string(key), make(bytes)).first;
        return it->second;
    }
    const QString& of(QByteArrayView bytes) {
        return of(bytes, [](QByteArrayView b) { return QString::fromUtf8(b); });
    }

  private:
    // The transparent hash, together with std::equal_to<>, lets find take a string_view. Its
    // result equals the hash of a std::string with the same text, as the standard guarantees.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> known_;
};

}  // namespace

// Entries come newest first, with the higher id first on equal dates, as the statements order
// them. An unknown type returns before the database is touched.
std::vector<VoucherListEntry> VoucherListState::query(SqliteDatabase& db, const QString& companyId,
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
    // The contra and journal statements have no second placeholder.
    if (kind == Kind::bill || kind == Kind::payment) st.bind(2, type);
    // The memos last for this query only; the entries keep sharing the strings, because QString is
    // reference-counted.
    TextMemo dates, names, seriesIds;
    const auto seriesOf = [](QByteArrayView snapshot) {
        return BillSeriesStore::idOfSnapshot(QString::fromUtf8(snapshot));
    };
    while (st.step()) {
        VoucherListEntry e;
        e.id = st.int64(0);
        e.voucherNo = st.text(1);
        e.voucherDate = dates.of(st.utf8(2));
        e.amount = st.isNull(3) ? 0.0 : st.real(3);
        switch (kind) {
            case Kind::bill:
                e.partyName = names.of(st.utf8(4));
                // Taking the id from a snapshot is done once per distinct snapshot, and only when
                // the caller has series to filter by.
                if (withSeriesIds) e.seriesId = seriesIds.of(st.utf8(5), seriesOf);
                break;
            case Kind::payment:
            case Kind::journal:
                // For a journal, column 4 is the narration, so partyName carries that text and not
                // an account.
                e.partyName = names.of(st.utf8(4));
                break;
            case Kind::contra:
                e.drName = names.of(st.utf8(4));
                e.crName = names.of(st.utf8(5));
                // Debit side first: debit "Bank" and credit "Cash" give "Bank → Cash".
                e.partyName = e.drName + QStringLiteral(" → ") + e.crName;
                break;
            case Kind::none:
                break;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Everything is read into locals and moved into the members only once all reads have succeeded.
// The filter is not touched, so it survives a reload.
void VoucherListState::load(SqliteDatabase& db, const QString& companyId, const QString& type) {
    loading_ = true;
    try {
        std::vector<BillSeries> series;
        QString companyName;
        // Only these two types look up series; for the others the list stays empty, chips offers
        // nothing and no series ids are worked out.
        if (type == QLatin1String("SALE") || type == QLatin1String("CREDIT_NOTE")) {
            series = BillSeriesStore::loadAll(companyId);
            if (!series.empty())
                companyName = PreferenceStore::instance()
                                  .getString(companyId + QStringLiteral("_name"))
                                  .value_or(QString());
        }
        // Must follow the series lookup, whose result decides whether the ids are needed.
        std::vector<VoucherListEntry> entries = query(db, companyId, type, !series.empty());
        entries_ = std::move(entries);
        series_ = std::move(series);
        companyName_ = std::move(companyName);
    } catch (const std::exception& e) {
        loadFailed(type, QString::fromUtf8(e.what()));
    }
    loading_ = false;
}

// Resets loading_ itself, so it also works when called outside load.
void VoucherListState::loadFailed(const QString& type, const QString& error) {
    qDebug().noquote() << QStringLiteral("Error loading voucher list (") + type +
                              QStringLiteral("): ") + error;
    entries_.clear();
    series_.clear();
    companyName_.clear();
    loading_ = false;
}

// Returns whether the choice changed. No filter means all vouchers, while an empty string is a
// real filter that matches entries with an empty series id.
bool VoucherListState::setFilter(const std::optional<QString>& filter) {
    if (filter == filter_) return false;
    filter_ = filter;
    return true;
}

std::vector<VoucherListState::Chip> VoucherListState::chips() const {
    std::vector<Chip> out;
    if (series_.empty()) return out;
    out.push_back({AppStrings::of(QStringLiteral("bser_all")), std::nullopt});
    // The company's own name stands for bills without a series id, hence the empty id and not
    // nullopt.
    out.push_back({companyName_, QString()});
    for (const BillSeries& s : series_) out.push_back({s.name, s.id});
    return out;
}

// The groups hold indices into entries_, not copies, so they are valid only until the next load.
// Headings appear in the order in which their first entry is met.
std::vector<VoucherListState::Group> VoucherListState::groups(AppLanguage language) const {
    std::vector<Group> out;
    QHash<QString, int> byHeading;
    // Entries of one month come one after another: the heading is worked out once per run of
    // equal year-month prefixes.
    QString lastPrefix;
    int lastGroup = -1;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const VoucherListEntry& e = entries_[static_cast<size_t>(i)];
        if (filter_ && e.seriesId != *filter_) continue;
        // "yyyy-mm-" fixes the year and month parts; any other shape is worked out afresh.
        const QString& d = e.voucherDate;
        // "2024-04-05" has dashes at positions 4 and 7 and gives the prefix "2024-04-".
        // "2024-4-05" fails the test, but its heading is also "April 2024", so byHeading puts it
        // into the same group.
        const bool plain = d.size() >= 8 && d[4] == QLatin1Char('-') && d[7] == QLatin1Char('-');
        const QString prefix = plain ? d.left(8) : QString();
        if (lastGroup < 0 || !plain || prefix != lastPrefix) {
            const QString heading = monthHeaderFor(e.voucherDate, language);
            auto it = byHeading.constFind(heading);
            if (it == byHeading.cend()) {
                it = byHeading.insert(heading, static_cast<int>(out.size()));
                out.push_back({heading, {}});
            }
            lastGroup = *it;
            // Empty after an odd-shaped date, so the next regular one has its heading worked out
            // again.
            lastPrefix = prefix;
        }
        out[static_cast<size_t>(lastGroup)].entries.push_back(i);
    }
    return out;
}

// "2024-04-05" gives "April 2024" in English. A text without a numeric year and a month from 1 to
// 12, such as "2024-13-01", is returned unchanged and becomes its own heading.
QString VoucherListState::monthHeaderFor(const QString& date, AppLanguage language) {
    const QStringList parts = date.split(QLatin1Char('-'));
    if (parts.size() < 2) return date;
    bool okYear = false;
    bool okMonth = false;
    const int year = parts[0].toInt(&okYear);
    const int month = parts[1].toInt(&okMonth);
    if (!okYear || !okMonth || month < 1 || month > 12) return date;
    // Keeps the index inside the table even if the enum has a value without a row here.
    const int lang = std::clamp(static_cast<int>(language), 0, 2);
    return QString::fromUtf8(kMonths[lang][month - 1]) + QLatin1Char(' ') + QString::number(year);
}

// Whole rupees without digit grouping: 1234.2 gives "₹1234". Infinity and NaN are shown as "₹0".
QString VoucherListState::amountText(double amount) {
    double rupees = std::isfinite(amount) ? money::round(amount, 0) : 0.0;
    if (rupees == 0) rupees = 0;  // no "-0"
    return QStringLiteral("₹") + QString::number(rupees, 'f', 0);
}

}  // namespace orvanta
