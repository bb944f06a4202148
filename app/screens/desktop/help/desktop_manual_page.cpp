/*
 * Shows the manual as one HTML document beside a list of its contents, and turns it into PDF bytes
 * for printing or saving. search_ holds the filter: onSearch() changes it, then rebuild() draws
 * the found count, the contents list and the body from it, so the three agree. A contents entry
 * carries a jump identifier, which anchor() turns into the name that html() placed in the body.
 * Both buttons go through obtainPdf(), which lets one build run at a time, waits for a worker
 * thread and copes with the page being deleted meanwhile.
 */
#include "screens/desktop/help/desktop_manual_page.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThread>
#include <QtGui/QTextBlock>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <memory>

#include "documents/pdf_common.h"
#include "documents/report_output.h"
#include "language/app_strings.h"
#include "manual/help_key_lists.h"
#include "manual/manual_pdf.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/data_error.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/line_icon.h"
#include "widgets/pages/page_background.h"

namespace orvanta {

namespace {

// Width in pixels of the contents list; the body takes the rest.
constexpr int contentsWidth = 270;
const char* const accent = "#2563EB";
const char* const dark = "#0F2942";

// Escaped for the body; a run of blanks keeps its width ("  -  " in the subtitle).
QString esc(const QString& text) {
    // Escaping has to come first: done afterwards, it would also escape the ampersand of the
    // no-break spaces put in here. Two blanks become a no-break space and an ordinary blank, which
    // HTML does not collapse into one.
    return text.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
}

// A text with its [key] pieces in bold accent type.
QString marked(const QString& text) {
    // Each span is escaped by itself, so the tags added around a key stay live while any markup
    // characters in the manual's text show as plain characters.
    QString out;
    for (const ManualSpan& span : ManualContent::spans(text))
        out += span.isKey ? QStringLiteral("<b style=\"color:%1\">%2</b>")
                                .arg(QLatin1String(accent), esc(span.text))
                          : esc(span.text);
    return out;
}

// The manual's anchors are names without blanks or punctuation.
QString anchor(const QString& jumpId) {
    // Hex digits of the UTF-8 bytes keep different identifiers apart and need no escaping, and the
    // leading letter means a name never starts with a digit. "Support" becomes "j537570706f7274".
    // html() and jumpTo() must both go through this function, or a jump finds no target.
    return QStringLiteral("j") + QString::fromLatin1(jumpId.toUtf8().toHex());
}

// Builds a two-column table under a fixed English heading row; keyWidth is the width of the key
// column and is repeated in each row. An empty list still gives the heading row.
QString keyTable(const QList<ManualKeyRow>& rows, int keyWidth) {
    QString out = QStringLiteral(
                      "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
                      "style=\"border-color:#CBD5E1; border-collapse:collapse; margin-top:6px\">"
                      "<tr style=\"background:#EEF4FC\"><td "
                      "width=\"%1\"><b>Key</b></td><td><b>What it does</b></td></tr>")
                      .arg(keyWidth);
    // The width is filled in first, then both texts in a single arg() call. That call does not
    // look for place markers inside the inserted texts, so a key or description containing a
    // percent sign and a digit stays as written.
    for (const ManualKeyRow& row : rows)
        out += QStringLiteral(
                   "<tr><td width=\"%1\" valign=\"middle\"><b>%2</b></td><td "
                   "valign=\"middle\">%3</td></tr>")
                   .arg(keyWidth)
                   .arg(esc(row.key), esc(row.description));
    return out + QStringLiteral("</table>");
}

// Draws a white title on a dark band, with the jump target just before it. The identifier is
// passed separately because it can differ from the title: chapters put "chapter:" in front, while
// "All Shortcut Keys" uses the title alone.
QString band(const QString& title, const QString& jumpId) {
    return QStringLiteral(
               "<a name=\"%1\"></a><table width=\"100%\" cellpadding=\"14\" "
               "style=\"background:%2; margin-top:24px; margin-bottom:8px\"><tr><td>"
               "<span style=\"color:white; font-size:20pt; font-weight:bold\">%3</span>"
               "</td></tr></table>")
        .arg(anchor(jumpId), QLatin1String(dark), esc(title));
}

QString subHeading(const QString& text) {
    return QStringLiteral("<p style=\"margin-top:12px; font-size:12pt\"><b>%1</b></p>")
        .arg(esc(text));
}

// Lays out one topic: title with optional shortcut, menu path, introduction, numbered steps, keys
// and notes, where a part without content gets no heading. The anchor is made from "topic:" and
// the title, so two topics with the same title would share one jump target.
QString topicBlock(const ManualTopic& t) {
    QString out =
        QStringLiteral("<a name=\"%1\"></a>").arg(anchor(QStringLiteral("topic:") + t.title));
    out += QStringLiteral(
               "<table width=\"100%\" style=\"margin-top:18px\"><tr><td><span "
               "style=\"font-size:15pt; font-weight:bold; color:%1\">%2</span></td>")
               .arg(QLatin1String(dark), esc(t.title));
    // The shortcut is a second cell in the title's row, so the row may only be closed after this
    // test.
    if (t.shortcut)
        out += QStringLiteral(
                   "<td align=\"right\"><span style=\"background:#EEF4FC; color:%1; "
                   "font-weight:bold\">&nbsp;%2&nbsp;</span></td>")
                   .arg(QLatin1String(dark), esc(*t.shortcut));
    out += QStringLiteral("</tr></table><hr style=\"background:%1; height:2px; border:none\"/>")
               .arg(QLatin1String(accent));
    if (t.menuPath)
        out +=
            QStringLiteral(
                "<p><b>Menu:&nbsp; </b><span style=\"color:#64748B; font-size:9pt\">%1</span></p>")
                .arg(esc(*t.menuPath));
    if (!t.intro.isEmpty()) out += QStringLiteral("<p>%1</p>").arg(marked(t.intro));
    out += QStringLiteral("<table cellpadding=\"3\">");
    // Steps are numbered from 1: index 0 gets the badge 1. The step text is inserted last, so no
    // later arg() call can replace something inside it.
    for (qsizetype i = 0; i < t.steps.size(); ++i)
        out += QStringLiteral(
                   "<tr><td valign=\"top\"><span style=\"background:%1; color:white; "
                   "font-weight:bold; font-size:9pt\">&nbsp;%2&nbsp;</span></td><td>%3</td></tr>")
                   .arg(QLatin1String(dark))
                   .arg(i + 1)
                   .arg(marked(t.steps[i]));
    out += QStringLiteral("</table>");
    if (!t.keys.isEmpty())
        out += subHeading(QStringLiteral("Keys on this screen")) + keyTable(t.keys, 170);
    if (!t.notes.isEmpty()) {
        out += subHeading(QStringLiteral("Good to know")) +
               QStringLiteral("<ul style=\"font-size:9.5pt\">");
        for (const QString& n : t.notes) out += QStringLiteral("<li>%1</li>").arg(marked(n));
        out += QStringLiteral("</ul>");
    }
    return out;
}

}  // namespace

// The default builder captures its own copy of `maker` and not the page, because it runs on the
// worker thread, where the page may already have been deleted.
DesktopManualPage::DesktopManualPage(const MakerContact& maker, QWidget* parent)
    : QWidget(parent), maker_(maker), builder_([maker](const std::optional<QByteArray>& logo) {
          return ManualPdf::buildNow(logo, maker);
      }) {
    setObjectName(QStringLiteral("desktopManualPage"));
    fillWithPageBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("manualToolbar"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(20, 10, 20, 10);
    bar->setSpacing(12);
    title_ = new QLabel(toolbar);
    QFont big = title_->font();
    big = scaledFont(big, 1.4);
    big.setBold(true);
    title_->setFont(big);
    bar->addWidget(title_);
    bar->addStretch(1);
    searchBox_ = new QLineEdit(toolbar);
    searchBox_->setObjectName(QStringLiteral("manualSearch"));
    searchBox_->setFixedWidth(300);
    searchBox_->setClearButtonEnabled(true);
    bar->addWidget(searchBox_);
    found_ = new QLabel(toolbar);
    found_->setObjectName(QStringLiteral("manualFound"));
    // The fixed width keeps the search box from shifting when the count appears or disappears.
    found_->setFixedWidth(90);
    bar->addWidget(found_);
    const QColor iconColor{QLatin1String(dark)};
    print_ = new QPushButton(toolbar);
    print_->setObjectName(QStringLiteral("manualPrint"));
    // The pixmap is drawn for the device pixel ratio at the time the page is created, so that it
    // is sharp on dense screens.
    print_->setIcon(lineIconPixmap(LineIcon::printer, 18, iconColor, devicePixelRatioF()));
    bar->addWidget(print_);
    savePdf_ = new QPushButton(toolbar);
    savePdf_->setObjectName(QStringLiteral("manualSavePdf"));
    savePdf_->setIcon(lineIconPixmap(LineIcon::document, 18, iconColor, devicePixelRatioF()));
    bar->addWidget(savePdf_);
    outer->addWidget(toolbar);

    auto* split = new QHBoxLayout();
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    contents_ = new QListWidget(this);
    contents_->setObjectName(QStringLiteral("manualContents"));
    contents_->setFixedWidth(contentsWidth);
    split->addWidget(contents_);
    body_ = new QTextBrowser(this);
    body_->setObjectName(QStringLiteral("manualBody"));
    // The browser must not follow links by itself; the body is moved by jumpTo() and by scrolling.
    body_->setOpenLinks(false);
    // A permanent bar keeps the text width the same whether a search leaves a long or a short
    // document.
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    split->addWidget(body_, 1);
    outer->addLayout(split, 1);

    connect(searchBox_, &QLineEdit::textChanged, this, &DesktopManualPage::onSearch);
    // The coroutine gets a guarded pointer instead of `this`, since it goes on after the click
    // handler has returned and may outlast the page.
    connect(print_, &QPushButton::clicked, this,
            [this] { printManual(QPointer<DesktopManualPage>(this)); });
    connect(savePdf_, &QPushButton::clicked, this,
            [this] { saveManual(QPointer<DesktopManualPage>(this)); });
    // A click and a keyboard activation both lead to the jump. Where the platform sends both
    // signals for one click, the second jump lands on the same place and changes nothing.
    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { jumpTo(item->data(Qt::UserRole).toString()); });
    connect(contents_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { jumpTo(item->data(Qt::UserRole).toString()); });
    retranslate();
    rebuild();
    // Focus given to the page itself goes to the search box, so typing starts a search.
    setFocusProxy(searchBox_);
}

bool DesktopManualPage::matches(const ManualTopic& topic, const QString& query) {
    return ManualSearch::matches(topic, query);
}

void DesktopManualPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    searchBox_->setFocus();
}

