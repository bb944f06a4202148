#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Printing of finished PDFs. Methods on its channel:
//   "printers" -> [{"name", "default", "location", "makeAndModel"}] (empty when none is installed)
//   "defaultPrinter" -> the default printer's name, or null
//   "printPdfWithDialog" {"bytes": base64 PDF, "name": job name, "format": {"widthMm", "heightMm"}}
//       opens the system print dialog with that paper suggested; true when printed, false when
//       the user cancelled
//   "printPdfToPrinter" {"printer": name, "bytes": base64 PDF, "name": job name}
//       prints without a dialog; true when the job was handed to the printer
// Pages are printed as they are in the PDF, at the printer's resolution and their true size.
// Errors: "no-printer" (none installed, or no printer of that name), "bad-document" (not a
// readable PDF), "print-failed", "bad-arguments".
void registerPrintPlugin(engine::PluginRegistrar* registrar);
}  // namespace orvanta::plugins
