#pragma once
// The trial balance screen: the period (two date boxes and five presets), View, the table of
// balances with its Diff in Books and Total lines, and the output bar. It draws its state
// (TrialBalanceScreenState) and turns keys and clicks into its calls: Enter on View loads,
// Up and Down move through the rows, Enter or a click on a row opens that account's
// statement for the loaded period, Esc closes the page.

#include <array>

#include "reports/report_page.h"
#include "reports/trialbalance/trial_balance_state.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace orvanta {

class ReportTableModel;

class TrialBalanceScreen final : public ReportPage {
    Q_OBJECT
  public:
    TrialBalanceScreen(ReportSources sources, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    TrialBalanceScreenState& state() { return state_; }
    QTableView* table() const { return table_; }
    // Opens the statement of the row (from 0, in result order) for the loaded period.
    void openRow(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;

  private:
    void redraw();
    void fillTable();

    QString companyId_;
    TrialBalanceScreenState state_;
    QLabel* hint_;
    ReportDateBar* dates_;
    std::array<QRadioButton*, 5> presets_{};
    std::array<QLabel*, 5> subtitles_{};
    ReportTableModel* model_;
    QTableView* table_;
};

}  // namespace orvanta
