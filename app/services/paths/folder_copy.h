#pragma once
#include <QtCore/QString>

namespace orvanta {

// What copyFolderTree does when one folder or file cannot be made at the target.
enum class EntryFailure { Skip, Stop };

// Copies everything under `from` into `to`, creating `to` and the folders below it as needed:
// each folder is created, each regular file is copied onto its target (an existing file is
// replaced); links and other kinds of entry are skipped.
// RAISES DataError when the walk of `from` itself fails, when `to` lies inside `from`, or (with
// EntryFailure::Stop) at the first entry that cannot be made. What was copied stays.
void copyFolderTree(const QString& from, const QString& to, EntryFailure onEntryFailure);

}  // namespace orvanta
