/*
 * Stores a company's set-up in SQL: its `companies` row and its bank accounts, which are rows of
 * `ledgers`. save(), addBankAccount() and deleteBankAccount() share one shape: a batch id, an
 * immediate transaction, the change with its sync log entry, then the commit. The first two
 * validate their input before the transaction opens. save() and read() take the column list from
 * profileColumns(), so a new profile column needs an entry there, in profileValues() at the same
 * position, and in read().
 */
#include "services/company/company_setup_store.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include "services/accounts/account_codes.h"
#include "services/accounts/default_accounts_data.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Used both to file a bank ledger and to look for an existing default bank, so the two cannot
// drift apart.
const QString kBankAccountsGroup = QStringLiteral("GRP_BANK_ACCOUNTS");

// The columns of the `companies` row in the order profileValues() gives them; the id first.
const QStringList& profileColumns() {
    // The literals are joined before the split, so each but the last must end in a space; without
    // it two names would fuse, as in "google_account_emailpincode".
    static const QStringList columns =
        QStringLiteral("id name gstin pan tan_no tds_mode mobile email google_account_email "
                       "pincode street area district state msme_reg_no proprietor_name "
                       "father_name proprietor_address dob upi_id bill_terms financial_year "
                       "logo_path is_job_worker show_bank_details show_upi_setup show_msme_number")
            .split(QLatin1Char(' '));
    return columns;
}

// An unset optional becomes an invalid QVariant, which stands for NULL in the bound values;
// optionalOf() is the way back.
QVariant orNull(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}

// Must follow profileColumns() entry by entry, as save() binds by position: orNull(p.tdsMode), the
// sixth value, lands in tds_mode, the sixth column. A misplaced value would go into another column
// without a compile error.
QVariantList profileValues(const CompanyProfile& p) {
    return {p.id,
            p.name,
            p.gstin,
            p.pan,
            p.tanNo,
            orNull(p.tdsMode),
            p.mobile,
            p.email,
            p.googleAccountEmail,
            p.pincode,
            p.street,
            p.area,
            p.district,
            p.state,
            p.msmeRegNo,
            p.proprietorName,
            p.fatherName,
            p.proprietorAddress,
            orNull(p.dob),
            p.upiId,
            p.billTerms,
            p.financialYear,
            orNull(p.logoPath),
            p.isJobWorker ? 1 : 0,
            p.showBankDetails ? 1 : 0,
            p.showUpiSetup ? 1 : 0,
            p.showMsmeNumber ? 1 : 0};
}

