/*
 * Turns the compiled-in, tab-separated table into rows of a key and its texts. readCompiledIn()
 * loads the resource and hands its bytes to parse(), which decodes them whole, checks the header
 * and then takes the rows line by line, unescaping the text cells. A broken line ends the parse
 * through fail(), so a caller gets the complete table or a DataError, not part of the rows.
 */
#include "string_table_file.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>

#include "utils/data_error.h"

namespace orvanta {

namespace {

[[noreturn]] void fail(qsizetype lineNo, const QString& what) {
    throw DataError(QStringLiteral("String table line ") + QString::number(lineNo) +
                    QStringLiteral(": ") + what);
}

QString unescape(QStringView cell, qsizetype lineNo) {
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        // A backslash that ends the cell yields a null character here, which matches no escape and
        // so ends in fail().
        const QChar next = i + 1 < cell.size() ? cell[i + 1] : QChar();
        if (next == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            out.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        else
            fail(lineNo, QStringLiteral("unknown escape in a cell"));
        // Skips the character after the backslash, so that two backslashes and an n give one
        // backslash and the letter n, not a line break.
        ++i;
    }
    return out;
}

}  // namespace

std::vector<StringTableFile::Row> StringTableFile::parse(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) fail(0, QStringLiteral("not UTF-8"));

    std::vector<Row> rows;
    QSet<QString> seen;
    qsizetype lineNo = 0;
    bool headerRead = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // A leading byte order mark would otherwise count as part of the first cell and make the
        // header comparison fail.
        if (!headerRead && line.startsWith(QChar(0xFEFF))) line = line.mid(1);
        if (line.isEmpty()) continue;
        const QList<QStringView> cells = line.split(QLatin1Char('\t'));
        if (!headerRead) {
            if (line != QLatin1String("key\ten\thi\tpa"))
                fail(lineNo, QStringLiteral("the header must be key, en, hi, pa"));
            headerRead = true;
            continue;
        }
        if (cells.size() != 1 + kAppLanguageCount)
            fail(lineNo,
                 QStringLiteral("expected 4 cells, found ") + QString::number(cells.size()));
        Row row;
        row.key = cells[0].toString();
        if (row.key.isEmpty()) fail(lineNo, QStringLiteral("empty key"));
        // AppStrings inserts the rows into a hash, where a second row with the same key would
        // replace the first unnoticed.
        if (seen.contains(row.key)) fail(lineNo, QStringLiteral("repeated key ") + row.key);
        seen.insert(row.key);
        // Cell 0 is the key, so language i sits in cell i + 1; the key itself is not unescaped.
        for (int i = 0; i < kAppLanguageCount; ++i) row.texts[i] = unescape(cells[i + 1], lineNo);
        rows.push_back(std::move(row));
    }
    if (!headerRead) fail(lineNo, QStringLiteral("no header"));
    return rows;
}

std::vector<StringTableFile::Row> StringTableFile::readCompiledIn() {
    QFile file(QString::fromLatin1(kResourcePath));
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("String table missing: ") + file.fileName());
    return parse(file.readAll());
}

}  // namespace orvanta
