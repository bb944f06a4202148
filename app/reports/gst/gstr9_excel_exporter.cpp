/*
 * Turns a loaded GSTR-9 summary into five-column rows and hands them, encoded as CSV, to a save
 * function. exportAndSave calls buildRows, encodes the rows, forms the name and awaits
 * gstSaveFile. It works only on the values passed in, so the file matches the summary the caller
 * holds.
 */
#include "reports/gst/gstr9_excel_exporter.h"

#include "utils/files/csv_writer.h"

namespace orvanta {

const QStringList& Gstr9ExcelExporter::captions() {
    static const QStringList names{QStringLiteral("Section Name"), QStringLiteral("Taxable Value"),
                                   QStringLiteral("Central Tax"), QStringLiteral("State/UT Tax"),
                                   QStringLiteral("Integrated Tax")};
    return names;
}

QString Gstr9ExcelExporter::fileName(const QString& fyLabel) {
    // The label goes in unchanged, so it must hold only characters that a file name can take.
    return QStringLiteral("GSTR9-Summary-FY") + fyLabel + QStringLiteral(".csv");
}

std::vector<QStringList> Gstr9ExcelExporter::buildRows(const QString& companyName,
                                                       const QString& fyLabel,
                                                       const QString& gstin,
                                                       const Gstr9SummaryResult& summary) {
    std::vector<QStringList> rows;
    rows.push_back({CsvWriter::name(companyName)});
    rows.push_back({QStringLiteral("GSTIN: ") + gstin});
    rows.push_back({QStringLiteral("GSTR-9 (Annual Return): FY ") + fyLabel});
    rows.emplace_back();
    rows.push_back(captions());
    // Five lines stand above these rows, and a blank line and the total below, so 27 rows make 34
    // in the file.
    for (const GstSectionRow& r : summary.rows)
        rows.push_back({(r.indented ? QStringLiteral("    ") : QString()) + r.label,
                        CsvWriter::amount(r.taxableValue), CsvWriter::amount(r.cgst),
                        CsvWriter::amount(r.sgst), CsvWriter::amount(r.igst)});
    rows.emplace_back();
    // The empty cell under Taxable Value keeps the three totals below their own taxes; the table
    // has no column for their sum.
    rows.push_back({QStringLiteral("Total Tax Liability"), QString(),
                    CsvWriter::amount(summary.totalCgst), CsvWriter::amount(summary.totalSgst),
                    CsvWriter::amount(summary.totalIgst)});
    return rows;
}

QCoro::Task<std::optional<QString>> Gstr9ExcelExporter::exportAndSave(QString companyName,
                                                                      QString fyLabel,
                                                                      QString gstin,
                                                                      Gstr9SummaryResult summary,
                                                                      GstFileSave save) {
    // An amount that raises does so here, before the save function has been handed anything.
    QByteArray bytes = CsvWriter::encode(buildRows(companyName, fyLabel, gstin, summary));
    QString name = fileName(fyLabel);
    QCoro::Task<std::optional<QString>> saving =
        gstSaveFile(std::move(save), std::move(bytes), std::move(name));
    co_return co_await std::move(saving);
}

}  // namespace orvanta
