#pragma once
// What the payment, receipt, journal and contra stores share about the rows a voucher value
// carries: whether they are the rows stored, and the checks of a header's company and date.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "models/row_map.h"

namespace orvanta::stored_rows {

// The same when every column of either has the same value in the other: a column left out
// counts as NULL, numbers compare by value whatever their type (a stored 0 is the 0 given),
// column order does not count. Figures compare exactly: a stored REAL reads back bit for bit.
bool same(const RowMap& a, const RowMap& b);
bool same(const std::vector<RowMap>& a, const std::vector<RowMap>& b);
bool same(const std::optional<RowMap>& a, const std::optional<RowMap>& b);

// The stored row without the columns the store fills itself (its id, its link to the header).
RowMap without(const RowMap& row, const QStringList& columns);

// The column's value as text (empty for NULL or a column left out).
QString text(const RowMap& row, const char* column);
// Why a voucher header cannot be stored, or empty: no company_id, a voucher_date that is not
// yyyy-mm-dd.
QString companyAndDateRefusal(const RowMap& header);

}  // namespace orvanta::stored_rows
