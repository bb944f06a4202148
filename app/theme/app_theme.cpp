/*
 * Builds the light theme and turns it into what Qt widgets take: a palette, an application font
 * and a style sheet. light() fills the theme once, and install() derives all three from its fields
 * and sets them on the running application. Small helpers write colours and sizes as style sheet
 * text. The palette and the sheet read the same fields, such as `primary` and `divider`, so a
 * colour changed there stays the same in both.
 */
#include "app_theme.h"

#include <QtGui/QColor>
#include <QtWidgets/QApplication>

#include <algorithm>

#include "app_colors.h"

namespace orvanta {

namespace {

// Push buttons carry a border of this width with or without focus, and their padding is reduced by
// it. Both paddings must therefore stay at least this large, or the sheet would get a negative
// value.
constexpr int kFocusRingWidth = 3;

// An opaque colour becomes #rrggbb. That form has no alpha, so a translucent one is written out:
// 0x141A365D gives rgba(26, 54, 93, 20), with alpha on the 0 to 255 scale.
QString css(QRgb argb) {
    const QColor c = QColor::fromRgba(argb);
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QString px(qreal value) {
    return QString::number(qRound(value)) + QStringLiteral("px");
}

// Fills the fields whose defaults are only placeholders: a background or divider left at 0 would
// be fully transparent. `primary` already has its value from its member initializer, so inputLabel
// can use it here.
AppTheme makeLight() {
    AppTheme t;
    t.background = AppColors::background;
    t.divider = AppColors::divider;
    t.appBarTitle = {16, QFont::Bold, 0xFFFFFFFF, 1};
    t.buttonText = {14, QFont::DemiBold, 0xFFFFFFFF, 0};
    t.inputLabel = {13, QFont::Medium, t.primary, 0};
    t.inputHint = {13, QFont::Medium, 0xFF9AA0A6, 0};
    t.tableCell = {12, QFont::Medium, 0xFF1A1A1A, 0};
    t.tableHeading = {12, QFont::DemiBold, 0xFF5F6368, 0};
    t.titleLarge = {20, QFont::Bold, 0xFF1A1A1A, 0};
    t.titleMedium = {16, QFont::DemiBold, 0xFF1A1A1A, 0};
    t.bodyLarge = {14, QFont::Medium, 0xFF1A1A1A, 0};
    t.bodyMedium = {14, QFont::Medium, 0xFF1A1A1A, 0};
    t.bodySmall = {13, QFont::Medium, 0xFF5F6368, 0};
    t.labelSmall = {11, QFont::Medium, 0xFF5F6368, 0};
    return t;
}

}  // namespace

QFont TextStyle::font() const {
    QFont f;
    // Qt looks through the families in order for a character the first one lacks, so mixed Latin,
    // Hindi and Punjabi text works with one font.
    f.setFamilies(AppTheme::fontFamilies());
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QFont scaledFont(QFont font, qreal factor) {
    // pixelSize() is -1 for a font sized in points, so this test finds the unit in use. A 13 px
    // font at factor 1.5 gives 19.5, rounded to 20. The lower bound of 1 is there because Qt
    // refuses a pixel size of zero or less.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

QStringList AppTheme::fontFamilies() {
    return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Devanagari"),
            QStringLiteral("Noto Sans Gurmukhi")};
}

const AppTheme& AppTheme::light() {
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held.
    static const AppTheme theme = makeLight();
    return theme;
}

// setColor without a colour group sets the active, inactive and disabled groups alike, so disabled
// widgets keep the normal text colour unless a style sheet rule changes it.
QPalette AppTheme::palette() const {
    QPalette p;
    const QColor text = QColor::fromRgba(bodyMedium.color);
    p.setColor(QPalette::Window, QColor::fromRgba(background));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(AppColors::cardBackgroundMuted));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor::fromRgba(inputHint.color));
    p.setColor(QPalette::Highlight, QColor::fromRgba(primary));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Mid, QColor::fromRgba(divider));
    return p;
}

