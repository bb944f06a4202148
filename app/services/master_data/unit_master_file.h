#pragma once
// The unit master file (unit_master.csv): "code,name" lines after a heading.
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace orvanta {

// Unit code (upper case) -> unit name, in the order the codes were first added.
using UnitTable = std::vector<std::pair<QString, QString>>;

class UnitMasterFile {
  public:
    // The file's own "code,name" lines after its heading, in file order: the code trimmed and
    // upper-cased, the name trimmed; blank lines and lines with a blank code left out. RAISES
    // DataError naming the file and line for a line of other than two comma-separated parts.
    static UnitTable read(const QString& text);
};

}  // namespace orvanta
