// The account master's save (with the opening bills and the uncleared cheques) and delete.
#include "screens/masters/add_account_state.h"
#include "screens/masters/add_account_state_p.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <cmath>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/app_notifiers.h"
#include "services/accounts/account_codes.h"
#include "services/accounts/default_accounts_data.h"
#include "utils/data_error.h"
#include "services/db/company_lease.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/lookup/pincode_lookup.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/gst_state_codes.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "services/reports/bank_net_banking.h"
#include "services/tax/company_tds_helper.h"
#include "utils/clock.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// An absent value becomes an invalid QVariant, Qt's form of SQL NULL, while a present but empty
// string stays an empty string. The asset columns depend on that difference.
QVariant orNull(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}

// Zero-padding gives every part a fixed width, so for four-digit years the text sorts in date
// order: 5 April 2024 becomes 2024-04-05. The bill dates and the bank item dates both go through
// here, which keeps their stored form the same.
QString isoDate(const QDate& d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Used only for comparing, never for storing. simplified() trims the ends and folds inner runs of
// whitespace to one space, so "  Ravi   Traders " and "ravi traders" both give "ravi traders".
QString normalizedName(const QString& name) {
    return name.simplified().toLower();
}

// A save that stops inside its transaction with a notice for the user.
struct Refusal {
    // The type does not derive from std::exception, so the handler in _saveAccount would not catch
    // it. It has to be caught inside _writeAccount, which turns the text into an ordinary result.
    QString message;
};

// Tables and columns whose rows name a ledger: while any does, the ledger stays.
const std::pair<const char*, const char*> kLedgerUses[] = {
    {"invoice_master", "account_code"},
    {"invoice_extra_charges", "account_code"},
    {"payment_voucher_master", "account_code"},
    {"payment_voucher_master", "bank_cash_account_code"},
    {"payment_voucher_extra_lines", "account_code"},
    {"journal_entries", "account_code"},
    {"journal_entries", "tds_party_code"},
    {"contra_voucher_master", "dr_account_code"},
    {"contra_voucher_master", "cr_account_code"},
    {"tds_challans", "tds_ledger_code"},
    {"opening_balance_bills", "account_code"},
    {"opening_balance_bank_items", "account_code"},
    {"asset_depreciation_schedule", "account_code"},
};

// Walks kLedgerUses and stops at the first row that names the code. A table or column that this
// database does not have is skipped and so counts as no use. Callers run it inside their write
// transaction, so the answer still holds when the delete follows.
bool ledgerInUse(SqliteDatabase& db, const QString& companyId, const QString& code) {
    for (const auto& [table, column] : kLedgerUses) {
        const QString tableName = QString::fromLatin1(table);
        if (!db.tableExists(tableName)) continue;
        const QStringList columns = db.tableColumns(tableName);
        const QString col = QString::fromLatin1(column);
        if (!columns.contains(col)) continue;
        // Line tables without a company column are reached through their voucher's company
        // only in part; a code used by any company's line counts, which errs on keeping.
        const bool hasCompany = columns.contains(QStringLiteral("company_id"));
        // Table and column names cannot be bound as parameters, so they are quoted into the text;
        // the code and the company are bound. LIMIT 1 is enough because only the existence of a
        // row matters.
        const QString sql = QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(tableName) +
                            QStringLiteral(" WHERE ") + quoteIdentifier(col) +
                            QStringLiteral(" = ?") +
                            (hasCompany ? QStringLiteral(" AND company_id = ?") : QString()) +
                            QStringLiteral(" LIMIT 1");
        // The list must match the placeholders: one value for a table without company_id, two for
        // a table with it, in the order code, then company.
        QVariantList params{code};
        if (hasCompany) params << companyId;
        if (db.scalar(sql, params)) return true;
    }
    return false;
}

}  // namespace

// ---- save -----------------------------------------------------------------------------

