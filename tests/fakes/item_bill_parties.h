#pragma once
// A company's parties as its account master keeps them, and a bill's party chosen from the
// list its state loaded, as a pick in the party field does.
#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <initializer_list>

#include "services/accounts/account_master.h"
#include "services/accounts/account_master_store.h"
#include "services/db/sqlite_database.h"

namespace orvanta::test {

struct BillParty {
    const char* name;
    const char* gstin = "";
    const char* state = "";
    const char* group = "GRP_SUNDRY_DEBTORS";
    const char* city = "";
    const char* address = "";
    const char* pincode = "";
};

// Saves each party through the account master; answers the last one's code.
inline QString saveParties(SqliteDatabase& db, const QString& companyId,
                           std::initializer_list<BillParty> parties) {
    QString code;
    for (const BillParty& p : parties) {
        LedgerAccount a;
        a.companyId = companyId;
        a.name = QString::fromUtf8(p.name);
        a.groupCode = QString::fromUtf8(p.group);
        a.gstin = QString::fromUtf8(p.gstin);
        a.state = QString::fromUtf8(p.state);
        a.city = QString::fromUtf8(p.city);
        a.address = QString::fromUtf8(p.address);
        a.pincode = QString::fromUtf8(p.pincode);
        code = AccountMasterStore::save(db, a).code;
    }
    return code;
}

// Picks the loaded party of that name (of any bill's state with `_parties` and `_selectParty`).
template <class State>
void chooseParty(State& state, const QString& name) {
    for (const QVariantMap& p : state._parties)
        if (p.value(QStringLiteral("name_en")).toString() == name) {
            state._selectParty(p);
            return;
        }
    ADD_FAILURE() << "no party " << name.toStdString() << " among the loaded ones";
}

}  // namespace orvanta::test
