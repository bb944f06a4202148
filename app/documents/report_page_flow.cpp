/*
 * Lays a report out from top to bottom over pages: callers add blocks, texts and table rows, and a
 * cursor moves down by each one's height. Whatever does not fit starts a new page, which closes
 * the open table, writes the footer and repeats the later-page heading. The whole report runs two
 * or three times: once to count pages and measure figures, again if columns had to be widened, and
 * last to paint. The passes must break pages alike, so measuring and drawing share the same widths
 * and cell styles.
 */
#include "documents/report_page_flow.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace orvanta {
namespace {

const QColor kFooterGrey(0x75, 0x75, 0x75);
// Has to stay below kFooterGrey, whose value it copies when the file's constants are initialised
// in order.
const PdfTextStyle kFooterStyle{7, false, false, false, kFooterGrey, true};
constexpr double kFooterGap = 4;  // between the body's end and the footer line

PdfTextStyle rpfNoteStyle() { return PdfTextStyle{.size = 6.5, .color = kFooterGrey}; }

// A4 upright, 595 by 842 points, becomes 842 by 595; a size already wide or square is returned as
// it is. ExactMatch keeps a nearby standard size from taking its place.
QPageSize turnedIfAsked(const ReportPaper& paper) {
    if (!paper.landscape) return paper.pageSize;
    const QSizeF points = paper.pageSize.rectPoints().size();
    if (points.width() >= points.height()) return paper.pageSize;
    return QPageSize(QSizeF(points.height(), points.width()), QPageSize::Point, QString(),
                     QPageSize::ExactMatch);
}

}  // namespace

// Fixed columns take their width and the others divide the rest by share: 500 points with one
// column fixed at 100 and shares of 1 and 3 give 100, 100 and 300. When the fixed ones use up
// everything the rest is 0, and the test on `shares` avoids a division by zero.
std::vector<double> ReportTable::widths(double width) const {
    double fixedTotal = 0;
    double shares = 0;
    for (const ReportColumn& c : columns) {
        if (c.fixed > 0)
            fixedTotal += c.fixed;
        else
            shares += c.share;
    }
    const double rest = std::max(0.0, width - fixedTotal);
    std::vector<double> out;
    out.reserve(columns.size());
    for (const ReportColumn& c : columns)
        out.push_back(c.fixed > 0 ? c.fixed : shares > 0 ? rest * c.share / shares : 0);
    return out;
}

// Widens figure columns to what they need and takes the difference from donor columns, in
// proportion to their width. With 100, 100 and 300 points, where the first holds figures needing
// 130, the deficit is 30; the others can spare 66.7 and 200, so they lose 7.5 and 22.5 and the
// total stays 500. A donor keeps at least a third of its width. Beyond that the figures still get
// their need, and the sum exceeds `width`.
std::vector<double> ReportTable::fittedWidths(double width,
                                              const std::vector<double>& needed) const {
    std::vector<double> out = widths(width);
    double deficit = 0;
    for (size_t i = 0; i < out.size() && i < needed.size(); ++i) {
        if (!columns[i].figures || needed[i] <= out[i]) continue;
        deficit += needed[i] - out[i];
        out[i] = needed[i];
    }
    if (deficit <= 0) return out;
    const bool anyGivesWay =
        std::any_of(columns.begin(), columns.end(), [](const ReportColumn& c) { return c.givesWay; });
    // Columns marked as giving way are the only donors if there are any; otherwise those without a
    // fixed width are. A figure column never gives.
    const auto donor = [&](size_t i) {
        return !columns[i].figures && (anyGivesWay ? columns[i].givesWay : columns[i].fixed <= 0);
    };
    const std::vector<double> base = widths(width);
    double spare = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (donor(i)) spare += base[i] * 2 / 3;
    if (spare <= 0) return out;
    const double taken = std::min(deficit, spare);
    for (size_t i = 0; i < out.size(); ++i)
        if (donor(i)) out[i] -= taken * (base[i] * 2 / 3) / spare;
    return out;
}

