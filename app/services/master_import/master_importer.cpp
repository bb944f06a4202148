/*
 * Brings the rows of a spreadsheet of masters into one company's books as new ledgers, filled
 * blanks of existing ledgers and new items. parse() turns sheets into account or item rows,
 * buildPlan() matches them with the database and marks what is wrong, and run() writes the rows
 * that are ticked and not held back. The plan carries the choices from buildPlan() to run(), so it
 * may be altered in between, and run() tests names again inside its own transaction. Names of
 * ledgers, items, groups and units are matched by their NameKey::of key, headings by
 * NameKey::heading.
 */
#include "master_importer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

#include "services/accounts/account_codes.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/tax/gst/gst_rates.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/text/decimal_text.h"
#include "utils/text/name_key.h"

namespace orvanta {

// The units of the file alone, without the built-in ones that parseUnits() puts first.
UnitTable MasterImporter::readUnitFile(const QString& text) { return UnitMasterFile::read(text); }

// Starts from ten built-in units whose name equals their code, then lays the file over them. A
// line "KG,Kilogram" renames KG in its second place; a code not yet in the table is appended at
// the end.
UnitTable MasterImporter::parseUnits(const QString& text) {
    UnitTable table;
    for (const char* code : {"PCS", "KG", "GM", "LTR", "ML", "MTR", "BOX", "SET", "DOZ", "BAG"})
        table.emplace_back(QString::fromLatin1(code), QString::fromLatin1(code));
    for (const auto& unit : readUnitFile(text)) {
        // An exact comparison is enough because read() upper-cases the codes and the built-in ones
        // are capitals. A code that comes twice in the file keeps its first place and takes the
        // last name.
        auto it = std::find_if(table.begin(), table.end(),
                               [&](const auto& entry) { return entry.first == unit.first; });
        if (it == table.end())
            table.push_back(unit);
        else
            it->second = unit.second;
    }
    return table;
}

namespace {

const QString kFixedAssets = QStringLiteral("GRP_FIXED_ASSETS");

// The names are compared as they stand with what NameKey::heading returns, so a new alias must be
// spelled the way that function writes a heading.
QStringList keys(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QString::fromLatin1(n);
    return out;
}

// A money or percent cell: commas, "₹", "%" and blanks dropped, a finite decimal within what
// money can count; anything else reads 0.
double masterNumber(const QString& cell) {
    // "₹ 1,250.50" becomes "1250.50" and "18 %" becomes "18" before the number is read.
    QString text;
    for (const QChar ch : cell)
        if (ch != u',' && ch != QChar(0x20B9) && ch != u'%' && !ch.isSpace()) text += ch;
    const std::optional<double> value = readDecimal(text);
    if (!value) return 0;
    // toMilli is called just for its range check: its DataError is caught here, so one oversized
    // cell reads 0 and does not stop the reading of the whole file.
    try {
        (void)money::toMilli(*value);
    } catch (const DataError&) {
        return 0;
    }
    return *value;
}

// Blanks inside the text go too, not just those at the ends: "1234 56" becomes "123456", which the
// patterns in buildPlan() can then match.
QString noBlanks(const QString& text) {
    QString out;
    for (const QChar ch : text)
        if (!ch.isSpace()) out += ch;
    return out;
}

// A view of one sheet that reads cells by field name; parse() moves it on by setting row. It holds
// a reference to the rows, so the sheet must outlive it.
struct SheetColumns {
    const std::vector<QStringList>& rows;
    qsizetype row = 0;
    QHash<QString, int> columns;
    // Gives "" for a field without a column, and also for a row shorter than the heading row,
    // since QStringList::value returns an empty string past the end.
    QString cell(const char* field) const {
        const auto it = columns.constFind(QString::fromLatin1(field));
        if (it == columns.constEnd()) return {};
        return rows[size_t(row)].value(*it).trimmed();
    }
};

// NULL and "" both count as blank. A stored text of spaces does not, so the import leaves it as it
// is.
bool blankText(const QVariant& stored) {
    return stored.isNull() || stored.toString().isEmpty();
}

// Used for the PAN, bank account and IFSC of a new ledger, so a missing one is passed on as a null
// value and not as empty text.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}  // namespace

// The switch has no default, which lets a compiler warn when a new member of the enum has no case
// here. The empty return after it serves a value outside the enum's members.
QString masterProblemName(MasterProblem problem) {
    switch (problem) {
        case MasterProblem::duplicateInFile:
            return QStringLiteral("duplicateInFile");
        case MasterProblem::badUnit:
            return QStringLiteral("badUnit");
        case MasterProblem::badHsn:
            return QStringLiteral("badHsn");
        case MasterProblem::badGstRate:
            return QStringLiteral("badGstRate");
        case MasterProblem::badGstin:
            return QStringLiteral("badGstin");
        case MasterProblem::badPan:
            return QStringLiteral("badPan");
        case MasterProblem::groupMissing:
            return QStringLiteral("groupMissing");
        case MasterProblem::fixedAsset:
            return QStringLiteral("fixedAsset");
        case MasterProblem::nameUnreadable:
            return QStringLiteral("nameUnreadable");
    }
    return {};
}

QString masterProblemText(MasterProblem problem) {
    return QStringLiteral("MasterProblem.") + masterProblemName(problem);
}

// The pointer leads into this plan's groups and is good only until that vector changes; nullptr
// for a code the plan does not hold.
const MasterGroupOption* MasterImportPlan::group(const QString& groupCode) const {
    for (const MasterGroupOption& g : groups)
        if (g.groupCode == groupCode) return &g;
    return nullptr;
}

// Looks one level up and no further. A code that is not among the groups is no fixed asset, unless
// it is GRP_FIXED_ASSETS itself.
bool MasterImportPlan::isFixedAsset(const QString& groupCode) const {
    if (groupCode == kFixedAssets) return true;
    const MasterGroupOption* g = group(groupCode);
    return g && g->underGroupCode && *g->underGroupCode == kFixedAssets;
}

// The order of the tests decides which reason is reported. Empty names share one key, so a second
// unreadable row is also a duplicate and must be caught by the first test. An existing ledger
// leaves before the group tests because filling blanks does not touch its group. A bad GSTIN or
// PAN does not hold a row back; run() drops that value alone.
std::optional<MasterProblem> MasterImportPlan::blocker(const MasterAccountMap& row) const {
    if (row.source.name.isEmpty()) return MasterProblem::nameUnreadable;
    if (row.duplicate) return MasterProblem::duplicateInFile;
    if (row.existingCode) return std::nullopt;
    if (!row.groupCode) return MasterProblem::groupMissing;
    if (isFixedAsset(*row.groupCode)) return MasterProblem::fixedAsset;
    return std::nullopt;
}

// Counted afresh on each call, so it follows changes to ticks and groups. run() may save fewer: an
// existing ledger with no blank to fill counts here but is not updated.
int MasterImportPlan::accountsToSave() const {
    return int(std::count_if(accounts.begin(), accounts.end(),
                             [this](const MasterAccountMap& a) { return a.tick && !blocker(a); }));
}

// The tick alone is not enough: an existing item or one with a problem stays out even when it is
// ticked afterwards.
int MasterImportPlan::itemsToSave() const {
    return int(std::count_if(items.begin(), items.end(), [](const MasterItemMap& i) {
        return i.tick && !i.exists && !i.problem;
    }));
}

// Built on the first call and then shared. The heading "gst" means the GSTIN here but the tax rate
// in itemAliases(), so the two tables cannot be merged.
const MasterImporter::Aliases& MasterImporter::accountAliases() {
    static const Aliases aliases = {
        {QStringLiteral("name"),
         keys({"name", "accountname", "account", "partyname", "ledgername", "ledger"})},
        {QStringLiteral("group"),
         keys({"group", "undergroup", "parentgroup", "accountgroup", "groupname"})},
        {QStringLiteral("opening"),
         keys({"openingbalance", "opening", "opbal", "openingbal", "opbalance"})},
        {QStringLiteral("drcr"), keys({"drcr", "dc", "crdr", "balancetype"})},
        {QStringLiteral("address"), keys({"address", "address1"})},
        {QStringLiteral("city"), keys({"city", "station"})},
        {QStringLiteral("state"), keys({"state", "statename"})},
        {QStringLiteral("pincode"), keys({"pin", "pincode"})},
        {QStringLiteral("gstin"), keys({"gstin", "gstno", "gst", "gstnumber"})},
        {QStringLiteral("pan"), keys({"pan", "panno", "itpan"})},
        {QStringLiteral("mobile"), keys({"mobile", "mobileno", "phone", "phoneno"})},
        {QStringLiteral("email"), keys({"email", "emailid"})},
        {QStringLiteral("bank"),
         keys({"bankaccountno", "bankacno", "bankaccount", "accountno", "acno"})},
        {QStringLiteral("ifsc"), keys({"ifsc", "ifsccode", "bankifsc"})},
    };
    return aliases;
}

// A plain "rate" is taken as the sale price; the tax rate needs one of the names listed under
// "gst".
const MasterImporter::Aliases& MasterImporter::itemAliases() {
    static const Aliases aliases = {
        {QStringLiteral("name"), keys({"itemname", "item", "name", "productname", "product"})},
        {QStringLiteral("unit"), keys({"unit", "uqc", "mainunit"})},
        {QStringLiteral("hsn"), keys({"hsn", "hsncode", "hsnsac", "hsnsaccode"})},
        {QStringLiteral("gst"), keys({"gst", "gstrate", "taxrate", "gstpercent"})},
        {QStringLiteral("sale"), keys({"saleprice", "sellingprice", "salerate", "price", "rate"})},
        {QStringLiteral("purchase"), keys({"purchaseprice", "purchaserate", "costprice"})},
    };
    return aliases;
}

// Maps each field to the leftmost column whose heading is one of its aliases. If column 3 gives
// "mobile" and column 5 gives "phone", mobile is read from column 3 and column 5 is ignored.
// Fields without a match are absent from the result.
QHash<QString, int> MasterImporter::_columns(const QStringList& headingRow,
                                             const Aliases& aliases) {
    QHash<QString, int> out;
    for (int c = 0; c < headingRow.size(); ++c) {
        const QString key = NameKey::heading(headingRow[c]);
        if (key.isEmpty()) continue;
        for (const auto& [field, names] : aliases)
            if (!out.contains(field) && names.contains(key)) out.insert(field, c);
    }
    return out;
}

// In each sheet the first row with a non-blank cell is the heading row and the data starts right
// below it. A blank sheet, or one whose headings fit neither kind, is passed over without an
// error.
MasterFile MasterImporter::parse(const std::vector<SheetTable>& sheets) {
    MasterFile file;
    for (const SheetTable& sheet : sheets) {
        const auto headingAt =
            std::find_if(sheet.rows.begin(), sheet.rows.end(), [](const QStringList& r) {
                return std::any_of(r.begin(), r.end(),
                                   [](const QString& c) { return !c.trimmed().isEmpty(); });
            });
        if (headingAt == sheet.rows.end()) continue;
        const qsizetype heading = headingAt - sheet.rows.begin();
        const QHash<QString, int> acc = _columns(*headingAt, accountAliases());
        const QHash<QString, int> itm = _columns(*headingAt, itemAliases());
        // Both columns are required because "name" is an alias in both tables and cannot tell
        // accounts from items by itself.
        const bool accounts =
            acc.contains(QStringLiteral("name")) && acc.contains(QStringLiteral("group"));
        bool items = false;
        // An item sheet needs a unit or HSN column, or a name heading that itself says item.
        // "Item, Price" is read as items, while "Name, Price" is neither kind and is skipped.
        if (!accounts && itm.contains(QStringLiteral("name"))) {
            const QString nameHeading =
                NameKey::heading(headingAt->value(itm.value(QStringLiteral("name"))));
            items = itm.contains(QStringLiteral("unit")) || itm.contains(QStringLiteral("hsn")) ||
                    nameHeading == u"itemname" || nameHeading == u"item";
        }
        if (!accounts && !items) continue;
        SheetColumns cells{sheet.rows, 0, accounts ? acc : itm};
        const int nameColumn = (accounts ? acc : itm).value(QStringLiteral("name"));
        QSet<qsizetype> unreadableNames;  // rows whose name held only control characters
        // Row numbers in emptiedCells are compared with r below, so they must count from the top
        // of sheet.rows and not from the heading. Emptied cells in other columns do not matter
        // here.
        for (const auto& [r, c] : sheet.emptiedCells)
            if (c == nameColumn) unreadableNames.insert(r);
        for (qsizetype r = heading + 1; r < qsizetype(sheet.rows.size()); ++r) {
            cells.row = r;
            const QString name = cells.cell("name");
            // A row without a name is no row, unless its name was there and unreadable: that
            // row is listed, refused, for the user to see.
            if (name.isEmpty() && !unreadableNames.contains(r)) continue;
            if (accounts) {
                MasterAccountSource a;
                a.name = name;
                a.group = cells.cell("group");
                a.opening = masterNumber(cells.cell("opening"));
                // The Dr/Cr column overrides the sign typed in the amount: 500 with "Cr" gives
                // -500, and -500 with "Dr" gives 500. Without that column, or with another word in
                // it, the amount keeps its own sign.
                const QString drcr = cells.cell("drcr").toLower();
                if (drcr.startsWith(u'c'))
                    a.opening = -std::fabs(a.opening);
                else if (drcr.startsWith(u'd'))
                    a.opening = std::fabs(a.opening);
                a.address = cells.cell("address");
                a.city = cells.cell("city");
                a.state = cells.cell("state");
                a.pincode = cells.cell("pincode");
                // The patterns in buildPlan() know capitals without blanks only, so both codes are
                // brought to that form here.
                a.gstin = noBlanks(cells.cell("gstin").toUpper());
                a.pan = noBlanks(cells.cell("pan").toUpper());
                a.mobile = cells.cell("mobile");
                a.email = cells.cell("email");
                a.bankAccountNo = cells.cell("bank");
                a.ifsc = cells.cell("ifsc").toUpper();
                file.accounts.push_back(std::move(a));
            } else {
                MasterItemSource i;
                i.name = name;
                i.unit = cells.cell("unit");
                i.hsn = noBlanks(cells.cell("hsn"));
                // 0.18 gives round(1800) / 100 = 18 and 0.125 gives 12.5. Rounding to hundredths
                // of a percent removes floating-point residue that could keep the value from
                // equalling a standard rate. A cell of 1 stays 1 %, not 100 %.
                double rate = masterNumber(cells.cell("gst"));
                // A fraction is a percent written as one (0.18 for 18 %), unless it is itself a
                // rate in force (0.25 % for rough diamonds).
                if (rate > 0 && rate < 1 && !GstRates::isStandard(rate))
                    rate = std::round(rate * 10000) / 100;
                i.gstRate = rate;
                i.salePrice = masterNumber(cells.cell("sale"));
                i.purchasePrice = masterNumber(cells.cell("purchase"));
                file.items.push_back(std::move(i));
            }
        }
    }
    return file;
}

// Only reads the database. Every row of the file gets an entry in file order, refused ones
// included, so that they can be shown with their reason. Without gst the HSN and rate tests are
// left out.
MasterImportPlan MasterImporter::buildPlan(SqliteDatabase& db, const QString& companyId,
                                           const MasterFile& file, bool gst,
                                           const UnitTable& units) {
    MasterImportPlan plan;
    QHash<QString, QString> groupByKey;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT group_code, name_en, nature, under_group_code FROM "
                                 "account_groups WHERE company_id = ? ORDER BY name_en"),
                  {companyId})) {
        MasterGroupOption g;
        g.groupCode = row.value(QStringLiteral("group_code")).toString();
        g.nameEn = row.value(QStringLiteral("name_en")).toString();
        // Lower case because run() compares the nature with "expense" to decide on the opening
        // balance.
        const QString nature = row.value(QStringLiteral("nature")).toString().toLower();
        g.nature = nature.isEmpty() ? QStringLiteral("asset") : nature;
        const QVariant under = row.value(QStringLiteral("under_group_code"));
        if (!under.isNull()) g.underGroupCode = under.toString();
        // insert() replaces, so of two groups whose names give the same key the later one in name
        // order is matched. The same holds for the ledgers below.
        groupByKey.insert(NameKey::of(g.nameEn), g.groupCode);
        plan.groups.push_back(std::move(g));
    }
    QHash<QString, QString> ledgerByKey;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT account_code, name_en FROM ledgers WHERE company_id = ? "
                                 "ORDER BY name_en"),
                  {companyId})) {
        MasterLedgerOption l{row.value(QStringLiteral("account_code")).toString(),
                             row.value(QStringLiteral("name_en")).toString()};
        ledgerByKey.insert(NameKey::of(l.nameEn), l.accountCode);
        plan.ledgers.push_back(std::move(l));
    }
    QSet<QString> itemKeys;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT item_name FROM items WHERE company_id = ?"), {companyId}))
        itemKeys.insert(NameKey::of(row.value(QStringLiteral("item_name")).toString()));
    QHash<QString, QString> unitByKey;
    // A unit is found by its code or its name, and both lead to the code: "KG" and "Kilogram" give
    // KG. Where two units share a key, the later one in the table wins.
    for (const auto& [code, name] : units) {
        unitByKey.insert(NameKey::of(code), code);
        unitByKey.insert(NameKey::of(name), code);
    }

    // Tests the shape alone: two digits, the ten characters of a PAN, one letter or digit, "Z" and
    // one more letter or digit, 15 in all. "22AAAAA0000A1Z5" fits.
    static const QRegularExpression gstin(
        QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][0-9A-Z]Z[0-9A-Z]$"));
    static const QRegularExpression pan(QStringLiteral("^[A-Z]{5}[0-9]{4}[A-Z]$"));
    // Exactly 4, 6 or 8 digits: "8471" and "847130" fit, "84713" does not.
    static const QRegularExpression hsn(QStringLiteral("^([0-9]{4}|[0-9]{6}|[0-9]{8})$"));

    QSet<QString> seenAccounts;
    for (const MasterAccountSource& source : file.accounts) {
        MasterAccountMap row;
        row.source = source;
        const QString key = NameKey::of(source.name);
        if (const auto it = ledgerByKey.constFind(key); it != ledgerByKey.constEnd())
            row.existingCode = *it;
        // A blank group cell is ruled out explicitly, so it cannot match a stored group whose name
        // happens to give the same key as blank text.
        if (const auto it = groupByKey.constFind(NameKey::of(source.group));
            it != groupByKey.constEnd() && !source.group.trimmed().isEmpty())
            row.groupCode = *it;
        // Asked before the key is added, or each row would be its own duplicate. The first row of
        // a name stays usable and the later ones are marked.
        row.duplicate = seenAccounts.contains(key);
        seenAccounts.insert(key);
        // An empty GSTIN or PAN is not bad, just not given.
        row.badGstin = !source.gstin.isEmpty() && !gstin.match(source.gstin).hasMatch();
        row.badPan = !source.pan.isEmpty() && !pan.match(source.pan).hasMatch();
        // The tick stays at its default of true even for a row that blocker() holds back. Since
        // blocker() is asked anew each time, giving such a row a group is enough to let it in.
        plan.accounts.push_back(std::move(row));
    }
    QSet<QString> seenItems;
    for (const MasterItemSource& source : file.items) {
        MasterItemMap row;
        row.source = source;
        const QString key = NameKey::of(source.name);
        // An empty unit cell means PCS. A unit that is given but unknown is left unset and becomes
        // badUnit below.
        if (source.unit.trimmed().isEmpty()) {
            row.unit = QStringLiteral("PCS");
        } else if (const auto it = unitByKey.constFind(NameKey::of(source.unit));
                   it != unitByKey.constEnd()) {
            row.unit = *it;
        }
        // One problem is kept per item, the first that applies. Unreadable names come before
        // duplicates because they share one key.
        if (source.name.isEmpty())
            row.problem = MasterProblem::nameUnreadable;
        else if (seenItems.contains(key))
            row.problem = MasterProblem::duplicateInFile;
        else if (!row.unit)
            row.problem = MasterProblem::badUnit;
        else if (gst && !source.hsn.isEmpty() && !hsn.match(source.hsn).hasMatch())
            row.problem = MasterProblem::badHsn;
        else if (gst && !GstRates::isStandard(source.gstRate))
            row.problem = MasterProblem::badGstRate;
        // The key is recorded even when the row was refused, so a second row of that name is a
        // duplicate although the first will not be imported.
        seenItems.insert(key);
        row.exists = itemKeys.contains(key);
        // An existing item starts unticked because the import adds items and does not change those
        // already there.
        row.tick = !row.exists && !row.problem;
        plan.items.push_back(std::move(row));
    }
    return plan;
}

