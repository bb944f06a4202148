/*
 * Gives a report page its common frame, parts and keyboard behaviour. The constructors go through
 * frame(), which sets up the body column; the add methods then append to that column in call
 * order, so the order of calls is the order on screen. An event filter on the view button, the
 * fitted tables and the viewport handles Enter, Escape, Home, End and resizing. showLoading() and
 * postNotice() carry the state of a running report to the button, the progress ring and the notice
 * bar.
 */
#include "reports/report_page.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "reports/report_page_frame.h"
#include "theme/control_styles.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/bars/report_output_bar.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/page_background.h"

namespace orvanta {

ReportPage::ReportPage(const QString& objectName, const QString& titleKey, AppScreen screen,
                       QWidget* parent, int spacing, AppBar::Leading leading, Body body)
    : QWidget(parent), bar_(new AppBar(titleKey, screen, leading, this)) {
    frame(objectName, body, spacing);
}

ReportPage::ReportPage(const QString& objectName, QWidget* parent, Body body, int spacing)
    : QWidget(parent) {
    frame(objectName, body, spacing);
}

void ReportPage::frame(const QString& objectName, Body body, int spacing) {
    setObjectName(objectName);
    // The scrolling body takes its layout from frameReportPage(), and only this branch sets
    // scroll_. The other branch builds a body that fills the page, so code that serves both kinds
    // tests scroll_ first.
    if (body == Body::scrolls) {
        const ReportPageFrame frame = frameReportPage(this, bar_, spacing);
        outer_ = frame.outer;
        scroll_ = frame.scroll;
        body_ = frame.body;
        column_ = frame.column;
        return;
    }
    fillWithPageBackground(this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    if (bar_) outer_->addWidget(bar_);
    // The body draws nothing of its own: the page's ground shows through it.
    body_ = new QWidget(this);
    outer_->addWidget(body_, 1);
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(spacing);
}

ReportDateBar* ReportPage::addDateBar(QDate first, QDate last, ReportDateBar::Flow flow) {
    auto* bar = new ReportDateBar(flow, body_);
    bar->setBounds(first, last);
    column_->addWidget(bar);
    return bar;
}

QPushButton* ReportPage::addViewButton(const QString& objectName, std::function<void()> view) {
    view_ = new QPushButton(body_);
    view_->setObjectName(objectName);
    view_->setMinimumHeight(44);
    view_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; border-radius: 8px; font-weight: 600; }"
        "QPushButton:disabled { background: #64748B; color: #F8FAFC; }"
        "QPushButton:focus { border: 2px solid #B45309; }"));
    // Outside a dialog a QPushButton reacts to Space but not to Enter; the filter adds Enter.
    view_->installEventFilter(this);
    connect(view_, &QPushButton::clicked, this, std::move(view));
    column_->addWidget(view_);
    addProgress();
    return view_;
}

CircularProgressIndicator* ReportPage::addProgress() {
    progress_ = new CircularProgressIndicator(36, body_);
    progress_->hide();
    column_->addWidget(progress_, 0, Qt::AlignHCenter);
    return progress_;
}

QLabel* ReportPage::addEmptyNote(const QString& objectName) {
    auto* note = new QLabel(body_);
    note->setObjectName(objectName);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setStyleSheet(control_styles::mutedText(QStringLiteral("padding: 24px;")));
    column_->addWidget(note);
    return note;
}

ReportOutputBar* ReportPage::addOutputBar(std::function<QCoro::Task<>()> print,
                                          const char* printKey) {
    // The key is kept beside the label made from it so that changeEvent() can look the text up
    // again in a new language.
    printKey_ = printKey;
    output_ = new ReportOutputBar(std::move(print), uiText(printKey), body_);
    output_->hide();
    column_->addWidget(output_);
    return output_;
}

void ReportPage::addFooter(const MakerContact& maker) {
    // A body that fills the page has a part that takes the room the others leave.
    if (scroll_) column_->addStretch(1);
    column_->addWidget(new BrandFooter(maker, body_));
}

// Needs a scrolling body and a table that already has its model: setModel() gives the view a new
// selection model, and the connection made here would stay with the old one. The viewport's filter
// is installed once, with the first table, and serves those added later.
void ReportPage::fitTableToPage(QTableView* table) {
    if (fitted_.empty()) scroll_->viewport()->installEventFilter(this);
    fitted_.push_back(table);
    table->installEventFilter(this);
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, table] {
        if (table->hasFocus()) showTableWhole(table);
    });
    fitTableHeights();
}

