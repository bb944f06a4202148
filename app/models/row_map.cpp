/*
 * Keeps a row's columns in a plain vector, so lookups are linear scans and the order of insertion
 * survives. Building from a list goes through insert(), which holds each column name to one entry.
 */
#include "row_map.h"

#include <algorithm>

namespace orvanta {

RowMap::RowMap(std::initializer_list<Entry> entries) {
    // A repeated column keeps its first place and takes the last value: a=1, b=2, a=3 gives a=3,
    // b=2.
    for (const Entry& e : entries) insert(e.first, e.second);
}

RowMap::RowMap(const QVariantMap& row) {
    // Map keys are already unique, so the entries are appended without the search insert() makes.
    for (auto it = row.begin(); it != row.end(); ++it) entries_.emplace_back(it.key(), it.value());
}

void RowMap::insert(const QString& column, const QVariant& value) {
    for (Entry& e : entries_) {
        if (e.first == column) {
            e.second = value;
            return;
        }
    }
    entries_.emplace_back(column, value);
}

bool RowMap::remove(const QString& column) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.first == column; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

bool RowMap::contains(const QString& column) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.first == column; });
}

QVariant RowMap::value(const QString& column) const {
    for (const Entry& e : entries_) {
        if (e.first == column) return e.second;
    }
    // A stored NULL looks the same to the caller; contains() tells the two apart.
    return QVariant();
}

QStringList RowMap::keys() const {
    QStringList out;
    for (const Entry& e : entries_) out << e.first;
    return out;
}

QVariantList RowMap::values() const {
    QVariantList out;
    for (const Entry& e : entries_) out << e.second;
    return out;
}

}  // namespace orvanta
