/*
 * Compares the rows of a voucher with the stored ones, treating a missing column as NULL, and
 * checks a header's company and date. The overloads for lists and optional rows both rest on the
 * single-row comparison.
 */
#include "services/vouchers/stores/stored_rows.h"

#include <QtCore/QDate>

namespace orvanta::stored_rows {

namespace {

bool storedIsNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

bool storedSameValue(const QVariant& a, const QVariant& b) {
    // NULL matches only NULL, so a stored NULL differs from 0 and from an empty text that is not
    // null.
    if (storedIsNull(a) || storedIsNull(b)) return storedIsNull(a) && storedIsNull(b);
    return a == b;
}

}  // namespace

bool same(const RowMap& a, const RowMap& b) {
    for (const RowMap::Entry& entry : a.entries())
        if (!storedSameValue(entry.second, b.value(entry.first))) return false;
    // The first loop sees only the columns of a. This one catches those b has alone: {x: 1} equals
    // {x: 1, y: NULL} but not {x: 1, y: 2}.
    for (const RowMap::Entry& entry : b.entries())
        if (!a.contains(entry.first) && !storedIsNull(entry.second)) return false;
    return true;
}

// Rows are paired by position, so the same rows in another order are not the same.
bool same(const std::vector<RowMap>& a, const std::vector<RowMap>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

bool same(const std::optional<RowMap>& a, const std::optional<RowMap>& b) {
    if (!a || !b) return !a && !b;
    return same(*a, *b);
}

RowMap without(const RowMap& row, const QStringList& columns) {
    RowMap kept;
    for (const RowMap::Entry& entry : row.entries())
        if (!columns.contains(entry.first)) kept.insert(entry.first, entry.second);
    return kept;
}

QString text(const RowMap& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toString();
}

QString companyAndDateRefusal(const RowMap& header) {
    if (text(header, "company_id").isEmpty()) return QStringLiteral("a voucher needs its company");
    const QString date = text(header, "voucher_date");
    if (!QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("a voucher's date is yyyy-mm-dd, not ") + date;
    return QString();
}

}  // namespace orvanta::stored_rows
