#pragma once
// The keyboard debit/credit table of the payment, receipt, contra and journal screens: side,
// account, amount (under Debit or Credit) and narration per row, a total row that shows the
// difference while the sides disagree, suggestions under the account cell and an optional side
// panel built by the host. The rules live in DesktopDcGridState. With the focus inside the
// grid, its keys (F3, Alt+F1/Ctrl+F1, Alt+M/Ctrl+M, F7, Alt+R, F9) win over the page's
// shortcuts (EntryGrid). Nothing is bound in view mode.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "vouchers/common/grids/desktop_dc_grid_state.h"
#include "vouchers/common/grids/entry_grid.h"

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class DesktopDcGrid final : public EntryGrid {
    Q_OBJECT
  public:
    struct Options {
        DesktopDcGridState::AccountsFor accountsFor;
        QString firstSide = QStringLiteral("D");
        int rowCount = 10;
        std::vector<DcLine> initialLines;
        DesktopDcGridState::Report onChanged;
        bool readOnly = false;
        QPointer<QWidget> nextFocus;
        // Creates an account named from the text; gives the saved name, or nothing. The host's
        // lists are fresh when the task ends.
        std::function<QCoro::Task<std::optional<QString>>(QString)> onAddAccount;
        // Lets the user modify the account with the code; its result is not used.
        std::function<QCoro::Task<>(QString)> onModifyAccount;
        // Enter confirmed a row's amount; the grid waits for it before the narration cell.
        std::function<QCoro::Task<>(DcLine)> onAmountDone;
        // The side panel's content for the active row (nothing: a row without an account).
        std::function<QWidget*(const std::optional<DcLine>&, QWidget* parent)> infoBuilder;
    };

    explicit DesktopDcGrid(Options options, QWidget* parent = nullptr);
    ~DesktopDcGrid() override;

    const DesktopDcGridState& state() const { return state_; }

    // Refills the rows without reporting (after a paste or a reset).
    void replaceLines(const std::vector<DcLine>& lines);
    // Adds a new account for the active row, as F3 does (for the host's own add-party key).
    void addAccountForActiveRow();
    // Puts the focus in the first row's side cell.
    void focusFirst();
    // Builds the side panel afresh, for a change the host made outside the grid.
    void refreshInfo();
    // Puts the focus in the amount cell whose note refuses it (DesktopDcGridState::
    // refusedAmountRow); nothing when none is refused.
    void focusRefusedAmount();

    // The cell of a row; figureNote() stands beside an amount the limit refuses, or shows the
    // message of a change the screen failed on.
    QLineEdit* cell(int row, DesktopDcGridState::Cell cell) const;
    QLabel* debitTotal() const { return debitTotal_; }
    QLabel* creditTotal() const { return creditTotal_; }
    QLabel* differenceLabel() const { return difference_; }

  private:
    struct RowWidgets;
    using Cell = DesktopDcGridState::Cell;

    void buildRow(int row, QGridLayout* grid, int line);
    void refresh();
    void syncRow(int row);
    void refreshSuggestions(int row);
    void refreshSide();
    void focusCell(int row, Cell cell) { focusCellAt(row, static_cast<int>(cell)); }

    int rowInUse() const override { return state_.activeRowClamped(); }
    void cellFocused(int row, int cell) override;
    void addNew(int row) override { addNewAccount(row); }
    void modify(int row) override { modifyAccount(row); }
    bool deleteRowAt(int row) override;
    bool repeatInto(int row, int cell) override;
    void picked(int row) override;
    bool pickSuggestion(int row, int index) override;
    bool enterIn(int row, int cell) override;
    bool serveKey(int row, int cell, QKeyEvent* key) override;
    // Runs a key's or an edit's call to the state; what it raises shows beside the row's
    // amount instead of leaving the callback.
    template <typename Call>
    bool guarded(Call&& call);
    void refreshFigureNote();

    QCoro::Task<> addNewAccount(int row);
    QCoro::Task<> modifyAccount(int row);
    QCoro::Task<> amountDone(int row);

    Options options_;
    DesktopDcGridState state_;
    std::vector<RowWidgets> rows_;
    QGridLayout* grid_ = nullptr;
    QLabel* debitTotal_ = nullptr;
    QLabel* creditTotal_ = nullptr;
    QLabel* difference_ = nullptr;
    QWidget* side_ = nullptr;
    QVBoxLayout* sideBody_ = nullptr;
    QString figureError_;  // the last change's failure, until a change goes through
};

}  // namespace orvanta
