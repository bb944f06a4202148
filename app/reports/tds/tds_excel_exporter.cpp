/*
 * Writes the quarterly TDS report and a TDS account's ledger as CSV files. Both exports take the
 * same path: buildRows() or ledgerRows() lays the data out as rows of text, CsvWriter encodes
 * them, a file name is made from the period, and DocumentSaver saves the bytes. Sums are made in
 * whole paise and turned into text only at the end, so fractions of a rupee do not drift. The row
 * builders touch no file, so the layout can be checked without saving anything.
 */
#include "reports/tds/tds_excel_exporter.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

#include "utils/date_text.h"
#include "utils/files/csv_writer.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Indexed by month() - 1. The names are fixed here, so the sheet's headings do not follow the
// program's language.
const char* const kTdsCsvMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Whole rupees, halves away from zero, no grouping, never "-0".
QString tdsWhole(double rupees) {
    return CsvWriter::amount(rupees, 0);
}

// Adding whole paise keeps the sum exact: 0.10, 0.20 and 0.30 become 10 + 20 + 30 = 60 paise, that
// is 0.60, where adding doubles could leave a tiny remainder.
double tdsSum3(const std::array<double, 3>& v) {
    return money::fromPaise(money::toPaise(v[0]) + money::toPaise(v[1]) + money::toPaise(v[2]));
}

}  // namespace

QString TdsExcelExporter::_dmy(const QDate& date) {
    return date_text::dotted(date);
}

// Rewrites only text that is a real ISO date; anything else comes back as it was given. The
// pattern alone is not enough: 2024-02-30 matches it but is no date, so it too is returned
// unchanged.
QString TdsExcelExporter::_dmyIso(const QString& text) {
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!iso.match(text).hasMatch()) return text;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? _dmy(date) : text;
}

QString TdsExcelExporter::balanceText(double amount) {
    const qint64 paise = money::toPaise(amount);
    return money::fixedText(money::fromPaise(paise < 0 ? -paise : paise), 2) +
           (paise < 0 ? QStringLiteral(" Cr") : QStringLiteral(" Dr"));
}

// Quarter 1 of the year starting in 2024 gives "TDS-Q1-FY2024-25.csv". The second year is cut to
// two digits and padded, so 2099 is followed by 00.
QString TdsExcelExporter::quarterFileName(const TdsQuarter& quarter) {
    return QStringLiteral("TDS-Q") + QString::number(quarter.quarter) + QStringLiteral("-FY") +
           QString::number(quarter.fyStartYear) + QLatin1Char('-') +
           QStringLiteral("%1").arg((quarter.fyStartYear + 1) % 100, 2, 10, QLatin1Char('0')) +
           QStringLiteral(".csv");
}

