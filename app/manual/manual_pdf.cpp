/*
 * Lays out the user manual as an A4 PDF and adds its outline, jump targets and links. The layout
 * runs twice, because the contents list and the "Page x of y" footers are drawn before the numbers
 * they show are known: the first run records where titles land and its drawing is dropped, the
 * second prints those numbers. This works as long as both runs break pages at the same places, so
 * no block's height may depend on the known numbers. Within a run the cursor y_ moves down the
 * page: a block is measured, ensure() makes room for it, then it is drawn and y_ advances.
 * Navigation positions are gathered while drawing and merged into the finished bytes at the end.
 */
#include "manual_pdf.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

#include <algorithm>
#include <vector>

#include "language/app_strings.h"
#include "services/config/deployment_settings.h"
#include "utils/clock.h"
#include "documents/pdf_canvas.h"
#include "documents/pdf_navigation.h"

namespace orvanta {
namespace {

const QColor kDark(0x0D, 0x2A, 0x6B);
const QColor kAccent(0x1E, 0x6B, 0xE6);
const QColor kLight(0xE3, 0xED, 0xFD);
const QColor kBorder(0xB9, 0xCB, 0xEA);
const QColor kBody(0x1F, 0x29, 0x37);
const QColor kGrey(0x5B, 0x64, 0x72);

constexpr double kSide = 46;       // content pages' left and right margins
constexpr double kTopBottom = 44;  // and top and bottom
// The printed heading, the lookup key for the page number and the source of the anchor are one and
// the same string, so the heading and its contents line have to share these constants.
const QString kGuide = QStringLiteral("How to read this manual");
const QString kAllKeys = QStringLiteral("All Shortcut Keys");
const QString kSupport = QStringLiteral("Support");

PdfTextStyle style(double size, bool bold, const QColor& color) {
    PdfTextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = color;
    return s;
}

// A stretch of text in one style. ManualLayout::runs() keeps pointers to `style` while it works,
// so the vector of runs must stay unchanged during that call.
struct Run {
    QString text;
    PdfTextStyle style;
};

// A text with its [key] pieces in bold accent type, the rest in `plain`.
std::vector<Run> marked(const QString& text, const PdfTextStyle& plain) {
    std::vector<Run> runs;
    // Starts from a copy of `plain`, so a key keeps the size of the text around it and differs in
    // weight and colour alone.
    PdfTextStyle key = plain;
    key.bold = true;
    key.color = kAccent;
    for (const ManualSpan& span : ManualContent::spans(text))
        runs.push_back({span.text, span.isKey ? key : plain});
    return runs;
}

// One pass over the manual. Page marks fill `found`; the contents print the numbers of `known`.
class ManualLayout {
  public:
    // `known` is copied, but the logo and the maker are kept as references: both objects must
    // outlive the layout. The first pass gets an empty map and 0 pages.
    ManualLayout(const std::map<QString, int>& known, int knownPages,
                 const std::optional<QImage>& logo, const MakerContact& maker)
        : known_(known),
          knownPages_(knownPages),
          logo_(logo),
          maker_(maker),
          canvas_(QPageSize(QPageSize::A4)) {
        width_ = canvas_.pageWidth();
        height_ = canvas_.pageHeight();
        right_ = width_ - kSide;
        const PdfTextStyle head = style(9, true, kDark);
        // "Ag" serves as a sample for the height of one line; measuring it against the full page
        // width keeps it from wrapping.
        lineOf9_ = canvas_.textHeight(QStringLiteral("Ag"), head, width_);
        // Header and footer are set aside here, so body code deals with bodyTop_ and bodyBottom_
        // alone. With a line of 11 points on a page 842 high, the body runs from 44 + 11 + 5 + 0.7
        // + 14 = 74.7 down to 842 - 44 - 11 - 10 = 777.
        bodyTop_ = kTopBottom + lineOf9_ + 5 + 0.7 + 14;
        bodyBottom_ = height_ - kTopBottom - lineOf9_ - 10;
    }