QCoro::Task<AddAccountState::SaveResult> AddAccountState::_saveAccount() {
    using Kind = SaveResult::Kind;
    // A second press while a save is running ends here without touching the form or the running
    // save. No co_await stands between this test and the line that sets the flag, so two calls on
    // the same thread cannot both pass.
    if (_isSaving) co_return SaveResult{Kind::busy, {}, {}, false, {}, {}};
    // Taken before the first suspension, because the screen can be closed while the database work
    // runs. The watch then tells whether the members may still be used.
    const Lifeline::Watch alive = alive_.watch();
    SaveResult result;
    result.fieldErrors = validateForm();
    if (!result.fieldErrors.isEmpty()) co_return result;
    // This check and the next one are preconditions of _writeAccount, which dereferences the
    // group, the asset rate and the purchase date without testing them again.
    if (!_selectedGroup) {
        result.message = uiText("acc_please_select_group");
        co_return result;
    }
    if (_isFixedAsset() && (!_selectedAssetRate || !_purchaseDate)) {
        result.message = uiText("acc_asset_type_date_required");
        co_return result;
    }
    _isSaving = true;
    _changed();
    try {
        auto work9 = [this](SqliteDatabase& db) { return _writeAccount(db); };
        // Whatever _writeAccount returns, a refusal such as a duplicate name included, arrives
        // here as a normal result. Only exceptions go to the handler below.
        result = co_await runOnCompanyDatabase(companyId, work9);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error saving ledger: ") + QString::fromUtf8(e.what());
        // Starts from a fresh result so that a failure carries nothing but its own kind and
        // message.
        result = SaveResult{};
        result.kind = Kind::failed;
        result.message =
            AppStrings::template_(QStringLiteral("acc_failed_to_save_account_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
    }
    // If the screen has gone, no member may be touched, neither the flag nor the callback. The
    // result lives in the coroutine's own frame, so it can still be returned.
    if (alive.expired()) co_return result;
    _isSaving = false;
    // Only a new account is announced through onSaved; an edit reports itself through the result
    // alone. The flag is already cleared, so the callback does not find the form busy.
    if (result.kind == Kind::inserted && onSaved) onSaved(_nameController.trimmed());
    _changed();
    co_return result;
}

// Does the whole save in one transaction: name check, ledger row, opening bills, bank items and
// log entries. The kind becomes inserted or updated only after the commit, so a return before that
// point carries a message and leaves nothing committed.
AddAccountState::SaveResult AddAccountState::_writeAccount(SqliteDatabase& db) {
    using Kind = SaveResult::Kind;
    SaveResult result;
    const QString name = _nameController.trimmed();
    const double amount = parseAmount(_openingBalanceController);
    // One signed column holds both sides: 1500 on the debit side is stored as 1500, and 1500 on
    // the "Cr" side as -1500.
    const double signedOpening = _openingSide == QStringLiteral("Cr") ? -amount : amount;
    const bool party = _isDebtorOrCreditor();
    // Stays empty for an account that is not a debtor or creditor, for blank text and for text
    // that is not a whole number, and the column then gets NULL. "30" gives 30, while "30 days"
    // gives no value.
    std::optional<qint64> paymentDays;
    if (party && !_paymentTermsController.trimmed().isEmpty()) {
        bool ok = false;
        const qint64 n = _paymentTermsController.trimmed().toLongLong(&ok);
        if (ok) paymentDays = n;
    }
    const bool asset = _isFixedAsset();
    // The asset fields are filled only for a fixed asset. For other accounts they become NULL, so
    // an edit that moves an account out of that group also clears the old values.
    const std::optional<QString> assetCode =
        asset ? std::optional<QString>(_selectedAssetRate->assetCode) : std::nullopt;
    const std::optional<QString> blockId =
        asset ? std::optional<QString>(_selectedAssetRate->blockId) : std::nullopt;
    const QVariant rate = asset ? QVariant(_selectedAssetRate->ratePercent) : QVariant();
    const std::optional<QString> purchaseDate =
        asset ? std::optional<QString>(
                    _purchaseDate->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
              : std::nullopt;
    // Uses the plain amount, not the signed opening, so the written-down value does not turn
    // negative on the credit side.
    const QVariant currentValue = asset ? QVariant(amount) : QVariant();
    // Upper-cased once and used twice below: as the stored GSTIN and in the comparison with the
    // verified one. A GSTIN changed after its verification no longer matches, and gstin_verified
    // is then saved as NULL.
    const QString gstinUpper = _gstinController.trimmed().toUpper();
    const bool bankDetails = _hasBankDetails();
    const bool bank = _isBankAccount();
    const auto trimmed = [](const QString& s) { return s.trimmed(); };

    // One batch id ties together the log entries of this save, so a fixed asset and its
    // depreciation ledger are logged as a single change.
    const QString batch = SyncLogHelper::newBatchId();
    // An immediate transaction takes SQLite's write lock at the start, not at the first write. The
    // names read below therefore cannot change before the insert or update that relies on them.
    SqlTransaction txn(db, TransactionMode::Immediate);
    // The name check inside the save's own transaction: a second window, or a second press,
    // cannot slip the same name in between.
    for (const auto& r : db.query(QStringLiteral("SELECT account_code, name_en FROM ledgers "
                                                 "WHERE company_id = ?"),
                                  {companyId})) {
        // When editing, the account's own row is passed over; otherwise saving it with an
        // unchanged name would be refused as a duplicate of itself.
        if (_editingAccountCode &&
            text(r.value(QStringLiteral("account_code"))) == *_editingAccountCode)
            continue;
        // Compared here and not in SQL because SQLite's built-in lower() folds only ASCII letters,
        // while Qt's toLower() handles other scripts too.
        if (normalizedName(text(r.value(QStringLiteral("name_en")))) == normalizedName(name)) {
            result.message = uiText("acc_duplicate_name");
            result.focusName = true;
            return result;
        }
    }

    // The 24 values stand in exactly the order of the column list below, and both the insert and
    // the update bind them by position. A new field must go into both lists at the same place. The
    // typed name fills both name_en and name_hi.
    const QVariantList values{
        name,
        name,
        _selectedGroup->code,
        _shouldShowOpeningBalance() ? signedOpening : 0.0,
        trimmed(_phoneController),
        trimmed(_emailController),
        gstinUpper,
        party ? QVariant(_panController.trimmed().toUpper()) : QVariant(),
        party && _transporterDeclaration ? 1 : 0,
        trimmed(_addressController),
        trimmed(_pincodeController),
        trimmed(_cityController),
        trimmed(_stateController),
        _isMsmeRegistered ? QVariant(_msmeNoController.trimmed().toUpper()) : QVariant(),
        paymentDays ? QVariant(*paymentDays) : QVariant(),
        orNull(assetCode),
        orNull(blockId),
        rate,
        orNull(purchaseDate),
        bankDetails ? QVariant(trimmed(_bankAccountNoController)) : QVariant(),
        bankDetails ? QVariant(_ifscController.trimmed().toUpper()) : QVariant(),
        bank ? QVariant(trimmed(_netBankingUrlController)) : QVariant(),
        !_verifiedGstin.isEmpty() && _verifiedGstin == gstinUpper ? QVariant(_verifiedGstin)
                                                                  : QVariant(),
        bank ? QVariant(trimmed(_branchAddressController)) : QVariant(),
    };
    // The names are separated by a comma and one space, and the update splits on exactly that. A
    // different separator would leave two columns joined in one assignment.
    static const QString columns = QStringLiteral(
        "name_en, name_hi, group_code, opening_balance, phone, email, gstin, pan_no, "
        "transporter_declaration, address, pincode, city, state, msme_no, payment_terms_days, "
        "asset_code, block_id, depreciation_rate, purchase_date, bank_account_no, "
        "bank_ifsc_code, net_banking_url, gstin_verified, bank_branch_address");

    if (!_editingAccountCode) {
        // Under the write lock: a code another save took in the same millisecond moves on.
        const QString code =
            QStringLiteral("USR_ACC_") +
            QString::number(AccountCodes::nextFreeNumber(db, companyId, QStringLiteral("USR_ACC_"),
                                                         Clock::epochMillis()));
        // Streaming one QVariantList into another appends its elements, so this gives 2 + 24 + 1 =
        // 27 values for the 27 placeholders. The last two columns are literals: a user's account
        // is not a system ledger and not a GST ledger.
        QVariantList params{companyId, code};
        params << values << currentValue;
        db.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, ") + columns +
                       QStringLiteral(", current_wdv, is_system, is_gst_ledger) VALUES (?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, 'N', 0)"),
                   params);
        SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("INSERT"),
                                QStringLiteral("ledgers"), std::nullopt, code);
        // The bills and bank items need the new account code, so they follow the ledger row. An id
        // still held in the form but not stored under this code is not trusted for an update; that
        // entry is inserted as a new row.
        _persistOpeningBillBreakdown(db, code);
        _persistBankBreakdown(db, code);
        // A new fixed asset gets a companion ledger in the depreciation group, named by the
        // asset's code plus "_DEP". _deleteAccount finds it by the same suffix, so the two places
        // must change together. OR IGNORE leaves an existing companion as it is.
        if (asset) {
            const QString dep = code + QStringLiteral("_DEP");
            db.execute(QStringLiteral("INSERT OR IGNORE INTO ledgers (company_id, account_code, "
                                      "name_en, name_hi, group_code, is_system, is_gst_ledger, "
                                      "opening_balance) VALUES (?, ?, ?, ?, 'GRP_DEPRECIATION', "
                                      "'Y', 0, 0.0)"),
                       {companyId, dep, QString(QStringLiteral("Depreciation - ") + name),
                        QString(QStringLiteral("मूल्यह्रास - ") + name)});
            SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("INSERT"),
                                    QStringLiteral("ledgers"), std::nullopt, dep);
        }
        txn.commit();
        result.kind = Kind::inserted;
        result.code = code;
        // The note starts with a space so that it can be appended to a message: 30 days gives "
        // (Payment Terms: 30 Days)".
        if (paymentDays)
            result.paymentNote = QStringLiteral(" (Payment Terms: ") +
                                 QString::number(*paymentDays) + QStringLiteral(" Days)");
        return result;
    }

    const QString code = *_editingAccountCode;
    // Turns the shared column list into assignments, "name_en" into "name_en = ?" and so on, which
    // keeps the update in step with the insert.
    QStringList sets = columns.split(QStringLiteral(", "));
    for (QString& c : sets) c += QStringLiteral(" = ?");
    // The depreciation run carries the written-down value from year to year: once it has run,
    // an edit of the account must not put the cost back.
    sets << QStringLiteral(
        "current_wdv = CASE WHEN EXISTS (SELECT 1 FROM asset_depreciation_schedule s WHERE "
        "s.company_id = ledgers.company_id AND s.account_code = ledgers.account_code) THEN "
        "current_wdv ELSE ? END");
    // The order follows the placeholders: the 24 columns, the value for the ELSE branch, then the
    // WHERE clause with the code before the company, the reverse of the insert.
    QVariantList params = values;
    params << currentValue << code << companyId;
    const int changed =
        db.execute(QStringLiteral("UPDATE ledgers SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE account_code = ? AND company_id = ?"),
                   params);
    // SQLite counts matched rows even when their values stay the same, so zero means that the row
    // is gone, for example deleted in another window while the form was open. The exception
    // reaches the user as a failed save.
    if (changed == 0) throw DataError(QStringLiteral("the account no longer exists"));
    // A refused bill leaves before the commit, so the ledger update above and any bills already
    // deleted in the loop are not kept either.
    try {
        _persistOpeningBillBreakdown(db, code);
    } catch (const Refusal& r) {
        result.message = r.message;
        return result;
    }
    _persistBankBreakdown(db, code);
    SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("UPDATE"),
                            QStringLiteral("ledgers"), std::nullopt, code);
    txn.commit();
    result.kind = Kind::updated;
    result.code = code;
    result.message = uiText("acc_account_updated_successfully");
    return result;
}

