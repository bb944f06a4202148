/*
 * Loads one company's ledgers and items as name-sorted lists. One loader narrows the parties to a
 * group's ledgers that already have a bill of a given type; the other takes debtors and creditors
 * together and puts the remaining ledgers in a separate list. Both get their group codes and
 * matching placeholders from AccountGroupHelper.
 */
#include "item_bill_masters.h"

#include "services/accounts/account_group_helper.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

std::vector<QVariantMap> itemsOf(SqliteDatabase& db, const QString& companyId) {
    return db.query(
        QStringLiteral("SELECT * FROM items WHERE company_id = ? ORDER BY item_name ASC"),
        {companyId});
}

}  // namespace

ItemBillMasters ItemBillMasters::forNotes(SqliteDatabase& db, const QString& companyId,
                                          const QString& partyGroup, const QString& billType) {
    const GroupInClause groups = AccountGroupHelper::inClause(db, companyId, {partyGroup});
    QVariantList args{companyId};
    // The values follow the placeholders: with two codes, ?1 is the company, 2 and 3 are the codes
    // and 4 is the bill type, as SQLite numbers a plain ? one above the highest so far.
    for (const QString& code : groups.codes) args << code;
    args << billType;
    ItemBillMasters m;
    // EXISTS lists a party once however many bills it has.
    m.parties = db.query(
        QStringLiteral("SELECT * FROM ledgers l WHERE l.company_id = ?1 AND l.group_code IN (") +
            groups.placeholders +
            QStringLiteral(") AND EXISTS (SELECT 1 FROM invoice_master m WHERE m.company_id = "
                           "l.company_id AND m.account_code = l.account_code AND "
                           "m.voucher_type = ?) ORDER BY l.name_en ASC"),
        args);
    m.items = itemsOf(db, companyId);
    return m;
}

ItemBillMasters ItemBillMasters::load(SqliteDatabase& db, const QString& companyId,
                                      bool grouplessAmongOthers) {
    const GroupInClause in = AccountGroupHelper::inClause(
        db, companyId,
        {QStringLiteral("GRP_SUNDRY_DEBTORS"), QStringLiteral("GRP_SUNDRY_CREDITORS")});
    QVariantList params{companyId};
    for (const QString& code : in.codes) params << code;
    ItemBillMasters m;
    m.parties = db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? AND "
                                        "group_code IN (") +
                             in.placeholders + QStringLiteral(") ORDER BY name_en ASC"),
                         params);
    m.items = itemsOf(db, companyId);
    // Reuses the same placeholders, so params fits both queries unchanged.
    QString others = QStringLiteral("group_code NOT IN (") + in.placeholders + QLatin1Char(')');
    // In SQL, NULL NOT IN (...) is not true, so ledgers without a group drop out unless asked for
    // here. The brackets keep the OR from escaping the company condition.
    if (grouplessAmongOthers)
        others = QStringLiteral("(group_code IS NULL OR ") + others + QLatin1Char(')');
    m.others = db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? AND ") + others +
                            QStringLiteral(" ORDER BY name_en ASC"),
                        params);
    return m;
}

}  // namespace orvanta
