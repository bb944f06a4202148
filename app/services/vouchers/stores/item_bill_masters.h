#pragma once
// What a sale or purchase bill is made of, read at once: the parties, the items and the other
// ledgers a charge may go to.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <vector>

namespace orvanta {

class SqliteDatabase;

struct ItemBillMasters {
    std::vector<QVariantMap> parties;  // ledgers under sundry debtors or creditors, by name_en
    std::vector<QVariantMap> items;    // by item_name
    std::vector<QVariantMap> others;   // the other ledgers, by name_en

    // The company's masters in `db`. With `grouplessAmongOthers` a ledger without a group is
    // one of the others (a sale offers it as a charge account); without, it is in no list.
    // RAISES DataError.
    static ItemBillMasters load(SqliteDatabase& db, const QString& companyId,
                                bool grouplessAmongOthers);
    // What a note is made of: the parties under `partyGroup` (and its sub-groups) that have a
    // bill of `billType`, by name_en, and the items; no others. RAISES DataError.
    static ItemBillMasters forNotes(SqliteDatabase& db, const QString& companyId,
                                    const QString& partyGroup, const QString& billType);
};

}  // namespace orvanta
