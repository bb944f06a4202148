#pragma once
// One bank-side entry of a bank ledger in the reconciliation.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>
#include <vector>

namespace orvanta {

struct BankTxnRow {
    QString srcTable;  // "PAYMENT", "PAYMENT_LINE", "OPENING_BANK_ITEM" or "CONTRA"
    qint64 srcId = 0;  // under which the clearing date is held
    qint64 voucherId = 0;
    std::optional<bool> isDeposit;  // contras only: the bank is the debited account
    std::vector<BankTxnRow> lines;  // the rows merged into this one
    QString date;                   // yyyy-mm-dd
    QString voucherType;            // "PAYMENT", "RECEIPT" or "CONTRA"
    QString voucherNo;
    QString otherLabel;
    double amount = 0.0;
    std::optional<QString> clrDate;  // none: uncleared

    bool isVoucherLine() const {
        return srcTable == QLatin1String("PAYMENT") || srcTable == QLatin1String("PAYMENT_LINE");
    }
    bool isOpeningItem() const { return srcTable == QLatin1String("OPENING_BANK_ITEM"); }
    // Money into the bank: a contra debiting the bank, or any other row of a receipt.
    bool countsAsDeposit() const {
        return isDeposit ? *isDeposit : voucherType == QLatin1String("RECEIPT");
    }
};

}  // namespace orvanta
