#pragma once
// Whether the totals kept ahead of the reads stand built for a company after a big write: no
// day of it left marked for the next read to derive, and the annual return from the kept sums
// (its figures in paise and its portal file) equal to one derived from the bills. Answers the
// first fault found, or nothing. Looks at the marks before any read (a read derives them).
#include <QtCore/QString>

#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "services/tax/returns/gstr9_kept_totals.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "utils/money.h"

namespace orvanta::test {

// The return's figures in paise, row by row, with its portal tables' text.
inline QStringList gstr9Figures(const Gstr9SummaryResult& r) {
    QStringList out;
    for (const GstSectionRow& row : r.rows)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(row.label)
                   .arg(money::toPaise(row.taxableValue))
                   .arg(money::toPaise(row.cgst))
                   .arg(money::toPaise(row.sgst))
                   .arg(money::toPaise(row.igst));
    for (const Json* t :
         {&r.jsonTable4, &r.jsonTable5, &r.jsonTable6, &r.jsonTable7, &r.jsonTable10})
        out << QString::fromStdString(t->dump());
    return out;
}

inline QString keptTotalsFault(SqliteDatabase& db, const QString& companyId, const QString& gstin) {
    if (!LedgerMonthTotals::intact(db)) return QStringLiteral("the month totals are not made");
    if (!Gstr9KeptTotals::intact(db)) return QStringLiteral("the return's sums are not made");
    for (const char* marks : {"ledger_month_marks", "gstr9_kept_marks"}) {
        const qint64 left =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(marks) +
                          QStringLiteral(" WHERE company_id = ?"),
                      {companyId})
                ->toLongLong();
        if (left > 0)
            return QStringLiteral("%1 days left in %2").arg(left).arg(QLatin1String(marks));
    }
    if (!db.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM gstr9_kept_days WHERE "
                                  "company_id = ?)"),
                   {companyId})
             ->toBool())
        return QStringLiteral("no day of bills kept");
    const QString from = QStringLiteral("2000-01-01"), to = QStringLiteral("2099-12-31");
    const std::optional<Gstr9BillTotals> kept = Gstr9KeptTotals::read(db, companyId, from, to);
    if (!kept) return QStringLiteral("the kept sums were not read");
    const QStringList fromKept = gstr9Figures(Gstr9ReturnHelper::annualData(*kept));
    const QStringList derived =
        gstr9Figures(Gstr9ReturnHelper::deriveAnnualData(db, companyId, from, to));
    if (fromKept != derived)
        return QStringLiteral("kept\n") + fromKept.join(u'\n') + QStringLiteral("\nderived\n") +
               derived.join(u'\n');
    const std::string keptFile = Gstr9JsonBuilder::build(db, companyId, from, to, gstin).dump();
    if (keptFile != Gstr9JsonBuilder::buildDerived(db, companyId, from, to, gstin).dump())
        return QStringLiteral("the portal file differs: ") + QString::fromStdString(keptFile);
    return {};
}

}  // namespace orvanta::test
