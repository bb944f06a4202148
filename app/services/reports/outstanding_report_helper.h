#pragma once
// The outstanding engine: what the parties of Sundry Debtors or Sundry Creditors owe, or are
// owed, on a report date. The group summary (each party's balance), the open bill-wise items of
// one party with their age, and the ageing statement that spreads each party's open items over
// four age buckets with what no item explains on account. Reads only; every call works afresh.
// A group's summary and ageing run a fixed number of statements whatever its size: the
// parties, the balances of the books, and the items of all parties (one per source, with one
// pass each over the clearances and TDS journals of bills).
// Sundry Debtors ("GRP_SUNDRY_DEBTORS") is the receivable side; every other group code is
// payable. Dates are yyyy-mm-dd.
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "services/reports/outstanding_records.h"

namespace orvanta {

class SqliteDatabase;

// A party of a group as the engine reads it from ledgers.
struct OutstandingParty {
    QString accountCode;
    QString nameEn;        // empty when missing
    double opening = 0.0;  // the stored opening balance, debit positive; 0 when empty
};

class OutstandingReportHelper {
  public:
    // The ledgers of the company whose group is the group or one of its sub-groups
    // (AccountGroupHelper::inClause), by name_en in byte order (capitals first).
    // RAISES DataError.
    static std::vector<OutstandingParty> getPartiesInGroup(SqliteDatabase& db,
                                                           const QString& companyId,
                                                           const QString& groupCode);
    // Every party whose balance (stored opening plus its lines from 2000-01-01 to the date) is
    // not zero to the milli-rupee, debit positive, in party order. RAISES DataError, also for a
    // report date that is no date.
    static std::vector<PartyBalance> getGroupSummary(SqliteDatabase& db, const QString& companyId,
                                                     const QString& groupCode,
                                                     const QString& reportDate);
    // The party's items as of the date with at least one paisa due and its balance in the
    // group's direction. RAISES DataError, also for a report date or a bill date that is no
    // date (the message names the party, the bill and the text).
    static PartyBillWise billWiseForParty(SqliteDatabase& db, const QString& accountCode,
                                          const QString& companyId, const QString& groupCode,
                                          const QString& reportDate);
    // The ageing line of every party that does not drop out (_ageingForParty), in party order.
    // RAISES as billWiseForParty.
    static std::vector<PartyAgeing> getAgeing(SqliteDatabase& db, const QString& companyId,
                                              const QString& groupCode, const QString& reportDate);

    // The same on the database of the unit of work in force (LedgerReportHelper::_requireDb).
    static std::vector<PartyBalance> getGroupSummary(const QString& companyId,
                                                     const QString& groupCode,
                                                     const QString& reportDate);
    static PartyBillWise billWiseForParty(const QString& accountCode, const QString& companyId,
                                          const QString& groupCode, const QString& reportDate);
    static std::vector<PartyAgeing> getAgeing(const QString& companyId, const QString& groupCode,
                                              const QString& reportDate);

    // The ageing line of one party from its bill-wise items: each bill's balance due x sign in
    // the bucket of its age (up to 30, negative ages included; 31-60; 61-90; 91 and more).
    // Nothing when the party has no bill and its balance is below 0.01 in size.
    static std::optional<PartyAgeing> _ageingForParty(const QString& accountCode,
                                                      const QString& partyName,
                                                      const PartyBillWise& billWise);
};

}  // namespace orvanta
