/*
 * Lists the installed printers and prints PDFs, either straight to a named printer or through the
 * system print dialog. Both ways of printing load the document with documentOf() and leave the
 * drawing to PdfPagePrinter; they differ in where the paper size comes from. Errors found while
 * the call is running are thrown as PluginError. Once the dialog is open the call has returned, so
 * a failed print goes out through the reply instead.
 */
#include "print_plugin.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <memory>

#include "engine_qt.h"
#include "pdf_page_printer.h"
#include "plugin_support.h"

namespace orvanta::plugins {

namespace {

// An absent or null argument gives the fallback, but a value of another type is refused: {"name":
// 5} is an error, not a job called "Document".
QString text(const Json& args, const char* key, const char* fallback = "") {
    const auto it = args.find(key);
    if (it == args.end() || it->is_null()) return QString::fromUtf8(fallback);
    if (!it->is_string()) throw PluginError{"bad-arguments", std::string(key) + " is not text"};
    return QString::fromStdString(it->get<std::string>());
}

std::unique_ptr<PdfPagePrinter> documentOf(const Json& args) {
    // The abort option makes a stray character fail the decoding instead of being skipped. Missing
    // bytes decode to an empty array without an error, so it is load() that refuses them, as
    // "bad-document".
    const auto decoded = QByteArray::fromBase64Encoding(text(args, "bytes").toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw PluginError{"bad-arguments", "bytes is not base64"};
    auto document = std::make_unique<PdfPagePrinter>();
    if (!document->load(*decoded))
        throw PluginError{"bad-document", document->error().toStdString()};
    return document;
}

void requireAnyPrinter() {
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw PluginError{"no-printer", "No printer is installed."};
}

Json listPrinters() {
    Json list = Json::array();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        list.push_back({{"name", info.printerName().toStdString()},
                        {"default", info.isDefault()},
                        {"location", info.location().toStdString()},
                        {"makeAndModel", info.makeAndModel().toStdString()}});
    }
    return list;
}

Json defaultPrinter() {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) return nullptr;
    return name.toStdString();
}

Json directPrint(const Json& args) {
    const QString printerName = text(args, "printer");
    // Checked before the document is decoded, so a wrong printer name is reported even if the
    // bytes are bad too. A missing "printer" becomes an empty name and is refused here.
    if (!QPrinterInfo::availablePrinterNames().contains(printerName))
        throw PluginError{"no-printer",
                          "No printer named \"" + printerName.toStdString() + "\" is installed."};
    auto document = documentOf(args);
    QPrinter printer(QPrinterInfo::printerInfo(printerName), QPrinter::PrinterResolution);
    printer.setDocName(text(args, "name", "Document"));
    // Passing true gives each sheet the size of its PDF page, as no user has chosen paper here.
    if (!document->print(printer, true))
        throw PluginError{"print-failed", document->error().toStdString()};
    return true;
}

// The dialog is modal to the window but does not block: the answer comes when it closes.
void printWithDialog(engine::PluginRegistrar* registrar, const Json& args, engine::ReplyFn reply) {
    // Checked first, so a machine without printers gets an error instead of a dialog.
    requireAnyPrinter();
    std::shared_ptr<PdfPagePrinter> document = documentOf(args);
    // The dialog gets only a bare pointer to the printer. The finished handler shares ownership of
    // printer and document, which keeps both alive after this function returns.
    auto printer = std::make_shared<QPrinter>(QPrinter::PrinterResolution);
    printer->setDocName(text(args, "name", "Document"));
    const Json format = args.value("format", Json::object());
    if (format.is_object() && format.contains("widthMm") && format.contains("heightMm")) {
        const QSizeF mm(format.at("widthMm").get<double>(), format.at("heightMm").get<double>());
        // A zero or negative size is ignored, and the printer keeps its own paper.
        if (mm.width() > 0 && mm.height() > 0) {
            // A sheet wider than high is the upright paper turned.
            const bool across = mm.width() > mm.height();
            // A format of 210 x 100 mm is set as 100 x 210 mm paper in landscape.
            printer->setPageSize(QPageSize(across ? mm.transposed() : mm, QPageSize::Millimeter,
                                           QString(), QPageSize::FuzzyOrientationMatch));
            printer->setPageOrientation(across ? QPageLayout::Landscape : QPageLayout::Portrait);
        }
    }
    auto* dialog = new QPrintDialog(printer.get(), engine::viewWidget(registrar));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // After acceptance the printer carries the paper chosen in the dialog, so print() is told not
    // to take sizes from the pages.
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, document, reply](int result) {
        if (result != QDialog::Accepted) {
            reply(replyOf(false));
        } else if (document->print(*printer, false)) {
            reply(replyOf(true));
        } else {
            reply(engine::ChannelReply::failure("print-failed", document->error().toStdString()));
        }
    });
    dialog->open();
}

}  // namespace

void registerPrintPlugin(engine::PluginRegistrar* registrar) {
    // One channel serves all four methods, and the dialog has to answer later, so the methods that
    // answer at once use the asynchronous form too.
    installAsyncChannel(
        registrar,
        {
            {"printers",
             [](const Json&, engine::ReplyFn reply) { reply(replyOf(listPrinters())); }},
            {"defaultPrinter",
             [](const Json&, engine::ReplyFn reply) { reply(replyOf(defaultPrinter())); }},
            {"printPdfToPrinter",
             [](const Json& args, engine::ReplyFn reply) { reply(replyOf(directPrint(args))); }},
            {"printPdfWithDialog",
             [registrar](const Json& args, engine::ReplyFn reply) {
                 printWithDialog(registrar, args, std::move(reply));
             }},
        });
}

}  // namespace orvanta::plugins
