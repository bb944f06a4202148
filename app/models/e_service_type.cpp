/*
 * Maps each e-service kind to two fixed texts: the name under which logins are stored and the
 * string-table key of its title.
 */
#include "e_service_type.h"

namespace orvanta {

// Stored logins carry these names. If one changed, EServiceCredential::fromJson would no longer
// find it among the kinds and would read the login as gst.
QString serviceType(EServiceType type) {
    switch (type) {
        case EServiceType::gst:
            return QStringLiteral("gst");
        case EServiceType::eWayBill:
            return QStringLiteral("e_way_bill");
        case EServiceType::eFiling:
            return QStringLiteral("e_filing");
        case EServiceType::tdsEFiling:
            return QStringLiteral("tds_e_filing");
        case EServiceType::traces:
            return QStringLiteral("traces");
        case EServiceType::computation:
            return QStringLiteral("computation");
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn when a
    // new kind lacks a case.
    return QString();
}

QString titleKey(EServiceType type) {
    switch (type) {
        case EServiceType::gst:
            return QStringLiteral("eservice_gst_portal");
        case EServiceType::eWayBill:
            return QStringLiteral("eservice_eway_portal");
        case EServiceType::eFiling:
            return QStringLiteral("eservice_efiling_portal");
        case EServiceType::tdsEFiling:
            return QStringLiteral("eservice_tds_efiling_portal");
        case EServiceType::traces:
            return QStringLiteral("eservice_traces_portal");
        case EServiceType::computation:
            return QStringLiteral("eservice_computation_portal");
    }
    return QString();
}

}  // namespace orvanta
