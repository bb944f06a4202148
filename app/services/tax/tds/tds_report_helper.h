#pragma once
// The TDS report engine: every TDS deduction of a company's journals (a credit line of a journal
// that is not cancelled, posted to a TDS payable account), arranged by quarter for the quarterly
// statement, as the grouped ledger of one TDS account, and as grouped statement rows for the
// ledger view. Reads only; static and synchronous on the database the caller's unit of work
// gives it. Dates are yyyy-mm-dd text; a period includes both of its ends.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "services/master_data/tds_section.h"
#include "services/reports/ledger_row.h"

namespace orvanta {

class SqliteDatabase;

// One TDS credit line.
struct TdsDeduction {
    qint64 journalId = 0;
    QString date;
    QString voucherNo;
    QString ledgerCode;  // the TDS account credited
    double tds = 0;
    QString partyCode;  // "" when none can be found
    QString partyName;  // the English name, else the party code
    QString partyPan;
    std::optional<double> baseAmount;  // none when it cannot be known
    QString billNo;
};

struct TdsGroupedRows {
    std::vector<LedgerRow> rows;
    // Row key of each grouped row -> the deductions it stands for, in date order.
    std::map<QString, std::vector<TdsDeduction>> groups;
};

// A quarter of a financial year: 1 is April to June, 4 January to March of the next year.
struct TdsQuarter {
    int fyStartYear = 0;
    int quarter = 1;

    // The first days of the quarter's three months.
    std::array<QDate, 3> months() const;
    QDate from() const { return months()[0]; }
    QDate to() const;
    // "2025-04" and "2025-04-30".
    static QString ym(const QDate& date);
    static QString iso(const QDate& date);
};

struct TdsReportPartyRow {
    QString partyCode;
    QString partyName;
    QString pan;
    std::array<double, 3> amounts{};         // base amounts per month
    std::array<bool, 3> baseMissing{};       // a deduction of that month had no known base
    std::array<double, 3> tds{};
    double totalAmount() const;
    double totalTds() const;
};

struct TdsReportChallan {
    int month = 0;  // 0..2 within the quarter
    QString bsrCode;
    QString challanNo;
    QString challanDate;  // as stored
    double amount = 0;    // TDS plus interest
};

// One TDS account within a quarter.
struct TdsReportSection {
    QString ledgerName;  // "" without a name, the code when no such account exists
    std::vector<TdsReportPartyRow> parties;
    std::array<double, 3> interest{};
    std::vector<TdsReportChallan> challans;  // by challan date

    // The name without a leading "TDS on " or "TDS " (any case), upper-cased.
    QString headLabel() const;
    std::array<double, 3> monthAmount() const;
    std::array<double, 3> monthTds() const;
};

struct TdsLedgerLine {
    QString date;
    QString type;  // "Jrnl", "Pymt", "Rcpt", "Cntr" or the row's voucher type
    QString voucherNo;
    QString particulars;
    double debit = 0;
    double credit = 0;
};

struct TdsGroupedLedger {
    double opening = 0;  // debit positive
    std::vector<TdsLedgerLine> lines;
    double closing = 0;
};

class TdsReportHelper {
  public:
    // A system account whose code begins with "ACC_TDS_", except ACC_TDS_RECEIVABLE.
    static bool isTdsPayable(const QString& accountCode);

    // The deductions dated from..to, in date order, then journal id; only those to `ledgerCode`
    // when given. A fixed number of statements whatever their number. RAISES DataError.
    static std::vector<TdsDeduction> deductions(SqliteDatabase& db, const QString& companyId,
                                                const QString& from, const QString& to,
                                                const std::optional<QString>& ledgerCode = {});
    // The statement rows of an account with each party's deduction credits of a month standing
    // as one grouped row; rows unchanged and no groups for any other account. RAISES DataError.
    static TdsGroupedRows groupRows(SqliteDatabase& db, const QString& companyId,
                                    const QString& from, const QString& accountCode,
                                    std::vector<LedgerRow> rows, const QString& to);
    // One section per TDS account with deductions or challans in the quarter, by name.
    // RAISES DataError.
    static std::vector<TdsReportSection> build(SqliteDatabase& db, const QString& companyId,
                                               const TdsQuarter& quarter);
    // The grouped statement of one TDS account. RAISES DataError.
    static TdsGroupedLedger groupedLedger(SqliteDatabase& db, const QString& companyId,
                                          const QString& from, const QString& accountCode,
                                          const QString& to);

    // The one rate the master knows for the account (the job-worker rule on ACC_TDS_JOB_WORK),
    // none when it knows none or several.
    static std::optional<double> _knownRate(const QString& accountCode,
                                            const std::optional<QString>& pan,
                                            const std::vector<TdsSection>& sections);
};

}  // namespace orvanta
