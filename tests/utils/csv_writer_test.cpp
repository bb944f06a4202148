/*
 * Pins the CSV text that CsvWriter produces, at three levels: a single field, a table of rows, and
 * the cells for money and for names. field, amount and name are called as plain functions; only
 * the row test keeps state, in a writer that gathers rows until bytes() is read. Expected texts
 * are UTF-8 and go through u(), so Hindi text is compared as characters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "utils/data_error.h"
#include "utils/files/csv_writer.h"

using namespace orvanta;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A comma, a quote, CR, LF or a blank at either end brings quotes, and inner quotes are doubled:
// 6" pipe becomes "6"" pipe". A blank inside a word brings none.
TEST(CsvWriter, QuotesOnlyTheFieldsThatNeedIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"Shree Ganesh & Sons, Ludhiana", "\"Shree Ganesh & Sons, Ludhiana\""},
        {"6\" pipe", "\"6\"\" pipe\""},
        {"    EXPWP", "\"    EXPWP\""},
        {"GSTIN: ", "\"GSTIN: \""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"in ner", "in ner"},
        {"", ""},
        {"गणेश", "गणेश"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CsvWriter::field(u(in)), u(out)) << in;
}

TEST(CsvWriter, RowsJoinWithCrLfAndNoneAfterTheLast) {
    CsvWriter csv;
    // Five rows, two of them empty at the end, give four separators, so the text ends in two CRLF
    // pairs that belong to the rows.
    csv.addRow({u("a"), u("b,c")});
    csv.addEmptyRow();
    csv.addRow({u("गणेश"), u(""), u("x")});
    csv.addEmptyRow();
    csv.addEmptyRow();
    const QByteArray bytes = csv.bytes();
    EXPECT_EQ(bytes, QByteArray("a,\"b,c\"\r\n\r\n") + u("गणेश").toUtf8() +
                         QByteArray(",,x\r\n\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(CsvWriter::encode({}), QByteArray());
    EXPECT_EQ(CsvWriter::encode({{u("only")}}), QByteArray("only"));
}

TEST(CsvWriter, AmountsRoundToPaiseWithoutGroupingAndWithoutMinusZero) {
    const std::tuple<double, int, const char*> cases[] = {
        {1234567.891, 2, "1234567.89"}, {2.675, 2, "2.68"},   {-0.004, 2, "0.00"},
        {-0.005, 2, "-0.01"},           {-1180, 2, "-1180.00"}, {0, 2, "0.00"},
        {19999.5, 0, "20000"},          {-0.4, 0, "0"},       {-0.5, 0, "-1"},
        {150, 0, "150"},
    };
    for (const auto& [value, decimals, text] : cases)
        EXPECT_EQ(CsvWriter::amount(value, decimals), u(text)) << value;
    // NaN has no decimal text to write, so it raises instead of putting a word in a money column.
    EXPECT_THROW(CsvWriter::amount(std::nan("")), DataError);
}

// Only the first character counts: " =spaced" starts with a blank and stays as it is.
TEST(CsvWriter, NamesThatWouldReadAsFormulasGetALeadingApostrophe) {
    const std::pair<const char*, const char*> cases[] = {
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"}, {"+91 Traders", "'+91 Traders"},
        {"-Alpha", "'-Alpha"},                        {"@sum", "'@sum"},
        {"\tTab", "'\tTab"},                          {"\rCr", "'\rCr"},
        {"Alpha = Beta", "Alpha = Beta"},             {"", ""},
        {" =spaced", " =spaced"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CsvWriter::name(u(in)), u(out)) << in;
}

}  // namespace
