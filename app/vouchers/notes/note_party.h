#pragma once
// The note's party as the form shows it: a customer of a credit note, a supplier of a debit
// note, chosen from the ledgers that have a bill of the matching kind.
#include <QtCore/QString>

namespace orvanta {

class NoteParty {
  public:
    QString _partyNameController;
    QString _partyGstin;
    QString _partyAccountCode;  // empty: no party chosen
    QString _partyAddress;      // the ledger's street address (the e-way bill's first line)
    QString _partyAddressLine;  // address, city, state and PIN code: what the note prints
    QString _partyState;
    QString _partyPhone;
    QString _partyEmail;
    QString _partyCity;     // debit note
    QString _partyPincode;  // debit note
};

}  // namespace orvanta
