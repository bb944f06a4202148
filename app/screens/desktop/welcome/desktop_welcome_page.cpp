/*
 * Builds the page's widgets once and afterwards only refills and moves them. The constructor
 * creates the free area, the footer, the picture or the dashboard, the greeting and, with a
 * company open, the top-right bar, leaving the translated captions empty. retranslate() then sets
 * those texts, sizes the buttons and ends in place(). The area has no layout: place() positions
 * its parts from the area's size and runs again when the area is resized or the language changes.
 */
#include "screens/desktop/welcome/desktop_welcome_page.h"

#include <algorithm>

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "language/app_strings.h"
#include "screens/desktop/desktop_home_shell.h"
#include "widgets/icons/shell_glyphs.h"
#include "services/config/deployment_settings.h"
#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

constexpr QRgb kWelcomeNavy = 0xFF1A365D;
// The accent bar's style sheet in buildGreeting() spells this colour out again as #1E6BE6, so a
// change here has to be made there as well.
constexpr QRgb kAccent = 0xFF1E6BE6;
// The accent as ink: the proprietor's name reads at 4.5:1 also where the picture's light edge
// stands behind it.
constexpr QRgb kAccentInk = 0xFF1A56C4;
constexpr QRgb kWelcomeGrey = 0xFF475569;

// The font comes from TextStyle, the colour from a style sheet. QColor::name() leaves out the
// alpha, so 0xFF475569 becomes #475569. The transparent background lets the card or gradient
// behind the label show through.
QLabel* text(const QString& value, int size, QFont::Weight weight, QRgb color, QWidget* parent) {
    auto* l = new QLabel(value, parent);
    l->setFont(TextStyle{size, weight, color, 0}.font());
    l->setStyleSheet(QStringLiteral("color: ") + QColor::fromRgba(color).name() +
                     QStringLiteral("; background: transparent;"));
    return l;
}

