#pragma once
// The two questions of a payment after its save: what next (Done, Print Cheque, Print, Add New)
// and whether to pay now on the bank's site, with the party's details to copy. Both open
// non-blocking over the screen and are awaited.
#include <QtWidgets/QDialog>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "vouchers/bank/payment_state.h"

namespace orvanta {

class PaymentScreenDialogs {
  public:
    // "Voucher Saved": Done always, Print Cheque and Print when offered, Add New (the default).
    // Each button closes with its choice; Escape and closing give "done".
    static std::unique_ptr<QDialog> nextStep(QWidget* parent, bool offerCheque, bool offerPrint);
    static QCoro::Task<QString> askNextStep(QWidget* parent, bool offerCheque, bool offerPrint);

    // "Do you want to make the payment now?": the details, each with a copy button that hands
    // its value to `copy`; the site's line or the no-link line; "No, Not Now" (Escape) and
    // "Yes, Open Net-banking", enabled and focused only with a site. A click beside it does
    // not close it.
    static std::unique_ptr<QDialog> payNow(QWidget* parent, const PayNowOffer& offer,
                                           std::function<void(const QString&)> copy);
    static QCoro::Task<bool> askPayNow(QWidget* parent, PayNowOffer offer,
                                       std::function<void(const QString&)> copy);
};

}  // namespace orvanta
