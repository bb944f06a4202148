#pragma once
// The masters a bill screen opens in place, behind a small interface so that the bill's rules
// need no widgets (and tests can answer for the master screens).
#include <QtCore/QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "vouchers/common/item_bill_sources.h"

class QWidget;

namespace orvanta {

// The account and item masters opened over the bill. Each gives, once the master has closed,
// whether it closed after a save and the name it was saved under (none when it told none).
class SaleBillMasters {
  public:
    struct Outcome {
        bool saved = false;
        std::optional<QString> name;
    };
    virtual ~SaleBillMasters() = default;
    // A new account (no `accountCode`) starting from `initialName`, or the account to edit.
    virtual QCoro::Task<Outcome> openAccount(QString companyId, QString initialName,
                                             std::optional<QString> accountCode) = 0;
    // A new item starting from `initialName`, or the item of that name to edit.
    virtual QCoro::Task<Outcome> openItem(QString companyId, QString initialName,
                                          std::optional<QString> itemName) = 0;
};

// The account and item master screens pushed over `screen` on its navigator and awaited.
std::shared_ptr<SaleBillMasters> screenSaleBillMasters(QWidget* screen, ItemBillSources sources);

}  // namespace orvanta
