#pragma once
// The GSTR-9 summary as a comma-separated file (CsvWriter's form): the letterhead lines, the
// 27 rows of the annual return with their taxable value and three taxes, and the tax liability
// under its columns. No widgets.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "reports/gst/gst_file_save.h"
#include "services/tax/returns/gstr9_summary_result.h"

namespace orvanta {

class Gstr9ExcelExporter {
  public:
    // The table's captions, in their order (also the screen's).
    static const QStringList& captions();
    // "GSTR9-Summary-FY" + label + ".csv" (GSTR9-Summary-FY2024-25.csv).
    static QString fileName(const QString& fyLabel);
    // The file's rows; the company name is kept from reading as a formula, the GSTIN is written
    // as stored.
    static std::vector<QStringList> buildRows(const QString& companyName, const QString& fyLabel,
                                              const QString& gstin,
                                              const Gstr9SummaryResult& summary);
    // Writes the file and saves it (through `save`, DocumentSaver::saveBytes when unset): the
    // saved place, or nothing when it was not saved. RAISES DataError for an amount that is not
    // a number.
    static QCoro::Task<std::optional<QString>> exportAndSave(QString companyName, QString fyLabel,
                                                             QString gstin,
                                                             Gstr9SummaryResult summary,
                                                             GstFileSave save = {});
};

}  // namespace orvanta