    // Meant for one call per object, since the canvas is finished at the end and the marks add up.
    // The order here is the page order, and contents() lists the titles in the same order.
    QByteArray run() {
        cover();
        // cover() has already opened page 2, but without a header and with the cursor unset;
        // startPage() supplies both.
        startPage();
        contents();
        guide();
        for (const ManualChapter& chapter : ManualContent::chapters()) {
            breakPage();
            band(chapter.title);
            for (const ManualTopic& topic : chapter.topics) topicBlock(topic);
        }
        allKeys();
        support();
        // breakPage() draws the footer of the page it leaves, so the last page, which nothing
        // breaks away from, needs its own call.
        footer();
        // The number of the current page is the page count at this point; it is read before the
        // canvas is finished.
        pages_ = canvas_.page();
        return canvas_.finish();
    }

    // Title to page number, handed to the second pass as its `known`. A title marked twice keeps
    // the later page.
    std::map<QString, int> found;
    PdfNavigation navigation;
    int pages() const { return pages_; }

  private:
    double contentWidth() const { return right_ - kSide; }

    // Call it after ensure(), once the title's page is settled; otherwise the contents could show
    // the page before the break.
    void mark(const QString& title) { found[title] = canvas_.page(); }
    // Records the cursor as the jump target, so it too belongs after ensure() and before y_ moves
    // past the heading. Level 0 is used for chapters and other main sections, level 1 for topics.
    void bookmark(const QString& title, int level) {
        const QString name = ManualPdf::anchor(title);
        navigation.destinations.append({name, canvas_.page(), y_});
        navigation.outline.append({title, name, level});
    }

    // Moves to a new page unless `h` points fit below the cursor.
    void ensure(double h) {
        // The second condition keeps a block taller than a whole page from leaving an empty page
        // behind: at the top of a fresh page it is drawn where it is and runs past the bottom.
        if (y_ + h > bodyBottom_ && y_ > bodyTop_) breakPage();
    }
    // The footer has to come first, because it is drawn on the canvas's current page and prints
    // that page's number.
    void breakPage() {
        footer();
        canvas_.newPage();
        startPage();
    }
    // Draws the running header and puts the cursor at the top of the body. The canvas must already
    // be on the new page.
    void startPage() {
        const PdfTextStyle left = style(9, true, kDark);
        const PdfTextStyle right = style(9, false, kGrey);
        canvas_.text(QRectF(kSide, kTopBottom, contentWidth(), lineOf9_),
                     QStringLiteral("Orvanta for Desktop"), left);
        canvas_.text(QRectF(kSide, kTopBottom, contentWidth(), lineOf9_),
                     ManualContent::coverTitle(), right, Qt::AlignRight | Qt::AlignTop);
        const double rule = kTopBottom + lineOf9_ + 5;
        canvas_.line(QPointF(kSide, rule), QPointF(right_, rule), 0.7, kBorder);
        y_ = bodyTop_;
    }
    void footer() {
        if (canvas_.page() == 1) return;
        // bodyBottom_ + 10 is where the strip set aside in the constructor begins, so the footer
        // ends at the bottom margin. In the first pass the total reads 0, in a drawing that is
        // thrown away.
        canvas_.text(QRectF(kSide, bodyBottom_ + 10, contentWidth(), lineOf9_),
                     QStringLiteral("Page %1 of %2").arg(canvas_.page()).arg(knownPages_),
                     style(9, false, kGrey), Qt::AlignRight | Qt::AlignTop);
    }

    double lineHeight(const PdfTextStyle& s) const {
        return canvas_.textHeight(QStringLiteral("Ag"), s, width_);
    }

