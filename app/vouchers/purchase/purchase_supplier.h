#pragma once
// The purchase bill's supplier: the supplier's own bill number and the ledger chosen as the
// supplier, as the form shows it.
#include <QtCore/QString>

namespace orvanta {

class PurchaseSupplierPart {
  public:
    QString _supplierBillNoController;
    QString _partyNameController;
    QString _partyGstinController;
    QString _partyAccountCode;  // empty until a supplier is chosen from the list
    QString _partyAddress;
    QString _partyPhone;
    QString _partyEmail;
    QString _partyLedgerState;  // `state` of the chosen supplier's ledger
};

}  // namespace orvanta
