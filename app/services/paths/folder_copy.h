#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

// What copyFolderTree does when one folder or file cannot be made at the target.
enum class EntryFailure { Skip, Stop };

// Copies everything under `from` into `to`, creating `to` and the folders below it as needed:
// each folder is created, each regular file is copied onto its target (an existing file is
// replaced); links and other kinds of entry are skipped. A file is copied together with the
// files SQLite keeps beside it ("-wal", "-shm", "-journal"): when it cannot be copied, none of
// them is left at the target, and a target's old ones that the source lacks are removed.
// RAISES DataError when the walk of `from` itself fails, when `to` lies inside `from`, or (with
// EntryFailure::Stop) at the first entry that cannot be made. What was copied stays.
// The entries of `from` itself named in `leftOut` are not copied, nor anything below them.
void copyFolderTree(const QString& from, const QString& to, EntryFailure onEntryFailure,
                    const QStringList& leftOut = {});

}  // namespace orvanta
