#pragma once
// The TDS report's two comma-separated files: the quarterly statement (one block per TDS
// account: deductees by month, totals, interest, challans) and the grouped ledger of one TDS
// account with its running balance. Written through CsvWriter and saved by DocumentSaver, whose
// answer (the saved path, or nothing) is passed on unchanged. No widgets.
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "services/tax/tds/tds_report_helper.h"

namespace orvanta {

class TdsExcelExporter {
  public:
    // "TDS-Q2-FY2025-26.csv".
    static QString quarterFileName(const TdsQuarter& quarter);
    // The quarterly file's rows, one block per section in the given order.
    static std::vector<QStringList> buildRows(const QString& companyName, const TdsQuarter& quarter,
                                              const std::vector<TdsReportSection>& sections);
    static QCoro::Task<std::optional<QString>> exportAndSave(
        QString companyName, TdsQuarter quarter, std::vector<TdsReportSection> sections);

    // "TDS-Ledger-TDS-Job-Work-2025-04-01-to-2025-08-15.csv": every run of characters of the
    // account name other than A-Z, a-z, 0-9 made one "-".
    static QString ledgerFileName(const QString& accountName, const QString& from,
                                  const QString& to);
    static std::vector<QStringList> ledgerRows(const QString& companyName, const QString& from,
                                               const TdsGroupedLedger& ledger,
                                               const QString& accountName, const QString& to);
    static QCoro::Task<std::optional<QString>> exportLedger(QString companyName, QString from,
                                                            TdsGroupedLedger ledger,
                                                            QString accountName, QString to);

    // 15.05.2025.
    static QString _dmy(const QDate& date);
    // _dmy of an ISO date (yyyy-mm-dd), any other text unchanged.
    static QString _dmyIso(const QString& text);
    // |amount| with two decimals and " Dr" (0 or more, to the paisa) or " Cr".
    static QString balanceText(double amount);
};

}  // namespace orvanta
