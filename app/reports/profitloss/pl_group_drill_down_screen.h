#pragma once
// The ledgers behind one heading of the profit and loss account: the heading's title, the
// "Total: " strip and one entry per own-side line (name, amount, and for a depreciation ledger
// the note that it opens the depreciation schedule). Up and Down move through the entries,
// Enter or a click opens one (the Rounded Off line opens nothing), Esc closes the page.
#include <QtWidgets/QWidget>

#include "reports/profitloss/pl_group_drill_down_state.h"

class QLabel;
class QListWidget;

namespace orvanta {

class AppBar;

class PlGroupDrillDownScreen final : public QWidget {
    Q_OBJECT
  public:
    PlGroupDrillDownScreen(QString companyId, PLHeading heading, QString fromDate, QString toDate,
                           QWidget* parent = nullptr);

    const PlGroupDrillDownState& state() const { return state_; }
    QListWidget* list() const { return list_; }
    // Opens what the entry (from 0) belongs to.
    void _openItem(int line);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void fill();

    PlGroupDrillDownState state_;
    AppBar* bar_;
    QLabel* total_;
    QListWidget* list_;
};

}  // namespace orvanta
