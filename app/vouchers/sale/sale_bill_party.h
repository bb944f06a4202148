#pragma once
// The sale bill's buyer and where the goods go: the party chosen from the ledgers (or only
// typed), its contacts and state, whether the sale is between states, the state codes a saved
// bill keeps, and the shipping address when it is not the billing one.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace orvanta {

class SaleBillParty {
  public:
    QString _partyAccountCode;  // empty until a party is chosen from the list
    QString _partyNameController;
    QString _partyPincodeController;
    QString _partyAddressController;
    QString _partyPhoneController;
    QString _partyEmailController;
    QString _partyCity;
    QString _partyLedgerState;  // `state` of the chosen party's ledger, as written there
    QString _paymentTermsController;
    bool _isInterState = false;
    // View mode: the stored state codes, which alone decide intra- or inter-state there and
    // give the place of supply of a party without GSTIN.
    std::optional<QString> _savedCompanyStateCode;
    std::optional<QString> _savedCustomerStateCode;
    const QString& partyGstin() const { return _partyGstinController; }

    // --- Shipping.
    bool _shippingSameAsBilling = true;
    QString _shippingNameController;
    QString _shippingAddressController;
    QString _shippingStateController;
    QString _shippingGstinController;

    // "12 Mall Rd, Ludhiana, Punjab-141001": address, city and state that are not blank, then
    // "-" and the PIN code when there is one.
    static QString partyAddressLine(const QVariantMap& ledger);

  private:
    // The party GSTIN field's text; set through the state alone, which re-decides the
    // inter-state flag at every change.
    friend class SaleBillScreenState;
    QString _partyGstinController;
};

}  // namespace orvanta
