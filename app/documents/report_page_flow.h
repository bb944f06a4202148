#pragma once
// The page flow of the report documents (ledger, trial balance, profit and loss, balance
// sheet, bank reconciliation, outstanding statements, schedules): a heading on the first page,
// optionally another heading at the top of every later page, then the body, which moves on to
// a new page whenever the next block or table row would cross the page's end, so that no row
// is ever split. Every page ends with "Page n / N" (7 points, grey, at the right); the count
// comes from a first pass that only lays the report out, whose text measures the drawing pass
// reuses. Text is set in Noto Sans with its Devanagari and Gurmukhi faces, embedded.
#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPageSize>

#include <functional>
#include <optional>
#include <vector>

#include "documents/pdf_canvas.h"
#include "documents/pdf_common.h"

namespace orvanta {

struct ReportPaper {
    QPageSize pageSize = QPageSize(QPageSize::A4);
    bool landscape = false;  // the page turned: its longer side across
    double margin = 24;      // points, on every side; the footer stands inside it
    QString title;           // the document's title
};

// A column of a table: `fixed` points wide when above 0, otherwise its `share` of the width
// the fixed columns leave.
struct ReportColumn {
    double share = 1;
    double fixed = 0;
    // A column of figures: its cells never wrap, and it is at least as wide as its widest cell
    // anywhere in the report (column titles aside), so that a crore amount prints whole.
    bool figures = false;
    // A column of names that gives the figures' columns the width they need (and wraps); when
    // no column of a table gives way, every column that holds no figures does.
    bool givesWay = false;
    bool operator==(const ReportColumn&) const = default;
};

struct ReportTable {
    enum class Rules {
        grid,         // every cell bordered
        betweenRows,  // a rule between two rows of the same page, no vertical rules
        outline,      // a border round the table on each page and a rule between columns
        none,         // only the rules the rows ask for above them
    };
    std::vector<ReportColumn> columns;
    Rules rules = Rules::grid;
    double ruleWidth = 0.5;
    QColor ruleColor = PdfCommon::kAccent;

    // The columns' widths across `width` points, in order, by their shares.
    std::vector<double> widths(double width) const;
    // Those widths with each figures column widened to `needed` (points, by column; missing or
    // smaller ones change nothing), the width taken from the columns that give way in
    // proportion to their widths, none left below a third of its own.
    std::vector<double> fittedWidths(double width, const std::vector<double>& needed) const;
    bool operator==(const ReportTable&) const = default;
};

struct ReportCell {
    QString text;
    CellAlign align = CellAlign::left;
    PdfTextStyle style = {};  // 9 points, regular, black
    QMarginsF inset = QMarginsF(5, 5, 5, 5);
    bool header = false;  // a column title: PdfCommon::tableHeaderCell, style and inset unused
    // A small line under the text, inside the same inset (6.5 points, grey); none when empty.
    QString note = {};
};

struct ReportRow {
    std::vector<ReportCell> cells;  // one per column; missing ones are empty, extra ones unused
    std::optional<QColor> shade;    // the row's background
    bool ruleAbove = false;         // a rule across the table above the row, whatever the rules
    double minHeight = 0;           // a spacer row has no cells and this height
};

// The company's letterhead at the top of a report's first page, centred: its name, then its
// address, "GSTIN : " and number (bold), contact line and "MSME : " and number, each in 8
// points and left out when blank.
struct ReportLetterhead {
    QString companyName;
    QString address;
    QString gstin;
    QString contact = {};  // as contactLine() writes it
    QString msme = {};
    double nameSize = 16;
    QColor nameColor = Qt::black;

    // "Tel.: +91<mobile>, email: <email>" of what is given (trimmed), "" when neither is.
    static QString contactLine(const QString& mobile, const QString& email);
    // The letterhead of a report's input that gives the company's contact and MSME number too
    // (its companyName, address, gstin, mobile, email and msme), the name in `nameColor`.
    template <class Input>
    static ReportLetterhead withContact(const Input& in, const QColor& nameColor) {
        return {.companyName = in.companyName,
                .address = in.address,
                .gstin = in.gstin,
                .contact = contactLine(in.mobile, in.email),
                .msme = in.msme,
                .nameColor = nameColor};
    }
};

class ReportPageFlow {
  public:
    using Part = std::function<void(ReportPageFlow&)>;
    struct Parts {
        Part firstPageHeading;  // at the top of page 1
        Part laterPageHeading;  // at the top of every later page; none: later pages begin with
                                // the body. It never breaks a page itself.
        Part body;
    };

