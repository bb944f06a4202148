/*
 * Filters the companies by the search text and keeps a highlight by index within the matches. The
 * match list is worked out again on each call instead of being stored, so new rows or a new search
 * text need no further update. The stored index may lie past the end, which is why readers go
 * through highlight().
 */
#include "screens/desktop/companies/desktop_company_list_state.h"

#include <algorithm>

#include "language/app_strings.h"

namespace orvanta {

void DesktopCompanyListState::setRows(std::vector<DesktopCompanyRow> rows) {
    rows_ = std::move(rows);
}

void DesktopCompanyListState::setSearch(const QString& text) {
    search_ = text;
    highlight_ = 0;
}

std::vector<DesktopCompanyRow> DesktopCompanyListState::filtered() const {
    const QString q = search_.trimmed().toLower();
    if (q.isEmpty()) return rows_;
    std::vector<DesktopCompanyRow> out;
    for (const DesktopCompanyRow& r : rows_)
        if (r.name.toLower().contains(q) || r.id.toLower().contains(q) ||
            r.gstin.toLower().contains(q))
            out.push_back(r);
    return out;
}

int DesktopCompanyListState::highlight() const {
    const int n = int(filtered().size());
    if (n == 0) return 0;
    return std::clamp(highlight_, 0, n - 1);
}

void DesktopCompanyListState::move(int step) {
    const int n = int(filtered().size());
    if (n == 0) return;
    // Counting starts from the clamped highlight, not the stored one: with 7 stored and 3 matches,
    // a step of -1 goes from 2 to 1.
    highlight_ = std::clamp(highlight() + step, 0, n - 1);
}

std::optional<DesktopCompanyRow> DesktopCompanyListState::selected() const {
    const auto rows = filtered();
    if (rows.empty()) return std::nullopt;
    return rows[std::size_t(highlight())];
}

QString DesktopCompanyListState::recordText() const {
    const int n = int(filtered().size());
    if (n == 0) return QString();
    return AppStrings::template_(QStringLiteral("dsk_record_of_template"),
                                 {{QStringLiteral("n"), QString::number(highlight() + 1)},
                                  {QStringLiteral("total"), QString::number(n)}});
}

QString DesktopCompanyListState::emptyText() const {
    if (!filtered().empty()) return QString();
    return AppStrings::of(rows_.empty() ? QStringLiteral("cp_add_company_first")
                                        : QStringLiteral("dsk_company_no_match"));
}

int DesktopCompanyListState::scrollOffsetFor(int offset, int viewportHeight) const {
    // Scrolls no further than needed: row 10 starts at 340, so in a viewport of 340 px at offset 0
    // its bottom edge, 374, gives the new offset 34.
    const int top = highlight() * kRowHeight;
    if (top < offset) return top;
    if (top + kRowHeight > offset + viewportHeight) return top + kRowHeight - viewportHeight;
    return offset;
}

}  // namespace orvanta
