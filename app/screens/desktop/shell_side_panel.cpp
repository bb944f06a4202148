/*
 * Paints and drives a navigation column: a scrolling stack of section cards above a fixed footer.
 * A left press or an opening key on an enabled card calls the first callback given to the panel,
 * while a press that reaches the panel itself calls the second. Highlight and enabled state are
 * pushed into the cards through the panel's update(); a card does not change its own highlight
 * when tapped. Cards look up their title and subtitle each time they paint, so for those a
 * language change needs only a repaint.
 */
#include "screens/desktop/shell_side_panel.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "widgets/icons/asset_image.h"

namespace orvanta {

namespace {

// Holds string-table keys rather than finished texts, so the language is applied at lookup.
struct NavItem {
    const char* titleKey;
    const char* subtitleKey;
    QRgb color;
};

NavItem navItem(DesktopSection section) {
    switch (section) {
        case DesktopSection::company:
            return {"dsk_nav_company", "dsk_nav_company_sub", 0xFF2F7BF5};
        case DesktopSection::controlPanel:
            return {"dsk_nav_control", "dsk_nav_control_sub", 0xFF17B07A};
        case DesktopSection::transactions:
            return {"dsk_nav_transactions", "dsk_nav_transactions_sub", 0xFFFF9A1F};
        case DesktopSection::reports:
            return {"dsk_nav_reports", "dsk_nav_reports_sub", 0xFF8B5CF6};
        case DesktopSection::eServices:
            return {"dsk_nav_eservices", "dsk_nav_eservices_sub", 0xFF14B3DD};
        case DesktopSection::help:
            return {"dsk_nav_help", "dsk_nav_help_sub", 0xFFEF5B7B};
    }
    // Reached only by a value that no case above matches; colour 0 is fully transparent.
    return {"", "", 0};
}

// The section's icon, drawn in white inside `box`.
void paintSectionIcon(QPainter& p, DesktopSection section, const QRectF& box) {
    // The matching restore at the end undoes the pen, the brush and the help icon's font, so the
    // caller's painter comes back unchanged.
    p.save();
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A tile of 42 pixels leaves a square of 22 for the strokes.
    const QRectF b = box.adjusted(10, 10, -10, -10);
    const QPointF c = b.center();
    switch (section) {
        case DesktopSection::company: {  // a house
            QPainterPath path;
            path.moveTo(b.left(), c.y());
            path.lineTo(c.x(), b.top());
            path.lineTo(b.right(), c.y());
            path.moveTo(b.left() + 3, c.y() - 1);
            path.lineTo(b.left() + 3, b.bottom());
            path.lineTo(b.right() - 3, b.bottom());
            path.lineTo(b.right() - 3, c.y() - 1);
            p.drawPath(path);
            break;
        }
        case DesktopSection::controlPanel:  // a gear
            p.drawEllipse(c, b.width() / 4, b.width() / 4);
            // Each tooth is the same short stroke above the centre, turned in steps of 45 degrees.
            // In a square of 22 it runs from about 8.5 to 11 pixels out.
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(c);
                p.rotate(45 * i);
                p.drawLine(QPointF(0, -b.width() / 2.6), QPointF(0, -b.width() / 2));
                p.restore();
            }
            break;
        case DesktopSection::transactions:  // a document
            p.drawRoundedRect(b.adjusted(3, 0, -3, 0), 2, 2);
            for (int i = 1; i <= 3; ++i)
                p.drawLine(QPointF(b.left() + 7, b.top() + i * b.height() / 4),
                           QPointF(b.right() - 7, b.top() + i * b.height() / 4));
            break;
        case DesktopSection::reports:  // a bar chart
            for (int i = 0; i < 3; ++i) {
                // The bars reach 40, 70 and 100 percent of the height, all standing on the bottom
                // edge.
                const qreal h = b.height() * (0.4 + 0.3 * i);
                p.drawRect(
                    QRectF(b.left() + 2 + i * b.width() / 3, b.bottom() - h, b.width() / 5, h));
            }
            break;
        case DesktopSection::eServices:  // a globe
            p.drawEllipse(b);
            p.drawEllipse(QRectF(c.x() - b.width() / 4, b.top(), b.width() / 2, b.height()));
            p.drawLine(QPointF(b.left(), c.y()), QPointF(b.right(), c.y()));
            break;
        case DesktopSection::help: {  // a question mark in a circle
            p.drawEllipse(b);
            QFont f = p.font();
            f.setPixelSize(static_cast<int>(b.height() * 0.7));
            f.setBold(true);
            p.setFont(f);
            p.drawText(b, Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
    }
    p.restore();
}

// Blends every channel linearly, alpha included: t = 0 gives `a`, t = 1 gives `b`, and alpha 18
// towards 255 at t = 0.5 is about 136. t has to stay within 0 to 1 to give a valid colour.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace

// ---- card ---------------------------------------------------------------------------------

ShellNavCard::ShellNavCard(DesktopSection section, std::function<void(DesktopSection)> onTap,
                           QWidget* parent)
    : QWidget(parent), section_(section), onTap_(std::move(onTap)) {
    // The key, not the translated title, so the object name is the same in every language.
    setObjectName(QString::fromLatin1(navItem(section).titleKey));
    setMinimumHeight(72);
    setAttribute(Qt::WA_Hover);
    glow_.setDuration(150);
    glow_.setStartValue(0.0);
    glow_.setEndValue(1.0);
    connect(&glow_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    setCardEnabled(true);
}

QString ShellNavCard::title() const {
    return AppStrings::of(QString::fromLatin1(navItem(section_).titleKey));
}
QString ShellNavCard::subtitle() const {
    return AppStrings::of(QString::fromLatin1(navItem(section_).subtitleKey));
}

void ShellNavCard::setHighlighted(bool on) {
    // The panel calls this for every card on each update; an unchanged card must not restart its
    // fade.
    if (on == highlighted_) return;
    highlighted_ = on;
    glow_.stop();
    // The fade starts from the value shown now, so reversing it midway does not jump: switched off
    // at 0.4, it runs from 0.4 down to 0.
    glow_.setStartValue(glow_.currentValue().isValid() ? glow_.currentValue() : QVariant(0.0));
    glow_.setEndValue(on ? 1.0 : 0.0);
    glow_.start();
}

// Sets the card's own flag and leaves QWidget's enabled state alone. A disabled card therefore
// still receives mouse presses, which it swallows, and can show its forbidden cursor and its tool
// tip.
void ShellNavCard::setCardEnabled(bool on) {
    enabled_ = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    setCursor(on ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    retranslate();
    update();
}

void ShellNavCard::retranslate() {
    // The tool tip is stored as finished text, so it has to be set again on a language change. An
    // empty string removes it once the card is enabled.
    setToolTip(enabled_ ? QString() : AppStrings::of(QStringLiteral("dsk_open_company_first")));
}

void ShellNavCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        update();
    }
    QWidget::changeEvent(event);
}

void ShellNavCard::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}
void ShellNavCard::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void ShellNavCard::mousePressEvent(QMouseEvent* event) {
    event->accept();  // a tap on a card is never a tap on the panel
    if (event->button() == Qt::LeftButton && enabled_ && onTap_) onTap_(section_);
}

void ShellNavCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Keys from the number pad carry KeypadModifier, so that flag is masked out and its Enter
    // still opens the card. With Ctrl, Alt or Shift held, the base class ignores the event and it
    // travels up to the parent.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);  // the shell's own keys
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        event->accept();
        // A held key opens the section once; its repeats, and presses on a disabled card, are
        // consumed without effect.
        if (!event->isAutoRepeat() && enabled_ && onTap_) onTap_(section_);
        return;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        event->accept();
        // With no enabled card further on, the focus stays where it is, yet the arrow key is still
        // consumed.
        if (ShellNavCard* next = neighbour(key == Qt::Key_Down ? 1 : -1))
            next->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Relies on findChildren returning direct children in the order they were added, which is the
// order the panel creates its cards in. Disabled cards are stepped over: if cards 1 and 2 are
// disabled, going down from 0 lands on 3. The card needs a parent widget, and the search does not
// wrap round at either end.
ShellNavCard* ShellNavCard::neighbour(int step) const {
    const QList<ShellNavCard*> cards =
        parentWidget()->findChildren<ShellNavCard*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = cards.indexOf(const_cast<ShellNavCard*>(this)) + step;
         i >= 0 && i < cards.size(); i += step)
        if (cards[i]->cardEnabled()) return cards[i];
    return nullptr;
}

void ShellNavCard::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ShellNavCard::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void ShellNavCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything drawn after it, so fill, icon and texts of a disabled card
    // fade together.
    p.setOpacity(enabled_ ? 1.0 : 0.38);
    // Until the animation has a valid value, the flag alone decides between plain and highlighted.
    const qreal t =
        glow_.currentValue().isValid() ? glow_.currentValue().toReal() : (highlighted_ ? 1.0 : 0.0);
    const QRectF box = QRectF(rect()).adjusted(2, 4, -2, -4);
    // Hover raises the alpha of the white fill from 18 to 34, on enabled cards only. On a fully
    // highlighted card it does not show, since at t = 1 the blend takes nothing from `plain`.
    const QColor plain(255, 255, 255, enabled_ && hovered_ ? 34 : 18);
    QLinearGradient fill(box.topLeft(), box.topRight());
    fill.setColorAt(0, mix(plain, QColor::fromRgba(0xFF3E8DFF), t));
    fill.setColorAt(1, mix(plain, QColor::fromRgba(0xFF1E62E6), t));
    // The outline does not fade with the fill; it appears once the blend passes halfway.
    p.setPen(t > 0.5 ? QPen(QColor(255, 255, 255, 90), 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 12, 12);
    if (hasFocus()) {  // the keyboard's card: a light ring, on the plain and the highlighted fill
        p.setPen(QPen(QColor::fromRgba(0xFFFDE68A), 2));
        p.setBrush(Qt::NoBrush);
        // A stroke of 2 pixels is centred on its path, so insetting by 1 keeps the ring inside the
        // box, and the radius shrinks by 1 to follow the corner.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
    }

    const NavItem item = navItem(section_);
    // 21 is half the tile's height, which centres it vertically however tall the card gets.
    const QRectF tile(box.left() + 12, box.center().y() - 21, 42, 42);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(item.color));
    p.drawRoundedRect(tile, 10, 10);
    paintSectionIcon(p, section_, tile);