    // Lays the report out without drawing to count its pages, then draws it. Each part runs
    // once per pass and must draw the same both times. RAISES DataError outside a graphical
    // application, and what the parts raise.
    static RenderedDocument render(const ReportPaper& paper, const Parts& parts);

    // The canvas, for a part that measures or draws inside a block().
    PdfCanvas& canvas() { return canvas_; }
    double left() const { return left_; }
    double width() const { return width_; }
    double y() const { return y_; }
    int page() const { return canvas_.page(); }
    // Where the body ends on every page: above the footer.
    double bottom() const { return bottom_; }

    // Empty space below what was laid out last; it ends the table in progress.
    void space(double points);
    // A paragraph across the width, wrapped; answers its height.
    double text(const QString& text, const PdfTextStyle& style,
                Qt::Alignment align = Qt::AlignLeft);
    // The letterhead's lines, one paragraph each.
    void letterhead(const ReportLetterhead& head);
    // One line with `leftText` at the left and `rightText` at the right; answers its height.
    double textPair(const QString& leftText, const PdfTextStyle& leftStyle,
                    const QString& rightText, const PdfTextStyle& rightStyle);
    // `height` points across the width, drawn by `draw` into that box (page coordinates); on a
    // new page first when it does not fit on this one. It ends the table in progress.
    void block(double height, const std::function<void(PdfCanvas&, const QRectF&)>& draw);
    // One table row, whole on this page or, when it does not fit, on the next. Rows of the
    // same table that follow one another form one table on each page.
    void row(const ReportTable& table, const ReportRow& row);
    // The height a row takes.
    double rowHeight(const ReportTable& table, const ReportRow& row);
    // Ends the table in progress (its outline is closed); the next row starts a new table.
    void endTable();

  private:
    ReportPageFlow(const ReportPaper& paper, const Parts& parts, int pageCount,
                   PdfCanvas::Mode mode);
    RenderedDocument run();
    // True when `height` more points fit above bottom(), or when nothing but the heading
    // stands on this page yet (a block taller than a page is drawn rather than moved on
    // forever), and always inside the later pages' heading.
    bool fits(double height) const;
    void nextPage();
    void footer();
    std::vector<double> cellHeights(const ReportTable& table, const ReportRow& row,
                                    const std::vector<double>& widths);
    // The columns' widths of `table` in this report: fitted to its figures once they are known.
    std::vector<double> widthsOf(const ReportTable& table) const;
    // Keeps the width the figures cells of `row` need, per column of `table`.
    void noteFigures(const ReportTable& table, const ReportRow& row);
    // A figures cell as it is set: on one line.
    static ReportCell figureCell(const ReportTable& table, size_t column, const ReportCell& cell);
    double noteHeight(const ReportCell& cell, double width) const;
    void drawWithNote(const ReportCell& cell, const QRectF& box);

    const Parts& parts_;
    const int pageCount_;  // 0 while counting
    PdfCanvas canvas_;
    double margin_ = 0;
    double left_ = 0, width_ = 0, top_ = 0, bottom_ = 0, footerHeight_ = 0;
    double y_ = 0;
    bool freshPage_ = true;  // nothing placed on this page but its later-page heading
    bool inHeading_ = false;
    // The table whose rows are being laid out on this page, and the top of its first row.
    std::optional<ReportTable> open_;
    double openTop_ = 0;
    // By the columns of each table of the report: the widest figures cell per column so far,
    // and the widths the drawing uses (empty: the shares' widths).
    using ColumnWidths = std::vector<std::pair<std::vector<ReportColumn>, std::vector<double>>>;
    ColumnWidths needed_;
    ColumnWidths fitted_;
};

}  // namespace orvanta