    // Runs set word by word within `width` from (x, y), lines `extra` points apart beyond the
    // font's own; answers the height. Pieces of one style on one line are drawn together.
    double runs(double x, double y, double width, const std::vector<Run>& runs, double extra,
                bool draw) {
        struct Piece {
            QString text;
            const PdfTextStyle* style;
            double x;
        };
        // Starts with one empty line, so lines.back() is valid from the first word on.
        std::vector<std::vector<Piece>> lines(1);
        double lineH = 0;
        // The tallest style sets the height for the whole text, which keeps the line spacing even
        // where styles mix.
        for (const Run& r : runs) lineH = std::max(lineH, lineHeight(r.style));
        double cx = 0;
        // A match is a word together with the spaces after it, or spaces that open a run. Together
        // the matches cover the whole text, so no character is lost.
        static const QRegularExpression words(QStringLiteral("\\S+\\s*|\\s+"));
        for (const Run& r : runs) {
            auto it = words.globalMatch(r.text);
            while (it.hasNext()) {
                const QString word = it.next().captured(0);
                // Trailing spaces count towards the advance but not towards the fit. With width
                // 100 and the cursor at 80, a word 20 wide still fits even if its space reaches
                // 103; a word 21 wide goes to the next line.
                const double fit = canvas_.textWidth(word.trimmed(), r.style);
                const double advance = canvas_.textWidth(word, r.style);
                // The test cx > 0 lets a word wider than the whole line stay on a line of its own
                // instead of opening empty lines before it.
                if (cx > 0 && cx + fit > width && !word.trimmed().isEmpty()) {
                    lines.emplace_back();
                    cx = 0;
                }
                // Spaces at the start of a line are dropped, so the text stays flush with the left
                // edge.
                if (cx == 0 && word.trimmed().isEmpty()) continue;
                std::vector<Piece>& line = lines.back();
                // Styles are compared by address, so words join only within one run. Two
                // neighbouring runs with equal styles remain separate pieces, each with its own x.
                if (!line.empty() && line.back().style == &r.style)
                    line.back().text += word;
                else
                    line.push_back({word, &r.style, cx});
                cx += advance;
            }
        }
        const double step = lineH + extra;
        if (draw) {
            for (size_t i = 0; i < lines.size(); ++i)
                for (const Piece& p : lines[i]) {
                    // A piece of bare spaces needs no drawing: its width is already in cx, so the
                    // piece after it stands in the right place.
                    const QString text = p.text.trimmed().isEmpty() ? QString() : p.text;
                    if (text.isEmpty()) continue;
                    canvas_.text(QRectF(x + p.x, y + double(i) * step,
                                        canvas_.textWidth(text, *p.style) + 1, lineH),
                                 text, *p.style);
                }
        }
        // The extra space goes between lines and not after the last: three lines of 12 with 2.5
        // extra give 3 * 14.5 - 2.5 = 41. With no runs the result is 0.
        return double(lines.size()) * step - extra;
    }

    // Draws at the cursor but leaves y_ alone. Callers measure with `draw` false, call ensure(),
    // which may move y_ to a new page, then draw and add the height themselves.
    double paragraph(double x, double width, const QString& text, double size, bool draw) {
        return runs(x, y_, width, marked(text, style(size, false, kBody)), 2.5, draw);
    }

    void cover() {
        canvas_.fill(QRectF(0, 0, width_, height_), kDark);
        const double inset = 56;
        const double w = width_ - 2 * inset;
        const PdfTextStyle title = style(44, true, Qt::white);
        const PdfTextStyle product = style(20, false, Qt::white);
        const PdfTextStyle tagline = style(12, false, kLight);
        const PdfTextStyle edition = style(12, true, Qt::white);
        const PdfTextStyle maker = style(13, true, Qt::white);
        const PdfTextStyle contact = style(11, false, kLight);
        const PdfTextStyle hint = style(10, false, kLight);
        // The sums of `top` and `bottom` repeat the steps of y further down; a changed gap or line
        // must be changed in both places. Each text is counted as a single line, so one that wraps
        // uses up part of the 60 points kept below.
        const double top = (logo_ ? 96.0 : 0.0) + 28 + lineHeight(title) + 8 + 4 + 16 +
                           lineHeight(product) + 6 + lineHeight(tagline) + 22 + lineHeight(edition);
        const double bottom =
            lineHeight(maker) + 4 + 2 * lineHeight(contact) + 14 + lineHeight(hint);
        // The spare height is split 3 to 4 between the space above the title block and the space
        // between the two blocks: 350 spare points give 150 and 200. If nothing is spare, both
        // gaps close to 0.
        const double free = std::max(0.0, height_ - 60 - top - bottom);
        double y = free * 3 / 7;
        if (logo_) {
            const QRectF tile(inset, y, 96, 96);
            canvas_.fill(tile, Qt::white, 14);
            canvas_.image(tile.adjusted(10, 10, -10, -10), *logo_);
            y += 96;
        }
        y += 28;
        y += canvas_.text(QRectF(inset, y, w, 0), ManualContent::coverTitle(), title);
        y += 8;
        canvas_.fill(QRectF(inset, y, 90, 4), kAccent);
        y += 4 + 16;
        y += canvas_.text(QRectF(inset, y, w, 0), QStringLiteral("Orvanta for Desktop"), product);
        y += 6;
        y += canvas_.text(QRectF(inset, y, w, 0),
                          QStringLiteral("Every function with its shortcut key"), tagline);
        y += 22;
        y += canvas_.text(QRectF(inset, y, w, 0), ManualContent::editionLine(), edition);
        y += free * 4 / 7;
        y += canvas_.text(QRectF(inset, y, w, 0), ManualContent::makerLine(maker_), maker);
        y += 4;
        y += canvas_.text(QRectF(inset, y, w, 0), ManualContent::phoneLine(maker_), contact);
        y += canvas_.text(QRectF(inset, y, w, 0), ManualContent::websiteLine(maker_), contact);
        y += 14;
        canvas_.text(QRectF(inset, y, w, 0),
                     QStringLiteral("Open this manual any time: Help > How to Use"), hint);
        // Not breakPage(), which would also draw a footer and a header; run() starts the next page
        // itself.
        canvas_.newPage();
    }

