#pragma once
// The tables of the ledger month totals: a cache of the books that the voucher tables' triggers
// keep, so that a copy, a split or a deletion of a company's rows leaves them out.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

struct LedgerMonthTables {
    static constexpr const char* kNames[] = {"ledger_month_totals",  "ledger_month_days",
                                             "ledger_month_marks",   "ledger_month_touched",
                                             "ledger_month_before",  "ledger_month_version"};

    static QStringList names() {
        QStringList out;
        for (const char* name : kNames) out << QString::fromLatin1(name);
        return out;
    }
};

}  // namespace orvanta
