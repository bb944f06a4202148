#pragma once
// The company's cheque-printing settings kept in its preferences. For now only the switch that
// decides whether "Print Cheque" is offered after a cheque payment is saved.
#include <QtCore/QString>

namespace orvanta {

class ChequeFormatStore {
  public:
    // "<company id>_payment_cheque_printing"; true when not set.
    static bool isEnabled(const QString& companyId);
    // RAISES DataError when the preference cannot be written.
    static void setEnabled(const QString& companyId, bool enabled);
};

}  // namespace orvanta
