#pragma once
// The one road of every voucher save: checks, lock test, batch id, one immediate transaction in
// which each inserted row is followed by its sync_log row, a commit that is on disk when it
// returns, then the company's cloud sync request.
//
//   VoucherSave save(header.value("company_id"), header.value("voucher_date"), "PAYMENT");
//   const qint64 id = save.insertLogged("payment_voucher_master", header);
//   for (RowMap line : lines) { line.insert("payment_voucher_id", id);
//                               save.insertLogged("payment_clearance_entries", line); }
//   save.commit();
//
// A save that is destroyed uncommitted (an error on the way) rolls everything back: no row, no
// log row, no sync request.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

#include "models/row_map.h"

namespace orvanta {

class DriveSyncService;
class SqliteDatabase;
class SqlTransaction;

class VoucherSave {
  public:
    // In order: the company database in force ("Database not initialized" when there is none:
    // nothing is saved into the shared in-memory database), `companyId` and `voucherDate` must
    // be text ("company_id must be text", "voucher_date must be text"), the lock test for the
    // date and type (its message raised), a new batch id, BEGIN IMMEDIATE.
    // RAISES DataError at the first that fails; nothing is written then.
    VoucherSave(const QVariant& companyId, const QVariant& voucherDate, const QString& voucherType);
    // The same on a given database (REQUIRES: not the shared in-memory one).
    VoucherSave(std::shared_ptr<SqliteDatabase> db, const QVariant& companyId,
                const QVariant& voucherDate, const QString& voucherType);
    ~VoucherSave();
    VoucherSave(const VoucherSave&) = delete;
    VoucherSave& operator=(const VoucherSave&) = delete;

    // Inserts one row; returns its id. RAISES DataError (a column not in the table among them).
    qint64 insert(const QString& table, const RowMap& row);
    // Logs an inserted row as "INSERT" under this save's batch, for `companyId` (default: the
    // save's company). RAISES DataError.
    void log(const QString& table, qint64 id, const QString& companyId = QString());
    // insert, then log.
    qint64 insertLogged(const QString& table, const RowMap& row,
                        const QString& companyId = QString());

    // Commits, then asks for the company's cloud sync. RAISES DataError when the commit fails
    // (everything rolled back, no sync request).
    void commit();
    // The drive commit() asks, instead of the process-wide one; must outlive the save.
    void syncThrough(DriveSyncService& drive) { drive_ = &drive; }

    SqliteDatabase& database() { return *db_; }
    SqlTransaction& transaction() { return *txn_; }
    const QString& batchId() const { return batchId_; }
    const QString& companyId() const { return companyId_; }

    // The one insert of a row map: every column is checked against the table's own columns
    // (read once per schema) and quoted, every value bound. Returns the new id. RAISES
    // DataError for an unknown table or column and for the insert's own failure.
    static qint64 insertRow(SqliteDatabase& db, const QString& table, const RowMap& row);

  private:
    void _begin(const QVariant& companyId, const QVariant& voucherDate, const QString& voucherType);

    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<SqlTransaction> txn_;
    QString companyId_;
    QString batchId_;
    bool committed_ = false;
    DriveSyncService* drive_ = nullptr;
};

}  // namespace orvanta
