#pragma once
// What the outstanding report screen shows and every rule it applies: the group, the report
// date, the ageing choice and the two dates that only inform, the rows of the last View with
// the group, date and kind they were computed for, the notice of a failed step, and the print
// of what was computed. The widget (OutstandingScreen) only draws this and forwards keys and
// clicks.
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "reports/outstanding/outstanding_pdf.h"
#include "reports/report_sources.h"
#include "services/reports/outstanding_records.h"

namespace orvanta {

// What the bill-wise screen of a party is opened with.
struct OutstandingBillsArgs {
    QString companyId;
    QString accountCode;
    QString partyName;
    QString groupCode;
    QString reportDate;  // yyyy-mm-dd
};

class OutstandingScreenState final : public QObject {
    Q_OBJECT
  public:
    static QDate firstPickableDate() { return QDate(2015, 1, 1); }
    static QDate lastPickableDate() { return QDate(2035, 1, 1); }
    static QString debtorsCode() { return QStringLiteral("GRP_SUNDRY_DEBTORS"); }
    static QString creditorsCode() { return QStringLiteral("GRP_SUNDRY_CREDITORS"); }
    // "Sundry Debtors" for GRP_SUNDRY_DEBTORS, else "Sundry Creditors".
    static QString groupLabelOf(const QString& groupCode);
    // dd-mm-yyyy.
    static QString shownDate(const QDate& date);
    // The report screens' money text: "-" before a negative amount, two decimals, Indian
    // grouping, no side.
    static QString _fmt(double amount);
    // The size with its side: "9,280.00 Dr", "500.00 Cr".
    static QString withSide(double balance);

    // Group: the argument or Sundry Debtors; report date: the argument (yyyy-mm-dd) or today;
    // starting date today less 30 days, ending date today. Computes nothing. Reads the books
    // and the letterhead `sources` hands it.
    OutstandingScreenState(ReportSources sources, QString companyId,
                           std::optional<QString> groupCode = std::nullopt,
                           std::optional<QString> reportDate = std::nullopt,
                           QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }

    const QString& companyId() const { return companyId_; }
    const QString& groupCode() const { return groupCode_; }
    QString _groupLabel() const { return groupLabelOf(groupCode_); }
    QDate reportDate() const { return reportDate_; }
    bool ageing() const { return ageing_; }
    QDate startingDate() const { return starting_; }
    QDate endingDate() const { return ending_; }
    bool busy() const { return busy_; }
    // True when a report date was handed over: the summary is computed once the page shows.
    bool viewsOnOpen() const { return viewsOnOpen_; }
    const std::vector<PartyBalance>& summaryRows() const { return summary_; }
    const std::vector<PartyAgeing>& ageingRows() const { return ageingRows_; }
    // The notice of the last step that failed; empty after one that succeeded.
    const QString& notice() const { return notice_; }

    // What the last View computed: its kind, group and date (none before the first).
    bool computedAgeing() const { return computedAgeing_; }
    const QString& computedGroup() const { return computedGroup_; }
    QDate computedDate() const { return computedDate_; }
    // The table to show: the kept kind's rows when there are any (no table: the hint).
    bool showsSummary() const { return !busy_ && !computedAgeing_ && !summary_.empty(); }
    bool showsAgeing() const { return !busy_ && computedAgeing_ && !ageingRows_.empty(); }
    // The output bar: whenever the last View gave rows.
    bool offersOutput() const { return !summary_.empty() || !ageingRows_.empty(); }

    // Each only selects what the next View computes.
    void setGroupCode(const QString& code);
    void setReportDate(const QDate& date);
    void setAgeing(bool on);
    void setStartingDate(const QDate& date);
    void setEndingDate(const QDate& date);

    // Computes the summary or the ageing of the chosen group on the chosen date in a unit of
    // work on the company, and keeps them with that kind, group and date; the other list is
    // emptied. A second call while one runs does nothing. A failure ends busy, sets the notice
    // and keeps the rows. A state destroyed meanwhile is not touched.
    QCoro::Task<> viewReport();

    // The bill-wise screen's arguments for the row (from 0) of the table shown: the party, the
    // computed group and date. Nothing for a row that is not there.
    std::optional<OutstandingBillsArgs> billsFor(int row) const;

    // What the print hands over: the letterhead from the company profile, the computed group's
    // label and date. RAISES DataError when the profile cannot be read.
    OutstandingPrintHead printHead() const;
    // The print routine of the output bar: the computed rows of the computed kind. A failure
    // sets the notice and is not passed on.
    QCoro::Task<> _printReport();

  Q_SIGNALS:
    void changed();

  private:
    ReportSources sources_;
    QString companyId_;
    QString groupCode_;
    QDate reportDate_;
    bool ageing_ = false;
    QDate starting_;
    QDate ending_;
    bool busy_ = false;
    bool viewsOnOpen_ = false;
    std::vector<PartyBalance> summary_;
    std::vector<PartyAgeing> ageingRows_;
    bool computedAgeing_ = false;
    QString computedGroup_;
    QDate computedDate_;
    QString notice_;
};

}  // namespace orvanta
