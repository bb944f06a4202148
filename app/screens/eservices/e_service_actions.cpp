#include "screens/eservices/e_service_actions.h"

#include <QtCore/QPointer>

#include "screens/eservices/e_services_screen.h"
#include "screens/shell/navigator_stack.h"

namespace orvanta {

namespace {
QCoro::Task<> showScreen(QWidget* context, QString companyId) {
    NavigatorStack* nav = qobject_cast<NavigatorStack*>(context);
    if (!nav) nav = NavigatorStack::of(context);
    if (!nav) co_return;
    co_await nav->pushAndWait(new EServicesScreen(std::move(companyId)));
}
}  // namespace

QCoro::Task<> openEService(QWidget* context, QString companyId, EServiceType) {
    co_await showScreen(context, std::move(companyId));
}

QCoro::Task<> editEServiceLogin(QWidget* context, QString companyId, EServiceType) {
    co_await showScreen(context, std::move(companyId));
}

}  // namespace orvanta
