#pragma once
// What the voucher list shows, without any widget: the saved, not cancelled vouchers of one
// type of a company, newest first (one date: the later saved first), grouped under month
// headings, and for sale bills and credit notes the bill-series filter with its chips.
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "language/app_language.h"
#include "services/vouchers/bills/bill_series.h"
#include "services/vouchers/voucher_list_reader.h"

namespace orvanta {

class SqliteDatabase;

class VoucherListState {
  public:
    struct Group {
        QString heading;
        std::vector<int> entries;  // indexes into entries()
    };
    struct Chip {
        QString label;
        std::optional<QString> filter;
    };

    // Fills the entries and, for sale bills and credit notes of a company with bill series,
    // the series, the company name and every entry's series id (VoucherListReader). A failure writes
    // "Error loading voucher list (<type>): <error>" to the debug output and leaves no entries.
    // Loading is over afterwards either way.
    void load(SqliteDatabase& db, const QString& companyId, const QString& type);

    // What load() does on failure, for a failure before the query (no database).
    void loadFailed(const QString& type, const QString& error);

    bool loading() const { return loading_; }
    const std::vector<VoucherListEntry>& entries() const { return entries_; }
    const std::vector<BillSeries>& series() const { return series_; }
    const QString& companyName() const { return companyName_; }
    bool hasChips() const { return !series_.empty(); }

    // None: all; empty text: bills under the own letterhead; else a series id.
    const std::optional<QString>& filter() const { return filter_; }
    // False (and nothing changes) when the filter is already that.
    bool setFilter(const std::optional<QString>& filter);
    // "All", the company, then every series in stored order.
    std::vector<Chip> chips() const;

    // The entries that pass the filter, grouped by heading in the order of each heading's first
    // entry.
    std::vector<Group> groups(AppLanguage language) const;

    // "April 2025" (in the language) for "2025-04-15"; the text itself when it is no such date.
    static QString monthHeaderFor(const QString& date, AppLanguage language);
    // "₹" and the amount to the whole rupee, halves away from zero, no grouping.
    static QString amountText(double amount);

  private:
    bool loading_ = true;
    std::vector<VoucherListEntry> entries_;
    std::vector<BillSeries> series_;
    QString companyName_;
    std::optional<QString> filter_;
};

}  // namespace orvanta
