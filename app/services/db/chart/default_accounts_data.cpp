/*
 * Writes the default chart of accounts into one company's tables. getSeedDataForCompany turns the
 * two static seed lists into rows in memory, and the seeding functions insert them, groups before
 * the ledgers that name them. INSERT OR IGNORE skips a row only where a uniqueness constraint of
 * the table is hit, so repeated seeding relies on such a constraint over company and code.
 */
#include "services/db/chart/default_accounts_data.h"

#include <QtCore/QStringList>

#include "services/db/chart/tds_section_map.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {
// An invalid QVariant is bound as NULL. applyBusyStyleMasters finds root groups by
// "under_group_code IS NULL", which an empty text would not match.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QString yesNo(bool flag) { return flag ? QStringLiteral("Y") : QStringLiteral("N"); }
}  // namespace

std::pair<std::vector<SeededAccountGroup>, std::vector<SeededLedger>> getSeedDataForCompany(
    const QString& companyId) {
    std::vector<SeededAccountGroup> groups;
    groups.reserve(defaultGroupSeeds().size());
    for (const AccountGroupSeed& s : defaultGroupSeeds()) {
        // Every default group is a system group, while a ledger takes the flag from its seed. The
        // braces fill the struct by position, so the order here must follow the order of its
        // fields.
        groups.push_back({companyId, QString::fromUtf8(s.code), QString::fromUtf8(s.nameEn),
                          QString::fromUtf8(s.nameHi), accountNatureName(s.nature),
                          QString::fromUtf8(s.parentCode), yesNo(s.isPrimary), yesNo(true)});
    }
    std::vector<SeededLedger> ledgers;
    ledgers.reserve(defaultLedgerSeeds().size());
    for (const AccountSeed& s : defaultLedgerSeeds()) {
        ledgers.push_back({companyId, QString::fromUtf8(s.code), QString::fromUtf8(s.nameEn),
                           QString::fromUtf8(s.nameHi), QString::fromUtf8(s.groupCode),
                           yesNo(s.isSystem), s.isGstLedger ? 1 : 0, 0.0});
    }
    return {std::move(groups), std::move(ledgers)};
}

void DefaultAccountsData::seedGroupsForCompany(SqliteDatabase& db, const QString& companyId) {
    const auto rows = getSeedDataForCompany(companyId).first;
    SqlTransaction tx(db);
    SqlStatement insert(db, QStringLiteral(
        "INSERT OR IGNORE INTO account_groups (company_id, group_code, name_en, name_hi, nature, "
        "under_group_code, is_primary, is_system) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const SeededAccountGroup& g : rows) {
        insert.bindAll({g.companyId, g.groupCode, g.nameEn, g.nameHi, g.nature,
                        textOrNull(g.underGroupCode), g.isPrimary, g.isSystem});
        insert.step();
        // One prepared statement serves all rows; SQLite refuses new bindings on a stepped
        // statement until it is reset.
        insert.reset();
    }
    tx.commit();
}

void DefaultAccountsData::seedSystemLedgersForCompany(SqliteDatabase& db,
                                                      const QString& companyId) {
    const auto rows = getSeedDataForCompany(companyId).second;
    {
        // The block ends the insert's statement and transaction before the update below, which is
        // a separate step.
        SqlTransaction tx(db);
        SqlStatement insert(db, QStringLiteral(
            "INSERT OR IGNORE INTO ledgers (company_id, account_code, name_en, name_hi, "
            "group_code, is_system, is_gst_ledger, opening_balance) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const SeededLedger& l : rows) {
            insert.bindAll({l.companyId, l.accountCode, l.nameEn, l.nameHi, l.groupCode,
                            l.isSystem, l.isGstLedger, l.openingBalance});
            insert.step();
            insert.reset();
        }
        tx.commit();
    }
    // INSERT OR IGNORE leaves an existing ledger's is_system alone, so the mapped ledgers are
    // marked by an update. The statement gets one mark per code, and the company id is bound
    // first: two codes give "IN (?, ?)" and three parameters.
    const QStringList codes = tdsMappedLedgerCodes();
    QStringList marks;
    QVariantList params{companyId};
    for (const QString& code : codes) {
        marks << QStringLiteral("?");
        params << code;
    }
    db.execute(QStringLiteral("UPDATE ledgers SET is_system = 'Y' WHERE company_id = ? AND "
                              "account_code IN (") +
                   marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
               params);
}

void DefaultAccountsData::seedCompany(SqliteDatabase& db, const QString& companyId) {
    seedGroupsForCompany(db, companyId);
    seedSystemLedgersForCompany(db, companyId);
}

// Opens no transaction around the whole, so groups and ledgers are written in separate steps.
// After a failure between them another call adds what is still absent.
void DefaultAccountsData::seedCompanyMasterData(const QString& companyId) {
    const auto db = DatabaseHelper::instance().database();
    seedCompany(*db, companyId);
}

}  // namespace orvanta
