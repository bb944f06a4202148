/*
 * Decides whether a bill needs an e-way bill by holding its total against a limit looked up by
 * state code, and reads those limits from the limits file. Limits stay doubles in rupees and
 * become paise only at the comparison. A state code missing from a map falls back to the default
 * limit, so a partly filled file still gives an answer for each state. The 12-digit test and the
 * saving are left to EwayBillNumberStore.
 */
#include "vouchers/common/eway/eway_bill_rules.h"

#include <QtCore/QStringList>

#include <cmath>

#include "services/master_data/app_data_store.h"
#include "services/master_data/eway_bill_thresholds.h"
#include "services/vouchers/eway_bill_number_store.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

std::optional<double> ewayLimitOf(const QString& field) {
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

QMap<QString, double> EwayBillLimits::builtInIntraState() {
    QMap<QString, double> m;
    for (const char* code : {"10", "07", "20", "23", "27", "03", "08", "33"})
        m.insert(QString::fromLatin1(code), 100000);
    return m;
}

std::optional<EwayBillLimits> EwayBillLimits::readFile() {
    const QString text = AppDataStore::load(EwayBillThresholds::assetPath());
    const QStringList lines = text.split(QLatin1Char('\n'));
    EwayBillLimits read;
    // A new object starts with the built-in limits; without this the empty test below could not
    // tell a file that gave nothing.
    read.intraState.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        const QStringList fields = EwayBillThresholds::_parseCsvLine(lines[i].trimmed());
        if (fields.size() < 3) continue;
        const QString code = fields[0].trimmed();
        if (code.isEmpty()) continue;
        if (const auto limit = ewayLimitOf(fields[2])) read.intraState.insert(code, *limit);
        if (fields.size() >= 4)
            if (const auto limit = ewayLimitOf(fields[3])) read.interState.insert(code, *limit);
    }
    if (read.intraState.isEmpty()) return std::nullopt;
    return read;
}

bool EwayBillLimits::mandatory(bool gstApplies, qint64 totalPaise, bool interState,
                               const QString& ownStateCode) const {
    if (!gstApplies || totalPaise <= 0) return false;
    const double limit = interState ? interLimit(ownStateCode) : intraLimit(ownStateCode);
    // With a limit of 50000, a total of 5000000 paise is not mandatory and 5000001 is.
    return totalPaise > money::toPaise(limit);
}

bool EwayBillLimits::required(bool gstApplies, qint64 totalPaise, bool interState,
                              const QString& ownStateCode) const {
    if (!gstApplies || totalPaise <= 0) return false;
    // Comes before the limit, so an inter-state bill of 100 rupees shows the sections although
    // mandatory is false for it at the default limit.
    if (interState) return true;
    return totalPaise > money::toPaise(intraLimit(ownStateCode));
}

namespace EwayBillNumber {

bool isTwelveDigits(const QString& text) { return EwayBillNumberStore::isBillNumber(text); }

QString digitsOf(const QString& text) {
    QString digits;
    // Compared with the ASCII digits, since QChar::isDigit would also let digits of other scripts
    // through.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    return digits;
}

void store(SqliteDatabase& db, const QString& company, qint64 id, const QVariant& number,
           const QVariant& date) {
    const auto text = [](const QVariant& v) {
        return v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    EwayBillNumberStore::save(db, company, {id, text(number), text(date)});
}

}  // namespace EwayBillNumber

}  // namespace orvanta
