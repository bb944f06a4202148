/*
 * Carries the choices made in the installer into the application's preferences. The setup file is
 * read and decoded as a whole, split into lines and parsed into lower-case keys with their values;
 * apply() then acts on the accepted terms and the language. A missing file means no choices, while
 * an unreadable one raises an error that apply() logs without passing it on.
 */
#include "installer_choice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#include <exception>

#include "services/prefs/app_language_store.h"
#include "utils/data_error.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

namespace {

// An empty value means the application's own folder is used.
QString& folderOverride() {
    static QString folder;
    return folder;
}

// Files saved by Windows editors start with a byte-order mark; it counts as a blank.
bool isBlank(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimBlanks(QStringView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin).toString();
}

}  // namespace

void InstallerChoice::setFolderForTests(const QString& folder) {
    folderOverride() = folder;
}

// A line such as "TermsAccepted = 1" gives the key "termsaccepted" with the value "1"; the value
// keeps its case.
InstallerChoice::Choices InstallerChoice::_parse(const QStringList& lines) {
    Choices out;
    for (const QString& raw : lines) {
        const QString line = trimBlanks(raw);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign and those with nothing before it.
        if (eq <= 0) continue;
        // Needed as well, since a comment like "; a=b" does contain an equals sign.
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('['))) continue;
        out.insert(trimBlanks(QStringView(line).left(eq)).toLower(),
                   trimBlanks(QStringView(line).mid(eq + 1)));
    }
    return out;
}

InstallerChoice::Choices InstallerChoice::readSetupIni() {
    const QString folder =
        folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
    QFile file(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(file.fileName() + QStringLiteral(": ") + file.errorString());
    // Stateless makes a character cut off at the end of the file an error instead of input kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) throw DataError(file.fileName() + QStringLiteral(": not UTF-8"));
    // The two-character ending stands first, so a Windows line end is one break and not two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return _parse(text.split(lineEnd));
}

void InstallerChoice::apply() {
    try {
        const Choices choices = readSetupIni();
        if (choices.isEmpty()) return;
        PreferenceStore& prefs = PreferenceStore::instance();
        // Any other value leaves the stored preference as it is; acceptance is never withdrawn
        // here.
        if (choices.value(QStringLiteral("termsaccepted")) == QLatin1String("1"))
            prefs.setBool(QString::fromLatin1(kTermsAcceptedKey), true);
        const auto it = choices.constFind(QStringLiteral("language"));
        if (it == choices.cend()) return;
        const auto language = appLanguageFromCode(*it);
        if (!language) return;
        const QString appliedKey = QString::fromLatin1(kLanguageAppliedKey);
        // A code is applied once, so a language the user picks later is not overwritten by the
        // same file.
        if (prefs.getString(appliedKey) == *it) return;
        AppLanguageStore::set(*language);
        // Stored after the language is set, so if setting it throws, the next call tries again.
        prefs.setString(appliedKey, *it);
    } catch (const DataError& e) {
        qWarning().noquote() << QStringLiteral("InstallerChoice error: ") + e.message();
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("InstallerChoice error: ") +
                                    QString::fromLocal8Bit(e.what());
    }
}

}  // namespace orvanta
