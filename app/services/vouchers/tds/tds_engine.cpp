/*
 * Works out the tax to deduct from a party on a bill. billHeads turns a journal's lines into a
 * party with one taxable head per section, and purchaseHeads does the same for a job worker's
 * purchase. partyHistory runs both over the stored vouchers of a financial year, so past bills are
 * measured by the same rules as the new one. decide then sets each head against its section's
 * limit and that history. periodKey ties the two together: booked and taxed amounts meet only when
 * section and period give the same text. Sums are kept in whole paise and turned into rupees at
 * the edges.
 */
#include "tds_engine.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <map>

#include "services/accounts/tds_ledgers.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/tds_master_service.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// The section billHeads drops for a party whose transporter_declaration is set. The same code is a
// key in the table of threshold, so the two must agree.
const QString kSection1025 = QStringLiteral("1025");

// Only a real calendar date of exactly yyyy-mm-dd: the period keys are cut from its characters.
void requireIsoDate(const QString& date) {
    // The pattern fixes the shape and QDate checks the calendar: 2025-02-30 passes the first and
    // fails the second. Both are needed, as left(4), mid(5, 2) and left(7) are later taken without
    // another check.
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!form.match(date).hasMatch() || !QDate::fromString(date, Qt::ISODate).isValid())
        throw DataError(QStringLiteral("Not a date of the form yyyy-mm-dd: ") + date);
}

// A missing column and a database null both give nothing, but an empty text comes back as an empty
// string, which is why callers also test isEmpty.
std::optional<QString> textOf(const QVariantMap& row, const char* column) {
    const QVariant v = row.value(QString::fromLatin1(column));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

// Only the value 1 sets a flag. A missing column, a null or a text that is no number converts to 0
// and reads as not set.
bool flagOf(const QVariantMap& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toInt() == 1;
}

// The rate applied to a base, to paise and then up to the whole rupee.
double taxOn(double base, double rate) {
    // 12345 at a rate of 0.01 is 123.45, which becomes 124. The rate is a fraction, not a
    // percentage.
    return money::fromPaise(money::paiseUpToRupee(base * rate));
}

}  // namespace

