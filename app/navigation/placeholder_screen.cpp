/*
 * Shows a title bar above a text that lists the page's arguments. The constructor builds the
 * widgets and retranslate() fills the text, again on each language change. Keys go first to the
 * navigator's Esc handling, which works only while this page or a child of it has the focus.
 */
#include "navigation/placeholder_screen.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "theme/app_colors.h"
#include "widgets/pages/page_background.h"

namespace orvanta {

PlaceholderScreen::PlaceholderScreen(QString titleKey, QStringList arguments, QWidget* parent)
    : QWidget(parent), titleKey_(std::move(titleKey)), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("placeholderScreen"));
    // Lets the page itself hold the focus; its label is selectable by mouse only and there may be
    // no other control to take the keys.
    setFocusPolicy(Qt::StrongFocus);
    fillWithPageBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new AppBar(titleKey_, AppScreen::welcome, AppBar::Leading::backArrow, this);
    outer->addWidget(bar_);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(12);
    outer->addLayout(column, 1);
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("placeholderBody"));
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body_);
    column->addStretch(1);
    retranslate();
}

QString PlaceholderScreen::title() const {
    // A title broken over two lines is joined into one: "Day\nBook" becomes "Day Book".
    return AppStrings::of(titleKey_).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void PlaceholderScreen::retranslate() {
    QStringList lines{QStringLiteral("Not built yet")};
    lines << arguments_;
    body_->setText(lines.join(QLatin1Char('\n')));
}

void PlaceholderScreen::keyPressEvent(QKeyEvent* event) {
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void PlaceholderScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PlaceholderScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page of a navigator takes the keys, so that Esc reaches it; one shown inside another
    // screen leaves the focus where it is.
    if (qobject_cast<NavigatorStack*>(parentWidget())) setFocus();
}

QString PlaceholderScreen::arg(const char* name, const QString& value) {
    // Only a null string shows as "none". An empty one that is not null leaves nothing after the
    // colon.
    return QString::fromLatin1(name) + QStringLiteral(": ") +
           (value.isNull() ? QStringLiteral("none") : value);
}

QString PlaceholderScreen::arg(const char* name, const std::optional<int>& value) {
    // No value becomes a null string and so "none", while 0 shows as "0".
    return arg(name, value ? QString::number(*value) : QString());
}

}  // namespace orvanta
