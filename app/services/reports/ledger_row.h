#pragma once
// One line of an account statement, as the ledger engine derives it from a voucher row.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

namespace orvanta {

class LedgerRow {
public:
    LedgerRow(QString entryDate, QString srcTable, qint64 srcId, QString vType, QString voucherNo,
              QString otherLabel, double debit, double credit,
              std::optional<QString> groupKey = std::nullopt)
        : entryDate(std::move(entryDate)),
          srcTable(std::move(srcTable)),
          srcId(srcId),
          vType(std::move(vType)),
          voucherNo(std::move(voucherNo)),
          otherLabel(std::move(otherLabel)),
          debit(debit),
          credit(credit),
          groupKey(std::move(groupKey)) {}

    // The group key of a grouped line, else source table, id and voucher type joined by "-"
    // (INVOICE-12-SALE): two lines of one voucher in one account share it.
    QString hideKey() const {
        if (groupKey) return *groupKey;
        return srcTable + QLatin1Char('-') + QString::number(srcId) + QLatin1Char('-') + vType;
    }

    QString entryDate;   // yyyy-mm-dd
    QString srcTable;    // "INVOICE", "PAYMENT", "CONTRA", "JOURNAL" (or "TDS_GROUP")
    qint64 srcId;        // id of the voucher row; 0 for a grouped line
    QString vType;       // voucher type code
    QString voucherNo;   // empty when none
    QString otherLabel;  // what stands opposite the account; empty when none
    double debit;
    double credit;
    std::optional<QString> groupKey;  // set only on grouped TDS lines
};

}  // namespace orvanta
