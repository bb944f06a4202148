#pragma once
// The balance sheet screen: the as-on date box, four preset chips, View, the bordered list of
// liabilities above assets with the current year's result, the annexures' blocks, the Diff in
// Books and Total lines, "View full P&L report" and the output bar. It draws its state
// (BalanceSheetScreenState) and turns keys and clicks into its calls: Tab walks the date box,
// the chips, View and the linked lines; Enter picks a date, chooses a chip, views, or opens a
// linked line (the outstanding report of creditors or debtors as on the shown result's date,
// the depreciation schedule); Esc closes the page.

#include <array>
#include <vector>

#include "reports/balancesheet/balance_sheet_state.h"
#include "reports/report_page.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QFrame;

namespace orvanta {

class BalanceSheetScreen final : public ReportPage {
    Q_OBJECT
  public:
    BalanceSheetScreen(ReportSources sources, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    BalanceSheetScreenState& state() { return state_; }
    // The list's frame (hidden without a result).
    QFrame* list() const { return list_; }
    // Opens what a linked line opens; nothing for a line without a link.
    void openLink(BalanceSheetLine::Link link);
    // Opens the profit and loss account on its own period.
    void openProfitLoss();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;

  private:
    void redraw();
    void fillList();

    QString companyId_;
    BalanceSheetScreenState state_;
    ReportDateBar* date_;
    std::array<QPushButton*, 4> chips_{};
    QPushButton* view_;
    QFrame* list_;
    QVBoxLayout* listColumn_;
    QPushButton* fullPl_;
    int shownFailures_ = 0;
    bool wasLoading_ = false;
};

}  // namespace orvanta
