#pragma once
// The totals the reads keep ahead of the books — the ledger's month totals and the annual
// return's kept sums — brought up to date for one company. A write of many vouchers at once (an
// import of another program's books, a restore) leaves every date of the company marked; it
// runs this before it answers, so that the first read after it finds nothing to derive.
#include <QtCore/QString>

#include "services/reports/ledger_month_totals.h"
#include "services/tax/returns/gstr9_kept_totals.h"

namespace orvanta {

class SqliteDatabase;

struct KeptTotalsAhead {
    // Derives the company's marked days of both, each in a savepoint of its own (inside the
    // caller's transaction when there is one). False when either could not (a newer file, a
    // derivation that failed and was rolled back): the reads derive those days then.
    static bool bringUpToDate(SqliteDatabase& db, const QString& companyId) {
        const bool ledger = LedgerMonthTotals::refresh(db, companyId);
        const bool annual = Gstr9KeptTotals::refresh(db, companyId);
        return ledger && annual;
    }
};

}  // namespace orvanta
