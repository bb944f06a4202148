#pragma once
// The two dialogs of the register of uncleared bank entries: the clearing date of an entry
// (with "Clear Full Voucher (Y/N)" when it has sibling lines) and the register's period. Enter
// walks their fields and submits from the last one; a date that does not read keeps the dialog
// open with "Enter a valid date (dd-mm-yyyy)".
#include <QtWidgets/QDialog>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta {

class BankReconClearingDialog final : public QDialog {
    Q_OBJECT
  public:
    struct Result {
        QString clrIso;  // yyyy-mm-dd
        bool full = false;
    };

    // `caption`: the entry's label and amount; `dateText` dd-mm-yyyy.
    BankReconClearingDialog(const QString& caption, const QString& dateText, bool withFullVoucher,
                            QWidget* parent);
    // The dialog over `parent`; none when cancelled or closed.
    static QCoro::Task<std::optional<Result>> ask(QWidget* parent, QString caption,
                                                  QString dateText, bool withFullVoucher);

    QLineEdit* dateField() const { return date_; }
    QLineEdit* fullField() const { return full_; }
    QLabel* errorLabel() const { return error_; }
    std::optional<Result> result() const { return result_; }
    void submit();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* date_;
    QLineEdit* full_ = nullptr;
    QLabel* error_;
    std::optional<Result> result_;
};

class BankReconPeriodDialog final : public QDialog {
    Q_OBJECT
  public:
    // Both dd-mm-yyyy.
    BankReconPeriodDialog(const QString& fromText, const QString& toText, QWidget* parent);
    // The period typed, both yyyy-mm-dd; none when cancelled or closed.
    static QCoro::Task<std::optional<std::pair<QString, QString>>> ask(QWidget* parent,
                                                                       QString fromText,
                                                                       QString toText);

    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }
    QLabel* errorLabel() const { return error_; }
    std::optional<std::pair<QString, QString>> result() const { return result_; }
    void submit();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* error_;
    std::optional<std::pair<QString, QString>> result_;
};

}  // namespace orvanta
