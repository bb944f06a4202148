/*
 * Keeps the fixed table of transaction tiles and finds a tile by its type code. The tile's own
 * methods work from the key and route held in its row.
 */
#include "vouchers/common/list/txn_type_tile.h"

#include "language/app_strings.h"

namespace orvanta {

bool TxnTypeTile::isFixedAssets() const {
    // The route is the only mark of this tile, so its text in the table and in fixedAssetsRoute()
    // must stay the same.
    return routeText() == fixedAssetsRoute();
}

QString TxnTypeTile::oneLineLabel() const {
    return AppStrings::of(labelKeyText()).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

const std::array<TxnTypeTile, 9>& txnTypeTiles() {
    // Built once, on the first call, and kept until the program ends, so pointers from
    // txnTypeTileFor stay valid. A new tile needs the count raised here and in the header.
    static const std::array<TxnTypeTile, 9> tiles{{
        {"txn_tile_sale", 0xFF1B7A4D, 0xFFDFF3E6, TxnTileIcon::sheetPlus, "/sales", "SALE"},
        {"vtype_purchase", 0xFF1B66B3, 0xFFDDEAF7, TxnTileIcon::cart, "/purchase", "PURCHASE"},
        {"vtype_debit_note", 0xFFC0392B, 0xFFFAE0DD, TxnTileIcon::noteOutlined, "/debit-note",
         "DEBIT_NOTE"},
        {"vtype_credit_note", 0xFF1B7A4D, 0xFFDFF3E6, TxnTileIcon::noteFilled, "/credit-note",
         "CREDIT_NOTE"},
        {"vtype_payment", 0xFFE08300, 0xFFFCEAD2, TxnTileIcon::rupee, "/payment", "PAYMENT"},
        {"vtype_receipt", 0xFF6C3FA8, 0xFFEBE0F5, TxnTileIcon::receipt, "/receipt", "RECEIPT"},
        {"vtype_contra", 0xFF00796B, 0xFFE0F2F1, TxnTileIcon::swap, "/contra", "CONTRA"},
        {"txn_tile_journal", 0xFF455A64, 0xFFECEFF1, TxnTileIcon::book, "/journal", "JOURNAL"},
        {"txn_tile_fixed_assets", 0xFF8D6E63, 0xFFEFEBE9, TxnTileIcon::machine, "/fixed-assets",
         "FIXED_ASSET"},
    }};
    return tiles;
}

const TxnTypeTile* txnTypeTileFor(const QString& typeCode) {
    // The match is exact, case included: "sale" finds nothing.
    for (const TxnTypeTile& tile : txnTypeTiles())
        if (tile.typeCodeText() == typeCode) return &tile;
    return nullptr;
}

}  // namespace orvanta
