#pragma once
// The account master's tax ids: the GSTIN with the state its first two digits name, the PAN,
// each checked for its form as typed, and the GSTIN a verification found active.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class AccountTaxIds {
  public:
    const QString& gstin() const { return _gstinController; }
    const QString& pan() const { return _panController; }
    QString _detectedState;
    bool _gstinValid = false;
    QString _verifiedGstin;
    bool _panValid = false;

    // Whether the GSTIN is of a valid form and the one a verification found active.
    bool _gstTick() const;
    // The GST state-code table.
    static std::optional<QString> stateForCode(const QString& code);

  protected:
    // The state the GSTIN names, to fill the state field with; nothing when it names none
    // (the detected state then says so, or is empty below two characters).
    std::optional<QString> _handleGstStateDetection();
    // Checks the GSTIN's form; a valid one gives the PAN. Then checks the PAN.
    void _validatePartyGstFormat();
    // Checks the PAN's form while the GSTIN gives none.
    void _validatePanFormat();

    QString _gstinController;
    QString _panController;
};

}  // namespace orvanta