    void contentsLine(const QString& title, const PdfTextStyle& s, double indent) {
        const PdfTextStyle number = style(10.5, false, kGrey);
        // The number's style takes part in the height even when there is no number yet. That keeps
        // the row equally high in both passes, and with it the page breaks of everything that
        // follows.
        const double textH = std::max(lineHeight(s), lineHeight(number));
        const double h = 3 + textH + 3;
        ensure(h);
        const double x = kSide + indent;
        const auto page = known_.find(title);
        const QString num = page == known_.end() ? QString() : QString::number(page->second);
        const double numW = num.isEmpty() ? 0 : canvas_.textWidth(num, number);
        // The 12 points are the two gaps of 6 beside the leader line. A title cut to this limit
        // makes `from` equal to `to`, and the leader is left out.
        const double titleW = std::min(canvas_.textWidth(title, s), right_ - x - numW - 12);
        canvas_.text(QRectF(x, y_ + 3, titleW + 1, textH), title, s);
        if (!num.isEmpty())
            canvas_.text(QRectF(right_ - numW - 1, y_ + 3, numW + 1, textH), num, number,
                         Qt::AlignRight | Qt::AlignTop);
        const double from = x + titleW + 6;
        const double to = right_ - numW - 6;
        if (to > from) canvas_.fill(QRectF(from, y_ + 3 + 7, to - from, 0.6), kBorder);
        // The link covers the full width of the row and names its target by anchor, so it relies
        // on bookmark() being called later with the same title.
        navigation.links.append(
            {canvas_.page(), QRectF(kSide, y_, contentWidth(), h), ManualPdf::anchor(title)});
        y_ += h;
    }

    void contents() {
        y_ += canvas_.text(QRectF(kSide, y_, contentWidth(), 0), QStringLiteral("Contents"),
                           style(18, true, kDark));
        y_ += 6;
        const PdfTextStyle regular = style(10.5, false, kBody);
        const PdfTextStyle chapterStyle = style(11.5, true, kDark);
        // Titles must be spelled exactly as they are passed to mark(), or the line stays without a
        // number.
        contentsLine(kGuide, regular, 0);
        for (const ManualChapter& chapter : ManualContent::chapters()) {
            contentsLine(chapter.title, chapterStyle, 0);
            for (const ManualTopic& topic : chapter.topics) contentsLine(topic.title, regular, 14);
        }
        contentsLine(kAllKeys, style(10.5, true, kBody), 0);
    }

    void guide() {
        y_ += 22;
        const PdfTextStyle heading = style(18, true, kDark);
        // The 40 points beyond the heading keep it from standing alone at the foot of a page,
        // apart from its table.
        ensure(lineHeight(heading) + 40);
        mark(kGuide);
        bookmark(kGuide, 0);
        y_ += canvas_.text(QRectF(kSide, y_, contentWidth(), 0), kGuide, heading);
        y_ += 6;
        keyTable(ManualContent::howToRead(), 170);
    }

