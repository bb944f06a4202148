#pragma once
// The annual GST return (GSTR-9) of a period as the JSON document for the GST portal: the
// engine's tables 4, 5, 6, 7 and 10, and the HSN-wise summaries of outward (table 17) and inward
// (table 18) supplies from the bills' item lines, summed from the kept days (Gstr9KeptTotals)
// where they can be trusted. Writes nothing of the books; static and synchronous on the
// database the caller's unit of work gives it.
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

#include "services/tax/returns/gstr9_hsn_group.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "utils/json.h"

namespace orvanta {

class SqliteDatabase;

class Gstr9JsonBuilder {
  public:
    // The document for the company's bills dated from..to: "gstin" (as passed), "fp" (the month
    // of `to`), "table4", "table5", "table6", "table7", "table10", then "table17" (sales less
    // credit notes) and "table18" (purchases less debit notes), each only when it has an entry.
    // REQUIRES: `to` is a yyyy-mm-dd date.
    // RAISES DataError as Gstr9ReturnHelper::getAnnualData, or when reading the lines or the
    // code descriptions fails.
    static Json build(SqliteDatabase& db, const QString& companyId, const QString& from,
                      const QString& to, const QString& companyGstin);
    // build() from the bills themselves, the kept days left aside. RAISES as build().
    static Json buildDerived(SqliteDatabase& db, const QString& companyId, const QString& from,
                             const QString& to, const QString& companyGstin);
    // Gstr1JsonBuilder::portalJsonText of build(). RAISES as build().
    static QString buildAndEncode(SqliteDatabase& db, const QString& companyId, const QString& from,
                                  const QString& to, const QString& companyGstin);

    // The HSN entries of the lines of the bills of `voucherTypes` dated from..to (none
    // cancelled), those of `negated` types counting negative: one per HSN code, rate (as a
    // number: 18 and 18.0 are one) and unit, in the order the bills' ids and then their lines'
    // ids first meet them. A line carries its bill-adjusted values (GstBillLines), so the
    // entries of a bill sum to its header; quantities as stored. "desc" is the code's
    // description in hsn_sac_master, empty when the code is not there. Each entry:
    // "hsn_sc", "desc", "uqc", "rt", "qty", "txval", "iamt", "camt", "samt" (rounded to paise
    // as written) and "csamt" the whole number 0. RAISES DataError.
    // Feeds the bills dated from..to to `totals` as Gstr9ReturnHelper::addBills does, and the
    // lines of every one of them to the HSN groups of tables 17 and 18, put into `hsn` in no
    // particular order, each group once a table. RAISES as build().
    static void _addBillsAndHsn(SqliteDatabase& db, const QString& companyId, const QString& from,
                                const QString& to, Gstr9BillTotals& totals,
                                std::vector<Gstr9HsnGroup>& hsn);

    static Json _hsnSummary(SqliteDatabase& db, const QString& companyId, const QString& from,
                            const QString& to, const QStringList& voucherTypes,
                            const QSet<QString>& negated);
};

}  // namespace orvanta