void ReportPage::fitTableHeights() {
    // The column's own margins stay around the table; a page too low for it still shows a
    // table of some rows, and then scrolls.
    const QMargins margins = column_->contentsMargins();
    // With a viewport 600 high and margins of 16 above and below, a table gets at least 568; with
    // a viewport of 150 the 200 applies.
    const int room = scroll_->viewport()->height() - margins.top() - margins.bottom();
    for (QTableView* table : fitted_) table->setMinimumHeight(std::max(room, 200));
}

// Scrolls no further than needed. With room 500, scroll value 0 and a table from 300 to 700, the
// value becomes min(300, 200) = 200, which brings the bottom edge into view. For a table taller
// than the room the top edge wins, so its first rows are the ones seen.
void ReportPage::showTableWhole(QTableView* table) {
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int top = table->mapTo(body_, QPoint(0, 0)).y();
    const int bottom = top + table->height();
    const int room = scroll_->viewport()->height();
    int value = bar->value();
    if (bottom > value + room) value = std::min(top, bottom - room);
    if (top < value) value = top;
    bar->setValue(value);
}

// Returns true when the key is used up. That includes an empty table, where nothing moves but the
// key still does not reach the view's own handling. Without a current cell the column is -1, which
// is raised to 0.
bool ReportPage::moveToEndRow(QTableView* table, QKeyEvent* key) {
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
    if (key->key() != Qt::Key_Home && key->key() != Qt::Key_End) return false;
    const int rows = table->model()->rowCount();
    if (rows > 0) {
        const int row = key->key() == Qt::Key_Home ? 0 : rows - 1;
        table->setCurrentIndex(
            table->model()->index(row, std::max(0, table->currentIndex().column())));
    }
    return true;
}

void ReportPage::showLoading(bool loading, bool canView) {
    if (view_) {
        // Qt moves the focus on when a focused button is disabled, so the page takes it first and
        // remembers that it did. This has to happen before setEnabled().
        if (loading && view_->hasFocus()) {
            setFocus(Qt::OtherFocusReason);
            viewRefocus_ = true;
        }
        view_->setEnabled(canView);
        if (!loading && viewRefocus_) {
            viewRefocus_ = false;
            // The button gets the focus back only if the page still holds it; a user who moved to
            // another field meanwhile stays there.
            if (hasFocus()) view_->setFocus(Qt::OtherFocusReason);
        }
    }
    if (progress_) progress_->setVisible(loading);
}

// Can be called on every change of state: a text is posted once while it stays the same. An empty
// notice resets the memory, so the same failure after a success is posted again.
void ReportPage::postNotice(const QString& notice) {
    if (!notice.isEmpty() && notice != lastNotice_) postError(notice);
    lastNotice_ = notice;
}

void ReportPage::postError(const QString& message) {
    if (NoticeBar* bar = NoticeBar::of(this)) bar->post(message, NoticeBar::Tone::error);
}

// Enter on a disabled button also returns true, so the key counts as handled although nothing is
// clicked.
bool ReportPage::clickOnEnter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || key->modifiers() != Qt::NoModifier ||
        (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return false;
    if (button->isEnabled()) button->click();
    return true;
}

QWidget* ReportPage::firstFocus() const {
    return view_;
}

bool ReportPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && scroll_ && watched == scroll_->viewport())
        fitTableHeights();
    auto* table = qobject_cast<QTableView*>(watched);
    const bool fitted = table && std::find(fitted_.begin(), fitted_.end(), table) != fitted_.end();
    if (fitted && event->type() == QEvent::FocusIn) showTableWhole(table);
    // Home and End are taken before the table sees them, since QTableView would move within the
    // row instead of to the first or last row.
    if (fitted && event->type() == QEvent::KeyPress &&
        moveToEndRow(table, static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && view_ && watched == view_ && view_->isEnabled()) {
            view_->click();
            return true;
        }
        // Escape is tried here as well as in keyPressEvent(), because a watched widget may use the
        // key itself and never pass it up to the page.
        if (key->key() == Qt::Key_Escape && NavigatorStack::popOnEscape(this, key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ReportPage::keyPressEvent(QKeyEvent* event) {
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void ReportPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        if (output_) output_->setPrintLabel(uiText(printKey_));
        retranslate();
    }
    QWidget::changeEvent(event);
}

void ReportPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Acts only on a page that sits directly in a navigator stack and has no focus widget yet, so
    // a page shown again keeps the field the user left. firstFocus() may give null, for example
    // without a view button.
    if (!qobject_cast<NavigatorStack*>(parentWidget()) || focusWidget()) return;
    if (QWidget* first = firstFocus()) first->setFocus();
}

}  // namespace orvanta
