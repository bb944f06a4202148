/*
 * Draws text, rules, frames, images and QR codes into a PDF held in memory, and records a box for
 * nearly everything it places, so a layout can be examined without reading the PDF. Callers work
 * in points from the top left corner of the page; values are scaled to device units only on the
 * way to the painter. In layout-only mode there is no painter, yet measuring, page counting and
 * box recording go on as usual. Text heights are cached along with the way the text was broken, so
 * drawing wraps as measuring did. finish() comes last and hands over the bytes.
 */
#include "documents/pdf_canvas.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPdfWriter>

#include <qrencode.h>

#include <vector>

#include "utils/data_error.h"

namespace orvanta {
namespace {
constexpr int kResolution = 1200;  // device units per inch

// Wrapped text breaks at word boundaries; a text with a word wider than its box (a long bill
// number, a reference without spaces) breaks anywhere instead, so that none of it is cut off.
int textFlags(Qt::Alignment align, bool singleLine = false, bool breakAnywhere = false) {
    if (singleLine) return int(align) | Qt::TextSingleLine;
    return int(align) | (breakAnywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap);
}

// The outline of the dark modules of a QR code (module (x, y) dark when dark[y * n + x]), as
// closed loops over the module corners: each loop has the dark side on its right, so holes run
// the other way round and a winding fill paints exactly the dark modules, without seams
// between neighbouring modules. Straight runs are one edge each.
std::vector<std::vector<QPoint>> darkOutline(const std::vector<bool>& dark, int n) {
    // Anything outside the grid counts as light, so modules on the border get an outer edge too.
    const auto isDark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < n && y < n && dark[size_t(y) * n + x];
    };
    // One bit per direction, because a corner where two dark modules touch diagonally has two ways
    // out.
    enum : unsigned char { right = 1, down = 2, left = 4, up = 8 };
    const int side = n + 1;
    // Edges leaving each corner, by direction.
    std::vector<unsigned char> out(size_t(side) * side, 0);
    const auto at = [&](int x, int y) -> unsigned char& { return out[size_t(y) * side + x]; };
    // An edge is laid only where dark meets light, clockwise round the module. A lone module at
    // (0, 0) gives right at (0, 0), down at (1, 0), left at (1, 1) and up at (0, 1); a side shared
    // by two dark modules gives nothing.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!isDark(x, y)) continue;
            if (!isDark(x, y - 1)) at(x, y) |= right;
            if (!isDark(x + 1, y)) at(x + 1, y) |= down;
            if (!isDark(x, y + 1)) at(x + 1, y + 1) |= left;
            if (!isDark(x - 1, y)) at(x, y + 1) |= up;
        }
    std::vector<std::vector<QPoint>> loops;
    for (int sy = 0; sy < side; ++sy)
        for (int sx = 0; sx < side; ++sx) {
            // A corner can begin more than one loop, so it is visited until no way out is left.
            while (at(sx, sy)) {
                std::vector<QPoint> loop;
                int x = sx, y = sy;
                unsigned char dir = 0;
                do {
                    unsigned char& here = at(x, y);
                    // Straight on where the run goes on; else the first way out.
                    const unsigned char next = (here & dir) ? dir : (here & -here);
                    if (!next) break;  // cannot happen: every corner has as many ways in as out
                    // Only turns are stored. For two dark modules side by side the loop is (0, 0),
                    // (2, 0), (2, 1), (0, 1); the corner (1, 0) is passed over.
                    if (next != dir) loop.emplace_back(x, y);
                    // Each edge is used up as it is walked, which is what brings both outer loops
                    // to an end.
                    here &= ~next;
                    dir = next;
                    x += dir == right ? 1 : dir == left ? -1 : 0;
                    y += dir == down ? 1 : dir == up ? -1 : 0;
                } while (x != sx || y != sy);
                loops.push_back(std::move(loop));
            }
        }
    return loops;
}
}  // namespace

