#pragma once
// The user manual "How to Use" inside the home shell: a search box over the contents on the
// left and the manual on the right (cover, reading guide, chapters, all shortcut keys, support).
// Typing filters the topics; a contents entry brings its block to the top.
#include <QtWidgets/QWidget>

#include "manual/manual_search.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTextBrowser;

namespace orvanta {

class DesktopManualPage final : public QWidget {
    Q_OBJECT
  public:
    explicit DesktopManualPage(QWidget* parent = nullptr);

    // The search rule of the page (ManualSearch::matches).
    static bool matches(const ManualTopic& topic, const QString& query);

    const ManualSearch& search() const { return search_; }
    QLineEdit* searchBox() const { return searchBox_; }
    QLabel* foundLabel() const { return found_; }
    QListWidget* contentsPanel() const { return contents_; }
    QTextBrowser* body() const { return body_; }
    // Scrolls the body so that the block of `jumpId` is at the top; an identifier whose block is
    // not shown does nothing.
    void jumpTo(const QString& jumpId);

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void onSearch(const QString& text);
    void rebuild();
    void retranslate();
    QString html() const;

    ManualSearch search_;
    QLabel* title_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QLabel* found_ = nullptr;
    QListWidget* contents_ = nullptr;
    QTextBrowser* body_ = nullptr;
};

}  // namespace orvanta
