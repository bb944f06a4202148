#pragma once
// A database row as column name -> value that keeps its columns in order: the order a row model
// lists its columns in is the order a saver writes them in. An invalid QVariant is NULL.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <initializer_list>
#include <utility>
#include <vector>

namespace orvanta {

class RowMap {
  public:
    using Entry = std::pair<QString, QVariant>;

    RowMap() = default;
    RowMap(std::initializer_list<Entry> entries);
    // A stored row as SqliteDatabase::query gives it (columns then in name order).
    // Implicit, so that a stored row passes to a model's fromMap as it is.
    RowMap(const QVariantMap& row);

    // Replaces the value in place when the column is there, else appends it.
    void insert(const QString& column, const QVariant& value);
    // False when there was no such column.
    bool remove(const QString& column);
    bool contains(const QString& column) const;
    // The value; invalid (NULL) when the column is absent.
    QVariant value(const QString& column) const;

    QStringList keys() const;
    QVariantList values() const;
    int size() const { return int(entries_.size()); }
    const std::vector<Entry>& entries() const { return entries_; }

    bool operator==(const RowMap& other) const { return entries_ == other.entries_; }

  private:
    std::vector<Entry> entries_;
};

}  // namespace orvanta
