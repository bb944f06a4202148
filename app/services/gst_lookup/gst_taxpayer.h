#pragma once
// A taxpayer as the GST portal's public search answers for one GSTIN, and the portal's error
// answer. Every field is text, empty when the answer lacks it.
#include <QtCore/QString>

#include <optional>

#include "utils/json.h"

namespace orvanta {

class GstTaxpayer {
  public:
    QString gstin;  // upper-cased, 15 characters
    QString legalName;
    QString tradeName;
    QString status;
    QString taxpayerType;
    QString constitution;
    QString registeredOn;  // as the portal writes it
    QString cancelledOn;
    QString address;      // every part of the principal address, joined with ", "
    QString addressLine;  // the parts left once PIN, state, district and town are taken out
    QString town;
    QString district;
    QString state;
    QString pincode;  // six digits, or empty

    // The taxpayer of a portal answer object; nullopt unless its "gstin" has 15 characters
    // (an answer that is no object gives nullopt too).
    static std::optional<GstTaxpayer> fromPortalJson(const Json& answer);
    // The portal's error: "<errorCode> <message>", the code alone without a message; nullopt
    // when the answer carries no error code.
    static std::optional<QString> errorOf(const Json& answer);

    // The status, trimmed, is "active" in any letter case.
    bool isActive() const;
    // The trade name when it is not blank, else the legal name (trimmed).
    QString displayName() const;
    // Town and district as one place: one of them when the other is empty or both name the
    // same place, else "<town>, <district>".
    QString city() const;

    // A value of the answer as text: missing or null -> empty, text trimmed, any other value
    // its JSON text.
    static QString _s(const Json& object, const char* key);
    // The text lower-cased with everything but a-z and 0-9 removed.
    static QString _key(const QString& text);
};

}  // namespace orvanta
