#pragma once
// The rows and rules of the keyboard debit/credit grid of the payment, receipt, contra and
// journal screens, without any widget: side, account, amount and narration texts of each row,
// the picked account, the active row, suggestions, picking with the balancing figure, deleting,
// repeating, filling and the totals. After every change that counts it hands the host the lines
// that have an account and a side.
//
// An account row is a map with at least "account_code" and "name_en"; `accountsFor` gives the
// accounts a row of a side ("D", "C" or empty) may take, in the order they are suggested.
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "services/vouchers/stores/dc_line.h"

namespace orvanta {

class DesktopDcGridState {
  public:
    using AccountRow = QVariantMap;
    using AccountsFor = std::function<std::vector<AccountRow>(const QString& side)>;
    using Report = std::function<void(const std::vector<DcLine>&)>;

    static constexpr int kMaxSuggestions = 12;

    enum class Cell { none, side, account, amount, narration };

    struct Row {
        QString sideText;
        QString accountText;
        QString amountText;
        QString narrationText;
        std::optional<AccountRow> account;  // a row without it never counts

        QString code() const;
        QString name() const;
        // The trimmed decimal text; 0 when it is no number or the amount limit refuses it, so a
        // refused figure never counts (utils/figure_limits.h).
        double amountValue() const;
        // The amount text reads as a number beyond what a voucher holds, or one with more
        // than two decimals (12.345, which would count as 12.35 unseen); the grid says so
        // beside the cell and a save refuses it.
        bool amountRefused() const;
        // What stands beside a refused amount; empty for one that is not refused.
        QString amountNote() const;
        bool isEmpty() const;        // account, amount and narration blank
        DcLine toLine() const;
        void clear() { *this = Row{}; }
    };

    // Below 10 rows exactly `rowCount`; from 10 on, 10 or as many as the initial lines.
    DesktopDcGridState(AccountsFor accountsFor, QString firstSide, int rowCount,
                       const std::vector<DcLine>& initialLines, Report onChanged);

    static int rowsFor(int rowCount, size_t initialLines);
    // Whole amounts without decimals (1500), others with two (1500.50).
    static QString num(double value);
    // The side cell's input rule: upper case, only the last D or C kept; a change that leaves
    // none is refused (the old text comes back), except one that empties the cell.
    static QString formatSide(const QString& oldText, const QString& newText);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const Row& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    int activeRow() const { return activeRow_; }
    int activeRowClamped() const;
    void setActiveRow(int index) { activeRow_ = index; }

    // The first row's default side is the first side, every other row's the other one.
    QString defaultSide(int row) const;
    // The row's side, or its default when blank.
    QString sideOrDefault(int row) const;

    // Up to twelve accounts of the row's side (its default when blank) whose name contains the
    // trimmed text in any case; none for an empty text.
    std::vector<AccountRow> matches(int row, const QString& text) const;
    // What the account cell offers now: nothing while its text is exactly the account's name.
    std::vector<AccountRow> suggestionsFor(int row) const;
    std::optional<AccountRow> findByName(const QString& side, const QString& name) const;
    std::optional<AccountRow> findByCode(const QString& side, const QString& code) const;

    // Cell edits; each reports except where noted. A side change keeps the account only when
    // the new side's list holds its code, else clears it.
    void setSideText(int row, const QString& text);
    // A blank side takes the row's default (the side cell took the focus, or Enter there).
    void fillBlankSide(int row);
    // Drops the account (and reports) when the text no longer equals its name.
    void setAccountText(int row, const QString& text);
    void setAmountText(int row, const QString& text);
    void setNarrationText(int row, const QString& text);

    enum class AccountSubmit { leaveGrid, toAmount, picked, notFound };
    AccountSubmit submitAccount(int row, int highlighted = 0);
    // Takes the account; a blank amount gets the balancing figure when that is above 0.009.
    // Reports.
    void pickAccount(int row, const AccountRow& account);
    // The balancing figure for the row: the other rows' opposite side less their same side.
    double balancingFigure(int row) const;

    enum class AmountSubmit { toAccount, stay, done };
    AmountSubmit submitAmount(int row) const;
    enum class NarrationSubmit { nextRow, leaveGrid };
    // Reports, then says where the focus goes.
    NarrationSubmit submitNarration(int row);

    bool deleteRow(int row);
    bool repeatAbove(int row, Cell focused);

    QString proposedNewName(int row) const;
    // A new account came back as `name`: picked into the row when found and the row has none;
    // false otherwise (the focus goes back to the account cell).
    bool placeAddedAccount(int row, const QString& name);
    // The modified account `code`, looked up afresh for the row's side: the row takes it and
    // reports. False when it is no longer offered (the row keeps what it had).
    bool applyModifiedAccount(int row, const QString& code);

    // Refills every row from the lines, reporting nothing; an unchanged text stays as it is.
    void replaceLines(const std::vector<DcLine>& lines);

    double debitTotal() const;
    double creditTotal() const;
    // The sides agree to within 9 milli-rupees.
    bool isBalanced() const;
    QString debitTotalText() const;
    QString creditTotalText() const;
    // The absolute difference with two decimals; empty when balanced.
    QString differenceAmountText() const;

    std::vector<DcLine> lines() const;
    // The first row whose amount is refused (Row::amountRefused), the active one first; -1
    // when none.
    int refusedAmountRow() const;
    void notify();

  private:
    Row& at(int row) { return rows_.at(static_cast<size_t>(row)); }
    bool valid(int row) const { return row >= 0 && row < rowCount(); }
    void fill(const std::vector<DcLine>& lines);

    AccountsFor accountsFor_;
    QString firstSide_;
    Report onChanged_;
    std::vector<Row> rows_;
    int activeRow_ = 0;
};

}  // namespace orvanta
