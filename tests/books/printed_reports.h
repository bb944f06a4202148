#pragma once
// The books' printed reports read back from their PDFs: each printed column's detail lines add
// up to its printed total, and the totals are the count's.
#include <QtCore/QStringList>

#include "books/books_count.h"

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

// The trial balance of the year up to `day` as printed: its Debit and Credit columns' account
// lines against the "Total" line, and each total against the count's balances on the day.
QStringList printedTrialBalanceFaults(SqliteDatabase& db, const QString& company,
                                      const QString& yearStart, const QString& day,
                                      const BooksCount& count);

}  // namespace orvanta::test
