/*
 * Finds an unused numbered code by asking the company's group or ledger table about one candidate
 * after another.
 */
#include "account_codes.h"

#include "services/db/sqlite_database.h"

namespace orvanta {

qint64 AccountCodes::nextFreeNumber(SqliteDatabase& db, const QString& companyId,
                                    const QString& prefix, qint64 from) {
    const bool group = prefix == QLatin1String("USR_GRP_");
    SqlStatement st(db, group ? QStringLiteral("SELECT EXISTS(SELECT 1 FROM account_groups "
                                               "WHERE company_id = ? AND group_code = ?)")
                              : QStringLiteral("SELECT EXISTS(SELECT 1 FROM ledgers "
                                               "WHERE company_id = ? AND account_code = ?)"));
    // With 100 and 101 taken, a start at 100 answers 102. Nothing is reserved, so the search and
    // the insert that uses it belong in one write transaction.
    for (qint64 n = from;; ++n) {
        st.reset();
        st.bind(1, companyId).bind(2, QString(prefix + QString::number(n)));
        if (!st.step() || st.int64(0) == 0) return n;
    }
}

}  // namespace orvanta
