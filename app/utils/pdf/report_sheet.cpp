/*
 * Collects a report as rows of text and turns such rows into the bytes of an .xlsx workbook. The
 * constructor lays down the company and title block, add() appends typed cells as text and records
 * bold rows by index, and writeXlsx() can turn money-shaped text back into numbers. The workbook
 * passes through a temporary folder that is deleted on return.
 */
#include "utils/pdf/report_sheet.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>

#include "services/data_error.h"
#include "utils/money.h"

namespace orvanta {

ReportSheet::ReportSheet(const QString& companyName, const QString& address, const QString& gstin,
                         const QString& title, const QStringList& headings) {
    add({companyName}, true);
    if (!address.trimmed().isEmpty()) add({address});
    if (!gstin.trimmed().isEmpty()) add({QStringLiteral("GSTIN : ") + gstin});
    add({title}, true);
    for (const QString& h : headings) add({h});
    // An empty row parts the heading block from whatever is added next.
    rows.emplace_back();
}

void ReportSheet::add(const std::vector<SheetValue>& cells, bool bold) {
    // Taken before the push, so the current size is the index this row will get.
    if (bold) boldRows.insert(int(rows.size()));
    QStringList row;
    for (const SheetValue& v : cells) {
        if (const auto* text = std::get_if<QString>(&v)) {
            row << *text;
        } else if (const auto* whole = std::get_if<qint64>(&v)) {
            row << QString::number(*whole);
        } else if (const auto* real = std::get_if<double>(&v)) {
            // NaN must be caught first because fixedText() raises on it; the infinities pass the
            // 1e21 test below and so never reach it either.
            if (std::isnan(*real))
                row << QStringLiteral("NaN");
            else if (std::fabs(*real) >= 1e21)
                row << QString::number(*real, 'g', 17);
            else
                row << money::fixedText(*real, 2);
        } else {
            row << QString();
        }
    }
    rows.push_back(row);
}

QByteArray SheetFile::writeXlsx(const SheetTable& table, const std::set<int>& boldRows,
                                bool numeric) {
    // Matches the plain two-decimal text add() writes for a double: "-1250.50" becomes a number,
    // while "1,250.50" and a whole "12" stay text.
    static const QRegularExpression money(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    QTemporaryDir dir;
    if (!dir.isValid()) throw DataError(QStringLiteral("No temporary folder for the workbook"));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("sheet.xlsx")));
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) throw DataError(QStringLiteral("The workbook could not be made"));
    lxw_worksheet* sheet = workbook_add_worksheet(book, table.name.toUtf8().constData());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int r = 0; r < int(table.rows.size()); ++r) {
        lxw_format* f = boldRows.count(r) ? bold : nullptr;
        const QStringList& row = table.rows[size_t(r)];
        for (int c = 0; c < row.size(); ++c) {
            const QString& cell = row[c];
            if (cell.isEmpty()) continue;
            if (numeric && money.match(cell).hasMatch())
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.toDouble(), f);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(),
                                       f);
        }
    }
    // Closing is what writes the file and frees the book, so it must come before the read below.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw DataError(QStringLiteral("The workbook could not be written"));
    // Declared after the folder, so it is destroyed, and the file closed, before the folder is
    // removed.
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("The workbook could not be read back"));
    return file.readAll();
}

}  // namespace orvanta