    // Makes no room for itself: both callers break the page just before, so the band stands at the
    // top of the body.
    void band(const QString& title) {
        const PdfTextStyle s = style(17, true, Qt::white);
        const double textH = canvas_.textHeight(title, s, contentWidth() - 28);
        const double h = 8 + textH + 8;
        mark(title);
        bookmark(title, 0);
        canvas_.fill(QRectF(kSide, y_, contentWidth(), h), kDark, 6);
        canvas_.text(QRectF(kSide + 14, y_ + 8, contentWidth() - 28, textH), title, s);
        y_ += h;
    }

    void subHeading(const QString& text) {
        const PdfTextStyle s = style(12, true, kDark);
        // Asks for 30 points more than the heading needs, so the start of what follows stays on
        // the same page.
        ensure(lineHeight(s) + 5 + 30);
        y_ += canvas_.text(QRectF(kSide, y_, contentWidth(), 0), text, s);
        y_ += 5;
    }

    // Rows break to the next page one at a time and are not split; the header row is drawn once
    // and not repeated after a break.
    void keyTable(const QList<ManualKeyRow>& rows, double keyWidth) {
        const PdfTextStyle head = style(9.5, true, kDark);
        const PdfTextStyle key = style(9.5, true, kDark);
        const PdfTextStyle what = style(9.5, false, kBody);
        const double whatWidth = contentWidth() - keyWidth;
        auto row = [&](const QString& a, const QString& b, const PdfTextStyle& sa, const PdfTextStyle& sb,
                       double padV, bool header) {
            // Cell texts have 7 points of padding left and right, hence the 14. The same widths
            // must be used for measuring and drawing, or the wrapping would differ from the
            // height.
            const double ha = canvas_.textHeight(a, sa, keyWidth - 14);
            const double hb = canvas_.textHeight(b, sb, whatWidth - 14);
            const double h = std::max(ha, hb) + 2 * padV;
            ensure(h);
            // The rectangles are built after ensure(), since it may have moved y_ to another page.
            const QRectF left(kSide, y_, keyWidth, h);
            const QRectF right(kSide + keyWidth, y_, whatWidth, h);
            if (header) {
                canvas_.fill(left, kLight);
                canvas_.fill(right, kLight);
            }
            // Each cell is centred in the height of the taller one. With texts 11 and 22 high and
            // padV 3 the row is 28 high: the key starts 8.5 below the top edge, the description 3.
            canvas_.text(QRectF(left.x() + 7, y_ + (h - ha) / 2, keyWidth - 14, ha), a, sa);
            canvas_.text(QRectF(right.x() + 7, y_ + (h - hb) / 2, whatWidth - 14, hb), b, sb);
            canvas_.frame(left, 0.6, kBorder);
            canvas_.frame(right, 0.6, kBorder);
            y_ += h;
        };
        row(QStringLiteral("Key"), QStringLiteral("What it does"), head, head, 4, true);
        for (const ManualKeyRow& r : rows) row(r.key, r.description, key, what, 3, false);
    }