// The footer's strip is taken off the body in every pass, also while counting, so that the breaks
// agree. A page 842 high with a margin of 36 and a footer of 9 ends its body at 793.
ReportPageFlow::ReportPageFlow(const ReportPaper& paper, const Parts& parts, int pageCount,
                               PdfCanvas::Mode mode)
    : parts_(parts),
      pageCount_(pageCount),
      canvas_(turnedIfAsked(paper), paper.title, mode),
      margin_(paper.margin) {
    left_ = margin_;
    width_ = canvas_.pageWidth() - 2 * margin_;
    top_ = margin_;
    footerHeight_ = canvas_.textHeight(QStringLiteral("Page"), kFooterStyle, width_);
    bottom_ = canvas_.pageHeight() - margin_ - footerHeight_ - kFooterGap;
    y_ = top_;
}

// The callbacks in `parts` run once per pass, so they must add the same content each time.
RenderedDocument ReportPageFlow::render(const ReportPaper& paper, const Parts& parts) {
    // The page breaks do not depend on the footer's count: a pass that only lays out finds it.
    ReportPageFlow counting(paper, parts, 0, PdfCanvas::Mode::layoutOnly);
    int pages = counting.run().pages;
    // The figures' widths are known once the whole report was laid out: where a column of
    // figures needs more than its share, the report is laid out again with the fitted widths.
    ColumnWidths fitted;
    bool widened = false;
    // The needed widths are complete only after the counting pass has run. Only the columns decide
    // the fitting, so a bare table holding them is enough.
    for (const auto& [columns, needed] : counting.needed_) {
        ReportTable table;
        table.columns = columns;
        std::vector<double> widths = table.fittedWidths(counting.width_, needed);
        widened = widened || widths != table.widths(counting.width_);
        fitted.emplace_back(columns, std::move(widths));
    }
    if (widened) {
        // Other widths wrap texts differently and change row heights, so the page count has to be
        // found again.
        ReportPageFlow refitted(paper, parts, 0, PdfCanvas::Mode::layoutOnly);
        refitted.fitted_ = fitted;
        refitted.canvas_.shareMeasures(counting.canvas_.measures());
        pages = refitted.run().pages;
    } else {
        fitted.clear();
    }
    ReportPageFlow drawing(paper, parts, pages, PdfCanvas::Mode::paint);
    // The painting pass gets the widths of the last layout pass; with others its breaks could
    // disagree with `pages`.
    drawing.fitted_ = std::move(fitted);
    drawing.canvas_.shareMeasures(counting.canvas_.measures());
    return drawing.run();
}

// The heading's table is closed before the body, so the body's first row starts a table of its
// own. The footer call here serves the last page, as nextPage() writes those of the pages before
// it.
RenderedDocument ReportPageFlow::run() {
    if (parts_.firstPageHeading) parts_.firstPageHeading(*this);
    endTable();
    if (parts_.body) parts_.body(*this);
    endTable();
    footer();
    RenderedDocument out;
    out.pages = canvas_.page();
    out.bytes = canvas_.finish();
    out.boxes = canvas_.boxes();
    return out;
}

// Nothing breaks inside a repeated heading, because nextPage() would call that heading again. On a
// fresh page everything counts as fitting, so an item taller than a page is drawn there instead of
// leaving the page with its heading alone.
bool ReportPageFlow::fits(double height) const {
    // Half a thousandth of a point forgives the sums of fractional heights.
    return inHeading_ || freshPage_ || y_ + height <= bottom_ + 0.0005;
}

void ReportPageFlow::footer() {
    if (pageCount_ <= 0) return;  // counting: the count is not known yet
    const QString text = QStringLiteral("Page ") + QString::number(canvas_.page()) +
                         QStringLiteral(" / ") + QString::number(pageCount_);
    canvas_.text(
        QRectF(left_, canvas_.pageHeight() - margin_ - footerHeight_, width_, footerHeight_), text,
        kFooterStyle, Qt::AlignRight | Qt::AlignTop);
}

