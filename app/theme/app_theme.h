#pragma once
// The program's one light theme: colours, text styles and the look of the standard controls.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtGui/QRgb>

namespace orvanta {

// A text style: size in logical pixels, weight, colour (ARGB) and letter spacing in pixels.
struct TextStyle {
    int pixelSize = 14;
    QFont::Weight weight = QFont::Normal;
    QRgb color = 0xFF1A1A1A;
    qreal letterSpacing = 0;

    // The program's font at this size, weight and spacing.
    QFont font() const;
};

// `font` made `factor` times as large in whichever unit it is sized: the theme sizes its fonts
// in pixels, where QFont::pointSizeF() is -1 and scaling the point size would be refused.
QFont scaledFont(QFont font, qreal factor);

class AppTheme {
  public:
    // The theme the application root installs.
    static const AppTheme& light();
    // "Noto Sans" first, then the Devanagari and Gurmukhi faces for Hindi and Punjabi texts.
    static QStringList fontFamilies();

    QRgb seed = 0xFF1A365D;
    QRgb primary = 0xFF1A365D;
    QRgb error = 0xFFD32F2F;
    QRgb background = 0;  // AppColors::background
    QRgb divider = 0;     // AppColors::divider

    // App bars: navy, flat, centred title.
    int appBarHeight = 60;
    TextStyle appBarTitle;
    // Raised buttons.
    TextStyle buttonText;
    int buttonPaddingX = 16;
    int buttonPaddingY = 12;
    int buttonRadius = 8;
    // Input fields: filled white, divider border, blue when focused.
    int inputPaddingX = 12;
    int inputPaddingY = 10;
    int inputRadius = 8;
    qreal inputFocusedBorderWidth = 1.5;
    TextStyle inputLabel;
    TextStyle inputHint;
    // Cards.
    int cardElevation = 1;
    int cardMarginY = 6;
    int cardRadius = 10;
    // Data tables.
    TextStyle tableCell;
    TextStyle tableHeading;
    qreal tableDividerWidth = 0.6;
    // Text styles.
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelSmall;

    QPalette palette() const;
    // The style sheet of the standard controls. App bars and cards are marked with the dynamic
    // properties appBar / appBarTitle / card set to true.
    QString styleSheet() const;
    // Installs palette, font and style sheet on the running QApplication.
    void install() const;
};

}  // namespace orvanta
