#pragma once
// The spreadsheet import of account and item masters: the sheets recognised by their
// headings, each row matched against the company, and the reviewed rows written all or nothing.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>
#include <vector>

#include "services/master_data/unit_master_file.h"
#include "services/master_import/master_import_plan.h"
#include "utils/files/sheet_file.h"

namespace orvanta {

class SqliteDatabase;

class MasterImporter {
  public:
    // Alias table: field key -> the heading keys that name it.
    using Aliases = std::vector<std::pair<QString, QStringList>>;
    static const Aliases& accountAliases();
    static const Aliases& itemAliases();

    // The accounts sheets (headed with a name and a group) and items sheets (an item name, or a
    // name with a unit or HSN column) of the file, in order; other sheets are left out. Never
    // fails: unreadable numbers read 0.
    static MasterFile parse(const std::vector<SheetTable>& sheets);
    // Field key -> column of the heading row; the leftmost matching column wins.
    static QHash<QString, int> _columns(const QStringList& headingRow, const Aliases& aliases);

    // Matches every record against the company's groups, ledgers and items (by NameKey) and
    // marks each row's problems and tick. `gst`: GST applies to the company. RAISES DataError.
    static MasterImportPlan buildPlan(SqliteDatabase& db, const QString& companyId,
                                      const MasterFile& file, bool gst, const UnitTable& units);

    // Writes the ticked rows without a blocker in one immediate transaction with one sync
    // batch: new ledgers, blanks of existing ledgers filled, new items. `db` must not be inside
    // a transaction. RAISES DataError ("Khaata nahi mila: <code>" for a ledger gone since the
    // plan); nothing of the import is stored then.
    static MasterImportResult run(SqliteDatabase& db, const QString& companyId,
                                  const MasterImportPlan& plan, bool gst);

    // The name_en of every group of the company, by name: the template's list of groups.
    // RAISES DataError.
    static QStringList groupNames(SqliteDatabase& db, const QString& companyId);

    static QString unitAssetPath() { return QStringLiteral("assets/data/unit_master.csv"); }

    // The ten built-in codes (PCS, KG, GM, LTR, ML, MTR, BOX, SET, DOZ, BAG, each named by
    // itself), then the "code,name" lines of the unit file after its heading: the code trimmed
    // and upper-cased, the name trimmed; a code already in the table keeps its place and takes
    // the new name. RAISES what readUnitFile raises.
    static UnitTable parseUnits(const QString& text);
    // The unit file's own lines (UnitMasterFile::read).
    static UnitTable readUnitFile(const QString& text);
};

}  // namespace orvanta
