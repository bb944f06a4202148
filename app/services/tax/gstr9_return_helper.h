#pragma once
// The annual GST return (GSTR-9) engine: a company's sale bills to registered and unregistered
// parties, credit notes, and purchases less debit notes of a period, put into the portal's
// tables 4, 5, 6, 7 and 10 and the 25 rows of the summary. Every other cell of those tables
// (exports, SEZ, advances, reverse charge, amendments, exempt supplies, transitional and other
// credit) is zero whatever the books hold. Reads only; static and synchronous on the database
// the caller's unit of work gives it. Dates are yyyy-mm-dd text and a period includes both of
// its ends; nothing checks that it is one financial year.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

#include "services/tax/gstr9_amount.h"
#include "services/tax/gstr9_summary_result.h"

namespace orvanta {

class SqliteDatabase;

// The year's sale bills split by whether the party is registered.
struct Gstr9Sales {
    Gstr9Amount registered;    // B2B
    Gstr9Amount unregistered;  // B2C, whatever the bill's value or place of supply
};

class Gstr9ReturnHelper {
  public:
    // The figures of the company's bills dated from..to, read afresh: two statements, one for
    // the sale bills and one for the credit notes, purchases and debit notes.
    // RAISES DataError when a statement fails or a stored amount is not a number.
    static Gstr9SummaryResult getAnnualData(SqliteDatabase& db, const QString& companyId,
                                            const QString& from, const QString& to);

    // The header sums of the sale bills ("SALE") that are not cancelled, in one statement, each
    // to the side of its party's GSTIN (GstReturnHelper::_partyGstinFromRow: the snapshot as
    // billed decides, else the party ledger's): registered when it is not empty.
    // RAISES as getAnnualData.
    static Gstr9Sales _aggregateSales(SqliteDatabase& db, const QString& companyId,
                                      const QString& from, const QString& to);
    // The header sums of the bills of each of `voucherTypes` that are not cancelled, in the
    // order given, read in one statement. Cess is 0. RAISES as getAnnualData.
    static std::vector<Gstr9Amount> _aggregateVouchers(SqliteDatabase& db, const QString& companyId,
                                                       const QString& from, const QString& to,
                                                       const QStringList& voucherTypes);

    // A summary row of `amount` (its cess is not carried), count and invoice value 0.
    static GstSectionRow _row(const QString& label, const Gstr9Amount& amount, bool bold = false,
                              bool indented = false);
};

}  // namespace orvanta
