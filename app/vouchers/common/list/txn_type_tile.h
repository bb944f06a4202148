#pragma once
// The nine transaction tiles: the eight voucher types and the fixed assets. One fixed table
// feeds the dashboard's tile card, the shell's Transactions menu and voucher keys, and the
// voucher screens' keyboard.
#include <QtCore/QString>
#include <QtGui/QRgb>

#include <array>

namespace orvanta {

enum class TxnTileIcon {
    sheetPlus,
    cart,
    noteOutlined,
    noteFilled,
    rupee,
    receipt,
    swap,
    book,
    machine
};

struct TxnTypeTile {
    const char* labelKey;  // its text may hold a line break
    QRgb accentColor;
    QRgb tileColor;
    TxnTileIcon icon;
    const char* route;  // "/fixed-assets" marks the ninth tile: no route, no voucher type
    const char* typeCode;

    QString labelKeyText() const { return QString::fromLatin1(labelKey); }
    QString routeText() const { return QString::fromLatin1(route); }
    QString typeCodeText() const { return QString::fromLatin1(typeCode); }
    bool isFixedAssets() const;
    // The label in the current language with its line breaks as blanks.
    QString oneLineLabel() const;
    static QString fixedAssetsRoute() { return QStringLiteral("/fixed-assets"); }
};

// The table, in its fixed order.
const std::array<TxnTypeTile, 9>& txnTypeTiles();
// The first tile whose type code is `typeCode`, or null.
const TxnTypeTile* txnTypeTileFor(const QString& typeCode);

}  // namespace orvanta
