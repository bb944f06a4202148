#pragma once
// The store of the account master: it checks a LedgerAccount, saves it in one immediate
// transaction with its sync_log rows and reads a ledger back as the same value.
//
//   const AccountMasterStore::Saved saved = AccountMasterStore::save(db, account);
//   if (saved.kind == AccountMasterStore::Saved::Kind::nameTaken) ...tell the user...
//   const std::optional<LedgerAccount> again = AccountMasterStore::read(db, co, saved.code);
//
// Opening bills and uncleared cheques keep their row ids across saves: a payment or receipt
// settles a bill by its id and the bank reconciliation writes a cheque's clearing date on its
// row, so a save updates kept rows in place, inserts new ones and deletes only removed ones.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

#include "services/accounts/account_master.h"

namespace orvanta {

class PreferenceStore;
class SqliteDatabase;

class AccountMasterStore {
  public:
    struct Saved {
        enum class Kind {
            inserted,
            updated,
            nameTaken,    // another ledger of the company has the name (blanks and case aside)
            billSettled,  // a removed opening bill is settled by a live payment or receipt
        };
        Kind kind = Kind::inserted;
        QString code;            // the saved ledger's code (inserted, updated)
        QString settledBillRef;  // billSettled: the bill's reference
    };

    // Why `account` cannot be stored, or empty: no company, no name, no group, a bill side
    // other than DR or CR, an opening bill or cheque without its reference or a valid date, or a
    // figure beyond what an amount takes.
    static QString refusal(const LedgerAccount& account);

    // Saves `account` in one immediate transaction: a new one (no accountCode) under the next
    // free USR_ACC_ code, with the depreciation ledger of a fixed asset; a kept one over its
    // row. The ledger rows are logged under one batch. The name check runs inside the
    // transaction, so two windows cannot slip the same name in. Answers nameTaken and
    // billSettled with nothing written.
    // RAISES DataError with refusal()'s message before anything is written, "the account no
    // longer exists" for a kept code without its row, and for any failure on the way, with
    // nothing of the save kept.
    static Saved save(SqliteDatabase& db, const LedgerAccount& account);

    // The ledger `code` of the company with its opening rows as save() took them (the row ids
    // of the bills and cheques filled in); nothing when there is none. The bill side is the
    // stored bills' one, without bills the opening balance's. RAISES DataError.
    static std::optional<LedgerAccount> read(SqliteDatabase& db, const QString& companyId,
                                             const QString& code);
    // The ledger's opening bills, carried settlements and uncleared cheques. RAISES DataError.
    static AccountOpeningRows openingRows(SqliteDatabase& db, const QString& companyId,
                                          const QString& code);

    enum class Removal { removed, inUse };
    // Deletes the ledger `code` and its depreciation ledger, logged, in one transaction, when no
    // stored row names either; inUse (nothing deleted) otherwise. RAISES DataError for a ledger
    // that no longer exists and for a bank account (kept in company set-up).
    static Removal remove(SqliteDatabase& db, const QString& companyId, const QString& code);

    // The ledger row `code` of the company; nothing when there is none. RAISES DataError.
    static std::optional<QVariantMap> ledgerRow(SqliteDatabase& db, const QString& companyId,
                                                const QString& code);
    // Every ledger row of the company. RAISES DataError.
    static std::vector<QVariantMap> ledgerRows(SqliteDatabase& db, const QString& companyId);
    // The English names of the company's ledgers but `skipCode`. RAISES DataError.
    static QStringList otherNames(SqliteDatabase& db, const QString& companyId,
                                  const std::optional<QString>& skipCode);
    // The sum of the opening balances of the company's ledgers but `skipCode`. RAISES DataError.
    static double openingTotal(SqliteDatabase& db, const QString& companyId,
                               const std::optional<QString>& skipCode);
    // Whether the company prints an MSME number (its setting on and a number given in `prefs`).
    static bool companyShowsMsme(PreferenceStore& prefs, const QString& companyId);
};

}  // namespace orvanta
