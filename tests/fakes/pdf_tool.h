#pragma once
// A finished PDF written to a temporary file for the poppler and qpdf command-line tools, and
// kept in the build tree (ORVANTA_BUILD_DIR/printed) for a reviewer to look at.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <utility>

namespace orvanta::test {

inline void keepPdfForReview(const QString& name, const QByteArray& bytes) {
    const QString root = qEnvironmentVariable("ORVANTA_BUILD_DIR");
    if (root.isEmpty()) return;
    QDir().mkpath(root + QStringLiteral("/printed"));
    QFile f(root + QStringLiteral("/printed/") + name + QStringLiteral(".pdf"));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

struct PdfTool {
    QTemporaryDir dir;
    QString pdf;
    explicit PdfTool(const QByteArray& bytes) : pdf(dir.filePath(QStringLiteral("doc.pdf"))) {
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The tool's standard output and exit code.
    std::pair<QString, int> run(const QString& program, QStringList args) const {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
        return {QString::fromUtf8(p.readAllStandardOutput()), p.exitCode()};
    }
    int qpdfCheck() const {
        return run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).second;
    }
    // The text of one page (from 1), or of all pages.
    QString text(int page = 0) const {
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                 << QString::number(page);
        return run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-")).first;
    }
    QString fonts() const { return run(QStringLiteral("pdffonts"), {pdf}).first; }
    QString info() const { return run(QStringLiteral("pdfinfo"), {pdf}).first; }
};

}  // namespace orvanta::test
