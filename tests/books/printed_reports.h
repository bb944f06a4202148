#pragma once
// The books' printed reports read back from their PDFs: each printed column's detail lines add
// up to its printed total, and the totals are the count's.
#include <QtCore/QStringList>

#include <vector>

#include "books/books_count.h"
#include "documents/invoice_pdf_generator.h"

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

// The trial balance of the year up to `day` as printed: its Debit and Credit columns' account
// lines against the "Total" line, and each total against the count's balances on the day.
QStringList printedTrialBalanceFaults(SqliteDatabase& db, const QString& company,
                                      const QString& yearStart, const QString& day,
                                      const BooksCount& count);

// The profit and loss account of the year up to `day` as printed and as its sheet: each side's
// lines against its "Total" and each heading against its lines; each ledger's line, each
// result line and each Total against the count, every ledger that moved printed.
QStringList printedProfitLossFaults(SqliteDatabase& db, const QString& company,
                                    const QString& yearStart, const QString& day,
                                    const BooksCount& count);

// The balance sheet on `day` as printed and as its sheet: each side's lines against its
// "Total", each heading against its lines, each ledger's, group's and the year's result line
// against the count, no difference in books.
QStringList printedBalanceSheetFaults(SqliteDatabase& db, const QString& company,
                                      const QString& day, const BooksCount& count);

// A bill or note as its paper prints it: its item lines and charges add up to the Sub Total,
// that with its taxes and round off to the Grand Total, the tax summary's columns to the Sub
// Total and the taxes; the total and taxes those of the bill as saved.
QStringList printedBillFaults(SqliteDatabase& db, const QString& company,
                              const InvoicePrintRecord& record);
// Those of the first and the largest printed of each kind.
QStringList printedBillsFaults(SqliteDatabase& db, const QString& company,
                               const std::vector<InvoicePrintRecord>& printed);

// The ageing statement of the debtors (or creditors) on `day` as printed: each party's buckets
// make its Total and with what is on account its Net Bal, each column's parties make the
// "Total" line, and that is the count's.
QStringList printedAgeingFaults(SqliteDatabase& db, const QString& company, bool debtors,
                                const QString& day, const BooksCount& count);

// The quarterly TDS statement of `day`'s quarter as its file's cells: each deductee's months
// make its TOTAL, each column's deductees the TOTAL row (base amounts within their rounding to
// the rupee), and each month's TDS the count's deductions.
QStringList exportedTdsFaults(SqliteDatabase& db, const QString& company, const QDate& day,
                              const BooksCount& count);

// The bank reconciliation statement of a bank from..to as printed and as its sheet: each
// group's entries make its total, the ledger's balance less and plus the groups the bank's,
// and the ledger's balance and the groups the count's (no payment or receipt is cleared). On
// the database of the company selected.
QStringList printedBankReconciliationFaults(const QString& company, const QString& bankCode,
                                            const QString& from, const QString& to,
                                            const BooksCount& count);

}  // namespace orvanta::test
