#pragma once
// TDS on a journal bill: a journal that credits one party and debits expenses. The expense lines
// are grouped into one head per TDS section; each head is taxed against the section's limit for
// the month or the financial year, and the bill that crosses the limit also taxes the party's
// earlier untaxed bills of that period. The party's earlier bills are read back from its
// journals, and what was already taxed from the tds_section_code, tds_base_amount and
// tds_party_code of the automatic TDS journals' credit lines. The engine keeps no state.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "services/master_data/tds_section.h"
#include "services/vouchers/tds/tds_records.h"

namespace orvanta {

class SqliteDatabase;

// The ledgers row of an account code (group_code, pan_no, transporter_declaration and
// is_gst_ledger are read), or nothing for an unknown code.
using TdsLedgerLookup = std::function<std::optional<QVariantMap>(const QString& accountCode)>;

class TdsEngine {
  public:
    // The party and TDS heads of a journal's lines; nothing when a credit line is to a TDS
    // payable ledger (TDS entered by hand) or the lines credit no party or more than one (a
    // party is a ledger under `partyGroups`). A debit line forms or joins the head of its
    // section when it is positive, to a known ledger that is neither a GST ledger, a TDS
    // payable ledger nor a party, and TdsMasterService::resolve gives it a rule whose section
    // has a TDS ledger; a transporter with the declaration has no "1025" head. A single head's
    // base is the amount credited to the party less the debits to GST ledgers (the heads' own
    // sum when that leaves nothing). The heads may be empty.
    // `jobWorkerGroups` mark a party that is a job worker, `jobWorkPaidGroups` an expense of
    // job work.
    static std::optional<TdsBillHeads> billHeads(const std::vector<TdsLineInput>& lines,
                                                 const TdsLedgerLookup& ledger,
                                                 const QStringList& partyGroups,
                                                 const QStringList& jobWorkerGroups,
                                                 const QStringList& jobWorkPaidGroups,
                                                 const std::vector<TdsSection>& sections);

    // The one head of a purchase of `taxable` from the party `partyCode` (its ledgers row
    // `party`): the job-work section of its PAN (TdsMasterService::resolveJobWorker) on the
    // taxable value; nothing when its group is none of `jobWorkerGroups` or the section has no
    // TDS ledger.
    static std::optional<TdsBillHeads> purchaseHeads(const QString& partyCode,
                                                     const QVariantMap& party,
                                                     const QStringList& jobWorkerGroups,
                                                     double taxable,
                                                     const std::vector<TdsSection>& sections);

    // One decision per head, in the heads' order, for a bill dated `date` (yyyy-mm-dd) after
    // the party's `history` of that year. Limits are compared in whole paise; the TDS is the
    // base times the rule's rate, to paise and then up to the next whole rupee.
    // RAISES DataError when the date is not yyyy-mm-dd and a head's section has a limit.
    static std::vector<TdsDecision> decide(const TdsBillHeads& heads, const QString& date,
                                           const TdsPartyHistory& history);

    // What the party booked and was taxed in the financial year of `date`, from the company's
    // vouchers that are not cancelled: booked from its journal bills (automatic TDS journals
    // left out) through billHeads with the same inputs and, for a job worker, from its
    // purchases through purchaseHeads; taxed from the TDS lines that name it (a purchase's
    // automatic TDS journal among them).
    // RAISES DataError for a database error or a date that is not yyyy-mm-dd.
    static TdsPartyHistory partyHistory(SqliteDatabase& db, const QString& companyId,
                                        const QString& date, const QString& partyCode,
                                        const TdsLedgerLookup& ledger,
                                        const QStringList& partyGroups,
                                        const QStringList& jobWorkerGroups,
                                        const QStringList& jobWorkPaidGroups,
                                        const std::vector<TdsSection>& sections);

    // "1009|2025-05" for a monthly section, "1027|FY2025" for any other.
    // RAISES DataError when the date is not yyyy-mm-dd.
    static QString periodKey(const QString& sectionCode, const QString& date);
    // The start year of the date's financial year (2026-03-31 -> 2025).
    // RAISES DataError when the date is not yyyy-mm-dd.
    static int fyStartYear(const QString& date);
    // The limits of a section; nothing for a section without a threshold.
    static std::optional<TdsThreshold> threshold(const QString& sectionCode);
};

}  // namespace orvanta
