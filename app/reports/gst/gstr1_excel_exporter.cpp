/*
 * Turns a loaded GSTR-1 summary into rows of text and hands them, encoded as CSV, to a save
 * function. exportAndSave drives the rest: buildRows, then the encoding, then fileName, then
 * gstSaveFile. Nothing here reads the books, and the caption list, built once on first use, is the
 * only thing kept between calls.
 */
#include "reports/gst/gstr1_excel_exporter.h"

#include "utils/files/csv_writer.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// cgst + sgst + igst of a row, added in paise as the three are shown.
double g1RowTax(const GstSectionRow& row) {
    // Adding in paise keeps binary fractions out of the sum: 0.10 + 0.20 + 0 is 10 + 20 + 0 = 30
    // paise, which gives 0.30.
    return money::fromPaise(money::toPaise(row.cgst) + money::toPaise(row.sgst) +
                            money::toPaise(row.igst));
}

}  // namespace

const QStringList& Gstr1ExcelExporter::captions() {
    static const QStringList names{
        QStringLiteral("Section Name"),        QStringLiteral("No. of Records"),
        QStringLiteral("Total Invoice Amt."),  QStringLiteral("Total Taxable Amt"),
        QStringLiteral("Total Tax Liability"), QStringLiteral("Total CGST Amt."),
        QStringLiteral("Total SGST Amt."),     QStringLiteral("Total IGST Amt.")};
    return names;
}

QString Gstr1ExcelExporter::fileName(const QString& from, const QString& to) {
    // A "/" would read as a folder in a path, so 01/03/2025 becomes 01-03-2025; a date already
    // written with dashes passes unchanged.
    QString f = from;
    QString t = to;
    f.replace(QLatin1Char('/'), QLatin1Char('-'));
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("GSTR1-Summary-") + f + QStringLiteral("-to-") + t +
           QStringLiteral(".csv");
}

std::vector<QStringList> Gstr1ExcelExporter::buildRows(const QString& companyName,
                                                       const QString& from, const QString& gstin,
                                                       const Gstr1SummaryResult& summary,
                                                       const QString& to) {
    std::vector<QStringList> rows;
    rows.push_back({CsvWriter::name(companyName)});
    rows.push_back({QStringLiteral("GSTIN: ") + gstin});
    rows.push_back({QStringLiteral("GSTR-1: ") + from + QStringLiteral(" to ") + to});
    rows.emplace_back();
    rows.push_back(captions());
    for (const GstSectionRow& r : summary.rows) {
        // A CSV cell has no style, so the indent is four leading spaces in the text, and the row's
        // bold flag is not carried over.
        rows.push_back({(r.indented ? QStringLiteral("    ") : QString()) + r.label,
                        QString::number(r.count), CsvWriter::amount(r.invoiceValue),
                        CsvWriter::amount(r.taxableValue), CsvWriter::amount(g1RowTax(r)),
                        CsvWriter::amount(r.cgst), CsvWriter::amount(r.sgst),
                        CsvWriter::amount(r.igst)});
    }
    rows.emplace_back();
    // Three empty cells put totalTax in the fifth column, under its own caption, and the other
    // totals under CGST, SGST and IGST.
    rows.push_back({QStringLiteral("Total Tax Liability"), QString(), QString(), QString(),
                    CsvWriter::amount(summary.totalTax), CsvWriter::amount(summary.totalCgst),
                    CsvWriter::amount(summary.totalSgst), CsvWriter::amount(summary.totalIgst)});
    return rows;
}

QCoro::Task<std::optional<QString>> Gstr1ExcelExporter::exportAndSave(
    QString companyName, QString from, QString gstin, Gstr1SummaryResult summary, QString to,
    GstFileSave save) {
    // The rows are built before the save starts, so an amount that raises leaves the save
    // uncalled.
    QByteArray bytes = CsvWriter::encode(buildRows(companyName, from, gstin, summary, to));
    QString name = fileName(from, to);
    QCoro::Task<std::optional<QString>> saving =
        gstSaveFile(std::move(save), std::move(bytes), std::move(name));
    co_return co_await std::move(saving);
}

}  // namespace orvanta
