#pragma once
// How a date is written for the user to read, on a page or a document: the program's one form
// and the few other forms its pages and documents give, each a fixed pattern of digits, never the
// system's or the toolkit's locale. An invalid date is written as an empty text.
#include <QtCore/QDate>
#include <QtCore/QString>

namespace orvanta::date_text {

// 05/04/2025: the program's form.
QString slashed(const QDate& date);
// 05-04-2025: the voucher lists and forms, the ledger statement, the bank reconciliation and the
// outstanding statement.
QString hyphenated(const QDate& date);
// 5/4/2025, day and month without leading zeros: the bill and note date fields and their
// printouts.
QString unpadded(const QDate& date);
// 05.04.2025: the TDS spreadsheet and the depreciation schedule's year.
QString dotted(const QDate& date);

}  // namespace orvanta::date_text