    void topicBlock(const ManualTopic& t) {
        // The gap comes before ensure(), so it disappears when the topic moves to a new page.
        y_ += 12;
        const PdfTextStyle titleStyle = style(15, true, kDark);
        const PdfTextStyle chipStyle = style(11, true, kDark);
        double chipW = 0, chipH = 0;
        if (t.shortcut) {
            chipW = canvas_.textWidth(*t.shortcut, chipStyle) + 14;
            chipH = lineHeight(chipStyle) + 6;
        }
        // The title wraps short of the shortcut chip, with 10 points between them; without a chip
        // it has the full width.
        const double titleWidth = contentWidth() - (chipW > 0 ? chipW + 10 : 0);
        const double titleH = canvas_.textHeight(t.title, titleStyle, titleWidth);
        const double lineH = std::max(titleH, chipH);
        // A heading stays with the start of its topic.
        ensure(lineH + 6 + 1.2 + 40);
        mark(t.title);
        bookmark(t.title, 1);
        canvas_.text(QRectF(kSide, y_, titleWidth, titleH), t.title, titleStyle);
        if (t.shortcut) {
            const QRectF chip(right_ - chipW, y_ + (lineH - chipH) / 2, chipW, chipH);
            canvas_.fill(chip, kLight, 4);
            canvas_.frame(chip, 0.7, kAccent, 4);
            canvas_.text(chip.adjusted(7, 3, -7, -3), *t.shortcut, chipStyle,
                         Qt::AlignHCenter | Qt::AlignVCenter);
        }
        y_ += lineH + 6;
        // A line is centred on its coordinate, so half the thickness is added to make the 1.2
        // point rule fill exactly the space the cursor then skips.
        canvas_.line(QPointF(kSide, y_ + 0.6), QPointF(right_, y_ + 0.6), 1.2, kAccent);
        y_ += 1.2;
        if (t.menuPath) {
            y_ += 6;
            const std::vector<Run> menu = {{QStringLiteral("Menu:  "), style(10, true, kGrey)},
                                           {*t.menuPath, style(10, false, kGrey)}};
            const double h = runs(kSide, y_, contentWidth(), menu, 0, false);
            ensure(h);
            y_ += runs(kSide, y_, contentWidth(), menu, 0, true);
        }
        if (!t.intro.isEmpty()) {
            y_ += 8;
            const double h = paragraph(kSide, contentWidth(), t.intro, 10.5, false);
            ensure(h);
            paragraph(kSide, contentWidth(), t.intro, 10.5, true);
            y_ += h;
        }
        y_ += 8;
        const PdfTextStyle numberStyle = style(8.5, true, Qt::white);
        const double stepX = kSide + 16 + 8;
        const double stepWidth = right_ - stepX;
        for (qsizetype i = 0; i < t.steps.size(); ++i) {
            const double textH = paragraph(stepX, stepWidth, t.steps[i], 10.5, false);
            // A step is at least as high as its 16 point circle, so the circles of short steps do
            // not run into each other.
            const double h = std::max(16.0, textH);
            ensure(h);
            const QRectF circle(kSide, y_, 16, 16);
            // A corner radius of half the side turns the square into a disc; the note bullets
            // below do the same with 4 and 2.
            canvas_.fill(circle, kDark, 8);
            canvas_.text(circle, QString::number(i + 1), numberStyle,
                         Qt::AlignHCenter | Qt::AlignVCenter);
            paragraph(stepX, stepWidth, t.steps[i], 10.5, true);
            y_ += h + 4;
        }
        if (!t.keys.isEmpty()) {
            y_ += 8;
            subHeading(QStringLiteral("Keys on this screen"));
            keyTable(t.keys, 120);
        }
        if (!t.notes.isEmpty()) {
            y_ += 9;
            subHeading(QStringLiteral("Good to know"));
            const double noteX = kSide + 4 + 4 + 10;
            for (const QString& note : t.notes) {
                const double h = paragraph(noteX, right_ - noteX, note, 10, false);
                ensure(h);
                canvas_.fill(QRectF(kSide + 4, y_ + 5, 4, 4), kAccent, 2);
                paragraph(noteX, right_ - noteX, note, 10, true);
                y_ += h + 3.5;
            }
        }
    }

    void allKeys() {
        breakPage();
        band(kAllKeys);
        y_ += 10;
        const std::pair<const char*, const QList<HelpKeyRow>*> lists[] = {
            {"dsk_help_general", &HelpKeyLists::general()},
            {"dsk_help_voucher", &HelpKeyLists::voucher()},
            {"rpt_bank_recon_title", &HelpKeyLists::bankRecon()}};
        bool first = true;
        for (const auto& [key, rows] : lists) {
            if (!first) y_ += 14;
            first = false;
            // The string key names the table's title, looked up in English like the rest of the
            // manual.
            subHeading(AppStrings::get(QString::fromLatin1(key), AppLanguage::english));
            keyTable(ManualPdf::helpKeys(*rows), 120);
        }
    }