// Twelve placeholders: the company id and the code, the nine values of bankFields(), then the
// default flag, in the order insertBank() binds them.
const QString kInsertBank = QStringLiteral(
    "INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, is_system, "
    "is_gst_ledger, opening_balance, bank_account_no, bank_ifsc_code, bank_branch_address, "
    "is_default_bank) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The ledger columns a bank account sets, from name_en to bank_branch_address.
QVariantList bankFields(const CompanyBankAccount& a) {
    // The same nine values serve the INSERT and the UPDATE in save(), so both column lists must
    // keep this order. The name fills name_en and name_hi; "N" and 0 go to is_system and
    // is_gst_ledger.
    return {a.name, a.name, kBankAccountsGroup, QStringLiteral("N"), 0, a.openingBalance,
            a.accountNo, a.ifsc, a.branch};
}

void insertBank(SqliteDatabase& db, const QString& companyId, const QString& code,
                const CompanyBankAccount& a, bool isDefault) {
    QVariantList v = {companyId, code};
    v << bankFields(a) << (isDefault ? 1 : 0);
    db.execute(kInsertBank, v);
}

// NULL and a column absent from the row both read as an empty text.
QString textOf(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Unlike textOf(), this keeps NULL apart from an empty text.
std::optional<QString> optionalOf(const QVariant& v) {
    return v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// An empty result means the account is accepted. Trimming serves the check alone: a name of blanks
// is refused, while one with spaces around it is stored as given.
QString bankRefusal(const CompanyBankAccount& a) {
    if (a.name.trimmed().isEmpty()) return QStringLiteral("a bank account needs a name");
    if (!figure_limits::amountFits(a.openingBalance))
        return QStringLiteral("the bank's opening balance is no amount: ") +
               QString::number(a.openingBalance);
    return {};
}

}  // namespace

bool CompanyBankAccount::operator==(const CompanyBankAccount& other) const {
    // Openings are compared through money::toPaise because doubles can differ where the money does
    // not: 0.1 + 0.2 is not equal to 0.3 as a double, though both mean 30 paise.
    return name == other.name && money::toPaise(openingBalance) ==
                                     money::toPaise(other.openingBalance) &&
           accountNo == other.accountNo && ifsc == other.ifsc && branch == other.branch;
}

// One fixed code for the primary bank, by which a later save() finds the ledger and updates it
// instead of adding another.
QString CompanySetupStore::primaryBankCode() {
    return QStringLiteral("ACC_PRIMARY_BANK");
}

QString CompanySetupStore::refusal(const CompanyProfile& p,
                                   const std::optional<CompanyBankAccount>& primaryBank) {
    if (p.id.trimmed().isEmpty()) return QStringLiteral("a company profile needs its identifier");
    if (p.name.trimmed().isEmpty()) return QStringLiteral("a company profile needs a name");
    // The mode is compared exactly, so "manual" is refused, and so is a mode that is set but
    // empty. A TAN without a mode passes, since the TAN is looked at only when a mode is set.
    if (p.tdsMode) {
        if (*p.tdsMode != QStringLiteral("MANUAL") && *p.tdsMode != QStringLiteral("DYNAMIC"))
            return QStringLiteral("no TDS mode: ") + *p.tdsMode;
        if (p.tanNo.trimmed().isEmpty()) return QStringLiteral("a TDS mode needs a TAN");
    }
    return primaryBank ? bankRefusal(*primaryBank) : QString();
}

bool CompanySetupStore::save(SqliteDatabase& db, const CompanyProfile& p,
                             const std::optional<CompanyBankAccount>& primaryBank) {
    if (const QString why = refusal(p, primaryBank); !why.isEmpty()) throw DataError(why);
    const QString batch = SyncLogHelper::newBatchId();
    const QString bankCode = primaryBankCode();
    // Immediate takes SQLite's write lock at the start, so no other connection can add the ledger
    // or the company row between the existence checks below and the writes that depend on them.
    SqlTransaction txn(db, TransactionMode::Immediate);
    // Without a bank this step is skipped: passing none does not delete a primary bank stored
    // earlier.
    if (primaryBank) {
        const bool exists =
            db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                     "account_code = ?"),
                      {p.id, bankCode})
                .has_value();
        if (!exists) {
            // Looked up before the insert, so the new ledger takes the default flag only when no
            // bank ledger of the company holds it; otherwise there would be two defaults.
            const bool anyDefault =
                db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                         "group_code = ? AND is_default_bank = 1"),
                          {p.id, kBankAccountsGroup})
                    .has_value();
            insertBank(db, p.id, bankCode, *primaryBank, !anyDefault);
            SyncLogHelper::logEntry(txn, batch, p.id, QStringLiteral("INSERT"),
                                    QStringLiteral("ledgers"), std::nullopt, bankCode);
        } else {
            QVariantList v = bankFields(*primaryBank);
            // The two WHERE values follow the nine SET values, eleven for eleven placeholders.
            // is_default_bank is not in the SET list, which is how an existing ledger keeps its
            // flag.
            v << p.id << bankCode;
            db.execute(
                QStringLiteral("UPDATE ledgers SET name_en = ?, name_hi = ?, group_code = ?, "
                               "is_system = ?, is_gst_ledger = ?, opening_balance = ?, "
                               "bank_account_no = ?, bank_ifsc_code = ?, "
                               "bank_branch_address = ? WHERE company_id = ? AND "
                               "account_code = ?"),
                v);
            SyncLogHelper::logEntry(txn, batch, p.id, QStringLiteral("UPDATE"),
                                    QStringLiteral("ledgers"), std::nullopt, bankCode);
        }
    }
    // Must be read before the row is written: it chooses between INSERT and UPDATE and gives the
    // return value, and after an insert the same query would find the row.
    const bool rowExists =
        db.scalar(QStringLiteral("SELECT 1 FROM companies WHERE id = ? LIMIT 1"), {p.id})
            .has_value();
    const QStringList& columns = profileColumns();
    const QVariantList values = profileValues(p);
    if (!rowExists) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        db.execute(QStringLiteral("INSERT INTO companies (") + columns.join(QStringLiteral(", ")) +
                       QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                       QLatin1Char(')'),
                   values);
        SyncLogHelper::logEntry(txn, batch, p.id, QStringLiteral("INSERT"),
                                QStringLiteral("companies"), std::nullopt, p.id);
        // A new company is ready for its first voucher: the default groups and ledgers.
        DefaultAccountsData::seedCompany(db, p.id);
    } else {
        QStringList sets;
        // Starts at 1 to leave the id out of the SET list. values.mid(1) drops the same entry, and
        // the id is appended for the WHERE: 27 columns give 26 assignments and 27 bound values.
        for (int i = 1; i < columns.size(); ++i) sets << columns[i] + QStringLiteral(" = ?");
        QVariantList v = values.mid(1);
        v << p.id;
        db.execute(QStringLiteral("UPDATE companies SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE id = ?"),
                   v);
        SyncLogHelper::logEntry(txn, batch, p.id, QStringLiteral("UPDATE"),
                                QStringLiteral("companies"), std::nullopt, p.id);
    }
    txn.commit();
    return !rowExists;
}

