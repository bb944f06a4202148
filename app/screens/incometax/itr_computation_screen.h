/*
 * Declares the window and what it owns: the state is a value member that lives exactly as long as
 * the screen, while the widgets are plain pointers that start out null. The dialogs and the report
 * are coroutines returning QCoro tasks, and the screen has a vector to hold such tasks beyond the
 * call that started them. The accessors hand out the live state and widgets, not copies, so
 * whatever a caller does through them happens to the screen itself.
 */
#pragma once
// The owner's income tax of one financial year under both regimes: two regime cards that show
// the tax of the gross salary as it is typed, the fields of the chosen regime, the final tax and
// the computation report. Everything typed lives in ItrComputationState and is gone on close.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "screens/incometax/itr_computation_state.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class AppBar;
class StatementEntryForm;

class ItrComputationScreen final : public QWidget {
    Q_OBJECT
  public:
    ItrComputationScreen(QString companyName, QString pan, QString financialYear, QString companyId,
                         ItrAmountLoader loadNetProfit, ItrAmountLoader loadSalesTotal,
                         ItrAmountLoader loadPurchaseTotal, ItrAmountLoader loadTdsReceivable,
                         ItrAmountLoader loadAdvanceTax, ItrServices services,
                         QWidget* parent = nullptr);
    ~ItrComputationScreen() override;

    // A reference, not a snapshot: setText() or setFlag() called through it recomputes where
    // needed and fires the state's onChanged.
    ItrComputationState& state() { return state_; }
    QPushButton* regimeCard(TaxRegime regime) const;
    QLineEdit* field(ItrComputationState::Field f) const;
    QCheckBox* checkBox(ItrComputationState::Flag f) const;
    QPushButton* reportButton() const { return report_; }
    QLabel* hintLabel() const { return hint_; }
    QLabel* finalCard() const { return final_; }
    QLabel* itrFormLabel() const { return itrForm_; }

    QCoro::Task<> _generateComputationPdf();
    // The entry dialogs of Form 16, AIS/TIS and the 26AS totals; a dialog not saved changes
    // nothing.
    QCoro::Task<> _showManualTisEntryDialog();
    QCoro::Task<> _showManualForm16Dialog();
    QCoro::Task<> _showManualTdsAdvanceTaxDialog();
    // True gives the left card of the comparison, false the TIS card.
    QPushButton* sourceCard(bool left) const { return left ? sourceLeft_ : sourceTis_; }
    QLabel* compareTable() const { return compareTable_; }
    QLabel* compareWarning() const { return compareWarning_; }
    QPushButton* fixAisButton() const { return fixAis_; }
    QPushButton* continueButton() const { return continue_; }
    QLabel* warningsBox() const { return warnings_; }
    QLabel* messagesBox() const { return messages_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void retranslate();
    void refresh();
    void showNotice();
    void refreshStatements();

    // Declared ahead of running_, and members are destroyed in reverse order, so the held tasks go
    // while the state still exists. Keep this order.
    ItrComputationState state_;
    AppBar* bar_ = nullptr;
    QLabel* company_ = nullptr;
    QLabel* panLine_ = nullptr;
    QLabel* netProfit_ = nullptr;
    QLabel* itrForm_ = nullptr;
    // One card for each of the two regimes; the braces make both null until they are set.
    std::array<QPushButton*, 2> cards_{};
    QLabel* yearNote_ = nullptr;
    QLabel* matchCaption_ = nullptr;
    QPushButton* sourceLeft_ = nullptr;
    QPushButton* sourceTis_ = nullptr;
    QFrame* compare_ = nullptr;
    QLabel* compareTable_ = nullptr;
    QLabel* compareWarning_ = nullptr;
    QPushButton* fixAis_ = nullptr;
    QPushButton* continue_ = nullptr;
    QLabel* warnings_ = nullptr;
    QLabel* messages_ = nullptr;
    std::vector<QCoro::Task<>> running_;
    void keep(QCoro::Task<> task);
    // The form is passed by value, so the coroutine's frame owns the dialog through every wait and
    // frees it at the end.
    QCoro::Task<> runEntry(std::unique_ptr<StatementEntryForm> form);
    QLabel* hint_ = nullptr;
    QWidget* fields_ = nullptr;
    QLabel* incomeHeading_ = nullptr;
    QWidget* oldBox_ = nullptr;
    QLabel* oldCaption_ = nullptr;
    QLabel* hraHeading_ = nullptr;
    QLabel* d80Heading_ = nullptr;
    QLabel* newInfo_ = nullptr;
    QLabel* presumptiveNote_ = nullptr;
    QLabel* ageCaption_ = nullptr;
    QComboBox* age_ = nullptr;
    QLabel* final_ = nullptr;
    QPushButton* report_ = nullptr;
    // Indexed by the Field value, like editLabels_; an entry with no widget set stays null.
    std::array<QLineEdit*, ItrComputationState::kFieldCount> edits_{};
    std::array<QLabel*, ItrComputationState::kFieldCount> editLabels_{};
    // Flag::count stands last as a sentinel, so its value is the number of boxes.
    std::array<QCheckBox*, static_cast<int>(ItrComputationState::Flag::count)> boxes_{};
};

}  // namespace orvanta
