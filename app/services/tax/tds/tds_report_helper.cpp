/*
 * Rebuilds the TDS deductions of a period from journal lines and shapes them into a quarterly
 * report and into a ledger with one row per party and month. deductions() is the base of both:
 * build() sorts its list into sections, parties and months, and groupRows() swaps single ledger
 * credits for group rows. groupedLedger() passes the ledger's entries through groupRows() and
 * works out the closing balance from the result. Amounts are added as whole paise and turned back
 * into doubles, so that long sums gather no rounding error.
 */
#include "services/tax/tds/tds_report_helper.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/tds_master_service.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/json.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const char* const kTdsMonthAbbr[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Sum of two amounts to the paisa.
double tdsAdd(double a, double b) {
    return money::fromPaise(money::toPaise(a) + money::toPaise(b));
}

// An id column that may hold NULL, "" or text digits; 0 when none.
qint64 tdsLinkId(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    // Text that is not a whole number counts as no link, the same as NULL.
    const qint64 id = v.toString().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// One JSON array of ids, bound once and read by json_each, so that any number of ids takes
// one parameter.
QString tdsIdArray(const QList<qint64>& ids) {
    QString out = QStringLiteral("[");
    for (int i = 0; i < ids.size(); ++i) {
        if (i) out += QLatin1Char(',');
        out += QString::number(ids[i]);
    }
    return out + QLatin1Char(']');
}

// One journal line held in paise, so that lines can be compared and added exactly. The side is
// told by `credit`, not by the sign of the amount.
struct TdsJournalLine {
    QString account;
    bool credit = false;
    qint64 paise = 0;
};

struct TdsLedgerInfo {
    QString name;  // may be empty
    QString pan;
};

}  // namespace

// Counting from 1 January lets the last quarter roll into the next calendar year: for 2024,
// quarter 4 adds 12 months and gives January, February and March 2025.
std::array<QDate, 3> TdsQuarter::months() const {
    const QDate first(fyStartYear, 1, 1);
    const QDate start = first.addMonths(3 * quarter);  // quarter 1 -> April
    return {start, start.addMonths(1), start.addMonths(2)};
}

QDate TdsQuarter::to() const {
    // Steps back one day from the first of the following month, so month lengths and leap years
    // need no table: 1 March 2025 becomes 1 April, then 31 March.
    return months()[2].addMonths(1).addDays(-1);
}

