/*
 * Turns the purchase of a fixed asset into a stored journal and back. save() first refuses a bad
 * value or an unbalanced journal, then opens one VoucherSave, writes the numbered journal through
 * DcVoucherStore, dates the asset's ledger and commits. read() rebuilds the value from the journal
 * and from that ledger's purchase_date, because save() hands the journal store neither the asset
 * code nor the stamp as fields of their own.
 */
#include "services/assets/asset_purchase_store.h"

#include <QtCore/QDateTime>

#include "services/assets/depreciation_engine.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/vouchers/journal_balance.h"
#include "services/vouchers/stores/dc_voucher_store.h"
#include "services/vouchers/stores/stored_rows.h"
#include "services/vouchers/voucher_save.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

const QString kPurchaseStampFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

bool purchaseDebits(const std::vector<RowMap>& entries, const QString& account) {
    for (const RowMap& e : entries)
        if (stored_rows::text(e, "entry_type") == QLatin1String("DEBIT") &&
            stored_rows::text(e, "account_code") == account)
            return true;
    return false;
}

// The journal as the store writes it: numbered, so that its checks see the whole header.
JournalVoucher purchaseNumbered(const JournalVoucher& journal, const QString& number) {
    // Works on a copy, so the caller's purchase stays without a number; a voucher_no already in
    // the header is replaced.
    JournalVoucher numbered = journal;
    numbered.header.insert(QStringLiteral("voucher_no"), number);
    return numbered;
}

}  // namespace

bool AssetPurchase::operator==(const AssetPurchase& other) const {
    return journal == other.journal && assetCode == other.assetCode &&
           purchaseStamp == other.purchaseStamp;
}

QString AssetPurchaseStore::refusal(const AssetPurchase& purchase) {
    if (purchase.assetCode.trimmed().isEmpty()) return QStringLiteral("a purchase needs its asset");
    if (!QDateTime::fromString(purchase.purchaseStamp, kPurchaseStampFormat).isValid())
        return QStringLiteral("a purchase needs its date and time");
    if (purchase.journal.tds) return QStringLiteral("a purchase journal has no TDS journal");
    // The number is the store's: any stands in for it here.
    if (QString why = DcVoucherStore::refusal(purchaseNumbered(purchase.journal, QStringLiteral("ASP-")));
        !why.isEmpty())
        return why;
    // One debit line on the asset is enough; its amount is not compared with anything here.
    if (!purchaseDebits(purchase.journal.entries, purchase.assetCode))
        return QStringLiteral("a purchase journal debits its asset");
    return QString();
}

qint64 AssetPurchaseStore::save(const std::shared_ptr<SqliteDatabase>& db,
                                const AssetPurchase& purchase) {
    if (const QString why = refusal(purchase); !why.isEmpty()) throw DataError(why);
    // Both checks run before the VoucherSave exists, so a refused purchase never opens a
    // transaction.
    journal_balance::require(purchase.journal.entries);
    const RowMap& h = purchase.journal.header;
    const QString companyId = stored_rows::text(h, "company_id");
    VoucherSave save(db, h.value(QStringLiteral("company_id")),
                     h.value(QStringLiteral("voucher_date")), QStringLiteral("JOURNAL"));
    // Numbered inside the transaction: no other window's journal can take the number between.
    const qint64 id = DcVoucherStore::write(
        save, purchaseNumbered(purchase.journal,
                               DepreciationEngine::freeVoucherNo(*db, QStringLiteral("ASP-"))));
    // The engine reads the purchase date to tell the year and the rate of the cost; one
    // already stored is never changed.
    const int changed = db->execute(
        QStringLiteral("UPDATE ledgers SET purchase_date = ? WHERE company_id = ? AND "
                       "account_code = ? AND (purchase_date IS NULL OR TRIM(purchase_date) = '')"),
        {purchase.purchaseStamp, companyId, purchase.assetCode});
    // Zero rows means the ledger already had a date or was not found, and then there is no change
    // to log. Otherwise the log row carries the journal's batch id, so both travel as one batch.
    if (changed > 0)
        SyncLogHelper::logEntry(save.transaction(), save.batchId(), companyId,
                                QStringLiteral("UPDATE"), QStringLiteral("ledgers"), std::nullopt,
                                purchase.assetCode);
    save.commit();
    return id;
}

std::optional<AssetPurchase> AssetPurchaseStore::read(SqliteDatabase& db, const QString& companyId,
                                                      qint64 id) {
    std::optional<JournalVoucher> journal = DcVoucherStore::readJournal(db, companyId, id);
    if (!journal) return std::nullopt;
    AssetPurchase purchase;
    for (const RowMap& e : journal->entries)
        if (stored_rows::text(e, "entry_type") == QLatin1String("DEBIT")) {
            // The first debit line that readJournal returns names the asset, so the asset's debit
            // has to come ahead of other debits such as input GST.
            purchase.assetCode = stored_rows::text(e, "account_code");
            break;
        }
    // The number is the store's, not the value's.
    journal->header.remove(QStringLiteral("voucher_no"));
    // Moved only now, because the loop and the header edit above still work on the journal.
    purchase.journal = std::move(*journal);
    const std::optional<QVariant> stamp = db.scalar(
        QStringLiteral("SELECT purchase_date FROM ledgers WHERE company_id = ? AND "
                       "account_code = ? LIMIT 1"),
        {companyId, purchase.assetCode});
    // A missing ledger or a NULL date leaves the stamp empty. As save() keeps a date already
    // stored, a later purchase on the same ledger reads back with the earlier stamp.
    if (stamp && stamp->isValid() && !stamp->isNull()) purchase.purchaseStamp = stamp->toString();
    return purchase;
}

}  // namespace orvanta
