#pragma once
// The TDS report screen: a ledger tab (one TDS account and a period: open its statement or save
// it as CSV) and a quarterly tab (one card per TDS account of the chosen quarter of the active
// year, saved as the quarterly CSV). All values and rules live in TdsReportScreenState.
// Keys: Ctrl+Tab and Ctrl+Shift+Tab switch tabs; Space on a quarter chip loads it; Enter runs
// the focused button; Esc closes the screen.
#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotask.h>

#include <vector>

#include "reports/report_page.h"
#include "reports/tds/tds_report_state.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace orvanta {

class CircularProgressIndicator;

class TdsReportScreen final : public ReportPage {
    Q_OBJECT
  public:
    TdsReportScreen(ReportSources sources, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return state_.companyId(); }
    TdsReportScreenState& state() { return state_; }
    QTabWidget* tabs() const { return tabs_; }
    QComboBox* accountBox() const { return account_; }
    QPushButton* fromBox() const { return fromBox_; }
    QPushButton* toBox() const { return toBox_; }
    QPushButton* viewLedgerButton() const { return viewLedger_; }
    QPushButton* ledgerExportButton() const { return ledgerExport_; }
    QPushButton* quarterExportButton() const { return quarterExport_; }
    QPushButton* chip(int quarter) const { return chips_[size_t(quarter - 1)]; }
    QLabel* emptyLine() const { return empty_; }
    // The shown section cards, in order.
    const std::vector<QWidget*>& cards() const { return cards_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;
    // The account box, when the page is opened in a navigator.
    QWidget* firstFocus() const override;

  private:
    void refresh();
    void rebuildCards();
    QCoro::Task<> pickDate(bool from);
    void openLedger();
    void keep(QCoro::Task<> task);

    TdsReportScreenState state_;
    std::vector<QCoro::Task<>> running_;
    CircularProgressIndicator* openingRing_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* accountLabel_ = nullptr;
    QComboBox* account_ = nullptr;
    QPushButton* fromBox_ = nullptr;
    QPushButton* toBox_ = nullptr;
    QPushButton* viewLedger_ = nullptr;
    QPushButton* ledgerExport_ = nullptr;
    QLabel* yearHeading_ = nullptr;
    std::vector<QPushButton*> chips_;
    QButtonGroup* chipGroup_ = nullptr;
    QPushButton* quarterExport_ = nullptr;
    CircularProgressIndicator* quarterRing_ = nullptr;
    QLabel* empty_ = nullptr;
    QVBoxLayout* cardsBox_ = nullptr;
    std::vector<QWidget*> cards_;
    int shownAccounts_ = -1;
    QPointer<QPushButton> exportFocus_;
};

}  // namespace orvanta
