#pragma once
// The small layout layer every printed document draws through: a PDF being written page by
// page, measured and drawn in points (1/72 inch) from the page's top-left corner, in Noto Sans
// (with its Devanagari and Gurmukhi faces, embedded, so Indian names print). Every text, rule
// and box drawn is kept as a laid-out box, so tests can read the layout without parsing the PDF.
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QTransform>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QPdfWriter;

namespace orvanta {

struct LaidOutBox {
    enum class Kind { text, rule, frame, image, qr, filler };
    Kind kind = Kind::text;
    int page = 1;  // from 1
    QRectF rect;   // points
    QString text;  // texts only
    double pointSize = 0;
    bool bold = false;
};

// A finished document: its bytes, what was laid out where, and its number of pages.
struct RenderedDocument {
    QByteArray bytes;
    std::vector<LaidOutBox> boxes;
    int pages = 1;
};

struct PdfTextStyle {
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool singleLine = false;  // never wrapped: what does not fit runs past the box
};

class PdfCanvas {
  public:
    // `layoutOnly` measures and keeps the laid-out boxes but draws nothing: a pass that only
    // finds where the pages break, at a fraction of the cost of writing them.
    enum class Mode { paint, layoutOnly };
    // Starts a document of one (empty) page of `pageSize`, portrait.
    // RAISES DataError outside a graphical application (no fonts there).
    explicit PdfCanvas(const QPageSize& pageSize, const QString& title = QString(),
                       Mode mode = Mode::paint);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    double pageWidth() const { return width_; }
    double pageHeight() const { return height_; }
    int page() const { return page_; }
    void newPage();

    static QFont font(const PdfTextStyle& style);
    // Height of `text` set in `style` within `width` (wrapped at word boundaries; a text with a
    // word wider than `width` anywhere, so that all of it shows).
    double textHeight(const QString& text, const PdfTextStyle& style, double width) const;
    double textWidth(const QString& text, const PdfTextStyle& style) const;
    // Draws `text` into `box` (wrapped as textHeight measures it; `align` horizontal and
    // vertical) and returns its height.
    double text(const QRectF& box, const QString& text, const PdfTextStyle& style,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    void line(QPointF from, QPointF to, double width, const QColor& color);
    void frame(const QRectF& box, double width, const QColor& color, double radius = 0);
    // With a radius, the corners are rounded (half the side: a circle).
    void fill(const QRectF& box, const QColor& color, double radius = 0);
    // The whole image, scaled to fit and centred in `box`; `shape` (when given) is the
    // proportion to fit by, for an image already reduced from a picture of that size.
    void image(const QRectF& box, const QImage& image, const QSizeF& shape = QSizeF());
    // A QR code of `payload` (error correction L) filling `box`; false when it cannot be made.
    bool qrCode(const QRectF& box, const QByteArray& payload);
    // Records an empty stretch of the layout (no drawing), named for tests.
    void filler(const QRectF& box, const QString& role);
    // The image stretched over exactly `box` (whatever the block's clip leaves of it).
    void imageInto(const QRectF& box, const QImage& image);

    // Until endBlock(), coordinates are those of a block that `toPage` maps onto the page (in
    // points), and drawing is cut off outside `clip` (block coordinates). The laid-out boxes
    // are kept in page coordinates. Blocks do not nest.
    void beginBlock(const QTransform& toPage, const QRectF& clip);
    void endBlock();

    // Ends the document and answers its bytes (none when laying out only); nothing may be
    // drawn after it.
    QByteArray finish();
    const std::vector<LaidOutBox>& boxes() const { return boxes_; }

    // Texts measured so far, by text, style and width: a document measures most texts before
    // it draws them, and a layout-only pass hands its measures to the pass that draws (every
    // canvas measures alike, whatever its paper).
    struct Measure {
        QString text;
        int style = 0;
        double width = 0;
        bool operator==(const Measure&) const = default;
    };
    struct MeasureHash {
        size_t operator()(const Measure& m) const;
    };
    using Measures = std::unordered_map<Measure, double, MeasureHash>;
    const std::shared_ptr<Measures>& measures() const { return measures_; }
    void shareMeasures(std::shared_ptr<Measures> measures) { measures_ = std::move(measures); }

  private:
    QRectF toDevice(const QRectF& r) const;
    // Whether `text` wrapped in `width` holds a word wider than that and so breaks anywhere.
    bool _breaksAnywhere(const QString& text, const PdfTextStyle& style, double width) const;
    // The font and its metrics of a style, made once per document.
    const std::pair<QFont, QFontMetricsF>& styled(const PdfTextStyle& style) const;
    void keep(LaidOutBox::Kind kind, const QRectF& r, const QString& text = {},
              const PdfTextStyle* style = nullptr);

    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;  // none when laying out only
    double scale_ = 1;                   // device units per point
    double width_ = 0;
    double height_ = 0;
    int page_ = 1;
    std::vector<LaidOutBox> boxes_;
    QTransform block_;  // block -> page, identity outside a block
    mutable std::map<int, std::pair<QFont, QFontMetricsF>> fonts_;
    std::shared_ptr<Measures> measures_ = std::make_shared<Measures>();
};

}  // namespace orvanta
