#pragma once
// The GSTR-1 summary as a comma-separated file (CsvWriter's form): the letterhead lines, the
// summary table's eight columns with one row per table of the return, and the tax liability
// under its columns. No widgets.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "reports/gst/gst_file_save.h"
#include "services/tax/returns/gstr1_summary_result.h"

namespace orvanta {

class Gstr1ExcelExporter {
  public:
    // The table's captions, in their order (also the screen's).
    static const QStringList& captions();
    // "GSTR1-Summary-" + from + "-to-" + to + ".csv", each "/" of the dates made "-".
    static QString fileName(const QString& from, const QString& to);
    // The file's rows. `from` and `to` as they are to be read (dd-mm-yyyy); the company name is
    // kept from reading as a formula, the GSTIN is written as stored.
    static std::vector<QStringList> buildRows(const QString& companyName, const QString& from,
                                              const QString& gstin,
                                              const Gstr1SummaryResult& summary,
                                              const QString& to);
    // Writes the file and saves it (through `save`, DocumentSaver::saveBytes when unset): the
    // saved place, or nothing when it was not saved. RAISES DataError for an amount that is not
    // a number.
    static QCoro::Task<std::optional<QString>> exportAndSave(QString companyName, QString from,
                                                             QString gstin,
                                                             Gstr1SummaryResult summary,
                                                             QString to, GstFileSave save = {});
};

}  // namespace orvanta
