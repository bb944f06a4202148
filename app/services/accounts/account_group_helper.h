#pragma once
// Turns a few group codes into every group code a query must filter on: the groups themselves,
// the user-made groups below them (through user-made groups only) and the seeded job-work groups
// GRP_JOB_WORKER and GRP_JOB_WORK_PAID. Other seeded sub-groups stay out unless named.
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvanta {

class SqliteDatabase;

// Group code -> the root it was found under, in the order the codes were found.
class GroupRootMap {
public:
    // Sets the root of a code; a code already present keeps its place and takes the new root.
    void set(const QString& code, const QString& root);
    bool contains(const QString& code) const { return roots_.contains(code); }
    // The root of a code, empty when the code is not in the map.
    QString rootOf(const QString& code) const { return roots_.value(code); }
    const QStringList& codes() const { return codes_; }
    int size() const { return static_cast<int>(codes_.size()); }

private:
    QStringList codes_;
    QHash<QString, QString> roots_;
};

// The codes for an IN condition on group_code and one "?" per code joined by ", ".
struct GroupInClause {
    QStringList codes;
    QString placeholders;
};

// A ledger as a report lists it under its group.
struct GroupLedger {
    QString code;
    QString name;
};

class AccountGroupHelper {
public:
    // Every group of the company that belongs to one of the roots, mapped to its root. A root is
    // always present (even without a row); a later root takes over its own code. Cycles end.
    // RAISES DataError.
    static GroupRootMap rootMap(SqliteDatabase& db, const QString& companyId,
                                const QStringList& roots);
    // The codes of rootMap, in its order.
    static QStringList expand(SqliteDatabase& db, const QString& companyId,
                              const QStringList& roots);
    static GroupInClause inClause(SqliteDatabase& db, const QString& companyId,
                                  const QStringList& roots);
    // The ledgers of the groups of inClause, in name_en order. RAISES DataError.
    static std::vector<GroupLedger> ledgersIn(SqliteDatabase& db, const QString& companyId,
                                              const QStringList& roots);
    // The codes of the 33 seeded groups.
    static const QSet<QString>& seededCodes();
};

}  // namespace orvanta