    const qreal textLeft = tile.right() + 14;
    // The 30 pixels kept free on the right hold the chevron, so a long text is elided before it
    // reaches it.
    const qreal textWidth = box.right() - 30 - textLeft;
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    QFont subFont = font();
    subFont.setPixelSize(12);
    p.setPen(Qt::white);
    p.setFont(titleFont);
    p.drawText(
        QRectF(textLeft, box.top() + 12, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(title(), Qt::ElideRight, static_cast<int>(textWidth)));
    p.setPen(QColor(255, 255, 255, 190));
    p.setFont(subFont);
    p.drawText(
        QRectF(textLeft, box.top() + 34, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subFont).elidedText(subtitle(), Qt::ElideRight, static_cast<int>(textWidth)));
    // The chevron.
    p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::SolidLine, Qt::RoundCap));
    // Both strokes meet at the tip, 14 pixels from the box's right edge.
    const QPointF c(box.right() - 16, box.center().y());
    p.drawLine(c + QPointF(-3, -5), c + QPointF(2, 0));
    p.drawLine(c + QPointF(2, 0), c + QPointF(-3, 5));
}

// ---- panel --------------------------------------------------------------------------------

ShellNavCard* ShellSidePanel::firstEnabledCard() const {
    // Goes by kDesktopSections, not by the map, whose order is that of the enum values. at() finds
    // each section because the constructor made a card for every entry of the same list.
    for (DesktopSection section : kDesktopSections)
        if (ShellNavCard* c = cards_.at(section); c->cardEnabled()) return c;
    return nullptr;
}

