#pragma once
// Spreadsheet files in and out: the worksheets of an XLSX workbook or a CSV file as cell
// texts, and worksheets written as an XLSX workbook. Pure: bytes in, bytes out; nothing is
// written to disk while reading (members are inflated in memory), nothing shown.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <set>
#include <vector>

#include "utils/data_error.h"

namespace orvanta {

// One worksheet: its name ("" for a CSV file's one sheet) and its rows of trimmed cell texts;
// rows may differ in length, a missing cell is "". Read cells hold no control characters but
// tab, line feed and carriage return; `emptiedCells` lists (row, column) of the cells that
// held nothing else, which read as "".
struct SheetTable {
    QString name;
    std::vector<QStringList> rows;
    std::vector<std::pair<int, int>> emptiedCells = {};
};

// A file that is not a workbook or CSV this program can read; message() says why.
class SheetFormatError : public DataError {
  public:
    using DataError::DataError;
};

// Two refusals of SheetFile::read in the words of the string table the reader's caller shows
// ("sheet_too_large", "sheet_utf16"); left out, the error carries the key.
struct SheetRefusals {
    QString tooLarge = QStringLiteral("sheet_too_large");
    QString utf16 = QStringLiteral("sheet_utf16");
};

class SheetFile {
  public:
    // The largest CSV file, and the largest member of a workbook once inflated.
    static constexpr qint64 kLargestFile = 64LL * 1024 * 1024;

    // Four or more bytes opening "PK": the worksheets of the XLSX workbook in workbook order;
    // anything else: the one sheet of a CSV file. RAISES SheetFormatError: notWorkbookText()
    // for a ZIP without xl/workbook.xml, an old or locked workbook (D0 CF 11 E0), a member with
    // a DOCTYPE, nesting past 64 levels, a row past 1,048,576 or a column past XFD;
    // tooLargeText() for a member inflating past its cap or all of them past theirs, or a
    // workbook opening more than two million cells (counting the blanks before a row's cells);
    // refusals.tooLarge for a CSV file past kLargestFile or two million cells; refusals.utf16
    // for a UTF-16 text (a byte-order mark, or NUL bytes); the archive's or the XML parser's
    // own message for a broken file.
    using Refusals = SheetRefusals;
    static std::vector<SheetTable> read(const QByteArray& bytes, const Refusals& refusals = {});

    // The workbook of `sheets` in order (at least one). Rows in `boldRows` (0-based, every
    // sheet) are bold; with `numeric`, a cell of an optional minus, digits, a point and two
    // digits is a number shown with grouping and two decimals, every other cell text.
    // RAISES DataError for a sheet name a workbook cannot hold (empty, over 31 characters, one
    // of []:*?/\, an apostrophe at either end, the same as another in any case) or when the
    // workbook cannot be made.
    static QByteArray writeXlsx(const std::vector<SheetTable>& sheets,
                                const std::set<int>& boldRows = {0}, bool numeric = false);
    static QByteArray writeXlsx(const SheetTable& table, const std::set<int>& boldRows,
                                bool numeric);

    static QString notWorkbookText() { return QStringLiteral("Yeh Excel (.xlsx) file nahi hai"); }
    static QString tooLargeText() {
        return QStringLiteral("Yeh Excel (.xlsx) file bahut badi hai");
    }

    // A number cell's text: whole numbers below 10^15 bare ("45292"), others rounded to six
    // places in their shortest form with a point ("12.5", "1000000000000000.0"), from 10^21
    // with an exponent ("1e+21").
    static QString numberText(double value);

    // Test seams. The inflation caps (defaults 64 MiB a member held whole, 128 MiB in all, a
    // worksheet streamed into its reader taking only the second); nothing gives the defaults
    // back.
    static void setInflateCapsForTests(std::optional<std::pair<qint64, qint64>> caps);
    // Makes the writer's library call number `n` (1-based, counted per workbook) fail; 0: none.
    static void failWriterCallForTests(int n);
    // Reads every worksheet and the shared strings with the full XML reader alone, not the
    // plain reader that takes a workbook's usual XML first.
    static void readXmlInFullForTests(bool full);
};

}  // namespace orvanta
