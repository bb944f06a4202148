#pragma once
// The store of sales, purchases and credit and debit notes: it checks an ItemBill, saves it in
// one transaction on the voucher save road (every row followed by its sync_log row, the commit
// on disk before the cloud sync is asked for) and reads a saved bill back as the same value.
//
//   if (ItemBillStore::numberTaken(*db, company, "SALE", bill.header.invoiceNo)) ...refuse...
//   const qint64 id = ItemBillStore::save(db, bill);
//   const std::optional<ItemBill> again = ItemBillStore::read(*db, id);  // == bill
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "services/vouchers/stores/item_bill.h"

namespace orvanta {

class DriveSyncService;
class SqliteDatabase;

class ItemBillStore {
  public:
    // Whether the company has a bill of `voucherType` numbered `number`, cancelled ones
    // included (the other kinds may use the same number). RAISES DataError.
    static bool numberTaken(SqliteDatabase& db, const QString& companyId,
                            const QString& voucherType, const QString& number);

    // Why `bill` cannot be stored, or empty: a voucher_type that is no item bill, no company,
    // a date that is not yyyy-mm-dd, no party, no line, charges on a note, a TDS journal on
    // anything but a purchase, or a header whose totals are not its parts (bill_total_check).
    // RAISES DataError as bill_total_check does for a figure beyond what paise count.
    static QString refusal(const ItemBill& bill);

    // Saves `bill` into `db` in one transaction: the header to invoice_master, a purchase's TDS
    // journal (VoucherDbHelper::insertAutoTdsJournal), the lines to invoice_item_entries and the
    // charges to invoice_extra_charges, each row logged under one batch; `beforeCommit` runs
    // inside the transaction after the rows (a read that is to count this bill and no other
    // window's); after the commit `drive` (none: the process-wide one) is asked for the
    // company's cloud sync. Returns the header's id.
    // RAISES DataError with refusal()'s message before anything is written, as VoucherSave
    // does (a locked date among them), and for any failure on the way, with nothing of the
    // bill kept.
    static qint64 save(const std::shared_ptr<SqliteDatabase>& db, const ItemBill& bill,
                       const std::function<void(SqliteDatabase&)>& beforeCommit = {},
                       DriveSyncService* drive = nullptr);

    // The bill `id` as it was saved; nothing when there is none. Lines and charges in the order
    // they were saved. RAISES DataError.
    static std::optional<ItemBill> read(SqliteDatabase& db, qint64 id);

    // The header of the bill `id`; nothing when there is none. RAISES DataError (for a column
    // of the wrong kind among them, as InvoiceModel::fromMap).
    static std::optional<InvoiceModel> header(SqliteDatabase& db, qint64 id);
    // The stored item lines / charges of the bill `id` as rows, in the order they were saved,
    // for a screen that reads them leniently. RAISES DataError.
    static std::vector<QVariantMap> lineRows(SqliteDatabase& db, qint64 id);
    static std::vector<QVariantMap> chargeRows(SqliteDatabase& db, qint64 id);
    // The company's bills of `voucherType` to the party `accountCode`, cancelled ones included,
    // newest first (by date, then id), as rows. RAISES DataError.
    static std::vector<QVariantMap> billsOf(SqliteDatabase& db, const QString& companyId,
                                            const QString& voucherType, const QString& accountCode);

    // The ledger `accountCode` of the company, as stored; nothing when there is none (a bill
    // whose party snapshot is missing shows its party from it). RAISES DataError.
    static std::optional<QVariantMap> ledger(SqliteDatabase& db, const QString& companyId,
                                             const QString& accountCode);
};

}  // namespace orvanta
