#pragma once
// A count of the books written apart from the program: plain SQL over the saved voucher tables,
// every figure in integer paise, the lines of each voucher derived by the posting rule as the
// books state it (a bill to its party, its sales or purchase account, its charges, its taxes
// and its round-off; a payment or receipt to its party, its bank and its further lines; a
// contra to its two accounts; a journal to its entries). Nothing of the program is called but
// the database handle, so the reports can be held to it.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <vector>

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

// One line of one voucher, in paise.
struct CountedLine {
    QString account;
    qint64 debit = 0;
    qint64 credit = 0;
};

// The lines one standing voucher makes.
struct CountedVoucher {
    QString source;  // invoice_master, payment_voucher_master, contra_voucher_master, journal_master
    qint64 id = 0;
    QString type;
    QString date;  // yyyy-mm-dd
    std::vector<CountedLine> lines;
    qint64 debits() const;
    qint64 credits() const;
};

class BooksCount {
  public:
    BooksCount(SqliteDatabase& db, QString company);

    // Every voucher that is not cancelled, with its lines.
    std::vector<CountedVoucher> vouchers() const;
    // Each account's opening plus its debits less its credits dated up to `toDate` (included):
    // every ledger of the company and every account a line names.
    std::map<QString, qint64> balances(const QString& toDate) const;

    // The net result of from..to with no stock figures: the credits less the debits of the
    // period's lines of every ledger under the groups of income and expense (purchase, sales,
    // direct and indirect expenses and income, depreciation, capital gains), the stock
    // adjustment ledger left out and the round-off ledger counted.
    qint64 netProfit(const QString& fromDate, const QString& toDate) const;

    // The open items of a debtor (sale bills +1, credit notes -1) or a creditor (purchase bills
    // +1, debit notes -1) on `date`: each standing bill's or note's total less what standing
    // receipts and payments dated up to then cleared against it, never below 0; items below a
    // paisa left out. By the bill's row id: its balance due, signed.
    std::map<qint64, qint64> openItems(const QString& party, bool debtor, const QString& date) const;

    // What is wrong with the standing books, one text a fault: a voucher whose lines do not
    // balance or carry an amount below zero, a bill or note whose total or taxable value is
    // below zero, a journal entry of zero or less, the notes of a bill taking more than it
    // had (taxable value, each tax or the total).
    QStringList faults() const;

    static qint64 paise(double rupees);
    static QString rupees(qint64 paise);

  private:
    SqliteDatabase& db_;
    QString company_;
};

}  // namespace orvanta::test
