#pragma once
// The account master's bank and cheque part: the bank details of a bank, party or job worker,
// the net-banking link of a bank, and the cheques issued or deposited before the books start
// and not cleared by then.
#include <QtCore/QString>

#include <vector>

#include "services/accounts/account_master.h"

namespace orvanta {

class AccountBankPart {
  public:
    std::vector<UnclearedBankItem> _issuedItems;
    std::vector<UnclearedBankItem> _depositedItems;
    QString _bankAccountNoController, _ifscController, _branchAddressController,
        _netBankingUrlController;
    // The link the IFSC filled last: a link the user typed is never replaced.
    QString _autoNetBankingUrl;

    // Fills the net-banking link with the one of the bank of `ifsc` while the link is blank or
    // the one filled before. Returns whether the link changed.
    bool _fillNetBankingFor(const QString& ifsc);
    // Empties the details and the cheques.
    void _clearBankPart();
};

}  // namespace orvanta