// The names as stored, in the database's order of name_en; empty when the company has no groups.
QStringList MasterImporter::groupNames(SqliteDatabase& db, const QString& companyId) {
    QStringList out;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT name_en FROM account_groups WHERE company_id = ? ORDER "
                                 "BY name_en"),
                  {companyId}))
        out << row.value(QStringLiteral("name_en")).toString();
    return out;
}

// Writes ledgers first, then items, in one transaction. Its commit is the last step, so an
// exception on any row leaves before anything is committed. gst must be the value buildPlan() was
// given: with false there and true here, HSN codes and rates would be stored that were not tested.
MasterImportResult MasterImporter::run(SqliteDatabase& db, const QString& companyId,
                                       const MasterImportPlan& plan, bool gst) {
    // SQLite does not nest transactions, so one that is already open is refused before anything is
    // read or written.
    if (db.inTransaction())
        throw DataError(QStringLiteral("Import se pehle database ka transaction khula hai"));
    MasterImportResult result;
    // An immediate transaction takes SQLite's write lock at the start, so no other connection can
    // change the ledgers and names read below before they are used.
    SqlTransaction txn(db, TransactionMode::Immediate);
    const QString batch = SyncLogHelper::newBatchId();
    const qint64 base = Clock::epochMillis();
    qint64 counter = 0;

    // Read again rather than taken from the plan, which may be older than the database. The map
    // also holds the current column values that decide which blanks are filled.
    QHash<QString, QVariantMap> ledgers;
    QSet<QString> names;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ?"), {companyId})) {
        names.insert(NameKey::of(row.value(QStringLiteral("name_en")).toString()));
        ledgers.insert(row.value(QStringLiteral("account_code")).toString(), row);
    }

    for (const MasterAccountMap& row : plan.accounts) {
        if (!row.tick || plan.blocker(row)) continue;
        const MasterAccountSource& a = row.source;
        // A code that failed its pattern is treated as not given; the rest of the row is still
        // imported.
        const QString gstin = row.badGstin ? QString() : a.gstin;
        const QString pan = row.badPan ? QString() : a.pan;
        if (row.existingCode) {
            // A ledger that has gone since the plan was built stops the whole import, not just
            // this row.
            const auto it = ledgers.find(*row.existingCode);
            if (it == ledgers.end())
                throw DataError(QStringLiteral("Khaata nahi mila: ") + *row.existingCode);
            // Name, group and opening balance are not in the list, so an existing ledger keeps its
            // own. The column names go into the SQL text from this fixed list, while the values
            // are bound.
            const std::pair<const char*, QString> fills[] = {
                {"address", a.address},    {"city", a.city},   {"state", a.state},
                {"pincode", a.pincode},    {"gstin", gstin},   {"pan_no", pan},
                {"phone", a.mobile},       {"email", a.email}, {"bank_account_no", a.bankAccountNo},
                {"bank_ifsc_code", a.ifsc}};
            QStringList sets;
            QVariantList values;
            for (const auto& [column, value] : fills) {
                const QString name = QString::fromLatin1(column);
                // A column is filled when the file has a value and the ledger has none; a stored
                // value is not overwritten.
                if (value.isEmpty() || !blankText(it->value(name))) continue;
                sets << name + QStringLiteral(" = ?");
                values << value;
                // Keeps the copy in step with the database: if two rows of the plan point to the
                // same ledger, the second sees what the first filled and leaves it alone.
                it->insert(name, value);
            }
            // With nothing to fill, the UPDATE would have an empty SET list. The row is neither
            // logged nor counted.
            if (sets.isEmpty()) continue;
            // These two go last because their placeholders stand in the WHERE clause, after those
            // of SET.
            values << companyId << *row.existingCode;
            db.execute(QStringLiteral("UPDATE ledgers SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE company_id = ? AND account_code = ?"),
                       values);
            SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("UPDATE"),
                                    QStringLiteral("ledgers"), std::nullopt, *row.existingCode);
            ++result.updatedAccounts;
            continue;
        }
        const QString key = NameKey::of(a.name);
        // The name may have been added since the plan was built, or by an earlier row of this run.
        // Such a row is skipped without an error and not counted.
        if (names.contains(key)) continue;
        names.insert(key);
        // groupCode is set here because blocker() holds back a new ledger without one.
        const MasterGroupOption* group = plan.group(*row.groupCode);
        const QString groupCode = group ? group->groupCode : *row.groupCode;
        // Ledgers of expense groups and of GRP_SALES start at 0, whatever opening balance the file
        // gives.
        const bool noOpening = (group && group->nature == u"expense") || groupCode == u"GRP_SALES";
        // The search starts at the clock's milliseconds, and counter moves the start past the last
        // number used, so rows handled within one millisecond do not begin at the same number.
        // With base 1000 and 1003 returned, counter becomes 4 and the next search starts at 1004.
        const qint64 number =
            AccountCodes::nextFreeNumber(db, companyId, QStringLiteral("USR_ACC_"), base + counter);
        counter = number - base + 1;
        const QString code = QStringLiteral("USR_ACC_") + QString::number(number);
        // The one name of the file fills both name_en and name_hi.
        db.execute(
            QStringLiteral(
                "INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
                "is_system, is_gst_ledger, opening_balance, phone, email, gstin, pan_no, address, "
                "pincode, city, state, bank_account_no, bank_ifsc_code) VALUES (?, ?, ?, ?, ?, "
                "'N', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {companyId, code, a.name, a.name, groupCode,
             noOpening ? 0.0 : money::round(a.opening, 2), a.mobile, a.email, gstin,
             textOrNull(pan), a.address, a.pincode, a.city, a.state, textOrNull(a.bankAccountNo),
             textOrNull(a.ifsc)});
        SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("INSERT"),
                                QStringLiteral("ledgers"), std::nullopt, code);
        ++result.newAccounts;
    }

    // Read afresh for the same reason as the ledger names: it catches items added since the plan
    // and repeats within this run.
    QSet<QString> items;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT item_name FROM items WHERE company_id = ?"), {companyId}))
        items.insert(NameKey::of(row.value(QStringLiteral("item_name")).toString()));
    for (const MasterItemMap& row : plan.items) {
        if (!row.tick || row.exists || row.problem) continue;
        const MasterItemSource& i = row.source;
        const QString key = NameKey::of(i.name);
        if (items.contains(key)) continue;
        items.insert(key);
        // Without gst the item gets no HSN code and a rate of 0, since buildPlan() did not test
        // either value.
        const QString hsn = gst ? i.hsn : QString();
        const double rate = gst ? i.gstRate : 0.0;
        const QString unit = row.unit.value_or(QStringLiteral("PCS"));
        // hsn_sac_master has no company column, so an added code is shared by all companies. OR
        // IGNORE skips the insert when it would break a uniqueness rule, leaving the present entry
        // with its own rate. These additions are neither logged nor counted.
        if (!hsn.isEmpty())
            db.execute(QStringLiteral("INSERT OR IGNORE INTO hsn_sac_master (hsn_cd, "
                                      "hsn_description, gst_rate, uqc_code, keywords) VALUES (?, "
                                      "?, ?, ?, ?)"),
                       {hsn, QStringLiteral("User Auto-Added Code"), rate, unit, hsn});
        db.execute(QStringLiteral("INSERT INTO items (company_id, item_name, purchase_price, "
                                  "selling_price, hsn_code, gst_rate, unit) VALUES (?, ?, ?, ?, "
                                  "?, ?, ?)"),
                   {companyId, i.name, money::round(i.purchasePrice, 2),
                    money::round(i.salePrice, 2), hsn, rate, unit});
        // The row id is that of the latest insert on this connection, so it must be read right
        // after the item's INSERT; the HSN insert has to stay before it.
        SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("INSERT"),
                                QStringLiteral("items"), db.lastInsertRowId());
        ++result.newItems;
    }
    txn.commit();
    return result;
}

}  // namespace orvanta
