#pragma once
// What the balance sheet screen shows and every rule it applies: the as-on date with its
// presets, the result of the last view with both annexures and the date it was computed for,
// the list of lines drawn from them, the notice of a failed view or print, and the print of
// the shown result. The widget (BalanceSheetScreen) only draws this and forwards keys and clicks.
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "reports/balancesheet/balance_sheet_pdf.h"
#include "reports/report_sources.h"
#include "services/reports/balance_sheet_result.h"

namespace orvanta {

enum class BalanceSheetPreset { today, currentFyEnd, previousFyEnd, currentMonthEnd, custom };

// One line of the screen's list.
struct BalanceSheetLine {
    enum class Kind { band, heading, item, result, difference, total };
    enum class Tint { none, profit, loss, difference, total };
    // What the line opens: the outstanding report of creditors or debtors, the depreciation
    // schedule.
    enum class Link { none, creditors, debtors, fixedAssets };

    Kind kind = Kind::item;
    QString label = {};                 // in the current language where the system words it
    std::optional<double> amount = {};  // a magnitude; none on a band
    Tint tint = Tint::none;
    Link link = Link::none;
};

class BalanceSheetScreenState final : public QObject {
    Q_OBJECT
  public:
    // The date box's picker bounds.
    static QDate firstPickableDate() { return QDate(2015, 1, 1); }
    static QDate lastPickableDate() { return QDate(2035, 1, 1); }

    // Reads the active financial year, takes the end of the current year as the as-on date and
    // follows the year while the state lives. Computes nothing. Reads the books and the
    // letterhead `sources` hands it.
    BalanceSheetScreenState(ReportSources sources, QString companyId, QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }

    const QString& companyId() const { return companyId_; }
    QDate asOnDate() const { return asOnDate_; }
    BalanceSheetPreset preset() const { return preset_; }
    bool loading() const { return loading_; }
    std::optional<int> activeFyStartYear() const { return activeStartYear_; }
    const std::optional<BalanceSheetResult>& result() const { return result_; }
    const std::vector<BSSubGroup>& assetsBreakdown() const { return assets_; }
    const std::vector<BSSubGroup>& liabilitiesBreakdown() const { return liabilities_; }
    // The as-on date of the shown result (invalid before the first view): what the party links,
    // the print and the sheet use, whatever the date box says since.
    QDate resultDate() const { return resultDate_; }
    // The red notice of the last view or print that failed; empty after one that succeeded.
    const QString& notice() const { return notice_; }
    // How many views and prints have failed: a new failure shows its notice again.
    int failures() const { return failures_; }

    // The as-on date of a preset by Clock::today() and the active year as last seen; `custom`
    // gives the date as it is.
    QDate dateOf(BalanceSheetPreset preset) const;
    // Selects the preset and sets the date by it. Never computes.
    void choosePreset(BalanceSheetPreset preset);
    // A date picked in the date box: sets it and selects `custom`. Never computes.
    void setAsOnDate(const QDate& date);

    // Computes the balance sheet and both annexures as on the as-on date in one unit of work on
    // the company. While it runs a second call does nothing. Success replaces the three
    // together with the date; failure keeps them and sets the notice. A state destroyed
    // meanwhile stores nothing.
    QCoro::Task<> view();

    // The list of the shown result: LIABILITIES, their headings and blocks, the difference when
    // the assets are the larger by more than half a paisa, Total; then ASSETS likewise. Empty
    // without a result.
    std::vector<BalanceSheetLine> lines() const;
    // The outstanding report's group of a party link ("GRP_SUNDRY_CREDITORS", ...); empty for
    // any other link.
    static QString outstandingGroupOf(BalanceSheetLine::Link link);

    // The print routine: the shown result with its date and the company's letterhead, handed
    // to the balance sheet document in the output the running report button chose. Nothing
    // without a result; a failure sets the notice.
    QCoro::Task<> print();
    // What print() hands to the document. RAISES DataError when the profile cannot be read.
    BalanceSheetPdfInput printInput() const;

  Q_SIGNALS:
    // Anything shown changed.
    void changed();

  private:
    void activeYearChanged();

    ReportSources sources_;
    QString companyId_;
    QDate asOnDate_;
    BalanceSheetPreset preset_ = BalanceSheetPreset::currentFyEnd;
    bool loading_ = false;
    std::optional<BalanceSheetResult> result_;
    std::vector<BSSubGroup> assets_;
    std::vector<BSSubGroup> liabilities_;
    std::optional<int> activeStartYear_;
    QDate resultDate_;
    QString notice_;
    int failures_ = 0;
};

}  // namespace orvanta
