/*
 * Lays a dimming cover over a whole page with a white panel at its foot, and follows the page's
 * size through an event filter. Content goes into the column before open(), which measures, shows
 * and focuses. Both ways out end in close(), which runs once and leaves the object unusable;
 * dismiss() also runs the callback.
 */
#include "reports/ledger/ledger_bottom_panel.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace orvanta {

LedgerBottomPanel::LedgerBottomPanel(QWidget* page, double heightShare, bool fixedShare,
                                     const QString& objectName)
    : QWidget(page), share_(heightShare), fixed_(fixedShare) {
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QWidget(this);
    panel_->setObjectName(objectName + QStringLiteral("Panel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the background and round corners do not spread to the
    // content.
    panel_->setStyleSheet(QStringLiteral("#%1 { background: white; border-top-left-radius: 16px; "
                                         "border-top-right-radius: 16px; }")
                              .arg(panel_->objectName()));
    column_ = new QVBoxLayout(panel_);
    column_->setContentsMargins(20, 16, 20, 16);
    column_->setSpacing(8);
    page->installEventFilter(this);
    hide();
}

void LedgerBottomPanel::open(QWidget* focus) {
    place();
    show();
    raise();
    (focus ? focus : this)->setFocus(Qt::OtherFocusReason);
}

void LedgerBottomPanel::close() {
    if (closing_) return;
    closing_ = true;
    setObjectName(QString());  // no longer found as the page's open panel
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    hide();
    // Deletion waits because close() can be reached from this widget's own mouse or key handler,
    // which must still return.
    deleteLater();
}

void LedgerBottomPanel::dismiss() {
    if (closing_) return;
    // The callback is taken out first and run after close(), so it can open another panel of the
    // same name.
    std::function<void()> onDismiss = std::move(onDismiss_);
    close();
    if (onDismiss) onDismiss();
}

void LedgerBottomPanel::place() {
    QWidget* page = parentWidget();
    if (!page) return;
    setGeometry(page->rect());
    const int most = static_cast<int>(page->height() * share_);
    // On a page 800 high with a share of 0.5, content wanting 300 gets 300 and starts at 500; a
    // fixed share gets 400.
    const int height = fixed_ ? most : std::min(most, panel_->sizeHint().height());
    panel_->setGeometry(0, page->height() - height, page->width(), height);
}

bool LedgerBottomPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void LedgerBottomPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));  // the scrim over the page
}

void LedgerBottomPanel::mousePressEvent(QMouseEvent* event) {
    // Clicks on the panel that its content leaves unhandled also arrive here, and do nothing.
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void LedgerBottomPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // The page behind takes no keys while the panel is open.
    event->accept();
}

}  // namespace orvanta
