#pragma once
// Pages by name: the route table the program puts together at start-up (entry/app_routes.h) is
// installed here, below every screen, so that the navigators, the shell and the voucher keys
// open pages by name without knowing the screens. A route's argument takes one of three forms:
// text (the company identifier itself); a map with the company identifier under "companyId"
// (voucher routes also read "mode" and "voucherId", other keys such as "accentColor" are
// ignored); anything else, which gives an empty company identifier.
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QRgb>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvanta {

struct AppRoute {
    QString name;
    std::function<QWidget*(const QVariant& argument)> build;
};

// The table pages are built from; `routes` outlives every navigator (a static table). Until one
// is installed no name builds a page.
void installRouteTable(const std::vector<AppRoute>* routes);
// The page of route `name` built with `argument`; null for a name outside the table.
QWidget* buildRoute(const QString& name, const QVariant& argument);

namespace route_args {
// The company identifier of an argument (see above).
QString companyId(const QVariant& argument);
// A voucher route's mode: the map's "mode" as text, "add" without one.
QString mode(const QVariant& argument);
// A voucher route's "voucherId" when it is an integer (12.0 counts); a value that is not is
// taken as absent and written to the debug output.
std::optional<int> voucherId(const QVariant& argument);
// The map that opens a voucher screen: {"companyId", "accentColor", "mode"} and, with an id,
// "voucherId".
QVariantMap voucher(const QString& companyId, QRgb accentColor, const QString& mode,
                    std::optional<int> voucherId = std::nullopt);
}  // namespace route_args

}  // namespace orvanta
