#include "books/printed_reports.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

#include <cstdlib>
#include <optional>

#include "fakes/pdf_tool.h"
#include "reports/trialbalance/trial_balance_pdf.h"
#include "services/reports/trial_balance_helper.h"

namespace orvanta::test {

namespace {

// A printed figure with Indian digit grouping ("-1,23,456.78") in paise.
qint64 groupedPaise(const QString& text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qint64 p = QString(text)
                         .remove(QLatin1Char('-'))
                         .remove(QLatin1Char(','))
                         .remove(QLatin1Char('.'))
                         .toLongLong();
    return negative ? -p : p;
}

}  // namespace

QStringList printedTrialBalanceFaults(SqliteDatabase& db, const QString& company,
                                      const QString& yearStart, const QString& day,
                                      const BooksCount& count) {
    QStringList out;
    TrialBalancePdfInput in;
    in.companyName = QStringLiteral("Random Books");
    in.fromText = QDate::fromString(yearStart, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    in.toText = QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    in.rows = TrialBalanceHelper::getTrialBalance(db, company, day);
    const PdfTool tool(TrialBalancePdfGenerator::render(in).bytes);
    const QString text = tool.text();

    // A figure belongs to the column whose title's end it lies nearest; the titles repeat atop
    // every page and may move with it.
    static const QRegularExpression amount(QStringLiteral("-?[0-9][0-9,]*\\.[0-9]{2}"));
    static const QRegularExpression serial(QStringLiteral("^\\s*[0-9]+\\s+\\S"));
    qint64 debitEnd = -1, creditEnd = -1;
    qint64 lines[2] = {0, 0};
    std::optional<std::pair<qint64, qint64>> total;
    int accounts = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int d = line.indexOf(QStringLiteral("Debit (Rs.)"));
        const int c = line.indexOf(QStringLiteral("Credit (Rs.)"));
        if (d >= 0 && c >= 0) {
            debitEnd = d + 11;
            creditEnd = c + 12;
            continue;
        }
        if (debitEnd < 0) continue;
        const bool isTotal = line.trimmed().startsWith(QStringLiteral("Total"));
        if (!isTotal && !serial.match(line).hasMatch()) continue;
        qint64 figures[2] = {0, 0};
        bool any = false;
        for (auto it = amount.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const qint64 end = m.capturedEnd();
            const int column = std::llabs(end - debitEnd) <= std::llabs(end - creditEnd) ? 0 : 1;
            figures[column] += groupedPaise(m.captured());
            any = true;
        }
        if (!any) continue;
        if (isTotal) {
            total = std::make_pair(figures[0], figures[1]);
            break;
        }
        ++accounts;
        lines[0] += figures[0];
        lines[1] += figures[1];
    }
    qint64 debit = 0, credit = 0;
    for (const auto& [account, balance] : count.balances(day))
        (balance >= 0 ? debit : credit) += std::llabs(balance);
    const QString when = QStringLiteral("printed trial balance on %1: ").arg(day);
    if (!total) {
        out << when + QStringLiteral("no Total line");
        return out;
    }
    if (lines[0] != total->first || lines[1] != total->second)
        out << when + QStringLiteral("%1 accounts' lines make %2 / %3, the Total line %4 / %5")
                          .arg(accounts)
                          .arg(BooksCount::rupees(lines[0]), BooksCount::rupees(lines[1]),
                               BooksCount::rupees(total->first), BooksCount::rupees(total->second));
    if (total->first != debit || total->second != credit)
        out << when + QStringLiteral("Total %1 / %2, the count %3 / %4")
                          .arg(BooksCount::rupees(total->first), BooksCount::rupees(total->second),
                               BooksCount::rupees(debit), BooksCount::rupees(credit));
    return out;
}

}  // namespace orvanta::test
