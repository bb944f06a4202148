// The installer's choice file: how its lines are read and what it carries into the preferences.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

#include "fakes/temp_dir.h"
#include "language/app_language_notifier.h"
#include "services/prefs/app_language_store.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "services/setup/installer_choice.h"
#include "fakes/utf8_text.h"

using namespace orvanta;

namespace {

// Lives outside the fixture because a Qt message handler is a plain function pointer and cannot
// reach a test object. The handler ignores the message type, so debug output would be gathered
// here as well as warnings.
QStringList warnings;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    warnings << message;
}

class InstallerChoiceTest : public ::testing::Test {
  protected:
    // The stores are process-wide, so they are reset before a test as well as after it. The exe
    // folder must exist before `writeFile` can open a file in it, and the list is emptied before
    // the handler starts to fill it.
    void SetUp() override {
        DesktopPaths::resetForTests();
        PreferenceStore::resetForTests();
        AppLanguageNotifier::resetForTests();
        QDir().mkpath(root_.file(s("exe")));
        InstallerChoice::setFolderForTests(root_.file(s("exe")));
        warnings.clear();
        previous_ = qInstallMessageHandler(collect);
    }
    // Puts the previous handler back and clears the folder override, so later tests neither log
    // into this list nor look in this test's folder.
    void TearDown() override {
        qInstallMessageHandler(previous_);
        InstallerChoice::setFolderForTests({});
        PreferenceStore::resetForTests();
        AppLanguageNotifier::resetForTests();
    }
    // Replaces the whole file. It is opened without text mode, so line ends and invalid bytes
    // reach the disk exactly as given; `f` closes on return, before a test reads the file.
    void writeFile(const QByteArray& bytes) {
        QFile f(root_.file(s("exe/setup.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    PreferenceStore& prefs() { return PreferenceStore::instance(); }
    // nullopt means the key was never stored, which the tests keep apart from a stored value. The
    // same holds for `terms()`, where nullopt is not false.
    std::optional<QString> applied() {
        return prefs().getString(QString::fromLatin1(InstallerChoice::kLanguageAppliedKey));
    }
    std::optional<bool> terms() {
        return prefs().getBool(QString::fromLatin1(InstallerChoice::kTermsAcceptedKey));
    }

    test::TempDataRoot root_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

TEST_F(InstallerChoiceTest, ParsesKeysWithoutCaseAndSkipsCommentsSectionsAndBareLines) {
    // The input puts a byte order mark, blanks, a tab and a carriage return around keys and
    // values, all of which must be trimmed away.
    const QStringList lines = {QChar(0xFEFF) + s("  LANGUAGE = hi  "),
                               s("[Setup]"),
                               s("; language=pa"),
                               s("=pa"),
                               s("no equals sign"),
                               s("a=b=c"),
                               s("TermsAccepted=\t1 \r"),
                               s("empty="),
                               s("Language=pa")};
    // The later Language=pa replaces hi, since keys are compared in lower case. A value runs from
    // the first equals sign to the end, so a=b=c gives b=c. An empty key is dropped, but an empty
    // value is kept.
    const InstallerChoice::Choices want = {{s("language"), s("pa")},
                                           {s("a"), s("b=c")},
                                           {s("termsaccepted"), s("1")},
                                           {s("empty"), QString()}};
    EXPECT_EQ(InstallerChoice::_parse(lines), want);
}

TEST_F(InstallerChoiceTest, ByteOrderMarkAndWindowsLineEndsReadTheSame) {
    EXPECT_TRUE(InstallerChoice::readSetupIni().isEmpty());  // no file
    writeFile("language=hi\nTERMSACCEPTED = 1\n[x]\n");
    const auto plain = InstallerChoice::readSetupIni();
    // The escape \xBF ends where it does because l is not a hex digit. A key beginning with a to f
    // would be swallowed into the escape and would need a split literal.
    writeFile("\xEF\xBB\xBFlanguage=hi\r\nTERMSACCEPTED = 1\r\n[x]\r\n");
    EXPECT_EQ(InstallerChoice::readSetupIni(), plain);
    // Two entries, because the section line [x] adds none.
    EXPECT_EQ(plain.size(), 2);
}

TEST_F(InstallerChoiceTest, AppliesTermsAndLanguageOnlyForTheExactValues) {
    struct Case {
        const char* file;
        std::optional<bool> terms;
        AppLanguage language;
        std::optional<QString> applied;
    };
    // Keys match in any case but values do not: HI is ignored while hi is applied. With two
    // language lines the last wins, and en is recorded as applied although English is already the
    // value in force. Terms of 0 or yes leave the flag unset instead of storing false.
    const Case cases[] = {
        {"LANGUAGE = hi", std::nullopt, AppLanguage::hindi, s("hi")},
        {"language=HI", std::nullopt, AppLanguage::english, std::nullopt},
        {"language=pa\nlanguage=en", std::nullopt, AppLanguage::english, s("en")},
        {"[choices]\nlanguage = pa\n", std::nullopt, AppLanguage::punjabi, s("pa")},
        {"termsaccepted=0", std::nullopt, AppLanguage::english, std::nullopt},
        {"termsaccepted=yes", std::nullopt, AppLanguage::english, std::nullopt},
        {"termsaccepted =  1 ", true, AppLanguage::english, std::nullopt},
        {"; only a comment", std::nullopt, AppLanguage::english, std::nullopt},
    };
    for (const auto& c : cases) {
        // Without this, a case would inherit the language, the applied marker or the terms flag of
        // the case before it.
        for (const char* key : {InstallerChoice::kTermsAcceptedKey,
                                InstallerChoice::kLanguageAppliedKey, "app_language"})
            prefs().remove(QString::fromLatin1(key));
        AppLanguageNotifier::resetForTests();
        writeFile(QByteArray(c.file));
        InstallerChoice::apply();
        EXPECT_EQ(terms(), c.terms) << c.file;
        EXPECT_EQ(appLanguageNotifier().value(), c.language) << c.file;
        EXPECT_EQ(applied(), c.applied) << c.file;
        // The language preference is written exactly when the applied marker is, including for en.
        EXPECT_EQ(prefs().getString(s("app_language")).has_value(), c.applied.has_value());
        // An unknown value is passed over silently; it is not reported as an error.
        EXPECT_TRUE(warnings.isEmpty()) << c.file;
    }
}

TEST_F(InstallerChoiceTest, ALanguageIsAppliedOncePerDistinctValue) {
    // Created before the first `apply()` so that its change is counted: hi is the first signal,
    // the user's pa the second, and en the third.
    QSignalSpy spy(&appLanguageNotifier(), &AppLanguageNotifier::changed);
    writeFile("language=hi\ntermsaccepted=1\n");
    InstallerChoice::apply();
    EXPECT_EQ(appLanguageNotifier().value(), AppLanguage::hindi);
    EXPECT_EQ(prefs().getString(s("app_language")), s("hi"));

    // The user picks Punjabi; later starts with the same file keep that choice.
    AppLanguageStore::set(AppLanguage::punjabi);
    // Set to false by hand so that the check below can show `apply()` writing it again.
    prefs().setBool(QString::fromLatin1(InstallerChoice::kTermsAcceptedKey), false);
    // The file still says hi, which equals the applied marker, so the language is left alone. The
    // comparison is with that marker and not with the current language, which is now pa.
    InstallerChoice::apply();
    InstallerChoice::apply();
    EXPECT_EQ(appLanguageNotifier().value(), AppLanguage::punjabi);
    EXPECT_EQ(prefs().getString(s("app_language")), s("pa"));
    EXPECT_EQ(terms(), true);  // the terms flag is set again at every start
    EXPECT_EQ(spy.count(), 2);

    // A reinstallation that leaves another value applies it once.
    writeFile("language=en\n");
    // The marker holds hi and the file now says en, so the new value is applied over the user's
    // pa.
    InstallerChoice::apply();
    EXPECT_EQ(appLanguageNotifier().value(), AppLanguage::english);
    EXPECT_EQ(applied(), s("en"));
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(InstallerChoiceTest, AnUnreadableFileIsReportedAndChangesNothing) {
    // The bytes \xff\xfe are not valid UTF-8. The terms line before them is well formed, yet it
    // must not be applied either: the file counts as a whole or not at all.
    writeFile("termsaccepted=1\nlanguage=\xff\xfehi\n");
    InstallerChoice::apply();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(s("InstallerChoice error: "))) << warnings[0].toStdString();
    EXPECT_EQ(terms(), std::nullopt);

    QFile::remove(root_.file(s("exe/setup.ini")));
    // The file has to be removed first, since a folder cannot be made under a name already in use.
    // The second failure adds one more message to the first.
    QDir().mkpath(root_.file(s("exe/setup.ini")));  // a folder in the file's place
    InstallerChoice::apply();
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_EQ(appLanguageNotifier().value(), AppLanguage::english);
}
