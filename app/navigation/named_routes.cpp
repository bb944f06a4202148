/*
 * Builds pages by name from an installed table and reads the arguments passed to them. The table
 * must be installed before the first buildRoute(), which otherwise returns null. The route_args
 * readers accept a QVariant of any type and fall back to an empty or default result, and voucher()
 * builds the map they read.
 */
#include "navigation/named_routes.h"

#include <QtCore/QDebug>

#include <climits>
#include <cmath>

namespace orvanta {

namespace {
// Only the pointer is kept; the table is neither copied nor owned.
const std::vector<AppRoute>* installedRoutes = nullptr;
}  // namespace

void installRouteTable(const std::vector<AppRoute>* routes) { installedRoutes = routes; }

QWidget* buildRoute(const QString& name, const QVariant& argument) {
    if (!installedRoutes) return nullptr;
    // The first entry with the name wins, so a later duplicate is never reached.
    for (const AppRoute& route : *installedRoutes)
        if (route.name == name) return route.build(argument);
    return nullptr;
}

namespace route_args {

QString companyId(const QVariant& argument) {
    if (argument.typeId() == QMetaType::QString) return argument.toString();
    if (argument.typeId() == QMetaType::QVariantMap) {
        const QVariant id = argument.toMap().value(QStringLiteral("companyId"));
        // Any other value is taken as text, so a number 7 gives "7".
        return id.isNull() ? QString() : id.toString();
    }
    return QString();
}

QString mode(const QVariant& argument) {
    if (argument.typeId() != QMetaType::QVariantMap) return QStringLiteral("add");
    const QVariantMap map = argument.toMap();
    const auto it = map.constFind(QStringLiteral("mode"));
    // The default applies only when the key is absent; a null "mode" gives an empty text.
    return it == map.constEnd() ? QStringLiteral("add") : it->toString();
}

std::optional<int> voucherId(const QVariant& argument) {
    if (argument.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = argument.toMap();
    const auto it = map.constFind(QStringLiteral("voucherId"));
    if (it == map.constEnd() || it->isNull()) return std::nullopt;
    switch (it->typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong: {
            bool ok = false;
            const qlonglong v = it->toLongLong(&ok);
            // An integer outside the int range, such as 3000000000, is refused rather than cut
            // down.
            if (ok && v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = it->toDouble();
            // The range is checked before the cast, which is undefined for a double that does not
            // fit. 12.0 gives 12; 12.5 goes on to the debug output.
            if (std::isfinite(v) && v == std::floor(v) && v >= INT_MIN && v <= INT_MAX)
                return static_cast<int>(v);
            break;
        }
        default:
            break;
    }
    qDebug().noquote() << QStringLiteral("route argument voucherId is not an integer: ") +
                              it->toString();
    return std::nullopt;
}

QVariantMap voucher(const QString& companyId, QRgb accentColor, const QString& mode,
                    std::optional<int> voucherId) {
    QVariantMap map{{QStringLiteral("companyId"), companyId},
                    {QStringLiteral("accentColor"), static_cast<qint64>(accentColor)},
                    {QStringLiteral("mode"), mode}};
    // Without an id the key is left out, which voucherId() reads back as empty.
    if (voucherId) map.insert(QStringLiteral("voucherId"), *voucherId);
    return map;
}

}  // namespace route_args

}  // namespace orvanta
