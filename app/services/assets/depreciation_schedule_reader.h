#pragma once
// A year's fixed-asset schedule as its screen and document show it: the asset rows of
// asset_depreciation_schedule with the names of their ledgers, and the income-tax blocks of
// fixed_asset_blocks. Reads only; all functions RAISE DataError.
#include <QtCore/QString>

#include <array>
#include <vector>

namespace orvanta {

class SqliteDatabase;

// One asset's row of asset_depreciation_schedule with the name it is shown by.
struct DepreciationScheduleRow {
    QString accountCode;
    QString name;  // the ledger's name_en, else the account code
    double rate = 0;
    // opening, additions > 180 days, additions < 180 days, deletion, before depreciation,
    // depreciation, closing: the order of the columns.
    std::array<double, 7> amounts{};
};

// One income-tax block of the year: its depreciation and the gain (above 0) or loss it leaves.
struct DepreciationBlockFigures {
    QString id;
    double depreciation = 0;
    double gainOrLoss = 0;
};

class DepreciationScheduleReader {
  public:
    // The year's ("2025-26") rows, sorted by name in character-code order (upper case before
    // lower case); a row without its ledger is named by its code.
    static std::vector<DepreciationScheduleRow> rows(SqliteDatabase& db, const QString& companyId,
                                                     const QString& financialYear);
    // The year's blocks by block_id.
    static std::vector<DepreciationBlockFigures> blocks(SqliteDatabase& db,
                                                        const QString& companyId,
                                                        const QString& financialYear);
};

}  // namespace orvanta
