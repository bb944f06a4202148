#pragma once
// What the trial balance screen shows and every rule it applies: the period with its presets,
// the rows of the last load and their totals, the notice of a failed load, and the print of
// what was loaded. The widget (TrialBalanceScreen) only draws this and forwards keys and clicks.
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

#include "reports/report_sources.h"
#include "reports/trialbalance/trial_balance_pdf.h"
#include "services/reports/trial_balance_helper.h"

namespace orvanta {

enum class TrialBalancePreset { currentFy, previousFy, currentMonth, previousMonth, custom };

// "_PresetRange.currentFy", ...
QString trialBalancePresetText(TrialBalancePreset preset);

class TrialBalanceScreenState final : public QObject {
    Q_OBJECT
  public:
    // The date boxes' picker bounds.
    static QDate firstPickableDate() { return QDate(2015, 1, 1); }
    static QDate lastPickableDate() { return QDate(2035, 1, 1); }

    // Reads the active financial year, sets the current financial year and follows the year
    // while open. Loads nothing. Reads the books and the letterhead `sources` hands it.
    TrialBalanceScreenState(ReportSources sources, QString companyId, QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }
    const QString& companyId() const { return companyId_; }
    QDate fromDate() const { return from_; }
    QDate toDate() const { return to_; }
    TrialBalancePreset preset() const { return preset_; }
    bool loading() const { return loading_; }
    const std::vector<TrialBalanceRow>& rows() const { return rows_; }
    TrialBalanceTotals totals() const { return TrialBalanceTotals::of(rows_); }
    // The red notice of the last load that failed; empty after one that succeeded.
    const QString& notice() const { return notice_; }
    // The period the shown rows were loaded for (invalid before the first load).
    QDate loadedFrom() const { return loadedFrom_; }
    QDate loadedTo() const { return loadedTo_; }

    // From and To of a preset by Clock::today() and the active year as last seen; `custom`
    // gives the dates as they are.
    std::pair<QDate, QDate> rangeOf(TrialBalancePreset preset) const;
    // "dd/mm/yyyy - dd/mm/yyyy" of a preset, computed afresh.
    QString subtitleOf(TrialBalancePreset preset) const;

    // Selects the preset and sets both dates by it. Never reloads.
    void choosePreset(TrialBalancePreset preset);
    // A date chosen in its box: sets it and selects `custom`. Never reloads.
    void setFromDate(const QDate& date);
    void setToDate(const QDate& date);

    // Loads the rows as on the To date in a unit of work on the company. While it runs a second
    // call does nothing. Success stores the rows and the period; failure keeps the last rows
    // and sets the notice. A state destroyed meanwhile stores nothing.
    QCoro::Task<> load();

    // The print routine: the loaded rows with the loaded period and the company's letterhead,
    // handed to the trial balance document in the output the running report button chose.
    // Nothing without rows.
    QCoro::Task<> print();
    // What print() hands to the document: the letterhead from the company profile, the loaded
    // period as dd/mm/yyyy and the loaded rows. RAISES DataError when the profile cannot be read.
    TrialBalancePdfInput printInput() const;

  Q_SIGNALS:
    // Anything shown changed.
    void changed();

  private:
    void activeYearChanged();

    ReportSources sources_;
    QString companyId_;
    QDate from_;
    QDate to_;
    TrialBalancePreset preset_ = TrialBalancePreset::currentFy;
    bool loading_ = false;
    std::vector<TrialBalanceRow> rows_;
    QString notice_;
    QDate loadedFrom_;
    QDate loadedTo_;
    std::optional<int> activeStartYear_;
};

}  // namespace orvanta
