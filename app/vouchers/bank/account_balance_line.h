#pragma once
// The balance line beside a voucher grid for the account of the active line: its balance at the
// end of the voucher date ("Balance: ₹1500.00 Dr" in red, "… Cr" in green), a small progress
// indicator while it is not known or its read failed, nothing for no account. It reads the
// books only when the account or the date changes or reload() asks, never on a repaint.
#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

class QLabel;

namespace orvanta {

class CircularProgressIndicator;

class AccountBalanceLine final : public QWidget {
    Q_OBJECT
  public:
    // `labelKey` "payment_balance_label" or "receipt_balance_label".
    AccountBalanceLine(QString companyId, QString labelKey, QWidget* parent = nullptr);

    // Reads the balance when the account or date differs from the last read.
    void showFor(const QString& accountCode, const QDateTime& voucherDate);
    // Reads again (after the account lists reload).
    void reload();
    // How many reads have run, for the screen's tests.
    int reads() const { return reads_; }

  private:
    void read();

    QString companyId_;
    QString labelKey_;
    QString account_;
    QDateTime date_;
    QLabel* text_;
    CircularProgressIndicator* busy_;
    int reads_ = 0;
};

}  // namespace orvanta
