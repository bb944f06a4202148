/*
 * Keeps a ledger together with its opening bills and uncleared cheques: reading gathers the rows
 * into one LedgerAccount, and saving spreads it back over ledgers, opening_balance_bills and
 * opening_balance_bank_items. A save refuses bad values first, then takes the write lock, checks
 * the name and writes everything under a single commit. Removal looks for uses of the account and
 * of its depreciation ledger before it deletes. Both report some refusals by returning ahead of
 * the commit, so new writes belong between the lock and the commit. Ledger changes are also
 * entered in the sync log there.
 */
#include "account_master_store.h"

#include <map>
#include <set>
#include <utility>

#include "services/accounts/account_codes.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"

namespace orvanta {

namespace {

const QString kMasterBankGroup = QStringLiteral("GRP_BANK_ACCOUNTS");
const QString kMasterLedgers = QStringLiteral("ledgers");

QString masterText(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// NULL becomes an absent value, which masterOrNull turns into NULL again on the way back, so "not
// given" survives a read followed by a save.
std::optional<QString> masterOptionalText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

QVariant masterOrNull(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}

// Zero-padded so that text order is date order, which the ORDER BY on bill_date and ref_date
// relies on: 1 April 2024 gives 2024-04-01. An invalid date must not get here; refusal stops those
// first.
QString masterIsoDate(const QDate& d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// A stored date, or today when it does not parse.
QDate masterStoredDate(const QVariant& v) {
    // The first ten characters drop a time part: 2024-04-01T00:00:00.000 reads as 2024-04-01. NULL
    // gives an empty text, which does not parse, so it becomes today.
    const QDate d = QDate::fromString(masterText(v).left(10), Qt::ISODate);
    return d.isValid() ? d : Clock::today();
}

// Trims the ends, folds inner runs of white space to one space and ignores case, so "  City
// Stores " equals "city stores".
QString masterNormalizedName(const QString& name) {
    return name.simplified().toLower();
}

// Tables and columns whose rows name a ledger: while any does, the ledger stays.
const std::pair<const char*, const char*> kMasterLedgerUses[] = {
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

// Runs one query for each listed pair and stops at the first hit. It takes no lock itself, so a
// caller that deletes on the answer must already hold the write transaction.
bool masterLedgerInUse(SqliteDatabase& db, const QString& companyId, const QString& code) {
    for (const auto& [table, column] : kMasterLedgerUses) {
        const QString tableName = QString::fromLatin1(table);
        // A table or column the database lacks cannot name the ledger, and querying it would be an
        // SQL error.
        if (!db.tableExists(tableName)) continue;
        const QStringList columns = db.tableColumns(tableName);
        const QString col = QString::fromLatin1(column);
        if (!columns.contains(col)) continue;
        // Line tables without a company column are reached through their voucher's company
        // only in part; a code used by any company's line counts, which errs on keeping.
        const bool hasCompany = columns.contains(QStringLiteral("company_id"));
        const QString sql = QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(tableName) +
                            QStringLiteral(" WHERE ") + quoteIdentifier(col) +
                            QStringLiteral(" = ?") +
                            (hasCompany ? QStringLiteral(" AND company_id = ?") : QString()) +
                            QStringLiteral(" LIMIT 1");
        // The company is bound only when its condition is in the text; marks and values have to
        // match in number.
        QVariantList params{code};
        if (hasCompany) params << companyId;
        if (db.scalar(sql, params)) return true;
    }
    return false;
}

// Compares in memory, because a plain SQL comparison would not fold spaces and case the way
// masterNormalizedName does.
bool masterNameTaken(SqliteDatabase& db, const LedgerAccount& a) {
    const QString name = masterNormalizedName(a.name);
    for (const auto& r : db.query(QStringLiteral("SELECT account_code, name_en FROM ledgers "
                                                 "WHERE company_id = ?"),
                                  {a.companyId})) {
        // An edit skips its own row, or saving an account with its name unchanged would report the
        // name as taken.
        if (a.accountCode && masterText(r.value(QStringLiteral("account_code"))) == *a.accountCode)
            continue;
        if (masterNormalizedName(masterText(r.value(QStringLiteral("name_en")))) == name)
            return true;
    }
    return false;
}

// Three places depend on this text: the INSERT uses it as it stands, the UPDATE splits it at ", ",
// and masterColumnValues follows its order. The 24 names must match the 24 values, so a new column
// needs a value at the same position and one more mark in the INSERT.
const QString kMasterColumns = QStringLiteral(
    "name_en, name_hi, group_code, opening_balance, phone, email, gstin, pan_no, "
    "transporter_declaration, address, pincode, city, state, msme_no, payment_terms_days, "
    "asset_code, block_id, depreciation_rate, purchase_date, bank_account_no, "
    "bank_ifsc_code, net_banking_url, gstin_verified, bank_branch_address");

// The values of kMasterColumns, in its order.
QVariantList masterColumnValues(const LedgerAccount& a) {
    // The single name fills both name_en and name_hi. Without an asset its four columns become
    // NULL, and read takes a NULL asset_code to mean no asset.
    const std::optional<FixedAssetPart>& asset = a.asset;
    return {
        a.name,
        a.name,
        a.groupCode,
        a.openingBalance,
        a.phone,
        a.email,
        a.gstin,
        masterOrNull(a.panNo),
        a.transporterDeclaration ? 1 : 0,
        a.address,
        a.pincode,
        a.city,
        a.state,
        masterOrNull(a.msmeNo),
        a.paymentTermsDays ? QVariant(*a.paymentTermsDays) : QVariant(),
        asset ? QVariant(asset->assetCode) : QVariant(),
        asset ? QVariant(asset->blockId) : QVariant(),
        asset ? QVariant(asset->ratePercent) : QVariant(),
        asset ? QVariant(asset->purchaseDate) : QVariant(),
        masterOrNull(a.bankAccountNo),
        masterOrNull(a.ifsc),
        masterOrNull(a.netBankingUrl),
        masterOrNull(a.gstinVerified),
        masterOrNull(a.branchAddress),
    };
}

// Kept apart from masterColumnValues because the UPDATE puts this value inside a CASE.
QVariant masterWrittenDownValue(const LedgerAccount& a) {
    return a.asset ? QVariant(a.asset->writtenDownValue) : QVariant();
}

// Writes the account's own opening bills over the stored ones. Answers the reference of a
// removed bill that a live payment or receipt settles (nothing changed then), or nothing.
std::optional<QString> masterWriteOpeningBills(SqliteDatabase& db, const LedgerAccount& a,
                                               const QString& code) {
    // Only the account's own opening bills: the carried settlements (settles_id set) keep
    // their side, amount and date whatever the account's opening side is.
    std::map<qint64, QString> stored;
    for (const auto& r : db.query(QStringLiteral("SELECT id, bill_ref FROM opening_balance_bills "
                                                 "WHERE company_id = ? AND account_code = ? AND "
                                                 "settles_id IS NULL"),
                                  {a.companyId, code}))
        stored[r.value(QStringLiteral("id")).toLongLong()] =
            masterText(r.value(QStringLiteral("bill_ref")));
    // Collected only to recognise these rows in the list handed in; nothing below writes to them.
    std::set<qint64> carried;
    for (const auto& r : db.query(QStringLiteral("SELECT id FROM opening_balance_bills WHERE "
                                                 "company_id = ? AND account_code = ? AND "
                                                 "settles_id IS NOT NULL"),
                                  {a.companyId, code}))
        carried.insert(r.value(QStringLiteral("id")).toLongLong());
    // Ids both stored and handed in. With 5 and 6 stored and a list holding 5 and a bill without
    // an id, 5 is updated, 6 is deleted if nothing settles it, and the other bill is inserted.
    std::set<qint64> kept;
    for (const auto& b : a.openingBills)
        if (b.id && stored.count(*b.id)) kept.insert(*b.id);
    // Removals run before updates and inserts. An earlier pass may already have deleted a bill
    // when a later one turns out to be settled, so a caller that gets a reference back must not
    // commit.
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
        // A cancelled voucher does not hold the bill: the query counts only entries whose voucher
        // has is_cancelled zero or NULL.
        if (settled) return ref;
        db.execute(QStringLiteral("DELETE FROM opening_balance_bills WHERE id = ?"), {id});
    }
    for (const auto& b : a.openingBills) {
        // A carried settlement handed in as a bill is neither rewritten nor copied.
        if (b.id && carried.count(*b.id)) continue;
        // An id that is neither stored nor carried falls to the insert and becomes a new row.
        if (b.id && kept.count(*b.id)) {
            // The side is the account's, so a changed billSide moves its kept bills to the other
            // side as well.
            db.execute(QStringLiteral("UPDATE opening_balance_bills SET bill_ref = ?, bill_date = "
                                      "?, amount = ?, dr_cr = ? WHERE id = ?"),
                       {b.billRef, masterIsoDate(b.billDate), b.amount, a.billSide, *b.id});
        } else {
            db.execute(
                QStringLiteral("INSERT INTO opening_balance_bills (company_id, "
                               "account_code, bill_ref, bill_date, amount, dr_cr) VALUES "
                               "(?, ?, ?, ?, ?, ?)"),
                {a.companyId, code, b.billRef, masterIsoDate(b.billDate), b.amount, a.billSide});
        }
    }
    return std::nullopt;
}

// Works by stored, kept and removed ids as masterWriteOpeningBills does, but checks no settlements
// and so has nothing to report. The ids of both lists go into one set, so a cheque moved from
// issued to deposited keeps its row and gets the other item_type.
void masterWriteCheques(SqliteDatabase& db, const LedgerAccount& a, const QString& code) {
    std::set<qint64> stored;
    for (const auto& r : db.query(QStringLiteral("SELECT id FROM opening_balance_bank_items "
                                                 "WHERE company_id = ? AND account_code = ?"),
                                  {a.companyId, code}))
        stored.insert(r.value(QStringLiteral("id")).toLongLong());
    std::set<qint64> kept;
    for (const auto* list : {&a.issuedCheques, &a.depositedCheques})
        for (const auto& item : *list)
            if (item.id && stored.count(*item.id)) kept.insert(*item.id);
    // Only ids read for this account are looped over, so an unknown id in the lists cannot delete
    // another account's row.
    for (qint64 id : stored)
        if (!kept.count(id))
            db.execute(QStringLiteral("DELETE FROM opening_balance_bank_items WHERE id = ?"), {id});
    // Pairs each list with the word openingRows later sorts it by; both places must use the same
    // spelling.
    const std::pair<const std::vector<UnclearedBankItem>*, QString> lists[] = {
        {&a.issuedCheques, QStringLiteral("ISSUED")},
        {&a.depositedCheques, QStringLiteral("DEPOSITED")}};
    for (const auto& [list, type] : lists) {
        for (const auto& item : *list) {
            // A kept row keeps its clearing date: only the reconciliation sets it.
            if (item.id && kept.count(*item.id)) {
                db.execute(QStringLiteral("UPDATE opening_balance_bank_items SET item_type = ?, "
                                          "ref_no = ?, ref_date = ?, amount = ? WHERE id = ?"),
                           {type, item.refNo, masterIsoDate(item.refDate), item.amount, *item.id});
            } else {
                db.execute(QStringLiteral("INSERT INTO opening_balance_bank_items (company_id, "
                                          "account_code, item_type, ref_no, ref_date, amount, "
                                          "clr_date) VALUES (?, ?, ?, ?, ?, ?, NULL)"),
                           {a.companyId, code, type, item.refNo, masterIsoDate(item.refDate),
                            item.amount});
            }
        }
    }
}

QString masterFigureRefusal(double amount, const char* what) {
    if (figure_limits::amountFits(amount)) return {};
    return QString::fromLatin1(what) + QStringLiteral(" is beyond what an amount takes");
}

}  // namespace

// Checks the value alone, without the database, and answers the first reason found or an empty
// text. save calls it before the transaction starts, and the write helpers count on what it lets
// through: valid dates, a side of DR or CR, and figures within the limits.
QString AccountMasterStore::refusal(const LedgerAccount& a) {
    if (a.companyId.isEmpty()) return QStringLiteral("an account needs its company");
    if (a.name.trimmed().isEmpty()) return QStringLiteral("an account needs its name");
    if (a.groupCode.isEmpty()) return QStringLiteral("an account needs its group");
    if (a.billSide != QLatin1String("DR") && a.billSide != QLatin1String("CR"))
        return QStringLiteral("opening bills are stored DR or CR, not ") + a.billSide;
    if (QString why = masterFigureRefusal(a.openingBalance, "the opening balance"); !why.isEmpty())
        return why;
    if (a.asset) {
        if (a.asset->assetCode.isEmpty()) return QStringLiteral("a fixed asset needs its type");
        if (QString why = masterFigureRefusal(a.asset->writtenDownValue, "the written-down value");
            !why.isEmpty())
            return why;
    }
    for (const OpeningBill& b : a.openingBills) {
        // The date test matters to masterIsoDate, which would format an invalid date instead of
        // failing.
        if (b.billRef.trimmed().isEmpty() || !b.billDate.isValid())
            return QStringLiteral("an opening bill needs its reference and date");
        if (QString why = masterFigureRefusal(b.amount, "an opening bill"); !why.isEmpty())
            return why;
    }
    for (const auto* list : {&a.issuedCheques, &a.depositedCheques})
        for (const UnclearedBankItem& c : *list) {
            if (c.refNo.trimmed().isEmpty() || !c.refDate.isValid())
                return QStringLiteral("an uncleared cheque needs its number and date");
            if (QString why = masterFigureRefusal(c.amount, "an uncleared cheque"); !why.isEmpty())
                return why;
        }
    return {};
}

// Inserts when the account has no code and updates otherwise. Bad values and a vanished row throw
// DataError, while a taken name and a settled bill come back in the Saved value, so a caller has
// to look at its kind before treating the account as stored.
AccountMasterStore::Saved AccountMasterStore::save(SqliteDatabase& db, const LedgerAccount& a) {
    using Kind = Saved::Kind;
    if (const QString why = refusal(a); !why.isEmpty()) throw DataError(why);
    const QString batch = SyncLogHelper::newBatchId();
    // The lock has to come before the name check: with the check outside it, two connections could
    // both find a name free and store it.
    SqlTransaction txn(db, TransactionMode::Immediate);
    if (masterNameTaken(db, a)) return {Kind::nameTaken, {}, {}};
    const QVariantList values = masterColumnValues(a);

    if (!a.accountCode) {
        // Under the write lock: a code another save took in the same millisecond moves on.
        const QString code =
            QStringLiteral("USR_ACC_") +
            QString::number(AccountCodes::nextFreeNumber(
                db, a.companyId, QStringLiteral("USR_ACC_"), Clock::epochMillis()));
        // The marks take 27 values in this order: company and code, the 24 of kMasterColumns, then
        // current_wdv. Appending one QVariantList to another adds its elements one by one, not the
        // list as a single value.
        QVariantList params{a.companyId, code};
        params << values << masterWrittenDownValue(a);
        db.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, ") +
                       kMasterColumns +
                       QStringLiteral(", current_wdv, is_system, is_gst_ledger) VALUES (?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, 'N', 0)"),
                   params);
        // Takes the open transaction, so the entry must be made before the commit below.
        SyncLogHelper::logEntry(txn, batch, a.companyId, QStringLiteral("INSERT"), kMasterLedgers,
                                std::nullopt, code);
        // A new ledger has no stored bill a payment could settle.
        masterWriteOpeningBills(db, a, code);
        masterWriteCheques(db, a, code);
        if (a.asset) {
            // The depreciation ledger is tied to its asset by the code alone: USR_ACC_1700 pairs
            // with USR_ACC_1700_DEP. remove builds the same code, so a change of suffix here has
            // to be made there too.
            const QString dep = code + QStringLiteral("_DEP");
            // OR IGNORE lets a row that already has this code stand instead of failing the save.
            db.execute(QStringLiteral("INSERT OR IGNORE INTO ledgers (company_id, account_code, "
                                      "name_en, name_hi, group_code, is_system, is_gst_ledger, "
                                      "opening_balance) VALUES (?, ?, ?, ?, 'GRP_DEPRECIATION', "
                                      "'Y', 0, 0.0)"),
                       {a.companyId, dep, QString(QStringLiteral("Depreciation - ") + a.name),
                        QString(QStringLiteral("मूल्यह्रास - ") + a.name)});
            SyncLogHelper::logEntry(txn, batch, a.companyId, QStringLiteral("INSERT"),
                                    kMasterLedgers, std::nullopt, dep);
        }
        txn.commit();
        return {Kind::inserted, code, {}};
    }

    const QString code = *a.accountCode;
    QStringList sets = kMasterColumns.split(QStringLiteral(", "));
    for (QString& c : sets) c += QStringLiteral(" = ?");
    // The depreciation run carries the written-down value from year to year: once it has run,
    // an edit of the account must not put the cost back.
    sets << QStringLiteral(
        "current_wdv = CASE WHEN EXISTS (SELECT 1 FROM asset_depreciation_schedule s WHERE "
        "s.company_id = ledgers.company_id AND s.account_code = ledgers.account_code) THEN "
        "current_wdv ELSE ? END");
    // Bound in the order of the marks: the 24 column values, the value inside the CASE, then code
    // and company from the WHERE. The CASE mark needs its value even when the schedule makes
    // SQLite keep the old one.
    QVariantList params = values;
    params << masterWrittenDownValue(a) << code << a.companyId;
    const int changed =
        db.execute(QStringLiteral("UPDATE ledgers SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE account_code = ? AND company_id = ?"),
                   params);
    // SQLite counts matched rows even when their values stay the same, so zero means that no row
    // has this code and company.
    if (changed == 0) throw DataError(QStringLiteral("the account no longer exists"));
    // The ledger row is already updated here and some bills may be deleted; returning ahead of the
    // commit keeps those changes from being made final.
    if (std::optional<QString> settled = masterWriteOpeningBills(db, a, code))
        return {Kind::billSettled, {}, *settled};
    masterWriteCheques(db, a, code);
    SyncLogHelper::logEntry(txn, batch, a.companyId, QStringLiteral("UPDATE"), kMasterLedgers,
                            std::nullopt, code);
    txn.commit();
    return {Kind::updated, code, {}};
}

// Splits the rows of each table into two lists: settles_id tells an own bill from a carried
// settlement, and item_type tells an issued cheque from a deposited one.
AccountOpeningRows AccountMasterStore::openingRows(SqliteDatabase& db, const QString& companyId,
                                                   const QString& code) {
    AccountOpeningRows rows;
    for (const auto& r : db.query(QStringLiteral("SELECT id, bill_ref, bill_date, amount, dr_cr, "
                                                 "settles_id FROM opening_balance_bills WHERE "
                                                 "company_id = ? AND account_code = ? ORDER BY "
                                                 "bill_date ASC, id ASC"),
                                  {companyId, code})) {
        const qint64 rowId = r.value(QStringLiteral("id")).toLongLong();
        const QString ref = masterText(r.value(QStringLiteral("bill_ref")));
        const QDate date = masterStoredDate(r.value(QStringLiteral("bill_date")));
        const double amount = r.value(QStringLiteral("amount")).toDouble();
        // A carried settlement is the deleted year's, not a bill of this account's opening.
        if (!r.value(QStringLiteral("settles_id")).isNull())
            rows.carried.push_back(
                {rowId, ref, date, amount, masterText(r.value(QStringLiteral("dr_cr")))});
        else
            rows.bills.push_back({rowId, ref, date, amount});
    }
    for (const auto& r : db.query(QStringLiteral("SELECT id, item_type, ref_no, ref_date, amount "
                                                 "FROM opening_balance_bank_items WHERE "
                                                 "company_id = ? AND account_code = ? ORDER BY "
                                                 "ref_date ASC"),
                                  {companyId, code})) {
        const UnclearedBankItem item{r.value(QStringLiteral("id")).toLongLong(),
                                     masterText(r.value(QStringLiteral("ref_no"))),
                                     masterStoredDate(r.value(QStringLiteral("ref_date"))),
                                     r.value(QStringLiteral("amount")).toDouble()};
        const QString type = masterText(r.value(QStringLiteral("item_type")));
        if (type == QStringLiteral("ISSUED")) rows.issued.push_back(item);
        if (type == QStringLiteral("DEPOSITED")) rows.deposited.push_back(item);
    }
    return rows;
}

// Rebuilds what save takes, so the result can be edited and handed back: bills and cheques keep
// their ids, and the code marks it as an update. Carried settlements are not part of the value;
// openingRows gives those.
std::optional<LedgerAccount> AccountMasterStore::read(SqliteDatabase& db, const QString& companyId,
                                                      const QString& code) {
    const std::optional<QVariantMap> row = ledgerRow(db, companyId, code);
    if (!row) return std::nullopt;
    // An absent column gives an invalid QVariant, which the text helpers read as empty or absent.
    const auto value = [&](const char* column) { return row->value(QString::fromLatin1(column)); };
    LedgerAccount a;
    a.companyId = companyId;
    a.accountCode = code;
    a.name = masterText(value("name_en"));
    a.groupCode = masterText(value("group_code"));
    a.openingBalance = value("opening_balance").toDouble();
    a.phone = masterText(value("phone"));
    a.email = masterText(value("email"));
    a.gstin = masterText(value("gstin"));
    a.address = masterText(value("address"));
    a.pincode = masterText(value("pincode"));
    a.city = masterText(value("city"));
    a.state = masterText(value("state"));
    a.panNo = masterOptionalText(value("pan_no"));
    a.transporterDeclaration = value("transporter_declaration").toInt() == 1;
    a.msmeNo = masterOptionalText(value("msme_no"));
    // Tested for NULL first, since toLongLong would turn it into 0 days and lose the difference.
    if (!value("payment_terms_days").isNull())
        a.paymentTermsDays = value("payment_terms_days").toLongLong();
    if (!value("asset_code").isNull())
        a.asset =
            FixedAssetPart{masterText(value("asset_code")), masterText(value("block_id")),
                           value("depreciation_rate").toDouble(),
                           masterText(value("purchase_date")), value("current_wdv").toDouble()};
    a.bankAccountNo = masterOptionalText(value("bank_account_no"));
    a.ifsc = masterOptionalText(value("bank_ifsc_code"));
    a.netBankingUrl = masterOptionalText(value("net_banking_url"));
    a.branchAddress = masterOptionalText(value("bank_branch_address"));
    a.gstinVerified = masterOptionalText(value("gstin_verified"));
    AccountOpeningRows opening = openingRows(db, companyId, code);
    a.openingBills = std::move(opening.bills);
    a.issuedCheques = std::move(opening.issued);
    a.depositedCheques = std::move(opening.deposited);
    // A save writes one side to the account's own bills, so a single row can speak for them.
    // Without bills the sign of the balance decides: -500 gives CR, while 500 and 0 give DR.
    const std::optional<QVariant> side =
        db.scalar(QStringLiteral("SELECT dr_cr FROM opening_balance_bills WHERE company_id = ? "
                                 "AND account_code = ? AND settles_id IS NULL LIMIT 1"),
                  {companyId, code});
    a.billSide = side ? masterText(*side)
                      : (a.openingBalance < 0 ? QStringLiteral("CR") : QStringLiteral("DR"));
    return a;
}

// Throws for a missing account or a bank account, answers inUse while a listed table still names
// it, and deletes otherwise. Opening bills and uncleared cheques count as uses, so those have to
// go first.
AccountMasterStore::Removal AccountMasterStore::remove(SqliteDatabase& db, const QString& companyId,
                                                       const QString& code) {
    // Held from the first check on, so no other connection can store a voucher against the account
    // before its row is deleted.
    SqlTransaction txn(db, TransactionMode::Immediate);
    const auto group = db.scalar(QStringLiteral("SELECT group_code FROM ledgers WHERE "
                                                "company_id = ? AND account_code = ?"),
                                 {companyId, code});
    if (!group) throw DataError(QStringLiteral("the account no longer exists"));
    if (group->toString() == kMasterBankGroup)
        throw DataError(QStringLiteral("bank accounts are kept in company set-up"));
    const QString dep = code + QStringLiteral("_DEP");
    const bool hasDep = db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                                 "account_code = ?"),
                                  {companyId, dep})
                            .has_value();
    // Both ledgers are tested before either is deleted, so a used depreciation ledger keeps the
    // asset's account as well.
    if (masterLedgerInUse(db, companyId, code) || (hasDep && masterLedgerInUse(db, companyId, dep)))
        return Removal::inUse;
    const QString batch = SyncLogHelper::newBatchId();
    const QStringList codes = hasDep ? QStringList{code, dep} : QStringList{code};
    for (const QString& c : codes) {
        db.execute(QStringLiteral("DELETE FROM ledgers WHERE account_code = ? AND company_id = ?"),
                   {c, companyId});
        SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("DELETE"), kMasterLedgers,
                                std::nullopt, c);
    }
    txn.commit();
    return Removal::removed;
}

