#pragma once
// The cheque of a saved payment: the last details (payee as it must read, the A/c Payee
// crossing), the date and amount that will print, then the print on the format of the
// payment's bank account.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "services/cheques/cheque_format.h"
#include "documents/cheque_pdf.h"

class QWidget;

namespace orvanta {

class PreferenceStore;

class ChequePrintDialogState {
  public:
    // The firm name is read from `prefs`, which must outlive the state.
    ChequePrintDialogState(const PreferenceStore& prefs, QString companyId, QString bankAccountCode,
                           QDate voucherDate, QString payeeName, double amount);

    // Reads the account's format and the firm name.
    void load();
    const std::optional<ChequeFormat>& format() const { return format_; }
    const QString& firmName() const { return firmName_; }

    // "Date: 05-04-2025", "Amount in Figures: 1,17,490.00" and the words, in the language now.
    QString dateLine() const;
    QString amountLine() const;
    QString wordsLine() const;

    QString payee() const { return payee_; }
    void setPayee(const QString& text) { payee_ = text; }
    bool acPayee() const { return acPayee_; }
    void setAcPayee(bool on) { acPayee_ = on; }
    // What the cheque carries: the payee trimmed, the date, the amount, the crossing, the firm.
    ChequePrintData printData() const;

  private:
    const PreferenceStore& prefs_;
    QString companyId_, accountCode_;
    QDate date_;
    QString payee_;
    double amount_;
    bool acPayee_ = true;
    std::optional<ChequeFormat> format_;
    QString firmName_;
};

// The company's name ("<company id>_name" in `prefs`) trimmed, or empty.
QString _firmName(const PreferenceStore& prefs, const QString& companyId);

// Opens the dialog over `context` and returns once it is closed and any printing handed over.
// An account without a format gets the "not set" alert instead. Stops quietly when `context`
// closes meanwhile; a print error shows "Print error: ..." in the context's notice bar while the
// context is open. The firm name is read from `prefs` before the dialog opens. Never raises.
QCoro::Task<> showChequePrintDialog(QWidget* context, const PreferenceStore& prefs,
                                    QString bankAccountCode, QString companyId, QDate voucherDate,
                                    QString payeeName, double amount);

}  // namespace orvanta