// The filter must be set before rebuild(), which reads it from search_. The view then returns to
// the top, because the old scroll position belonged to a different document.
void DesktopManualPage::onSearch(const QString& text) {
    search_.setText(text);
    rebuild();
    body_->verticalScrollBar()->setValue(0);
}

// Only identifiers in the current contents are followed, so a topic that the search has filtered
// out leaves the scroll position alone.
void DesktopManualPage::jumpTo(const QString& jumpId) {
    for (const ManualContentsEntry& e : search_.contents()) {
        if (e.jumpId != jumpId) continue;
        body_->scrollToAnchor(anchor(jumpId));
        return;
    }
}

// Redraws everything that depends on search_ or on the language. The contents list is cleared and
// filled anew, so pointers to its items do not survive a call.
void DesktopManualPage::rebuild() {
    found_->setText(search_.searching()
                        ? AppStrings::template_(
                              QStringLiteral("dsk_manual_found"),
                              {{QStringLiteral("count"), QString::number(search_.foundCount())}})
                        : QString());
    contents_->clear();
    for (const ManualContentsEntry& e : search_.contents()) {
        auto* item = new QListWidgetItem(e.text, contents_);
        // The click and activation handlers read the identifier back from this role; the visible
        // text is indented and could not serve as a key.
        item->setData(Qt::UserRole, e.jumpId);
        QFont f = contents_->font();
        // Chapter-level entries are bold with three leading blanks; the others are smaller and
        // grey with seven, which makes the list read as two levels.
        if (e.chapterLevel) {
            f.setBold(true);
            item->setText(QStringLiteral("   ") + e.text);
        } else {
            f = scaledFont(f, 0.92);
            item->setForeground(QColor(0x64, 0x74, 0x8B));
            item->setText(QStringLiteral("       ") + e.text);
        }
        item->setFont(f);
    }
    body_->setHtml(html());
}

