#pragma once
// The bank reconciliation screen: the bank ledger, the Starting and Ending Dates, View, the
// summary panel whose uncleared lines open their drill-down (a click, or Enter on the focused
// line), the output bar, and, while an AI provider has a key, the statement match in the title
// bar. It draws its state (BankReconciliationState) and turns keys and clicks into its calls.
#include <QtWidgets/QWidget>

#include <array>

#include "reports/bankrec/bank_reconciliation_state.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
class ReportOutputBar;

class BankReconciliationScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit BankReconciliationScreen(QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    BankReconciliationState& state() { return state_; }
    QPushButton* viewButton() const { return view_; }
    // The summary panel's line buttons, in the panel's order (hidden when absent).
    const std::array<QPushButton*, 6>& lineButtons() const { return lines_; }
    QToolButton* uploadButton() const { return upload_; }

    // Opens the drill-down of a summary line; the summary is computed again when it closes.
    QCoro::Task<> openDrillDown(DrillFilter filter);
    // Opens the statement match; the summary is computed again when it closes.
    QCoro::Task<> openAiMatch();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();
    void retranslate();
    QCoro::Task<> pick(bool from);

    QString companyId_;
    BankReconciliationState state_;
    AppBar* bar_;
    QToolButton* upload_;
    QLabel* bankLabel_;
    QComboBox* bank_;
    QLabel* noBank_;
    QLabel* fromCaption_;
    QLabel* toCaption_;
    QPushButton* fromBox_;
    QPushButton* toBox_;
    QPushButton* view_;
    CircularProgressIndicator* progress_;
    QWidget* panel_;
    std::array<QPushButton*, 6> lines_{};
    std::array<QLabel*, 6> lineLabels_{};
    std::array<QLabel*, 6> lineAmounts_{};
    std::array<std::optional<DrillFilter>, 6> lineDrills_{};
    ReportOutputBar* output_;
    bool started_ = false;
    bool viewRefocus_ = false;
    int lineRefocus_ = -1;
};

}  // namespace orvanta
