#pragma once
// Books keyed as a user keys them, from a seed: a company with parties within and outside the
// state, registered and not, and days of sale and purchase bills, credit and debit notes,
// receipts, payments, journals, contras and cancellations, each voucher typed into its screen
// state and saved through that state's own save. What was keyed and what each save answered is
// kept in order, so that a count written apart from the program can hold the books to it.
//
// This is the one file that builds the voucher states: a change of their constructors changes
// it alone.
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

// One voucher as it was keyed, and what its save answered.
struct KeyedVoucher {
    int index = 0;         // its place in the run, from 0; the shrinker drops by it
    QString kind;          // sale, purchase, credit_note, debit_note, receipt, payment,
                           // journal, contra, tds_payment, cancel
    QDate date;            // the voucher's date, typed; a day before `keyedOn` now and then
    QDate keyedOn;         // the day it was keyed (the clock stands at its evening)
    QString typed;         // what the user typed, to read in a failure
    bool saved = false;    // the save answered with success
    QString answer;        // the save's last notice
    QString table;         // the master table it went into (or, for a cancel, was cancelled in)
    qint64 id = 0;         // its row there; 0 when refused
    qint64 rowsBefore = 0;  // rows of every voucher table before the save
    qint64 rowsAfter = 0;   // and after it
    // The start year of the year closed while it was keyed: its date switched the books into a
    // new year, and the switch closed the year before (whether the save then went on or not).
    // 0 when no year was closed. The closing's journal is no row of the voucher's own, and is
    // left out of the rows above.
    int closedYear = 0;
};

struct RandomBooksRun {
    quint32 seed = 1;
    int days = 3;
    int fewestADay = 30;
    int mostADay = 80;
    QDate firstDay = QDate(2025, 4, 1);  // in the company's first year, 2025-26, or after it
    std::set<int> dropped;  // indexes drawn but not keyed (the shrinker's)
    // Called after each voucher keyed; a false answer stops the run.
    std::function<bool(const KeyedVoucher&)> afterEach;
};

// The company the run keys into: its code and the ledgers it made.
struct RandomBooksCompany {
    QString id;
    QString gstin;          // its own, as its profile holds it
    QStringList debtors;    // within the state first, then outside it
    QStringList creditors;
    QStringList banks;      // bank and cash accounts
    QStringList expenses;   // the accounts a journal debits
    QStringList incomes;    // and those a receipt's extra line credits
};

class RandomBooks {
  public:
    // Sets up the company in the data root in force (a DbTestEnv of the caller's): its profile,
    // chart of accounts and parties. REQUIRES: the DbTestEnv outlives this.
    RandomBooks();
    ~RandomBooks();
    RandomBooks(const RandomBooks&) = delete;
    RandomBooks& operator=(const RandomBooks&) = delete;

    const RandomBooksCompany& company() const;
    SqliteDatabase& db();

    // Keys the run's days; gives every voucher drawn (dropped ones left out).
    const std::vector<KeyedVoucher>& key(const RandomBooksRun& run);
    const std::vector<KeyedVoucher>& keyed() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvanta::test
