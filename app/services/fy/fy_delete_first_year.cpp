// FyDeleteHelper: deleting the oldest financial year.
#include <QtCore/QSet>

#include <algorithm>

#include "services/accounts/account_group_helper.h"
#include "services/accounts/default_accounts_data.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/fy_carry_forward.h"
#include "services/fy/fy_change_tracker.h"
#include "services/fy/fy_delete_helper.h"
#include "services/fy/fy_delete_helper_p.h"
#include "services/fy/fy_snapshot_builder.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/json.h"
#include "utils/money.h"

namespace orvanta {

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList column(const std::vector<QVariantMap>& rows, const QString& name) {
    QStringList out;
    for (const QVariantMap& row : rows) out << row.value(name).toString();
    return out;
}

// Debtors and creditors (with their sub-groups and job-worker groups), the parties of on-account
// clearances before the cut-over (cancelled vouchers too) and the parties of opening bills, each
// once in the order first met.
QStringList partySet(SqliteDatabase& db, const QString& companyId, const QString& cutOver) {
    const GroupInClause groups = AccountGroupHelper::inClause(
        db, companyId, {u"GRP_SUNDRY_DEBTORS"_s, u"GRP_SUNDRY_CREDITORS"_s});
    QVariantList args{companyId};
    for (const QString& code : groups.codes) args << code;
    QStringList found = column(db.query(u"SELECT account_code FROM ledgers WHERE company_id = ? "
                                        u"AND group_code IN ("_s +
                                            groups.placeholders + u") ORDER BY rowid"_s,
                                        args),
                               u"account_code"_s);
    found << column(db.query(u"SELECT p.account_code AS account_code FROM payment_voucher_master "
                             u"p WHERE p.company_id = ? AND p.voucher_date < ? AND p.id IN "
                             u"(SELECT c.payment_voucher_id FROM payment_clearance_entries c "
                             u"WHERE c.clearance_type = 'ON_ACCOUNT') ORDER BY p.id"_s,
                             {companyId, cutOver}),
                    u"account_code"_s);
    found << column(db.query(u"SELECT account_code FROM opening_balance_bills WHERE company_id = "
                             u"? ORDER BY id"_s,
                             {companyId}),
                    u"account_code"_s);
    QStringList parties;
    QSet<QString> seen;
    for (const QString& code : found)
        if (!seen.contains(code)) {
            seen.insert(code);
            parties << code;
        }
    return parties;
}

// Every account code of the company that has a posting, without a ledgers row, in code order:
// the parties, banks, charges, extra lines, contra sides and journal lines of vouchers that are
// not cancelled, and the nine ledgers derived from bill totals when they have a line.
QStringList codesWithoutLedger(SqliteDatabase& db, const QString& companyId) {
    const auto rows = db.query(
        u"SELECT code FROM (SELECT account_code AS code FROM invoice_master WHERE company_id = ?1 "
        u"AND is_cancelled = 0 UNION SELECT ec.account_code FROM invoice_extra_charges ec JOIN "
        u"invoice_master im ON im.id = ec.invoice_id WHERE im.company_id = ?1 AND "
        u"im.is_cancelled = 0 UNION SELECT account_code FROM payment_voucher_master WHERE "
        u"company_id = ?1 AND is_cancelled = 0 UNION SELECT bank_cash_account_code FROM "
        u"payment_voucher_master WHERE company_id = ?1 AND is_cancelled = 0 UNION SELECT "
        u"x.account_code FROM payment_voucher_extra_lines x JOIN payment_voucher_master pv ON "
        u"pv.id = x.payment_voucher_id WHERE pv.company_id = ?1 AND pv.is_cancelled = 0 UNION "
        u"SELECT dr_account_code FROM contra_voucher_master WHERE company_id = ?1 AND "
        u"is_cancelled = 0 UNION SELECT cr_account_code FROM contra_voucher_master WHERE "
        u"company_id = ?1 AND is_cancelled = 0 UNION SELECT je.account_code FROM journal_entries "
        u"je JOIN journal_master jm ON jm.id = je.journal_id WHERE jm.company_id = ?1 AND "
        u"jm.is_cancelled = 0) WHERE code IS NOT NULL AND code <> '' AND code NOT IN (SELECT "
        u"account_code FROM ledgers WHERE company_id = ?1) ORDER BY code"_s,
        {companyId});
    QStringList codes = column(rows, u"code"_s);
    for (const AccountSeed& seed : defaultLedgerSeeds()) {
        const QString code = QString::fromUtf8(seed.code);
        if (!LedgerReportHelper::isSystemLedger(code) || codes.contains(code)) continue;
        if (db.scalar(u"SELECT 1 FROM ledgers WHERE company_id = ? AND account_code = ?"_s,
                      {companyId, code}))
            continue;
        if (!LedgerReportHelper::getLedgerEntries(db, code, companyId, u"0000-01-01"_s,
                                                  u"9999-12-31"_s)
                 .empty())
            codes << code;
    }
    codes.sort();
    return codes;
}

// A ledger row for each code: the default chart's own row for one of its codes, else a ledger
// under GRP_SUSPENSE named by its code.
void makeLedgers(SqliteDatabase& db, const QString& companyId, const QStringList& codes) {
    if (codes.isEmpty()) return;
    const auto seeds = getSeedDataForCompany(companyId).second;
    for (const QString& code : codes) {
        const auto seed = std::find_if(seeds.begin(), seeds.end(), [&](const SeededLedger& l) {
            return l.accountCode == code;
        });
        if (seed != seeds.end())
            db.execute(
                u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                u"group_code, is_system, is_gst_ledger, opening_balance) VALUES (?, ?, ?, "
                u"?, ?, ?, ?, 0)"_s,
                {companyId, code, seed->nameEn, seed->nameHi, seed->groupCode, seed->isSystem,
                 seed->isGstLedger});
        else
            db.execute(
                u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                u"group_code, opening_balance) VALUES (?, ?, ?, ?, 'GRP_SUSPENSE', 0)"_s,
                {companyId, code, code, code});
    }
}

// The pending change snapshots of the kept years, with their vouchers' fingerprints as the
// books stand before the delete.
struct PendingSnapshot {
    int year = 0;
    Json stored;
    Json before;
};

std::vector<PendingSnapshot> pendingSnapshots(SqliteDatabase& db, const QString& companyId,
                                              int firstKept) {
    std::vector<PendingSnapshot> out;
    if (!db.tableExists(u"fy_change_snapshots"_s)) return out;
    for (const QVariantMap& row :
         db.query(u"SELECT fy_start_year, data FROM fy_change_snapshots WHERE company_id = ? AND "
                  u"fy_start_year >= ? ORDER BY fy_start_year"_s,
                  {companyId, firstKept})) {
        PendingSnapshot p;
        p.year = row.value(u"fy_start_year"_s).toInt();
        try {
            p.stored = FyChangeTracker::_decodeSnapshot(row.value(u"data"_s).toString(), p.year);
        } catch (const DataError&) {
            continue;  // the change check reports an unreadable snapshot itself
        }
        p.before = FySnapshotBuilder::captureVouchers(db, companyId, p.year);
        out.push_back(std::move(p));
    }
    return out;
}

// The delete re-points and unlinks clearances and links of kept vouchers. A voucher the user
// had not changed since its snapshot takes the new fingerprint, so that the change check does
// not report it; one the user did change keeps its old fingerprint and stays reported.
void refreshFingerprints(SqliteDatabase& db, const QString& companyId,
                         std::vector<PendingSnapshot>& pending) {
    for (PendingSnapshot& p : pending) {
        const Json after = FySnapshotBuilder::captureVouchers(db, companyId, p.year);
        bool changed = false;
        for (auto& [key, entry] : p.stored["v"].items()) {
            if (!entry.is_object() || !p.before.contains(key) || !after.contains(key)) continue;
            const Json was = p.before[key].value("h", Json());
            const Json now = after[key].value("h", Json());
            if (entry.value("h", Json()) != was || was == now) continue;
            entry["h"] = now;
            changed = true;
        }
        if (changed)
            db.execute(
                u"UPDATE fy_change_snapshots SET data = ? WHERE company_id = ? AND "
                u"fy_start_year = ?"_s,
                {QString::fromStdString(p.stored.dump()), companyId, p.year});
    }
}

}  // namespace

