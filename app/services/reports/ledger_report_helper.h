#pragma once
// The ledger engine: account statements and opening balances gathered from every voucher table.
// Postings are never stored: each call derives the account's lines afresh from the bills,
// payments and receipts (with their extra lines), contras, bill extra charges and journals, with
// one SQL statement. Cancelled vouchers never give a line. Balances are debit positive.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

#include "services/reports/ledger_balance.h"
#include "services/reports/ledger_row.h"

namespace orvanta {

class SqliteDatabase;

// One SELECT over one source of lines: complete but for its date condition, which the caller
// appends on `dateCol`. Every branch yields entry_date, src_table, src_id, v_type, voucher_no,
// other_label, debit, credit.
struct LedgerBranch {
    QString sql;
    QVariantList args;
    QString dateCol;
};

// An account's statement for a period (getLedgerEntries) read a stretch of dates at a time,
// for a screen that shows its first lines while the rest are read: each read appends, in the
// statement's order, the lines dated from where the last read ended up to a date, and the
// reads together give the lines getLedgerEntries gives. The ledgers opposite are named from
// one read of the company's names for all the stretches. RAISES DataError on every read.
class LedgerStatementReader {
  public:
    LedgerStatementReader(SqliteDatabase& db, QString accountCode, QString companyId,
                          QString fromDate, QString toDate);
    ~LedgerStatementReader();
    LedgerStatementReader(const LedgerStatementReader&) = delete;
    LedgerStatementReader& operator=(const LedgerStatementReader&) = delete;

    // Appends to `rows` the lines not read yet dated before `before` (yyyy-mm-dd), or all of
    // them when `before` is null or beyond the period; the first read that stops short of the
    // end notes the books as they are (booksChanged). Nothing once the period is read to its
    // end. A stretch of a few days finds its vouchers by date; a read to the end reads the
    // tables of lines before their vouchers.
    void read(std::vector<LedgerRow>& rows, const QString& before = {});
    // Whether the period is read to its end.
    bool atEnd() const { return atEnd_; }
    // Whether the books were written since the first read, through this handle or another:
    // the lines read so far may then not be those of the statement any more.
    bool booksChanged();

  private:
    struct Parts;
    SqliteDatabase& db_;
    QString accountCode_;
    QString companyId_;
    QString fromDate_;
    QString toDate_;
    QString next_;  // where the next read starts; null: at fromDate
    bool atEnd_ = false;
    std::unique_ptr<Parts> parts_;
};

class LedgerReportHelper {
public:
    // The lines of the account in the company dated from..to (yyyy-mm-dd, both included),
    // ordered by date, then by voucher row id. One statement. RAISES DataError.
    static std::vector<LedgerRow> getLedgerEntries(const QString& accountCode,
                                                   const QString& companyId,
                                                   const QString& fromDate, const QString& toDate);
    // The same on a given database (the year tools total the books of the file they write).
    static std::vector<LedgerRow> getLedgerEntries(SqliteDatabase& db, const QString& accountCode,
                                                   const QString& companyId,
                                                   const QString& fromDate, const QString& toDate);

    // The ledger's stored opening balance (0 without a row or value) plus debits minus credits
    // of every line dated strictly before `beforeDate`. Read through the month totals cache
    // where it answers (LedgerMonthTotals), else derived in one statement. RAISES DataError.
    static double getOpeningBalance(const QString& accountCode, const QString& companyId,
                                    const QString& beforeDate);
    static double getOpeningBalance(SqliteDatabase& db, const QString& accountCode,
                                    const QString& companyId, const QString& beforeDate);

    // The balance of every account of the company before `beforeDate`, each equal to
    // getOpeningBalance of that account: every ledger of the company (its stored opening balance
    // at least) and every code that has lines but no ledger row. Through the cache as above;
    // derived, one statement that reads each voucher table once. RAISES DataError.
    static LedgerBalanceMap balancesAsOf(const QString& companyId, const QString& beforeDate);
    static LedgerBalanceMap balancesAsOf(SqliteDatabase& db, const QString& companyId,
                                         const QString& beforeDate);
    // Opening (before `fromDate`), debits and credits of the lines dated from..to (both
    // included) and closing of every account as balancesAsOf names them, ordered by account
    // code. The debits and credits are those getLedgerEntries lists for the period, summed.
    // Through the cache as above; derived, one statement. RAISES DataError.
    static std::vector<LedgerBalance> periodBalances(const QString& companyId,
                                                     const QString& fromDate,
                                                     const QString& toDate);
    static std::vector<LedgerBalance> periodBalances(SqliteDatabase& db, const QString& companyId,
                                                     const QString& fromDate,
                                                     const QString& toDate);

    // The same three, always derived from the voucher tables (the reads above take the month
    // totals cache where it holds the months asked for; these are what it must equal).
    static double derivedOpeningBalance(SqliteDatabase& db, const QString& accountCode,
                                        const QString& companyId, const QString& beforeDate);
    static LedgerBalanceMap derivedBalancesAsOf(SqliteDatabase& db, const QString& companyId,
                                                const QString& beforeDate);
    static std::vector<LedgerBalance> derivedPeriodBalances(SqliteDatabase& db,
                                                            const QString& companyId,
                                                            const QString& fromDate,
                                                            const QString& toDate);
    // Debits and credits per account of the lines dated from `fromDate` (included) to
    // `beforeDate` (excluded), without stored openings. Both bounds are compared as SQLite
    // compares them: a blob bound lies above every text. One statement. RAISES DataError.
    static QHash<QString, LedgerMovement> derivedRangeTotals(SqliteDatabase& db,
                                                             const QString& companyId,
                                                             const QVariant& fromDate,
                                                             const QVariant& beforeDate);
    // The same for one account.
    static LedgerMovement derivedAccountRangeTotals(SqliteDatabase& db, const QString& accountCode,
                                                    const QString& companyId,
                                                    const QVariant& fromDate,
                                                    const QVariant& beforeDate);

    // Every ledgers row of the company, all columns, ordered by name_en (byte order).
    static std::vector<QVariantMap> getAllLedgersForDropdown(const QString& companyId);
    static std::vector<QVariantMap> getAllLedgersForDropdown(SqliteDatabase& db,
                                                             const QString& companyId);

    // The nine ledgers whose lines are derived from bill totals: sales, purchase, the six GST
    // ledgers and round-off (exact codes).
    static bool isSystemLedger(const QString& accountCode);
    // Those nine codes.
    static QStringList systemLedgerCodes();
    // Short statement label of a voucher type ("Sale", "Sale Ret.", ...); other codes as given.
    static QString typeLabel(const QString& voucherType);
    // Route of the screen that shows a voucher of the type ("/sales", ...; "/reports" else).
    static QString routeNameFor(const QString& voucherType);

    // The database every ledger query runs on, resolved at call time: the one handed over for
    // the unit of work in force, else that unit's company, else the selected company, else the
    // in-memory database (DatabaseHelper::helperDatabase). RAISES DataError as
    // DatabaseHelper::database().
    static std::shared_ptr<SqliteDatabase> _requireDb();

    // The branch list of an account: S, P1, X, J for a system ledger; I, P2, C1, C2, E, P1, X, J
    // for any other. Without `labels` the other_label of every line is NULL (for sums).
    static std::vector<LedgerBranch> _branches(const QString& accountCode,
                                               const QString& companyId, bool labels = true);
};

}  // namespace orvanta
