#pragma once
// The program's named colours (ARGB). Screens use them directly; the voucher types have one bar
// colour each.
#include <QtGui/QColor>
#include <QtGui/QRgb>
#include <cmath>

namespace orvanta {

struct AppColors {
    static constexpr QRgb background = 0xFFF0F4F8;
    static constexpr QRgb primarySurface = 0xFFE6EFFB;
    static constexpr QRgb cardBackgroundMuted = 0xFFEEF4FC;
    static constexpr QRgb primaryLight = 0xFF2563EB;
    // Navy despite the name: the e-service login button and the reports hub use it.
    static constexpr QRgb eserviceLoginButtonGreen = 0xFF1A365D;
    // Dark navy despite the name.
    static constexpr QRgb deepGreen = 0xFF0F2942;
    static constexpr QRgb divider = 0xFFCBD5E1;
    // The colour pairs of controls drawn in colours of their own (theme/control_styles.h).
    static constexpr QRgb navy = 0xFF1A365D;
    static constexpr QRgb inkOnLight = 0xFF1A1A1A;
    // The focus ring on white and light grounds (5:1 on white); the lighter amber only where
    // the ground is dark (it reads at 2.15:1 on white).
    static constexpr QRgb focusRing = 0xFFB45309;
    static constexpr QRgb focusRingOnDark = 0xFFF59E0B;
    static constexpr QRgb focusGround = 0xFFFEF3C7;
    // Dark enough that the disabled ink still reads on it at 4.5:1.
    static constexpr QRgb disabledGround = 0xFF64748B;
    static constexpr QRgb disabledInk = 0xFFF8FAFC;
    static constexpr QRgb disabledInkOnLight = 0xFF64748B;
    // Secondary text (hints, notes, subtitles): reads at 6:1 and more on every light ground
    // of the program — white, the page, the muted card, the primary surface and a selected
    // row's tint — so that a small text's thin strokes, drawn lighter than their colour, still
    // read at 4.5:1.
    static constexpr QRgb mutedInk = 0xFF4B5563;
    // The report tables' pairs: the band of heading and total lines under the body ink, the
    // warning ground of a difference line under its own ink, and the ink of a link.
    static constexpr QRgb reportBand = 0xFFDCE9E3;
    static constexpr QRgb warningGround = 0xFFFFEDD5;
    static constexpr QRgb warningInk = 0xFFC2410C;
    static constexpr QRgb linkInk = 0xFF2563EB;
    // The total line of a schedule: the navy laid thinly over white, under the body ink.
    static constexpr QRgb scheduleBand = 0x141A365D;
    static constexpr QRgb saleBar = 0xFF16A34A;
    static constexpr QRgb receiptBar = 0xFF6C3FA8;
    static constexpr QRgb paymentBar = 0xFFB45309;
    static constexpr QRgb contraBar = 0xFF00796B;
    static constexpr QRgb journalBar = 0xFF455A64;
    static constexpr QRgb creditNoteBar = 0xFFEA580C;
    static constexpr QRgb debitNoteBar = 0xFFC0392B;

    // The colour of one of the constants above.
    static QColor color(QRgb argb) { return QColor::fromRgba(argb); }

    // The contrast of two opaque colours as the accessibility guidelines count it (1 to 21).
    static double contrast(const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The contrast a colour pair is chosen at. Body text must read at 4.5:1 as drawn, and a
    // glyph's smoothed strokes come out up to a fifth lighter than its colour (more so in a
    // focused look, a sign or a small size): the colours themselves keep a margin above it.
    static constexpr double chosenContrast = 5.5;

    // `text`, darkened step by step until it reads on `ground` at chosenContrast; a colour that
    // already reads comes back as it is.
    static QColor readableOn(QColor text, const QColor& ground) {
        for (int i = 0; i < 20 && contrast(text, ground) < chosenContrast; ++i)
            text = text.darker(110);
        return text;
    }

    // `ground`, darkened step by step with its hue kept, until white text reads on it at
    // chosenContrast (a card or a bar in a voucher type's colour, its text white).
    static QColor groundUnderWhite(const QColor& ground) {
        return readableOn(ground, QColor(Qt::white));
    }

private:
    static double luminance(const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    }
};

}  // namespace orvanta
