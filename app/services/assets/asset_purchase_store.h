#pragma once
// The purchase of a fixed asset as one journal: the asset (and the input GST, the round-off)
// debited, the paying account or the supplier credited. The store checks the value, numbers the
// journal "ASP-<ms>" inside the save's transaction, writes it with its log rows under one batch,
// gives the asset ledger the purchase date when it has none (logged "UPDATE"), and reads a saved
// purchase back as the same value.
//
//   const qint64 id = AssetPurchaseStore::save(db, purchase);
//   const std::optional<AssetPurchase> again = AssetPurchaseStore::read(*db, company, id);
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "services/vouchers/stores/dc_voucher.h"

namespace orvanta {

class SqliteDatabase;

struct AssetPurchase {
    // journal_master (its voucher_no given by the store) and journal_entries; no TDS journal.
    JournalVoucher journal;
    QString assetCode;      // the asset ledger, debited by the journal
    QString purchaseStamp;  // yyyy-MM-ddTHH:mm:ss.zzz, kept on a ledger that has no purchase date

    bool operator==(const AssetPurchase& other) const;
};

class AssetPurchaseStore {
  public:
    // Why the purchase cannot be stored, or empty: no asset, the asset not debited by the
    // journal, a stamp that is no date and time, a linked TDS journal, and what
    // DcVoucherStore::refusal says of the journal numbered (no company, a date that is not
    // yyyy-mm-dd, no entry, an entry without its account). Balance is journal_balance's check,
    // made by save().
    static QString refusal(const AssetPurchase& purchase);

    // Saves the purchase into `db` in one transaction on the voucher save road (the lock test of
    // the journal's date among its checks); returns the journal's id.
    // RAISES DataError with refusal()'s message or journal_balance's before anything is
    // written, and for any failure on the way, with nothing of it kept.
    static qint64 save(const std::shared_ptr<SqliteDatabase>& db, const AssetPurchase& purchase);

    // The purchase journal `id` of the company as saved, its asset the first debited ledger and
    // the stamp the purchase date that ledger holds; nothing when there is no such journal.
    // RAISES DataError.
    static std::optional<AssetPurchase> read(SqliteDatabase& db, const QString& companyId,
                                             qint64 id);
};

}  // namespace orvanta
