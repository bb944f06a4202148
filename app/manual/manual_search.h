#pragma once
// What the manual page shows for a search text: the chapters with their matching topics, the
// count found and the contents entries. Blank text shows the whole manual with its cover,
// reading guide, shortcut chapter and support block; any other text shows only the topics.
#include <QtCore/QList>
#include <QtCore/QString>

#include "manual_content.h"

namespace orvanta {

struct ManualContentsEntry {
    QString jumpId;  // "How to read this manual", "chapter:<title>", "topic:<title>", ...
    QString text;
    bool chapterLevel = false;  // bold and less indented; topics are smaller and grey
};

class ManualSearch {
  public:
    ManualSearch() { setText(QString()); }

    // A topic matches when its searchable text (title, shortcut, menu path, intro, steps,
    // notes and key rows, blank-separated) contains the trimmed, lower-cased query as plain
    // text, case ignored. A blank query matches every topic.
    static bool matches(const ManualTopic& topic, const QString& query);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    bool searching() const { return !text_.trimmed().isEmpty(); }
    // The chapters that keep at least one matching topic, with only those topics, in order.
    const QList<ManualChapter>& chapters() const { return kept_; }
    int foundCount() const { return found_; }
    bool nothingFound() const { return searching() && found_ == 0; }
    QList<ManualContentsEntry> contents() const;

  private:
    QString text_;
    QList<ManualChapter> kept_ = ManualContent::chapters();
    int found_ = 0;
};

}  // namespace orvanta
