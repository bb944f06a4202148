#pragma once
// The dialogs of the voucher engine's questions, built in the interface language in force. Each
// is modal and closes only through its buttons or Escape; Escape (reject) is the plain answer.
#include <memory>

#include <QtWidgets/QDialog>

#include "services/vouchers/voucher_dialogs.h"

namespace orvanta {

class VoucherDialogForms {
  public:
    // "FY Mismatch": "Change Date" rejects (plain), "Switch FY" accepts.
    static std::unique_ptr<QDialog> fyMismatch(QWidget* parent, const QString& dateFy,
                                               const QString& activeFy);
    // The closing summary with its group rows; "OK" accepts. The rows scroll when long.
    static std::unique_ptr<QDialog> closingSummary(QWidget* parent, const ClosingSummaryView& view);
    // The e-way bill warning: "No" rejects (plain), "Yes, I've cancelled it" accepts.
    static std::unique_ptr<QDialog> ewayWarning(QWidget* parent);
    // The sale bill's unlock warning, title in red: "Cancel" rejects (plain), the red
    // "Yes, Unlock" accepts.
    static std::unique_ptr<QDialog> unlockInvoiceWarning(QWidget* parent);
};

}  // namespace orvanta
