#pragma once
// The one cancellation flow of every voucher type. A saved voucher is never deleted: it gets
// is_cancelled = 1, logged for the cloud copy, together with the TDS journals posted against it.
#include <QtCore/QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "services/vouchers/voucher_dialogs.h"

namespace orvanta {

class SqliteDatabase;

class VoucherCancelHelper {
  public:
    // True when the voucher was cancelled. In order, each step only while the screen is shown:
    // a table that is not one of the voucher header tables is refused before any SQL; with an
    // e-way bill the user must confirm it was cancelled on the portal (else false, silently);
    // the lock test (its message in red, false); a payment or receipt whose advance or
    // on-account amount a live later voucher settles is refused (usedByLater's message in red,
    // false); the company's user check ("Verification
    // cancelled." in red when refused). Then one transaction sets is_cancelled = 1 on the row,
    // logs an "UPDATE" sync_log row for it, cancels and logs the live journals whose
    // tds_against_invoice_id (bills) or tds_against_journal_id (journals) points at it, puts on
    // account (and logs) the opening bills carried from a deleted year that settle it or one
    // of its advances, commits and asks for the company's sync; "Voucher cancelled." in green. A
    // failure (no such row among them) shows "Something went wrong while cancelling: {error}" and
    // changes nothing. Never raises.
    static QCoro::Task<bool> cancelVoucher(QString companyId, VoucherDialogs& dialogs,
                                           bool hasEwayBill, QString table, QString voucherDate,
                                           qint64 voucherId, QString voucherType);

    // Why the voucher `voucherId` of `table` cannot be cancelled: a payment or receipt one of
    // whose clearances (its advance, its amount on account) a voucher not cancelled settles
    // against; the message names the first such voucher by date ("... R-2 ..."). None for any
    // other voucher. RAISES DataError.
    static std::optional<QString> usedByLater(SqliteDatabase& db, const QString& table,
                                              qint64 voucherId);
    // The cancellation itself (the last step above) on `db`, refused as usedByLater refuses.
    // RAISES DataError, with nothing changed.
    static void _setCancelled(SqliteDatabase& db, const QString& companyId, const QString& table,
                              qint64 voucherId);
};

}  // namespace orvanta
