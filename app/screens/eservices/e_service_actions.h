#pragma once
// Opening an e-service of a company and editing its stored login. Until the e-service pages are
// built both open the e-services screen of the company and complete when it is closed.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include "models/e_service_type.h"

class QWidget;

namespace orvanta {

// `context` finds the navigator to push on.
QCoro::Task<> openEService(QWidget* context, QString companyId, EServiceType type);
QCoro::Task<> editEServiceLogin(QWidget* context, QString companyId, EServiceType type);

}  // namespace orvanta
