#pragma once
// How the report screens and report documents write amounts and dates, and the bounds of the
// financial year (1 April to 31 March) that their period presets use: one rule each, shared by
// every report so that a figure reads the same on screen, on paper and in the spreadsheet.
#include <QtCore/QDate>
#include <QtCore/QString>

namespace orvanta {

class ReportFormat {
  public:
    // Two decimals and Indian digit grouping, rounded as every bill rounds (money::formatIndian:
    // 2.675 -> "2.68", 1234567.891 -> "12,34,567.89"); a "-" only when the rounded amount is
    // below zero (-0.004 -> "0.00", -0.005 -> "-0.01"). Never raises: NaN gives "NaN", the
    // infinities "Infinity" and "-Infinity"; from 10^21 every digit is written and grouped.
    static QString formatIndianAmount(double amount);
    // True when the amount, rounded to paise, is below zero: what decides the "-" above, a
    // balance's "Cr" and a red figure (-0.004 is not, -0.005 is; NaN is not).
    static bool isBelowZero(double amount);
    // "Dr" for a balance of zero or more once rounded to paise, else "Cr".
    static QString drCr(double balance);

    // yyyy-mm-dd, the form of every date bound a report passes to the ledger engine and to SQL
    // (the year padded to four digits).
    static QString _iso(const QDate& date);
    // dd/mm/yyyy (date_text::slashed): the ledger report, balance sheet and profit and loss
    // screens; an invalid date gives an empty text.
    static QString _display(const QDate& date);
    // A stored yyyy-mm-dd text as dd-mm-yyyy; any text that is not three parts joined by "-"
    // comes back unchanged ("" and "01/04/2025" stay as they are).
    static QString _displayDate(const QString& stored);

    // 1 April of the financial year holding the date: of its own year from April, of the year
    // before from January to March (FinancialYearHelper::fyStartYearForDate's rule). An invalid
    // date gives an invalid date.
    static QDate _fyStartFor(const QDate& date);
    // 31 March closing the financial year holding the date. An invalid date gives an invalid date.
    static QDate _fyEndFor(const QDate& date);
};

}  // namespace orvanta
