/*
 * Answers which GST rate applies to an item whose rate depends on its price. The first lookup
 * reads the HSN file, turns matching remarks into rules keyed by code and keeps them for the
 * process; later lookups use that table.
 */
#include "hsn_slab_rules.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <exception>
#include <memory>

#include "services/db/hsn_master_helper.h"
#include "services/master_data/app_data_store.h"
#include "utils/money.h"

namespace orvanta {

namespace {

struct Rule {
    double low = 0;
    qint64 limitPaise = 0;
    double high = 0;
};

using Rules = QHash<QString, Rule>;

// A null pointer means "not read yet". A failed read still stores an empty table, so it is not
// retried until resetForTests().
std::unique_ptr<Rules>& kept() {
    static std::unique_ptr<Rules> rules;
    return rules;
}

Rules read() {
    Rules rules;
    static const QRegularExpression remark(QStringLiteral(
        R"(^Price-based: (\d+(?:\.\d+)?)% at a sale value up to Rs ([\d,]+(?:\.\d+)?) per \S+, (\d+(?:\.\d+)?)% above$)"));
    try {
        const auto file = HsnMasterHelper::parseFile(
            AppDataStore::load(QStringLiteral("assets/data/hsn_sac.csv")));
        for (const auto& row : file.rows) {
            if (row.isDynamic != 1) continue;
            const auto m = remark.match(row.remarks);
            if (!m.hasMatch()) continue;
            QString limit = m.captured(2);
            limit.remove(u',');
            // "Price-based: 5% at a sale value up to Rs 1,000 per piece, 12% above" gives low 5,
            // limitPaise 100000 and high 12. A later row of the same code replaces the earlier
            // rule.
            rules.insert(row.code, Rule{m.captured(1).toDouble(), money::toPaise(limit.toDouble()),
                                        m.captured(3).toDouble()});
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "HSN price rules not read:" << e.what();
    }
    return rules;
}

const Rules& rules() {
    if (!kept()) kept() = std::make_unique<Rules>(read());
    return *kept();
}

}  // namespace

std::optional<double> HsnSlabRules::rateFor(const QString& code, double price) {
    const auto it = rules().constFind(code);
    if (it == rules().constEnd()) return std::nullopt;
    // Beyond what paise can count, a price is above every limit.
    if (!std::isfinite(price) || std::fabs(price) > 1e12) return it->high;
    // Comparing whole paise keeps the limit exact: with a limit of Rs 1,000, a price of 1000.00
    // takes the low rate and 1000.01 the high one.
    return money::toPaise(price) > it->limitPaise ? it->high : it->low;
}

int HsnSlabRules::ruleCount() {
    return static_cast<int>(rules().size());
}

void HsnSlabRules::resetForTests() {
    kept().reset();
}

}  // namespace orvanta
