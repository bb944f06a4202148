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
#include "vouchers/common/item_bill_sources.h"

class QWidget;

namespace orvanta {

// The books and preferences the e-services of the shell's menu open with (the computation's
// figures and the company's profile); the program installs its own at start-up. `sources` must
// outlive every e-service opened.
void setEServiceSources(const ItemBillSources* sources);

// The portal screen (or the computation) goes on the navigator `context` names or lies in; a
// portal is pushed without waiting, the login form is awaited. Over the installed sources and
// the credential repository; nothing opens (and a debug line says so) until sources are
// installed.
QCoro::Task<> openEService(QWidget* context, QString companyId, EServiceType type);
QCoro::Task<> editEServiceLogin(QWidget* context, QString companyId, EServiceType type);

// The same over given sources and a given store.
QCoro::Task<> openEServiceWith(QWidget* context, ItemBillSources sources, QString companyId,
                               EServiceType type, EServiceLoginStore store);
QCoro::Task<> editEServiceLoginWith(QWidget* context, ItemBillSources sources, QString companyId,
                                    EServiceType type, EServiceLoginStore store);

// Makes the portal page of a stored login (the embedded browser). Replaceable for tests.
using EServicePortalFactory = std::function<QWidget*(const EServiceCredential& credential)>;
void setEServicePortalFactory(EServicePortalFactory factory);
QWidget* makeEServicePortal(const EServiceCredential& credential);

}  // namespace orvanta
