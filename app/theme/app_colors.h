#pragma once
// The program's named colours (ARGB). Screens use them directly; the voucher types have one bar
// colour each.
#include <QtGui/QColor>
#include <QtGui/QRgb>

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
    static constexpr QRgb saleBar = 0xFF16A34A;
    static constexpr QRgb receiptBar = 0xFF6C3FA8;
    static constexpr QRgb paymentBar = 0xFFB45309;
    static constexpr QRgb contraBar = 0xFF00796B;
    static constexpr QRgb journalBar = 0xFF455A64;
    static constexpr QRgb creditNoteBar = 0xFFEA580C;
    static constexpr QRgb debitNoteBar = 0xFFC0392B;

    // The colour of one of the constants above.
    static QColor color(QRgb argb) { return QColor::fromRgba(argb); }
};

}  // namespace orvanta
