#pragma once
// What the bank reconciliation screen shows and every rule it applies: the company's bank
// ledgers and the chosen one, the Starting and Ending Dates, the summary of the last View with
// the dates it was computed for, the red notice of a failed step, and the print, which reads
// the figures afresh. The widget (BankReconciliationScreen) only draws this.
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "reports/bankrec/bank_reconciliation_pdf.h"
#include "reports/report_sources.h"
#include "services/reports/bank_recon_summary.h"
#include "services/reports/drill_filter.h"

namespace orvanta {

class BankReconciliationState final : public QObject {
    Q_OBJECT
  public:
    // The date boxes' picker bounds.
    static QDate firstPickableDate() { return QDate(2015, 1, 1); }
    static QDate lastPickableDate() { return QDate(2035, 1, 1); }

    // One line of the summary panel.
    struct Line {
        QString label;
        double amount = 0;  // signed: the "Less" lines negative
        bool bold = false;
        bool shaded = false;
        std::optional<DrillFilter> drill;  // the drill-down a line opens; none for the balances
    };

    // Starting Date 1 April of the financial year holding Clock::today(), Ending Date today.
    // Loads nothing until init(). Reads the books, the AI keys and the letterhead `sources`
    // hands it.
    BankReconciliationState(ReportSources sources, QString companyId, QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }
    const QString& companyId() const { return companyId_; }
    const std::vector<QVariantMap>& bankLedgers() const { return banks_; }
    const std::optional<QString>& bankCode() const { return bankCode_; }
    const std::optional<QString>& bankName() const { return bankName_; }
    QDate fromDate() const { return from_; }
    QDate toDate() const { return to_; }
    bool computing() const { return computing_; }
    bool aiAvailable() const { return aiAvailable_; }
    bool loaded() const { return loaded_; }
    // The summary of the last View; none before it and after a new bank or date.
    const std::optional<BankReconSummary>& summary() const { return summary_; }
    // The red notice of the last step that failed; empty after one that succeeded.
    const QString& notice() const { return notice_; }
    // View is possible: a bank is chosen and nothing is being computed.
    bool canView() const { return bankCode_.has_value() && !computing_; }

    // The bank ledgers (first chosen) and whether an AI provider has a key. A failure leaves
    // no bank chosen and sets the notice.
    QCoro::Task<> init();
    // The ledger with that code becomes the chosen bank; the summary goes.
    void chooseBank(const QString& accountCode);
    // A new date; the summary goes (its figures belong to the dates they were computed for).
    void setFromDate(const QDate& date);
    void setToDate(const QDate& date);

    // Computes the summary for the chosen bank and the two dates in a unit of work on the
    // company. Nothing without a bank or while computing. A failure keeps no summary, ends
    // computing and sets the notice. A state destroyed meanwhile stores nothing.
    QCoro::Task<> viewReport();

    // The panel's lines of the summary shown (empty without one): the book balance, the
    // uncleared lines whose totals are not 0, the balance as per bank.
    std::vector<Line> lines() const;
    // A balance as the panel shows it: "5,000.00 Dr", "250.00 Cr".
    static QString balanceText(double value);

    // The print routine of the output bar: the summary and the categorised uncleared entries
    // read afresh for the chosen bank and dates, with the company's letterhead, handed to the
    // bank reconciliation document. Nothing without a summary; a failure sets the notice.
    QCoro::Task<> print();
    // What print() hands to the document. RAISES DataError when the books or the profile
    // cannot be read. REQUIRES: a bank is chosen; run inside a unit of work on the company.
    BankReconPdfInput printInput() const;

  Q_SIGNALS:
    // Anything shown changed.
    void changed();
    // A step failed; the red notice's text.
    void failed(const QString& message);

  private:
    ReportSources sources_;
    QString companyId_;
    std::vector<QVariantMap> banks_;
    std::optional<QString> bankCode_;
    std::optional<QString> bankName_;
    QDate from_;
    QDate to_;
    bool computing_ = false;
    bool loaded_ = false;
    std::optional<BankReconSummary> summary_;
    bool aiAvailable_ = false;
    QString notice_;
};

}  // namespace orvanta
