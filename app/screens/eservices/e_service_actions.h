#pragma once
// Opening an e-service of a company and editing its stored login, the same from the shell's
// e-services menu and from the cards of the e-services screen. An empty company identifier
// stands for "default".
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <functional>

#include "models/e_service_credential.h"
#include "models/e_service_type.h"
#include "screens/eservices/e_services_state.h"

class QWidget;

namespace orvanta {

// The portal screen (or the computation) goes on the navigator `context` names or lies in; a
// portal is pushed without waiting, the login form is awaited.
QCoro::Task<> openEService(QWidget* context, QString companyId, EServiceType type);
QCoro::Task<> editEServiceLogin(QWidget* context, QString companyId, EServiceType type);

// The same over a given store.
QCoro::Task<> openEServiceWith(QWidget* context, QString companyId, EServiceType type,
                               EServiceLoginStore store);
QCoro::Task<> editEServiceLoginWith(QWidget* context, QString companyId, EServiceType type,
                                    EServiceLoginStore store);

// Makes the portal page of a stored login (the embedded browser). Replaceable for tests.
using EServicePortalFactory = std::function<QWidget*(const EServiceCredential& credential)>;
void setEServicePortalFactory(EServicePortalFactory factory);
QWidget* makeEServicePortal(const EServiceCredential& credential);

}  // namespace orvanta
