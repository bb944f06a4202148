#pragma once
// The tables derived from the books and kept by the voucher tables' triggers: the ledger's
// month totals and the annual return's kept sums. A copy, a split or a deletion of a company's
// rows leaves them out; the triggers follow the vouchers instead.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <iterator>

#include "services/db/ledger_month_tables.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

struct DerivedTables {
    // The tables of the annual return's kept sums (Gstr9KeptTotals).
    static constexpr const char* kReturnNames[] = {"gstr9_kept_days", "gstr9_kept_hsn",
                                                   "gstr9_kept_marks", "gstr9_kept_version"};

    static bool isDerived(const QString& name) {
        if (LedgerMonthTables::names().contains(name)) return true;
        for (const char* table : kReturnNames)
            if (name == QLatin1String(table)) return true;
        return false;
    }

    // Drops the annual return's kept sums, triggers and tables (an upgrade that rebuilds the
    // voucher tables runs on the books alone; the next read makes them again).
    // RAISES DataError.
    static void dropReturnSums(SqliteDatabase& db) {
        QStringList found;
        SqlStatement st(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                           "'trigger' AND name GLOB 'gstr9_kept_*'"));
        while (st.step()) found << st.text(0);
        for (const QString& name : found)
            db.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
        for (const char* table : kReturnNames)
            db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table));
    }
};

}  // namespace orvanta
