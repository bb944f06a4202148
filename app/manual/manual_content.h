#pragma once
// The user manual "How to Use": constant English content, shown on the manual page and laid out
// as its PDF. A piece of text in square brackets names a key ("Press [F1] ..."): it is shown
// without the brackets, in bold and in the accent colour.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

#include "services/config/deployment_settings.h"

namespace orvanta {

struct ManualKeyRow {
    QString key;
    QString description;
};

struct ManualTopic {
    QString title;  // unique across the manual: also the topic's jump target and PDF mark
    std::optional<QString> shortcut;
    std::optional<QString> menuPath;
    QString intro;
    QStringList steps;
    QList<ManualKeyRow> keys;
    QStringList notes;
};

struct ManualChapter {
    QString title;
    QList<ManualTopic> topics;
};

// One piece of a text with key markup: plain text, or a key without its brackets.
struct ManualSpan {
    QString text;
    bool isKey = false;
    bool operator==(const ManualSpan&) const = default;
};

struct ManualContent {
    static const QList<ManualChapter>& chapters();
    // The six rows of "How to read this manual".
    static const QList<ManualKeyRow>& howToRead();
    // Splits `text` at its key markup: "[" then one or more characters other than "]" then "]".
    // A lone "[" or an empty "[]" stays text.
    static QList<ManualSpan> spans(const QString& text);

    static QString coverTitle() { return QStringLiteral("How to Use"); }
    static QString coverSubtitle() {
        return QStringLiteral("Orvanta for Desktop  -  Every function with its shortcut key");
    }
    static QString editionLine() {
        return QStringLiteral("Manual version 1, for Orvanta version 1 - 13 October 2026");
    }
    // "Developed by <maker>", the maker named by the deployment.
    static QString makerLine(const MakerContact& maker);
    // "Phone: " and the support numbers; "Website: " and the maker's web address.
    static QString phoneLine(const MakerContact& maker);
    static QString websiteLine(const MakerContact& maker);
};

}  // namespace orvanta
