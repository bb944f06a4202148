#pragma once
// The store of the company set-up: the `companies` row with the primary bank ledger, and the
// further bank accounts. Each save is one transaction with its sync_log rows under one batch;
// what it refuses or fails on leaves nothing written.
//
//   const bool isNew = CompanySetupStore::save(*db, profile, bank);
//   CompanySetupStore::read(*db, profile.id);                                  // == profile
//   CompanySetupStore::bankAccount(*db, profile.id, CompanySetupStore::primaryBankCode());  // == bank
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class SqliteDatabase;

// A bank account of the company as its ledger holds it (under "GRP_BANK_ACCOUNTS").
struct CompanyBankAccount {
    QString name;  // the ledger's English and Hindi name
    double openingBalance = 0.0;  // signed: positive for a debit opening, negative for a credit
    QString accountNo;
    QString ifsc;
    QString branch;

    // Field by field, the opening to the paisa.
    bool operator==(const CompanyBankAccount& other) const;
};

// The `companies` row the set-up writes. Texts are stored as given (empty stays empty).
struct CompanyProfile {
    QString id;
    QString name;
    QString gstin;
    QString pan;
    QString tanNo;
    std::optional<QString> tdsMode;  // "MANUAL" or "DYNAMIC", only with a TAN
    QString mobile;
    QString email;
    QString googleAccountEmail;
    QString pincode;
    QString street;
    QString area;
    QString district;
    QString state;
    QString msmeRegNo;
    QString proprietorName;
    QString fatherName;
    QString proprietorAddress;
    std::optional<QString> dob;  // "yyyy-MM-ddTHH:mm:ss.zzz"
    QString upiId;
    QString billTerms;
    QString financialYear;
    std::optional<QString> logoPath;
    bool isJobWorker = false;
    bool showBankDetails = true;
    bool showUpiSetup = false;
    bool showMsmeNumber = false;

    bool operator==(const CompanyProfile&) const = default;
};

// The switches of the `companies` row the voucher numbering page sets for the sales print.
struct CompanyPrintSwitches {
    bool showBankDetails = true;
    bool isJobWorker = false;
    bool showUpiSetup = false;
    QString upiId;

    bool operator==(const CompanyPrintSwitches&) const = default;
};

class CompanySetupStore {
  public:
    // The account code of the bank the set-up form holds.
    static QString primaryBankCode();

    // Why the profile (and the bank, when one is given) cannot be stored, or empty: no
    // identifier, a blank name, a TDS mode that is not "MANUAL" or "DYNAMIC" or comes without a
    // TAN, a bank without a name or with an opening the amount limit refuses.
    static QString refusal(const CompanyProfile& profile,
                           const std::optional<CompanyBankAccount>& primaryBank = std::nullopt);

    // Saves in one transaction: the primary bank ledger when one is given (a new one becomes the
    // default bank when the company has none; an existing one keeps whether it is), then the
    // `companies` row, and for a company that had no row the default groups and ledgers.
    // Returns true when the company row was new.
    // RAISES DataError with refusal()'s message before anything is written, and for any failure
    // on the way, with nothing of the save kept.
    static bool save(SqliteDatabase& db, const CompanyProfile& profile,
                     const std::optional<CompanyBankAccount>& primaryBank);

    // The company's row as the set-up saved it; nothing when there is none. RAISES DataError.
    static std::optional<CompanyProfile> read(SqliteDatabase& db, const QString& companyId);
    // Sets the print switches of the company's row; a company without a row is left as it is
    // (false then). No sync_log row: the numbering page keeps the same switches in the
    // company's preferences, and the row follows them. RAISES DataError, nothing changed.
    static bool savePrintSwitches(SqliteDatabase& db, const QString& companyId,
                                  const CompanyPrintSwitches& switches);
    // The company's print switches; nothing when it has no row. RAISES DataError.
    static std::optional<CompanyPrintSwitches> printSwitches(SqliteDatabase& db,
                                                             const QString& companyId);

    // The drive account the company is linked to; nothing when the row is missing or holds
    // NULL or an empty text. RAISES DataError.
    static std::optional<QString> linkedAccount(SqliteDatabase& db, const QString& companyId);

    // The bank ledger `accountCode` of the company; nothing when there is none (an opening of
    // NULL reads as 0). RAISES DataError.
    static std::optional<CompanyBankAccount> bankAccount(SqliteDatabase& db,
                                                         const QString& companyId,
                                                         const QString& accountCode);

    // Adds a further bank account under the first free "USR_ACC_<n>" with n >= `fromNumber`
    // (never the default bank), in one transaction with its log row. Returns the code.
    // RAISES DataError for an account refusal() refuses, before anything is written, and
    // for any failure, with nothing kept.
    static QString addBankAccount(SqliteDatabase& db, const QString& companyId,
                                  const CompanyBankAccount& account, qint64 fromNumber);

    // Whether a voucher, clearing date or opening row names the account. RAISES DataError.
    static bool bankAccountInUse(SqliteDatabase& db, const QString& companyId,
                                 const QString& accountCode);
    // Deletes the account's ledger with its log row, unless it is in use (checked inside the
    // transaction, so a voucher saved meanwhile keeps its account): false then, nothing
    // changed. RAISES DataError, with nothing changed.
    static bool deleteBankAccount(SqliteDatabase& db, const QString& companyId,
                                  const QString& accountCode);
};

}  // namespace orvanta
