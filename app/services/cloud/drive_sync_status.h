#pragma once

namespace orvanta {

// What the cloud-drive sync knows about one company.
struct DriveSyncStatus {
    bool linked = false;  // the company is linked to a cloud-drive account
};

}  // namespace orvanta