PdfCanvas::PdfCanvas(const QPageSize& pageSize, const QString& title, Mode mode)
    : buffer_(&bytes_), writer_(nullptr) {
    // Fonts exist only in a graphical application; elsewhere Qt would abort the process.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw DataError(QStringLiteral("Documents can be drawn only in the graphical application"));
    // The buffer is open and the writer has its resolution, page size and margins before the
    // painter is made, because the painter starts the first page with them.
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(kResolution);
    writer_->setPageSize(pageSize);
    // Without margins the painter's origin is the corner of the page, so the callers' coordinates
    // are page coordinates.
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer_->setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
    writer_->setCreator(QStringLiteral("Orvanta"));
    if (!title.isEmpty()) writer_->setTitle(title);
    // 1200 / 72 gives about 16.67 device units per point.
    scale_ = kResolution / 72.0;
    // Qt writes whole-point page boxes (A4 595 x 842): lay out on the same.
    const QSizeF points = pageSize.rectPoints().size();
    width_ = points.width();
    height_ = points.height();
    // The writer is kept in this mode too, since the font metrics are taken from it.
    if (mode == Mode::layoutOnly) return;
    painter_ = std::make_unique<QPainter>(writer_.get());
    painter_->setRenderHint(QPainter::Antialiasing);
}

// Covers a canvas dropped before finish(), for example by an exception during layout: the painter
// has to end while its writer and buffer still exist, and this body runs before the members are
// destroyed.
PdfCanvas::~PdfCanvas() {
    if (painter_ && painter_->isActive()) painter_->end();
}

// Without a painter the page is only counted, so the boxes still carry the right page number.
void PdfCanvas::newPage() {
    if (painter_) writer_->newPage();
    ++page_;
}

QFont PdfCanvas::font(const PdfTextStyle& style) {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Devanagari"),
                   QStringLiteral("Noto Sans Gurmukhi"), QStringLiteral("Nirmala UI")});
    f.setPointSizeF(style.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setKerning(true);
    // Outlines go into the PDF as they are: hinting them for a 1200 dpi device only costs time.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QRectF PdfCanvas::toDevice(const QRectF& r) const {
    return QRectF(r.x() * scale_, r.y() * scale_, r.width() * scale_, r.height() * scale_);
}

// Stores the rectangle in page coordinates: block_ is the identity outside a block, and inside one
// it carries the turn and shift. After a quarter turn the recorded width and height are swapped.
void PdfCanvas::keep(LaidOutBox::Kind kind, const QRectF& r, const QString& text,
                     const PdfTextStyle* style) {
    LaidOutBox box;
    box.kind = kind;
    box.page = page_;
    box.rect = block_.mapRect(r);
    box.text = text;
    if (style) {
        box.pointSize = style->size;
        box.bold = style->bold;
    }
    boxes_.push_back(std::move(box));
}

// Caches font and metrics per style. The key holds the size in tenths of a point above three flag
// bits: bold 9.5 pt gives 95 * 8 + 4 = 764. Sizes that differ by less than a tenth can share an
// entry, and the colour is left out because it belongs to the pen. The metrics are made for the
// writer, so they measure in device units.
const std::pair<QFont, QFontMetricsF>& PdfCanvas::styled(const PdfTextStyle& style) const {
    const int key = int(style.size * 10) * 8 + (style.bold ? 4 : 0) + (style.italic ? 2 : 0) +
                    (style.underline ? 1 : 0);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        const QFont f = font(style);
        it =
            fonts_.emplace(key, std::pair<QFont, QFontMetricsF>(f, QFontMetricsF(f, writer_.get())))
                .first;
    }
    return it->second;
}

size_t PdfCanvas::MeasureHash::operator()(const Measure& m) const {
    return qHashMulti(0, m.text, m.style, m.width);
}

namespace {
// These bits lie far above what measureStyle yields for ordinary sizes, so one cache can hold
// heights, widths and break decisions without their keys meeting.
constexpr int kOneLine = 1 << 30;   // a width on one line, not a height
constexpr int kAnywhere = 1 << 29;  // whether the text breaks anywhere in that width (1 or 0)
// Four flag bits under the size in tenths: plain 9 pt gives 1440, bold 9 pt 1448. A new style
// field that changes the measure needs a bit here, or two styles would share one cached height.
int measureStyle(const PdfTextStyle& style) {
    return int(style.size * 10) * 16 + (style.bold ? 8 : 0) + (style.italic ? 4 : 0) +
           (style.underline ? 2 : 0) + (style.singleLine ? 1 : 0);
}
}  // namespace

