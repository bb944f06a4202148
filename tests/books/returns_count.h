#pragma once
// The GSTR-1 of a period counted apart from the program: plain SQL over the saved bills, notes
// and their lines, every figure in whole units of a millionth of a paisa until it is rounded to
// paise where the return prints it, the sections and the charges' split written from the rules
// of the return as they stand:
// - a sale bill's net charges (its extra charge rows, discounts below zero) are shared over its
//   groups of HSN code and rate by each group's taxable value, each share's tax rounded up to a
//   whole rupee (each half on an intra-state bill), share and tax on the group's first line;
//   whatever the header holds beyond that falls on the bill's first taxed line;
// - a line at 0 % that carries no tax is a nil-rated supply: it goes to the nil table by kind
//   (inter or intra, registered or not) and to the HSN summary, in no other section; a bill of
//   such lines only is in no section of its own;
// - an unregistered inter-state bill above 1,00,000 (2,50,000 before August 2024) is B2CL, every
//   other unregistered bill B2CS; an unregistered note is CDNUR only when it corrects a B2CL
//   bill, else it is netted in B2CS; B2CS groups are INTRA within the company's state.
// Nothing of the program is called but the database handle.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

#include "utils/json.h"

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

struct KeyedVoucher;

class ReturnsCount {
  public:
    ReturnsCount(SqliteDatabase& db, QString company, QString companyGstin);

    // The portal document of the GSTR-1 of from..to (yyyy-mm-dd, both included) as counted.
    // Faults the count itself meets on the way (a sale bill whose header is not its lines and
    // the split of its charges) are added to `faults`.
    Json gstr1(const QString& from, const QString& to, QStringList& faults) const;

    // What is wrong with the program's GSTR-1 of from..to against the count, value by value,
    // and with the saved bills against the record of what was keyed (every saved sale and
    // credit note of the period a document of the return).
    QStringList gstr1Faults(const QString& from, const QString& to,
                            const std::vector<KeyedVoucher>& keyed) const;

    // The differences of `actual` from `expected` under `path`: keys and their order, array
    // lengths, texts, and numbers to the paisa (integers exactly, and of the same kind).
    static void compare(const Json& expected, const Json& actual, const QString& path,
                        QStringList& out);

  private:
    SqliteDatabase& db_;
    QString company_;
    QString gstin_;
};

}  // namespace orvanta::test
