/*
 * Checks how DocumentSaver builds file names, makes names from outside fit for a file system, and
 * writes bytes below the downloads folder. The name tests call plain functions and touch no disk.
 * The saving tests run through a fixture that points the saver's folder at a temporary directory
 * and waits for each save to finish. That folder and the last error are held by the saver class
 * itself, not by an object, so they carry over from one save to the next.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "fakes/debug_capture.h"
#include "utils/files/document_saver.h"

using namespace orvanta;

namespace {

class DocumentSaverTest : public ::testing::Test {
  protected:
    // Only the path is set here; the Downloads folder itself is not made, which lets a test see
    // the saver create it.
    void SetUp() override {
        DocumentSaver::setDownloadsFolder(downloads_.filePath(QStringLiteral("Downloads")));
    }
    // Runs before downloads_ is destroyed and deletes its directory, so no later test in the
    // process is left with a path that is gone.
    void TearDown() override { DocumentSaver::setDownloadsFolder(QString()); }
    // The real place on disk. It differs from the text a save returns, which starts with
    // "Download/Orvanta/" whatever the temporary path is.
    QString saved(const QString& name) const {
        return downloads_.filePath(QStringLiteral("Downloads/Orvanta/") + name);
    }
    // Blocks until the save's coroutine has ended, so its result and lastError() can be read
    // straight after. An empty optional means the save failed.
    static std::optional<QString> save(const QByteArray& bytes, const QString& name) {
        return QCoro::waitFor(DocumentSaver::saveBytes(bytes, name));
    }
    QTemporaryDir downloads_;
};

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty file when
// contents are compared.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// Of "S/2024-25/15" only 15 is used, and leading zeros stay, as in 0012. With no digit at all the
// whole number is taken, its unfit characters each made "_", so INV/A gives INV_A; an empty number
// leaves just the label and its dash. The suffix stands before the extension.
TEST(DocumentSaverNames, FileNamesTakeTheLastRunOfDigits) {
    struct Case {
        const char *ext, *number, *label, *suffix, *expected;
    };
    const Case cases[] = {
        {"pdf", "OV/CreditNote/0012", "CreditNote", "", "CreditNote-0012.pdf"},
        {"json", "S/2024-25/15", "Sale", "_EWB", "Sale-15_EWB.json"},
        {"json", "OV/Sales/1024", "Sale", "_EWB", "Sale-1024_EWB.json"},
        {"pdf", "ABC", "Sale", "", "Sale-ABC.pdf"},
        {"pdf", "", "Sale", "", "Sale-.pdf"},
        {"json", "INV/A", "Sale", "_EWB", "Sale-INV_A_EWB.json"},
        {"pdf", "a\\b:c*d?e\"f<g>h|i\tj", "Payment", "", "Payment-a_b_c_d_e_f_g_h_i_j.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentSaver::buildFileName(
                      QString::fromLatin1(c.ext), QString::fromLatin1(c.number),
                      QString::fromLatin1(c.label), QString::fromLatin1(c.suffix)),
                  QString::fromLatin1(c.expected))
            << c.number;
}

// A name that reads other than it is: the direction marks go, wherever they stand, and the
// joiners Hindi and Punjabi names need stay; every device name of Windows is taken as one.
TEST(DocumentSaverNames, DirectionMarksGoAndEveryDeviceNameIsPrefixed) {
    struct Case {
        const char16_t *in, *out;
    };
    // The order of the steps shows here: U+202E before CON.pdf must go first, or the device name
    // would not be recognised, and a blank between two marks is trimmed to nothing once they are
    // gone. COM10, CONIN and LPT are no device names and stay.
    const Case cases[] = {
        {u"invoice\u202Efdp.exe", u"invoicefdp.exe"},
        {u"a\u061Cb\u200Ec\u200Fd.pdf", u"abcd.pdf"},
        {u"a\u202Ab\u202Bc\u202Cd\u202De\u202Ef.pdf", u"abcdef.pdf"},
        {u"a\u2066b\u2067c\u2068d\u2069e.pdf", u"abcde.pdf"},
        {u"report.pdf\u202E", u"report.pdf"},
        {u"\u202E", u""},
        {u"\u200F \u200E", u""},
        {u"\u202ECON.pdf", u"_CON.pdf"},
        // Next to the ranges, not in them: kept.
        {u"\u0915\u094D\u200D\u0937.pdf", u"\u0915\u094D\u200D\u0937.pdf"},
        {u"\u0A15\u200C\u0A16.pdf", u"\u0A15\u200C\u0A16.pdf"},
        {u"a\u2029b\u202Fc\u2070d\u061Be.pdf", u"a\u2029b\u202Fc\u2070d\u061Be.pdf"},
        {u"COM0.pdf", u"_COM0.pdf"},
        {u"lpt0", u"_lpt0"},
        {u"LPT0.tar.gz", u"_LPT0.tar.gz"},
        {u"CONIN$.txt", u"_CONIN$.txt"},
        {u"conout$", u"_conout$"},
        {u"Conout$.pdf", u"_Conout$.pdf"},
        {u"COM10.pdf", u"COM10.pdf"},
        {u"CONIN.txt", u"CONIN.txt"},
        {u"CONOUT.pdf", u"CONOUT.pdf"},
        {u"LPT.pdf", u"LPT.pdf"},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        // The length is printed too, because the marks are invisible in a failure message.
        EXPECT_EQ(DocumentSaver::safeFileName(in), QString::fromUtf16(c.out))
            << in.toStdString() << " " << QString::number(in.size()).toStdString();
    }
}

TEST_F(DocumentSaverTest, SavingTwiceCreatesTheFolderAndKeepsTheSecondContent) {
    // Makes sure that the first save below has to create the folder itself.
    ASSERT_FALSE(QDir(downloads_.filePath(QStringLiteral("Downloads"))).exists());
    EXPECT_EQ(save("first", QStringLiteral("Sale-7.pdf")),
              QStringLiteral("Download/Orvanta/Sale-7.pdf"));
    // The same name again replaces the file; no numbered copy is made and the returned text is the
    // same.
    EXPECT_EQ(save("second", QStringLiteral("Sale-7.pdf")),
              QStringLiteral("Download/Orvanta/Sale-7.pdf"));
    EXPECT_FALSE(DocumentSaver::lastError());
    EXPECT_EQ(contentOf(saved(QStringLiteral("Sale-7.pdf"))), QByteArray("second"));
    // Nothing but the file itself is left behind.
    EXPECT_EQ(QDir(saved(QString())).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Sale-7.pdf")});
}

TEST_F(DocumentSaverTest, FailuresCompleteWithNothingAndKeepTheReason) {
    // A downloads folder below a regular file cannot be made, not even by root.
    QFile blocker(downloads_.filePath(QStringLiteral("plain")));
    // Opening for writing creates the empty file that stands where a folder would be needed.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // One case fails on the folder and two on the name. A name with a separator or ".." is refused
    // by the save, not repaired as safeFileName would do.
    const struct {
        QString downloads, name, reason;
    } cases[] = {
        {downloads_.filePath(QStringLiteral("plain/Downloads")), QStringLiteral("Sale-1_EWB.json"),
         QStringLiteral("is a file, not a folder")},
        {downloads_.filePath(QStringLiteral("Downloads")), QStringLiteral("A/B.pdf"),
         QStringLiteral("file name")},
        {downloads_.filePath(QStringLiteral("Downloads")), QStringLiteral(".."),
         QStringLiteral("file name")},
    };
    for (const auto& c : cases) {
        // Replaces the folder from SetUp. The last case leaves a usable one in place, which the
        // good save after the loop relies on.
        DocumentSaver::setDownloadsFolder(c.downloads);
        test::DebugCapture debug;
        EXPECT_EQ(save("x", c.name), std::nullopt) << c.name.toStdString();
        // An assertion that ends the test, since the next lines dereference the error.
        ASSERT_TRUE(DocumentSaver::lastError()) << c.name.toStdString();
        EXPECT_TRUE(DocumentSaver::lastError()->contains(c.reason))
            << DocumentSaver::lastError()->toStdString();
        EXPECT_TRUE(debug.has(QStringLiteral("DocumentSaver error saving ") + c.name +
                              QStringLiteral(": ") + *DocumentSaver::lastError()));
    }
    EXPECT_FALSE(QFile::exists(downloads_.filePath(QStringLiteral("Downloads/Orvanta/A/B.pdf"))));
    // A good save clears the reason.
    EXPECT_TRUE(save("x", QStringLiteral("Sale-1.pdf")));
    EXPECT_FALSE(DocumentSaver::lastError());
}

TEST(DocumentSaverNames, OutsideNamesAreMadeSafe) {
    const QString hindiStem = QString(100, QChar(0x0915));  // 300 bytes of UTF-8
    const QString longHindi = DocumentSaver::safeFileName(hindiStem + QStringLiteral(".pdf"));
    EXPECT_LE(longHindi.toUtf8().size(), 200);
    EXPECT_TRUE(longHindi.endsWith(QStringLiteral(".pdf")));
    // The limit of 200 bytes counts the extension: a 66th letter would make 198 + 4 = 202.
    EXPECT_EQ(longHindi, QString(65, QChar(0x0915)) + QStringLiteral(".pdf"));  // 195 + 4 bytes

    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84");  // two UTF-16 units, 4 bytes
    QString emojis;
    for (int i = 0; i < 60; ++i) emojis += emoji;
    const QString cut = DocumentSaver::safeFileName(emojis + QStringLiteral(".json"));
    // 60 of them would need 245 bytes with the extension. 48 give 197 and a 49th would give 201,
    // so the cut falls before it and never between the two units of a pair.
    EXPECT_EQ(cut.toUtf8().size(), 48 * 4 + 5);  // whole characters only
    EXPECT_FALSE(cut.contains(QChar(QChar::ReplacementCharacter)));

    struct Case {
        const char *in, *out;
    };
    // Dots and blanks at the end are dropped, so "..", "." and blanks leave an empty name that the
    // caller must expect. A device name is matched in any case and up to the first dot, hence
    // Com1.tar.gz is prefixed while CONSOLE.pdf is not.
    const Case cases[] = {
        {"x:y?.pdf", "x_y_.pdf"},
        {"a/b\\c*d\"e<f>g|h\ti", "a_b_c_d_e_f_g_h_i"},
        {"Form 26AS. ", "Form 26AS"},
        {"..", ""},
        {".", ""},
        {"   ", ""},
        {"CON.pdf", "_CON.pdf"},
        {"nul", "_nul"},
        {"Com1.tar.gz", "_Com1.tar.gz"},
        {"CONSOLE.pdf", "CONSOLE.pdf"},
        {"M/s Sample Traders", "M_s Sample Traders"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentSaver::safeFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}
