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

}  // namespace orvanta::test