QLabel* glyph(ShellGlyph g, int size, QRgb color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(shellGlyphPixmap(g, size, QColor::fromRgba(color), parent->devicePixelRatioF()));
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

QFrame* vline(QWidget* parent, int height) {
    auto* line = new QFrame(parent);
    line->setFixedSize(1, height);
    line->setStyleSheet(QStringLiteral("background: #CBD5E1;"));
    return line;
}

// The picture, fading in from transparent at its left edge to opaque at 35 % of its width.
QPixmap fadedPicture(const QSize& size, qreal dpr) {
    // An empty room, such as the area of a window no taller than the footer, gives a null pixmap;
    // a QPainter could not open on an empty one.
    if (size.isEmpty()) return {};
    QPixmap source = assetImage(QStringLiteral("assets/laptop.png"), size.height(), dpr);
    // Without the image the laptop glyph takes its place. It is asked for larger than the room,
    // 1000 for a height of 700, and pictureFit() scales it to the room.
    if (source.isNull())
        source = shellGlyphPixmap(ShellGlyph::laptop, qRound(size.height() / 0.7),
                                  QColor::fromRgba(kAccent), dpr);
    // The canvas has size x dpr real pixels but is painted in logical ones: 660 x 700 at a ratio
    // of 2 is 1320 x 1400 pixels.
    QPixmap out(size * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target rectangle is in logical pixels, the source rectangle in the pixmap's device
    // pixels, hence deviceIndependentSize() for one and size() for the other.
    p.drawPixmap(DesktopWelcomeState::pictureFit(size, source.deviceIndependentSize()), source,
                 QRectF(QPointF(0, 0), source.size()));
    // DestinationIn keeps what is already painted and multiplies its alpha by that of the
    // gradient, so the fade must be filled after the picture. The gradient spans the room, not the
    // picture: in a room 660 wide the picture is transparent at 0, half visible near 116 and full
    // from 231 on.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(0, 0, size.width(), 0);
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(0.35, QColor(0, 0, 0, 255));
    fade.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(QRect(QPoint(0, 0), size), fade);
    return out;
}

}  // namespace

// state_ records whether a dashboard was given, which decides about the picture and the greeting's
// width. The parts must exist before retranslate() is called, since that ends in place(), which
// uses greeting_ without a null check.
DesktopWelcomePage::DesktopWelcomePage(OpenCompanyRecord company, QWidget* dashboard,
                                       const MakerContact& maker, QWidget* parent)
    : QWidget(parent), state_(std::move(company), dashboard != nullptr), dashboard_(dashboard) {
    setObjectName(QStringLiteral("desktopWelcomePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("welcomeArea"));
    column->addWidget(area_, 1);
    area_->installEventFilter(this);
    footer_ = buildFooter(maker);
    column->addWidget(footer_);

    if (state_.showsPicture()) {
        picture_ = new QLabel(area_);
        picture_->setObjectName(QStringLiteral("welcomePicture"));
        picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (dashboard_) {
        auto* frame = new QFrame(area_);
        frame->setObjectName(QStringLiteral("welcomeDashboardFrame"));
        // The selector by object name keeps the white background and the border off the widgets
        // inside the frame.
        frame->setStyleSheet(QStringLiteral(
            "#welcomeDashboardFrame { background: white; border-radius: 14px; border: 1px solid "
            "#DCE6F2; }"));
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(4, 8, 4, 8);
        // From here the frame owns the dashboard; place() finds the frame again through the
        // dashboard's parentWidget().
        dashboard_->setParent(frame);
        inner->addWidget(dashboard_);
    }
    greeting_ = buildGreeting();
    if (state_.showsCompany()) topRight_ = buildTopRight();
    retranslate();
}

// place() gives this box the full height of the area, so the stretches at the start and the end of
// its column centre the content vertically. Labels for translated texts are kept as members and
// start empty.
QWidget* DesktopWelcomePage::buildGreeting() {
    auto* box = new QWidget(area_);
    box->setObjectName(QStringLiteral("welcomeText"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch(1);

    auto* brand = new QHBoxLayout();
    brand->setSpacing(16);
    auto* logo = new QLabel(box);
    logo->setObjectName(QStringLiteral("welcomeLogo"));
    logo->setPixmap(
        assetImage(QStringLiteral("assets/orvanta_logo.png"), 110, devicePixelRatioF()));
    brand->addWidget(logo, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    names->addStretch(1);
    names->addWidget(text(QStringLiteral("Orvanta"), 52, QFont::Black, kWelcomeNavy, box));
    subtitle_ = text(QString(), 15, QFont::Medium, kWelcomeGrey, box);
    subtitle_->setWordWrap(true);  // beside the logo in the narrowest greeting it takes two lines
    names->addWidget(subtitle_);
    names->addStretch(1);
    brand->addLayout(names, 1);
    column->addLayout(brand);

    welcome_ = text(QString(), 34, QFont::Bold, kWelcomeNavy, box);
    column->addWidget(welcome_);
    const QString proprietor = state_.proprietorLine();
    if (!proprietor.isEmpty()) {
        auto* name = new ElidedLabel(box);
        name->setObjectName(QStringLiteral("welcomeProprietor"));
        name->setFont(TextStyle{28, QFont::Bold, kAccentInk, 0}.font());
        name->setColor(QColor::fromRgba(kAccentInk));
        name->setText(proprietor);
        column->addWidget(name);
    }
    if (state_.showsCompany()) {
        auto* accent = new QFrame(box);
        accent->setObjectName(QStringLiteral("welcomeAccentBar"));
        accent->setFixedSize(64, 4);
        accent->setStyleSheet(QStringLiteral("background: #1E6BE6; border-radius: 2px;"));
        column->addWidget(accent);
    }
    message_ = text(QString(), 16, QFont::Normal, kWelcomeGrey, box);
    column->addWidget(message_);

    if (state_.showsCompany()) {
        auto* card = new QFrame(box);
        card->setObjectName(QStringLiteral("activeCompanyCard"));
        card->setMaximumWidth(440);
        card->setStyleSheet(
            QStringLiteral("#activeCompanyCard { background: white; "
                           "border-radius: 12px; border: 1px solid #DCE6F2; }"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 16, 12);
        row->setSpacing(12);
        auto* badge = new QLabel(card);
        badge->setFixedSize(44, 44);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background: #E6EFFB; border-radius: 22px;"));
        badge->setPixmap(shellGlyphPixmap(ShellGlyph::building, 24, QColor::fromRgba(kAccent),
                                          devicePixelRatioF()));
        row->addWidget(badge);
        row->addWidget(vline(card, 40));
        auto* lines = new QVBoxLayout();
        lines->setSpacing(2);
        cardCaption_ = text(QString(), 12, QFont::Medium, kWelcomeGrey, card);
        lines->addWidget(cardCaption_);
        auto* name = new ElidedLabel(card);
        name->setObjectName(QStringLiteral("activeCompanyName"));
        name->setFont(TextStyle{17, QFont::Bold, kWelcomeNavy, 0}.font());
        name->setColor(QColor::fromRgba(kWelcomeNavy));
        name->setText(state_.company()->name);
        lines->addWidget(name);
        if (!state_.panLine().isEmpty()) {
            QLabel* pan = text(state_.panLine(), 13, QFont::Normal, kWelcomeGrey, card);
            pan->setObjectName(QStringLiteral("activeCompanyPan"));
            lines->addWidget(pan);
        }
        row->addLayout(lines, 1);
        column->addWidget(card);
    }
    column->addStretch(1);
    return box;
}

// Dereferences the open company, so it may only be called when showsCompany() holds, as the
// constructor checks.
QWidget* DesktopWelcomePage::buildTopRight() {
    auto* bar = new QWidget(area_);
    bar->setObjectName(QStringLiteral("topRightBar"));
    // The bar lies over the picture's right part: on a white card of its own its navy names
    // stay readable over the picture's navy frame at every width.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral(
        "#topRightBar { background: white; border: 1px solid #DCE6F2; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(12);
    const OpenCompanyInfo& company = *state_.company();

    // A flat button whose look comes from labels in a layout of its own, so that an icon, one or
    // two lines of text and an arrow can stand side by side. The caller fills the returned row;
    // retranslate() later gives the button its size.
    auto makeButton = [bar](const char* name) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        auto* line = new QHBoxLayout(b);
        line->setContentsMargins(6, 4, 6, 4);
        line->setSpacing(8);
        return std::pair{b, line};
    };

    if (state_.showsUserMenu()) {
        auto [button, line] = makeButton("welcomeUserButton");
        userButton_ = button;
        line->addWidget(glyph(ShellGlyph::account, 24, kWelcomeNavy, button));
        line->addWidget(text(company.userName, 14, QFont::DemiBold, kWelcomeNavy, button));
        line->addWidget(glyph(ShellGlyph::arrowDown, 16, kWelcomeNavy, button));
        row->addWidget(button);
        row->addWidget(vline(bar, 28));
        // The menus belong to the page, and their entries start without text: retranslate() finds
        // them by position, so the order in which the actions are added matters.
        userMenu_ = new QMenu(this);
        userMenu_->setObjectName(QStringLiteral("welcomeUserMenu"));
        QAction* change = userMenu_->addAction(QString());
        change->setObjectName(QStringLiteral("changeUserPassword"));
        connect(change, &QAction::triggered, this, [this]() {
            if (DesktopHomeShell* shell = DesktopHomeShell::maybeOf(this))
                shell->changeUserPassword();
        });
        connect(button, &QToolButton::clicked, this,
                [this]() { popUp(userMenu_, userButton_, 48); });
    }

    auto [button, line] = makeButton("welcomeCompanyButton");
    companyButton_ = button;
    line->addWidget(glyph(ShellGlyph::building, 24, kWelcomeNavy, button));
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    barCaption_ = text(QString(), 11, QFont::Medium, kWelcomeGrey, button);
    names->addWidget(barCaption_);
    auto* name = new ElidedLabel(button);
    name->setObjectName(QStringLiteral("topRightCompanyName"));
    name->setFont(TextStyle{14, QFont::Bold, kWelcomeNavy, 0}.font());
    name->setColor(QColor::fromRgba(kWelcomeNavy));
    name->setText(company.name);
    name->setMaximumWidth(240);
    // Keeps the layout from squeezing a name that fits: a hint of 150 gives a minimum of 150,
    // while one of 400 is held at exactly 240 together with the maximum.
    name->setMinimumWidth(std::min(240, name->sizeHint().width()));
    names->addWidget(name);
    line->addLayout(names);
    line->addWidget(glyph(ShellGlyph::arrowDown, 16, kWelcomeNavy, button));
    row->addWidget(button);
    companyMenu_ = new QMenu(this);
    companyMenu_->setObjectName(QStringLiteral("welcomeCompanyMenu"));
    QAction* switchTo = companyMenu_->addAction(QString());
    switchTo->setObjectName(QStringLiteral("switchCompany"));
    connect(switchTo, &QAction::triggered, this, [this]() {
        if (DesktopHomeShell* shell = DesktopHomeShell::maybeOf(this)) shell->openCompanyList();
    });
    QAction* close = companyMenu_->addAction(QString());
    close->setObjectName(QStringLiteral("closeCompany"));
    connect(close, &QAction::triggered, this, [this]() {
        if (DesktopHomeShell* shell = DesktopHomeShell::maybeOf(this)) shell->closeCompany();
    });
    connect(button, &QToolButton::clicked, this,
            [this]() { popUp(companyMenu_, companyButton_, 52); });
    return bar;
}

// The footer sits in the page's column, not in area_, so its fixed height is already off the size
// that place() works with. Its texts come from `maker`, not from the translations.
QWidget* DesktopWelcomePage::buildFooter(const MakerContact& maker) {
    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("welcomeFooter"));
    strip->setFixedHeight(DesktopWelcomeState::kFooterHeight);
    strip->setStyleSheet(
        QStringLiteral("#welcomeFooter { background: white; border-top: 1px "
                       "solid #DCE6F2; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(32, 0, 32, 0);
    row->setSpacing(10);
    auto icon = [strip](LineIcon i) {
        auto* l = new QLabel(strip);
        l->setPixmap(lineIconPixmap(i, 16, QColor::fromRgba(kWelcomeNavy), strip->devicePixelRatioF()));
        return l;
    };
    row->addWidget(icon(LineIcon::phone));
    QLabel* phones =
        text(maker.phones.join(QStringLiteral(" | ")), 14, QFont::Medium, kWelcomeNavy, strip);
    phones->setObjectName(QStringLiteral("welcomeFooterPhones"));
    row->addWidget(phones);
    row->addSpacing(8);
    row->addWidget(vline(strip, 24));
    row->addSpacing(8);
    row->addWidget(icon(LineIcon::globe));
    row->addWidget(text(maker.webAddress, 14, QFont::Medium, kWelcomeNavy, strip));
    row->addStretch(1);
    QLabel* tagline = text(maker.tagline, 14, QFont::Normal, kWelcomeGrey, strip);
    QFont italic = tagline->font();
    italic.setItalic(true);
    tagline->setFont(italic);
    row->addWidget(tagline);
    return strip;
}

// Called once at the end of construction and again on a language change. Captions that exist only
// with an open company or a user are null-checked. The order matters: first the texts, then the
// button sizes that follow from them, then the bar and place().
void DesktopWelcomePage::retranslate() {
    subtitle_->setText(AppStrings::of(QStringLiteral("dsk_brand_subtitle")));
    welcome_->setText(AppStrings::of(QStringLiteral("dsk_welcome")));
    message_->setText(AppStrings::of(QStringLiteral("dsk_welcome_message")));
    if (cardCaption_) cardCaption_->setText(AppStrings::of(QStringLiteral("dsk_active_company")));
    if (barCaption_) barCaption_->setText(AppStrings::of(QStringLiteral("dsk_active_company")));
    if (userMenu_)
        userMenu_->actions().at(0)->setText(
            AppStrings::of(QStringLiteral("dsk_change_user_password")));
    if (companyMenu_) {
        companyMenu_->actions().at(0)->setText(
            AppStrings::of(QStringLiteral("dsk_switch_company")));
        companyMenu_->actions().at(1)->setText(AppStrings::of(QStringLiteral("dsk_close_company")));
    }
    // The buttons hold layouts of their own: sized to them once their texts are in.
    for (QToolButton* button : {userButton_, companyButton_}) {
        if (!button) continue;
        // Polishing applies fonts and style sheets now; otherwise the size hint could be taken
        // from unstyled labels, as the page may not have been shown yet.
        button->ensurePolished();
        for (QWidget* child : button->findChildren<QWidget*>()) child->ensurePolished();
        // A QToolButton works out its own size hint from its text and icon, both unset here, and
        // not from a layout inside it.
        button->setFixedSize(button->layout()->sizeHint());
    }
    if (topRight_) topRight_->adjustSize();
    place();
}

void DesktopWelcomePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// `below` is measured from the button's top edge. popup() returns at once; the choice arrives
// later through the action's triggered signal.
void DesktopWelcomePage::popUp(QMenu* menu, QToolButton* button, int below) {
    menu->popup(button->mapToGlobal(QPoint(0, below)));
}

bool DesktopWelcomePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

// In an area of 1200 x 700 with a dashboard the greeting spans x 64 to 568 and the dashboard x 620
// to 1172, from y 96 and 588 high. Without one the greeting is 600 wide and the picture takes x
// 540 to 1200.
void DesktopWelcomePage::place() {
    const QSize size = area_->size();
    if (picture_) {
        const QRect r = DesktopWelcomeState::pictureRect(size);
        picture_->setGeometry(r);
        picture_->setPixmap(fadedPicture(r.size(), devicePixelRatioF()));
    }
    if (dashboard_) {
        // Where the greeting's least width reaches under the dashboard (a narrow content area),
        // the figures stay on top.
        QWidget* frame = dashboard_->parentWidget();
        // At a width of 800 the greeting's least width of 380 ends at x 444 while the dashboard
        // starts at 404, so 40 pixels overlap.
        frame->setGeometry(DesktopWelcomeState::dashboardRect(size));
        frame->raise();
    }
    greeting_->setGeometry(DesktopWelcomeState::kTextLeft, 0,
                           DesktopWelcomeState::greetingWidth(size.width(), state_.hasDashboard()),
                           size.height());
    if (topRight_) {
        const QSize hint = topRight_->sizeHint();
        topRight_->setGeometry(size.width() - 28 - hint.width(), 20, hint.width(), hint.height());
        // Raised last, so that it ends up above the picture, the greeting and the dashboard frame.
        topRight_->raise();
    }
}

// area_ has no background, so this gradient shows through it and through the transparent left edge
// of the picture; the footer covers it with white.
void DesktopWelcomePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient soft(0, 0, width(), height());
    soft.setColorAt(0, QColor(0xF4, 0xF8, 0xFE));
    soft.setColorAt(1, QColor(0xE3, 0xEE, 0xFB));
    p.fillRect(rect(), soft);
}

}  // namespace orvanta
