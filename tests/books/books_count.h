#pragma once
// A count of the books written apart from the program: plain SQL over the saved voucher tables,
// every figure in integer paise, the lines of each voucher derived by the posting rule as the
// books state it (a bill to its party, its sales or purchase account, its charges, its taxes
// and its round-off; a payment or receipt to its party, its bank and its further lines; a
// contra to its two accounts; a journal to its entries). Nothing of the program is called but
// the database handle, so the reports can be held to it.
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <map>
#include <set>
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
    QString number;  // the journal's voucher_no (a year's closing is FYCLOSE- and its year)
    QString date;  // yyyy-mm-dd
    bool cancelled = false;
    std::vector<CountedLine> lines;
    qint64 debits() const;
    qint64 credits() const;
};

class BooksCount {
  public:
    BooksCount(SqliteDatabase& db, QString company);

    // Every voucher that is not cancelled, with its lines; with `withCancelled` the cancelled
    // ones too, with the lines they had.
    std::vector<CountedVoucher> vouchers() const;
    std::vector<CountedVoucher> vouchers(bool withCancelled) const;
    // Each account's opening plus its debits less its credits dated up to `toDate` (included):
    // every ledger of the company and every account a line names.
    std::map<QString, qint64> balances(const QString& toDate) const;

    // The net result of from..to with no stock figures: the credits less the debits of the
    // period's lines of every ledger under the groups of income and expense (purchase, sales,
    // direct and indirect expenses and income, depreciation, capital gains), the stock
    // adjustment ledger left out and the round-off ledger counted; a year's closing journal
    // is no part of the year's result.
    qint64 netProfit(const QString& fromDate, const QString& toDate) const;

    // What is wrong with the closing of the year starting 1 April `startYear`, when the books
    // hold one (the journal FYCLOSE- and the year, dated 31 March): every ledger under the
    // eight income and expense groups must stand at 0 on that day, and the profit and loss
    // ledger must have taken what they held, debit when the year lost. A voucher of the year
    // cancelled after the closing (`cancelledSince`, by table and id) was in what the closing
    // cleared: its ledgers stand at the opposite of its lines, the closing is not posted again
    // for it. One text a fault.
    QStringList yearEndFaults(int startYear,
                              const std::set<std::pair<QString, qint64>>& cancelledSince) const;

    // The open items of a debtor (sale bills +1, credit notes -1) or a creditor (purchase bills
    // +1, debit notes -1) on `date`: each standing bill's or note's total less what standing
    // receipts and payments dated up to then cleared against it, never below 0; items below a
    // paisa left out. By the bill's row id: its balance due, signed.
    std::map<qint64, qint64> openItems(const QString& party, bool debtor, const QString& date) const;
    // Those items and a creditor's journal bills (a journal carrying the party's bill number:
    // what it credits the party less what payments cleared and its TDS took) spread by their
    // age on `date` in whole days since the bill's date: up to 30 (bills dated after it too),
    // 31 to 60, 61 to 90, above 90; each signed as above.
    std::array<qint64, 4> ageing(const QString& party, bool debtor, const QString& date) const;

    // Whether a bill or note dated `date` is closed for returns at `now`: its month's returns
    // are filed by the 11th of the next month, and from the second after 23:59:59 of that day
    // nothing dated in the month may be saved or cancelled.
    static bool returnMonthLocked(const QDate& date, const QDateTime& now);

    // The TDS a journal just saved took, held to the rules of TDS on job work: a journal that
    // debits job work and credits one party deducts, by the party's PAN, 1 % (an individual or
    // a HUF), 2 % (any other) or 20 % (no PAN) of the work's value without the GST shown apart,
    // once the bill is above 30,000 or the party's bills of the year above 1,00,000 (then on
    // every bill of the year not taxed yet), rounded up to the rupee. The party's other
    // standing bills are what stood when it was saved. One text a fault.
    QStringList tdsOfJournal(qint64 journalId) const;
    // The TDS deposit a payment just saved made: its challan's month and amount, the amount
    // its party line pays, and what the month's deductions left to deposit before it.
    QStringList tdsDepositOf(qint64 paymentId) const;

    // What is wrong with the standing books, one text a fault: a voucher whose lines do not
    // balance or carry an amount below zero, a bill or note whose total or taxable value is
    // below zero, a journal entry of zero or less, the notes of a bill taking more than it
    // had (taxable value, each tax or the total).
    QStringList faults() const;

    static qint64 paise(double rupees);
    static QString rupees(qint64 paise);

    // The ledgers under the groups named and their sub-groups.
    QSet<QString> ledgersUnder(const QStringList& groups) const;

  private:
    struct OpenItem {
        qint64 id = 0;
        QString date;
        qint64 due = 0;  // signed
        bool journal = false;  // a creditor's journal bill; else a bill or note
    };
    std::vector<OpenItem> openItemList(const QString& party, bool debtor,
                                       const QString& date) const;

    SqliteDatabase& db_;
    QString company_;
};

}  // namespace orvanta::test