std::optional<CompanyProfile> CompanySetupStore::read(SqliteDatabase& db,
                                                      const QString& companyId) {
    const auto rows =
        db.query(QStringLiteral("SELECT ") + profileColumns().join(QStringLiteral(", ")) +
                     QStringLiteral(" FROM companies WHERE id = ? LIMIT 1"),
                 {companyId});
    if (rows.empty()) return std::nullopt;
    const QVariantMap& r = rows.front();
    const auto text = [&r](const char* column) { return textOf(r.value(QLatin1String(column))); };
    const auto optional = [&r](const char* column) {
        return optionalOf(r.value(QLatin1String(column)));
    };
    // NULL takes the value of `otherwise`, and any number but 0 is true. The fallbacks passed
    // below match the defaults in CompanyProfile, so a NULL show_bank_details reads as true.
    const auto flag = [&r](const char* column, bool otherwise) {
        const QVariant v = r.value(QLatin1String(column));
        return v.isNull() ? otherwise : v.toLongLong() != 0;
    };
    CompanyProfile p;
    p.id = text("id");
    p.name = text("name");
    p.gstin = text("gstin");
    p.pan = text("pan");
    p.tanNo = text("tan_no");
    // Read as an optional, so a NULL mode comes back unset and saving the profile again writes
    // NULL, not an empty text.
    p.tdsMode = optional("tds_mode");
    p.mobile = text("mobile");
    p.email = text("email");
    p.googleAccountEmail = text("google_account_email");
    p.pincode = text("pincode");
    p.street = text("street");
    p.area = text("area");
    p.district = text("district");
    p.state = text("state");
    p.msmeRegNo = text("msme_reg_no");
    p.proprietorName = text("proprietor_name");
    p.fatherName = text("father_name");
    p.proprietorAddress = text("proprietor_address");
    p.dob = optional("dob");
    p.upiId = text("upi_id");
    p.billTerms = text("bill_terms");
    p.financialYear = text("financial_year");
    p.logoPath = optional("logo_path");
    p.isJobWorker = flag("is_job_worker", false);
    p.showBankDetails = flag("show_bank_details", true);
    p.showUpiSetup = flag("show_upi_setup", false);
    p.showMsmeNumber = flag("show_msme_number", false);
    return p;
}

bool CompanySetupStore::savePrintSwitches(SqliteDatabase& db, const QString& companyId,
                                          const CompanyPrintSwitches& w) {
    // upi_id is written together with the switches, so an empty w.upiId clears the stored one. The
    // row count tells an updated company from one without a row.
    return db.execute(QStringLiteral("UPDATE companies SET show_bank_details = ?, "
                                     "is_job_worker = ?, show_upi_setup = ?, upi_id = ? "
                                     "WHERE id = ?"),
                      {w.showBankDetails ? 1 : 0, w.isJobWorker ? 1 : 0, w.showUpiSetup ? 1 : 0,
                       w.upiId, companyId}) > 0;
}

std::optional<CompanyPrintSwitches> CompanySetupStore::printSwitches(SqliteDatabase& db,
                                                                     const QString& companyId) {
    // Goes through read(), so a NULL switch gets the same fallback here as in the full profile.
    const std::optional<CompanyProfile> p = read(db, companyId);
    if (!p) return std::nullopt;
    // The values follow the member order of CompanyPrintSwitches. The first three are bools, so a
    // swap would compile unnoticed.
    return CompanyPrintSwitches{p->showBankDetails, p->isJobWorker, p->showUpiSetup, p->upiId};
}

std::optional<QString> CompanySetupStore::linkedAccount(SqliteDatabase& db,
                                                        const QString& companyId) {
    const auto v = db.scalar(
        QStringLiteral("SELECT google_account_email FROM companies WHERE id = ? LIMIT 1"),
        {companyId});
    // A company never linked holds an empty text (the set-up saves one) or NULL.
    const std::optional<QString> email = v ? optionalOf(*v) : std::nullopt;
    if (!email || email->isEmpty()) return std::nullopt;
    return email;
}

