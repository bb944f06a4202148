#include "vouchers/common/voucher_counter_series.h"

#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"

namespace orvanta {

namespace {
constexpr qint64 kFirstNumber = 1001;
}  // namespace

const VoucherCounterSeries& VoucherCounterSeries::sales() {
    static const VoucherCounterSeries s{QStringLiteral("sales"), QStringLiteral("OV/Sales/"),
                                        QStringLiteral("SAL-"), VoucherSeriesNumber::Books::sales};
    return s;
}

// The portal takes at most 16 characters of letters, digits, "/" and "-": the short words keep
// a note's number within them.
const VoucherCounterSeries& VoucherCounterSeries::creditNotes() {
    static const VoucherCounterSeries s{QStringLiteral("credit_note"), QStringLiteral("OV/CrNote/"),
                                        QStringLiteral("CLD-"),
                                        VoucherSeriesNumber::Books::creditNotes};
    return s;
}

const VoucherCounterSeries& VoucherCounterSeries::debitNotes() {
    static const VoucherCounterSeries s{QStringLiteral("debit_note"), QStringLiteral("OV/DrNote/"),
                                        QStringLiteral("DN-"),
                                        VoucherSeriesNumber::Books::debitNotes};
    return s;
}

QString VoucherCounterSeries::key(const QString& companyId, const char* field) const {
    return VoucherConfigPrefs::key(companyId, stem + QLatin1Char('_') + QString::fromLatin1(field));
}

QString VoucherCounterSeries::prefix(const PreferenceStore& prefs, const QString& companyId) const {
    if (prefs.getBool(key(companyId, "app_generated")).value_or(true)) return programPrefix;
    const QString stored = prefs.getString(key(companyId, "prefix")).value_or(QString());
    return stored.trimmed().isEmpty() ? fallbackPrefix : stored;
}

QString VoucherCounterSeries::propose(const PreferenceStore& prefs, const QString& companyId,
                                      std::optional<qint64> highest) const {
    const bool appGenerated = prefs.getBool(key(companyId, "app_generated")).value_or(true);
    const qint64 next = VoucherSeriesNumber::atLeastPastBooks(
        prefs.getInt(key(companyId, "starting_number")).value_or(kFirstNumber), highest);
    QString digits = QString::number(next);
    if (appGenerated && next >= 0) digits = digits.rightJustified(3, QLatin1Char('0'));
    return prefix(prefs, companyId) + digits;
}

std::optional<qint64> VoucherCounterSeries::highestInBooks(const PreferenceStore& prefs,
                                                           SqliteDatabase& db,
                                                           const QString& companyId) const {
    return VoucherSeriesNumber::highestInBooks(db, books, companyId, prefix(prefs, companyId));
}

void VoucherCounterSeries::advance(PreferenceStore& prefs, const QString& companyId,
                                   std::optional<qint64> highestAfterSave) const {
    const QString counter = key(companyId, "starting_number");
    // From the stored value, not from the number used: a typed number moves it by one too.
    // Lost in a power cut, the counter is healed at the next proposal, which never goes below
    // one past the books' highest: the bill's own commit is the save's one sync.
    prefs.setIntUnsynced(counter,
                         VoucherSeriesNumber::atLeastPastBooks(
                             prefs.getInt(counter).value_or(kFirstNumber) + 1, highestAfterSave));
}

}  // namespace orvanta