// Brings the stored bills into line with the form by id: missing ones are deleted, known ones
// updated, the rest inserted. With 1, 2 and 3 stored and 1, 3 and a new bill in the form, 2 is
// deleted, 1 and 3 are updated and one row is added. Must run inside the caller's transaction.
void AddAccountState::_persistOpeningBillBreakdown(SqliteDatabase& db, const QString& code) {
    const QString side =
        _openingSide == QStringLiteral("Cr") ? QStringLiteral("CR") : QStringLiteral("DR");
    // Only the account's own opening bills: the carried settlements (settles_id set) keep
    // their side, amount and date whatever the account's opening side is.
    std::map<qint64, QString> stored;
    for (const auto& r : db.query(QStringLiteral("SELECT id, bill_ref FROM opening_balance_bills "
                                                 "WHERE company_id = ? AND account_code = ? AND "
                                                 "settles_id IS NULL"),
                                  {companyId, code}))
        stored[r.value(QStringLiteral("id")).toLongLong()] =
            text(r.value(QStringLiteral("bill_ref")));
    std::set<qint64> carried;
    for (const auto& r : db.query(QStringLiteral("SELECT id FROM opening_balance_bills WHERE "
                                                 "company_id = ? AND account_code = ? AND "
                                                 "settles_id IS NOT NULL"),
                                  {companyId, code}))
        carried.insert(r.value(QStringLiteral("id")).toLongLong());
    // Only ids that are both in the form and stored for this account count as kept. The updates
    // below match on the id alone, so this is what stops them from reaching another account's
    // rows.
    std::set<qint64> kept;
    for (const auto& b : _openingBills)
        if (b.id && stored.count(*b.id)) kept.insert(*b.id);
    for (const auto& [id, ref] : stored) {
        if (kept.count(id)) continue;
        // A bill that a live payment or receipt settles keeps that settlement's reference.
        const bool settled =
            db.scalar(QStringLiteral("SELECT 1 FROM payment_clearance_entries c JOIN "
                                     "payment_voucher_master p ON p.id = c.payment_voucher_id "
                                     "WHERE c.against_opening_bill_id = ? AND "
                                     "COALESCE(p.is_cancelled, 0) = 0 LIMIT 1"),
                      {id})
                .has_value();
        // A voucher whose is_cancelled is NULL counts as live and blocks the removal; a cancelled
        // one does not. The bill's reference goes into the message so that the user can tell which
        // bill is held.
        if (settled)
            throw Refusal{AppStrings::template_(QStringLiteral("acc_opening_bill_in_use_template"),
                                                {{QStringLiteral("ref"), ref}})};
        db.execute(QStringLiteral("DELETE FROM opening_balance_bills WHERE id = ?"), {id});
    }
    for (const auto& b : _openingBills) {
        // A carried settlement handed in as a bill is neither rewritten nor copied.
        if (b.id && carried.count(*b.id)) continue;
        // The side is rewritten along with the bill, so switching the account from debit to credit
        // turns all its own bills to "CR" as well.
        if (b.id && kept.count(*b.id)) {
            db.execute(QStringLiteral("UPDATE opening_balance_bills SET bill_ref = ?, bill_date = "
                                      "?, amount = ?, dr_cr = ? WHERE id = ?"),
                       {b.billRef, isoDate(b.billDate), b.amount, side, *b.id});
        } else {
            db.execute(QStringLiteral("INSERT INTO opening_balance_bills (company_id, "
                                      "account_code, bill_ref, bill_date, amount, dr_cr) VALUES "
                                      "(?, ?, ?, ?, ?, ?)"),
                       {companyId, code, b.billRef, isoDate(b.billDate), b.amount, side});
        }
    }
}