// The table is closed while the cursor still stands at its last row, and the footer reads the page
// number before the canvas moves on. The page is marked fresh after the heading, whose own content
// does not count as body.
void ReportPageFlow::nextPage() {
    endTable();
    footer();
    canvas_.newPage();
    y_ = top_;
    if (parts_.laterPageHeading) {
        inHeading_ = true;
        parts_.laterPageHeading(*this);
        inHeading_ = false;
        endTable();
    }
    freshPage_ = true;
}

// Does not break the page itself: the cursor may pass the body's end, and the next block or row
// then moves on.
void ReportPageFlow::space(double points) {
    endTable();
    y_ += points;
}

// The height is measured first, but the box comes from block(), which may have gone to a new page
// in between.
double ReportPageFlow::text(const QString& text, const PdfTextStyle& style, Qt::Alignment align) {
    const double h = canvas_.textHeight(text, style, width_);
    block(h,
          [&](PdfCanvas& c, const QRectF& box) { c.text(box, text, style, align | Qt::AlignTop); });
    return h;
}

// Blank parts are left out before joining, so no stray comma appears; with both blank the line is
// empty and letterhead() skips it.
QString ReportLetterhead::contactLine(const QString& mobile, const QString& email) {
    QStringList parts;
    if (!mobile.trimmed().isEmpty()) parts << QStringLiteral("Tel.: +91") + mobile.trimmed();
    if (!email.trimmed().isEmpty()) parts << QStringLiteral("email: ") + email.trimmed();
    return parts.join(QStringLiteral(", "));
}

// Each line is a block of its own, and a blank field takes no height.
void ReportPageFlow::letterhead(const ReportLetterhead& head) {
    text(head.companyName, {.size = head.nameSize, .bold = true, .color = head.nameColor},
         Qt::AlignHCenter);
    if (!head.address.trimmed().isEmpty()) text(head.address, {.size = 8}, Qt::AlignHCenter);
    if (!head.gstin.trimmed().isEmpty())
        text(QStringLiteral("GSTIN : ") + head.gstin, {.size = 8, .bold = true}, Qt::AlignHCenter);
    if (!head.contact.isEmpty()) text(head.contact, {.size = 8}, Qt::AlignHCenter);
    if (!head.msme.trimmed().isEmpty())
        text(QStringLiteral("MSME : ") + head.msme.trimmed(), {.size = 8}, Qt::AlignHCenter);
}

// The right text stays on one line at its measured width plus a point to spare, and the left one
// wraps in what remains after a gap of 8. With 500 points and a right text of 99, they get 100 and
// 392. The taller side sets the height, and both are centred in it.
double ReportPageFlow::textPair(const QString& leftText, const PdfTextStyle& leftStyle,
                                const QString& rightText, const PdfTextStyle& rightStyle) {
    PdfTextStyle rightLine = rightStyle;
    rightLine.singleLine = true;
    const double rightWidth = std::min(width_, canvas_.textWidth(rightText, rightLine) + 1);
    const double leftWidth = std::max(0.0, width_ - rightWidth - 8);
    const double h = std::max(canvas_.textHeight(leftText, leftStyle, leftWidth),
                              canvas_.textHeight(rightText, rightLine, rightWidth));
    block(h, [&](PdfCanvas& c, const QRectF& box) {
        c.text(QRectF(box.left(), box.top(), leftWidth, h), leftText, leftStyle,
               Qt::AlignLeft | Qt::AlignVCenter);
        c.text(QRectF(box.right() - rightWidth, box.top(), rightWidth, h), rightText, rightLine,
               Qt::AlignRight | Qt::AlignVCenter);
    });
    return h;
}

