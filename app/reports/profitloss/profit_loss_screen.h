#pragma once
// The profit and loss screen: the period (two date boxes and four preset chips), the closing
// stock with its lock, View, the trading account and the profit and loss account of the last
// result, and the output bar. It draws its state (ProfitLossScreenState) and turns keys and
// clicks into its calls: Enter on View computes, Enter or a click on a heading line opens its
// drill-down for the result's period, Esc closes the page.

#include <array>
#include <vector>

#include "reports/profitloss/profit_loss_state.h"
#include "reports/report_page.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class ProfitLossScreen final : public ReportPage {
    Q_OBJECT
  public:
    ProfitLossScreen(ReportSources sources, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    ProfitLossScreenState& state() { return state_; }
    QLineEdit* stockField() const { return stock_; }
    // Opens the drill-down of a heading of the shown result.
    void openHeading(PlHeadingKey key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;
    QWidget* firstFocus() const override;

  private:
    void redraw();
    void buildResult();
    // The closing stock's note under its field, from the state.
    void showStockNote();
    QWidget* blockWidget(const PlScreenBlock& block, QWidget* parent);
    QWidget* lineWidget(const PlScreenRow& row, QWidget* parent);

    QString companyId_;
    ProfitLossScreenState state_;
    ReportDateBar* dates_;
    std::array<QPushButton*, 4> chips_{};
    QLabel* stockCaption_;
    QLineEdit* stock_;
    QLabel* lockIcon_;
    QLabel* lockNote_;
    QLabel* stockNote_;  // under the closing stock: a figure too large
    QPushButton* view_;
    QWidget* result_;
    QVBoxLayout* resultColumn_;
    std::vector<QPushButton*> links_;  // the heading lines of the shown result, top to bottom
    int builtSerial_ = 0;
};

}  // namespace orvanta
