/*
 * Stacks the title bar over a page that centres an icon, a message and one button between two
 * equal stretches. The constructor does all the building, and Qt's parent tree owns the widgets it
 * makes. Both ways out, a click and the Enter key, end in the button's clicked signal, which calls
 * WindowControl::close().
 */
#include "screens/shell/too_many_windows_app.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "platform/window_control.h"
#include "widgets/bars/desktop_title_bar.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {
constexpr QRgb kPage = 0xFFF3F8FF;
// Names the language outright, so the text does not depend on which language is current.
QString english(const QString& key) {
    return AppStrings::get(key, AppLanguage::english);
}
constexpr QRgb kDarkBlue = 0xFF1A365D;
}  // namespace

TooManyWindowsApp::TooManyWindowsApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tooManyWindowsApp"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBar_ = new DesktopTitleBar(this);
    column->addWidget(titleBar_);

    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tooManyWindowsPage"));
    // A plain child widget leaves its background unpainted; without this the palette's Window
    // colour below would not show.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kPage));
    page->setPalette(pal);
    auto* centre = new QVBoxLayout(page);
    centre->setSpacing(12);
    centre->addStretch(1);

    auto* icon = new QLabel(page);
    icon->setPixmap(
        lineIconPixmap(LineIcon::window, 56, QColor::fromRgba(kDarkBlue), devicePixelRatioF()));
    centre->addWidget(icon, 0, Qt::AlignHCenter);

    // Always English: the stored language has not been loaded in this window.
    title_ = new QLabel(english(QStringLiteral("dsk_window_limit_title"))
                            .replace(QStringLiteral("{count}"), QString::fromLatin1(kWindowCount)),
                        page);
    title_->setObjectName(QStringLiteral("windowLimitTitle"));
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    title_->setFont(titleFont);
    // The same colour as kDarkBlue, written out for the style sheet; change the two together.
    title_->setStyleSheet(QStringLiteral("color: #1A365D;"));
    title_->setAlignment(Qt::AlignCenter);
    centre->addWidget(title_);

    auto* body = new QLabel(english(QStringLiteral("dsk_window_limit_body")), page);
    body->setObjectName(QStringLiteral("windowLimitBody"));
    body->setAlignment(Qt::AlignCenter);
    centre->addWidget(body);
    centre->addSpacing(8);

    close_ = new QPushButton(english(QStringLiteral("close")), page);
    close_->setObjectName(QStringLiteral("windowLimitClose"));
    close_->setMinimumWidth(120);
    connect(close_, &QPushButton::clicked, this, []() { WindowControl::close(); });
    centre->addWidget(close_, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    column->addWidget(page, 1);

    // Enter needs this too: keyPressEvent honours it only while this button is the focus widget.
    close_->setFocus();
}

// Space presses the focused button by itself; Enter does so here.
void TooManyWindowsApp::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key, Key_Enter the one on the number pad. The event gets here when
    // the focused button leaves it unhandled.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() == close_) {
        close_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvanta
