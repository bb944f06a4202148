#pragma once
// Which tax identifiers of a company may no longer be changed.
namespace orvanta {

struct TaxIdLocks {
    bool gstLocked = false;  // GSTIN and PAN: a GST posting exists in the active year
    bool tdsLocked = false;  // TAN: a TDS posting exists in the active year

    static constexpr TaxIdLocks none() { return {}; }
    bool operator==(const TaxIdLocks&) const = default;
};

}  // namespace orvanta
