#pragma once
// The outstanding report: Sundry Debtors or Sundry Creditors on a report date, as a group
// summary (each party's balance, Dr or Cr) or an ageing statement (0-30, 31-60, 61-90 and
// above 90 days, on account, net). It draws its state (OutstandingScreenState) and turns keys
// and clicks into its calls: Enter on View computes, Up and Down move through the parties,
// Enter or a click on any cell of a party opens its pending bills, Esc closes the page.
// Opened from the route with the company alone, or from the balance sheet with the group and
// its as-on date (yyyy-mm-dd), when the summary is computed as soon as the page shows.
#include <QtWidgets/QWidget>

#include <optional>

#include "reports/outstanding/outstanding_state.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
class ReportOutputBar;

class OutstandingScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit OutstandingScreen(QString companyId, std::optional<QString> groupCode = std::nullopt,
                               std::optional<QString> reportDate = std::nullopt,
                               QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    const std::optional<QString>& groupCode() const { return groupCode_; }
    const std::optional<QString>& reportDate() const { return reportDate_; }

    OutstandingScreenState& state() { return state_; }
    QComboBox* groupBox() const { return group_; }
    QPushButton* viewButton() const { return view_; }
    QTableWidget* summaryTable() const { return summary_; }
    QTableWidget* ageingTable() const { return ageing_; }
    QLabel* hint() const { return hint_; }
    ReportOutputBar* outputBar() const { return output_; }
    // Opens the pending bills of the row (from 0) of the table shown.
    void _openBills(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    enum class DateBox { report, starting, ending };
    void redraw();
    void retranslate();
    void fillSummary();
    void fillAgeing();
    QCoro::Task<> _pickDate(DateBox which);

    QString companyId_;
    std::optional<QString> groupCode_;
    std::optional<QString> reportDate_;
    OutstandingScreenState state_;
    AppBar* bar_;
    QComboBox* group_;
    QPushButton* reportBox_;
    QRadioButton* yes_;
    QRadioButton* no_;
    QPushButton* startBox_;
    QPushButton* endBox_;
    QPushButton* view_;
    CircularProgressIndicator* progress_;
    QTableWidget* summary_;
    QTableWidget* ageing_;
    QLabel* hint_;
    ReportOutputBar* output_;
    QString lastNotice_;
    bool viewRefocus_ = false;
    bool opened_ = false;
};

}  // namespace orvanta
