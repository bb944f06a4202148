#pragma once
// The ledger statement of one account over a period, opened from the report rows.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class LedgerViewScreen final : public PlaceholderScreen {
  public:
    LedgerViewScreen(QString companyId, QString accountCode, QString accountName,
                     QString fromDate, QString toDate, bool skipOpening,
                     QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("rpt_ledger_title"),
                            {arg("companyId", companyId), arg("accountCode", accountCode),
                             arg("accountName", accountName), arg("fromDate", fromDate),
                             arg("toDate", toDate),
                             arg("skipOpening", skipOpening ? QStringLiteral("true")
                                                            : QStringLiteral("false"))},
                            parent) {
        setObjectName(QStringLiteral("ledgerViewScreen"));
    }
};

}  // namespace orvanta
