/*
 * Holds the vouchers of one read and works out the rest on request. load() fills the entries,
 * series and company name; chips() turns the last two into filter choices, setFilter() keeps the
 * chosen one, and groups() applies it, giving indexes into the entries. Those indexes hold only
 * until the next load replaces or clears the entries, so groups must be worked out again after a
 * load or a filter change.
 */
#include "vouchers/common/list/voucher_list_state.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

#include <cmath>

#include "language/app_strings.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Rows go by the numeric value of AppLanguage, columns by the month less one. The text is UTF-8,
// so it must be read with fromUtf8.
const char* const kMonths[3][12] = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
    {"जनवरी", "फ़रवरी", "मार्च", "अप्रैल", "मई", "जून", "जुलाई", "अगस्त", "सितंबर", "अक्टूबर", "नवंबर",
     "दिसंबर"},
    {"ਜਨਵਰੀ", "ਫ਼ਰਵਰੀ", "ਮਾਰ੍ਚ", "ਅਪ੍ਰੈਲ", "ਮਈ", "ਜੂਨ", "ਜੁਲਾਈ", "ਅਗਸ੍ਤ", "ਸਿਤੰਬਰ", "ਅਕ੍ਟੂਬਰ", "ਨਵੰਬਰ",
     "ਦਿਸੰਬਰ"},
};

}  // namespace

void VoucherListState::load(SqliteDatabase& db, const QString& companyId, const QString& type) {
    loading_ = true;
    try {
        // The whole result arrives in a local first, so a read that throws cannot leave new
        // entries beside old series; loadFailed then empties all three.
        ListedVouchers list = VoucherListReader::read(db, companyId, type);
        entries_ = std::move(list.entries);
        series_ = std::move(list.series);
        companyName_ = std::move(list.companyName);
    } catch (const std::exception& e) {
        loadFailed(type, QString::fromUtf8(e.what()));
    }
    loading_ = false;
}

void VoucherListState::loadFailed(const QString& type, const QString& error) {
    qDebug().noquote() << QStringLiteral("Error loading voucher list (") + type +
                              QStringLiteral("): ") + error;
    entries_.clear();
    series_.clear();
    companyName_.clear();
    loading_ = false;
}

bool VoucherListState::setFilter(const std::optional<QString>& filter) {
    // No filter and an empty filter differ here: none lets all entries through, an empty one only
    // those without a series id.
    if (filter == filter_) return false;
    filter_ = filter;
    return true;
}

std::vector<VoucherListState::Chip> VoucherListState::chips() const {
    std::vector<Chip> out;
    if (series_.empty()) return out;
    out.push_back({AppStrings::of(QStringLiteral("bser_all")), std::nullopt});
    out.push_back({companyName_, QString()});
    for (const BillSeries& s : series_) out.push_back({s.name, s.id});
    return out;
}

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
        const bool plain = d.size() >= 8 && d[4] == QLatin1Char('-') && d[7] == QLatin1Char('-');
        const QString prefix = plain ? d.left(8) : QString();
        // For 2025-04-15, 2025-04-02 and 2025-03-30 the second reuses the prefix "2025-04-",
        // giving April {0, 1} and March {2}.
        if (lastGroup < 0 || !plain || prefix != lastPrefix) {
            const QString heading = monthHeaderFor(e.voucherDate, language);
            // The lookup also joins dates of another shape: "2025-4-05" is not plain, yet lands in
            // the same April 2025 group as "2025-04-15".
            auto it = byHeading.constFind(heading);
            if (it == byHeading.cend()) {
                it = byHeading.insert(heading, static_cast<int>(out.size()));
                out.push_back({heading, {}});
            }
            lastGroup = *it;
            lastPrefix = prefix;
        }
        out[static_cast<size_t>(lastGroup)].entries.push_back(i);
    }
    return out;
}

QString VoucherListState::monthHeaderFor(const QString& date, AppLanguage language) {
    const QStringList parts = date.split(QLatin1Char('-'));
    if (parts.size() < 2) return date;
    bool okYear = false;
    bool okMonth = false;
    const int year = parts[0].toInt(&okYear);
    const int month = parts[1].toInt(&okMonth);
    // "2025-13-01" comes back unchanged; the day part is not looked at.
    if (!okYear || !okMonth || month < 1 || month > 12) return date;
    const int lang = std::clamp(static_cast<int>(language), 0, 2);
    return QString::fromUtf8(kMonths[lang][month - 1]) + QLatin1Char(' ') + QString::number(year);
}

QString VoucherListState::amountText(double amount) {
    // An infinite or NaN amount shows as ₹0; -0.4 rounds to a negative zero, which the next line
    // makes plain.
    double rupees = std::isfinite(amount) ? money::round(amount, 0) : 0.0;
    if (rupees == 0) rupees = 0;  // no "-0"
    return QStringLiteral("₹") + QString::number(rupees, 'f', 0);
}

}  // namespace orvanta
