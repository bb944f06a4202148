#pragma once
// The default chart of accounts: 33 account groups (codes GRP_...) and 92 ledgers (codes ACC_...)
// that every company starts from, and the seeding that writes them into one company's
// account_groups and ledgers without touching rows that exist.
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace orvanta {

class SqliteDatabase;

enum class AccountNature { asset, liability, income, expense };

// "asset", "liability", "income" or "expense": the text stored in account_groups.nature.
QString accountNatureName(AccountNature nature);

// One seeded group; parentCode is empty for a root group, and only root groups are primary.
struct AccountGroupSeed {
    const char* code;
    const char* nameEn;
    const char* nameHi;
    AccountNature nature;
    const char* parentCode;
    bool isPrimary;
};

// One seeded ledger.
struct AccountSeed {
    const char* code;
    const char* nameEn;
    const char* nameHi;
    const char* groupCode;
    bool isSystem;
    bool isGstLedger;
};

// An account_groups row of the default chart for one company. isPrimary / isSystem are the
// stored texts "Y" or "N"; underGroupCode is empty for a root group (stored as NULL).
struct SeededAccountGroup {
    QString companyId;
    QString groupCode;
    QString nameEn;
    QString nameHi;
    QString nature;
    QString underGroupCode;
    QString isPrimary;
    QString isSystem;
};

// A ledgers row of the default chart for one company.
struct SeededLedger {
    QString companyId;
    QString accountCode;
    QString nameEn;
    QString nameHi;
    QString groupCode;
    QString isSystem;
    int isGstLedger = 0;
    double openingBalance = 0.0;
};

// The seed lists in their order (which is the order of insertion).
const std::vector<AccountGroupSeed>& defaultGroupSeeds();
const std::vector<AccountSeed>& defaultLedgerSeeds();

// The 33 group rows and the 92 ledger rows for one company, each in seed-list order. Pure.
std::pair<std::vector<SeededAccountGroup>, std::vector<SeededLedger>> getSeedDataForCompany(
    const QString& companyId);

class DefaultAccountsData {
public:
    // Inserts the missing default groups of the company (existing rows are left as they are),
    // all in one transaction (joining an open one). RAISES DataError.
    static void seedGroupsForCompany(SqliteDatabase& db, const QString& companyId);
    // Inserts the missing default ledgers of the company, then marks the TDS-mapped expense
    // ledgers as system ledgers: the only change made to rows that existed. RAISES DataError.
    static void seedSystemLedgersForCompany(SqliteDatabase& db, const QString& companyId);
    // Groups, then ledgers, for one company.
    static void seedCompany(SqliteDatabase& db, const QString& companyId);
    // seedCompany on the database in force (DatabaseHelper::database()): what the account
    // master and the import of another program's data run first when they open.
    // RAISES DataError.
    static void seedCompanyMasterData(const QString& companyId);
};

}  // namespace orvanta
