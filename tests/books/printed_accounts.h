#pragma once
// The books' party and TDS papers read back: the group balances and a party's bill-wise
// statement as printed and as their sheets, and a TDS account's ledger file; each printed
// column's lines add up to its printed total, and the totals are the count's.
#include <QtCore/QStringList>

#include "books/books_count.h"

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

// The "Group Balances" of the debtors (or creditors) on `day`, printed and as its sheet: each
// party's balance with its side the count's, every party the count has owing or owed listed,
// the parties making the "Grand Total" and the balance under it, and that the count's.
QStringList printedGroupBalancesFaults(SqliteDatabase& db, const QString& company, bool debtors,
                                       const QString& day, const BooksCount& count);

// The bill-wise statement on `day`, printed and as its sheet, of the group's first party and of
// the one with the most open bills: each bill's amount less its TDS and what was adjusted its
// pending, the pendings making "Bills Total", that and "On Account" the "Net Balance", each
// the count's.
QStringList printedBillWiseFaults(SqliteDatabase& db, const QString& company, bool debtors,
                                  const QString& day, const BooksCount& count);

// The ledger file of each TDS account that stands or moved from..to, as its cells: each line's
// balance the one before it with its debit and credit, the lines making the "Total" row, the
// opening with the totals the closing, and the opening, totals and closing the count's.
QStringList exportedTdsLedgerFaults(SqliteDatabase& db, const QString& company, const QString& from,
                                    const QString& to, const BooksCount& count);

// All three, the first two for both groups.
QStringList printedAccountsFaults(SqliteDatabase& db, const QString& company,
                                  const QString& yearStart, const QString& day,
                                  const BooksCount& count);

}  // namespace orvanta::test
