#pragma once
// The fixed-asset register's yearly run and its disposals. An asset is a ledger of
// GRP_FIXED_ASSETS or of a group directly under it that has an asset_code; it is depreciated by
// the written-down-value method, at half the rate for cost added within 180 days of the year's
// end. The values come from the books: an asset held before the year opens at its ledger
// balance before 1 April and adds the year's debits to it; one bought in the year adds its
// stored opening balance on the purchase date and its debits. Each run, disposal and purchase
// is one voucher save: locked dates write nothing.
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "services/assets/asset_block_computation.h"

namespace orvanta {

class SqliteDatabase;

// One asset's figures of a year, as written to asset_depreciation_schedule.
struct AssetYearRow {
    QString accountCode;
    QString name;
    QString blockId;  // the ledger's block_id, else "@" + the rate
    double rate = 0;
    double openingWdv = 0;
    double additionsFull = 0;
    double additionsHalf = 0;
    double deletions = 0;
    double valueBeforeDep = 0;
    double depreciation = 0;
    double closingWdv = 0;
    bool disposed = false;  // sold or scrapped within the year
    // The keys "account_code", "name", "rate", "opening_wdv", "additions_full_rate",
    // "additions_half_rate", "deletions", "value_before_dep", "depreciation", "closing_wdv".
    QVariantMap toMap() const;
};

// What a run wrote: the asset rows in the order processed, the income-tax blocks, the journal.
struct DepreciationRunResult {
    std::vector<AssetYearRow> rows;
    std::vector<AssetBlockComputation> blocks;
    QString voucherNo;       // empty when no journal was posted
    double totalDepreciation = 0;
};

class DepreciationEngine {
  public:
    // Runs the year ("2025-26") for the company in the database in force and, when the company
    // is linked to a drive, uploads a full snapshot ("depreciation"). Returns the result rows.
    // RAISES DataError: a year not yet begun, a locked journal date (the lock message), any
    // database failure; nothing is written then.
    static QCoro::Task<std::vector<QVariantMap>> runAssetWiseDepreciation(QString companyId,
                                                                          QString financialYear);
    // The run itself, synchronously, in one save: cancels the year's live "DEP-<fy>-" journal,
    // writes the schedule rows, the ledgers' current_wdv (logged "UPDATE"), the year's
    // fixed_asset_blocks and one journal dated min(today, 31 March) that debits "<code>_DEP"
    // (made when missing) and credits each asset, and posts what a sold asset leaves in its
    // ledger to ACC_STCL_ASSETS (a loss) or ACC_STCG_ASSETS (a gain). RAISES as above.
    static DepreciationRunResult runYear(const QString& companyId, const QString& financialYear);
    // The same on a given company database (REQUIRES: not the shared in-memory one).
    static DepreciationRunResult runYear(std::shared_ptr<SqliteDatabase> db,
                                         const QString& companyId, const QString& financialYear);

    // Marks the asset disposed of on `date` for `saleValue` and, for a value above 0, posts
    // "ASD-<ms>" dated that day: the receiving account debited, the asset credited; its
    // narration `narration` when not blank, else "Fixed Asset disposal — <code>". One save.
    // RAISES DataError: a negative value, an unknown asset, a locked date; nothing written then.
    static QCoro::Task<> disposeAsset(QString accountCode, QString companyId, QDateTime date,
                                      QString receivedInCode, double saleValue,
                                      QString narration = QString());
    static void disposeAssetNow(const QString& accountCode, const QString& companyId,
                                const QDateTime& date, const QString& receivedInCode,
                                double saleValue, const QString& narration = QString());

    // Sums over the year's rows, 0 without any. RAISES DataError.
    // The schedule's depreciation.
    static QCoro::Task<double> getTotalBookDepreciation(QString companyId, QString financialYear);
    // The blocks' depreciation.
    static QCoro::Task<double> getTotalItActDepreciation(QString companyId, QString financialYear);
    // The blocks' short-term gains less their losses (section 50, taxed at the normal rates).
    static QCoro::Task<double> getTotalBlockGain(QString companyId, QString financialYear);
    // What the year's run posted for sold assets: ACC_STCL_ASSETS debits less ACC_STCG_ASSETS
    // credits of its live journal (a loss positive).
    static QCoro::Task<double> getBookSaleResult(QString companyId, QString financialYear);
    // The same four sums read from `db`. RAISES DataError.
    static double totalBookDepreciation(SqliteDatabase& db, const QString& companyId,
                                        const QString& financialYear);
    static double totalItActDepreciation(SqliteDatabase& db, const QString& companyId,
                                         const QString& financialYear);
    static double totalBlockGain(SqliteDatabase& db, const QString& companyId,
                                 const QString& financialYear);
    static double bookSaleResult(SqliteDatabase& db, const QString& companyId,
                                 const QString& financialYear);

    // A free journal number: `prefix` + the epoch milliseconds, the next millisecond while taken.
    static QString freeVoucherNo(SqliteDatabase& db, const QString& prefix);
};

}  // namespace orvanta
