#pragma once
// The user manual "How to Use" inside the home shell: a search box over the contents on the
// left and the manual on the right (cover, reading guide, chapters, all shortcut keys, support).
// Typing filters the topics; a contents entry brings its block to the top. Print and Save PDF
// lay the manual out as its PDF document (off the interface's thread) and hand the bytes on.
#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "manual/manual_pdf.h"
#include "manual/manual_search.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextBrowser;

namespace orvanta {

class DesktopManualPage final : public QWidget {
    Q_OBJECT
  public:
    // The support lines and the document's author name `maker`.
    explicit DesktopManualPage(const MakerContact& maker, QWidget* parent = nullptr);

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

    QPushButton* printButton() const { return print_; }
    QPushButton* savePdfButton() const { return savePdf_; }
    // True while the PDF is being built: both buttons are disabled and ignore presses.
    bool busy() const { return busy_; }

    // What lays the document out, given the logo's bytes; run on a thread of its own. Tests
    // put in one that fails or waits.
    using PdfBuilder = std::function<ManualPdfResult(const std::optional<QByteArray>& logo)>;
    void setPdfBuilder(PdfBuilder builder) { builder_ = std::move(builder); }

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void onSearch(const QString& text);
    void rebuild();
    void retranslate();
    QString html() const;
    void setBusy(bool busy);
    // The document's bytes, or nothing when a build is running already or this one failed (the
    // failure shown as "PDF: " and its text). The page may be gone when it answers.
    static QCoro::Task<std::optional<QByteArray>> obtainPdf(QPointer<DesktopManualPage> page);
    static QCoro::Task<> printManual(QPointer<DesktopManualPage> page);
    static QCoro::Task<> saveManual(QPointer<DesktopManualPage> page);

    ManualSearch search_;
    QLabel* title_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QLabel* found_ = nullptr;
    QListWidget* contents_ = nullptr;
    QTextBrowser* body_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* savePdf_ = nullptr;
    bool busy_ = false;
    MakerContact maker_;
    PdfBuilder builder_;
};

}  // namespace orvanta