// Every widget is created under a parent, so Qt deletes them with the panel; cards_ and slogan_
// only point at them.
ShellSidePanel::ShellSidePanel(std::function<void(DesktopSection)> onCardTap,
                               std::function<void()> onEmptyTap, QWidget* parent)
    : QWidget(parent), onEmptyTap_(std::move(onEmptyTap)) {
    setObjectName(QStringLiteral("shellSidePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A scroll area takes the focus by default and would be a Tab stop of its own beside the
    // cards.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the scroll area's own background would cover the gradient that the panel
    // paints.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                       "{ background: transparent; }"));
    auto* list = new QWidget(scroll);
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(12, 0, 12, 0);
    cards->setSpacing(2);
    for (DesktopSection section : kDesktopSections) {
        // Each card gets its own copy of the callback; moving it here would leave the later cards
        // with an empty one.
        auto* card = new ShellNavCard(section, onCardTap, list);
        cards->addWidget(card);
        cards_[section] = card;
    }
    // The stretch takes up spare height, so the cards stay together at the top.
    cards->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,40);"));
    column->addWidget(line);
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(18, 12, 18, 14);
    row->setSpacing(12);
    auto* logo = new QLabel(footer);
    logo->setPixmap(
        assetImage(QStringLiteral("assets/orvanta_logo_desktop.png"), 36, devicePixelRatioF()));
    row->addWidget(logo);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    auto* product = new QLabel(QStringLiteral("Orvanta"), footer);
    product->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));
    names->addWidget(product);
    slogan_ = new QLabel(AppStrings::of(QStringLiteral("dsk_brand_slogan")), footer);
    slogan_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,180); font-size: 12px;"));
    names->addWidget(slogan_);
    row->addLayout(names, 1);
    column->addWidget(footer);
}

// Hides QWidget::update() for this class, so a plain repaint of the panel has to be asked for as
// QWidget::update(). An empty `highlighted` equals no section and clears every highlight. With no
// company open, only the company and help cards stay enabled.
void ShellSidePanel::update(std::optional<DesktopSection> highlighted, bool companyOpen) {
    for (auto& [section, card] : cards_) {
        card->setHighlighted(highlighted == section);
        card->setCardEnabled(companyOpen || section == DesktopSection::company ||
                             section == DesktopSection::help);
    }
}

void ShellSidePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor::fromRgba(0xFF0C3A8E));
    g.setColorAt(1, QColor::fromRgba(0xFF0A2C6E));
    p.fillRect(rect(), g);
}

// Also gets presses that child widgets ignore and Qt passes up, such as those on the footer's bare
// area.
void ShellSidePanel::mousePressEvent(QMouseEvent* event) {
    if (onEmptyTap_) onEmptyTap_();
    event->accept();
}

void ShellSidePanel::changeEvent(QEvent* event) {
    // The slogan is the one translated text kept in a label here; the cards receive the language
    // change themselves.
    if (event->type() == QEvent::LanguageChange)
        slogan_->setText(AppStrings::of(QStringLiteral("dsk_brand_slogan")));
    QWidget::changeEvent(event);
}

}  // namespace orvanta
