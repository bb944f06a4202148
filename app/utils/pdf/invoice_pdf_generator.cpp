/*
 * Passes each bill record to one process-wide sink, or drops it when none is set. A std::exception
 * from the sink is logged and stops here, so the caller carries on.
 */
#include "invoice_pdf_generator.h"

#include <QtCore/QDebug>

#include <exception>

namespace orvanta {

namespace {
// Built on first use, so setSink() works even during static initialisation.
InvoicePdfGenerator::Sink& sink() {
    static InvoicePdfGenerator::Sink current;
    return current;
}
}  // namespace

void InvoicePdfGenerator::generateAndPrint(const InvoicePrintRecord& record) {
    if (!sink()) return;
    try {
        sink()(record);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error printing invoice: ") +
                                  QString::fromUtf8(e.what());
    }
}

void InvoicePdfGenerator::setSink(Sink sink_) {
    sink() = std::move(sink_);
}

}  // namespace orvanta
