#pragma once
// The outstanding report: Sundry Debtors or Sundry Creditors on a report date, as a group
// summary (each party's balance, Dr or Cr) or an ageing statement (0-30, 31-60, 61-90 and
// above 90 days, on account, net). It draws its state (OutstandingScreenState) and turns keys
// and clicks into its calls: Enter on View computes, Up and Down move through the parties,
// Enter or a click on any cell of a party opens its pending bills, Esc closes the page.
// Opened from the route with the company alone, or from the balance sheet with the group and
// its as-on date (yyyy-mm-dd), when the summary is computed as soon as the page shows.

#include <optional>

#include "reports/outstanding/outstanding_state.h"
#include "reports/report_page.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace orvanta {

class ReportTableModel;

class OutstandingScreen final : public ReportPage {
    Q_OBJECT
  public:
    explicit OutstandingScreen(ReportSources sources, QString companyId,
                               std::optional<QString> groupCode = std::nullopt,
                               std::optional<QString> reportDate = std::nullopt,
                               QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    const std::optional<QString>& groupCode() const { return groupCode_; }
    const std::optional<QString>& reportDate() const { return reportDate_; }

    OutstandingScreenState& state() { return state_; }
    QComboBox* groupBox() const { return group_; }
    QTableView* summaryTable() const { return summary_; }
    QTableView* ageingTable() const { return ageing_; }
    QLabel* hint() const { return hint_; }
    // Opens the pending bills of the row (from 0) of the table shown.
    void _openBills(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void retranslate() override;

  private:
    void redraw();
    void fillSummary();
    void fillAgeing();

    QString companyId_;
    std::optional<QString> groupCode_;
    std::optional<QString> reportDate_;
    OutstandingScreenState state_;
    QComboBox* group_;
    ReportDateBar* reportBar_;
    QRadioButton* yes_;
    QRadioButton* no_;
    ReportDateBar* rangeBar_;
    ReportTableModel* summaryModel_;
    ReportTableModel* ageingModel_;
    QTableView* summary_;
    QTableView* ageing_;
    QLabel* hint_;
    bool opened_ = false;
};

}  // namespace orvanta
