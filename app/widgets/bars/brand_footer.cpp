/*
 * Builds the maker's strip once, in the constructor, from the MakerContact it is given: a
 * one-pixel divider, then a row with the logo and the contact lines. Nothing of the MakerContact
 * is kept, so a later change to it does not reach a strip already built. The labels stay reachable
 * through members, while Qt's parent chain owns them.
 */
#include "brand_footer.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "services/config/maker_contact.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

constexpr QRgb kContactColor = 0xFF1A365D;

// One right-aligned contact line: its icon, then its text.
QWidget* contactLine(QWidget* parent, LineIcon icon, QLabel* text) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    auto* glyph = new QLabel(line);
    glyph->setPixmap(
        lineIconPixmap(icon, 14, QColor::fromRgba(kContactColor), parent->devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    // The label is created without a parent; from here the line owns it and deletes it with
    // itself.
    text->setParent(line);
    text->setFont(TextStyle{13, QFont::Medium, kContactColor, 0}.font());
    // The same colour as kContactColor, written out again as text: the icon follows the constant,
    // the text this rule, so change both together.
    text->setStyleSheet(QStringLiteral("color: #1A365D;"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return line;
}

}  // namespace

BrandFooter::BrandFooter(const MakerContact& maker, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("brandFooter"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: ") +
                           QColor::fromRgba(AppColors::divider).name() + QStringLiteral(";"));
    column->addWidget(divider);

    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 8, 16, 16);
    row->setSpacing(12);
    logo_ = new QLabel(body);
    logo_->setObjectName(QStringLiteral("makerLogo"));
    logo_->setFixedHeight(kLogoHeight);
    logo_->setPixmap(assetImage(maker.logoAsset, kLogoHeight, devicePixelRatioF()));
    row->addWidget(logo_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);

    auto* contacts = new QWidget(body);
    auto* lines = new QVBoxLayout(contacts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    // The comma goes only between numbers: one number stands alone, two read as "A, B", and an
    // empty list gives an empty text.
    phone_ = new QLabel(maker.phones.join(QStringLiteral(", ")));
    web_ = new QLabel(maker.webAddress);
    lines->addWidget(contactLine(contacts, LineIcon::phone, phone_));
    lines->addWidget(contactLine(contacts, LineIcon::globe, web_));
    row->addWidget(contacts, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(body);
}

}  // namespace orvanta
