#pragma once
// The spreadsheet import of account and item masters. (The unit table so far.)
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace orvanta {

// Unit code (upper case) -> unit name, in the order the codes were first added.
using UnitTable = std::vector<std::pair<QString, QString>>;

class MasterImporter {
  public:
    static QString unitAssetPath() { return QStringLiteral("assets/data/unit_master.csv"); }

    // The ten built-in codes (PCS, KG, GM, LTR, ML, MTR, BOX, SET, DOZ, BAG, each named by
    // itself), then the "code,name" lines of the unit file after its heading: the code trimmed
    // and upper-cased, the name trimmed; a code already in the table keeps its place and takes
    // the new name. RAISES what readUnitFile raises.
    static UnitTable parseUnits(const QString& text);
    // The unit file's own "code,name" lines after its heading, in file order: blank lines and
    // lines with a blank code left out. RAISES DataError naming the file and line for a line of
    // other than two comma-separated parts.
    static UnitTable readUnitFile(const QString& text);
};

}  // namespace orvanta
