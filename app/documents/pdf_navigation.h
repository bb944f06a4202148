#pragma once
// What QPdfWriter cannot write into a document, added to its finished bytes: named destinations,
// the outline (bookmarks) over them, link areas that jump to them, the catalogue's page mode and
// the information dictionary. Positions are in points from the page's top-left corner, pages from
// 1, as PdfCanvas lays them out.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>

namespace orvanta {

struct PdfDestination {
    QString name;
    int page = 1;
    double top = 0;  // the view opens with this height at the top of the window
};

struct PdfOutlineEntry {
    QString title;
    QString destination;  // a PdfDestination's name
    int level = 0;        // 0, or 1 under the level-0 entry before it
};

struct PdfLinkArea {
    int page = 1;
    QRectF rect;
    QString destination;
};

struct PdfDocumentInfo {
    QString title;
    QString author;
    QString producer;
    QDateTime created;  // written in UTC
};

struct PdfNavigation {
    QList<PdfDestination> destinations;
    QList<PdfOutlineEntry> outline;
    QList<PdfLinkArea> links;
    PdfDocumentInfo info;
    bool openWithOutline = false;  // the viewer shows the bookmark panel on opening

    // `pdf` with all of the above added. RAISES DataError when the bytes cannot be read as a
    // PDF, when an entry names a page the document lacks or a destination not given, or when
    // an outline entry of level 1 has no level-0 entry before it.
    QByteArray applyTo(const QByteArray& pdf) const;

    // "D:YYYYMMDDHHmmSSZ" of the moment in UTC.
    static QString pdfDate(const QDateTime& at);
    // The PDF library's name and version, for a document's producer.
    static QString libraryName();
};

}  // namespace orvanta
