#pragma once
// The reviewed plan of an import: where every group, account and item of the merged export goes.
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

#include "services/busy_import/busy_data.h"

namespace orvanta {

struct BusyGroupMap {
    BusyGroup group;
    std::optional<QString> targetCode;  // the company's group it stands for; none: created when needed
};

struct BusyAccountMap {
    BusyAccount account;
    std::optional<QString> targetCode;  // the ledger it is merged into; none: a new ledger
    bool selected = false;
    bool required = false;
    bool imported() const { return selected || required; }
};

struct BusyItemMap {
    BusyItem item;
    bool exists = false;
    bool used = false;
    bool selected = false;
};

struct BusyLedgerOption {
    QString accountCode;
    QString name;
};

struct BusyImportPlan {
    BusyData data;
    std::vector<BusyGroupMap> groups;
    std::vector<BusyAccountMap> accounts;
    std::vector<BusyItemMap> items;
    std::vector<BusyLedgerOption> ledgers;
    std::vector<std::pair<QString, QString>> groupNames;  // group code -> English name, table order
};

}  // namespace orvanta