    void support() {
        y_ += 22;
        const double inner = contentWidth() - 28;
        const PdfTextStyle heading = style(13, true, kDark);
        const PdfTextStyle maker = style(11, true, kBody);
        const PdfTextStyle contact = style(10.5, false, kBody);
        const PdfTextStyle edition = style(10, false, kGrey);
        const QString phone = ManualContent::phoneLine(maker_);
        const QString web = ManualContent::websiteLine(maker_);
        // Mirrors the drawing steps below, gaps included, so the panel can be filled before its
        // text is put on top. Wrapped lines are counted, as the texts are measured at the width
        // they are drawn with.
        const double h = 14 + lineHeight(heading) + 6 +
                         canvas_.textHeight(ManualContent::makerLine(maker_), maker, inner) + 3 +
                         canvas_.textHeight(phone, contact, inner) +
                         canvas_.textHeight(web, contact, inner) + 8 +
                         canvas_.textHeight(ManualContent::editionLine(), edition, inner) + 14;
        ensure(h);
        const QRectF block(kSide, y_, contentWidth(), h);
        canvas_.fill(block, kLight, 6);
        canvas_.frame(block, 0.7, kBorder, 6);
        // There is no mark() here, because the contents have no line for this section; it is
        // reached through the outline.
        bookmark(kSupport, 0);
        const double x = kSide + 14;
        double y = y_ + 14;
        y += canvas_.text(QRectF(x, y, inner, 0), kSupport, heading);
        y += 6;
        y += canvas_.text(QRectF(x, y, inner, 0), ManualContent::makerLine(maker_), maker);
        y += 3;
        y += canvas_.text(QRectF(x, y, inner, 0), phone, contact);
        y += canvas_.text(QRectF(x, y, inner, 0), web, contact);
        y += 8;
        canvas_.text(QRectF(x, y, inner, 0), ManualContent::editionLine(), edition);
        y_ += h;
    }

    const std::map<QString, int> known_;
    int knownPages_ = 0;
    const std::optional<QImage>& logo_;
    const MakerContact& maker_;
    PdfCanvas canvas_;
    double width_ = 0, height_ = 0, right_ = 0;
    double lineOf9_ = 0, bodyTop_ = 0, bodyBottom_ = 0;
    // The cursor: distance from the top of the page to where the next block starts.
    double y_ = 0;
    int pages_ = 0;
};

}  // namespace

// Lower-cases the title and turns each run of other characters into one underscore: "All Shortcut
// Keys" becomes "m_all_shortcut_keys". Titles that differ only in case or punctuation would share
// an anchor, so they must differ in letters a to z or digits.
QString ManualPdf::anchor(const QString& title) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    return QStringLiteral("m_") + title.toLower().replace(others, QStringLiteral("_"));
}

ManualPdfResult ManualPdf::buildNow(const std::optional<QByteArray>& logo,
                                    const MakerContact& maker) {
    std::optional<QImage> image;
    if (logo) {
        QImage decoded;
        // Bytes that cannot be decoded count as no logo: the cover is then laid out without the
        // tile and the build goes on.
        if (decoded.loadFromData(*logo)) image = decoded;
    }
    // First pass: where each title lands, and how many pages there are.
    ManualLayout first({}, 0, image, maker);
    // The returned bytes are ignored; this run serves to fill `found` and the page count.
    first.run();
    ManualLayout second(first.found, first.pages(), image, maker);
    const QByteArray drawn = second.run();

    // Taken from the second pass, so the positions belong to the very drawing they are applied to.
    PdfNavigation navigation = second.navigation;
    navigation.openWithOutline = true;
    navigation.info.title = documentTitle();
    navigation.info.author = maker.name;
    navigation.info.producer = QStringLiteral("Qt ") + QString::fromLatin1(qVersion()) +
                               QStringLiteral(", ") + PdfNavigation::libraryName();
    navigation.info.created = Clock::now();
    return ManualPdfResult{navigation.applyTo(drawn)};
}

// The parameters are taken by value so that they live in the coroutine itself and the caller's
// objects may go away. Nothing is awaited inside, so the whole build runs in one stretch and
// occupies its thread until the PDF is done.
QCoro::Task<ManualPdfResult> ManualPdf::build(std::optional<QByteArray> logo, MakerContact maker) {
    co_return buildNow(logo, maker);
}

// Turns help rows into manual rows in the same order, resolving each string key to its English
// text.
QList<ManualKeyRow> ManualPdf::helpKeys(const QList<HelpKeyRow>& rows) {
    QList<ManualKeyRow> out;
    for (const HelpKeyRow& row : rows)
        out.append({row.keyLabel,
                    HelpKeyLists::oneLine(AppStrings::get(row.stringKey, AppLanguage::english))});
    return out;
}

}  // namespace orvanta
