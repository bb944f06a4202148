#pragma once
// Typed reads of one column of a stored row, as the row models take them: NULL (or an absent
// column) gives nothing; a value of another kind raises DataError naming the column. No text is
// parsed into a number and no number is read as a flag.
#include <QtCore/QString>

#include <optional>

#include "models/row_map.h"

namespace orvanta::row_fields {

// A text column.
std::optional<QString> text(const RowMap& row, const char* column);
// An integer column (a real value is of another kind).
std::optional<qint64> integer(const RowMap& row, const char* column);
// A real column: an integer or a real value, as a real.
std::optional<double> real(const RowMap& row, const char* column);

// The value of an optional field as a row value: NULL when empty.
template <typename T>
QVariant nullable(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

}  // namespace orvanta::row_fields
