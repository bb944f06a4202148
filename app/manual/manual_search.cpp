/*
 * Filters the manual's topics by a search text and lists the contents entries for what is left.
 * setText rebuilds the kept chapters and the count from the full manual each time, so a new search
 * never narrows an earlier one, and contents() reads that result.
 */
#include "manual_search.h"

namespace orvanta {

bool ManualSearch::matches(const ManualTopic& topic, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    const QChar blank(QLatin1Char(' '));
    QString text = topic.title + blank + topic.shortcut.value_or(QString()) + blank +
                   topic.menuPath.value_or(QString()) + blank + topic.intro + blank +
                   topic.steps.join(blank) + blank + topic.notes.join(blank);
    // The blanks stop a word from forming across two fields, but a query that itself holds a blank
    // can match over such a join.
    for (const ManualKeyRow& row : topic.keys) text += blank + row.key + blank + row.description;
    return text.toLower().contains(q);
}

void ManualSearch::setText(const QString& text) {
    text_ = text;
    kept_.clear();
    found_ = 0;
    for (const ManualChapter& chapter : ManualContent::chapters()) {
        ManualChapter kept{chapter.title, {}};
        for (const ManualTopic& topic : chapter.topics)
            if (matches(topic, text_)) kept.topics.append(topic);
        // A chapter without a match is dropped, so the contents show no heading over an empty
        // list.
        if (kept.topics.isEmpty()) continue;
        found_ += static_cast<int>(kept.topics.size());
        kept_.append(std::move(kept));
    }
}

QList<ManualContentsEntry> ManualSearch::contents() const {
    QList<ManualContentsEntry> out;
    const QString guide = QStringLiteral("How to read this manual");
    if (!searching()) out.append({guide, guide, true});
    for (const ManualChapter& chapter : kept_) {
        // The prefixes keep a chapter and a topic of the same title apart as jump targets.
        out.append({QStringLiteral("chapter:") + chapter.title, chapter.title, true});
        for (const ManualTopic& topic : chapter.topics)
            out.append({QStringLiteral("topic:") + topic.title, topic.title, false});
    }
    if (!searching()) {
        out.append(
            {QStringLiteral("All Shortcut Keys"), QStringLiteral("All Shortcut Keys"), true});
        out.append({QStringLiteral("Support"), QStringLiteral("Support"), true});
    }
    return out;
}

}  // namespace orvanta
