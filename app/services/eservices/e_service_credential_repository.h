#pragma once
// The portal logins a company keeps in the secure credential store, one entry per e-service
// kind under "eservice_<company id>_<stored name of the kind>". A failure of the store itself
// while reading or writing raises DataError naming only the store's error code.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "models/e_service_credential.h"
#include "models/e_service_type.h"

namespace orvanta {

class EServiceCredentialRepository {
  public:
    // "eservice_" + identifier + "_" + the kind's stored name.
    static QString _buildStorageKey(const QString& companyId, EServiceType type);
    // The stored login, or none (nothing stored, or a value that does not decode: a debug line
    // names the key and the kind of fault, never the text). It answers the company and kind it
    // was asked for, whatever the stored value says.
    static QCoro::Task<std::optional<EServiceCredential>> get(QString companyId,
                                                              EServiceType type);
    // True when the store holds any value under the key, readable or not.
    static QCoro::Task<bool> exists(QString companyId, EServiceType type);
    // Writes the stored form under the credential's own company and kind, replacing what was
    // there.
    static QCoro::Task<void> save(EServiceCredential credential);
    // Tries to delete the company's entries of all six kinds, in their fixed order (a missing
    // entry is no error), each failure with its own debug line. True only when all six went.
    // Never raises.
    static QCoro::Task<bool> clearAllForCompany(QString companyId);
};

}  // namespace orvanta
