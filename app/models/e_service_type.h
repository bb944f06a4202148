#pragma once
// The kinds of e-service, in their fixed order. Each has a stored name (used in credential keys)
// and the string-table key of its title.
#include <QtCore/QString>

#include <array>

namespace orvanta {

enum class EServiceType { gst, eWayBill, eFiling, tdsEFiling, traces, computation };

inline constexpr std::array<EServiceType, 6> kEServiceTypes = {
    EServiceType::gst,        EServiceType::eWayBill, EServiceType::eFiling,
    EServiceType::tdsEFiling, EServiceType::traces,   EServiceType::computation};

// The stored name: "gst", "e_way_bill", "e_filing", "tds_e_filing", "traces", "computation".
QString serviceType(EServiceType type);
// "eservice_gst_portal" … "eservice_computation_portal".
QString titleKey(EServiceType type);

}  // namespace orvanta
