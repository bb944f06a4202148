// FyDeleteHelper: deleting the oldest financial year.
#include <QtCore/QSet>

#include "services/accounts/account_group_helper.h"
#include "services/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/fy_carry_forward.h"
#include "services/fy/fy_change_tracker.h"
#include "services/fy/fy_delete_helper.h"
#include "services/fy/fy_delete_helper_p.h"
#include "services/reports/bank_reconciliation_helper.h"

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

    // The year's income and expense move into ACC_PROFIT_LOSS, so the balances carried are
    // those after its closing.
    FyChangeTracker::redoClosing(db, companyId, first);

    const QStringList ledgers = column(
        db.query(u"SELECT account_code FROM ledgers WHERE company_id = ? ORDER BY rowid"_s,
                 {companyId}),
        u"account_code"_s);
    const QStringList banks =
        column(BankReconciliationHelper::getBankLedgers(companyId), u"account_code"_s);
    const QStringList parties = partySet(db, companyId, cutOver);
    const FyPicture before = _picture(db, companyId, cutOver, ledgers, parties, banks);

    FyCarryForward(db, companyId, cutOver).run(parties, banks);

    // Each ledger opens with its balance at the cut-over (the first `ledgers.size()` pairs of
    // the picture are the balances, two per ledger).
    for (qsizetype i = 0; i < ledgers.size(); ++i)
        db.execute(u"UPDATE ledgers SET opening_balance = ? WHERE company_id = ? AND "
                   u"account_code = ?"_s,
                   {std::get<double>(before[static_cast<size_t>(2 * i)].value), companyId,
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

    const FyPicture after = _picture(db, companyId, cutOver, ledgers, parties, banks);
    const QStringList differences = _differences(before, after);
    if (!differences.isEmpty())
        throw StateError(u"Milaan nahi hua ("_s + QString::number(differences.size()) + u"):\n"_s +
                         differences.mid(0, 10).join(u"\n"_s));

    txn.commit();
    return FyDeleteResult{first, count, QString()};
}

}  // namespace orvanta
