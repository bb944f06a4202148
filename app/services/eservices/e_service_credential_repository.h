#pragma once
// The portal logins a company keeps in the secure credential store, one entry per e-service
// kind under "eservice_<company id>_<stored name of the kind>".
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include "models/e_service_type.h"

namespace orvanta {

class EServiceCredentialRepository {
  public:
    // "eservice_" + identifier + "_" + the kind's stored name.
    static QString _buildStorageKey(const QString& companyId, EServiceType type);
    // Deletes the company's entries of all six kinds, in their fixed order (a missing entry is
    // no error). True when all six went; the first failing deletion stops the rest and gives
    // false. Never fails; both outcomes write a debug line.
    static QCoro::Task<bool> clearAllForCompany(QString companyId);
};

}  // namespace orvanta
