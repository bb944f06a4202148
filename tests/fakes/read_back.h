#pragma once
// Reading back what the program wrote, for a test to compare: one member of a workbook (by the
// `unzip` tool, so the file is read as any other program would read it), and the text of a PDF
// with the shaping's ligatures spelt out.
#include <gtest/gtest.h>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <utility>
#include <vector>

namespace orvanta::test {

// The member (as "xl/worksheets/sheet1.xml") of the workbook file at `path`, as UTF-8 text;
// empty, and a failure of the test, when unzip does not finish.
inline QString xlsxMember(const QString& path, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    EXPECT_TRUE(unzip.waitForFinished()) << member.toStdString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The same for a workbook held in memory: written to a temporary file, then read back.
inline QString xlsxMember(const QByteArray& book, const QString& member) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(book);
    f.close();
    return xlsxMember(path, member);
}

// PDF text as letters: the "ff", "fi" and "fl" ligatures the faces set spelt out, and every run
// of blanks and tabs made one space (line breaks stay).
inline QString collapsedText(QString text) {
    text.replace(QChar(0xFB00), QStringLiteral("ff"))
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.replace(blanks, QStringLiteral(" "));
}

// The rows of a computation's layout text from the row starting `first` to the row that is
// `last`: label and whole rupees (the last figure of the line; a line without one, and a page's
// footer, are left out).
inline std::vector<std::pair<QString, qint64>> printedRows(const QString& layoutText,
                                                           const QString& first,
                                                           const QString& last) {
    static const QRegularExpression amountAtEnd(QStringLiteral("^(.*\\S)\\s+(-?[0-9][0-9,]*)$"));
    std::vector<std::pair<QString, qint64>> rows;
    bool inside = false;
    for (const QString& raw : layoutText.split(QLatin1Char('\n'))) {
        const QString line = collapsedText(raw).trimmed();
        const auto m = amountAtEnd.match(line);
        if (!m.hasMatch() || line.startsWith(QStringLiteral("Page "))) continue;
        const QString label = m.captured(1);
        if (!inside && !label.startsWith(first)) continue;
        inside = true;
        rows.emplace_back(label, m.captured(2).remove(QLatin1Char(',')).toLongLong());
        if (label == last) break;
    }
    return rows;
}

}  // namespace orvanta::test