// The month is padded to two digits, as in 2024-04, because build() compares this text with the
// first seven characters of a date and the SQL compares whole dates as text.
QString TdsQuarter::ym(const QDate& date) {
    return QString::number(date.year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
}

QString TdsQuarter::iso(const QDate& date) {
    return ym(date) + QLatin1Char('-') +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

double TdsReportPartyRow::totalAmount() const {
    return tdsAdd(tdsAdd(amounts[0], amounts[1]), amounts[2]);
}

double TdsReportPartyRow::totalTds() const {
    return tdsAdd(tdsAdd(tds[0], tds[1]), tds[2]);
}

QString TdsReportSection::headLabel() const {
    QString label = ledgerName.trimmed();
    // The longer prefix has to be tried first: "TDS on Rent" gives RENT, while the shorter one
    // would leave ON RENT.
    if (label.startsWith(QLatin1String("TDS ON "), Qt::CaseInsensitive))
        label = label.mid(7);
    else if (label.startsWith(QLatin1String("TDS "), Qt::CaseInsensitive))
        label = label.mid(4);
    return label.toUpper();
}

// A deduction whose base is unknown adds nothing here, so this total can cover fewer deductions
// than monthTds() does; baseMissing of the party row tells where.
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

// Must accept the same codes as the WHERE clause in deductions(): groupRows() asks here before it
// calls there, and the search for a party uses it to pass over the TDS lines.
bool TdsReportHelper::isTdsPayable(const QString& accountCode) {
    return accountCode.startsWith(QLatin1String("ACC_TDS_")) &&
           accountCode != QLatin1String("ACC_TDS_RECEIVABLE");
}

// Finds the one rate a ledger stands for, or nothing when it is ambiguous. Job work depends on the
// PAN, so its rate comes from the master's own rule. For other ledgers the sections that share the
// code must agree: two sections with the same rate give that rate, two with different rates give
// none, and sections without a rate are passed over.
std::optional<double> TdsReportHelper::_knownRate(const QString& accountCode,
                                                  const std::optional<QString>& pan,
                                                  const std::vector<TdsSection>& sections) {
    if (accountCode == QLatin1String("ACC_TDS_JOB_WORK")) {
        const std::optional<PartyTds> rule = TdsMasterService::resolveJobWorker(pan, sections);
        if (!rule) return std::nullopt;
        return rule->rate;
    }
    std::optional<double> rate;
    for (const TdsSection& s : sections) {
        if (!s.ledgerCode || *s.ledgerCode != accountCode || !s.rate) continue;
        // Rates read from the same master text are the same doubles.
        if (rate && *rate != *s.rate) return std::nullopt;
        rate = s.rate;
    }
    return rate;
}

// Gives one TdsDeduction for each credit to a TDS payable account, so a journal with two such
// credits gives two. The credits are read first, then everything they refer to is fetched in a few
// reads over whole id lists, and the party and base are decided in memory. The number of queries
// therefore does not grow with the number of deductions.
std::vector<TdsDeduction> TdsReportHelper::deductions(SqliteDatabase& db,
                                                      const QString& companyId,
                                                      const QString& from, const QString& to,
                                                      const std::optional<QString>& ledgerCode) {
    // substr compares the eight characters literally, where LIKE would take each underscore as any
    // character. Cancelled journals are left out here, so nothing further down has to test for
    // them.
    QString sql = QStringLiteral(
        "SELECT m.id, m.voucher_date, m.voucher_no, m.tds_against_invoice_id, "
        "m.tds_against_journal_id, e.account_code, e.amount, e.tds_base_amount "
        "FROM journal_master m JOIN journal_entries e ON e.journal_id = m.id "
        "WHERE m.company_id = ? AND m.is_cancelled = 0 AND e.entry_type = 'CREDIT' "
        "AND substr(e.account_code, 1, 8) = 'ACC_TDS_' "
        "AND e.account_code <> 'ACC_TDS_RECEIVABLE' "
        "AND m.voucher_date >= ? AND m.voucher_date <= ?");
    QVariantList args{companyId, from, to};
    if (ledgerCode) {
        sql += QStringLiteral(" AND e.account_code = ?");
        args << *ledgerCode;
    }
    // The order is part of the result: groupRows() forms its groups in it and takes the party's
    // name and the date from the first deduction of each. The entry id settles the order of
    // several credits in one journal.
    sql += QStringLiteral(" ORDER BY m.voucher_date, m.id, e.id");
    // The credits to TDS accounts, read by column: the link ids and amounts keep the conversions
    // of a stored value (text digits, a real) that tdsLinkId and QVariant make.
    struct TdsCredit {
        qint64 journalId = 0;
        QString date;
        QString voucherNo;
        qint64 invoiceId = 0;
        qint64 billJournal = 0;
        QString account;
        double amount = 0;
        QVariant storedBase;
    };
    std::vector<TdsCredit> selected;
    {
        SqlStatement st(db, sql);
        st.bindAll(args);
        while (st.step()) {
            // The column numbers follow the SELECT list above; a column added in its middle shifts
            // those after it.
            TdsCredit c;
            c.journalId = st.value(0).toLongLong();
            c.date = st.value(1).toString();
            c.voucherNo = st.value(2).toString();
            c.invoiceId = tdsLinkId(st.value(3));
            c.billJournal = tdsLinkId(st.value(4));
            c.account = st.value(5).toString();
            c.amount = st.value(6).toDouble();
            c.storedBase = st.value(7);
            selected.push_back(std::move(c));
        }
    }
    if (selected.empty()) return {};

    // Step 2: the lines and bill numbers of these journals and of the bill journals they name.
    QList<qint64> journalIds;
    QSet<qint64> seenJournals;
    QList<qint64> invoiceIds;
    QSet<qint64> seenInvoices;
    for (const TdsCredit& r : selected) {
        if (!seenJournals.contains(r.journalId)) {
            seenJournals.insert(r.journalId);
            journalIds << r.journalId;
        }
        // Bill journals join the same list, so one read brings the lines of both kinds and one the
        // bill numbers. An id of 0 means no link and is never looked up.
        if (r.billJournal && !seenJournals.contains(r.billJournal)) {
            seenJournals.insert(r.billJournal);
            journalIds << r.billJournal;
        }
        if (r.invoiceId && !seenInvoices.contains(r.invoiceId)) {
            seenInvoices.insert(r.invoiceId);
            invoiceIds << r.invoiceId;
        }
    }
    const QString journalArray = tdsIdArray(journalIds);
    // The lines of a journal stay in the order of their ids, which decides ties when the largest
    // line is picked below.
    QHash<qint64, std::vector<TdsJournalLine>> linesOf;
    {
        SqlStatement st(db, QStringLiteral("SELECT journal_id, account_code, entry_type, amount "
                                           "FROM journal_entries "
                                           "WHERE journal_id IN (SELECT value FROM json_each(?)) "
                                           "ORDER BY journal_id, id"));
        st.bind(1, journalArray);
        // Any entry type other than the exact text CREDIT is taken as a debit.
        while (st.step())
            linesOf[st.value(0).toLongLong()].push_back(
                {st.value(1).toString(), st.value(2).toString() == QLatin1String("CREDIT"),
                 money::toPaise(st.value(3).toDouble())});
    }
    QHash<qint64, QString> billNoOf;
    {
        SqlStatement st(db, QStringLiteral("SELECT id, party_bill_no FROM journal_master "
                                           "WHERE company_id = ? AND "
                                           "id IN (SELECT value FROM json_each(?))"));
        st.bindAll({companyId, journalArray});
        while (st.step()) billNoOf.insert(st.int64(0), st.value(1).toString());
    }

    // Step 3: the linked purchase bills ("+": by the listed ids, never a walk over the company's
    // bills).
    struct InvoiceInfo {
        double grandTotal = 0;
        QString invoiceNo;
    };
    QHash<qint64, InvoiceInfo> invoices;
    if (!invoiceIds.isEmpty()) {
        SqlStatement st(db, QStringLiteral("SELECT id, grand_total, invoice_no FROM invoice_master "
                                           "WHERE id IN (SELECT value FROM json_each(?)) "
                                           "AND +company_id = ?"));
        st.bindAll({tdsIdArray(invoiceIds), companyId});
        while (st.step())
            invoices.insert(st.int64(0), {st.value(1).toDouble(), st.value(2).toString()});
    }

    // The party of each credit: the largest credit to an account that is not a TDS payable one
    // (case A), else the largest debit (case B).
    std::vector<bool> creditsParty(selected.size(), false);  // case A
    std::vector<QString> partyCodes(selected.size());
    QStringList parties;
    QSet<QString> seenParties;
    // An example of case A: expense 100000 and GST 18000 debited, supplier 116000 and TDS 2000
    // credited; the supplier is the largest credit outside TDS. An example of case B: supplier
    // 2000 debited and TDS 2000 credited; no other credit exists, so the largest debit names the
    // supplier.
    for (size_t i = 0; i < selected.size(); ++i) {
        const std::vector<TdsJournalLine>& lines = linesOf[selected[i].journalId];
        const TdsJournalLine* topCredit = nullptr;
        // The comparison is strict, so of two equal amounts the line entered first wins.
        for (const TdsJournalLine& l : lines)
            if (l.credit && !isTdsPayable(l.account) && (!topCredit || l.paise > topCredit->paise))
                topCredit = &l;
        creditsParty[i] = topCredit != nullptr;
        if (topCredit) {
            partyCodes[i] = topCredit->account;
        } else {
            const TdsJournalLine* topDebit = nullptr;
            for (const TdsJournalLine& l : lines)
                if (!l.credit && (!topDebit || l.paise > topDebit->paise)) topDebit = &l;
            // A journal with no debit either keeps an empty party code.
            if (topDebit) partyCodes[i] = topDebit->account;
        }
        if (!seenParties.contains(partyCodes[i])) {
            seenParties.insert(partyCodes[i]);
            parties << partyCodes[i];
        }
    }

    // Step 4: names and PANs of the parties met, their codes bound as one JSON array.
    QHash<QString, TdsLedgerInfo> ledgers;
    {
        // Account codes are text, so the JSON library does the quoting and escaping; the number
        // arrays of tdsIdArray() need none.
        Json codes = Json::array();
        for (const QString& code : parties) codes.push_back(code.toStdString());
        SqlStatement st(db, QStringLiteral("SELECT account_code, name_en, pan_no FROM ledgers "
                                           "WHERE company_id = ? AND "
                                           "account_code IN (SELECT value FROM json_each(?))"));
        st.bindAll({companyId, QString::fromStdString(codes.dump())});
        while (st.step())
            ledgers.insert(st.value(0).toString(), {st.value(1).toString(), st.value(2).toString()});
    }

    // Step 5: the section master, read at the first base that needs a rate; without it, such
    // bases stay unknown.
    std::optional<std::vector<TdsSection>> sections;
    const auto sectionMaster = [&]() -> const std::vector<TdsSection>& {
        if (!sections) {
            // The list is set before the load, so that a load that throws leaves it empty and is
            // not tried again for each further deduction of this call.
            sections.emplace();
            try {
                *sections = TdsMasterService::loadAll();
            } catch (const std::exception& e) {
                qDebug().noquote() << QStringLiteral("TDS master load error: ") + messageOf(e);
            }
        }
        return *sections;
    };

    // The company's GST ledgers, read at the first journal entered by hand.
    std::optional<QSet<QString>> gst;
    const auto gstLedgers = [&]() -> const QSet<QString>& {
        if (!gst) {
            gst.emplace();
            SqlStatement st(db, QStringLiteral("SELECT account_code FROM ledgers "
                                               "WHERE company_id = ? AND is_gst_ledger = 1"));
            st.bindAll({companyId});
            while (st.step()) gst->insert(st.value(0).toString());
        }
        return *gst;
    };

    std::vector<TdsDeduction> out;
    out.reserve(selected.size());
    // The base comes from the first source that applies: the journal's own debits, the linked
    // purchase bill, the linked bill journal, or the tax worked back through the rate. A stored
    // base then replaces whatever was found, but the bill number found on the way stays.
    for (size_t i = 0; i < selected.size(); ++i) {
        const TdsCredit& r = selected[i];
        TdsDeduction d;
        d.journalId = r.journalId;
        d.date = r.date;
        d.voucherNo = r.voucherNo;
        d.ledgerCode = r.account;
        d.tds = r.amount;
        d.partyCode = partyCodes[i];
        const std::vector<TdsJournalLine>& lines = linesOf[d.journalId];

        if (creditsParty[i]) {
            // Case A: the journal credits an account that is not a TDS payable one. TDS is
            // taken on the bill without the GST it shows apart.
            qint64 debits = 0;
            // With expense 100000 and GST 18000 debited, only the 100000 is counted.
            for (const TdsJournalLine& l : lines)
                if (!l.credit && !gstLedgers().contains(l.account)) debits += l.paise;
            d.baseAmount = money::fromPaise(debits);
            d.billNo = billNoOf.value(d.journalId);
        } else if (r.invoiceId) {
            // Case B: only TDS accounts are credited.
            const auto it = invoices.constFind(r.invoiceId);
            // A link that finds no bill of this company leaves base and bill number unset; the
            // bill journal and the rate are not tried in its place.
            if (it != invoices.constEnd()) {
                d.baseAmount = it->grandTotal;
                d.billNo = it->invoiceNo;
            }
        } else if (r.billJournal) {
            // Adds up what the bill journal credited to the party this journal debits: credits of
            // 49000 and 1000 to it give 50000. value() yields an empty list when the bill journal
            // has no lines, and the base is then 0, not unknown.
            qint64 credits = 0;
            for (const TdsJournalLine& l : linesOf.value(r.billJournal))
                if (l.credit && l.account == d.partyCode) credits += l.paise;
            d.baseAmount = money::fromPaise(credits);
            d.billNo = billNoOf.value(r.billJournal);
        } else if (!r.storedBase.isValid() || r.storedBase.isNull()) {
            // A stored base replaces the one worked out here, so the rate is asked only without.
            const QString pan = ledgers.value(d.partyCode).pan.trimmed();
            const std::optional<double> rate = _knownRate(
                d.ledgerCode, pan.isEmpty() ? std::nullopt : std::optional<QString>(pan),
                sectionMaster());
            if (rate && *rate > 0) {
                // The rate is tested again after the conversion, because a tiny positive rate can
                // become 0 in whole hundredths and no base can be worked back from that. The
                // result is already in rupees, hence the cast instead of fromPaise().
                const qint64 hundredths = money::rateHundredths(*rate * 100);
                if (hundredths > 0)
                    d.baseAmount =
                        double(money::baseRupeesFromTax(money::toPaise(d.tds), hundredths));
            }
        }
        // Only NULL means that no base was stored; a stored 0 replaces the worked-out base like
        // any other amount.
        if (r.storedBase.isValid() && !r.storedBase.isNull()) d.baseAmount = r.storedBase.toDouble();

        // A ledger with an empty name and a code without a ledger both show the code as the name;
        // only the first can still have a PAN.
        const auto info = ledgers.constFind(d.partyCode);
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

// Takes the ledger's rows, drops the journal credits that deductions() found and adds one row per
// party and month with their sum. Another kind of account, or a period without deductions, gets
// its rows back unchanged and in the order given. The deductions behind each new row are returned
// in `groups` under the key that the row carries.
TdsGroupedRows TdsReportHelper::groupRows(SqliteDatabase& db, const QString& companyId,
                                          const QString& from, const QString& accountCode,
                                          std::vector<LedgerRow> rows, const QString& to) {
    TdsGroupedRows result;
    if (!isTdsPayable(accountCode)) {
        result.rows = std::move(rows);
        return result;
    }
    // Here `to` and the account code stand in another order than in this method's own parameters.
    // All of them are strings, so a swap would compile.
    const std::vector<TdsDeduction> found = deductions(db, companyId, from, to, accountCode);
    if (found.empty()) {
        result.rows = std::move(rows);
        return result;
    }
    QSet<qint64> journals;
    for (const TdsDeduction& d : found) journals.insert(d.journalId);

    // A row with what the sort needs besides its own fields: whether it stands for a group, and
    // its place before sorting.
    struct Keyed {
        LedgerRow row;
        bool grouped;
        int order;
    };
    std::vector<Keyed> kept;
    kept.reserve(rows.size() + found.size());
    int order = 0;
    for (LedgerRow& row : rows) {
        // A debit of the same journal to this account has to stay: deductions() reads credits
        // only, so no group would bring it back.
        if (row.srcTable == QLatin1String("JOURNAL") && journals.contains(row.srcId) &&
            money::toPaise(row.credit) > 0)
            continue;
        kept.push_back({std::move(row), false, order++});
    }

    // Groups by party and month, in the order each is first met.
    std::vector<QString> keys;
    // The keys are kept in a list of their own because the map does not record the order in which
    // they were first met.
    for (const TdsDeduction& d : found) {
        // Party code X with the date 2024-04-15 gives the key TDS_GROUP-X|2024-04.
        const QString key = QStringLiteral("TDS_GROUP-") + d.partyCode + QLatin1Char('|') +
                            d.date.left(7);
        auto it = result.groups.find(key);
        if (it == result.groups.end()) {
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
        // A date that cannot be read keeps the first deduction's own text and leaves the month
        // name empty.
        if (day.isValid()) {
            const QDate monthEnd = QDate(day.year(), day.month(), 1).addMonths(1).addDays(-1);
            date = TdsQuarter::iso(monthEnd);
            abbr = QLatin1String(kTdsMonthAbbr[day.month() - 1]);
        }
        // A group is dated at its month end but never after the period: April 2024 gives
        // 2024-04-30, or 2024-04-20 when the period ends on that day. Comparing text works because
        // the year comes first and months and days are padded.
        if (to < date) date = to;
        qint64 credit = 0;
        for (const TdsDeduction& d : group) credit += money::toPaise(d.tds);
        // A group has no voucher of its own, so it carries the source TDS_GROUP with id 0, a
        // number such as TDS/APR- followed by the party's short name, and the key to its
        // deductions.
        kept.push_back({LedgerRow(date, QStringLiteral("TDS_GROUP"), 0, QStringLiteral("JOURNAL"),
                                  QStringLiteral("TDS/") + abbr + QLatin1Char('-') +
                                      TdsMasterService::partyShortName(first.partyName),
                                  first.partyName, 0, money::fromPaise(credit), key),
                        true, order++});
    }
    // Within a day the ordinary rows come first in their given order, then the groups by party
    // name. Groups with equal names compare as equal, and the stable sort leaves them as they were
    // formed.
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

// Builds one section per TDS ledger, with a row per party and three month columns, first from the
// deductions and then from the challans. Either can open a section, so a ledger with challans but
// no deductions in the quarter still appears, with no parties.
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
    // Sections and parties are found by index because their vectors move their elements as they
    // grow. partyOf runs parallel to `sections`, so sectionFor() must add to both together.
    QHash<QString, size_t> sectionOf;
    std::vector<QHash<QString, size_t>> partyOf;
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
        // The query already keeps to the quarter; this leaves out a date whose first seven
        // characters match none of its months.
        const int m = monthIndex(d.date);
        if (m < 0) continue;
        const size_t si = sectionFor(d.ledgerCode);
        // The reference is taken after sectionFor(), which may have grown the vector and moved the
        // sections. The party row below is likewise fetched only after a new one has been added.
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
        TdsReportPartyRow& p = s.parties[pi];
        p.tds[m] = tdsAdd(p.tds[m], d.tds);
        // Known and unknown bases can meet in one cell: a base of 50000 and an unknown one show
        // 50000 with baseMissing set, while the tax of both is counted.
        if (d.baseAmount)
            p.amounts[m] = tdsAdd(p.amounts[m], *d.baseAmount);
        else
            p.baseMissing[m] = true;
    }

    // A challan belongs to the month in tds_month, not to the day it was paid: one dated 7 May
    // 2024 for 2024-04 counts in April. The join drops challans without a payment voucher and the
    // WHERE clause those of a cancelled one; a NULL flag counts as not cancelled.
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
        TdsReportSection& s = sections[sectionFor(r.value(QStringLiteral("tds_ledger_code")).toString())];
        const double interest = r.value(QStringLiteral("interest_amount")).toDouble();
        // Interest is kept apart for its month and is also part of the challan's amount: tax 1000
        // with interest 15 gives a challan of 1015.
        s.interest[m] = tdsAdd(s.interest[m], interest);
        TdsReportChallan c;
        c.month = m;
        c.bsrCode = r.value(QStringLiteral("bsr_code")).toString();
        c.challanNo = r.value(QStringLiteral("challan_no")).toString();
        c.challanDate = r.value(QStringLiteral("challan_date")).toString();
        c.amount = tdsAdd(r.value(QStringLiteral("tds_amount")).toDouble(), interest);
        s.challans.push_back(std::move(c));
    }

    // Sorting must wait until deductions and challans are all placed, since it makes the indices
    // in sectionOf and partyOf wrong. Names are compared without regard to case, and parties of
    // the same name stay in the order first met.
    for (TdsReportSection& s : sections)
        std::stable_sort(s.parties.begin(), s.parties.end(),
                         [](const TdsReportPartyRow& a, const TdsReportPartyRow& b) {
                             return a.partyName.toUpper() < b.partyName.toUpper();
                         });
    // Unlike the parties, sections are ordered by their exact ledger name, so capitals sort before
    // small letters.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const TdsReportSection& a, const TdsReportSection& b) {
                         return a.ledgerName < b.ledgerName;
                     });
    return sections;
}

// Gives the ledger as it is shown: the opening balance, the grouped rows as lines, and a closing
// balance worked out from those same rows, so that it always agrees with the lines above it.
TdsGroupedLedger TdsReportHelper::groupedLedger(SqliteDatabase& db, const QString& companyId,
                                                const QString& from, const QString& accountCode,
                                                const QString& to) {
    TdsGroupedLedger out;
    out.opening = LedgerReportHelper::getOpeningBalance(db, accountCode, companyId, from);
    TdsGroupedRows grouped =
        groupRows(db, companyId, from, accountCode,
                  LedgerReportHelper::getLedgerEntries(db, accountCode, companyId, from, to), to);
    qint64 balance = money::toPaise(out.opening);
    out.lines.reserve(grouped.rows.size());
    for (const LedgerRow& row : grouped.rows) {
        TdsLedgerLine line;
        line.date = row.entryDate;
        // Receipts and payments share one source, and only the voucher type tells them apart.
        // Group rows count as journals, and a source not named here shows its own type.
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
        // Debits raise the balance and credits lower it: an opening of 0 with a credit of 1000 and
        // a debit of 400 closes at -600.
        balance += money::toPaise(row.debit) - money::toPaise(row.credit);
        out.lines.push_back(std::move(line));
    }
    out.closing = money::fromPaise(balance);
    return out;
}

}  // namespace orvanta
