#pragma once
// The account master's group part: the company's groups, the one chosen and the field's text,
// and what the chosen group decides (a party, a bank, a fixed asset, an opening balance).
#include <QtCore/QString>

#include <optional>
#include <set>
#include <vector>

#include "services/accounts/account_group_store.h"

namespace orvanta {

class AccountGroupPart {
  public:
    std::vector<AccountGroupOption> _groups;
    std::optional<AccountGroupOption> _selectedGroup;
    QString _groupTextController;
    bool _groupWriting = false;  // a group add, rename or delete is running: others are ignored

    // ---- what the chosen group decides ------------------------------------------------
    // Whether the chosen group is one of `codes` or stands below one (through any parents).
    bool _isUnderAnyGroup(const std::set<QString>& codes) const;
    bool _isDebtorOrCreditor() const;
    bool _isJobWorker() const;
    bool _isJobWorkPaid() const;
    bool _isFixedAsset() const;
    bool _isCapitalAccount() const;
    bool _isStockAccount() const;
    bool _isBankAccount() const;
    bool _hasBankDetails() const;
    bool _shouldShowOpeningBalance() const;

    // ---- the list -----------------------------------------------------------------------
    QString _groupLabel(const AccountGroupOption& g) const;
    int _groupDepth(const AccountGroupOption& g) const;
    // Three blanks per level, "↳ " below the top, then the label.
    QString groupDisplayText(const AccountGroupOption& g) const;
    std::vector<AccountGroupOption> customGroups() const;
    // The field's text follows the chosen group.
    void _syncGroupText();
    std::optional<AccountGroupOption> _groupByCode(const QString& code) const;
};

}  // namespace orvanta
