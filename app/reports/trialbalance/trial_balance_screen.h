#pragma once
// The trial balance screen: the period (two date boxes and five presets), View, the table of
// balances with its Diff in Books and Total lines, and the output bar. It draws its state
// (TrialBalanceScreenState) and turns keys and clicks into its calls: Enter on View loads,
// Up and Down move through the rows, Enter or a click on a row opens that account's
// statement for the loaded period, Esc closes the page.
#include <QtWidgets/QWidget>

#include <array>

#include "reports/trialbalance/trial_balance_state.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
class ReportOutputBar;

class TrialBalanceScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit TrialBalanceScreen(QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    TrialBalanceScreenState& state() { return state_; }
    QPushButton* viewButton() const { return view_; }
    QTableWidget* table() const { return table_; }
    // Opens the statement of the row (from 0, in result order) for the loaded period.
    void openRow(int row);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();
    void retranslate();
    void fillTable();
    QCoro::Task<> pick(bool from);

    QString companyId_;
    TrialBalanceScreenState state_;
    AppBar* bar_;
    QLabel* hint_;
    QPushButton* fromBox_;
    QPushButton* toBox_;
    std::array<QRadioButton*, 5> presets_{};
    std::array<QLabel*, 5> subtitles_{};
    QPushButton* view_;
    CircularProgressIndicator* progress_;
    QTableWidget* table_;
    ReportOutputBar* output_;
    QString lastNotice_;
    // View had the focus when a load disabled it: the page holds the focus meanwhile (a
    // disabled button's focus would pass out of the page) and gives it back once loaded.
    bool viewRefocus_ = false;
};

}  // namespace orvanta
