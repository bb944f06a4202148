/*
 * Takes the bytes of a finished PDF, adds navigation and document information through qpdf's
 * object model, and returns new bytes; the input stays as it was. The pages are read first,
 * because destinations and links need a page's object and height. Destinations come next, since
 * outline entries and links are checked against them by name. All additions hang from the
 * catalogue, the pages or the trailer before the writer runs. A standard exception on the way
 * leaves as a DataError, so the caller gets either a whole document or an error.
 */
#include "documents/pdf_navigation.h"

#include <QtCore/QTimeZone>

// This file uses none of qpdf's old PointerHolder, only std::shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "utils/data_error.h"

namespace orvanta {
namespace {

using Handle = QPDFObjectHandle;

// Destination names are stored and looked up through this one conversion, so both sides compare as
// the same UTF-8 bytes.
std::string outlineUtf8(const QString& text) {
    return text.toStdString();
}

// At most two decimals, with trailing zeros dropped: 700.50 is written as 700.5.
Handle real(double v) {
    return Handle::newReal(v, 2, true);
}

// The handle refers to the page inside the open document, so a change made through a copy of it
// reaches the page itself.
struct Page {
    Handle object;
    double height = 0;
};

// Turns the 1-based page number into an index: with three pages, 1 to 3 pass, while 0 and 4 throw.
const Page& pageOf(const std::vector<Page>& pages, int number) {
    if (number < 1 || number > int(pages.size()))
        throw DataError(QStringLiteral("The document has no page %1").arg(number));
    return pages[size_t(number - 1)];
}

}  // namespace

// The fixed Z is true only because of the conversion to UTC before formatting: 18:30:00 at +05:30
// ends in 130000Z.
QString PdfNavigation::pdfDate(const QDateTime& at) {
    return QStringLiteral("D:") + at.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral("Z");
}

QString PdfNavigation::libraryName() {
    return QStringLiteral("qpdf ") + QString::fromStdString(QPDF::QPDFVersion());
}

QByteArray PdfNavigation::applyTo(const QByteArray& pdf) const {
    try {
        QPDF doc;
        // Has to come before the parse, which is where qpdf would print warnings about damage it
        // can work around.
        doc.setSuppressWarnings(true);
        // qpdf reads objects from this memory on demand and does not copy it, so `pdf` must
        // outlive `doc`.
        doc.processMemoryFile("document.pdf", pdf.constData(), size_t(pdf.size()));
        std::vector<Page> pages;
        for (QPDFPageObjectHelper& p : QPDFPageDocumentHelper(doc).getAllPages()) {
            const auto box = p.getMediaBox().getArrayAsRectangle();
            pages.push_back({p.getObjectHandle(), box.ury - box.lly});
        }
        Handle root = doc.getRoot();

        // Named destinations: a name tree of one node, its keys in byte order.
        std::map<std::string, Handle> destinations;
        // A name given twice keeps the later destination, as the map entry is overwritten.
        for (const PdfDestination& d : this->destinations) {
            const Page& page = pageOf(pages, d.page);
            // PDF heights run upwards from the bottom, hence the subtraction: top 100 on a page
            // 842 high becomes 742. The null zoom leaves the viewer's own zoom unchanged.
            destinations[outlineUtf8(d.name)] =
                Handle::newArray({page.object, Handle::newName("/XYZ"), real(0),
                                  real(page.height - d.top), Handle::newNull()});
        }
        if (!destinations.empty()) {
            Handle names = Handle::newArray();
            // Keys and values alternate in one flat array. Viewers search it by order, which the
            // map's sorted iteration supplies.
            for (const auto& [name, dest] : destinations) {
                names.appendItem(Handle::newString(name));
                names.appendItem(dest);
            }
            Handle tree = Handle::newDictionary();
            tree.replaceKey("/Names", names);
            Handle nameDict = Handle::newDictionary();
            nameDict.replaceKey("/Dests", doc.makeIndirectObject(tree));
            root.replaceKey("/Names", nameDict);
        }
        // Gives the string for a /Dest entry, and throws rather than let a bookmark or link point
        // nowhere. It reads the finished map, so it can only be used after the loop above.
        auto known = [&](const QString& name) {
            if (!destinations.count(outlineUtf8(name)))
                throw DataError(QStringLiteral("No destination named ") + name);
            return Handle::newString(outlineUtf8(name));
        };

        // The outline: level-0 entries under the root, level-1 entries under the one before.
        struct Item {
            Handle object;
            std::vector<Handle> kids;
        };
        std::vector<Item> top;
        for (const PdfOutlineEntry& e : outline) {
            Handle item = Handle::newDictionary();
            // Shown text goes through the Unicode form, which picks a PDF text encoding;
            // destination names stay raw bytes so that they match the name tree's keys.
            item.replaceKey("/Title", Handle::newUnicodeString(outlineUtf8(e.title)));
            item.replaceKey("/Dest", known(e.destination));
            // Entries refer to each other in circles (parent to child and back), which only
            // indirect objects can do, so the handle is replaced before it is stored.
            item = doc.makeIndirectObject(item);
            // Levels 0, 1, 1, 0 give two top entries, the first with two kids. Whatever is not 0
            // goes under the latest top entry.
            if (e.level == 0) {
                top.push_back({item, {}});
            } else {
                if (top.empty())
                    throw DataError(QStringLiteral("Bookmark without a parent: ") + e.title);
                top.back().kids.push_back(item);
            }
        }
        // Links siblings into a two-way list under `parent`. For A, B, C the parent gets First A
        // and Last C, B points to both neighbours, A has no Prev and C no Next. An empty list
        // leaves the parent without kids' keys.
        auto chain = [](Handle parent, std::vector<Handle>& items) {
            for (size_t i = 0; i < items.size(); ++i) {
                items[i].replaceKey("/Parent", parent);
                if (i > 0) items[i].replaceKey("/Prev", items[i - 1]);
                if (i + 1 < items.size()) items[i].replaceKey("/Next", items[i + 1]);
            }
            if (!items.empty()) {
                parent.replaceKey("/First", items.front());
                parent.replaceKey("/Last", items.back());
            }
        };
        if (!top.empty()) {
            Handle outlines = Handle::newDictionary();
            outlines.replaceKey("/Type", Handle::newName("/Outlines"));
            outlines = doc.makeIndirectObject(outlines);
            std::vector<Handle> level0;
            size_t shown = 0;
            for (Item& item : top) {
                chain(item.object, item.kids);
                // Open: the viewer shows the kids under their entry.
                if (!item.kids.empty())
                    item.object.replaceKey("/Count", Handle::newInteger(qint64(item.kids.size())));
                level0.push_back(item.object);
                // The outline root counts the visible entries of both levels: two entries with 2
                // and 0 kids give 3 + 1 = 4.
                shown += 1 + item.kids.size();
            }
            chain(outlines, level0);
            outlines.replaceKey("/Count", Handle::newInteger(qint64(shown)));
            root.replaceKey("/Outlines", outlines);
        }
        if (openWithOutline) root.replaceKey("/PageMode", Handle::newName("/UseOutlines"));

        // Link areas: one annotation each, on the page's own list.
        for (const PdfLinkArea& link : links) {
            const Page& page = pageOf(pages, link.page);
            Handle annot = Handle::newDictionary();
            annot.replaceKey("/Type", Handle::newName("/Annot"));
            annot.replaceKey("/Subtype", Handle::newName("/Link"));
            // Flipped like the destinations, so the area's bottom edge becomes the lower y: top
            // 100 and bottom 120 on a page 842 high give 722 and 742.
            annot.replaceKey(
                "/Rect",
                Handle::newArray({real(link.rect.left()), real(page.height - link.rect.bottom()),
                                  real(link.rect.right()), real(page.height - link.rect.top())}));
            // Without this key a viewer draws a border one point wide; the last zero is the line
            // width.
            annot.replaceKey("/Border",
                             Handle::newArray({Handle::newInteger(0), Handle::newInteger(0),
                                               Handle::newInteger(0)}));
            annot.replaceKey("/Dest", known(link.destination));
            Handle page_object = page.object;
            Handle annots = page_object.getKey("/Annots");
            // Annotations already on the page are kept and added to; a list is made only where
            // there is none.
            if (!annots.isArray()) {
                annots = Handle::newArray();
                page_object.replaceKey("/Annots", annots);
            }
            annots.appendItem(doc.makeIndirectObject(annot));
        }

        Handle infoDict = Handle::newDictionary();
        infoDict.replaceKey("/Author", Handle::newUnicodeString(outlineUtf8(info.author)));
        infoDict.replaceKey("/Title", Handle::newUnicodeString(outlineUtf8(info.title)));
        infoDict.replaceKey("/Producer", Handle::newUnicodeString(outlineUtf8(info.producer)));
        infoDict.replaceKey("/CreationDate", Handle::newString(outlineUtf8(pdfDate(info.created))));
        // The whole information dictionary is exchanged, so entries of the old one are not carried
        // over.
        doc.getTrailer().replaceKey("/Info", doc.makeIndirectObject(infoDict));

        QPDFWriter writer(doc);
        writer.setOutputMemory();
        // The file's ID is then derived from its content instead of the time, so equal input gives
        // equal bytes. It must be set before write().
        writer.setDeterministicID(true);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        // Copies the bytes, since the buffer ends with `out`.
        return QByteArray(reinterpret_cast<const char*>(out->getBuffer()),
                          qsizetype(out->getSize()));
    } catch (const DataError&) {
        // Stands before the general branch so that the messages raised above reach the caller
        // without its prefix.
        throw;
    } catch (const std::exception& e) {
        throw DataError(QStringLiteral("The PDF could not be finished: ") +
                        QString::fromStdString(e.what()));
    }
}

}  // namespace orvanta
