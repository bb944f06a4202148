#pragma once
// The figures of the transactions dashboard as read from a company's file: the recent vouchers
// by type, the week's sales and purchases, the month's GST and the TDS still payable. Reads
// only; all functions RAISE DataError.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace orvanta {

class SqliteDatabase;

// One recent bill, payment or receipt. Amounts are rupees as stored.
struct RecentVoucher {
    QString voucherType;
    QString voucherNo;
    QString date;  // yyyy-mm-dd as stored
    double amount = 0;
    qint64 id = 0;
    QString partyName;
};

// The recent vouchers of one type, in the order shown.
struct RecentGroup {
    QString voucherType;
    std::vector<RecentVoucher> rows;
};

struct WeekSummary {
    double sales = 0;
    double purchase = 0;
    double pending = 0;
};

struct GstMonthSummary {
    double gstOutput = 0;
    double gstInput = 0;
    double gstBalance = 0;
};

// A TDS ledger with something payable: its name and its credit balance (negative: debit).
using TdsPendingLine = std::pair<QString, double>;

class DashboardFigures {
  public:
    // "SALE", "PURCHASE", "DEBIT_NOTE", "CREDIT_NOTE", "PAYMENT", "RECEIPT".
    static const std::vector<QString>& recentTypeOrder();

    // Per type in the order of recentTypeOrder(): every record dated `today`, then the first
    // one that is not, from the 20 latest non-cancelled bills and the 20 latest payments and
    // receipts (date, then id, descending). Types without a record are left out.
    static std::vector<RecentGroup> recent(SqliteDatabase& db, const QString& companyId,
                                           const QDate& today);
    // Sales and purchases dated from the day of `now` minus 7 days on (later dates too), and
    // the balance still due on every sale bill.
    static WeekSummary week(SqliteDatabase& db, const QString& companyId, const QDateTime& now);
    // The tax of the month of `today`: sales less credit notes, purchases less debit notes.
    static GstMonthSummary gstMonth(SqliteDatabase& db, const QString& companyId,
                                    const QDate& today);
    // Every ACC_TDS_ ledger but ACC_TDS_RECEIVABLE, by name, whose balance up to `today` is at
    // least half a rupee away from zero: its name (its code without one) and its credit
    // balance.
    static std::vector<TdsPendingLine> tdsPending(SqliteDatabase& db, const QString& companyId,
                                                  const QDate& today);
};

}  // namespace orvanta