QCoro::Task<FyDeleteResult> FyDeleteHelper::deleteFirstYear(QString companyId) {
    FyDeleteResult result;
    {
        auto& helper = DatabaseHelper::instance();
        const auto db = helper.database();
        const std::vector<int> all = years(*db, companyId);
        fy_steps::requireTwoYears(all);
        const QString path = _backup(*db, companyId, all.front());
        // The bill-wise queries and the bank rows must read this connection, inside its
        // transaction.
        helper.warmUpVoucherHelpers(db);
        result = deleteFirstYearInDb(*db, companyId);
        result.backupPath = path;
    }
    co_await _uploadSnapshot(companyId);
    co_return result;
}

FyDeleteResult FyDeleteHelper::deleteFirstYearInDb(SqliteDatabase& db, const QString& companyId) {
    const std::vector<int> all = years(db, companyId);
    fy_steps::requireTwoYears(all);
    const int first = all[0];
    const int second = all[1];
    const QString cutOver = QString::number(second) + u"-04-01"_s;
    if (DatabaseHelper::instance().helperDatabase().get() != &db)
        throw StateError(u"The books being changed are not the books the ledger engine reads"_s);

    SqlTransaction txn = fy_steps::beginImmediate(db);
    std::vector<PendingSnapshot> snapshots = pendingSnapshots(db, companyId, second);

    // A code with postings but no ledger row would lose its balance with the deleted year's
    // vouchers: it gets its row first (an income or expense row then closes with the year),
    // and the picture covers it like any ledger. The closing may post to a code without a row
    // (ACC_PROFIT_LOSS in a chart never seeded), so codes are looked for again after it.
    FyDeleteResult result;
    result.fyStartYear = first;
    result.ledgersMade = codesWithoutLedger(db, companyId);
    makeLedgers(db, companyId, result.ledgersMade);

    // The year's income and expense move into ACC_PROFIT_LOSS, so the balances carried are
    // those after its closing.
    FyChangeTracker::redoClosing(db, companyId, first);
    const QStringList closingCodes = codesWithoutLedger(db, companyId);
    makeLedgers(db, companyId, closingCodes);
    result.ledgersMade << closingCodes;
    result.ledgersMade.sort();

    const QStringList ledgers = column(
        db.query(u"SELECT account_code FROM ledgers WHERE company_id = ? ORDER BY rowid"_s,
                 {companyId}),
        u"account_code"_s);
    const QStringList banks =
        column(BankReconciliationHelper::getBankLedgers(companyId), u"account_code"_s);
    QStringList parties = partySet(db, companyId, cutOver);
    FyCarryForward carry(db, companyId, cutOver);
    const std::vector<FyCarryForward::EarlySettlement> early = carry.earlySettlements();
    for (const FyCarryForward::EarlySettlement& e : early) {
        if (!parties.contains(e.party)) parties << e.party;
        result.billsSettledEarly << e.party + u" | "_s + e.itemRef + u" | "_s + e.voucherNo;
    }
    result.billsSettledEarly.sort();
    const FyPicture before = _picture(db, companyId, cutOver, ledgers, parties, banks);

    carry.run(parties, banks, early);

    // Each ledger opens with its balance at the cut-over, to the paisa (the first
    // `ledgers.size()` pairs of the picture are the balances, two per ledger).
    for (qsizetype i = 0; i < ledgers.size(); ++i)
        db.execute(
            u"UPDATE ledgers SET opening_balance = ? WHERE company_id = ? AND "
            u"account_code = ?"_s,
            {money::round(std::get<double>(before[static_cast<size_t>(2 * i)].value)), companyId,
             ledgers[i]});

    // Links into the deleted year.
    const QVariantList cut{companyId, cutOver};
    const QString bills = u"SELECT id FROM invoice_master WHERE company_id = ? AND invoice_date < ?"_s;
    const QString journals =
        u"SELECT id FROM journal_master WHERE company_id = ? AND voucher_date < ?"_s;
    const QString payments =
        u"SELECT id FROM payment_voucher_master WHERE company_id = ? AND voucher_date < ?"_s;
    const QString clearances =
        u"SELECT c.id FROM payment_clearance_entries c JOIN payment_voucher_master p ON p.id = "
        u"c.payment_voucher_id WHERE p.company_id = ? AND p.voucher_date < ?"_s;
    auto unlink = [&](const QString& table, const QString& col, const QString& subQuery) {
        db.execute(u"UPDATE "_s + table + u" SET "_s + col + u" = NULL WHERE "_s + col + u" IN ("_s +
                       subQuery + u")"_s,
                   cut);
    };
    unlink(u"invoice_master"_s, u"original_invoice_id"_s, bills);
    unlink(u"journal_master"_s, u"tds_against_invoice_id"_s, bills);
    unlink(u"journal_master"_s, u"tds_against_journal_id"_s, journals);
    unlink(u"payment_clearance_entries"_s, u"against_invoice_id"_s, bills);
    unlink(u"payment_clearance_entries"_s, u"against_journal_id"_s, journals);
    unlink(u"payment_clearance_entries"_s, u"against_clearance_id"_s, clearances);

    // The deleted year's rows.
    auto del = [&](const QString& table, const QString& condition, const QVariantList& args) {
        return db.execute(u"DELETE FROM "_s + table + u" WHERE "_s + condition, args);
    };
    int count = 0;
    // A settlement carried from an earlier delete of an item that goes now: the item's own
    // opening bill was carried net of it.
    del(u"opening_balance_bills"_s, fy_steps::settlementsOfItemsDated("<"), cut);
    del(u"bank_reconciliation_status"_s,
        u"company_id = ? AND src_table = 'PAYMENT_LINE' AND src_id IN (SELECT e.id FROM "
        u"payment_voucher_extra_lines e JOIN payment_voucher_master p ON p.id = "
        u"e.payment_voucher_id WHERE p.company_id = ? AND p.voucher_date < ?)"_s,
        {companyId, companyId, cutOver});
    del(u"bank_reconciliation_status"_s,
        u"company_id = ? AND src_table = 'PAYMENT' AND src_id IN ("_s + payments + u")"_s,
        {companyId, companyId, cutOver});
    del(u"payment_clearance_entries"_s, u"payment_voucher_id IN ("_s + payments + u")"_s, cut);
    del(u"payment_voucher_extra_lines"_s, u"payment_voucher_id IN ("_s + payments + u")"_s, cut);
    del(u"tds_challans"_s, u"payment_voucher_id IN ("_s + payments + u")"_s, cut);
    count += del(u"payment_voucher_master"_s, u"company_id = ? AND voucher_date < ?"_s, cut);
    del(u"invoice_item_entries"_s, u"invoice_id IN ("_s + bills + u")"_s, cut);
    del(u"invoice_extra_charges"_s, u"invoice_id IN ("_s + bills + u")"_s, cut);
    count += del(u"invoice_master"_s, u"company_id = ? AND invoice_date < ?"_s, cut);
    del(u"journal_entries"_s, u"journal_id IN ("_s + journals + u")"_s, cut);
    count += del(u"journal_master"_s, u"company_id = ? AND voucher_date < ?"_s, cut);
    count += del(u"contra_voucher_master"_s, u"company_id = ? AND voucher_date < ?"_s, cut);
    del(u"stock_snapshots"_s, u"company_id = ? AND as_on_date < ?"_s, cut);
    del(u"financial_years"_s, u"company_id = ? AND fy_start_year < ?"_s, {companyId, second});

    if (!db.scalar(u"SELECT 1 FROM financial_years WHERE company_id = ? AND is_active = 1"_s,
                   {companyId}))
        db.execute(u"UPDATE financial_years SET is_active = 1 WHERE company_id = ? AND "
                   u"fy_start_year = ?"_s,
                   {companyId, second});
    if (db.tableExists(u"fy_change_snapshots"_s))
        del(u"fy_change_snapshots"_s, u"company_id = ? AND fy_start_year < ?"_s,
            {companyId, second});

    refreshFingerprints(db, companyId, snapshots);

    const FyPicture after = _picture(db, companyId, cutOver, ledgers, parties, banks);
    const QStringList differences = _differences(before, after);
    if (!differences.isEmpty())
        throw StateError(u"Milaan nahi hua ("_s + QString::number(differences.size()) + u"):\n"_s +
                         differences.mid(0, 10).join(u"\n"_s));

    txn.commit();
    result.voucherCount = count;
    return result;
}

}  // namespace orvanta
