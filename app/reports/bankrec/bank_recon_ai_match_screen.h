#pragma once
// The AI statement match: "Choose File" reads a bank statement (photo or PDF) through the AI
// providers, the lines show with their matches and ticks (Space toggles the current line's
// tick), and "Confirm & Save" clears the ticked matches and closes the page. An error shows
// with "Try Again". Leaving by the back arrow or Esc writes nothing.
#include "reports/bankrec/bank_recon_ai_match_state.h"
#include "reports/report_page.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace orvanta {

class CircularProgressIndicator;

class BankReconAiMatchScreen final : public ReportPage {
    Q_OBJECT
  public:
    // toIso: the reconciliation's Ending Date, yyyy-mm-dd.
    BankReconAiMatchScreen(QString companyId, QString bankCode, QString toIso,
                           QWidget* parent = nullptr);

    BankReconAiMatchState& state() { return state_; }
    QStackedWidget* pages() const { return pages_; }
    QListWidget* list() const { return list_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    QPushButton* confirmButton() const { return confirm_; }
    QLabel* errorText() const { return error_; }
    QLabel* summary() const { return summary_; }

    QCoro::Task<> confirm();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;

  private:
    void redraw();
    void fillList();

    BankReconAiMatchState state_;
    QStackedWidget* pages_;
    QLabel* pickText_;
    QPushButton* choose_;
    CircularProgressIndicator* progress_;
    QLabel* reading_;
    QLabel* error_;
    QPushButton* tryAgain_;
    QLabel* summary_;
    QListWidget* list_;
    QPushButton* confirm_;
};

}  // namespace orvanta
