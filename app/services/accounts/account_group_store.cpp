/*
 * Reads and edits a company's rows in account_groups through the database handle passed in,
 * keeping no state of its own. Seeded rows carry 'Y' in is_system; add writes 'N', and rename and
 * remove leave the 'Y' rows alone. remove relies on use to look for ledgers and subgroups before
 * it deletes.
 */
#include "account_group_store.h"

#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

const QString kGroupStoreRevenueRoot = QStringLiteral("GRP_REVENUE");

// NULL and a missing column both read as an empty text.
QString groupStoreText(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

}  // namespace

std::vector<AccountGroupOption> AccountGroupStore::groups(SqliteDatabase& db,
                                                          const QString& companyId) {
    std::vector<AccountGroupOption> groups;
    for (const auto& r : db.query(QStringLiteral("SELECT group_code, name_en, name_hi, nature, "
                                                 "under_group_code, is_system FROM "
                                                 "account_groups WHERE company_id = ?"),
                                  {companyId})) {
        const QString code = groupStoreText(r.value(QStringLiteral("group_code")));
        // Leaving out the row is half of hiding the root. The parent test below is the other half,
        // or its children would name a parent the list lacks.
        if (code == kGroupStoreRevenueRoot) continue;
        AccountGroupOption g;
        g.code = code;
        g.nameEn = groupStoreText(r.value(QStringLiteral("name_en")));
        g.nameHi = groupStoreText(r.value(QStringLiteral("name_hi")));
        g.nature = groupStoreText(r.value(QStringLiteral("nature")));
        const QVariant parent = r.value(QStringLiteral("under_group_code"));
        if (parent.isValid() && !parent.isNull() && parent.toString() != kGroupStoreRevenueRoot)
            g.parentCode = parent.toString();
        g.isSystem = groupStoreText(r.value(QStringLiteral("is_system"))) == QStringLiteral("Y");
        groups.push_back(std::move(g));
    }
    return groups;
}

void AccountGroupStore::add(SqliteDatabase& db, const QString& companyId,
                            const AccountGroupOption& g) {
    // The new row is neither primary nor a system one, whatever `isSystem` says in the value
    // handed in.
    db.execute(QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                              "name_hi, nature, under_group_code, is_primary, is_system) VALUES "
                              "(?, ?, ?, ?, ?, ?, 'N', 'N')"),
               {companyId, g.code, g.nameEn, g.nameHi, g.nature, g.parentCode.value_or(QString())});
}

bool AccountGroupStore::rename(SqliteDatabase& db, const QString& companyId, const QString& code,
                               const QString& nameEn, const QString& nameHi) {
    // The count of changed rows gives the answer: zero when the company lacks the code or the
    // group is a seeded one.
    return db.execute(QStringLiteral("UPDATE account_groups SET name_en = ?, name_hi = ? WHERE "
                                     "group_code = ? AND company_id = ? AND is_system <> 'Y'"),
                      {nameEn, nameHi, code, companyId}) > 0;
}

AccountGroupStore::Use AccountGroupStore::use(SqliteDatabase& db, const QString& companyId,
                                              const QString& code) {
    // Only whether a row came back matters. A group with both ledgers and subgroups answers
    // `ledgers`.
    if (db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND group_code = ? "
                                 "LIMIT 1"),
                  {companyId, code}))
        return Use::ledgers;
    if (db.scalar(QStringLiteral("SELECT 1 FROM account_groups WHERE company_id = ? AND "
                                 "under_group_code = ? LIMIT 1"),
                  {companyId, code}))
        return Use::subgroups;
    return Use::none;
}

AccountGroupStore::Use AccountGroupStore::remove(SqliteDatabase& db, const QString& companyId,
                                                 const QString& code) {
    // Immediate takes SQLite's write lock at the start, so no other connection can add a ledger or
    // subgroup between the check and the delete.
    SqlTransaction txn(db, TransactionMode::Immediate);
    if (const Use u = use(db, companyId, code); u != Use::none) return u;
    // The is_system test keeps a seeded group in place; `none` says only that nothing stands under
    // the code.
    db.execute(QStringLiteral("DELETE FROM account_groups WHERE group_code = ? AND company_id = ? "
                              "AND is_system <> 'Y'"),
               {code, companyId});
    txn.commit();
    return Use::none;
}

}  // namespace orvanta
