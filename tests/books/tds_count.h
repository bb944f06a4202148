#pragma once
// The TDS quarter counted apart from the program: each quarter's deductions by TDS account and
// deductee, month by month, read with plain SQL from the saved journals in whole paise, and the
// challans deposited for its months; held to the program's quarterly statement value by value
// and to its CSV file cell by cell, whose rows must add up to the totals it prints.
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

#include "books/random_books.h"

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

class TdsQuarterCount {
  public:
    TdsQuarterCount(SqliteDatabase& db, QString company, QString companyName);

    // What is wrong with the TDS statement of every quarter from that of the earliest voucher
    // keyed up to that of `lastDay`. A deduction is the credit of a standing journal to a TDS
    // payable account (ACC_TDS_ but ACC_TDS_RECEIVABLE); the books keyed hold those of the
    // job-work bills only (a journal of `keyed` that debits job work), each a journal of its
    // own naming its bill: its deductee is the party the bill credits, its base the one stored
    // on it (else what the bill credits the party). One that is not such is a fault.
    QStringList faults(const std::vector<KeyedVoucher>& keyed, const QDate& lastDay) const;

  private:
    QStringList quarterFaults(int fyStartYear, int quarter,
                              const std::vector<KeyedVoucher>& keyed) const;

    SqliteDatabase& db_;
    QString company_;
    QString companyName_;
};

}  // namespace orvanta::test