QString AppTheme::styleSheet() const {
    // Qt's style sheets draw whole-pixel borders: the focused border's 1.5 px rounds to 2 px.
    const QString input = QStringLiteral(
        "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, "
        "QSpinBox, QDoubleSpinBox, QDateEdit");
    QString s;
    // Equal minimum and maximum heights fix the bar's height. Qt matches property selectors when
    // it polishes a widget, so a property set after that has no effect until the widget is
    // polished again.
    s += QStringLiteral("QWidget[appBar=\"true\"] { background: ") % css(primary) %
         QStringLiteral("; min-height: ") % px(appBarHeight) % QStringLiteral("; max-height: ") %
         px(appBarHeight) % QStringLiteral("; border: none; }\n");
    s += QStringLiteral("QLabel[appBarTitle=\"true\"] { color: ") % css(appBarTitle.color) %
         QStringLiteral("; font-size: ") % px(appBarTitle.pixelSize) %
         QStringLiteral("; font-weight: bold; qproperty-alignment: AlignCenter; }\n");
    // With the default paddings of 12 and 16 the rule writes 9px and 13px, and the 3px border
    // makes up the rest. Focus then only recolours the border, so the button neither grows nor
    // moves its text. Clipping the background to the padding keeps the fill out from under the
    // transparent border.
    s += QStringLiteral("QPushButton { background: ") % css(primary) % QStringLiteral("; color: ") %
         css(buttonText.color) % QStringLiteral("; font-size: ") % px(buttonText.pixelSize) %
         QStringLiteral("; font-weight: 600; padding: ") % px(buttonPaddingY - kFocusRingWidth) %
         QStringLiteral(" ") % px(buttonPaddingX - kFocusRingWidth) % QStringLiteral("; border: ") %
         px(kFocusRingWidth) %
         QStringLiteral(" solid transparent; background-clip: padding; border-radius: ") %
         px(buttonRadius) % QStringLiteral("; }\n");
    s += QStringLiteral("QPushButton:disabled { background: ") % css(AppColors::disabledGround) %
         QStringLiteral("; color: ") % css(AppColors::disabledInk) % QStringLiteral("; }\n");
    // The focus is a ring in the button's edge, which the page's light ground shows through
    // while it has none: the ring stands out from that ground, not from the navy.
    s += QStringLiteral("QPushButton:focus { border-color: ") % css(AppColors::focusRing) %
         QStringLiteral("; }\n");
    // An unticked box's edge reads on white (the toolkit's own grey does not); a ticked one keeps
    // the toolkit's look.
    s += QStringLiteral(
             "QCheckBox::indicator:unchecked { width: 11px; height: 11px; "
             "border: 1px solid ") %
         css(AppColors::mutedInk) % QStringLiteral("; border-radius: 2px; background: white; }\n");
    // `input` is a comma-separated selector list, so this one block styles all the field types.
    // The colour of placeholder text is not set here but comes from the palette.
    s += input % QStringLiteral(" { background: white; padding: ") % px(inputPaddingY) %
         QStringLiteral(" ") % px(inputPaddingX) % QStringLiteral("; border: 1px solid ") %
         css(divider) % QStringLiteral("; border-radius: ") % px(inputRadius) %
         QStringLiteral("; font-size: ") % px(inputLabel.pixelSize) %
         QStringLiteral("; font-weight: 500; }\n");
    // The selectors are spelled out because ":focus" appended to `input` would bind to its last
    // entry, QDateEdit, alone; the others would then get the focused border all the time.
    s += QStringLiteral(
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, "
             "QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus { border: ") %
         px(inputFocusedBorderWidth) % QStringLiteral(" solid ") % css(AppColors::primaryLight) %
         QStringLiteral("; }\n");
    // A drop-down's open list draws its entries as menu items with the field's own look unless
    // they have one: the field's white box would lie under the highlighted entry's white text.
    s += QStringLiteral("QComboBox::item { background: white; color: ") % css(bodyMedium.color) %
         QStringLiteral("; }\n");
    // The same pair as the palette's Highlight and HighlightedText, so a selected entry looks like
    // a selection elsewhere.
    s += QStringLiteral("QComboBox::item:selected { background: ") % css(primary) %
         QStringLiteral("; color: white; }\n");
    s += QStringLiteral("QFrame[card=\"true\"] { background: white; border-radius: ") %
         px(cardRadius) % QStringLiteral("; margin: ") % px(cardMarginY) %
         QStringLiteral(" 0px; }\n");
    s += QStringLiteral("QTableView, QTableWidget { font-size: ") % px(tableCell.pixelSize) %
         QStringLiteral("; font-weight: 500; color: ") % css(tableCell.color) %
         QStringLiteral("; gridline-color: ") % css(divider) % QStringLiteral("; }\n");
    // The order of the border declarations matters: "border: none" clears all four sides and the
    // bottom line is then added. The other way round, the line would be cleared as well.
    s += QStringLiteral("QHeaderView::section { font-size: ") % px(tableHeading.pixelSize) %
         QStringLiteral("; font-weight: 600; color: ") % css(tableHeading.color) %
         QStringLiteral("; background: white; border: none; border-bottom: 1px solid ") %
         css(divider) % QStringLiteral("; padding: 6px; }\n");
    return s;
}

void AppTheme::install() const {
    // The cast gives null when there is no application object yet or it is not a QApplication, as
    // in a console program; install() then changes nothing.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    QApplication::setPalette(palette());
    QApplication::setFont(bodyMedium.font());
    // Where the sheet sets a property it wins over the palette and font above: table cells use
    // 12px although the application font is 14px.
    app->setStyleSheet(styleSheet());
}

}  // namespace orvanta
