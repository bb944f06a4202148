#include "pdf_page_printer.h"

#include <QtCore/QTemporaryFile>
#include <QtGui/QImage>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfDocumentRenderOptions>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace orvanta::plugins {

namespace {

// A page is rendered in bands of at most this many pixels, so that a page at a fine printer
// resolution never needs a whole-page image in memory.
constexpr qint64 kBandPixels = 4 * 1024 * 1024;

// The printer's resolution, from those its driver supports: the finest up to 600 dpi (finer
// adds only job size for printed documents), else the coarsest it has; 300 dpi when it names none.
int printResolution(const QPrinter& printer) {
    // QPrinter itself reports only its engine's resolution; the printer's come from its driver.
    const QList<int> supported = QPrinterInfo(printer).supportedResolutions();
    int best = 0;
    for (int dpi : supported)
        if (dpi <= 600 && dpi > best) best = dpi;
    if (best == 0 && !supported.isEmpty())
        best = *std::min_element(supported.begin(), supported.end());
    return best > 0 ? best : 300;
}

}  // namespace

PdfPagePrinter::PdfPagePrinter() = default;
PdfPagePrinter::~PdfPagePrinter() = default;

bool PdfPagePrinter::load(const QByteArray& pdf) {
    // Loading from a file is synchronous and reports its error.
    file_ = std::make_unique<QTemporaryFile>();
    if (!file_->open() || file_->write(pdf) != pdf.size() || !file_->flush()) {
        error_ = QStringLiteral("The document could not be written to a temporary file.");
        return false;
    }
    document_ = std::make_unique<QPdfDocument>();
    if (document_->load(file_->fileName()) != QPdfDocument::Error::None ||
        document_->pageCount() < 1) {
        error_ = QStringLiteral("The document is not a readable PDF.");
        return false;
    }
    return true;
}

int PdfPagePrinter::pageCount() const {
    return document_ ? document_->pageCount() : 0;
}

bool PdfPagePrinter::print(QPrinter& printer, bool usePageSizes) {
    printer.setFullPage(true);
    // A page layout holds its paper upright and turns it for landscape; a custom size is kept
    // as given, so a wide one must be handed over upright too, or the sheet comes out turned
    // (95 x 203 mm for a 203 x 95 mm page, its right part lost).
    auto fitSheet = [&](int page) {
        const QSizeF points = document_->pagePointSize(page);
        const bool wide = points.width() > points.height();
        const QSizeF upright = wide ? points.transposed() : points;
        const QPageSize paper(upright, QPageSize::Point, QString(),
                              QPageSize::FuzzyOrientationMatch);
        printer.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setPageSize(paper);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    };
    if (usePageSizes) fitSheet(0);
    // The print engine's own default is 72 dpi whatever the printer can do.
    printer.setResolution(printResolution(printer));

    QPainter painter;
    if (!painter.begin(&printer)) {
        error_ = QStringLiteral("The printer could not be started.");
        return false;
    }
    const int dpi = printer.resolution();
    for (int page = 0; page < document_->pageCount(); ++page) {
        if (page > 0) {
            if (usePageSizes) fitSheet(page);
            if (!printer.newPage()) {
                error_ = QStringLiteral("The printer did not take the next page.");
                painter.end();
                return false;
            }
        }
        const QSizeF points = document_->pagePointSize(page);
        const QSize pixels(static_cast<int>(std::lround(points.width() * dpi / 72.0)),
                           static_cast<int>(std::lround(points.height() * dpi / 72.0)));
        const int bandRows =
            static_cast<int>(std::max<qint64>(1, kBandPixels / std::max(1, pixels.width())));
        for (int top = 0; top < pixels.height(); top += bandRows) {
            const int rows = std::min(bandRows, pixels.height() - top);
            QPdfDocumentRenderOptions options;
            options.setScaledSize(pixels);
            options.setScaledClipRect(QRect(0, top, pixels.width(), rows));
            const QImage rendered = document_->render(page, QSize(pixels.width(), rows), options);
            // The page's own transparent parts are paper: flatten onto white so the job carries
            // no transparency.
            QImage band(rendered.size(), QImage::Format_RGB32);
            band.fill(Qt::white);
            QPainter(&band).drawImage(0, 0, rendered);
            painter.drawImage(QPoint(0, top), band);
        }
    }
    if (!painter.end()) {
        error_ = QStringLiteral("The printer did not finish the job.");
        return false;
    }
    return true;
}

}  // namespace orvanta::plugins
