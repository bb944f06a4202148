#pragma once
// The ledgers behind one heading of the profit and loss account: the heading's title, the
// "Total: " strip and one entry per own-side line (name, amount, and for a depreciation ledger
// the note that it opens the depreciation schedule). Up and Down move through the entries,
// Enter or a click opens one (the Rounded Off line opens nothing), Esc closes the page.
#include "reports/profitloss/pl_group_drill_down_state.h"
#include "reports/report_page.h"
#include "reports/report_sources.h"

class QLabel;
class QListWidget;

namespace orvanta {

class PlGroupDrillDownScreen final : public ReportPage {
    Q_OBJECT
  public:
    // `sources` are passed on to the ledgers it opens.
    PlGroupDrillDownScreen(ReportSources sources, QString companyId, PLHeading heading,
                           QString fromDate, QString toDate, QWidget* parent = nullptr);

    const PlGroupDrillDownState& state() const { return state_; }
    QListWidget* list() const { return list_; }
    // Opens what the entry (from 0) belongs to.
    void _openItem(int line);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The entries are written again: a depreciation ledger's note is in the language's words.
    void retranslate() override { fill(); }
    QWidget* firstFocus() const override;

  private:
    void fill();

    ReportSources sources_;
    PlGroupDrillDownState state_;
    QLabel* total_;
    QListWidget* list_;
};

}  // namespace orvanta
