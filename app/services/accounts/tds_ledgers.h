#pragma once
// The company's TDS ledgers (account codes beginning with "ACC_TDS_") as the TDS report and the
// dashboard list them, by name_en.
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

class SqliteDatabase;

struct TdsLedger {
    QString code;
    QString name;  // name_en, empty when NULL

    bool operator==(const TdsLedger& other) const = default;
};

class TdsLedgers {
  public:
    enum class Which { all, payable };  // payable: all but ACC_TDS_RECEIVABLE

    // RAISES DataError.
    static std::vector<TdsLedger> list(SqliteDatabase& db, const QString& companyId, Which which);
    // True for codes beginning "ACC_TDS_" other than "ACC_TDS_RECEIVABLE": the ledgers of TDS
    // payable, which a voucher's TDS lines credit.
    static bool isPayableCode(const std::optional<QString>& accountCode);
};

}  // namespace orvanta
