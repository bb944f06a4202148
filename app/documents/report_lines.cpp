/*
 * Builds report cells that hold a shown text beside a typed value, and turns report lines into
 * either document rows or sheet rows. The document side reads the texts and the line's look; the
 * sheet side reads the values, so an amount stays a number there.
 */
#include "documents/report_lines.h"

#include <exception>

#include "documents/report_page_flow.h"
#include "utils/money.h"
#include "utils/report_format.h"

namespace orvanta {

ReportLineCell ReportLineCell::plain(QString text) {
    ReportLineCell cell;
    // The value takes its copy before the move leaves `text` without its content.
    cell.value = text;
    cell.text = std::move(text);
    return cell;
}

ReportLineCell ReportLineCell::serial(qint64 number) {
    ReportLineCell cell;
    cell.text = QString::number(number);
    cell.value = number;
    return cell;
}

ReportLineCell ReportLineCell::amount(double amount) {
    ReportLineCell cell;
    cell.text = ReportFormat::formatIndianAmount(amount);
    cell.value = amount;
    return cell;
}

// If the conversion throws, `shown` is still true and the amount is formatted like any other. An
// empty cell has neither text nor value.
ReportLineCell ReportLineCell::amountOrEmpty(double amount) {
    bool shown = true;
    try {
        shown = money::toPaise(amount) != 0;
    } catch (const std::exception&) {
        // NaN and the like are shown as they are.
    }
    return shown ? ReportLineCell::amount(amount) : ReportLineCell{};
}

ReportRow documentRowOf(const ReportLine& line, const std::vector<CellAlign>& align,
                        const QColor& band, const QColor& warningInk, const QColor& warningShade) {
    ReportRow row;
    const bool difference = line.look == ReportLineLook::difference;
    const bool total = line.look == ReportLineLook::total;
    for (size_t c = 0; c < line.cells.size(); ++c) {
        const ReportLineCell& cell = line.cells[c];
        // The column may lie past the end of `align`, so the index is checked before use.
        ReportCell out{.text = cell.text, .align = c < align.size() ? align[c] : CellAlign::left};
        out.style.bold = total || difference;
        if (difference) out.style.color = warningInk;
        row.cells.push_back(out);
    }
    if (total) row.shade = band;
    if (difference) row.shade = warningShade;
    return row;
}

// Each line is asked for once and dropped before the next, so the whole table is never held here.
void addLinesToSheet(ReportSheet& sheet, const ReportLines& lines) {
    for (int i = 0; i < lines.count; ++i) {
        const ReportLine line = lines.line(i);
        std::vector<SheetValue> values;
        values.reserve(line.cells.size());
        for (const ReportLineCell& cell : line.cells) values.push_back(cell.value);
        sheet.add(values, line.look != ReportLineLook::plain);
    }
}

}  // namespace orvanta
