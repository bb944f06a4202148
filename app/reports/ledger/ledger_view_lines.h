#pragma once
// The ledger statement's lines as one list for its view (LedgerViewScreen): each line's texts
// are made when the view asks for them, that is for the lines on screen only.
#include <QtCore/QAbstractListModel>

namespace orvanta {

class LedgerViewState;

class LedgerViewLines final : public QAbstractListModel {
  public:
    // Roles beside Qt::DisplayRole (all the line's texts joined by " | ").
    enum Role {
        dateRole = Qt::UserRole + 1,  // dd-mm-yyyy
        typeRole,                     // the type label
        labelRole,                    // the label opposite
        amountsRole,                  // "Dr 10,000.00", "Cr 4,500.00", both or none
        balanceRole,                  // "15,000.00 Dr" or "Hidden"
    };

    LedgerViewLines(const LedgerViewState& state, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The lines of the state read afresh (the view's rows made again).
    void reload();

    // An amount as the line shows it: "Dr 10,000.00", "Cr 4,500.00", both joined, or empty
    // when both are 0 at the paisa.
    static QString amountsText(double debit, double credit);

  private:
    const LedgerViewState& state_;
};

}  // namespace orvanta