// Gives the height in points of the text wrapped to the width. It tries word wrap first and
// measures again with breaks anywhere if a word sticks out, then caches both the height and that
// decision.
double PdfCanvas::textHeight(const QString& text, const PdfTextStyle& style, double width) const {
    const QFontMetricsF& metrics = styled(style).second;
    // An empty text is as high as one line, so an empty cell still takes up its row.
    if (text.isEmpty()) return metrics.height() / scale_;
    Measure key{text, measureStyle(style), width};
    if (const auto it = measures_->find(key); it != measures_->end()) return it->second;
    // The box is practically endless downwards, so only the width limits the text.
    const QRectF box(0, 0, width * scale_, 1e9);
    QRectF r = metrics.boundingRect(
        box, textFlags(Qt::AlignLeft | Qt::AlignTop, style.singleLine), text);
    // Half a device unit, about 0.03 pt, is allowed for rounding before a word counts as too wide.
    const bool anywhere = !style.singleLine && r.width() > box.width() + 0.5;
    if (anywhere)
        r = metrics.boundingRect(box, textFlags(Qt::AlignLeft | Qt::AlignTop, false, true), text);
    measures_->emplace(Measure{text, measureStyle(style) | kAnywhere, width}, anywhere ? 1 : 0);
    return measures_->emplace(std::move(key), r.height() / scale_).first->second;
}

// Reads the decision textHeight cached. The call to it is made for that side effect, its result
// unused; empty and single-line texts return earlier because they never break.
bool PdfCanvas::_breaksAnywhere(const QString& text, const PdfTextStyle& style,
                                double width) const {
    if (style.singleLine || text.isEmpty()) return false;
    textHeight(text, style, width);
    const auto it = measures_->find(Measure{text, measureStyle(style) | kAnywhere, width});
    return it != measures_->end() && it->second > 0;
}

// Width on one line, without wrapping. The key has width 0, and the extra bit keeps it apart from
// a height measured at width 0.
double PdfCanvas::textWidth(const QString& text, const PdfTextStyle& style) const {
    Measure key{text, measureStyle(style) | kOneLine, 0};
    if (const auto it = measures_->find(key); it != measures_->end()) return it->second;
    const double w = styled(style).second.horizontalAdvance(text) / scale_;
    return measures_->emplace(std::move(key), w).first->second;
}

// A box without height takes the height of the text; a given height is kept, so vertical alignment
// can work within it. The return value is what the text needs, which can differ from the height of
// the box.
double PdfCanvas::text(const QRectF& box, const QString& text, const PdfTextStyle& style,
                       Qt::Alignment align) {
    const double h = textHeight(text, style, box.width());
    QRectF drawn = box;
    if (drawn.height() <= 0) drawn.setHeight(h);
    if (painter_) {
        painter_->setFont(styled(style).first);
        painter_->setPen(style.color);
        painter_->drawText(toDevice(drawn),
                           textFlags(align, style.singleLine,
                                     _breaksAnywhere(text, style, box.width())),
                           text);
    }
    keep(LaidOutBox::Kind::text, drawn, text, &style);
    return h;
}

void PdfCanvas::line(QPointF from, QPointF to, double width, const QColor& color) {
    if (painter_) {
        QPen pen(color);
        pen.setWidthF(width * scale_);
        // Qt's default square cap would lengthen the line by half its width at both ends.
        pen.setCapStyle(Qt::FlatCap);
        painter_->setPen(pen);
        painter_->drawLine(from * scale_, to * scale_);
    }
    // A line drawn leftwards or upwards would give a negative size; normalized() turns it round. A
    // horizontal rule is kept with height 0, its thickness left out.
    keep(LaidOutBox::Kind::rule, QRectF(from, to).normalized());
}

// The stroke is centred on the edge of the box: with a width of 1.2, 0.6 lies outside it.
void PdfCanvas::frame(const QRectF& box, double width, const QColor& color, double radius) {
    if (painter_) {
        QPen pen(color);
        pen.setWidthF(width * scale_);
        painter_->setPen(pen);
        painter_->setBrush(Qt::NoBrush);
        if (radius > 0)
            painter_->drawRoundedRect(toDevice(box), radius * scale_, radius * scale_);
        else
            painter_->drawRect(toDevice(box));
    }
    keep(LaidOutBox::Kind::frame, box);
}

// Records no box, unlike the other drawing methods, so a background does not show up in boxes().
void PdfCanvas::fill(const QRectF& box, const QColor& color, double radius) {
    if (!painter_) return;
    if (radius <= 0) {
        painter_->fillRect(toDevice(box), color);
        return;
    }
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(color);
    painter_->drawRoundedRect(toDevice(box), radius * scale_, radius * scale_);
    // Cleared again so that the colour does not fill a shape drawn later.
    painter_->setBrush(Qt::NoBrush);
}

