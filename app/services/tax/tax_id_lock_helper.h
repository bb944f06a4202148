#pragma once
// Locks the company's tax identifiers once postings use them in the active financial year.
#include <QtCore/QString>

#include "services/tax/tax_id_locks.h"

namespace orvanta {

class SqliteDatabase;

class TaxIdLockHelper {
public:
    // Of the active year (today's year when none is active): GSTIN and PAN lock once a bill
    // carries GST (cancelled bills too) or a journal posts to a GST ledger; the TAN locks once a
    // journal posts to an ACC_TDS_ ledger. An empty company gives no locks and reads nothing.
    // RAISES DataError.
    static TaxIdLocks getLocks(SqliteDatabase& db, const QString& companyId);

private:
    static bool _hasGstPosting(SqliteDatabase& db, const QString& companyId, const QString& from,
                               const QString& to);
    static bool _hasTdsPosting(SqliteDatabase& db, const QString& companyId, const QString& from,
                               const QString& to);
};

}  // namespace orvanta