std::optional<QVariantMap> AccountMasterStore::ledgerRow(SqliteDatabase& db,
                                                         const QString& companyId,
                                                         const QString& code) {
    const std::vector<QVariantMap> rows =
        db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? AND account_code = ? "
                                "LIMIT 1"),
                 {companyId, code});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<QVariantMap> AccountMasterStore::ledgerRows(SqliteDatabase& db,
                                                        const QString& companyId) {
    return db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ?"), {companyId});
}

// Gives the names as stored, not folded by masterNormalizedName, so a comparison has to fold both
// sides to agree with save.
QStringList AccountMasterStore::otherNames(SqliteDatabase& db, const QString& companyId,
                                           const std::optional<QString>& skipCode) {
    QStringList names;
    for (const auto& r : db.query(QStringLiteral("SELECT account_code, name_en FROM ledgers "
                                                 "WHERE company_id = ?"),
                                  {companyId}))
        if (!skipCode || masterText(r.value(QStringLiteral("account_code"))) != *skipCode)
            names << masterText(r.value(QStringLiteral("name_en")));
    return names;
}

// Debits count above zero and credits below, so a total of 0 means the openings balance. Ledgers
// with 1000, -400 and -600 give 0; with the last one skipped the answer is 600.
double AccountMasterStore::openingTotal(SqliteDatabase& db, const QString& companyId,
                                        const std::optional<QString>& skipCode) {
    double total = 0;
    for (const auto& r : db.query(QStringLiteral("SELECT account_code, opening_balance FROM "
                                                 "ledgers WHERE company_id = ?"),
                                  {companyId})) {
        if (skipCode && masterText(r.value(QStringLiteral("account_code"))) == *skipCode) continue;
        total += r.value(QStringLiteral("opening_balance")).toDouble();
    }
    return total;
}

// Both conditions must hold: the switch is on and the number is more than white space. An absent
// setting counts as off or empty.
bool AccountMasterStore::companyShowsMsme(PreferenceStore& prefs, const QString& companyId) {
    const bool shows =
        prefs.getBool(companyId + QStringLiteral("_show_msme_number")).value_or(false);
    const QString number =
        prefs.getString(companyId + QStringLiteral("_msme")).value_or(QString()).trimmed();
    return shows && !number.isEmpty();
}

}  // namespace orvanta
