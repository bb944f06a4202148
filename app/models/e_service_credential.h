#pragma once
// A company's stored login for one e-service portal. A field the portal does not use is the
// empty text.
#include <QtCore/QString>

#include "models/e_service_type.h"
#include "utils/json.h"

namespace orvanta {

class EServiceCredential {
  public:
    EServiceCredential(QString companyId, EServiceType serviceType, QString gstin, QString pan,
                       QString mobile, QString userId, QString password);

    // Each text field from its key (absent or null: empty); the kind whose stored name equals
    // "serviceType", gst when none does. Not an object, or a value of another type than text:
    // DataError naming the key and the type found, never a value.
    static EServiceCredential fromJson(const Json& map);
    // The stored form: the seven keys in a fixed order, each value a text.
    Json toJson() const;

    const QString& companyId() const { return companyId_; }
    EServiceType serviceType() const { return serviceType_; }
    const QString& gstin() const { return gstin_; }
    const QString& pan() const { return pan_; }
    const QString& mobile() const { return mobile_; }
    const QString& userId() const { return userId_; }
    const QString& password() const { return password_; }

    // The same login for another company and kind (the store answers the key it was asked for).
    EServiceCredential withOwner(const QString& companyId, EServiceType type) const;

    bool operator==(const EServiceCredential&) const = default;

  private:
    QString companyId_;
    EServiceType serviceType_;
    QString gstin_;
    QString pan_;
    QString mobile_;
    QString userId_;
    QString password_;
};

}  // namespace orvanta
