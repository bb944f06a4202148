/*
 * Counts the TDS statement of each quarter from the saved journals and challans, with the keyed
 * record deciding which vouchers stand, and checks the program's statement and its exported file
 * against that count. faults() walks the quarters and quarterFaults() does the work for one: it
 * builds the sections, sorts them, compares them by position with what TdsReportHelper builds, and
 * only when that agrees has the file exported and reads it back row by row. Amounts are held in
 * paise and rounded to whole rupees only for the file. The sort orders and the row cursor matter,
 * since sections, deductees and rows are matched by place.
 */
#include "books/tds_count.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "books/csv_cells.h"
#include "fakes/utf8_text.h"
#include "reports/tds/tds_excel_exporter.h"
#include "services/db/sqlite_database.h"
#include "services/tax/tds/tds_report_helper.h"
#include "utils/files/document_saver.h"

namespace orvanta::test {

namespace {

// Rounds instead of cutting off, because a double can fall just short: 19.99 * 100 comes to
// slightly under 1999.
qint64 tqPaise(double rupees) {
    return std::llround(rupees * 100.0);
}

QString tqRupees(qint64 paise) {
    return QString::number(double(paise) / 100.0, 'f', 2);
}

// Whole rupees of paise, halves away from zero, as the quarterly file prints them.
qint64 tqWhole(qint64 paise) {
    // Works on the magnitude because integer division cuts toward zero: -150 gives (150 + 50) /
    // 100 = 2 and then -2, while -150 + 50 would end at -1.
    const qint64 magnitude = (std::llabs(paise) + 50) / 100;
    return paise < 0 ? -magnitude : magnitude;
}

// One deductee within a section. The arrays hold paise for the first, second and third month of
// the quarter and start at zero, so a month without deductions needs no entry.
struct TqParty {
    QString code, name, pan;
    std::array<qint64, 3> base{}, tds{};
};

// `month` is 0 to 2 within the quarter and is the month the tax was due for, not that of the
// challan date. `date` stays the stored text, so one that does not parse can still be shown.
struct TqChallan {
    int month = 0;
    QString bsr, number, date;
    qint64 amount = 0;  // TDS and interest
};

// All that was deducted and deposited under one TDS ledger. Interest is kept out of the parties'
// TDS but is part of each challan's amount.
struct TqSection {
    QString code, name;
    std::vector<TqParty> parties;  // sorted by name in capitals
    std::array<qint64, 3> interest{};
    std::vector<TqChallan> challans;  // by challan date, then row
    QString head() const {
        // The longer prefix is tried first, as "TDS " matches it too: "TDS on Rent" becomes RENT,
        // where the shorter cut would leave ON RENT. A name with neither prefix is only trimmed
        // and put in capitals.
        QString label = name.trimmed();
        if (label.startsWith(QLatin1String("TDS ON "), Qt::CaseInsensitive))
            label = label.mid(7);
        else if (label.startsWith(QLatin1String("TDS "), Qt::CaseInsensitive))
            label = label.mid(4);
        return label.toUpper();
    }
    std::array<qint64, 3> monthBase() const {
        // Adds unrounded paise, so a total is rounded once and can differ from the sum of the
        // printed rows.
        std::array<qint64, 3> out{};
        for (const TqParty& p : parties)
            for (int m = 0; m < 3; ++m) out[m] += p.base[m];
        return out;
    }
    std::array<qint64, 3> monthTds() const {
        std::array<qint64, 3> out{};
        for (const TqParty& p : parties)
            for (int m = 0; m < 3; ++m) out[m] += p.tds[m];
        return out;
    }
};

qint64 tqSum3(const std::array<qint64, 3>& v) {
    return v[0] + v[1] + v[2];
}

// The standing vouchers of the record: saved, and not cancelled since (by table and id).
std::set<qint64> tqStanding(const std::vector<KeyedVoucher>& keyed, const QString& table,
                          bool (*kind)(const KeyedVoucher&)) {
    // Depends on the record being in the order of keying: a cancellation removes an id put in
    // earlier, and one that came before its voucher would remove nothing. The table is checked
    // because ids of different tables can coincide.
    std::set<qint64> out;
    for (const KeyedVoucher& k : keyed) {
        if (!k.saved) continue;
        if (k.kind == QLatin1String("cancel")) {
            if (k.table == table) out.erase(k.id);
        } else if (k.table == table && kind(k)) {
            out.insert(k.id);
        }
    }
    return out;
}

// Told by the start of the typed text, matched with its case, as a journal's kind alone does not
// set job-work bills apart.
bool tqIsJobWorkBill(const KeyedVoucher& k) {
    return k.kind == QLatin1String("journal") && k.typed.startsWith(QLatin1String("job work"));
}
bool tqIsDeposit(const KeyedVoucher& k) {
    return k.kind == QLatin1String("tds_payment");
}

}  // namespace

TdsQuarterCount::TdsQuarterCount(SqliteDatabase& db, QString company, QString companyName)
    : db_(db), company_(std::move(company)), companyName_(std::move(companyName)) {}

QStringList TdsQuarterCount::faults(const std::vector<KeyedVoucher>& keyed,
                                    const QDate& lastDay) const {
    // Begins at the last day and moves back to the earliest valid date keyed, whether or not that
    // voucher was saved. With an empty record only the quarter of the last day is checked.
    QDate first = lastDay;
    for (const KeyedVoucher& k : keyed)
        if (k.date.isValid() && k.date < first) first = k.date;
    QStringList out;
    // Financial year and quarter, with the year starting in April: August 2024 is (2024, 2) and
    // February 2024 is (2023, 4).
    const auto quarterOf = [](const QDate& d) {
        const int fy = d.month() >= 4 ? d.year() : d.year() - 1;
        const int q = d.month() >= 4 ? (d.month() - 4) / 3 + 1 : 4;
        return std::make_pair(fy, q);
    };
    // Pairs compare by year and then quarter, and quarter 4 steps to quarter 1 of the next year.
    // Quarters without vouchers are visited too, so entries that should not be there are found.
    for (auto q = quarterOf(first); q <= quarterOf(lastDay);
         q = q.second == 4 ? std::make_pair(q.first + 1, 1) : std::make_pair(q.first, q.second + 1))
        out << quarterFaults(q.first, q.second, keyed);
    return out;
}

QStringList TdsQuarterCount::quarterFaults(int fyStartYear, int quarter,
                                           const std::vector<KeyedVoucher>& keyed) const {
    QStringList out;
    // Quarter 4 of 2024 starts nine months after 2024-04-01, on 2025-01-01, and ends on
    // 2025-03-31.
    const QDate from = QDate(fyStartYear, 4, 1).addMonths(3 * (quarter - 1));
    const QDate to = from.addMonths(3).addDays(-1);
    std::array<QString, 3> months;
    for (int m = 0; m < 3; ++m) months[m] = from.addMonths(m).toString(s("yyyy-MM"));
    const auto monthOf = [&](const QString& date) {
        // The result is used as an array index without a check. The query below keeps to the
        // quarter's dates, so for dates stored as yyyy-mm-dd the -1 is not reached.
        for (int m = 0; m < 3; ++m)
            if (date.left(7) == months[m]) return m;
        return -1;
    };
    const QString name = s("TDS of %1 Q%2").arg(fyStartYear).arg(quarter);

    std::map<QString, QString> ledgerNames, pans;
    for (const QVariantMap& r :
         db_.query(s("SELECT account_code, name_en, pan_no FROM ledgers WHERE company_id = ?"),
                   {company_})) {
        ledgerNames[r.value(s("account_code")).toString()] = r.value(s("name_en")).toString();
        pans[r.value(s("account_code")).toString()] = r.value(s("pan_no")).toString();
    }
    std::map<QString, TqSection> sections;
    // Makes a section when its code is first met, for deductions and challans alike, so a ledger
    // with deposits only still gets one. The reference stays valid as others are added, because a
    // std::map does not move its elements.
    const auto sectionOf = [&](const QString& code) -> TqSection& {
        TqSection& sec = sections[code];
        if (sec.code.isEmpty()) {
            sec.code = code;
            // A code without a ledger is named by the code itself; a ledger found with an empty
            // name keeps it empty.
            const auto it = ledgerNames.find(code);
            sec.name = it == ledgerNames.end() ? code : it->second;
        }
        return sec;
    };

    // The deductions of the quarter: the TDS journals of the standing job-work bills, each
    // standing unless it was cancelled on its own.
    const std::set<qint64> bills = tqStanding(keyed, s("journal_master"), tqIsJobWorkBill);
    // Every journal the record cancels, by id. tqStanding() covers the bills only, while a TDS
    // journal can also be cancelled alone.
    std::set<qint64> cancelled;
    for (const KeyedVoucher& k : keyed)
        if (k.saved && k.kind == QLatin1String("cancel") && k.table == QLatin1String("journal_master"))
            cancelled.insert(k.id);
    // The journals accounted for by a standing bill; the search for stray TDS credits further down
    // passes over them.
    std::set<qint64> explained;
    for (const QVariantMap& r : db_.query(
             s("SELECT t.id, t.voucher_date, t.tds_against_journal_id AS bill, t.is_cancelled, "
               "e.account_code, e.amount, e.tds_base_amount FROM journal_master t JOIN "
               "journal_entries e ON e.journal_id = t.id WHERE t.company_id = ? AND "
               "t.tds_against_journal_id IS NOT NULL AND e.entry_type = 'CREDIT' AND "
               "t.voucher_date BETWEEN ? AND ? ORDER BY t.id, e.id"),
             {company_, from.toString(Qt::ISODate), to.toString(Qt::ISODate)})) {
        // There is a row for each credit entry, dated by the TDS journal and not by its bill.
        // Cancelled journals are read as well, so that their flag can be checked.
        const qint64 id = r.value(s("id")).toLongLong();
        const qint64 bill = r.value(s("bill")).toLongLong();
        // A TDS journal stands only while its bill does: cancelling the bill must have cancelled
        // the journal too. Where the stored flag disagrees, that is reported and the count goes on
        // by the record.
        const bool stands = bills.count(bill) && !cancelled.count(id);
        if (stands != (r.value(s("is_cancelled")).toInt() == 0))
            out << s("%1: TDS journal %2 of bill %3 is %4, the record has it %5")
                       .arg(name)
                       .arg(id)
                       .arg(bill)
                       .arg(stands ? s("cancelled") : s("standing"),
                            stands ? s("standing") : s("cancelled"));
        if (!stands) continue;
        explained.insert(id);
        // The deductee is the account of the bill's first credit entry; the TDS journal's own
        // credit names the section instead.
        const QString party =
            db_.scalar(s("SELECT account_code FROM journal_entries WHERE journal_id = ? AND "
                         "entry_type = 'CREDIT' ORDER BY id LIMIT 1"),
                       {bill})
                ->toString();
        // The stored base is used whenever there is one, even zero. Only a null falls back to the
        // bill's credits to this party, where TOTAL gives 0 and not null if no row matches.
        const QVariant stored = r.value(s("tds_base_amount"));
        const qint64 base =
            stored.isNull()
                ? tqPaise(db_.scalar(s("SELECT TOTAL(amount) FROM journal_entries WHERE "
                                       "journal_id = ? AND entry_type = 'CREDIT' AND "
                                       "account_code = ?"),
                                     {bill, party})
                              ->toDouble())
                : tqPaise(stored.toDouble());
        const int m = monthOf(r.value(s("voucher_date")).toString());
        TqSection& sec = sectionOf(r.value(s("account_code")).toString());
        // Looked up by account code, so two parties of the same name stay separate rows.
        auto p = std::find_if(sec.parties.begin(), sec.parties.end(),
                              [&](const TqParty& x) { return x.code == party; });
        if (p == sec.parties.end()) {
            TqParty fresh;
            fresh.code = party;
            fresh.name = ledgerNames.count(party) && !ledgerNames[party].isEmpty()
                             ? ledgerNames[party]
                             : party;
            fresh.pan = pans[party];
            sec.parties.push_back(fresh);
            // Taken again after push_back(), which may have moved the vector and left the old
            // iterator invalid.
            p = sec.parties.end() - 1;
        }
        p->base[m] += base;
        p->tds[m] += tqPaise(r.value(s("amount")).toDouble());
    }
    // Any other standing credit to a TDS payable account is one the books were not keyed to
    // make.
    for (const QVariantMap& r : db_.query(
             s("SELECT DISTINCT m.id FROM journal_master m JOIN journal_entries e ON "
               "e.journal_id = m.id WHERE m.company_id = ? AND m.is_cancelled = 0 AND "
               "e.entry_type = 'CREDIT' AND substr(e.account_code, 1, 8) = 'ACC_TDS_' AND "
               "e.account_code <> 'ACC_TDS_RECEIVABLE' AND m.voucher_date BETWEEN ? AND ?"),
             {company_, from.toString(Qt::ISODate), to.toString(Qt::ISODate)}))
        if (!explained.count(r.value(s("id")).toLongLong()))
            out << s("%1: journal %2 credits a TDS account and is no job-work bill's TDS")
                       .arg(name)
                       .arg(r.value(s("id")).toLongLong());

    // The challans of the quarter's months paid by the standing deposits.
    const std::set<qint64> deposits = tqStanding(keyed, s("payment_voucher_master"), tqIsDeposit);
    std::vector<std::pair<QString, TqChallan>> challans;
    for (const QVariantMap& r : db_.query(
             s("SELECT payment_voucher_id, tds_ledger_code, tds_month, tds_amount, "
               "interest_amount, bsr_code, challan_no, challan_date FROM tds_challans WHERE "
               "company_id = ? AND tds_month IN (?, ?, ?) ORDER BY challan_date, id"),
             {company_, months[0], months[1], months[2]})) {
        // The rows were chosen by the month the tax is for, so a deposit for March made in April
        // belongs to the quarter ending in March. Rows of a deposit the record does not hold as
        // standing are passed over.
        if (!deposits.count(r.value(s("payment_voucher_id")).toLongLong())) continue;
        TqChallan c;
        // The query admits only these three months, so the search finds one and the index is 0 to
        // 2.
        c.month = int(std::find(months.begin(), months.end(), r.value(s("tds_month")).toString()) -
                      months.begin());
        c.bsr = r.value(s("bsr_code")).toString();
        c.number = r.value(s("challan_no")).toString();
        c.date = r.value(s("challan_date")).toString();
        // Interest counts twice on purpose: TDS of 1,000.00 with 15.00 interest makes a challan of
        // 1,015.00, and the 15.00 also goes to the section's interest for that month.
        const qint64 interest = tqPaise(r.value(s("interest_amount")).toDouble());
        c.amount = tqPaise(r.value(s("tds_amount")).toDouble()) + interest;
        TqSection& sec = sectionOf(r.value(s("tds_ledger_code")).toString());
        sec.interest[c.month] += interest;
        sec.challans.push_back(c);
    }

    std::vector<TqSection> counted;
    for (auto& [code, sec] : sections) {
        // By name in capitals, so case does not part the names. The sort is stable: equal names
        // stay in the order of their first deduction, which the match by position relies on.
        std::stable_sort(sec.parties.begin(), sec.parties.end(),
                         [](const TqParty& a, const TqParty& b) {
                             return a.name.toUpper() < b.name.toUpper();
                         });
        counted.push_back(sec);
    }
    // Here the case of the names does count. Sections of the same name stay in the order of their
    // codes, which the map gave them.
    std::stable_sort(counted.begin(), counted.end(),
                     [](const TqSection& a, const TqSection& b) { return a.name < b.name; });

    // The statement as the program builds it.
    const TdsQuarter tq{fyStartYear, quarter};
    const std::vector<TdsReportSection> built = TdsReportHelper::build(db_, company_, tq);
    // Sections are paired by index below, so with unequal numbers every later comparison could be
    // between strangers.
    if (built.size() != counted.size()) {
        out << s("%1: %2 sections, the count %3").arg(name).arg(built.size()).arg(counted.size());
        return out;
    }
    const auto three = [](const std::array<qint64, 3>& v) {
        return s("%1 / %2 / %3").arg(tqRupees(v[0]), tqRupees(v[1]), tqRupees(v[2]));
    };
    // Brings the statement's doubles to whole paise, so that tiny errors of floating point do not
    // show as differences.
    const auto paise3 = [](const std::array<double, 3>& v) {
        return std::array<qint64, 3>{tqPaise(v[0]), tqPaise(v[1]), tqPaise(v[2])};
    };
    for (size_t i = 0; i < counted.size(); ++i) {
        const TqSection& c = counted[i];
        const TdsReportSection& b = built[i];
        const QString at = s("%1 %2").arg(name, c.name);
        if (b.ledgerName != c.name) out << s("%1: section %2 stands there").arg(at, b.ledgerName);
        if (b.parties.size() != c.parties.size()) {
            out << s("%1: %2 deductees, the count %3").arg(at).arg(b.parties.size()).arg(c.parties.size());
            continue;
        }
        for (size_t j = 0; j < c.parties.size(); ++j) {
            const TqParty& cp = c.parties[j];
            const TdsReportPartyRow& bp = b.parties[j];
            // The count has a base for every deduction, stored or taken from the bill, so a base
            // the statement marks as missing is a fault even if its figures agree.
            const bool missing = std::any_of(bp.baseMissing.begin(), bp.baseMissing.end(),
                                             [](bool x) { return x; });
            if (bp.partyCode != cp.code || bp.partyName != cp.name || bp.pan != cp.pan ||
                paise3(bp.amounts) != cp.base || paise3(bp.tds) != cp.tds || missing ||
                tqPaise(bp.totalAmount()) != tqSum3(cp.base) || tqPaise(bp.totalTds()) != tqSum3(cp.tds))
                out << s("%1: deductee %2 (%3, %4) base %5 TDS %6, totals %7 and %8%9; the count "
                         "%10 (%11, %12) base %13 TDS %14")
                           .arg(at, bp.partyCode, bp.partyName, bp.pan, three(paise3(bp.amounts)),
                                three(paise3(bp.tds)), tqRupees(tqPaise(bp.totalAmount())),
                                tqRupees(tqPaise(bp.totalTds())),
                                missing ? s(", a base missing") : QString())
                           .arg(cp.code, cp.name, cp.pan, three(cp.base), three(cp.tds));
        }
        // Checks the statement's own month sums, which could be wrong although each deductee's row
        // is right.
        if (paise3(b.monthAmount()) != c.monthBase() || paise3(b.monthTds()) != c.monthTds())
            out << s("%1: the months' base %2 and TDS %3, the count %4 and %5")
                       .arg(at, three(paise3(b.monthAmount())), three(paise3(b.monthTds())),
                            three(c.monthBase()), three(c.monthTds()));
        if (paise3(b.interest) != c.interest)
            out << s("%1: interest %2, the count %3").arg(at, three(paise3(b.interest)), three(c.interest));
        // Each challan becomes one line of text, its month as 0 to 2, so a single comparison
        // covers the figures, the number and the order.
        QStringList shown, want;
        for (const TdsReportChallan& x : b.challans)
            shown << s("%1 %2/%3 %4 %5")
                         .arg(x.month)
                         .arg(x.bsrCode, x.challanNo, x.challanDate, tqRupees(tqPaise(x.amount)));
        for (const TqChallan& x : c.challans)
            want << s("%1 %2/%3 %4 %5").arg(x.month).arg(x.bsr, x.number, x.date, tqRupees(x.amount));
        if (shown != want)
            out << s("%1: challans %2, the count %3").arg(at, shown.join(s("; ")), want.join(s("; ")));
    }
    // The file is exported only from a statement that agreed with the count, so a fault found
    // after this lies in the export and not in the figures given to it.
    if (!out.isEmpty()) return out;

    // The quarterly file as it is saved, read back: each printed figure the count's in whole
    // rupees, and each column's deductees adding up to its printed total within the rupee each
    // printed figure was rounded to.
    const std::optional<QString> path =
        QCoro::waitFor(TdsExcelExporter::exportAndSave(companyName_, tq, built));
    // The path is used only to tell whether the saving succeeded.
    if (!path) return out << s("%1: the quarterly file was not saved").arg(name);
    // The saver answers with the path it shows; the file lies in its folder.
    QFile file(QDir(DocumentSaver::targetFolder()).filePath(TdsExcelExporter::quarterFileName(tq)));
    if (!file.open(QIODevice::ReadOnly))
        return out << s("%1: %2 cannot be read").arg(name, file.fileName());
    const std::vector<QStringList> rows = csvCells(QString::fromUtf8(file.readAll()));
    // Reads `count` cells from index `from` as whole numbers. A missing cell or one such as 12.00
    // adds a zero and turns `read` false; nothing here turns it true again, so several calls can
    // share one flag and the caller sets it first.
    const auto figures = [](const QStringList& row, int from, int count, bool& read) {
        std::vector<qint64> v;
        for (int i = from; i < from + count; ++i) {
            bool ok = false;
            v.push_back(row.value(i).toLongLong(&ok));
            read = read && ok;
        }
        return v;
    };
    const QString period =
        s(") For The Period Of %1 To %2").arg(from.toString(s("dd.MM.yyyy")), to.toString(s("dd.MM.yyyy")));
    // One cursor for the whole file that only moves forward, so the blocks have to come in the
    // order of the counted sections.
    size_t r = 0;
    for (const TqSection& c : counted) {
        const QString at = s("%1 CSV %2").arg(name, c.name);
        while (r < rows.size() && rows[r].value(0) != s("TDS (") + c.head() + period) ++r;
        // Also catches a title that was not found, which leaves the cursor at the end. The search
        // has then used up the file, so the later sections cannot be placed either.
        if (r + 4 >= rows.size()) {
            out << s("%1: no block titled %2").arg(at, s("TDS (") + c.head() + period);
            return out;
        }
        r += 4;  // past the title, the empty row and the two heading rows
        // Eight columns: base and TDS for each of the three months, then the quarter's base and
        // TDS. They are in cells 3 to 10 of a row.
        std::vector<qint64> added(8, 0);
        for (const TqParty& p : c.parties) {
            bool read = true;
            const QStringList& row = rows[r++];
            const std::vector<qint64> v = figures(row, 3, 8, read);
            std::vector<qint64> want;
            for (int m = 0; m < 3; ++m) want.insert(want.end(), {tqWhole(p.base[m]), tqWhole(p.tds[m])});
            // The quarter's figure is rounded from the paise and not added from the printed
            // months: three months of 0.40 print 0, 0 and 0, but their total of 1.20 prints 1.
            want.push_back(tqWhole(tqSum3(p.base)));
            want.push_back(tqWhole(tqSum3(p.tds)));
            if (!read || v != want || row.value(1) != p.name.toUpper() || row.value(2) != p.pan)
                out << s("%1: the row %2, the count %3 %4").arg(at, row.join(s(",")), p.name.toUpper(), p.pan);
            for (size_t k = 0; k < 8 && k < v.size(); ++k) added[k] += v[k];
        }
        bool read = true;
        // The cursor now stands on the totals row. The index is held to the last row, so a short
        // file is reported by the checks below and not read past its end.
        const QStringList& totals = rows.at(std::min(r, rows.size() - 1));
        const std::vector<qint64> printed = figures(totals, 3, 8, read);
        std::vector<qint64> want;
        const std::array<qint64, 3> base = c.monthBase(), tds = c.monthTds();
        for (int m = 0; m < 3; ++m) want.insert(want.end(), {tqWhole(base[m]), tqWhole(tds[m])});
        want.push_back(tqWhole(tqSum3(base)));
        want.push_back(tqWhole(tqSum3(tds)));
        if (totals.value(0) != s("TOTAL") || !read || printed != want)
            out << s("%1: the totals %2, the count's %3").arg(at, totals.join(s(",")),
                                                             QString::number(want.front()));
        // Each printed figure can be half a rupee off, the total included, so n deductees allow (n
        // + 1) / 2. Four allow 2.5, and as the difference is in whole rupees, 2 is the most that
        // can pass.
        const qint64 slack = (qint64(c.parties.size()) + 1) / 2;
        // Skipped when the totals could not be read, as their figures would be zeros. The message
        // counts columns from 1, so k = 0 is column 4.
        for (size_t k = 0; read && k < 8; ++k)
            if (std::llabs(added[k] - printed[k]) > slack)
                out << s("%1: column %2's deductees add up to %3, its total prints %4")
                           .arg(at)
                           .arg(k + 4)
                           .arg(added[k])
                           .arg(printed[k]);
        // The interest row, and the grand total: the TDS with its interest.
        read = true;
        // The cursor is still on the totals row, with these two expected right below it.
        const QStringList& interest = rows.at(std::min(r + 1, rows.size() - 1));
        const QStringList& grand = rows.at(std::min(r + 2, rows.size() - 1));
        const std::vector<qint64> shownInterest = figures(interest, 3, 8, read);
        const std::vector<qint64> shownGrand = figures(grand, 3, 8, read);
        // Interest stands under the TDS columns, with 0 under the base. In the grand total it is
        // added before rounding: TDS of 100.40 and interest of 0.40 print 101, though each rounded
        // alone would give 100 and 0.
        std::vector<qint64> wantInterest, wantGrand;
        for (int m = 0; m < 3; ++m) {
            wantInterest.insert(wantInterest.end(), {0, tqWhole(c.interest[m])});
            wantGrand.insert(wantGrand.end(),
                             {tqWhole(base[m]), tqWhole(tds[m] + c.interest[m])});
        }
        wantInterest.insert(wantInterest.end(), {0, tqWhole(tqSum3(c.interest))});
        wantGrand.insert(wantGrand.end(),
                         {tqWhole(tqSum3(base)), tqWhole(tqSum3(tds) + tqSum3(c.interest))});
        if (!read || shownInterest != wantInterest || shownGrand != wantGrand)
            out << s("%1: the interest %2 and grand total %3 rows").arg(at, interest.join(s(",")),
                                                                        grand.join(s(",")));
        // Past the totals, interest and grand total rows.
        r += 3;
        // The challans, month by month in date order.
        std::array<std::vector<const TqChallan*>, 3> byMonth;
        // Going through the challans in their counted order keeps each month's list by date.
        for (const TqChallan& x : c.challans) byMonth[x.month].push_back(&x);
        // There are as many rows as the fullest month has challans: with 2, 0 and 1 there are two.
        // The cursor moves along, so the search for the next title starts after this block.
        for (size_t j = 0; j < std::max({byMonth[0].size(), byMonth[1].size(), byMonth[2].size()});
             ++j, ++r) {
            QStringList want = {QString::number(j + 1), s("CHALLAN NO/DATE"), QString()};
            for (int m = 0; m < 3; ++m) {
                // A month with fewer challans leaves its two cells empty, which keeps the later
                // months in their columns.
                if (j >= byMonth[m].size()) {
                    want << QString() << QString();
                    continue;
                }
                const TqChallan& x = *byMonth[m][j];
                const QDate d = QDate::fromString(x.date, Qt::ISODate);
                // A challan without a number is printed as pending, with its amount. A date that
                // does not parse is expected as it was stored.
                want << (x.number.isEmpty() ? s("PENDING")
                                            : x.bsr + s("/") + x.number + s(" ") +
                                                  (d.isValid() ? d.toString(s("dd.MM.yyyy")) : x.date))
                     << QString::number(tqWhole(x.amount));
            }
            // A row past the end of the file is taken as empty, so it is reported as a difference.
            // The cells must match in number as well as in text.
            const QStringList shown = r < rows.size() ? rows[r] : QStringList();
            if (shown != want)
                out << s("%1: the challan row %2, the count %3").arg(at, shown.join(s(",")), want.join(s(",")));
        }
    }
    return out;
}

}  // namespace orvanta::test
