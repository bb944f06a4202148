#pragma once

namespace orvanta {

// What removing a company's files from its drive account came to.
enum class DriveDeleteResult {
    deleted,    // the files and the stored sign-in are gone
    failed,     // the drive could not be reached or refused; nothing known to be removed
    notLinked,  // the company has no drive account
    shared,     // another company here uses the same account; nothing was touched
};

}  // namespace orvanta
