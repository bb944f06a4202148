#pragma once
// The bank reconciliation screen: the bank ledger, the Starting and Ending Dates, View, the
// summary panel whose uncleared lines open their drill-down (a click, or Enter on the focused
// line), the output bar, and, while an AI provider has a key, the statement match in the title
// bar. It draws its state (BankReconciliationState) and turns keys and clicks into its calls.

#include <array>

#include "reports/bankrec/bank_reconciliation_state.h"
#include "reports/report_page.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvanta {

class BankReconciliationScreen final : public ReportPage {
    Q_OBJECT
  public:
    BankReconciliationScreen(ReportSources sources, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    BankReconciliationState& state() { return state_; }
    // The summary panel's line buttons, in the panel's order (hidden when absent).
    const std::array<QPushButton*, 6>& lineButtons() const { return lines_; }
    QToolButton* uploadButton() const { return upload_; }

    // Opens the drill-down of a summary line; the summary is computed again when it closes.
    QCoro::Task<> openDrillDown(DrillFilter filter);
    // Opens the statement match; the summary is computed again when it closes.
    QCoro::Task<> openAiMatch();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void retranslate() override;
    QWidget* firstFocus() const override;

  private:
    void redraw();

    QString companyId_;
    BankReconciliationState state_;
    QToolButton* upload_;
    QLabel* bankLabel_;
    QComboBox* bank_;
    QLabel* noBank_;
    ReportDateBar* dates_;
    QPushButton* view_;
    QWidget* panel_;
    std::array<QPushButton*, 6> lines_{};
    std::array<QLabel*, 6> lineLabels_{};
    std::array<QLabel*, 6> lineAmounts_{};
    std::array<std::optional<DrillFilter>, 6> lineDrills_{};
    bool started_ = false;
    int lineRefocus_ = -1;
};

}  // namespace orvanta
