#pragma once
// The GSTR-9 of a period counted apart from the program, from the bills and lines as
// counted_bills.h reads them: table 4 the taxed supplies (sale lines that are not nil-rated, to
// registered and unregistered parties, less the credit notes' such lines), table 5 the
// nil-rated ones (5E, less the notes' 5H), 5N and table 10 the two together, table 6 the input
// credit (purchases' taxes less debit notes'), tables 17 and 18 the outward and inward lines by
// HSN code, rate and unit in the order of their first bill and line. Held to the program's
// portal file value by value, and to its CSV summary cell by cell, whose subtotals and totals
// must also be the sums of the rows they print.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

class AnnualCount {
  public:
    AnnualCount(SqliteDatabase& db, QString company, QString companyGstin);

    // What is wrong with the program's GSTR-9 of from..to (its JSON and its CSV) against the
    // count.
    QStringList faults(const QString& from, const QString& to) const;

  private:
    SqliteDatabase& db_;
    QString company_;
    QString gstin_;
};

}  // namespace orvanta::test
