#pragma once
// Where each voucher type is stored, and the voucher keyboard's two questions about stored
// vouchers: what a cancel needs to know, and which voucher lies before or after the shown one.
// Only the types of the fixed table below have a source; every other type answers nothing.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class SqliteDatabase;

struct VoucherSource {
    QString table;  // invoice_master, payment_voucher_master, journal_master, contra_voucher_master
    QString dateColumn;           // invoice_date or voucher_date
    bool hasVoucherType = false;  // the table holds several types in its voucher_type column
};

struct VoucherCancelInfo {
    QString date;  // empty when missing
    bool hasEwayBill = false;
};

class VoucherNavHelper {
  public:
    // "SALE", "PURCHASE", "CREDIT_NOTE", "DEBIT_NOTE" -> invoice_master; "PAYMENT", "RECEIPT" ->
    // payment_voucher_master; "JOURNAL" -> journal_master; "CONTRA" -> contra_voucher_master.
    static std::optional<VoucherSource> _source(const QString& voucherType);
    static std::optional<QString> tableOf(const QString& voucherType);
    // Whether `table` is one of the four voucher header tables.
    static bool isVoucherTable(const QString& table);

    // The date and e-way flag of the voucher; nothing when there is no such row or it is
    // cancelled. RAISES DataError.
    static std::optional<VoucherCancelInfo> cancelInfo(SqliteDatabase& db,
                                                       const QString& voucherType,
                                                       qint64 voucherId);
    // The next (forward) or previous voucher of the type among the company's live ones, by date
    // then id; from no current voucher forward is nothing and backward the newest. Nothing when
    // the current voucher does not exist. RAISES DataError.
    static std::optional<qint64> neighbourId(SqliteDatabase& db, const QString& companyId,
                                             std::optional<qint64> currentId, bool forward,
                                             const QString& voucherType);
};

}  // namespace orvanta