// Works like the opening bills, matching by id, but over two form lists that share one table and
// differ only in item_type. It must likewise run inside the caller's transaction.
void AddAccountState::_persistBankBreakdown(SqliteDatabase& db, const QString& code) {
    std::set<qint64> stored;
    for (const auto& r : db.query(QStringLiteral("SELECT id FROM opening_balance_bank_items "
                                                 "WHERE company_id = ? AND account_code = ?"),
                                  {companyId, code}))
        stored.insert(r.value(QStringLiteral("id")).toLongLong());
    // Ids from both lists go into one set, so a cheque moved from issued to deposited keeps its
    // row and only changes its item_type.
    std::set<qint64> kept;
    for (const auto* list : {&_issuedItems, &_depositedItems})
        for (const auto& item : *list)
            if (item.id && stored.count(*item.id)) kept.insert(*item.id);
    for (qint64 id : stored)
        if (!kept.count(id))
            db.execute(QStringLiteral("DELETE FROM opening_balance_bank_items WHERE id = ?"), {id});
    // Pairs each list with its stored type, so one loop serves both. The pointers avoid copying
    // the lists.
    const std::pair<const std::vector<UnclearedBankItem>*, QString> lists[] = {
        {&_issuedItems, QStringLiteral("ISSUED")}, {&_depositedItems, QStringLiteral("DEPOSITED")}};
    for (const auto& [list, type] : lists) {
        for (const auto& item : *list) {
            // A kept row keeps its clearing date: only the reconciliation sets it.
            if (item.id && kept.count(*item.id)) {
                db.execute(QStringLiteral("UPDATE opening_balance_bank_items SET item_type = ?, "
                                          "ref_no = ?, ref_date = ?, amount = ? WHERE id = ?"),
                           {type, item.refNo, isoDate(item.refDate), item.amount, *item.id});
            } else {
                // A new item starts with no clearing date, which marks it as still uncleared.
                db.execute(QStringLiteral("INSERT INTO opening_balance_bank_items (company_id, "
                                          "account_code, item_type, ref_no, ref_date, amount, "
                                          "clr_date) VALUES (?, ?, ?, ?, ?, ?, NULL)"),
                           {companyId, code, type, item.refNo, isoDate(item.refDate), item.amount});
            }
        }
    }
}