// A section absent from the table has no limit at all, which decide reads as taxed from the first
// rupee, not as exempt.
std::optional<TdsThreshold> TdsEngine::threshold(const QString& sectionCode) {
    // Each value holds limit, singleLimit and monthly in that order. decide taxes only above a
    // limit, so a period total of exactly 50000 under "1027" is still untaxed.
    static const std::map<QString, TdsThreshold> table{
        {QStringLiteral("1027"), {50000, std::nullopt, false}},
        {QStringLiteral("1026"), {50000, std::nullopt, false}},
        {QStringLiteral("1025"), {100000, 30000, false}},
        {QStringLiteral("1024"), {100000, 30000, false}},
        {QStringLiteral("1023"), {100000, 30000, false}},
        {QStringLiteral("1009"), {50000, std::nullopt, true}},
        {QStringLiteral("1008"), {50000, std::nullopt, true}},
        {QStringLiteral("1019"), {20000, std::nullopt, false}},
        {QStringLiteral("1017"), {20000, std::nullopt, false}},
    };
    const auto it = table.find(sectionCode);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

int TdsEngine::fyStartYear(const QString& date) {
    requireIsoDate(date);
    const int year = date.left(4).toInt();
    // January to March belong to the year that began the April before: 2025-02-10 gives 2024,
    // while 2025-04-01 gives 2025.
    return date.mid(5, 2).toInt() < 4 ? year - 1 : year;
}

QString TdsEngine::periodKey(const QString& sectionCode, const QString& date) {
    requireIsoDate(date);
    const auto t = threshold(sectionCode);
    // A section without a threshold also gets a yearly key, so partyHistory can book it like the
    // others even though decide never looks it up.
    const QString period =
        t && t->monthly ? date.left(7) : QStringLiteral("FY") + QString::number(fyStartYear(date));
    return sectionCode + QLatin1Char('|') + period;
}

// Goes over the lines three times: to refuse a journal that already credits a TDS payable ledger,
// to find the one party credited, and to gather the debits by section. The party must be known
// before the third pass, because its group, PAN and declaration decide the rule of every expense
// line.
std::optional<TdsBillHeads> TdsEngine::billHeads(const std::vector<TdsLineInput>& lines,
                                                 const TdsLedgerLookup& ledger,
                                                 const QStringList& partyGroups,
                                                 const QStringList& jobWorkerGroups,
                                                 const QStringList& jobWorkPaidGroups,
                                                 const std::vector<TdsSection>& sections) {
    for (const TdsLineInput& l : lines)
        if (!l.isDebit && TdsLedgers::isPayableCode(l.accountCode)) return std::nullopt;

    const TdsLineInput* partyLine = nullptr;
    std::optional<QVariantMap> party;
    // Credits to unknown ledgers or to ledgers outside partyGroups are passed over, so a round-off
    // credit beside the party does not spoil the bill.
    for (const TdsLineInput& l : lines) {
        if (l.isDebit || l.accountCode.isEmpty()) continue;
        const auto row = ledger(l.accountCode);
        if (!row) continue;
        const auto group = textOf(*row, "group_code");
        if (!group || group->isEmpty() || !partyGroups.contains(*group)) continue;
        if (partyLine) return std::nullopt;  // two parties credited
        partyLine = &l;
        party = row;
    }
    if (!partyLine) return std::nullopt;

    const bool partyIsJobWorker =
        jobWorkerGroups.contains(textOf(*party, "group_code").value_or(QString()));
    const std::optional<QString> pan = textOf(*party, "pan_no");
    const bool transporterDeclared = flagOf(*party, "transporter_declaration");

    TdsBillHeads out;
    out.partyCode = partyLine->accountCode;
    // Entry i belongs to out.heads[i], so the two vectors must grow together. Adding whole paise
    // avoids the drift of summing rupees as doubles.
    std::vector<qint64> basePaise;  // beside out.heads, summed to the paisa
    bool freightLeftOut = false;    // a declared transporter's freight, not taxed
    qint64 gstPaise = 0;            // the GST the bill shows apart, never part of a base
    for (const TdsLineInput& l : lines) {
        if (!l.isDebit || l.accountCode.isEmpty() || money::toPaise(l.amount) <= 0) continue;
        const auto row = ledger(l.accountCode);
        // Tested before any rule is looked up, so GST never forms a head. The sum is kept because
        // the party's credit includes it and it has to come off again at the end.
        if (row && flagOf(*row, "is_gst_ledger")) {
            gstPaise += money::toPaise(l.amount);
            continue;
        }
        if (!row || TdsLedgers::isPayableCode(l.accountCode)) continue;
        const QString group = textOf(*row, "group_code").value_or(QString());
        if (!group.isEmpty() && partyGroups.contains(group)) continue;
        const auto rule = TdsMasterService::resolve(
            l.accountCode, jobWorkPaidGroups.contains(group), partyIsJobWorker, pan, sections);
        // Without a TDS ledger there is no account to credit the tax to, so such a line forms no
        // head.
        if (!rule || !rule->section.ledgerCode || rule->section.ledgerCode->isEmpty()) continue;
        // The flag outlives the skipped line: the party's credit still contains this amount, so it
        // can no longer serve as the base of a remaining head.
        if (rule->section.code == kSection1025 && transporterDeclared) {
            freightLeftOut = true;
            continue;
        }

        const auto at = std::find_if(out.heads.begin(), out.heads.end(), [&](const TdsBillHead& h) {
            return h.sectionCode == rule->section.code;
        });
        // Taken as an index because push_back invalidates the iterator. For a new section it
        // equals the old size, which is where the new head lands.
        size_t i = static_cast<size_t>(at - out.heads.begin());
        if (at == out.heads.end()) {
            out.heads.push_back(TdsBillHead{rule->section.code, {}, {}, 0});
            basePaise.push_back(0);
        }
        // Written again for each line of the section, so the last line's ledger and rule are the
        // ones that stay.
        out.heads[i].tdsLedgerCode = *rule->section.ledgerCode;
        out.heads[i].partyTds = *rule;
        basePaise[i] += money::toPaise(l.amount);
    }
    for (size_t i = 0; i < out.heads.size(); ++i)
        out.heads[i].base = money::fromPaise(basePaise[i]);
    // One section alone is taxed on what is credited to the party less the GST shown apart on
    // the bill (TDS is never taken on the GST of a service); not where a declared transporter's
    // freight was left out, as the party's credit holds it too.
    const qint64 withoutGst = money::toPaise(partyLine->amount) - gstPaise;
    // Expense 10000 and GST 1800 against a party credit of 11800 give 11800 - 1800 = 10000. A
    // further debit of 500 that has no rule raises the credit to 12300 and the base to 10500. With
    // two heads the credit cannot be split between sections, so each keeps the sum of its own
    // lines.
    if (out.heads.size() == 1 && !freightLeftOut && withoutGst > 0)
        out.heads.front().base = money::fromPaise(withoutGst);
    return out;
}

// Takes the base straight from the taxable value, so unlike billHeads it needs no GST to be
// subtracted. It does not test the sign: a taxable value of 0 still gives a head.
std::optional<TdsBillHeads> TdsEngine::purchaseHeads(const QString& partyCode,
                                                     const QVariantMap& party,
                                                     const QStringList& jobWorkerGroups,
                                                     double taxable,
                                                     const std::vector<TdsSection>& sections) {
    if (!jobWorkerGroups.contains(textOf(party, "group_code").value_or(QString())))
        return std::nullopt;
    const auto rule = TdsMasterService::resolveJobWorker(textOf(party, "pan_no"), sections);
    if (!rule || !rule->section.ledgerCode || rule->section.ledgerCode->isEmpty())
        return std::nullopt;
    TdsBillHeads out;
    out.partyCode = partyCode;
    // The trip through paise rounds the taxable value to two decimals, the precision billHeads
    // gives its bases.
    out.heads.push_back(TdsBillHead{rule->section.code, *rule->section.ledgerCode, *rule,
                                    money::fromPaise(money::toPaise(taxable))});
    return out;
}

// Adds the bill to history.booked itself, so the history must be read before the bill is stored;
// otherwise the bill would count twice towards the limit.
std::vector<TdsDecision> TdsEngine::decide(const TdsBillHeads& heads, const QString& date,
                                           const TdsPartyHistory& history) {
    std::vector<TdsDecision> out;
    out.reserve(heads.heads.size());
    for (const TdsBillHead& head : heads.heads) {
        TdsDecision d;
        d.head = head;
        d.threshold = threshold(head.sectionCode);
        const qint64 base = money::toPaise(head.base);
        // With no limit the history plays no part, so periodTotal is just this bill.
        if (!d.threshold) {
            d.baseNow = head.base;
            d.tds = taxOn(head.base, head.partyTds.rate);
            d.periodTotal = head.base;
            out.push_back(d);
            continue;
        }
        const QString key = periodKey(head.sectionCode, date);
        const qint64 booked = money::toPaise(history.booked.value(key, 0.0));
        const qint64 taxed = money::toPaise(history.taxed.value(key, 0.0));
        const qint64 total = booked + base;
        // Under "1025", a 40000 bill passes the single limit of 30000 and is taxed alone; a 25000
        // bill after it stays at 0. A third of 50000 brings the total to 115000, above 100000, and
        // is taxed on 115000 - 40000 = 75000, which picks up the 25000. The max keeps the new bill
        // fully taxed when more was taxed than booked.
        qint64 now = 0;
        // Once the period's total is above its limit, the bill that takes it there (however
        // large) is taxed on every bill of the period not taxed yet; below it, a bill above the
        // single-bill limit is taxed on itself.
        if (total > money::toPaise(d.threshold->limit))
            now = std::max(base, total - taxed);
        else if (d.threshold->singleLimit && base > money::toPaise(*d.threshold->singleLimit))
            now = base;
        d.baseNow = money::fromPaise(now);
        // A head below its limits still yields a decision, with a tax of 0 and its periodTotal, so
        // decisions and heads stay in step.
        d.tds = now > 0 ? taxOn(d.baseNow, head.partyTds.rate) : 0.0;
        d.periodTotal = money::fromPaise(total);
        out.push_back(d);
    }
    return out;
}

// Covers the whole financial year, including vouchers dated after `date`; the keys then separate
// the months for monthly sections.
TdsPartyHistory TdsEngine::partyHistory(SqliteDatabase& db, const QString& companyId,
                                        const QString& date, const QString& partyCode,
                                        const TdsLedgerLookup& ledger,
                                        const QStringList& partyGroups,
                                        const QStringList& jobWorkerGroups,
                                        const QStringList& jobWorkPaidGroups,
                                        const std::vector<TdsSection>& sections) {
    const int fy = fyStartYear(date);
    const QString from = QString::number(fy) + QStringLiteral("-04-01");
    const QString to = QString::number(fy + 1) + QStringLiteral("-03-31");

    QHash<QString, qint64> booked;
    // Every journal bill of the year that credits the party, with all its lines, in one read.
    SqlStatement bills(
        db, QStringLiteral(
                "SELECT m.id, m.voucher_date, e.account_code, e.entry_type, e.amount "
                "FROM journal_master m JOIN journal_entries e ON e.journal_id = m.id "
                "WHERE m.company_id = ? AND m.is_cancelled = 0 AND m.voucher_date BETWEEN ? AND ? "
                "AND (m.tds_against_journal_id IS NULL OR m.tds_against_journal_id = '') "
                "AND (m.tds_against_invoice_id IS NULL OR m.tds_against_invoice_id = '') "
                "AND m.id IN (SELECT c.journal_id FROM journal_entries c "
                "WHERE c.account_code = ? AND c.entry_type = 'CREDIT') "
                "ORDER BY m.id, e.id"));
    // Values are bound by position. The party code goes to the subquery, which only picks the
    // journals: billHeads needs their debit lines too, to find the sections.
    bills.bindAll({companyId, from, to, partyCode});
    std::vector<TdsLineInput> lines;
    qint64 journalId = -1;
    QString journalDate;
    // Closes the journal gathered so far and empties `lines` for the next. The party is compared
    // again because billHeads decides for itself whom the journal credits.
    const auto book = [&] {
        if (lines.empty()) return;
        const auto heads =
            billHeads(lines, ledger, partyGroups, jobWorkerGroups, jobWorkPaidGroups, sections);
        if (heads && heads->partyCode == partyCode)
            for (const TdsBillHead& h : heads->heads)
                booked[periodKey(h.sectionCode, journalDate)] += money::toPaise(h.base);
        lines.clear();
    };
    while (bills.step()) {
        const qint64 id = bills.int64(0);
        // Relies on the query's order by journal id: a change of id means the previous journal is
        // complete. On the first row `lines` is empty, so book does nothing.
        if (id != journalId) {
            book();
            journalId = id;
            journalDate = bills.text(1);
        }
        lines.push_back({bills.text(2), bills.text(3) == QLatin1String("DEBIT"), bills.real(4)});
    }
    // No further id follows the last journal, so it has to be booked here or it would be lost.
    book();

    // A job worker's purchases share the year's total with its journals, each on its taxable
    // value (the bill's GST and round-off are no part of a contract's base).
    if (const auto party = ledger(partyCode)) {
        SqlStatement purchases(
            db, QStringLiteral("SELECT invoice_date, taxable_amount FROM invoice_master "
                               "WHERE company_id = ? AND voucher_type = 'PURCHASE' "
                               "AND account_code = ? AND is_cancelled = 0 "
                               "AND invoice_date BETWEEN ? AND ? ORDER BY id"));
        purchases.bindAll({companyId, partyCode, from, to});
        while (purchases.step()) {
            const auto heads =
                purchaseHeads(partyCode, *party, jobWorkerGroups, purchases.real(1), sections);
            if (!heads) break;  // the party is no job worker: none of its purchases counts
            for (const TdsBillHead& h : heads->heads)
                booked[periodKey(h.sectionCode, purchases.text(0))] += money::toPaise(h.base);
        }
    }

    QHash<QString, qint64> taxed;
    SqlStatement taxedRows(
        db, QStringLiteral(
                "SELECT e.tds_section_code, substr(m.voucher_date, 1, 7), "
                "SUM(e.tds_base_amount) "
                "FROM journal_entries e JOIN journal_master m ON m.id = e.journal_id "
                "WHERE m.company_id = ? AND m.is_cancelled = 0 AND m.voucher_date BETWEEN ? AND ? "
                "AND e.tds_party_code = ? AND e.tds_section_code IS NOT NULL "
                "AND e.tds_section_code <> '' AND e.tds_base_amount IS NOT NULL "
                "GROUP BY 1, 2"));
    taxedRows.bindAll({companyId, from, to, partyCode});
    // The rows come per month, and "-01" makes each month a full date that periodKey accepts. For
    // a yearly section the months fold into one key: 2025-05 and 2026-01 under "1027" both add to
    // "1027|FY2025".
    while (taxedRows.step())
        taxed[periodKey(taxedRows.text(0), taxedRows.text(1) + QStringLiteral("-01"))] +=
            money::toPaise(taxedRows.real(2));

    TdsPartyHistory out;
    for (auto it = booked.cbegin(); it != booked.cend(); ++it)
        out.booked.insert(it.key(), money::fromPaise(it.value()));
    for (auto it = taxed.cbegin(); it != taxed.cend(); ++it)
        out.taxed.insert(it.key(), money::fromPaise(it.value()));
    return out;
}

}  // namespace orvanta
