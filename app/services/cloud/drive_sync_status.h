#pragma once

namespace orvanta {

// What the cloud-drive sync knows about one company.
struct DriveSyncStatus {
    bool linked = false;  // the company is linked to a cloud-drive account
    int pending = 0;      // the company's sync_log rows still waiting for upload
};

}  // namespace orvanta