// Sections stand one below the other, each with its own company name, headings, party rows, totals
// and challans. The columns are three for the party, then an amount and TDS pair for each of the
// three months and for the total, eleven in all. Every row has to keep to these pairs, or its
// figures slide under the wrong month.
std::vector<QStringList> TdsExcelExporter::buildRows(
    const QString& companyName, const TdsQuarter& quarter,
    const std::vector<TdsReportSection>& sections) {
    std::vector<QStringList> rows;
    const std::array<QDate, 3> months = quarter.months();
    for (const TdsReportSection& s : sections) {
        const QString head = s.headLabel();
        rows.push_back({CsvWriter::name(companyName.toUpper())});
        rows.push_back({QStringLiteral("TDS (") + head + QStringLiteral(") For The Period Of ") +
                        _dmy(quarter.from()) + QStringLiteral(" To ") + _dmy(quarter.to())});
        rows.emplace_back();
        QStringList header{QStringLiteral("S No"), QStringLiteral("NAME"), QStringLiteral("PAN NO")};
        // Each month title is followed by an empty cell because it stands over two columns: April
        // 2024 gives "APR-24" and a blank.
        for (const QDate& m : months)
            header << QLatin1String(kTdsCsvMonths[m.month() - 1]) + QLatin1Char('-') +
                          QStringLiteral("%1").arg(m.year() % 100, 2, 10, QLatin1Char('0'))
                   << QString();
        header << QStringLiteral("TOTAL") << QString();
        rows.push_back(header);
        QStringList sub{QString(), QString(), QString()};
        // Four pairs: the three months and the total.
        for (int i = 0; i < 4; ++i) sub << head << QStringLiteral("TDS");
        rows.push_back(sub);

        int serial = 0;
        for (const TdsReportPartyRow& p : s.parties) {
            QStringList row{QString::number(++serial), CsvWriter::name(p.partyName.toUpper()),
                            p.pan};
            for (int m = 0; m < 3; ++m) {
                // An amount that is marked missing and comes to zero is left blank, so it does not
                // read as a known 0. A nonzero amount is written even when marked, and the TDS
                // beside it is written either way.
                const bool blank = p.baseMissing[m] && money::toPaise(p.amounts[m]) == 0;
                row << (blank ? QString() : tdsWhole(p.amounts[m])) << tdsWhole(p.tds[m]);
            }
            row << tdsWhole(p.totalAmount()) << tdsWhole(p.totalTds());
            rows.push_back(row);
        }

        const std::array<double, 3> amount = s.monthAmount();
        const std::array<double, 3> tds = s.monthTds();
        // The label takes the serial number's place, and the two blanks stand for name and PAN so
        // that the figures start under the first month.
        const auto blank3 = [](const QString& first) {
            return QStringList{first, QString(), QString()};
        };
        QStringList totals = blank3(QStringLiteral("TOTAL"));
        QStringList interest = blank3(QStringLiteral("Interest/Penalty"));
        QStringList grand = blank3(QStringLiteral("TOTAL"));
        std::array<double, 3> withInterest{};
        // Interest has no amount it is charged on in this sheet, hence the fixed 0 in its amount
        // column. The last row repeats the amounts and adds interest to the tax only: TDS of 1000
        // with interest of 50 shows 1050.
        for (int m = 0; m < 3; ++m) {
            withInterest[m] =
                money::fromPaise(money::toPaise(tds[m]) + money::toPaise(s.interest[m]));
            totals << tdsWhole(amount[m]) << tdsWhole(tds[m]);
            interest << QStringLiteral("0") << tdsWhole(s.interest[m]);
            grand << tdsWhole(amount[m]) << tdsWhole(withInterest[m]);
        }
        // Totals are summed first and rounded to rupees last, so they can differ from the sum of
        // the cells shown: three months of 10.40 print as 10 each, but their total of 31.20 prints
        // as 31.
        totals << tdsWhole(tdsSum3(amount)) << tdsWhole(tdsSum3(tds));
        interest << QStringLiteral("0") << tdsWhole(tdsSum3(s.interest));
        grand << tdsWhole(tdsSum3(amount)) << tdsWhole(tdsSum3(withInterest));
        rows.push_back(totals);
        rows.push_back(interest);
        rows.push_back(grand);

        // Holds pointers into s.challans, which stays unchanged while they are used. A challan
        // whose month is outside 0 to 2 is not listed; the others keep their order within the
        // month.
        std::array<std::vector<const TdsReportChallan*>, 3> byMonth;
        for (const TdsReportChallan& c : s.challans)
            if (c.month >= 0 && c.month < 3) byMonth[c.month].push_back(&c);
        // The busiest month sets the number of rows: with 2, 0 and 1 challans there are two, and
        // months that have run out get a blank pair.
        const size_t count =
            std::max({byMonth[0].size(), byMonth[1].size(), byMonth[2].size()});
        for (size_t j = 0; j < count; ++j) {
            QStringList row{QString::number(j + 1), QStringLiteral("CHALLAN NO/DATE"), QString()};
            for (int m = 0; m < 3; ++m) {
                if (j >= byMonth[m].size()) {
                    row << QString() << QString();
                    continue;
                }
                const TdsReportChallan& c = *byMonth[m][j];
                // A challan without a number is shown as pending, still with its amount beside it.
                // The row ends after the third month, with no total pair.
                row << (c.challanNo.isEmpty() ? QStringLiteral("PENDING")
                                              : c.bsrCode + QLatin1Char('/') + c.challanNo +
                                                    QLatin1Char(' ') + _dmyIso(c.challanDate))
                    << tdsWhole(c.amount);
            }
            rows.push_back(row);
        }
        rows.emplace_back();
        rows.emplace_back();
    }
    return rows;
}

