/*
 * Walks one company's account_groups tree down from the given roots and turns the result into
 * filters and ledger lists. rootMap does the walk in memory after a single query; expand, inClause
 * and ledgersIn each build on the one before, so a change to which groups count reaches them all.
 */
#include "services/accounts/account_group_helper.h"

#include <QtCore/QVariantList>

#include <vector>

#include "services/accounts/default_accounts_data.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

void GroupRootMap::set(const QString& code, const QString& root) {
    // Must come before the insert below, after which the code would look present and never enter
    // codes_.
    if (!roots_.contains(code)) codes_ << code;
    roots_.insert(code, root);
}

// Built on the first call and shared from then on.
const QSet<QString>& AccountGroupHelper::seededCodes() {
    static const QSet<QString> codes = [] {
        QSet<QString> s;
        for (const AccountGroupSeed& seed : defaultGroupSeeds()) s.insert(QString::fromUtf8(seed.code));
        return s;
    }();
    return codes;
}

GroupRootMap AccountGroupHelper::rootMap(SqliteDatabase& db, const QString& companyId,
                                         const QStringList& roots) {
    QHash<QString, QStringList> children;
    {
        SqlStatement st(db, QStringLiteral("SELECT group_code, under_group_code FROM "
                                           "account_groups WHERE company_id = ? ORDER BY rowid"));
        st.bind(1, companyId);
        while (st.step()) {
            // A group without a parent hangs under nothing, so it can enter the result only as a
            // root.
            if (st.isNull(0) || st.isNull(1)) continue;
            children[st.text(1)] << st.text(0);
        }
    }
    const QString jobWorker = QStringLiteral("GRP_JOB_WORKER");
    const QString jobWorkPaid = QStringLiteral("GRP_JOB_WORK_PAID");
    const QSet<QString>& seeded = seededCodes();

    GroupRootMap result;
    for (const QString& root : roots) {
        result.set(root, root);
        std::vector<QString> stack{root};
        while (!stack.empty()) {
            const QString code = stack.back();
            stack.pop_back();
            for (const QString& child : children.value(code)) {
                // Ends cycles and leaves a group with the first root that reached it. With D under
                // C under P and the roots P, C, the map gives P to P, C to C and D still to P.
                if (result.contains(child)) continue;
                // A skipped group never reaches the stack, so the groups below it stay out too.
                if (child != jobWorker && child != jobWorkPaid && seeded.contains(child)) continue;
                result.set(child, root);
                stack.push_back(child);
            }
        }
    }
    return result;
}

QStringList AccountGroupHelper::expand(SqliteDatabase& db, const QString& companyId,
                                       const QStringList& roots) {
    return rootMap(db, companyId, roots).codes();
}

GroupInClause AccountGroupHelper::inClause(SqliteDatabase& db, const QString& companyId,
                                           const QStringList& roots) {
    GroupInClause clause;
    clause.codes = expand(db, companyId, roots);
    QStringList marks;
    // Three codes give "?, ?, ?"; without roots the text stays empty.
    for (qsizetype i = 0; i < clause.codes.size(); ++i) marks << QStringLiteral("?");
    clause.placeholders = marks.join(QStringLiteral(", "));
    return clause;
}

std::vector<GroupLedger> AccountGroupHelper::ledgersIn(SqliteDatabase& db, const QString& companyId,
                                                       const QStringList& roots) {
    const GroupInClause in = inClause(db, companyId, roots);
    std::vector<GroupLedger> out;
    if (in.codes.isEmpty()) return out;
    SqlStatement st(db, QStringLiteral("SELECT account_code, name_en FROM ledgers WHERE "
                                       "company_id = ? AND group_code IN (") +
                            in.placeholders + QStringLiteral(") ORDER BY name_en ASC"));
    // The company fills the first mark, so it must precede the codes.
    QVariantList args{companyId};
    for (const QString& code : in.codes) args << code;
    st.bindAll(args);
    while (st.step()) out.push_back({st.text(0), st.text(1)});
    return out;
}

}  // namespace orvanta