// The box handed to `draw` is made after the possible break, so a callback must draw in it and not
// at a position kept from before. Without a callback the height is simply taken up.
void ReportPageFlow::block(double height,
                           const std::function<void(PdfCanvas&, const QRectF&)>& draw) {
    endTable();
    if (!fits(height)) nextPage();
    if (draw) draw(canvas_, QRectF(left_, y_, width_, height));
    y_ += height;
    if (!inHeading_) freshPage_ = false;
}

// Header cells count as having no note, matching row(), which draws them without one.
double ReportPageFlow::noteHeight(const ReportCell& cell, double width) const {
    if (cell.header || cell.note.isEmpty()) return 0;
    return canvas_.textHeight(cell.note, rpfNoteStyle(),
                              width - cell.inset.left() - cell.inset.right());
}

void ReportPageFlow::drawWithNote(const ReportCell& cell, const QRectF& box) {
    // The text and its note stand together, centred in the row's height.
    const double textHeight = PdfCommon::tableCell(canvas_, box, cell.text, cell.style,
                                                   cell.inset, cell.align, false);
    const double noteH = noteHeight(cell, box.width());
    // A row of 40 with a text of 20 and a note of 8 starts 6 points down; the limit at 0 keeps the
    // text from rising above the row.
    const double top = box.top() + std::max(0.0, (box.height() - textHeight - noteH) / 2);
    PdfCommon::tableCell(canvas_, QRectF(box.left(), top, box.width(), textHeight), cell.text,
                         cell.style, cell.inset, cell.align);
    const Qt::Alignment a = cell.align == CellAlign::right    ? Qt::AlignRight
                            : cell.align == CellAlign::centre ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
    // The note moves up by the text's bottom inset, which leaves that space beneath the note
    // instead of between the two.
    canvas_.text(QRectF(box.left() + cell.inset.left(), top + textHeight - cell.inset.bottom(),
                        box.width() - cell.inset.left() - cell.inset.right(), noteH),
                 cell.note, rpfNoteStyle(), a | Qt::AlignTop);
}

// Widths are found by equal columns, so tables that differ only in rules share them. In the
// counting pass the list is empty and the plain shares apply.
std::vector<double> ReportPageFlow::widthsOf(const ReportTable& table) const {
    for (const auto& [columns, widths] : fitted_)
        if (columns == table.columns) return widths;
    return table.widths(width_);
}

// Keeps the widest figure of each column over all rows with the same columns. An entry is made at
// the first figure met, so tables without figures never reach the fitting.
void ReportPageFlow::noteFigures(const ReportTable& table, const ReportRow& row) {
    std::vector<double>* needed = nullptr;
    for (auto& [columns, widths] : needed_)
        if (columns == table.columns) needed = &widths;
    for (size_t i = 0; i < table.columns.size() && i < row.cells.size(); ++i) {
        const ReportCell& cell = row.cells[i];
        if (!table.columns[i].figures || cell.header || cell.text.isEmpty()) continue;
        if (!needed) {
            needed_.emplace_back(table.columns, std::vector<double>(table.columns.size(), 0.0));
            // Taken after the insertion, which may move the vector's elements.
            needed = &needed_.back().second;
        }
        // A point to spare: a text measured exactly as wide as its box may still wrap.
        const double w = canvas_.textWidth(cell.text, figureCell(table, i, cell).style) +
                         cell.inset.left() + cell.inset.right() + 1;
        (*needed)[i] = std::max((*needed)[i], w);
    }
}

// Measuring and drawing both pass their cells through here; a figure that wrapped in only one of
// them would get the wrong height.
ReportCell ReportPageFlow::figureCell(const ReportTable& table, size_t column,
                                      const ReportCell& cell) {
    ReportCell out = cell;
    if (column < table.columns.size() && table.columns[column].figures && !cell.header)
        out.style.singleLine = true;
    return out;
}

