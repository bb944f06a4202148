#pragma once
// The bill-by-bill dialog of a payment or receipt: one line per open item with its tick and
// amount, the total allocated and what goes on account. Every edit goes straight into the
// allocation it is given, so closing it in any way (OK, Escape, a click beside it) keeps them;
// there is no cancel. Space ticks the row whose amount has the focus; Enter in an amount
// redraws, so the totals follow.
#include <QtWidgets/QDialog>

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvanta {

class BillWiseAllocation;

class BillByBillDialog final : public QDialog {
    Q_OBJECT
  public:
    // REQUIRES: `allocation` outlives the dialog. `onEdited` runs after every tick and every
    // Enter, for the screen behind to redraw.
    BillByBillDialog(BillWiseAllocation& allocation, const QString& partyName, QWidget* parent,
                     std::function<void()> onEdited = {});

    // Fills every line and the foot afresh from the allocation.
    void redraw();
    // Shows the dialog over `parent` (non-blocking) and completes when it has closed.
    static QCoro::Task<void> run(BillWiseAllocation& allocation, QString partyName, QWidget* parent,
                                 std::function<void()> onEdited = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Line {
        QCheckBox* tick;
        QLabel* due;
        QLineEdit* amount;
    };
    void build(QVBoxLayout* rows);

    BillWiseAllocation& allocation_;
    std::function<void()> onEdited_;
    std::vector<Line> lines_;
    QLabel* allocated_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace orvanta
