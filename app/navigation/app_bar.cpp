/*
 * Builds a screen's top bar as one row: a leading box, the title and a trailing box with the
 * navigation widget. The constructor creates the parts once; afterwards only the title text and
 * the arrow's visibility change, the text on a new key or a language change, the visibility when
 * the bar is shown or given a new parent. A click on the arrow goes to the screen's own callback
 * if one is set, otherwise to the surrounding navigator.
 */
#include "app_bar.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "theme/app_theme.h"
#include "widgets/bars/smart_navigation.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

constexpr int kLeadingWidth = 56;
constexpr int kLogoSize = 32;

}  // namespace

AppBar::AppBar(QString titleKey, AppScreen screen, Leading leading, QWidget* parent)
    : QFrame(parent), titleKey_(std::move(titleKey)), leading_(leading) {
    setObjectName(QStringLiteral("appBar"));
    setProperty("appBar", true);
    // Lets a style sheet background be painted on this QFrame subclass.
    setAttribute(Qt::WA_StyledBackground);
    const AppTheme& theme = AppTheme::light();
    setFixedHeight(theme.appBarHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(theme.primary));
    setPalette(pal);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    // The leading box and an equal spacer on the right keep the title in the middle.
    leadingBox_ = new QWidget(this);
    leadingBox_->setFixedWidth(kLeadingWidth);
    auto* leadingRow = new QHBoxLayout(leadingBox_);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    if (leading_ == Leading::backArrow) {
        back_ = new QToolButton(leadingBox_);
        back_->setObjectName(QStringLiteral("appBarBack"));
        back_->setAutoRaise(true);
        // A click on the arrow leaves the keyboard focus where it was in the page.
        back_->setFocusPolicy(Qt::NoFocus);
        back_->setIcon(QIcon(lineIconPixmap(LineIcon::back, 22, Qt::white, devicePixelRatioF())));
        back_->setIconSize(QSize(22, 22));
        back_->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; }"
                           "QToolButton:hover { background: rgba(255,255,255,38); "
                           "border-radius: 18px; }"));
        back_->setFixedSize(40, 40);
        connect(back_, &QToolButton::clicked, this, &AppBar::goBack);
        leadingRow->addWidget(back_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    } else if (leading_ == Leading::logo) {
        logo_ = new QLabel(leadingBox_);
        logo_->setObjectName(QStringLiteral("appBarLogo"));
        QPixmap image =
            assetImage(QStringLiteral("assets/orvanta_logo.png"), kLogoSize, devicePixelRatioF());
        // Without the logo image, a receipt icon of the same size takes its place, so the layout
        // does not change.
        if (image.isNull())
            image = lineIconPixmap(LineIcon::receipt, kLogoSize, Qt::white, devicePixelRatioF());
        logo_->setPixmap(image);
        leadingRow->addWidget(logo_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    row->addWidget(leadingBox_);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("appBarTitle"));
    title_->setProperty("appBarTitle", true);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(theme.appBarTitle.font());
    QPalette titlePal = title_->palette();
    titlePal.setColor(QPalette::WindowText, QColor::fromRgba(theme.appBarTitle.color));
    title_->setPalette(titlePal);
    row->addWidget(title_, 1);

    auto* trailing = new QWidget(this);
    trailing->setFixedWidth(kLeadingWidth);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->addStretch(1);
    navigation_ = new SmartNavigation(screen, trailing);
    trailingRow->addWidget(navigation_);
    row->addWidget(trailing);
    // Has to come after title_ is created, since it writes the first text into that label.
    retranslate();
}

QString AppBar::title() const {
    return title_->text();
}

void AppBar::setTitleKey(const QString& titleKey) {
    titleKey_ = titleKey;
    retranslate();
}

bool AppBar::hidesBackArrow(const QWidget* widget) {
    // The walk starts at the widget itself and goes up to the window, so the mark works at any
    // depth above the bar.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property("hidesBackArrow").toBool()) return true;
    return false;
}

bool AppBar::backArrowShown() const {
    // back_ is null for the logo and none variants, which therefore always answer false.
    return back_ && !hidesBackArrow(this);
}

void AppBar::goBack() {
    if (onBack_) {
        // The callback runs from a copy, so it stays alive even if the call replaces onBack_ or
        // deletes this bar. Nothing after the call touches the object.
        const auto onBack = onBack_;
        onBack();
        return;
    }
    // At depth 1 the page is the navigator's last one, and the click does nothing.
    if (NavigatorStack* nav = NavigatorStack::of(this); nav && nav->depth() > 1) nav->maybePop();
}

void AppBar::retranslate() {
    // A title with a line break in the string table is put on one line, as the bar has a fixed
    // height.
    title_->setText(AppStrings::of(titleKey_).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void AppBar::placeLeading() {
    // The box keeps its width without the arrow, so the title stays centred.
    if (back_) back_->setVisible(backArrowShown());
}

void AppBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    // Qt sends ParentChange only to the widget that is moved. When a whole page is placed in
    // another container, the bar gets no such event, which is why showEvent() places the arrow
    // again.
    if (event->type() == QEvent::ParentChange) placeLeading();
    QFrame::changeEvent(event);
}

void AppBar::showEvent(QShowEvent* event) {
    placeLeading();
    QFrame::showEvent(event);
}

void AppBar::addTrailing(QWidget* widget) {
    // The row belongs to the trailing box, the parent of navigation_. Inserting at the index of
    // navigation_ keeps it last: adding A and then B gives A, B, navigation.
    auto* row = qobject_cast<QHBoxLayout*>(navigation_->parentWidget()->layout());
    row->insertWidget(row->indexOf(navigation_), widget);
}

}  // namespace orvanta
