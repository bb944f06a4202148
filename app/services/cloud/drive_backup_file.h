#pragma once
// A snapshot or batch file of the backup as it came down from the drive: another computer may
// have written it, so it is read with the bounds of every outside file. A snapshot holds the
// whole books and has no length limit: its nesting is bounded as it streams.
#include <QtCore/QString>

#include "utils/json.h"

namespace orvanta {

class DriveBackupFile {
  public:
    enum class Kind { snapshot, batch };

    // Whether the file at `path` reads as one JSON value nested no deeper than OutsideJson
    // allows (and, for a batch, no longer than OutsideJson::kMaxStoredBytes); nothing is
    // built in memory.
    static bool decodes(const QString& path, Kind kind);
    // The file's value; discarded when it cannot be read or does not decode as above.
    static Json read(const QString& path, Kind kind);
};

}  // namespace orvanta