// The parameters are taken by value and so live in the coroutine's frame: the caller need not keep
// its own data while the save is under way. The answer is whatever DocumentSaver gives.
QCoro::Task<std::optional<QString>> TdsExcelExporter::exportAndSave(
    QString companyName, TdsQuarter quarter, std::vector<TdsReportSection> sections) {
    QByteArray bytes = CsvWriter::encode(buildRows(companyName, quarter, sections));
    QString fileName = quarterFileName(quarter);
    QCoro::Task<std::optional<QString>> saving =
        DocumentSaver::saveBytes(std::move(bytes), std::move(fileName));
    co_return co_await std::move(saving);
}

// Each run of characters other than ASCII letters and digits becomes one hyphen, so "194C / Rent"
// turns into "194C-Rent" and slashes or spaces never reach the file name. Only the account name is
// treated so; the two dates go in as given.
QString TdsExcelExporter::ledgerFileName(const QString& accountName, const QString& from,
                                         const QString& to) {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString name = accountName;
    name.replace(others, QStringLiteral("-"));
    return QStringLiteral("TDS-Ledger-") + name + QLatin1Char('-') + from +
           QStringLiteral("-to-") + to + QStringLiteral(".csv");
}

// Seven columns per entry row: the opening balance, the lines with a running balance, the totals
// and the closing balance. A debit raises the balance and a credit lowers it.
std::vector<QStringList> TdsExcelExporter::ledgerRows(const QString& companyName,
                                                      const QString& from,
                                                      const TdsGroupedLedger& ledger,
                                                      const QString& accountName,
                                                      const QString& to) {
    std::vector<QStringList> rows;
    rows.push_back({CsvWriter::name(companyName.toUpper())});
    rows.push_back({QStringLiteral("Account : ") + accountName});
    rows.push_back({QStringLiteral("From ") + _dmyIso(from) + QStringLiteral(" to ") +
                    _dmyIso(to)});
    rows.emplace_back();
    rows.push_back({QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Vch/Bill No"),
                    QStringLiteral("Account"), QStringLiteral("Debit"), QStringLiteral("Credit"),
                    QStringLiteral("Balance")});
    rows.push_back({QString(), QString(), QString(), QStringLiteral("Opening Balance"), QString(),
                    QString(), balanceText(ledger.opening)});
    // Opening at 500.00, a debit of 200.00 gives "700.00 Dr", and a credit of 900.00 after it
    // gives "200.00 Cr".
    qint64 balance = money::toPaise(ledger.opening);
    qint64 debits = 0;
    qint64 credits = 0;
    // A line's zero side is left empty, so each entry shows its amount on one side; the total row
    // below writes its zeros out.
    const auto cell = [](qint64 paise) {
        return paise > 0 ? money::fixedText(money::fromPaise(paise), 2) : QString();
    };
    for (const TdsLedgerLine& line : ledger.lines) {
        const qint64 debit = money::toPaise(line.debit);
        const qint64 credit = money::toPaise(line.credit);
        balance += debit - credit;
        debits += debit;
        credits += credit;
        rows.push_back({_dmyIso(line.date), line.type, line.voucherNo,
                        CsvWriter::name(line.particulars), cell(debit), cell(credit),
                        balanceText(money::fromPaise(balance))});
    }
    // Sums the listed lines only; the opening balance is not part of either side.
    rows.push_back({QString(), QString(), QString(), QStringLiteral("Total"),
                    money::fixedText(money::fromPaise(debits), 2),
                    money::fixedText(money::fromPaise(credits), 2), QString()});
    // Taken from the ledger, not from the running balance above, so the two agree only when the
    // ledger's closing equals its opening plus debits less credits.
    rows.push_back({QString(), QString(), QString(), QStringLiteral("Closing Balance"), QString(),
                    QString(), balanceText(ledger.closing)});
    return rows;
}

QCoro::Task<std::optional<QString>> TdsExcelExporter::exportLedger(QString companyName,
                                                                   QString from,
                                                                   TdsGroupedLedger ledger,
                                                                   QString accountName,
                                                                   QString to) {
    QByteArray bytes = CsvWriter::encode(ledgerRows(companyName, from, ledger, accountName, to));
    QString fileName = ledgerFileName(accountName, from, to);
    QCoro::Task<std::optional<QString>> saving =
        DocumentSaver::saveBytes(std::move(bytes), std::move(fileName));
    co_return co_await std::move(saving);
}

}  // namespace orvanta
