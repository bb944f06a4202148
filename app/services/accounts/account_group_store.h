#pragma once
// The account groups of a company as the account master lists and edits them: the seeded ones
// and the custom groups a user adds under them.
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

class SqliteDatabase;

// One entry of the group list.
struct AccountGroupOption {
    QString code;
    QString nameEn;
    QString nameHi;
    QString nature;                     // "asset", "liability", "income" or "expense"
    std::optional<QString> parentCode;  // none at the top and under the hidden revenue root
    bool isSystem = false;
    bool operator==(const AccountGroupOption&) const = default;
};

class AccountGroupStore {
  public:
    // The company's groups but the hidden revenue root (GRP_REVENUE), whose children stand at
    // the top. RAISES DataError.
    static std::vector<AccountGroupOption> groups(SqliteDatabase& db, const QString& companyId);

    // Stores `group` as a custom group of the company (REQUIRES: a parent code).
    // RAISES DataError (a code the company has among them).
    static void add(SqliteDatabase& db, const QString& companyId, const AccountGroupOption& group);
    // Renames the custom group `code`; false when the company has no such custom group.
    // RAISES DataError.
    static bool rename(SqliteDatabase& db, const QString& companyId, const QString& code,
                       const QString& nameEn, const QString& nameHi);

    enum class Use { none, ledgers, subgroups };
    // What stands under the group `code`: a ledger first, then another group.
    // RAISES DataError.
    static Use use(SqliteDatabase& db, const QString& companyId, const QString& code);
    // Deletes the custom group `code` when nothing stands under it, the check and the delete in
    // one transaction (no ledger slips in between); answers what stands under it otherwise.
    // RAISES DataError.
    static Use remove(SqliteDatabase& db, const QString& companyId, const QString& code);
};

}  // namespace orvanta
