/*
 * Builds style sheet text for controls that look different from the standard ones. Each function
 * fills a template with colours from AppColors and returns the string; setting it on a widget is
 * left to the caller. A widget's own sheet takes precedence over the application's, so the button
 * styles bring their own focus and disabled rules.
 */
#include "theme/control_styles.h"

#include <QtGui/QColor>

#include "theme/app_colors.h"

namespace orvanta::control_styles {

namespace {

// Drops the alpha, so it suits opaque colours only: 0x141A365D would come out as solid #1a365d.
QString hex(QRgb argb) {
    return QColor::fromRgba(argb).name(QColor::HexRgb);
}

// The text on a light ground and on the navy one, the focus ring and the disabled pair.
const QString kInk = hex(AppColors::inkOnLight);
// These strings are built during static initialization, so the functions below must not be called
// from another file's static initializer, where they could still be empty.
const QString kNavy = hex(AppColors::navy);
const QString kRing = hex(AppColors::focusRing);

QString disabled() {
    return QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
        .arg(hex(AppColors::disabledGround), hex(AppColors::disabledInk));
}

}  // namespace

// Border plus padding is the same with and without focus: 1 + 4 = 2 + 3 vertically and 1 + 14 = 2
// + 13 horizontally. The checked look needs a checkable button.
QString chip() {
    return QStringLiteral(
               "QPushButton { border: 1px solid %1; border-radius: 16px; padding: 4px 14px; "
               "background: white; color: %2; }"
               "QPushButton:checked { background: %3; color: white; border-color: %3; }"
               // The thicker ring takes its pixel from the padding: the text keeps its room.
               "QPushButton:focus { border: 2px solid %4; padding: 3px 13px; }")
               .arg(hex(AppColors::divider), kInk, kNavy, kRing) +
           disabled();
}

// `extra` and `focused` are bare declarations placed inside the braces; `extra` follows "border:
// none" and can override it. The disabled rule is its own because disabled() would paint a filled
// box behind the link.
QString link(const QString& extra, const QString& focused) {
    return QStringLiteral(
               "QPushButton { color: %1; background: transparent; text-decoration: underline; "
               "border: none; %2 }"
               "QPushButton:focus { color: %1; %3 }")
               .arg(kNavy, extra, focused) +
           QStringLiteral("QPushButton:disabled { background: transparent; color: %1; }")
               .arg(hex(AppColors::disabledInkOnLight));
}

// The left padding drops from 10 to 9 as the border grows from 1 to 2, so the left-aligned text
// stays 11 pixels in.
QString fieldBox(bool prompt) {
    return QStringLiteral(
               "QPushButton { text-align: left; padding-left: 10px; background: white; color: "
               "%1; border: 1px solid %2; border-radius: 8px; }"
               "QPushButton:focus { border: 2px solid %3; padding-left: 9px; }")
               .arg(prompt ? hex(AppColors::mutedInk) : kInk, hex(AppColors::divider), kRing) +
           disabled();
}

// There is no selector, so the declarations also reach the widget's children, and `extra` must be
// declarations too, not a rule with braces.
QString mutedText(const QString& extra) {
    return QStringLiteral("color: %1; %2").arg(hex(AppColors::mutedInk), extra);
}

// A ground too pale for white text is darkened first, so the tile may be darker than the colour
// passed in.
QString colourTile(const QColor& ground, const QString& extra) {
    return QStringLiteral(
               "QPushButton { background: %1; color: white; %2 }"
               "QPushButton:focus { background: %1; color: white; border: 3px solid #FFD54F; }")
               .arg(AppColors::groundUnderWhite(ground).name(), extra) +
           disabled();
}

// The selectors name QToolButton, so disabled(), which names QPushButton, would not match and the
// disabled look is written out here.
QString signButton() {
    return QStringLiteral(
               "QToolButton { color: %1; background: white; border: 1px solid %2; "
               "border-radius: 6px; padding: 2px 8px; font-size: 20px; font-weight: bold; }"
               "QToolButton:focus { border: 2px solid %3; padding: 1px 7px; }"
               "QToolButton:disabled { color: %4; background: white; }")
        .arg(kNavy, hex(AppColors::divider), kRing, hex(AppColors::disabledInkOnLight));
}

}  // namespace orvanta::control_styles
