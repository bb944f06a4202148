#pragma once
// The snapshot of one financial year that the change tracking compares against later:
//   {"v": {voucher key: entry, ...}, "b": {account code: movement, ...}}
// "v" holds one entry per voucher dated in the year, cancelled ones included, keyed by the
// table's letter and the row id ("I12" bill, "P7" payment or receipt, "J3" journal, "C2"
// contra), in the order bills, payments and receipts, journals, contras. An entry is
// {"t" type, "n" number, "d" date, "p" party label, "a" amount, "c" cancelled 0/1, "h"
// fingerprint of its stored rows}. Closing journals (numbers beginning "FYCLOSE-") are left out.
// "b" holds each ledger's movement in the year (debits minus credits, closing journals left
// out) when its magnitude is 0.005 or more.
#include <QtCore/QString>

#include "utils/json.h"

namespace orvanta {

class SqliteDatabase;

class FySnapshotBuilder {
public:
    // Reads the year's vouchers (one query per table and child table) and the movement of
    // every ledger through the ledger engine on `db`. RAISES DataError.
    static Json capture(SqliteDatabase& db, const QString& companyId, int startYear);
    // The "v" part alone: the year's vouchers with their fingerprints, no ledger movements.
    static Json captureVouchers(SqliteDatabase& db, const QString& companyId, int startYear);
};

}  // namespace orvanta
