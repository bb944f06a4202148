#pragma once
// The records of a spreadsheet of masters and the reviewed plan of their import: which rows
// make new ledgers or items, which fill blanks of existing ledgers, and what keeps a row out.
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

// One account row of the file; texts trimmed, "" for an absent column or an empty cell.
struct MasterAccountSource {
    QString name;
    QString group;       // as typed
    double opening = 0;  // debit positive, credit negative; 0 when empty or unreadable
    QString address;
    QString city;
    QString state;
    QString pincode;
    QString gstin;  // upper case, no blanks
    QString pan;    // upper case, no blanks
    QString mobile;
    QString email;
    QString bankAccountNo;
    QString ifsc;  // upper case
};

// One item row of the file.
struct MasterItemSource {
    QString name;
    QString unit;        // as typed
    QString hsn;         // no blanks
    double gstRate = 0;  // percent; 0 when empty or unreadable
    double salePrice = 0;
    double purchasePrice = 0;
};

struct MasterFile {
    std::vector<MasterAccountSource> accounts;  // file order, sheets in workbook order
    std::vector<MasterItemSource> items;
    bool isEmpty() const { return accounts.empty() && items.empty(); }
};

struct MasterGroupOption {
    QString groupCode;
    QString nameEn;
    QString nature;  // lower case; "asset" when the group has none
    std::optional<QString> underGroupCode;
};

struct MasterLedgerOption {
    QString accountCode;
    QString nameEn;
};

enum class MasterProblem {
    duplicateInFile,
    badUnit,
    badHsn,
    badGstRate,
    badGstin,
    badPan,
    groupMissing,
    fixedAsset,
    nameUnreadable  // the name cell held nothing but control characters
};

// "MasterProblem.badUnit"; the screen's text is the string "mimp_p_" + the member's name.
QString masterProblemText(MasterProblem problem);
// "badUnit".
QString masterProblemName(MasterProblem problem);

struct MasterAccountMap {
    MasterAccountSource source;
    std::optional<QString> existingCode;  // the ledger the row fills; none: a new ledger
    std::optional<QString> groupCode;     // the group of a new ledger
    bool tick = true;
    bool duplicate = false;  // the same name came earlier in the file
    bool badGstin = false;   // given and not valid: never stored
    bool badPan = false;
};

struct MasterItemMap {
    MasterItemSource source;
    bool exists = false;          // the company has an item of this name
    std::optional<QString> unit;  // the resolved unit code; none when not recognised
    std::optional<MasterProblem> problem;
    bool tick = false;  // initially: a new item without a problem
};

struct MasterImportPlan {
    std::vector<MasterAccountMap> accounts;
    std::vector<MasterItemMap> items;
    std::vector<MasterLedgerOption> ledgers;  // by English name
    std::vector<MasterGroupOption> groups;    // by English name

    const MasterGroupOption* group(const QString& groupCode) const;
    // GRP_FIXED_ASSETS itself or a group directly under it.
    bool isFixedAsset(const QString& groupCode) const;
    // What keeps the row out: a name the file left unreadable and a duplicate always; a new
    // ledger without a group, or in a fixed-asset group (left to the account master). Never
    // the group of an existing ledger.
    std::optional<MasterProblem> blocker(const MasterAccountMap& row) const;
    // Exactly the rows the import will consider.
    int accountsToSave() const;
    int itemsToSave() const;
};

struct MasterImportResult {
    int newAccounts = 0;
    int updatedAccounts = 0;
    int newItems = 0;
};

}  // namespace orvanta