std::vector<double> ReportPageFlow::cellHeights(const ReportTable& table, const ReportRow& row,
                                                const std::vector<double>& widths) {
    std::vector<double> out;
    double x = left_;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Columns past the row's last cell are measured as blank cells, so a short row still has
        // their height.
        const ReportCell blank;
        const ReportCell cell = figureCell(table, i, i < row.cells.size() ? row.cells[i] : blank);
        const QRectF box(x, y_, widths[i], 0);
        out.push_back(cell.header ? PdfCommon::tableHeaderCell(canvas_, box, cell.text, false)
                                  : PdfCommon::tableCell(canvas_, box, cell.text, cell.style,
                                                         cell.inset, cell.align, false) +
                                        noteHeight(cell, widths[i]));
        x += widths[i];
    }
    return out;
}

// A row without cells has just its minimum height, not that of blank cells.
double ReportPageFlow::rowHeight(const ReportTable& table, const ReportRow& row) {
    double h = row.minHeight;
    if (!row.cells.empty())
        for (const double cell : cellHeights(table, row, widthsOf(table))) h = std::max(h, cell);
    return h;
}

void ReportPageFlow::row(const ReportTable& table, const ReportRow& row) {
    // Comes before the widths are used, but what it records takes effect only in a later pass.
    noteFigures(table, row);
    const std::vector<double> widths = widthsOf(table);
    const double h = rowHeight(table, row);
    if (!open_ || !(*open_ == table)) endTable();
    // nextPage() closes the table, so `first` below becomes true again and the table gets its top
    // rule on the new page.
    if (!fits(h)) nextPage();
    const bool first = !open_;
    if (first) {
        // Keeps a copy, because endTable() needs the rules and columns after the caller's table
        // may be gone.
        open_ = table;
        openTop_ = y_;
    }
    double tableWidth = 0;
    for (const double w : widths) tableWidth += w;
    const QRectF box(left_, y_, tableWidth, h);
    // Filled first, so that texts and rules lie over the shade.
    if (row.shade) canvas_.fill(box, *row.shade);
    if (!row.cells.empty()) {
        double x = left_;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i < row.cells.size()) {
                const ReportCell cell = figureCell(table, i, row.cells[i]);
                const QRectF cellBox(x, y_, widths[i], h);
                if (cell.header)
                    PdfCommon::tableHeaderCell(canvas_, cellBox, cell.text);
                else if (cell.note.isEmpty())
                    PdfCommon::tableCell(canvas_, cellBox, cell.text, cell.style, cell.inset,
                                         cell.align);
                else
                    drawWithNote(cell, cellBox);
            }
            x += widths[i];
        }
    }
    const auto rule = [&](QPointF from, QPointF to) {
        canvas_.line(from, to, table.ruleWidth, table.ruleColor);
    };
    using Rules = ReportTable::Rules;
    // In a grid only the first row draws its top, since each row's bottom rule serves the next
    // one. An outline gets its bottom from endTable(), and betweenRows skips the first row on each
    // page.
    const bool topRule = (first && (table.rules == Rules::grid || table.rules == Rules::outline)) ||
                         (!first && table.rules == Rules::betweenRows) || row.ruleAbove;
    if (topRule) rule(box.topLeft(), box.topRight());
    if (table.rules == Rules::grid) rule(box.bottomLeft(), box.bottomRight());
    if (table.rules == Rules::grid || table.rules == Rules::outline) {
        double x = left_;
        rule({x, box.top()}, {x, box.bottom()});
        for (const double w : widths) {
            x += w;
            rule({x, box.top()}, {x, box.bottom()});
        }
    }
    y_ += h;
    if (!inHeading_) freshPage_ = false;
}

// Harmless when no table is open, so others call it freely. It draws the outline's closing line at
// the cursor, and so must run before the cursor moves.
void ReportPageFlow::endTable() {
    if (!open_) return;
    if (open_->rules == ReportTable::Rules::outline && y_ > openTop_) {
        double tableWidth = 0;
        for (const double w : widthsOf(*open_)) tableWidth += w;
        canvas_.line({left_, y_}, {left_ + tableWidth, y_}, open_->ruleWidth, open_->ruleColor);
    }
    open_.reset();
}

}  // namespace orvanta
