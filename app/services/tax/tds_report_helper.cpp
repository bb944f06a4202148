/*
 * Turns TDS credit lines into three views, all fed by deductions(), which reads the matching
 * journal lines in bulk and works out the party, base and bill number of each one in memory.
 * groupRows() swaps the statement rows of those deductions for one row per party and month, and
 * groupedLedger() runs it over a ledger statement to get printable lines and a closing balance.
 * build() spreads the same deductions over the three months of a quarter and adds the challans
 * paid for them. Amounts travel as rupee doubles but are added as whole paise, so that totals do
 * not drift. No state is kept between calls.
 */
#include "services/tax/tds_report_helper.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

#include "services/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/tds_master_service.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Indexed by QDate::month() - 1, so the order must stay January to December although the financial
// year starts in April.
const char* const kTdsMonthAbbr[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Sum of two amounts to the paisa.
double tdsAdd(double a, double b) {
    // Both sides are turned into whole paise before adding, so 0.1 + 0.2 gives exactly 30 paise
    // rather than a double slightly off 0.30.
    return money::fromPaise(money::toPaise(a) + money::toPaise(b));
}

// An id column that may hold NULL, "" or text digits; 0 when none.
qint64 tdsLinkId(const QVariant& v) {
    // Zero doubles as "no link" for the callers, which test the result as a boolean. " 42 " gives
    // 42, while "", "12a" and NULL give 0.
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const qint64 id = v.toString().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// One JSON array of ids, bound once and read by json_each, so that any number of ids takes
// one parameter.
QString tdsIdArray(const QList<qint64>& ids) {
    // Ids 3 and 7 become "[3,7]". An empty list becomes "[]", from which json_each yields no rows,
    // so the IN test then matches nothing.
    QString out = QStringLiteral("[");
    for (int i = 0; i < ids.size(); ++i) {
        if (i) out += QLatin1Char(',');
        out += QString::number(ids[i]);
    }
    return out + QLatin1Char(']');
}

// One entry of a journal, reduced to what the party and base search needs. The amount is held in
// paise so that sums and comparisons are exact.
struct TdsJournalLine {
    QString account;
    bool credit = false;
    qint64 paise = 0;
};

// Name and PAN of an account, looked up by account code while the deductions are filled in.
struct TdsLedgerInfo {
    QString name;  // may be empty
    QString pan;
};

}  // namespace

std::array<QDate, 3> TdsQuarter::months() const {
    const QDate first(fyStartYear, 1, 1);
    // Counting from 1 January of the start year carries quarter 4 into the next calendar year: for
    // 2025, quarter 1 adds 3 months and gives 2025-04-01, quarter 4 adds 12 and gives 2026-01-01.
    const QDate start = first.addMonths(3 * quarter);  // quarter 1 -> April
    return {start, start.addMonths(1), start.addMonths(2)};
}

QDate TdsQuarter::to() const {
    // Stepping back one day from the first of the following month gives the right end for months
    // of any length: June + 1 month is 1 July, less a day is 30 June.
    return months()[2].addMonths(1).addDays(-1);
}

QString TdsQuarter::ym(const QDate& date) {
    // The month is padded to two digits because these texts are compared with the first seven
    // characters of stored dates and with tds_month; "2025-4" would match neither.
    return QString::number(date.year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
}

QString TdsQuarter::iso(const QDate& date) {
    return ym(date) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

double TdsReportPartyRow::totalAmount() const {
    // Sums known bases only. A month flagged in baseMissing contributes just the part that could
    // be worked out.
    return tdsAdd(tdsAdd(amounts[0], amounts[1]), amounts[2]);
}

double TdsReportPartyRow::totalTds() const {
    return tdsAdd(tdsAdd(tds[0], tds[1]), tds[2]);
}

QString TdsReportSection::headLabel() const {
    QString label = ledgerName.trimmed();
    // The longer prefix must be tested first: "TDS on Rent" becomes "RENT", whereas testing "TDS "
    // first would leave "ON RENT". A name with neither prefix is only trimmed and upper-cased.
    if (label.startsWith(QLatin1String("TDS ON "), Qt::CaseInsensitive))
        label = label.mid(7);
    else if (label.startsWith(QLatin1String("TDS "), Qt::CaseInsensitive))
        label = label.mid(4);
    return label.toUpper();
}

std::array<double, 3> TdsReportSection::monthAmount() const {
    std::array<double, 3> out{};
    for (const TdsReportPartyRow& p : parties)
        for (int m = 0; m < 3; ++m) out[m] = tdsAdd(out[m], p.amounts[m]);
    return out;
}

std::array<double, 3> TdsReportSection::monthTds() const {
    std::array<double, 3> out{};
    for (const TdsReportPartyRow& p : parties)
        for (int m = 0; m < 3; ++m) out[m] = tdsAdd(out[m], p.tds[m]);
    return out;
}

bool TdsReportHelper::isTdsPayable(const QString& accountCode) {
    // The same rule is written out in the SQL of deductions(), so both must change together.
    // Otherwise a line could be selected as a deduction and yet be taken for the party's credit in
    // case A there.
    return accountCode.startsWith(QLatin1String("ACC_TDS_")) &&
           accountCode != QLatin1String("ACC_TDS_RECEIVABLE");
}

std::optional<double> TdsReportHelper::_knownRate(const QString& accountCode,
                                                  const std::optional<QString>& pan,
                                                  const std::vector<TdsSection>& sections) {
    // The rate for job work depends on the payee's PAN and not on the account alone, so the
    // master's own rule decides instead of the scan below.
    if (accountCode == QLatin1String("ACC_TDS_JOB_WORK")) {
        const std::optional<PartyTds> rule = TdsMasterService::resolveJobWorker(pan, sections);
        if (!rule) return std::nullopt;
        return rule->rate;
    }
    std::optional<double> rate;
    for (const TdsSection& s : sections) {
        // Sections without an account or without a rate say nothing about this account and are
        // passed over, so they do not make the answer ambiguous.
        if (!s.ledgerCode || *s.ledgerCode != accountCode || !s.rate) continue;
        // Rates read from the same master text are the same doubles.
        if (rate && *rate != *s.rate) return std::nullopt;
        // Two sections at 0.1 still give 0.1; one at 0.1 and one at 0.02 give none, because the
        // account code alone cannot tell which of them applied.
        rate = s.rate;
    }
    return rate;
}

std::vector<TdsDeduction> TdsReportHelper::deductions(SqliteDatabase& db,
                                                      const QString& companyId,
                                                      const QString& from, const QString& to,
                                                      const std::optional<QString>& ledgerCode) {
    // The prefix is compared with substr because "_" is a wildcard in LIKE. A journal with two TDS
    // credit lines yields two rows here, and so two deductions with the same journalId.
    QString sql = QStringLiteral(
        "SELECT m.id, m.voucher_date, m.voucher_no, m.tds_against_invoice_id, "
        "m.tds_against_journal_id, e.account_code, e.amount, e.tds_base_amount "
        "FROM journal_master m JOIN journal_entries e ON e.journal_id = m.id "
        "WHERE m.company_id = ? AND m.is_cancelled = 0 AND e.entry_type = 'CREDIT' "
        "AND substr(e.account_code, 1, 8) = 'ACC_TDS_' "
        "AND e.account_code <> 'ACC_TDS_RECEIVABLE' "
        "AND m.voucher_date >= ? AND m.voucher_date <= ?");
    // The values follow the order of the placeholders. The optional account condition comes after
    // the others, so its value is appended last, and it has to be added before the ORDER BY.
    QVariantList args{companyId, from, to};
    if (ledgerCode) {
        sql += QStringLiteral(" AND e.account_code = ?");
        args << *ledgerCode;
    }
    sql += QStringLiteral(" ORDER BY m.voucher_date, m.id, e.id");
    const std::vector<QVariantMap> selected = db.query(sql, args);
    if (selected.empty()) return {};

    // Step 2: the lines and bill numbers of these journals and of the bill journals they name.
    QList<qint64> journalIds;
    // Selected journals and the bill journals they point to share one set and one list, so a
    // journal that is both is fetched once. Their lines are read by one query and told apart later
    // by id.
    QSet<qint64> seenJournals;
    QList<qint64> invoiceIds;
    QSet<qint64> seenInvoices;
    for (const QVariantMap& r : selected) {
        const qint64 id = r.value(QStringLiteral("id")).toLongLong();
        if (!seenJournals.contains(id)) {
            seenJournals.insert(id);
            journalIds << id;
        }
        const qint64 linked = tdsLinkId(r.value(QStringLiteral("tds_against_journal_id")));
        if (linked && !seenJournals.contains(linked)) {
            seenJournals.insert(linked);
            journalIds << linked;
        }
        const qint64 invoice = tdsLinkId(r.value(QStringLiteral("tds_against_invoice_id")));
        if (invoice && !seenInvoices.contains(invoice)) {
            seenInvoices.insert(invoice);
            invoiceIds << invoice;
        }
    }
    const QString journalArray = tdsIdArray(journalIds);
    QHash<qint64, std::vector<TdsJournalLine>> linesOf;
    for (const QVariantMap& r : db.query(
             QStringLiteral("SELECT journal_id, account_code, entry_type, amount "
                            "FROM journal_entries "
                            "WHERE journal_id IN (SELECT value FROM json_each(?)) "
                            "ORDER BY journal_id, id"),
             {journalArray})) {
        // Lines arrive in entry order within each journal, which decides ties later: of two equal
        // amounts the earlier line is kept.
        linesOf[r.value(QStringLiteral("journal_id")).toLongLong()].push_back(
            {r.value(QStringLiteral("account_code")).toString(),
             r.value(QStringLiteral("entry_type")).toString() == QLatin1String("CREDIT"),
             money::toPaise(r.value(QStringLiteral("amount")).toDouble())});
    }
    QHash<qint64, QString> billNoOf;
    for (const QVariantMap& r :
         db.query(QStringLiteral("SELECT id, party_bill_no FROM journal_master "
                                 "WHERE company_id = ? AND id IN (SELECT value FROM json_each(?))"),
                  {companyId, journalArray})) {
        billNoOf.insert(r.value(QStringLiteral("id")).toLongLong(),
                        r.value(QStringLiteral("party_bill_no")).toString());
    }

    // Step 3: the linked purchase bills.
    struct InvoiceInfo {
        double grandTotal = 0;
        QString invoiceNo;
    };
    QHash<qint64, InvoiceInfo> invoices;
    // Most of the work below needs no bills, so the query is skipped when no selected journal
    // names one.
    if (!invoiceIds.isEmpty()) {
        for (const QVariantMap& r : db.query(
                 QStringLiteral("SELECT id, grand_total, invoice_no FROM invoice_master "
                                "WHERE company_id = ? AND id IN (SELECT value FROM json_each(?))"),
                 {companyId, tdsIdArray(invoiceIds)})) {
            invoices.insert(r.value(QStringLiteral("id")).toLongLong(),
                            {r.value(QStringLiteral("grand_total")).toDouble(),
                             r.value(QStringLiteral("invoice_no")).toString()});
        }
    }

    // Step 4: names and PANs of the company's accounts.
    QHash<QString, TdsLedgerInfo> ledgers;
    for (const QVariantMap& r :
         db.query(QStringLiteral("SELECT account_code, name_en, pan_no FROM ledgers "
                                 "WHERE company_id = ?"),
                  {companyId})) {
        ledgers.insert(r.value(QStringLiteral("account_code")).toString(),
                       {r.value(QStringLiteral("name_en")).toString(),
                        r.value(QStringLiteral("pan_no")).toString()});
    }

    // Step 5: the section master; without it, bases that need a rate stay unknown.
    std::vector<TdsSection> sections;
    // A failure to load the master is logged and swallowed so that the report still comes out.
    // Errors from the database queries are not caught here and reach the caller.
    try {
        sections = TdsMasterService::loadAll();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("TDS master load error: ") + messageOf(e);
    }

    std::vector<TdsDeduction> out;
    out.reserve(selected.size());
    for (const QVariantMap& r : selected) {
        TdsDeduction d;
        d.journalId = r.value(QStringLiteral("id")).toLongLong();
        d.date = r.value(QStringLiteral("voucher_date")).toString();
        d.voucherNo = r.value(QStringLiteral("voucher_no")).toString();
        d.ledgerCode = r.value(QStringLiteral("account_code")).toString();
        d.tds = r.value(QStringLiteral("amount")).toDouble();
        // This reference, and the pointers taken into it below, must stay valid for the whole
        // pass. That is why the bill journal is later read with value(), which cannot insert into
        // the hash, and not with operator[].
        const std::vector<TdsJournalLine>& lines = linesOf[d.journalId];

        // Case A: the journal credits an account that is not a TDS payable one.
        const TdsJournalLine* topCredit = nullptr;
        // The party is the largest credit outside the TDS payable accounts. The comparison is
        // strict, so the first of equal credits wins.
        for (const TdsJournalLine& l : lines)
            if (l.credit && !isTdsPayable(l.account) && (!topCredit || l.paise > topCredit->paise))
                topCredit = &l;
        if (topCredit) {
            d.partyCode = topCredit->account;
            // The whole debit side is the base. With rent debited 50,000, the landlord credited
            // 45,000 and TDS credited 5,000, the party is the landlord and the base is 50,000, the
            // amount before deduction.
            qint64 debits = 0;
            for (const TdsJournalLine& l : lines)
                if (!l.credit) debits += l.paise;
            d.baseAmount = money::fromPaise(debits);
            d.billNo = billNoOf.value(d.journalId);
        } else {
            // Case B: only TDS accounts are credited; the party is the largest debit.
            const TdsJournalLine* topDebit = nullptr;
            // Here the TDS is recovered from the party by debiting it, as in a journal that debits
            // the supplier 1,000 and credits TDS 1,000. The journal itself does not show the
            // bill's value, so the base is sought elsewhere.
            for (const TdsJournalLine& l : lines)
                if (!l.credit && (!topDebit || l.paise > topDebit->paise)) topDebit = &l;
            if (topDebit) d.partyCode = topDebit->account;
            const qint64 invoiceId = tdsLinkId(r.value(QStringLiteral("tds_against_invoice_id")));
            const qint64 billJournal =
                tdsLinkId(r.value(QStringLiteral("tds_against_journal_id")));
            // The purchase bill takes precedence over a linked journal. If the id finds no bill of
            // this company, base and bill number stay empty and neither the journal link nor the
            // rate is tried.
            if (invoiceId) {
                const auto it = invoices.constFind(invoiceId);
                if (it != invoices.constEnd()) {
                    d.baseAmount = it->grandTotal;
                    d.billNo = it->invoiceNo;
                }
            } else if (billJournal) {
                qint64 credits = 0;
                // Only credits to the same party count as the bill's value; credits to TDS or
                // other accounts in that journal are left out.
                for (const TdsJournalLine& l : linesOf.value(billJournal))
                    if (l.credit && l.account == d.partyCode) credits += l.paise;
                d.baseAmount = money::fromPaise(credits);
                d.billNo = billNoOf.value(billJournal);
            } else {
                // With no bill to go by, the base is worked back from the tax, which is possible
                // only when a single rate is known. A blank PAN is passed as none, not as an empty
                // text.
                const QString pan = ledgers.value(d.partyCode).pan.trimmed();
                const std::optional<double> rate = _knownRate(
                    d.ledgerCode, pan.isEmpty() ? std::nullopt : std::optional<QString>(pan),
                    sections);
                if (rate && *rate > 0) {
                    // The master's rate is multiplied by 100 first, so 0.1 goes in as 10. The
                    // tests for a positive value before and after the conversion keep a zero rate,
                    // from which no base can be derived, out of the calculation.
                    const qint64 hundredths = money::rateHundredths(*rate * 100);
                    if (hundredths > 0)
                        d.baseAmount = double(
                            money::baseRupeesFromTax(money::toPaise(d.tds), hundredths));
                }
            }
        }
        // A base stored on the entry overrides whatever was derived above, and a stored 0 counts
        // as a value; only NULL leaves the derived one. Party and bill number are not affected.
        const QVariant storedBase = r.value(QStringLiteral("tds_base_amount"));
        if (storedBase.isValid() && !storedBase.isNull()) d.baseAmount = storedBase.toDouble();

        const auto info = ledgers.constFind(d.partyCode);
        // An account missing from the ledgers still gets its code as the name, with an empty PAN,
        // so the deduction is not lost from the report.
        if (info != ledgers.constEnd()) {
            d.partyName = info->name.isEmpty() ? d.partyCode : info->name;
            d.partyPan = info->pan;
        } else {
            d.partyName = d.partyCode;
        }
        out.push_back(std::move(d));
    }
    return out;
}

TdsGroupedRows TdsReportHelper::groupRows(SqliteDatabase& db, const QString& companyId,
                                          const QString& from, const QString& accountCode,
                                          std::vector<LedgerRow> rows, const QString& to) {
    TdsGroupedRows result;
    // Other accounts get their rows back untouched, so callers can pass any account without
    // checking first.
    if (!isTdsPayable(accountCode)) {
        result.rows = std::move(rows);
        return result;
    }
    // The rows passed in must be the statement of this same account and period. Rows are removed
    // by journal id and replaced by totals of these deductions, so a mismatch would change the
    // account's balance.
    const std::vector<TdsDeduction> found = deductions(db, companyId, from, to, accountCode);
    if (found.empty()) {
        result.rows = std::move(rows);
        return result;
    }
    QSet<qint64> journals;
    for (const TdsDeduction& d : found) journals.insert(d.journalId);

    // A statement row with what the final sort needs: whether it is a grouped row and its place in
    // the incoming statement.
    struct Keyed {
        LedgerRow row;
        bool grouped;
        int order;
    };
    std::vector<Keyed> kept;
    kept.reserve(rows.size() + found.size());
    int order = 0;
    for (LedgerRow& row : rows) {
        // Only the credit side of these journals is folded into groups. A debit to the TDS account
        // in the same journal stays as its own row, since no deduction stands for it.
        if (row.srcTable == QLatin1String("JOURNAL") && journals.contains(row.srcId) &&
            money::toPaise(row.credit) > 0)
            continue;
        kept.push_back({std::move(row), false, order++});
    }

    // Groups by party and month, in the order each is first met.
    std::vector<QString> keys;
    for (const TdsDeduction& d : found) {
        // A key looks like "TDS_GROUP-" + party code + "|2025-04". Deductions without a party
        // share one group per month, under an empty code.
        const QString key = QStringLiteral("TDS_GROUP-") + d.partyCode + QLatin1Char('|') +
                            d.date.left(7);
        auto it = result.groups.find(key);
        if (it == result.groups.end()) {
            // The map orders groups by key text, so the first-met order is kept separately; it
            // settles ties between grouped rows of the same date and label.
            keys.push_back(key);
            it = result.groups.emplace(key, std::vector<TdsDeduction>{}).first;
        }
        it->second.push_back(d);
    }
    for (const QString& key : keys) {
        const std::vector<TdsDeduction>& group = result.groups[key];
        const TdsDeduction& first = group.front();
        const QDate day = QDate::fromString(first.date.left(10), Qt::ISODate);
        QString date = first.date;
        QString abbr;
        if (day.isValid()) {
            // A grouped row is dated at the end of its month, leap years included. If the stored
            // date cannot be parsed, that date is kept and the month abbreviation stays empty.
            const QDate monthEnd = QDate(day.year(), day.month(), 1).addMonths(1).addDays(-1);
            date = TdsQuarter::iso(monthEnd);
            abbr = QLatin1String(kTdsMonthAbbr[day.month() - 1]);
        }
        // Keeps the row inside the period: for a statement up to 2025-04-20, the April group is
        // dated 2025-04-20 and not 2025-04-30. Comparing as text works because the dates are
        // yyyy-mm-dd.
        if (to < date) date = to;
        qint64 credit = 0;
        for (const TdsDeduction& d : group) credit += money::toPaise(d.tds);
        // The last argument is the key of result.groups, which lets the reader of the row find the
        // deductions behind it. The credit equals the sum of the group, so the balance is
        // unchanged by grouping.
        kept.push_back({LedgerRow(date, QStringLiteral("TDS_GROUP"), 0, QStringLiteral("JOURNAL"),
                                  QStringLiteral("TDS/") + abbr + QLatin1Char('-') +
                                      TdsMasterService::partyShortName(first.partyName),
                                  first.partyName, 0, money::fromPaise(credit), key),
                        true, order++});
    }
    // By date, then ordinary rows before grouped ones, then grouped rows by label and ordinary
    // rows in their incoming order. The sort must be stable because grouped rows with equal date
    // and label compare as equal.
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) {
        if (a.row.entryDate != b.row.entryDate) return a.row.entryDate < b.row.entryDate;
        if (a.grouped != b.grouped) return !a.grouped;
        if (a.grouped) return a.row.otherLabel < b.row.otherLabel;
        return a.order < b.order;
    });
    result.rows.reserve(kept.size());
    for (Keyed& k : kept) result.rows.push_back(std::move(k.row));
    return result;
}

std::vector<TdsReportSection> TdsReportHelper::build(SqliteDatabase& db, const QString& companyId,
                                                     const TdsQuarter& quarter) {
    const std::array<QDate, 3> months = quarter.months();
    const std::array<QString, 3> yms{TdsQuarter::ym(months[0]), TdsQuarter::ym(months[1]),
                                     TdsQuarter::ym(months[2])};
    const std::vector<TdsDeduction> found = deductions(
        db, companyId, TdsQuarter::iso(quarter.from()), TdsQuarter::iso(quarter.to()));

    QHash<QString, QString> names;
    for (const QVariantMap& r :
         db.query(QStringLiteral("SELECT account_code, name_en FROM ledgers WHERE company_id = ?"),
                  {companyId})) {
        names.insert(r.value(QStringLiteral("account_code")).toString(),
                     r.value(QStringLiteral("name_en")).toString());
    }

    std::vector<TdsReportSection> sections;
    QHash<QString, size_t> sectionOf;
    // Runs parallel to sections: entry i maps party codes to row positions within
    // sections[i].parties. sectionFor() extends both together.
    std::vector<QHash<QString, size_t>> partyOf;
    // Returns a position and not a reference, because adding a section can move the vector's
    // storage. Take references only after the call, and do not hold them across another one.
    auto sectionFor = [&](const QString& code) -> size_t {
        const auto it = sectionOf.constFind(code);
        if (it != sectionOf.constEnd()) return *it;
        TdsReportSection s;
        const auto name = names.constFind(code);
        s.ledgerName = name == names.constEnd() ? code : *name;
        sections.push_back(std::move(s));
        partyOf.emplace_back();
        sectionOf.insert(code, sections.size() - 1);
        return sections.size() - 1;
    };
    auto monthIndex = [&](const QString& date) {
        const QString ym = date.left(7);
        for (int m = 0; m < 3; ++m)
            if (yms[m] == ym) return m;
        return -1;
    };

    for (const TdsDeduction& d : found) {
        const int m = monthIndex(d.date);
        // A date outside the three months has no column, and -1 must not reach the arrays below.
        if (m < 0) continue;
        const size_t si = sectionFor(d.ledgerCode);
        TdsReportSection& s = sections[si];
        auto& parties = partyOf[si];
        auto pit = parties.constFind(d.partyCode);
        size_t pi = 0;
        if (pit == parties.constEnd()) {
            TdsReportPartyRow p;
            p.partyCode = d.partyCode;
            p.partyName = d.partyName;
            p.pan = d.partyPan;
            s.parties.push_back(std::move(p));
            pi = s.parties.size() - 1;
            parties.insert(d.partyCode, pi);
        } else {
            pi = *pit;
        }
        // Taken afresh by position, since the push_back above may have moved the party rows.
        TdsReportPartyRow& p = s.parties[pi];
        p.tds[m] = tdsAdd(p.tds[m], d.tds);
        // An unknown base is flagged rather than counted as zero, so a reader of the month's
        // amount can tell that it is incomplete.
        if (d.baseAmount)
            p.amounts[m] = tdsAdd(p.amounts[m], *d.baseAmount);
        else
            p.baseMissing[m] = true;
    }

    // Challans are placed by the month the tax belongs to, not by the date of payment: June's TDS
    // paid in July falls in June's column. Those of cancelled payment vouchers are left out, and a
    // NULL flag counts as not cancelled.
    for (const QVariantMap& r : db.query(
             QStringLiteral("SELECT c.tds_ledger_code, c.tds_month, c.tds_amount, "
                            "c.interest_amount, c.bsr_code, c.challan_no, c.challan_date "
                            "FROM tds_challans c "
                            "JOIN payment_voucher_master p ON p.id = c.payment_voucher_id "
                            "WHERE c.company_id = ? AND c.tds_month IN (?, ?, ?) "
                            "AND COALESCE(p.is_cancelled, 0) = 0 "
                            "ORDER BY c.challan_date, c.id"),
             {companyId, yms[0], yms[1], yms[2]})) {
        const QString month = r.value(QStringLiteral("tds_month")).toString();
        int m = 0;
        while (m < 3 && yms[m] != month) ++m;
        if (m == 3) continue;
        // A challan can open a section of its own, so an account with payments but no deductions
        // in the quarter appears with an empty party list.
        TdsReportSection& s = sections[sectionFor(r.value(QStringLiteral("tds_ledger_code")).toString())];
        const double interest = r.value(QStringLiteral("interest_amount")).toDouble();
        s.interest[m] = tdsAdd(s.interest[m], interest);
        TdsReportChallan c;
        c.month = m;
        c.bsrCode = r.value(QStringLiteral("bsr_code")).toString();
        c.challanNo = r.value(QStringLiteral("challan_no")).toString();
        c.challanDate = r.value(QStringLiteral("challan_date")).toString();
        // Interest is counted in the challan's amount and also kept apart in the section's monthly
        // interest: TDS 1,000 with interest 15 gives a challan of 1,015 and adds 15 to that month.
        c.amount = tdsAdd(r.value(QStringLiteral("tds_amount")).toDouble(), interest);
        s.challans.push_back(std::move(c));
    }

    // Sorting has to come last, because it makes the positions held in sectionOf and partyOf
    // stale. Party names are compared without regard to case, section names as they are.
    for (TdsReportSection& s : sections)
        std::stable_sort(s.parties.begin(), s.parties.end(),
                         [](const TdsReportPartyRow& a, const TdsReportPartyRow& b) {
                             return a.partyName.toUpper() < b.partyName.toUpper();
                         });
    std::stable_sort(sections.begin(), sections.end(),
                     [](const TdsReportSection& a, const TdsReportSection& b) {
                         return a.ledgerName < b.ledgerName;
                     });
    return sections;
}

TdsGroupedLedger TdsReportHelper::groupedLedger(SqliteDatabase& db, const QString& companyId,
                                                const QString& from, const QString& accountCode,
                                                const QString& to) {
    TdsGroupedLedger out;
    out.opening = LedgerReportHelper::getOpeningBalance(db, accountCode, companyId, from);
    // The entries and the grouping get the same account and dates, as groupRows() requires.
    TdsGroupedRows grouped =
        groupRows(db, companyId, from, accountCode,
                  LedgerReportHelper::getLedgerEntries(db, accountCode, companyId, from, to), to);
    qint64 balance = money::toPaise(out.opening);
    out.lines.reserve(grouped.rows.size());
    for (const LedgerRow& row : grouped.rows) {
        TdsLedgerLine line;
        line.date = row.entryDate;
        // Receipts and payments share the PAYMENT source and are told apart by voucher type.
        // Grouped rows show as journals, which is what they stand for.
        if (row.srcTable == QLatin1String("PAYMENT"))
            line.type = row.vType == QLatin1String("RECEIPT") ? QStringLiteral("Rcpt")
                                                              : QStringLiteral("Pymt");
        else if (row.srcTable == QLatin1String("JOURNAL") ||
                 row.srcTable == QLatin1String("TDS_GROUP"))
            line.type = QStringLiteral("Jrnl");
        else if (row.srcTable == QLatin1String("CONTRA"))
            line.type = QStringLiteral("Cntr");
        else
            line.type = row.vType;
        line.voucherNo = row.voucherNo;
        line.particulars = row.otherLabel;
        line.debit = row.debit;
        line.credit = row.credit;
        // The balance is debit positive and kept in paise. An opening of -1,000, a debit of 1,000
        // and a credit of 500 close at -500, meaning 500 still payable.
        balance += money::toPaise(row.debit) - money::toPaise(row.credit);
        out.lines.push_back(std::move(line));
    }
    out.closing = money::fromPaise(balance);
    return out;
}

}  // namespace orvanta