// Without a search the document is cover, reading guide, chapters, shortcut keys and support.
// During a search only the matching chapters remain, or a message when nothing is found. The
// identifiers given to anchor() here must equal the jumpId values in search_.contents(), letter
// for letter, or the entry no longer scrolls.
QString DesktopManualPage::html() const {
    QString out =
        QStringLiteral("<html><body style=\"margin-left:auto\"><div style=\"margin:16px\">");
    if (!search_.searching()) {
        // The cover joins the maker, phone and website lines into one, leaving out the first 7
        // characters of the phone line and the first 9 of the website line. The Support block
        // prints both in full. If the openings of those lines change length, these two numbers
        // must change with them.
        out +=
            QStringLiteral(
                "<table width=\"100%\" cellpadding=\"24\" style=\"background:%1\"><tr><td>"
                "<p style=\"color:white; font-size:30pt; font-weight:bold\">%2</p>"
                "<p style=\"color:#CBD5E1; font-size:12pt\">%3</p><p style=\"color:#CBD5E1\">%4</p>"
                "<p style=\"color:#CBD5E1\">%5</p></td></tr></table>")
                .arg(QLatin1String(dark), esc(ManualContent::coverTitle()),
                     esc(ManualContent::coverSubtitle()), esc(ManualContent::editionLine()),
                     esc(QStringList{ManualContent::makerLine(maker_),
                                     ManualContent::phoneLine(maker_).mid(7),
                                     ManualContent::websiteLine(maker_).mid(9)}
                             .join(QStringLiteral("   |   "))));
        const QString guide = QStringLiteral("How to read this manual");
        out += QStringLiteral(
                   "<a name=\"%1\"></a><p style=\"font-size:16pt; font-weight:bold; "
                   "margin-top:20px\">%2</p>")
                   .arg(anchor(guide), esc(guide));
        out += keyTable(ManualContent::howToRead(), 250);
    } else if (search_.nothingFound()) {
        out += QStringLiteral(
                   "<p align=\"center\" style=\"margin-top:60px; font-size:13pt; "
                   "color:#64748B\">%1</p>")
                   .arg(esc(AppStrings::of(QStringLiteral("dsk_manual_nothing"))));
    }
    for (const ManualChapter& chapter : search_.chapters()) {
        out += band(chapter.title, QStringLiteral("chapter:") + chapter.title);
        for (const ManualTopic& t : chapter.topics) out += topicBlock(t);
    }
    if (!search_.searching()) {
        out += band(QStringLiteral("All Shortcut Keys"), QStringLiteral("All Shortcut Keys"));
        const std::pair<const char*, const QList<HelpKeyRow>*> lists[] = {
            {"dsk_help_general", &HelpKeyLists::general()},
            {"dsk_help_voucher", &HelpKeyLists::voucher()},
            {"rpt_bank_recon_title", &HelpKeyLists::bankRecon()}};
        // The headings are fetched in English whatever the interface language, in keeping with the
        // fixed English headings of the rest of the manual.
        for (const auto& [key, rows] : lists)
            out += subHeading(AppStrings::get(QString::fromLatin1(key), AppLanguage::english)) +
                   keyTable(ManualPdf::helpKeys(*rows), 170);
        out += QStringLiteral(
                   "<a name=\"%1\"></a><table width=\"100%\" cellpadding=\"18\" "
                   "style=\"background:#EEF4FC; margin-top:24px\"><tr><td>"
                   "<p style=\"font-size:16pt; font-weight:bold\">Support</p><p>%2</p><p>%3</p>"
                   "<p>%4</p><p style=\"color:#64748B; font-size:9pt\">%5</p></td></tr></table>")
                   .arg(anchor(QStringLiteral("Support")), esc(ManualContent::makerLine(maker_)),
                        esc(ManualContent::phoneLine(maker_)),
                        esc(ManualContent::websiteLine(maker_)), esc(ManualContent::editionLine()));
    }
    return out + QStringLiteral("</div></body></html>");
}