std::optional<CompanyBankAccount> CompanySetupStore::bankAccount(SqliteDatabase& db,
                                                                 const QString& companyId,
                                                                 const QString& accountCode) {
    // Found by company and code with no test of the group, so the code of a ledger outside the
    // bank group returns that ledger too. The name is taken from name_en; bankFields() writes the
    // same text to name_hi.
    const auto rows = db.query(
        QStringLiteral("SELECT name_en, opening_balance, bank_account_no, bank_ifsc_code, "
                       "bank_branch_address FROM ledgers WHERE company_id = ? AND "
                       "account_code = ? LIMIT 1"),
        {companyId, accountCode});
    if (rows.empty()) return std::nullopt;
    const QVariantMap& r = rows.front();
    CompanyBankAccount a;
    a.name = textOf(r.value(QStringLiteral("name_en")));
    const QVariant opening = r.value(QStringLiteral("opening_balance"));
    a.openingBalance = opening.isNull() ? 0.0 : opening.toDouble();
    a.accountNo = textOf(r.value(QStringLiteral("bank_account_no")));
    a.ifsc = textOf(r.value(QStringLiteral("bank_ifsc_code")));
    a.branch = textOf(r.value(QStringLiteral("bank_branch_address")));
    return a;
}

// With USR_ACC_1 and USR_ACC_2 taken, a fromNumber of 1 gives USR_ACC_3, and a fromNumber of 10
// gives USR_ACC_10 if that is free.
QString CompanySetupStore::addBankAccount(SqliteDatabase& db, const QString& companyId,
                                          const CompanyBankAccount& account, qint64 fromNumber) {
    if (const QString why = bankRefusal(account); !why.isEmpty()) throw DataError(why);
    const QString batch = SyncLogHelper::newBatchId();
    SqlTransaction txn(db, TransactionMode::Immediate);
    // Under the write lock: a code another window took a moment ago moves on.
    const QString code =
        QStringLiteral("USR_ACC_") +
        QString::number(
            AccountCodes::nextFreeNumber(db, companyId, QStringLiteral("USR_ACC_"), fromNumber));
    insertBank(db, companyId, code, account, false);
    SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("INSERT"),
                            QStringLiteral("ledgers"), std::nullopt, code);
    txn.commit();
    return code;
}

bool CompanySetupStore::bankAccountInUse(SqliteDatabase& db, const QString& companyId,
                                         const QString& accountCode) {
    // ?1 and ?2 are numbered parameters, so two bound values serve all nine EXISTS tests. Payment
    // extra lines, journal entries and invoice charges are joined to their master rows, because
    // the company is tested there. A new table that names ledger accounts needs its own test here,
    // or deleteBankAccount() would remove a ledger still in use.
    const auto found = db.scalar(
        QStringLiteral(
            "SELECT EXISTS(SELECT 1 FROM payment_voucher_master WHERE company_id = ?1 AND "
            "(account_code = ?2 OR bank_cash_account_code = ?2)) "
            "OR EXISTS(SELECT 1 FROM payment_voucher_extra_lines l JOIN payment_voucher_master "
            "m ON m.id = l.payment_voucher_id WHERE m.company_id = ?1 AND l.account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM contra_voucher_master WHERE company_id = ?1 AND "
            "(dr_account_code = ?2 OR cr_account_code = ?2)) "
            "OR EXISTS(SELECT 1 FROM journal_entries e JOIN journal_master j ON j.id = "
            "e.journal_id WHERE j.company_id = ?1 AND e.account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM invoice_master WHERE company_id = ?1 AND "
            "account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM invoice_extra_charges c JOIN invoice_master i ON i.id = "
            "c.invoice_id WHERE i.company_id = ?1 AND c.account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM bank_reconciliation_status WHERE company_id = ?1 AND "
            "bank_account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM opening_balance_bank_items WHERE company_id = ?1 AND "
            "account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM opening_balance_bills WHERE company_id = ?1 AND "
            "account_code = ?2)"),
        {companyId, accountCode});
    // The OR of the tests yields 0 or 1; a query that gives no value counts as not in use.
    return found.value_or(0).toBool();
}

bool CompanySetupStore::deleteBankAccount(SqliteDatabase& db, const QString& companyId,
                                          const QString& accountCode) {
    const QString batch = SyncLogHelper::newBatchId();
    SqlTransaction txn(db, TransactionMode::Immediate);
    // Nothing has been written at this point, so returning without commit() leaves the data as it
    // was.
    if (bankAccountInUse(db, companyId, accountCode)) return false;
    db.execute(QStringLiteral("DELETE FROM ledgers WHERE company_id = ? AND account_code = ?"),
               {companyId, accountCode});
    // Logged inside the transaction, so the deletion and its log entry are kept or dropped
    // together.
    SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("DELETE"),
                            QStringLiteral("ledgers"), std::nullopt, accountCode);
    txn.commit();
    return true;
}

}  // namespace orvanta
