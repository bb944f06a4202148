#pragma once
// Prints the pages of a finished PDF as they are: each page drawn at its own size from the
// sheet's top-left corner, rendered at the printer's resolution, so that what the document puts
// at a place on the page lands at that place on the paper (a cheque's fields on the cheque).
// The resolution is the finest the printer supports up to 600 dpi.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class QPdfDocument;
class QPrinter;
class QTemporaryFile;

namespace orvanta::plugins {

class PdfPagePrinter {
  public:
    PdfPagePrinter();
    ~PdfPagePrinter();

    // Reads the document. False, with error() set, when the bytes are not a readable PDF.
    bool load(const QByteArray& pdf);
    int pageCount() const;

    // Prints every page on `printer`. With `usePageSizes` each sheet takes the size of its page
    // (straight printing); without, the printer's chosen paper stays (after a print dialog).
    // False, with error() set, when printing fails.
    // REQUIRES: load() succeeded.
    bool print(QPrinter& printer, bool usePageSizes);

    const QString& error() const { return error_; }

  private:
    std::unique_ptr<QTemporaryFile> file_;
    std::unique_ptr<QPdfDocument> document_;
    QString error_;
};

}  // namespace orvanta::plugins