// ---- delete ---------------------------------------------------------------------------

QCoro::Task<AddAccountState::DeleteResult> AddAccountState::_deleteAccount(QString accountCode) {
    // As in the save, the watch comes before the first suspension. The account code is taken by
    // value, so it lives in the coroutine's frame and stays valid while the database work refers
    // to it.
    const Lifeline::Watch alive = alive_.watch();
    DeleteResult result;
    try {
        // The work has three outcomes: true when the account was deleted, false when it is in use,
        // and an exception when it is missing or is a bank account. The company id is copied into
        // the lambda and not read through the screen object.
        auto work10 = [&, id = companyId](SqliteDatabase& db) {
            // The write lock is held from here to the commit, so no other connection can post a
            // voucher to the account between the use check and the delete.
            SqlTransaction txn(db, TransactionMode::Immediate);
            const auto group = db.scalar(QStringLiteral("SELECT group_code FROM ledgers "
                                                        "WHERE company_id = ? AND "
                                                        "account_code = ?"),
                                         {id, accountCode});
            if (!group) throw DataError(QStringLiteral("the account no longer exists"));
            if (group->toString() == kBankGroup)
                throw DataError(QStringLiteral("bank accounts are kept in company set-up"));
            const QString dep = accountCode + QStringLiteral("_DEP");
            const bool hasDep =
                db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                         "account_code = ?"),
                          {id, dep})
                    .has_value();
            // Both ledgers are checked before either is deleted. A depreciation ledger that has
            // entries therefore also keeps its asset, and neither is left without the other.
            if (ledgerInUse(db, id, accountCode) || (hasDep && ledgerInUse(db, id, dep)))
                return false;
            const QString batch = SyncLogHelper::newBatchId();
            db.execute(QStringLiteral("DELETE FROM ledgers WHERE account_code = ? AND "
                                      "company_id = ?"),
                       {accountCode, id});
            SyncLogHelper::logEntry(txn, batch, id, QStringLiteral("DELETE"),
                                    QStringLiteral("ledgers"), std::nullopt, accountCode);
            // The companion goes in the same transaction and under the same batch id, so the pair
            // disappears together or not at all.
            if (hasDep) {
                db.execute(QStringLiteral("DELETE FROM ledgers WHERE account_code = ? AND "
                                          "company_id = ?"),
                           {dep, id});
                SyncLogHelper::logEntry(txn, batch, id, QStringLiteral("DELETE"),
                                        QStringLiteral("ledgers"), std::nullopt, dep);
            }
            txn.commit();
            return true;
        };
        const bool deleted = co_await runOnCompanyDatabase(companyId, work10);
        if (!deleted) {
            result.message = uiText("acc_account_in_use_cannot_delete");
            co_return result;
        }
    } catch (const std::exception& e) {
        result.message =
            AppStrings::template_(QStringLiteral("acc_failed_to_save_account_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
        co_return result;
    }
    // Set before the lifetime check, because the delete is already committed and the caller should
    // learn of it even when the screen has closed.
    result.ok = true;
    result.message = uiText("acc_account_deleted_successfully");
    if (alive.expired()) co_return result;
    // An empty optional compares unequal to any code, so a form that is entering a new account is
    // not reset. Only the form that was showing the deleted account starts afresh.
    if (_editingAccountCode == accountCode) {
        result.formReset = true;
        // The screen may close during this wait too, but afterwards only the local result is used,
        // so no second lifetime check is needed.
        co_await _resetFormForNewEntry();
    } else {
        co_await _loadDiffBaseline();
    }
    co_return result;
}

}  // namespace orvanta
