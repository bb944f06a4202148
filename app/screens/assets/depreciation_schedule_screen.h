#pragma once
// The depreciation schedule of the current financial year: the not-calculated view with
// "Calculate Now", or the summary line with Recalculate, the table (heading row, a row per
// asset, the total row), the income-tax block lines and the output bar. Esc leaves the page.
#include "reports/report_page.h"
#include "screens/assets/depreciation_schedule_state.h"

class QLabel;
class QPushButton;
class QTableView;

namespace orvanta {

class ReportTableModel;

class DepreciationScheduleScreen final : public ReportPage {
    Q_OBJECT
  public:
    // `sources` are handed to its state.
    DepreciationScheduleScreen(ReportSources sources, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    DepreciationScheduleState& state() { return state_; }
    QTableView* table() const { return table_; }
    QPushButton* calculateButton() const { return calculate_; }
    QPushButton* recalculateButton() const { return recalculate_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override { redraw(); }
    QWidget* firstFocus() const override;

  private:
    void redraw();
    void fillTable();

    QString companyId_;
    DepreciationScheduleState state_;
    QWidget* empty_;
    QLabel* emptyText_;
    QPushButton* calculate_;
    QWidget* filled_;
    QLabel* summary_;
    QPushButton* recalculate_;
    ReportTableModel* model_;
    QTableView* table_;
    QLabel* blocks_;
    int shownNotice_ = 0;
};

}  // namespace orvanta