// Keeps the flag and the two buttons in step. It must be called on the interface thread, as it
// changes widgets.
void DesktopManualPage::setBusy(bool busy) {
    busy_ = busy;
    print_->setEnabled(!busy);
    savePdf_->setEnabled(!busy);
}

namespace {

// What the builder's thread hands back: the bytes, or the failure's text.
struct BuildOutcome {
    // `bytes` counts only when `ok` is true, and `error` only when it is false. The flag decides,
    // not the error text, since an exception may carry an empty message.
    QByteArray bytes;
    QString error;
    bool ok = false;
};

// A logo that is missing, unreadable or empty gives nothing, and the builder is then called
// without one instead of the build being given up here.
std::optional<QByteArray> logoBytes() {
    QFile file(assetPath(QStringLiteral("assets/orvanta_logo.png")));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

// Runs `builder` on a thread of its own; the future gets its outcome, failures included.
QFuture<BuildOutcome> buildOffThread(DesktopManualPage::PdfBuilder builder,
                                     std::optional<QByteArray> logo) {
    // QPromise cannot be copied, so the thread's function holds it through a shared pointer, which
    // also keeps it alive after this function has returned.
    auto promise = std::make_shared<QPromise<BuildOutcome>>();
    QFuture<BuildOutcome> future = promise->future();
    promise->start();
    QThread* worker = QThread::create([promise, builder = std::move(builder), logo] {
        BuildOutcome outcome;
        // An exception must not leave the thread's function, as that would end the program, so
        // failures become text in the outcome. DataError is tried first so that its own message()
        // is used.
        try {
            outcome.bytes = builder(logo).bytes;
            outcome.ok = true;
        } catch (const DataError& e) {
            outcome.error = e.message();
        } catch (const std::exception& e) {
            outcome.error = QString::fromLocal8Bit(e.what());
        }
        // The result must be added before finish(), which is what lets the waiting coroutine
        // continue.
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    // The thread object deletes itself once it has finished; nobody else keeps a pointer to it.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return future;
}

// Does nothing when the page is gone, so callers may pass their pointer on without testing it
// after a wait.
void showError(QPointer<DesktopManualPage> page, const QString& text) {
    if (page) NoticeBar::of(page)->post(QStringLiteral("PDF: ") + text, NoticeBar::Tone::error);
}

}  // namespace

// Marks the page busy, builds on a worker thread, and clears the mark again before handing over
// the bytes or reporting the failure. Callers therefore get nothing only when there is nothing
// left for them to report.
QCoro::Task<std::optional<QByteArray>> DesktopManualPage::obtainPdf(
    QPointer<DesktopManualPage> page) {
    if (!page || page->busy_) co_return std::nullopt;
    // Set before the first wait, so a second press that arrives during the build meets the test
    // above and returns.
    page->setBusy(true);
    // The builder is copied and the logo read here, on the interface thread, so the worker needs
    // nothing from the page and a setPdfBuilder() call during the build affects only the next one.
    QFuture<BuildOutcome> future = buildOffThread(page->builder_, logoBytes());
    const BuildOutcome outcome = co_await future;
    // The page may have been deleted during the wait, so the pointer is tested again. The bytes
    // are still returned in that case, and printing or saving goes on without the page.
    if (page) page->setBusy(false);
    if (!outcome.ok) {
        showError(page, outcome.error);
        co_return std::nullopt;
    }
    co_return outcome.bytes;
}

QCoro::Task<> DesktopManualPage::printManual(QPointer<DesktopManualPage> page) {
    // The bytes live in the coroutine's frame, so they stay valid for as long as the dialog is
    // awaited. The buttons are already enabled again by then, because the busy state covers the
    // build only.
    const std::optional<QByteArray> bytes = co_await obtainPdf(page);
    if (!bytes) co_return;
    QString failure;
    try {
        co_await PdfCommon::printWithDialog(*bytes, ManualPdf::fileName(),
                                            PageFormat(QPageSize(QPageSize::A4)));
    } catch (const DataError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) showError(page, failure);
}

// Follows the same course as printManual(), with the bytes going to the save step; a build failure
// has already been shown by obtainPdf(), so no bytes means a silent return.
QCoro::Task<> DesktopManualPage::saveManual(QPointer<DesktopManualPage> page) {
    const std::optional<QByteArray> bytes = co_await obtainPdf(page);
    if (!bytes) co_return;
    QString failure;
    try {
        co_await ReportOutputScope::saveAndOpen(*bytes, QStringLiteral("pdf"),
                                                QStringLiteral("PDF"), ManualPdf::fileName());
    } catch (const DataError& e) {
        failure = e.message();
    }
    // The user would otherwise believe the manual saved.
    if (!failure.isEmpty()) showError(page, failure);
}

// Sets the toolbar's texts and ends with rebuild(), because the found count and the "nothing
// found" message are in the interface language too.
void DesktopManualPage::retranslate() {
    title_->setText(AppStrings::of(QStringLiteral("dsk_help_how_to_use")));
    print_->setText(AppStrings::of(QStringLiteral("dsk_manual_print")));
    savePdf_->setText(AppStrings::of(QStringLiteral("dsk_manual_save_pdf")));
    searchBox_->setPlaceholderText(AppStrings::of(QStringLiteral("dsk_manual_search_hint")));
    rebuild();
}

void DesktopManualPage::changeEvent(QEvent* event) {
    // title_ is null until the constructor has created the toolbar, so a language change arriving
    // before that is left to the constructor's own retranslate().
    if (event->type() == QEvent::LanguageChange && title_) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
