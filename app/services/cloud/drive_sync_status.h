#pragma once

namespace orvanta {

// Why a linked company's saves are not going up to its drive, as the latest try found it.
enum class DriveSyncStop {
    none,           // nothing stops them (they wait at most for the next try)
    otherCompany,   // the drive account holds the backup of another company
    otherComputer,  // the backup is written from another computer
    driveFull,      // the drive has no room; the saves go up once it has
    signInRefused,  // the drive refused the stored sign-in for good; a new sign-in is needed
};

// What the cloud-drive sync knows about one company.
struct DriveSyncStatus {
    bool linked = false;  // the company is linked to a cloud-drive account
    int pending = 0;      // the company's sync_log rows still waiting for upload
    DriveSyncStop stop = DriveSyncStop::none;  // none unless linked
};

}  // namespace orvanta
