#pragma once
// What the company picker shows and its keyboard rules, apart from widgets: the rows that match
// the search, the highlighted one, and where the table scrolls to keep it in view.
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

// One company as the picker lists it.
struct DesktopCompanyRow {
    QString id;
    QString name;
    QString financialYears;  // prepared by the caller
    QString gstin;           // empty when none
};

class DesktopCompanyListState {
  public:
    static constexpr int kRowHeight = 34;

    void setRows(std::vector<DesktopCompanyRow> rows);
    const std::vector<DesktopCompanyRow>& rows() const { return rows_; }
    // A new search text puts the highlight back on the first row.
    void setSearch(const QString& text);

    // The rows whose name, identifier or GSTIN (lower-cased) contains the trimmed, lower-cased
    // search text, in order; all rows when it is empty.
    std::vector<DesktopCompanyRow> filtered() const;
    // The highlight clamped into the filtered rows (0 when there are none).
    int highlight() const;
    // Moves the highlight by `step`, clamped, without wrapping; nothing when no row matches.
    void move(int step);
    void setHighlight(int index) { highlight_ = index; }
    // The highlighted row, nothing when no row matches.
    std::optional<DesktopCompanyRow> selected() const;

    // "Record 3 of 12", empty when no row matches.
    QString recordText() const;
    // The body's text when no row matches: "dsk_company_no_match" when companies exist, else
    // "cp_add_company_first"; empty while rows match.
    QString emptyText() const;
    // The scroll offset that brings the highlighted row into a viewport of `viewportHeight`
    // scrolled to `offset`: its top when it lies above, its bottom edge at the viewport's bottom
    // when it lies below, else `offset`.
    int scrollOffsetFor(int offset, int viewportHeight) const;

  private:
    std::vector<DesktopCompanyRow> rows_;
    QString search_;
    int highlight_ = 0;
};

}  // namespace orvanta
