#pragma once
// The bank challan of a TDS payment: BSR code (7 digits), challan serial (5 digits) and date.
// "Save" checks the two numbers and stays open with the message of the first that fails;
// "Later" and Escape close without anything. A click beside it does not close it.
#include <QtCore/QDate>
#include <QtCore/QVariantMap>
#include <QtWidgets/QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

#include "vouchers/bank/payment_tds.h"

class QDateEdit;
class QLabel;
class QLineEdit;

namespace orvanta {

class TdsChallanDialog final : public QDialog {
    Q_OBJECT
  public:
    // Starts from the stored challan row (none: empty fields) and, without a stored date that
    // reads as one, the voucher date. `today` bounds the date picker.
    TdsChallanDialog(const std::optional<QVariantMap>& existing, const QDate& voucherDate,
                     const QDate& today, QWidget* parent);

    // What was entered; meaningful once the dialog was accepted.
    ChallanEntry entry() const;
    // Runs the checks; on success accepts, else shows the message and stays open.
    void save();

    // Shows the dialog (non-blocking, window-modal) and gives the details saved, or nothing
    // for "Later", Escape or a parent that went away.
    static QCoro::Task<std::optional<ChallanEntry>> ask(QWidget* parent,
                                                        std::optional<QVariantMap> existing,
                                                        QDate voucherDate, QDate today);

  private:
    QLineEdit* bsr_;
    QLineEdit* no_;
    QDateEdit* date_;
    QLabel* error_;
};

}  // namespace orvanta
