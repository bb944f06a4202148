#include "services/accounts/tds_ledgers.h"

#include "services/db/sqlite_database.h"

namespace orvanta {

std::vector<TdsLedger> TdsLedgers::list(SqliteDatabase& db, const QString& companyId,
                                        Which which) {
    SqlStatement st(db, which == Which::all
                            ? QStringLiteral("SELECT account_code, name_en FROM ledgers WHERE "
                                             "company_id = ? AND account_code GLOB 'ACC_TDS_*' "
                                             "ORDER BY name_en")
                            : QStringLiteral("SELECT account_code, name_en FROM ledgers WHERE "
                                             "company_id = ? AND account_code GLOB 'ACC_TDS_*' "
                                             "AND account_code <> 'ACC_TDS_RECEIVABLE' ORDER BY "
                                             "name_en"));
    st.bindAll({companyId});
    std::vector<TdsLedger> out;
    while (st.step()) out.push_back({st.text(0), st.isNull(1) ? QString() : st.text(1)});
    return out;
}

bool TdsLedgers::isPayableCode(const std::optional<QString>& accountCode) {
    if (!accountCode) return false;
    return accountCode->startsWith(QLatin1String("ACC_TDS_")) &&
           *accountCode != QLatin1String("ACC_TDS_RECEIVABLE");
}

}  // namespace orvanta
