// Spreadsheet files: CSV and XLSX read to cell texts, refused with a reason when they are not
// what they claim, and workbooks written that read back and open in a spreadsheet program.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <zip.h>

#include <cstring>

#include "fakes/read_back.h"
#include "fakes/soffice.h"
#include "fakes/utf8_text.h"
#include "fakes/zip_bomb.h"
#include "language/app_strings.h"
#include "utils/files/sheet_file.h"

using namespace orvanta;

namespace {

using Members = std::vector<std::pair<QByteArray, QByteArray>>;

// An archive of the members as given (deflated), built in a file and read back.
QByteArray zipOf(const Members& members) {
    // The archive exists on disk only while this directory object lives, so the bytes are read
    // back into memory before the function returns and the directory is removed.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("t.zip")));
    int error = 0;
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, bytes] : members) {
        // libzip is handed this copy with the last argument of zip_source_buffer set to 1 and
        // releases it with free, so it has to come from malloc, not from new. The extra byte keeps
        // the request above zero for an empty member, since malloc(0) may return null.
        auto* copy = static_cast<char*>(malloc(size_t(bytes.size()) + 1));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        // The source only points at the copy; libzip reads it when the archive is closed. That is
        // why the copy is handed over here and not released in the loop.
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), 1);
        EXPECT_GE(zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    // Closing is the step that deflates the members and writes the file. Members land in the order
    // given, which RefusedFilesSayWhy relies on when it works out a byte offset inside the first
    // one.
    EXPECT_EQ(zip_close(z), 0);
    QFile f(QString::fromLocal8Bit(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Puts the XML declaration directly before the body, with nothing between them. The body must not
// bring a declaration of its own, as XML allows one only at the very start.
QByteArray xml(const QByteArray& body) {
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + body;
}

const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// The namespace of the r:id attribute that ties a sheet to its relationship. An id outside this
// namespace does not count: the "NoPrefix" sheet further down has one and is left out of the
// result.
const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook of worksheets given as their sheetData bodies; the relationship ids are rId1...
QByteArray workbookOf(const std::vector<std::pair<const char*, QByteArray>>& sheets,
                      const QByteArray& shared = {}) {
    // One number n, counted from 1, serves as the sheetId, the relationship id and the file name
    // of each worksheet. The three have to agree, or the reader could not get from the sheet's
    // name to its rows. Names and bodies go in unescaped, so callers pass text that is already
    // valid XML.
    QByteArray list, rels;
    Members members;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        list += "<sheet name=\"" + QByteArray(sheets[i].first) + "\" sheetId=\"" + n +
                "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        // Worksheets are added before the workbook parts, so the first sheet is the first member
        // of the archive.
        members.emplace_back(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8(),
                             xml((QByteArray("<worksheet xmlns=\"") + kMain + "\"><sheetData>" +
                                  sheets[i].second + "</sheetData></worksheet>")));
    }
    members.emplace_back(QByteArray("xl/workbook.xml"),
                         xml((QByteArray("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                              "\"><sheets>" + list + "</sheets></workbook>")));
    members.emplace_back(QByteArray("xl/_rels/workbook.xml.rels"),
                         xml(("<Relationships>" + rels + "</Relationships>")));
    // With no shared strings the member is left out altogether, so a book of plain numbers also
    // shows that the reader can do without it.
    if (!shared.isEmpty())
        members.emplace_back(
            QByteArray("xl/sharedStrings.xml"),
            xml((QByteArray("<sst xmlns=\"") + kMain + "\">" + shared + "</sst>")));
    return zipOf(members);
}

// Reads the bytes and hands back the rows of one sheet. Too few sheets is recorded as a failure
// and gives no rows; a refusal is not caught here, so it ends the calling test as an unexpected
// exception.
std::vector<QStringList> rowsOf(const QByteArray& bytes, size_t sheet = 0) {
    const std::vector<SheetTable> tables = SheetFile::read(bytes);
    EXPECT_GT(tables.size(), sheet);
    return tables.size() > sheet ? tables[sheet].rows : std::vector<QStringList>{};
}

// The refusal as the master import shows it: in the string table's words.
QString refusal(const QByteArray& bytes) {
    // The two texts handed to read are the ones to use for a file with too many cells and for
    // UTF-16 text. Only SheetFormatError counts as a refusal; another kind of exception passes
    // through and fails the test.
    try {
        SheetFile::read(bytes, {uiText("sheet_too_large"), uiText("sheet_utf16")});
    } catch (const SheetFormatError& e) {
        return e.message();
    }
    // A marker for a read that raised nothing. Tests compare against it, because a successful read
    // would otherwise look like just another message.
    return QStringLiteral("(read)");
}

// The two overloads let r() mix string literals and QString values in one row; literals are taken
// as UTF-8.
QString q(const char* c) {
    return QString::fromUtf8(c);
}
QString q(const QString& c) {
    return c;
}
// Builds one expected row from its cells. r("") is a row of one empty cell, which is not equal to
// QStringList(), a row with no cells; the tests below depend on that difference.
template <typename... T>
QStringList r(const T&... cells) {
    return QStringList{q(cells)...};
}
using Rows = std::vector<QStringList>;

}  // namespace

// Each case pins a rule. A lone \x92 or \xE9 is not UTF-8, so the file is read as a single-byte
// text and \x92 becomes a curly apostrophe. A quote opens a quoted run even in mid-cell, and an
// unclosed run lasts to the end of the file. CR, LF and CRLF each end a row; a blank line is a row
// of one empty cell, but a line break at the very end adds no row.
TEST(SheetFileCsv, EveryRuleOfTheTextReader) {
    struct Case {
        QByteArray bytes;
        std::vector<QStringList> rows;
    } cases[] = {
        {"\xEF\xBB\xBFName,City\r\nRavi,Pune", {r("Name", "City"), r("Ravi", "Pune")}},
        {"Caf\xE9,Ravi\x92s", {r(s("Café"), s("Ravi’s"))}},
        {"a, b ,\"c,d\"", {r("a", "b", "c,d")}},
        {"\"x\"\"y\"", {r("x\"y")}},
        {"ab\"c,d\"e", {r("abc,de")}},
        {"\"line\nbreak\",2\rnext\r\nlast", {r("line\nbreak", "2"), r("next"), r("last")}},
        {"a\n\nb\n", {r("a"), r(""), r("b")}},
        {"PK,", {r("PK", "")}},  // three bytes opening PK: text
        {"\"open, to the end\nstill", {r("open, to the end\nstill")}},
        // Cells of several bytes each, beside delimiters and within a quoted run.
        {"\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE,\"\xE0\xA4\x95, x\"\n",
         {r(s("राम"), s("क, x"))}},
        {"\"Ravi\x92s\",\"\"\"\xE9\"", {r(s("Ravi’s"), s("\"é"))}},
        // A column repeating the cell above: the same text, quoted or not; more rows than
        // line feeds.
        {"G, x\nG, x,\"q\"\n\"G\", x\rG,x\rG, x,q", {r("G", "x"), r("G", "x", "q"), r("G", "x"),
                                                  r("G", "x"), r("G", "x", "q")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const std::vector<SheetTable> tables = SheetFile::read(c.bytes);
        // An assertion that ends the test, because the next lines index the first table.
        ASSERT_EQ(tables.size(), 1u);
        // A CSV file has no sheet names, so its single table comes back unnamed.
        EXPECT_EQ(tables[0].name, QString());
        EXPECT_EQ(tables[0].rows, c.rows);
    }
}

TEST(SheetFileXlsx, RowsCellsNumbersAndTexts) {
    // Three shared strings, numbered from 0. The first joins its two runs and skips the phonetic
    // reading in rPh, giving "Ravi Traders". In the second _x000D_ stands for a carriage return.
    // In the third _x005F_ is an escaped underscore, so the result is the literal text _x0041_ and
    // must not be decoded a second time into "A".
    const QByteArray shared =
        "<si><r><t>Ravi </t></r><r><rPr><b/></rPr><t>Traders</t></r><rPh><t>ラビ</t></rPh></si>"
        "<si><t>a_x000D_b</t></si><si><t>_x005F_x0041_</t></si>";
    // The rows cover how a cell finds its place and its text. A cell without a reference takes the
    // column after the one before it, so row 3 fills A to E. A lower-case b7 is column B. Index 9
    // points past the three shared strings and gives an empty cell, as does an empty index. The 5
    // under the malformed reference "1G" does not appear in the result.
    const QByteArray book = workbookOf(
        {{"Accounts",
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\"><v>45292</v></c></row>"
          "<row r=\"3\"><c r=\"A3\"><v>12.5</v></c><c><v>0.30000000000000004</v></c>"
          "<c><v>1e15</v></c><c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c></row>"
          "<row r=\"7\"><c r=\"b7\" t=\"s\"><v>1</v></c><c r=\"C7\" t=\"s\"><v>2</v></c>"
          "<c r=\"D7\" t=\"s\"><v>9</v></c><c r=\"E7\" t=\"s\"><v></v></c>"
          "<c r=\"F7\" t=\"d\"><v>2024-04-01</v></c><c r=\"1G\"><v>5</v></c>"
          "<c r=\"G7\" t=\"inlineStr\"><is><t>  in line  </t></is></c>"
          "<c r=\"H7\" t=\"str\"><v>=A1</v></c></row>"},
         {"Items", "<row><c><v>-3</v></c></row>"},
         // A place given twice: the later cell wins, a shared string or not.
         {"Twice",
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"A1\"><v>7</v></c>"
          "<c r=\"B1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>2</v></c></row>"}},
        shared);
    const std::vector<SheetTable> tables = SheetFile::read(book);
    ASSERT_EQ(tables.size(), 3u);
    // In A1 the number 7 replaces shared string 0, and in B1 shared string 2 replaces the number
    // 1, so the rule is tried in both directions.
    EXPECT_EQ(tables[2].rows, (std::vector<QStringList>{r("7", "_x0041_")}));
    EXPECT_EQ(tables[0].name, QStringLiteral("Accounts"));
    EXPECT_EQ(tables[1].name, QStringLiteral("Items"));
    const std::vector<QStringList>& rows = tables[0].rows;
    // The highest row number given is 7, so seven rows come back although only three were written;
    // the gaps become rows with no cells. This keeps an index plus one equal to the row number in
    // the file.
    ASSERT_EQ(rows.size(), 7u);
    // B1 is not in the file, but C1 is, so an empty cell fills the gap and keeps 45292 in the
    // third column.
    EXPECT_EQ(rows[0], (r("Ravi Traders", "", "45292")));
    EXPECT_EQ(rows[1], QStringList());
    EXPECT_EQ(rows[2], (r("12.5", "0.3", "1000000000000000.0", "TRUE", "FALSE")));
    EXPECT_EQ(rows[3], QStringList());
    EXPECT_EQ(rows[6], (r("", "a\rb", "_x0041_", "", "", "2024-04-01", "in line", "=A1")));
    EXPECT_EQ(tables[1].rows, (std::vector<QStringList>{r("-3")}));
}

// A sheet is listed once its relationship gives a target. "NoPrefix" has no id in the
// relationships namespace and "EmptyTarget" has an empty target, so both are dropped. "Missing"
// names a member the archive does not hold, and is kept with no rows. A target that starts with a
// slash counts from the root of the archive, others from xl/.
TEST(SheetFileXlsx, PrefixesTargetsAndSheetsThatCannotBeFound) {
    // Here the elements carry a prefix bound to the spreadsheet namespace instead of using it as
    // the default, so a reader that compares the raw tag name "row" with "x:row" would find no
    // cells.
    const QByteArray sheetXml =
        xml("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>Ravi</x:t></x:is>"
            "</x:c></x:row></x:sheetData></x:worksheet>");
    const QByteArray book = zipOf({
        {"xl/workbook.xml",
         xml("<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<x:sheets><x:sheet name=\"Absolute\" rel:id=\"r1\"/><x:sheet name=\"NoPrefix\" "
             "id=\"r1\"/><x:sheet name=\"EmptyTarget\" rel:id=\"r2\"/><x:sheet name=\"Missing\" "
             "rel:id=\"r3\"/></x:sheets></x:workbook>")},
        {"xl/_rels/workbook.xml.rels",
         xml("<Relationships><Relationship Id=\"r1\" Target=\"/xl/worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"r2\" Target=\"\"/><Relationship Id=\"r3\" "
             "Target=\"worksheets/gone.xml\"/></Relationships>")},
        {"xl/worksheets/sheet1.xml", sheetXml},
    });
    const std::vector<SheetTable> tables = SheetFile::read(book);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, QStringLiteral("Absolute"));
    EXPECT_EQ(tables[0].rows, (std::vector<QStringList>{r("Ravi")}));
    EXPECT_EQ(tables[1].name, QStringLiteral("Missing"));
    EXPECT_TRUE(tables[1].rows.empty());
}

// The limits tried are those of the sheet grid. Row 1,048,577 is one past 2^20. Column XFD is 24 x
// 676 + 6 x 26 + 4 = 16,384, so XFE is the first column outside, and the check after the loop
// shows that XFD itself is still accepted.
TEST(SheetFileXlsx, RefusedFilesSayWhy) {
    const QString notXlsx = SheetFile::notWorkbookText();
    const QByteArray good = workbookOf({{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
    QByteArray flipped =
        workbookOf({{"S", QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>") +
                              QByteArray(400, 'q') + "</t></is></c></row>"}});
    // A byte inside the first member's deflated data (after its 30-byte header and name).
    const qsizetype data = 30 + qsizetype(strlen("xl/worksheets/sheet1.xml")) + 8;
    // The name is 24 bytes long, so the offset is 30 + 24 + 8 = 62. XOR with a value other than
    // zero is certain to change the byte, whatever deflate put there.
    flipped[data] = char(flipped[data] ^ 0x55);
    // A DOCTYPE in a comment whose bytes the reader's first 64 KiB chunk cuts in two.
    const QByteArray sheetOpening =
        xml(QByteArray("<worksheet xmlns=\"") + kMain + "\"><sheetData>") + "<!--";
    // The filler ends 4 bytes before the 65,536 mark, so the first chunk closes with "<!DO" and
    // the second opens with "CTYPE". Turning each "--" into "- " keeps the length, and with it the
    // position, while avoiding the double hyphen that XML forbids inside a comment.
    const QByteArray acrossChunks = workbookOf(
        {{"S", "<!--" + QByteArray(65536 - 4 - sheetOpening.size(), '-').replace("--", "- ") +
                   "<!DOCTYPE -->"}});
    // As many tags are closed as are opened, so the XML is well formed and the only thing to
    // refuse is its depth.
    QByteArray deep;
    for (int i = 0; i < 65; ++i) deep += "<d>";
    for (int i = 0; i < 65; ++i) deep += "</d>";
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;  // empty: any message but the fixed two
    } cases[] = {
        {"PK and junk", QByteArray("PK") + QByteArray(10, '\x07'), {}},
        {"cut in half", good.left(good.size() / 2), {}},
        {"flipped byte", flipped, {}},
        {"no workbook", zipOf({{"xl/other.xml", xml("<a/>")}}), notXlsx},
        {"old workbook", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(100, '\0'), notXlsx},
        {"doctype", zipOf({{"xl/workbook.xml", xml("<!DOCTYPE w [<!ENTITY e \"x\">]><w/>")}}),
         notXlsx},
        {"doctype across two chunks", acrossChunks, notXlsx},
        {"row past the last", workbookOf({{"S", "<row r=\"1048577\"/>"}}), notXlsx},
        {"column past XFD", workbookOf({{"S", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"}}),
         notXlsx},
        {"65 levels", workbookOf({{"S", "<row r=\"1\"><c r=\"A1\"><v>" + deep + "</v></c></row>"}}),
         notXlsx},
        {"broken xml", zipOf({{"xl/workbook.xml", xml("<workbook><sheets></workbook>")}}), {}},
        // The shared strings' fault is told, not that of the sheet read beside them.
        {"broken shared strings", workbookOf({{"S", "<row r=\"1048577\"/>"}}, "<si><t>x</si>"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = refusal(c.bytes);
        // Needed beside the checks below: for a case without a fixed message, the marker of a
        // successful read would pass as "some other text".
        EXPECT_NE(message, QStringLiteral("(read)"));
        if (!c.message.isEmpty())
            EXPECT_EQ(message, c.message);
        else
            EXPECT_TRUE(message != notXlsx && message != SheetFile::tooLargeText() &&
                        !message.isEmpty())
                << message.toStdString();
    }
    // The last cell XFD is still a cell.
    EXPECT_EQ(
        rowsOf(workbookOf({{"S", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>"}}))[0].size(),
        16384);
}

namespace {

// Checks that the fixture was built, so that a failed build is not mistaken for a file the reader
// refused for its size.
QByteArray bombOf(zip_uint64_t size) {
    QByteArray bomb = test::blankWorkbook(size);
    EXPECT_FALSE(bomb.isEmpty());
    return bomb;
}

using test::claimSize;

}  // namespace

TEST(SheetFileXlsx, AMemberInflatingPastItsCapIsRefusedWhateverTheDirectoryClaims) {
    // The first figure caps what one member may inflate to when it is held in memory, here 4 MiB,
    // and the second caps the whole workbook, here 8 MiB. Low caps keep the test quick. They are
    // shared by later reads in the same process, hence the guard that follows.
    SheetFile::setInflateCapsForTests(std::pair<qint64, qint64>{4 << 20, 8 << 20});
    // The default caps come back however the test ends.
    struct DefaultCapsAfter {
        ~DefaultCapsAfter() { SheetFile::setInflateCapsForTests(std::nullopt); }
    } defaultCapsAfter;
    // At 48 MiB inflated the member is past both caps, while the archive itself stays under 1 MiB.
    // The size of the file on disk therefore says nothing about what reading it would cost.
    QByteArray bomb = bombOf(48u << 20);
    EXPECT_LT(bomb.size(), 1 << 20);
    EXPECT_EQ(refusal(bomb), SheetFile::tooLargeText());
    // The archive now states 1,024 bytes for the member. The refusal must stay the same, which
    // holds only if the bytes are counted as they come out and the stated size is not relied on.
    claimSize(bomb, 1024);
    EXPECT_EQ(refusal(bomb), SheetFile::tooLargeText());

    // A worksheet is streamed into its reader, not held: past the cap a member but within the
    // cap in all, it is read to its last cell.
    SheetTable numbers{QStringLiteral("Numbers"), {}};
    for (int i = 0; i < 30000; ++i)
        numbers.rows.push_back({QString::number(i), QString::number(i * 7), QStringLiteral("1.25"),
                                QString::number(100000 + i)});
    const QByteArray book = SheetFile::writeXlsx({numbers});
    // The member comes back as a QString, so it is turned into UTF-8 again to measure bytes, the
    // unit the caps are in.
    const qsizetype inflated =
        test::xlsxMember(book, QStringLiteral("xl/worksheets/sheet1.xml")).toUtf8().size();
    // The window gives the test its meaning: above 5 MiB the worksheet is clearly past the 4 MiB
    // cap for one member, and below 7 MiB it leaves at least 1 MiB of the total for the other
    // members.
    EXPECT_GT(inflated, 5 << 20);
    EXPECT_LT(inflated, 7 << 20);
    const std::vector<QStringList> rows = rowsOf(book);
    ASSERT_EQ(rows.size(), 30000u);
    // The last row has i = 29,999, so its cells are 29,999, 7 x 29,999 = 209,993, the fixed 1.25
    // and 100,000 + 29,999.
    EXPECT_EQ(rows.back(), r("29999", "209993", "1.25", "129999"));
}

// Writes two sheets, looks at the raw XML for what a reader would not show, such as widths and
// styles, and then reads the book back to compare the cells.
TEST(SheetFileWriter, MembersWidthsNumbersAndTheRoundTrip) {
    // The amounts are chosen by their form. "1234.50" and "-0.25" are written as numbers, while
    // "12.500" and "1,234.50" must stay text, or their last zero and their comma would be lost.
    SheetTable a{QStringLiteral("Accounts"),
                 {r("Name", "Opening"),
                  r("Ravi & <Sons> \"Ltd\"", "1234.50", QString(70, u'x')),
                  {},
                  r("-0.25", "12.500", "1,234.50", "12")}};
    // Characters that are awkward in XML. The reader decodes _x0041_ to "A", so "x_x0041_y" comes
    // back unchanged only if the writer escapes it. U+FFFE is not allowed in XML and returns as
    // the replacement character U+FFFD.
    SheetTable b{s("खाते"),
                 {{s("राम ट्रेडर्स"), s("😀"), QStringLiteral("a\u0001b"), QStringLiteral("x_x0041_y"),
                   QString(QChar(0xFFFE))}}};
    const QByteArray book = SheetFile::writeXlsx({a, b}, {0}, true);
    const QString sheet1 = test::xlsxMember(book, s("xl/worksheets/sheet1.xml"));
    // 19 characters and 2; the library adds its own padding to every width.
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<col min=\"1\" max=\"1\" width=\"21.7109375\"")))
        << sheet1.toStdString();
    EXPECT_EQ(sheet1.count(QStringLiteral("<col min")), 4);  // the longest row
    // The 70 letters of the third column would ask for 72, so 60 is the greatest width given,
    // before the library's padding of 0.7109375.
    EXPECT_TRUE(sheet1.contains(QStringLiteral("width=\"60.7109375\""))) << sheet1.toStdString();
    // The second and fourth columns hold at most 7 and 2 characters and would ask for 9 and 4;
    // they are raised to 12, the least width.
    EXPECT_TRUE(sheet1.contains(QStringLiteral("width=\"12.7109375\""))) << sheet1.toStdString();
    // If the empty row were skipped, the row after it would move up by one when read back.
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<row r=\"3\""))) << "the empty row is written";
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<v>1234.5</v>"))) << sheet1.toStdString();
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<v>-0.25</v>"))) << sheet1.toStdString();
    const QString styles = test::xlsxMember(book, s("xl/styles.xml"));
    // Built-in format 4 shows two decimals with thousands separators and serves the amounts;
    // format 49 is the text format, which keeps a spreadsheet program from turning a code such as
    // 12.500 into a number.
    EXPECT_TRUE(styles.contains(QStringLiteral("numFmtId=\"4\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("numFmtId=\"49\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("Calibri")));

    const std::vector<SheetTable> back = SheetFile::read(book);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, QStringLiteral("Accounts"));
    EXPECT_EQ(back[1].name, s("खाते"));
    // The amount was stored as a number, so its trailing zero is gone and the reader gives the
    // shortest form, 1234.5.
    EXPECT_EQ(back[0].rows[1], (r("Ravi & <Sons> \"Ltd\"", "1234.5", QString(70, u'x'))));
    EXPECT_EQ(back[0].rows[2], QStringList());
    EXPECT_EQ(back[0].rows[3], (r("-0.25", "12.500", "1,234.50", "12")));
    // The control character is written, and dropped again on reading.
    EXPECT_EQ(back[1].rows[0], (QStringList{s("राम ट्रेडर्स"), s("😀"), QStringLiteral("ab"),
                                            QStringLiteral("x_x0041_y"), QString(QChar(0xFFFD))}));

    // Without numbers every cell is text.
    EXPECT_EQ(SheetFile::read(SheetFile::writeXlsx({a}))[0].rows[1][1], QStringLiteral("1234.50"));
}

TEST(SheetFileWriter, NamesAWorkbookCannotHoldAndFailingCallsRaise) {
    // Reports whether writing raised a DataError. Other kinds of exception are not caught, so a
    // failure of the wrong type still fails the test.
    const auto attempt = [](std::vector<SheetTable> sheets) {
        try {
            SheetFile::writeXlsx(sheets);
        } catch (const DataError&) {
            return true;
        }
        return false;
    };
    // The names break the rules for sheet names in turn: empty, a bracket, 32 characters where 31
    // are allowed, an apostrophe at the start, one at the end, and a slash.
    for (const QString& name :
         {QString(), QStringLiteral("Bad[1]"), QString(32, u'n'), QStringLiteral("'Q1"),
          QStringLiteral("Q1'"), QStringLiteral("a/b")})
        EXPECT_TRUE(attempt({{name, {r("x")}}})) << name.toStdString();
    // Sheet names are compared without regard to case, so these two count as the same name twice.
    EXPECT_TRUE(attempt({{q("Items"), {r("x")}}, {q("ITEMS"), {r("y")}}}));
    EXPECT_FALSE(attempt({{QString(31, u'n'), {r("x")}}}));
    // Makes the numbered call to the writing library fail, from the first to a later one, and
    // expects a DataError each time and not a damaged or empty workbook. The setting is made anew
    // before each attempt.
    for (int call : {1, 3, 9, 12}) {
        SCOPED_TRACE(call);
        SheetFile::failWriterCallForTests(call);
        EXPECT_TRUE(attempt({{q("Report"), {r("a", "b"), r("c")}}}));
    }
    // The setting outlives this test, so it is put back to 0 for the writes of the tests that
    // follow.
    SheetFile::failWriterCallForTests(0);
}

TEST(SheetFileWriter, TheSpreadsheetProgramOpensWhatIsWrittenAndItsFilesReadBack) {
    // The test needs an installed program, so a machine without one skips it and does not report a
    // failure.
    if (!test::haveSoffice()) GTEST_SKIP() << "no spreadsheet program";
    QTemporaryDir dir;
    // Returns the path of the saved file. The QFile is closed and flushed as the lambda returns,
    // so the other program finds the complete contents.
    const auto save = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString report = save(
        QStringLiteral("report.xlsx"),
        SheetFile::writeXlsx({{QStringLiteral("Report"),
                               {r("Name", "Amount"), r("Ravi", "1234.50"), r("Code", "12.500")}}},
                             {0}, true));
    // A flat ODS of two sheets, as a user's own program would have saved it.
    const QString ods =
        save(QStringLiteral("book.fods"), R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Party List">
 <table:table-row><table:table-cell table:number-columns-spanned="3" office:value-type="string"><text:p>Party List</text:p></table:table-cell><table:covered-table-cell table:number-columns-repeated="2"/></table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>Name</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="21"><text:p>21</text:p></table:table-cell><table:table-cell table:formula="of:=[.B2]*2" office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell></table:table-row>
 <table:table-row table:number-rows-repeated="3"><table:table-cell/></table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>  Ravi  </text:p></table:table-cell><table:table-cell office:value-type="date" office:date-value="2024-04-01"><text:p>01/04/24</text:p></table:table-cell><table:table-cell office:value-type="percentage" office:value="0.18"><text:p>18%</text:p></table:table-cell><table:table-cell table:formula="of:=TRUE()" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Ra<text:span>vi</text:span></text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Items"><table:table-row><table:table-cell office:value-type="string"><text:p>Item</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
)FODS");
    QString error;
    // Cells as shown, UTF-8, comma-separated.
    ASSERT_TRUE(test::sofficeConvert(
        {report}, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
        dir.path(), &error))
        << error.toStdString();
    // The converted files are written into the same directory under the old base name with a new
    // suffix, which is how report.csv and book.xlsx are found below.
    ASSERT_TRUE(test::sofficeConvert({ods}, QStringLiteral("xlsx"), dir.path(), &error))
        << error.toStdString();
    QFile csv(dir.filePath(QStringLiteral("report.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    // The comma was not in the cell given to the writer. It shows that the program saw a number
    // with the thousands format; the quotes are there because the text now holds the separator.
    EXPECT_TRUE(text.contains(QStringLiteral("\"1,234.50\""))) << text.toStdString();
    // The last zero survives, so the program took this cell as text.
    EXPECT_TRUE(text.contains(QStringLiteral("12.500"))) << text.toStdString();

    QFile xlsx(dir.filePath(QStringLiteral("book.xlsx")));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    const std::vector<SheetTable> tables = SheetFile::read(xlsx.readAll());
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, QStringLiteral("Party List"));
    EXPECT_EQ(tables[1].name, QStringLiteral("Items"));
    const std::vector<QStringList>& rows = tables[0].rows;
    // At least six, not exactly six, since the program may write further blank rows after the
    // data.
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0].value(0), QStringLiteral("Party List"));
    // value() gives an empty string past the end of the list, so this holds whether the cells
    // covered by the merge are written as blanks or left out.
    EXPECT_EQ(rows[0].value(1), QString());
    // The 42 is the stored result of the formula B2 x 2; the formula itself is not part of the
    // text.
    EXPECT_EQ(rows[1], (r("Name", "21", "42")));
    // Joining the cells accepts both a row with none and a row of blanks.
    for (int r = 2; r < 5; ++r) EXPECT_TRUE(rows[size_t(r)].join(QString()).isEmpty()) << r;
    // The date comes as its day number, 45383 for 1 April 2024, and the percentage as the plain
    // value 0.18. The spaces around the first name are trimmed, and the name split by a span is
    // joined again.
    EXPECT_EQ(rows[5], (r("Ravi", "45383", "0.18", "TRUE", "Ravi")));
}

// 10,001 rows of 14 cells make 140,014 cells, well inside the cap of two million, so size alone
// must not get this book refused.
TEST(SheetFileXlsx, TenThousandRowsReadToTheLastCell) {
    SheetTable big{QStringLiteral("Accounts"), {}};
    for (int r = 0; r <= 10000; ++r) {
        QStringList row;
        for (int c = 0; c < 14; ++c) row << QStringLiteral("r%1c%2").arg(r).arg(c);
        big.rows.push_back(row);
    }
    const std::vector<SheetTable> back = SheetFile::read(SheetFile::writeXlsx({big}));
    ASSERT_EQ(back[0].rows.size(), 10001u);
    EXPECT_EQ(back[0].rows.back().value(13), QStringLiteral("r10000c13"));
}

// The reader takes a member 64 KiB at a time: texts, multi-byte characters and numbers cut by
// a chunk's end read whole, in the shared strings and in the worksheet.
TEST(SheetFileXlsx, CellsCutByTheReadersChunksReadWhole) {
    QString longText;
    // Every seventh character takes one byte in UTF-8 and the others three, about 271,000 bytes in
    // all. The text therefore spans more than four chunks, and their ends fall at varying points
    // of the seven-character pattern.
    for (int i = 0; i < 100000; ++i) longText += i % 7 ? QChar(0x0915 + i % 30) : QChar(u'a');
    QByteArray rows, shared = "<si><t>" + longText.toUtf8() + "</t></si><si><t>Debtors</t></si>";
    Rows expected;
    for (int n = 1; n <= 6000; ++n) {
        const QByteArray at = QByteArray::number(n);
        const QByteArray amount = QByteArray::number(100000 + n) + ".25";
        // Odd rows point at shared string 1, "Debtors", and even rows at string 0, the long text,
        // matching the choice made for the expected rows. Row 3000 also carries the long text
        // inline, so it is cut within the worksheet as well.
        rows += "<row r=\"" + at + "\"><c r=\"A" + at + "\"><v>" + amount + "</v></c><c r=\"B" +
                at + "\" t=\"s\"><v>" + QByteArray::number(n % 2) + "</v></c>";
        if (n == 3000)
            rows += "<c r=\"C" + at + "\" t=\"inlineStr\"><is><t>" + longText.toUtf8() +
                    "</t></is></c>";
        rows += "</row>";
        expected.push_back(r(QString::fromLatin1(amount), n % 2 ? q("Debtors") : longText));
        if (n == 3000) expected.back() << longText;
    }
    // Makes sure the rows cover more than five chunks; with a shorter body the test would pass
    // without trying a cut.
    ASSERT_GT(rows.size(), 5 * 65536);
    const Rows read = rowsOf(workbookOf({{"S", rows}}, shared));
    ASSERT_EQ(read.size(), expected.size());
    // Stops at the first row that differs, so one fault does not print thousands of long texts.
    for (size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], expected[i]) << "row " << i + 1;
}

// At most six decimals are kept and trailing zeros dropped, so 1/3 gives 0.333333 and
// 0.30000000000000004 gives 0.3. Whole numbers such as 45292 have no decimal point, but 1e15 is
// written with ".0" and 1e21 in exponent form. A tiny negative value rounds to 0.0 without its
// minus sign.
TEST(SheetFileNumbers, NumberCellTexts) {
    const std::pair<double, const char*> cases[] = {{45292, "45292"},
                                                    {-3, "-3"},
                                                    {0, "0"},
                                                    {12.5, "12.5"},
                                                    {0.30000000000000004, "0.3"},
                                                    {1e15, "1000000000000000.0"},
                                                    {1.0 / 3, "0.333333"},
                                                    {1e21, "1e+21"},
                                                    {-0.0000001, "0.0"},
                                                    {123456789.123456789, "123456789.123457"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(SheetFile::numberText(value), QString::fromLatin1(text)) << text;
}

// A text file with NUL bytes is UTF-16 without its mark (or no text at all) and is refused with
// that reason, as one with the mark is; cells keep no control characters but tab and the line
// breaks of a quoted cell, and a cell that held nothing else is listed. Strict UTF-8, else
// Latin-1, still decides how the rest reads.
TEST(SheetFileCsv, NulBytesAreRefusedAndControlCharactersDropped) {
    const QString utf16 = uiText("sheet_utf16");
    // An empty text from the string table could not tell the user why the file was refused.
    EXPECT_FALSE(utf16.isEmpty());
    // The lengths are given because the literals contain NUL bytes; without them QByteArray would
    // stop at the first one. The last case is ordinary text with a single NUL, which is enough for
    // a refusal.
    for (const QByteArray& bytes :
         {QByteArray("N\0a\0m\0e\0,\0G\0r\0o\0u\0p\0\r\0\n\0", 24),
          QByteArray("\0N\0a\0m\0e", 8), QByteArray("\xFF\xFEN\0a\0", 6),
          QByteArray("Name,Group\nRavi\0,Debtors\n", 25)}) {
        // Traced in hex, as the NUL bytes would not show up in a printed message.
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(refusal(bytes), utf16);
    }

    // The \xE9 is not valid UTF-8, so the whole file is read as single-byte text. In "Ra\x01vi
    // \x1B" the control characters go first and the space left at the end is trimmed after that,
    // giving "Ravi".
    const std::vector<SheetTable> tables = SheetFile::read(
        "Name,Address,Note\r\nRa\x01vi \x1B,\"12\tMain\r\nRoad\x07\",\x7F\x02\n\x03\x04,Caf\xE9\x1F,x\n");
    ASSERT_EQ(tables.size(), 1u);
    const Rows expected = {r("Name", "Address", "Note"), r("Ravi", "12\tMain\r\nRoad", ""),
                           r("", s("Café"), "x")};
    EXPECT_EQ(tables[0].rows, expected);
    // Pairs of row and column, both counted from 0: the third cell of row 1 held only \x7F and
    // \x02, and the first cell of row 2 only \x03 and \x04. Cells that kept some text are not
    // listed, so a user can be told where content vanished.
    const std::vector<std::pair<int, int>> emptied = {{1, 2}, {2, 0}};
    EXPECT_EQ(tables[0].emptiedCells, emptied);

    // A workbook's escapes give control characters too; its cells' line breaks stay.
    const std::vector<SheetTable> book = SheetFile::read(workbookOf(
        {{"S", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>_x0000_Ravi_x001F_</t></is></c>"
               "<c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>Line_x000A_two</t></is></c></row>"}},
        "<si><t>_x0001__x007F_</t></si>"));
    EXPECT_EQ(book[0].rows, Rows({r("Ravi", "", "Line\ntwo")}));
    // Only B1 is listed. A1 lost two control characters as well but still holds "Ravi".
    EXPECT_EQ(book[0].emptiedCells, (std::vector<std::pair<int, int>>{{0, 1}}));
}

// The cells of a row are those the file gives: a formatted blank far to the right adds none,
// and the blanks before a far cell count against the cap of cells, so a small file can never
// open millions of them.
TEST(SheetFileXlsx, RowsHoldTheCellsTheFileGivesAndPaddingCountsInTheCap) {
    QByteArray blanks, far;
    for (int n = 1; n <= 1500; ++n) {
        const QByteArray at = QByteArray::number(n);
        // The cell at XFD has a style and no value, and the one at XFC an empty shared index. Had
        // they counted, 1,500 rows of 16,384 cells would make over 24 million and be refused;
        // instead each row reads as its one number.
        blanks += "<row r=\"" + at + "\"><c r=\"A" + at + "\"><v>" + at + "</v></c><c r=\"XFD" + at +
                  "\" s=\"1\"/><c r=\"XFC" + at + "\" t=\"s\"><v></v></c></row>";
        if (n <= 200)
            far += "<row r=\"" + at + "\"><c r=\"XFD" + at + "\"><v>1</v></c></row>";
    }
    const Rows read = rowsOf(workbookOf({{"S", blanks}}));
    ASSERT_EQ(read.size(), 1500u);
    EXPECT_EQ(read[0], r("1"));
    EXPECT_EQ(read[1499], r("1500"));
    // 200 rows of one cell at XFD: 3.3 million cells once padded.
    EXPECT_EQ(refusal(workbookOf({{"S", far}})), SheetFile::tooLargeText());

    // A workbook holds as many cells as a text file: a row costs its cells, an empty row one.
    // 122 rows padded to XFD and one to ARH: 122 x 16,384 + 1,152 = 2,000,000 cells.
    QByteArray full;
    // The cells before XFD are padding, but they cost as much as real ones: 122 rows come to
    // 1,998,848, and the row up to ARH (676 + 18 x 26 + 8 = 1,152) brings the sum to the cap
    // exactly.
    for (int n = 1; n <= 122; ++n) {
        const QByteArray at = QByteArray::number(n);
        full += "<row r=\"" + at + "\"><c r=\"XFD" + at + "\"><v>1</v></c></row>";
    }
    full += "<row r=\"123\"><c r=\"ARH123\"><v>1</v></c></row>";
    EXPECT_EQ(rowsOf(workbookOf({{"S", full}})).size(), 123u);
    // The empty row costs one cell and makes 2,000,001, so the cap itself is still accepted and
    // the next cell is not.
    EXPECT_EQ(refusal(workbookOf({{"S", full + "<row r=\"124\"/>"}})), SheetFile::tooLargeText());
}

TEST(SheetFileCsv, MoreThanTwoMillionCellsAreRefused) {
    // A line of n commas holds n + 1 cells, so two million commas are one cell too many.
    EXPECT_EQ(refusal(QByteArray(2'000'000, ',')), uiText("sheet_too_large"));
    EXPECT_EQ(rowsOf(QByteArray(1000, ','))[0].size(), 1001);
}

namespace {

// A workbook of one worksheet given whole, as its member holds it, with shared strings given
// whole too (none when empty).
QByteArray bookOfWorksheet(const QByteArray& worksheet, const QByteArray& shared = {}) {
    // Unlike workbookOf, nothing is wrapped around the worksheet or the shared strings, so a case
    // can leave out the declaration, change the encoding or break the XML.
    Members members{
        {"xl/workbook.xml",
         xml((QByteArray("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"))},
        {"xl/_rels/workbook.xml.rels",
         xml("<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
             "</Relationships>")},
        {"xl/worksheets/sheet1.xml", worksheet},
    };
    if (!shared.isEmpty()) members.emplace_back(QByteArray("xl/sharedStrings.xml"), shared);
    return zipOf(members);
}

// The extra namespaces are there for attributes such as x14ac:dyDescent in the test's rows; with
// the prefix undeclared the worksheet would be refused.
QByteArray worksheetOf(const QByteArray& sheetData) {
    return xml(QByteArray("<worksheet xmlns=\"") + kMain +
               "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
               "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" "
               "mc:Ignorable=\"x14ac\"><sheetData>" +
               sheetData + "</sheetData></worksheet>");
}

// The counts say 9 whatever the items are. Lists of three items and of one are read all the same,
// so the result must not depend on these attributes.
QByteArray sharedOf(const QByteArray& items) {
    return xml(QByteArray("<sst xmlns=\"") + kMain + "\" count=\"9\" uniqueCount=\"9\">" + items +
               "</sst>");
}

// What a read gives as one text: every sheet's rows with their widths, or the refusal.
QString outcome(const QByteArray& bytes) {
    // Each row is written with its number of cells in front, for example "2:a|b", so two reads
    // that differ only in empty cells at the end do not compare as equal. A refusal becomes text
    // too, which lets both outcomes be compared in one step.
    try {
        QString out;
        for (const SheetTable& t : SheetFile::read(bytes)) {
            out += t.name + u'\n';
            for (const QStringList& row : t.rows)
                out += QString::number(row.size()) + u':' + row.join(u'|') + u'\n';
        }
        return out;
    } catch (const SheetFormatError& e) {
        return QStringLiteral("refused: ") + e.message();
    }
}

// The read with the full XML reader alone.
QString fullOutcome(const QByteArray& bytes) {
    // The switch is shared by later reads, so it is turned off again at once. A refusal does not
    // skip that line, because outcome() has already turned it into text.
    SheetFile::readXmlInFullForTests(true);
    const QString out = outcome(bytes);
    SheetFile::readXmlInFullForTests(false);
    return out;
}

}  // namespace

// A workbook's worksheets and shared strings are read by a plain reader of the XML its writers
// make, and whatever that reader does not take is read by the full one: either way the same
// cells, and the same refusal.
TEST(SheetFileXlsx, ThePlainReaderReadsAsTheFullReaderDoes) {
    // The white space between the elements of the second item is not part of its text, while the
    // CRLF inside a t element is, and reads as a single line feed. The third item has a character
    // beyond U+FFFF, which takes two UTF-16 units.
    const QByteArray shared = sharedOf(
        "<si><t>Ravi</t></si><si>\r\n  <r><t xml:space=\"preserve\">Ravi </t></r>\n"
        "<r><rPr><b/></rPr><t>&amp; Sons\r\n\xE0\xA4\xA8</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t>"
        "</rPh></si><si><t>a_x000D_b &#x1F600;</t></si>");
    // Gathers what writers may vary: single quotes, spaces around "=", spaces around a shared
    // index, character references inside a number (&#49;2.50 is 12.50), lower-case references and
    // rows without a number. Row 7 holds elements with a prefix of their own, which still count as
    // cells.
    const QByteArray plainCells =
        "<row r=\"1\" spans=\"1:5\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
        "a &amp; b &lt;c&gt; &quot;d&apos; &#65;&#x928;</t></is></c><c r='B1' t = \"s\"><v> 1 "
        "</v></c><c r=\"AA1\"><v>&#49;2.50</v></c><c r=\"ab1\" t=\"str\"><v>x_x0041_</v></c>"
        "</row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">one\r\ntwo"
        "\rthree\n</t></is></c><c r=\"B2\" t=\"s\"><v>2</v></c><c r=\"C2\" t=\"s\"><v>0</v></c>"
        "</row><row r=\"3\"><c r=\"A3\"><v>\xC2\xA0 7 </v></c><c r=\"B3\" s=\"1\"/><c r=\"C3\" "
        "t=\"s\"><v></v></c><c r=\"D3\" t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c></row>"
        "<row r=\"5\"/><row><c><v>1e3</v></c><c r=\"ZZ6\"><v>-0.5</v></c></row>"
        "<row r=\"7\" xmlns:q=\"urn:q\" q:height=\"3\"><q:c r=\"A7\"><q:v>9</q:v></q:c></row>";
    const QByteArray prefixed =
        xml("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>Ravi</x:t></x:is>"
            "</x:c><x:c r=\"B1\"><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>\r\n");
    const QByteArray oneCell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // Cuts off exactly the declaration that xml() put in front; its text is repeated here, so the
    // two have to change together.
    const QByteArray body = worksheetOf(oneCell).mid(
        qsizetype(strlen(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")));
    struct Case {
        const char* what;
        QByteArray worksheet;
        QByteArray shared;
        // States the expected outcome on its own, since two readers that agree could still both be
        // wrong.
        bool refused;
    } cases[] = {
        // What the plain reader takes.
        {"references, quotes, columns past Z", worksheetOf(plainCells), shared, false},
        {"prefixed elements", prefixed, {}, false},
        {"no declaration", body, {}, false},
        // What the full reader takes over.
        {"a comment", worksheetOf("<!-- note -->" + oneCell), shared, false},
        {"CDATA",
         worksheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<b>&]]>"
                     "</t></is></c></row>"),
         {},
         false},
        {"an instruction", worksheetOf("<?mso x?>" + oneCell), {}, false},
        {"Latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
             QByteArray(body).replace("1</v>", "\xE9</v>"),
         {},
         false},
        {"a tab in a value",
         worksheetOf("<row r=\"\t1\"><c r=\"A1\"><v>1</v></c></row>"),
         {},
         false},
        {"a comment in the shared strings", worksheetOf(plainCells),
         sharedOf("<!-- x --><si><t>a</t></si>"), false},
        // Broken, and refused.
        {"an undeclared prefix", worksheetOf("<y:row r=\"1\"/>"), {}, true},
        {"tags crossed", worksheetOf("<row><c><v>1</v></row></c>"), {}, true},
        {"an attribute twice", worksheetOf("<row r=\"1\" r=\"2\"/>"), {}, true},
        {"]]> in text", worksheetOf("<row><c><v>1]]>2</v></c></row>"), {}, true},
        {"a control character", worksheetOf("<row><c><v>1\x01</v></c></row>"), {}, true},
        {"bytes not UTF-8", worksheetOf("<row><c><v>1\xFF</v></c></row>"), {}, true},
        {"an entity not declared", worksheetOf("<row><c><v>&nbsp;</v></c></row>"), {}, true},
        {"character zero", worksheetOf("<row><c><v>&#0;</v></c></row>"), {}, true},
        {"text after the root", worksheetOf(oneCell) + "x", {}, true},
        {"a second root", worksheetOf(oneCell) + "<worksheet/>", {}, true},
        {"cut short", worksheetOf(oneCell).chopped(3), {}, true},
        {"space before the declaration", " " + worksheetOf(oneCell), {}, true},
        {"a broken shared string", worksheetOf(plainCells), sharedOf("<si><t>&bogus;</t></si>"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray book = bookOfWorksheet(c.worksheet, c.shared);
        const QString plain = outcome(book);
        // The same book is read both ways, and the cells or the words of the refusal must match
        // exactly, so a user cannot tell which reader did the work.
        EXPECT_EQ(plain, fullOutcome(book));
        EXPECT_EQ(plain.startsWith(u"refused: "), c.refused) << plain.toStdString();
    }
    const Rows read = rowsOf(bookOfWorksheet(worksheetOf(plainCells), shared));
    ASSERT_EQ(read.size(), 7u);
    QStringList first = r("a & b <c> \"d' A\u0928", "Ravi & Sons\n\u0928");
    while (first.size() < 26) first << QString();
    EXPECT_EQ(read[0], first + r("12.5", "xA"));
    EXPECT_EQ(read[1], r("one\ntwo\nthree", "a\rb \U0001F600", "Ravi"));
    EXPECT_EQ(read[2], r("7", "", "", "TRUE", "#N/A"));
    // The row after number 5 has no number of its own and becomes the sixth. Its last cell, at ZZ,
    // is column 26 x 26 + 26 = 702.
    EXPECT_EQ(read[5].size(), 702);
    EXPECT_EQ(read[5].back(), QStringLiteral("-0.5"));
    EXPECT_EQ(read[6], r("9"));
}

// References, line breaks and "]" cut by the 64 KiB chunks the reader takes read whole; a
// worksheet the full reader reads again after the plain one gave up near its end is read under
// the caps it started with.
TEST(SheetFileXlsx, AWorksheetReadAgainKeepsItsCapsAndCutReferencesReadWhole) {
    QByteArray cut;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        // One unit is 15 bytes, and 65,536 is 4,369 x 15 + 1, so each chunk ends one byte further
        // into the unit than the one before. The 300,000 bytes take several chunks in the
        // worksheet and again in the shared strings.
        cut += "&amp;&#x928;\r\n]";
        // The CRLF of the file is expected as one line feed, also where a chunk ends between its
        // two bytes.
        expected += QStringLiteral("&\u0928\n]");
    }
    const QByteArray book =
        bookOfWorksheet(worksheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + cut +
                                    "</t></is></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"),
                        sharedOf("<si><t>" + cut + "</t></si>"));
    EXPECT_EQ(rowsOf(book), (Rows{r(expected.trimmed(), expected.trimmed())}));
    EXPECT_EQ(outcome(book), fullOutcome(book));

    SheetFile::setInflateCapsForTests(std::pair<qint64, qint64>{4 << 20, 8 << 20});
    struct DefaultCapsAfter {
        ~DefaultCapsAfter() { SheetFile::setInflateCapsForTests(std::nullopt); }
    } defaultCapsAfter;
    QByteArray rows;
    for (int n = 1; n <= 60000; ++n) {
        const QByteArray at = QByteArray::number(n);
        rows += "<row r=\"" + at + "\"><c r=\"A" + at + "\"><v>" + at + "</v></c><c r=\"B" + at +
                "\" t=\"inlineStr\"><is><t>Party " + at + " Traders</t></is></c></row>";
    }
    // The comment after the last row is something the plain reader does not take, so it gives up
    // when nearly all of the worksheet has been inflated, and the full reader starts again from
    // the beginning.
    const QByteArray worksheet = worksheetOf(rows + "<!-- the last row -->");
    // Two passes over more than 5 MiB would come to over 10 MiB, past the total of 8. The book can
    // be read only if the bytes of the abandoned pass are not counted.
    ASSERT_GT(worksheet.size(), 5 << 20);
    const Rows read = rowsOf(bookOfWorksheet(worksheet));
    ASSERT_EQ(read.size(), 60000u);
    EXPECT_EQ(read.back(), r("60000", "Party 60000 Traders"));
}