// Fits the image into the box, centred and in proportion. A shape, when given, sets the proportion
// instead of the pixel size: 200 x 100 in a box of 55 x 55 becomes 55 x 27.5 with 13.75 free above
// and below. The box recorded is this fitted one.
void PdfCanvas::image(const QRectF& box, const QImage& image, const QSizeF& shape) {
    if (image.isNull()) return;
    const QSizeF fitted =
        (shape.isEmpty() ? QSizeF(image.size()) : shape).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.x() + (box.width() - fitted.width()) / 2,
                        box.y() + (box.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    if (painter_) painter_->drawImage(toDevice(target), image);
    keep(LaidOutBox::Kind::image, target);
}

// Returns false, with nothing drawn or recorded, when the library makes no code, as for a payload
// too long for the largest one. Version 0 lets the library choose the size, and the lowest
// correction level leaves the most room for data. The payload is read as a C string, so it ends at
// its first zero byte.
bool PdfCanvas::qrCode(const QRectF& box, const QByteArray& payload) {
    QRcode* code = QRcode_encodeString8bit(payload.constData(), 0, QR_ECLEVEL_L);
    if (!code) return false;
    const int n = code->width;
    std::vector<bool> modules(size_t(n) * n);
    // Only the lowest bit tells dark from light; the others are the library's own marks. The copy
    // allows the code to be freed before drawing starts.
    for (size_t i = 0; i < modules.size(); ++i) modules[i] = code->data[i] & 1;
    QRcode_free(code);
    if (painter_) {
        // The width alone sets the module size, so the box should be square. The modules reach its
        // edges: the light margin a scanner needs has to be left by the caller.
        const double module = box.width() / n;
        QPainterPath dark;
        dark.setFillRule(Qt::WindingFill);
        for (const std::vector<QPoint>& loop : darkOutline(modules, n)) {
            const auto corner = [&](QPoint p) {
                return QPointF((box.x() + p.x() * module) * scale_,
                               (box.y() + p.y() * module) * scale_);
            };
            dark.moveTo(corner(loop.front()));
            for (size_t i = 1; i < loop.size(); ++i) dark.lineTo(corner(loop[i]));
            dark.closeSubpath();
        }
        painter_->setPen(Qt::NoPen);
        painter_->fillPath(dark, Qt::black);
    }
    keep(LaidOutBox::Kind::qr, box, QString::fromUtf8(payload));
    return true;
}

// Draws nothing; it only records that a space was left empty and what for.
void PdfCanvas::filler(const QRectF& box, const QString& role) {
    keep(LaidOutBox::Kind::filler, box, role);
}

// Stretches the image over the whole box, whatever its proportions, unlike image().
void PdfCanvas::imageInto(const QRectF& box, const QImage& image) {
    if (image.isNull()) return;
    if (painter_) painter_->drawImage(toDevice(box), image);
    keep(LaidOutBox::Kind::image, box);
}

// Until endBlock(), drawing and recorded boxes go through toPage. Blocks do not nest: a second
// call replaces block_, and endBlock() resets it to the identity. block_ is set before the painter
// test so that layout-only boxes are mapped as well.
void PdfCanvas::beginBlock(const QTransform& toPage, const QRectF& clip) {
    block_ = toPage;
    if (!painter_) return;
    painter_->save();
    // The painter draws in device units: the same turn, its shift scaled to them.
    painter_->setTransform(QTransform(toPage.m11(), toPage.m12(), toPage.m21(), toPage.m22(),
                                      toPage.dx() * scale_, toPage.dy() * scale_));
    // Set after the transform, so the clip is given in the block's own coordinates.
    painter_->setClipRect(toDevice(clip));
}

void PdfCanvas::endBlock() {
    if (painter_) painter_->restore();
    block_ = QTransform();
}

// Ending the painter writes the closing parts of the PDF, so it must happen before the buffer is
// closed and the bytes are taken. Nothing can be drawn afterwards.
QByteArray PdfCanvas::finish() {
    if (painter_ && painter_->isActive()) painter_->end();
    buffer_.close();
    return bytes_;
}

}  // namespace orvanta
