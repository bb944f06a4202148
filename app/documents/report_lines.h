#pragma once
// The rows of a report's table as every output of it takes them: the screen's table model
// (reports/report_table_model.h), the PDF and the sheet read the same rows, each made when it
// is asked for by the report's row maker — for the screen, only the rows it shows.
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include "documents/pdf_common.h"
#include "documents/report_sheet.h"

namespace orvanta {

struct ReportRow;

// One cell: the text the screen and the PDF show and the value the sheet writes.
struct ReportLineCell {
    QString text;
    SheetValue value;    // absent, text, whole number or amount
    bool bold = false;   // bold on screen on a plain line too (a column that sums up)
    bool link = false;   // opens something when chosen: drawn as a link on screen
    bool indented = false;  // set in from the left on screen (a part under a heading row)

    // Text shown and written as it is.
    static ReportLineCell plain(QString text);
    // A serial number: its digits, written as a whole number.
    static ReportLineCell serial(qint64 number);
    // An amount in Indian grouping with two decimals, written as the amount.
    static ReportLineCell amount(double amount);
    // An amount when it is not 0 at the paisa, else an empty cell.
    static ReportLineCell amountOrEmpty(double amount);
};

enum class ReportLineLook {
    plain,
    total,       // bold on the band (a Total line)
    difference,  // bold in the warning ink on the warning ground ("Diff in Books")
};

struct ReportLine {
    std::vector<ReportLineCell> cells;  // one per column; missing ones are empty
    ReportLineLook look = ReportLineLook::plain;
    bool selectable = true;  // false: the screen's selection passes it by (a total, a note)
    bool spansRow = false;   // its first cell's text stands centred across the row (a note)
};

// A report's table: how many rows, and each one made when asked (0 <= index < count).
// The maker holds what it reads by reference: it lasts as long as the rows it was made over.
struct ReportLines {
    int count = 0;
    std::function<ReportLine(int)> line;
};

// The document row of `line`: its texts aligned by column as `align` gives (missing: left);
// bold on a total line, shaded `band`; bold in `warningInk` on `warningShade` on a difference.
ReportRow documentRowOf(const ReportLine& line, const std::vector<CellAlign>& align,
                        const QColor& band, const QColor& warningInk, const QColor& warningShade);
// Appends every row of `lines` to `sheet`, a total or difference line in bold.
void addLinesToSheet(ReportSheet& sheet, const ReportLines& lines);

}  // namespace orvanta
