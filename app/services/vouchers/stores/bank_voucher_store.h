#pragma once
// The store of payments and receipts: it checks a BankVoucher, saves it in one transaction on
// the voucher save road (every row followed by its sync_log row, the commit on disk before the
// cloud sync is asked for) and reads a saved voucher back as the same value.
//
//   if (BankVoucherStore::numberTaken(*db, company, "PAYMENT", number)) ...refuse...
//   const qint64 id = BankVoucherStore::save(db, voucher);
//   const std::optional<BankVoucher> again = BankVoucherStore::read(*db, company, "PAYMENT", id);
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include "services/vouchers/stores/bank_voucher.h"

namespace orvanta {

class DriveSyncService;
class SqliteDatabase;
class VoucherSave;

// A stored payment or receipt as its rows, for a screen that reads them leniently.
struct BankVoucherRows {
    QVariantMap header;
    std::vector<QVariantMap> clearances;  // in the order they were saved
    std::vector<QVariantMap> extraLines;  // in the order they were saved
};

class BankVoucherStore {
  public:
    // Whether the company has a voucher of `voucherType` numbered `voucherNo`, cancelled ones
    // included. RAISES DataError.
    static bool numberTaken(SqliteDatabase& db, const QString& companyId,
                            const QString& voucherType, const QString& voucherNo);
    // How many vouchers of `voucherType` the company has in the month of `month` paid through
    // `bankCashCode` by `instType`. RAISES DataError.
    static qint64 countInMonth(SqliteDatabase& db, const QString& companyId,
                               const QString& voucherType, const QString& bankCashCode,
                               const QString& instType, const QDate& month);

    // Why `voucher` cannot be stored, or empty: a voucher_type that is neither "PAYMENT" nor
    // "RECEIPT", no company, a date that is not yyyy-mm-dd, no party, no bank or cash account,
    // a total not above zero, or a challan on a receipt.
    static QString refusal(const BankVoucher& voucher);

    // Saves `voucher` into `db` in one transaction: the header, then each clearance, each
    // further line and the challan with payment_voucher_id = the header's id, every row logged
    // under one batch. Returns the header's id.
    // RAISES DataError with refusal()'s message before anything is written, as VoucherSave does
    // (a locked date among them), and for any failure on the way, with nothing of it kept.
    // The commit asks `drive` for the company's sync (none: the process-wide drive).
    static qint64 save(const std::shared_ptr<SqliteDatabase>& db, const BankVoucher& voucher,
                       DriveSyncService* drive = nullptr);
    // The rows of `voucher` written and logged inside `save`, unchecked; the header's id.
    // RAISES DataError.
    static qint64 write(VoucherSave& save, const BankVoucher& voucher);

    // The voucher `id` of the company and type as it was saved; nothing when there is none (a
    // voucher of another company or type counts as none). RAISES DataError.
    static std::optional<BankVoucher> read(SqliteDatabase& db, const QString& companyId,
                                           const QString& voucherType, qint64 id);
    // The same voucher as its stored rows, ids and links kept. RAISES DataError.
    static std::optional<BankVoucherRows> rows(SqliteDatabase& db, const QString& companyId,
                                               const QString& voucherType, qint64 id);
};

}  // namespace orvanta
