/*
 * Brings the charts of accounts already stored for all companies to a newer layout, driven by the
 * constant tables below. Return ledgers give up their closing lines to the sales and purchase
 * ledgers, interstate ledgers are merged into the local ones, and default groups and ledgers get
 * new names and places. The renames test for the earlier default name, so a name the user chose
 * stays. mergeReturnLedgers may post lines to the interstate codes, which mergeInterstateLedgers
 * then rewrites and removes; it therefore has to run first, or those lines would name a ledger
 * that is gone.
 */
#include "services/db/chart/ledger_merges.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cmath>
#include <optional>

#include "services/db/chart/default_accounts_data.h"
#include "services/db/sqlite_database.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Any text other than "DEBIT" gives "DEBIT".
QString opposite(const QString& side) {
    return side == QLatin1String("DEBIT") ? QStringLiteral("CREDIT") : QStringLiteral("DEBIT");
}

// True when the amount is at least half a paisa, the smallest amount that makes a line.
bool isAmount(double amount) { return money::toPaise(std::abs(amount)) >= 1; }

// A return ledger and the two ledgers that take over its closing line: `local` gets the share of
// the notes without IGST, `inter` the share of those with it.
struct ReturnLedger {
    const char* ret;
    const char* local;
    const char* inter;
    const char* side;   // the side on which the closing journal closes the return ledger
    const char* vType;  // the notes that reduced the ledger's sales or purchases
};

// Sales returns build up a debit balance, so closing them takes a credit; purchase returns are the
// mirror image.
const ReturnLedger kReturnLedgers[] = {
    {"ACC_SALES_RETURN", "ACC_SALES_LOCAL", "ACC_SALES_INTERSTATE", "CREDIT", "CREDIT_NOTE"},
    {"ACC_PURCHASE_RETURN", "ACC_PURCHASE_LOCAL", "ACC_PURCHASE_INTERSTATE", "DEBIT", "DEBIT_NOTE"},
};

// The ledger `drop` is absorbed by `keep`, which afterwards gets the names `en` and `hi` if it
// still has a name of the form "<en> - ...".
struct InterstateLedger {
    const char* drop;
    const char* keep;
    const char* en;
    const char* hi;
};

const InterstateLedger kInterstateLedgers[] = {
    {"ACC_SALES_INTERSTATE", "ACC_SALES_LOCAL", "Sales", "बिक्री"},
    {"ACC_PURCHASE_INTERSTATE", "ACC_PURCHASE_LOCAL", "Purchase", "खरीद"},
};

// The voucher columns that hold a ledger code, as (table, column).
const char* const kLedgerCodeColumns[][2] = {
    {"journal_entries", "account_code"},
    {"payment_voucher_master", "account_code"},
    {"payment_voucher_master", "bank_cash_account_code"},
    {"payment_voucher_extra_lines", "account_code"},
    {"contra_voucher_master", "dr_account_code"},
    {"contra_voucher_master", "cr_account_code"},
    {"invoice_extra_charges", "account_code"},
};

// Earlier default names and places; nullptr marks a field that is not changed.
struct GroupRename {
    const char* code;
    const char* en;
    const char* hi;
    // The rename applies only where the English name is still this text.
    const char* oldEn;
    // The new parent, given only to a group that is still a root group.
    const char* under;
};

const GroupRename kGroupRenames[] = {
    {"GRP_PROFIT_LOSS", "Profit & Loss", nullptr, "Profit & Loss Account", nullptr},
    {"GRP_OUTSTANDING_LIAB", "Provisions/Expenses Payable", "प्रावधान / देय व्यय",
     "Outstanding Liabilities", nullptr},
    {"GRP_CASH_IN_HAND", "Cash-in-hand", nullptr, "Cash-in-Hand", nullptr},
    {"GRP_STOCK_IN_HAND", "Stock-in-hand", nullptr, "Stock-in-Hand", nullptr},
    {"GRP_SALES", "Sale", "बिक्री", "Sales Accounts", "GRP_REVENUE"},
    {"GRP_PURCHASE", "Purchase", "खरीद", "Purchase Accounts", "GRP_REVENUE"},
    {"GRP_DIRECT_INCOME", "Income (Direct/Opr.)", "आय (प्रत्यक्ष)", "Direct Incomes", "GRP_REVENUE"},
    {"GRP_INDIRECT_INCOME", "Income (Indirect)", "आय (अप्रत्यक्ष)", "Indirect Incomes",
     "GRP_REVENUE"},
    {"GRP_DIRECT_EXPENSE", "Expenses (Direct/Mfg.)", "व्यय (प्रत्यक्ष/उत्पादन)", "Direct Expenses",
     "GRP_REVENUE"},
    {"GRP_INDIRECT_EXPENSE", "Expenses (Indirect/Admn.)", "व्यय (अप्रत्यक्ष/प्रशासनिक)",
     "Indirect Expenses", "GRP_REVENUE"},
};

// `en` goes with `oldEn` and `group` with `oldGroup`; either pair may be nullptr, which gives a
// pure move or a pure rename. A `hi` without `en` is not applied.
struct LedgerRename {
    const char* code;
    const char* en;
    const char* hi;
    const char* oldEn;
    const char* group;
    const char* oldGroup;
};

const LedgerRename kLedgerRenames[] = {
    {"ACC_STOCK_IN_HAND", "Stock", nullptr, "Stock-in-Hand", nullptr, nullptr},
    {"ACC_ROUND_OFF", "Rounded Off", nullptr, "Round Off", "GRP_INDIRECT_EXPENSE",
     "GRP_INDIRECT_INCOME"},
    {"ACC_FREIGHT_OUTWARD", nullptr, nullptr, nullptr, "GRP_INDIRECT_EXPENSE", "GRP_DIRECT_EXPENSE"},
    {"ACC_CONVEYANCE", "Conveyance Expenses", nullptr, "Conveyance", nullptr, nullptr},
    {"ACC_OFFICE_MAINTENANCE", "Office Maintenance Expenses", nullptr, "Office Maintenance",
     nullptr, nullptr},
    {"ACC_STAFF_WELFARE", "Staff Welfare Expenses", nullptr, "Staff Welfare Exp", nullptr, nullptr},
    {"ACC_INTERNET_TELEPHONE", "Telephone Expenses", "टेलीफोन व्यय", "Internet & Telephone",
     nullptr, nullptr},
    {"ACC_TRAVELLING_EXP", "Travelling Expenses", nullptr, "Travelling Exp", nullptr, nullptr},
    {"ACC_SALARY_BONUS_PAYABLE", nullptr, nullptr, nullptr, "GRP_OUTSTANDING_LIAB",
     "GRP_CURRENT_LIAB"},
    {"ACC_SECURITY_DEPOSIT", nullptr, nullptr, nullptr, "GRP_SECURITIES_DEPOSITS",
     "GRP_CURRENT_ASSETS"},
};

// The tables hold Hindi names as UTF-8 bytes. A nullptr gives a null QString, so callers test the
// optional fields first.
QString u(const char* s) { return QString::fromUtf8(s); }

// The closing journal's year: the whole number after "FYCLOSE-", or nothing.
std::optional<int> closingYear(const QString& voucherNo) {
    // 8 is the length of "FYCLOSE-". At most nine digits are accepted, so neither toInt() nor the
    // later year + 1 can overflow. "FYCLOSE-2023" gives 2023, while "FYCLOSE-2023-24" gives
    // nothing and its line is left alone.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString rest = voucherNo.mid(8);
    if (!digits.match(rest).hasMatch()) return std::nullopt;
    return rest.toInt();
}

// Replaces each closing line on the return ledger by lines on the local and interstate ledgers,
// sized by that year's notes. Whatever the notes do not explain stays on the return ledger, so the
// journal's debits and credits keep the same difference as before.
void moveClosingLines(SqliteDatabase& db, const ReturnLedger& rec) {
    const QString side = u(rec.side);
    const auto lines = db.query(
        QStringLiteral("SELECT je.id AS id, je.journal_id AS journal_id, je.entry_type AS "
                       "entry_type, je.amount AS amount, jm.company_id AS company_id, "
                       "jm.voucher_no AS voucher_no FROM journal_entries je JOIN journal_master "
                       "jm ON jm.id = je.journal_id WHERE je.account_code = ? AND jm.voucher_no "
                       "LIKE ? ORDER BY je.id"),
        {u(rec.ret), QStringLiteral("FYCLOSE-%")});
    for (const QVariantMap& line : lines) {
        const auto year = closingYear(line.value(QStringLiteral("voucher_no")).toString());
        if (!year) continue;
        // The year runs from April to March: 2023 covers 2023-04-01 to 2024-03-31, both days
        // included. A note with any IGST counts as interstate with its whole taxable amount.
        // Cancelled notes are left out, and the company is that of the journal, since the lines
        // come from all companies.
        const auto totals = db.query(
            QStringLiteral("SELECT COALESCE(SUM(CASE WHEN igst_total > 0 THEN 0 ELSE "
                           "taxable_amount END), 0) AS local_amount, COALESCE(SUM(CASE WHEN "
                           "igst_total > 0 THEN taxable_amount ELSE 0 END), 0) AS inter_amount "
                           "FROM invoice_master WHERE company_id = ? AND voucher_type = ? AND "
                           "is_cancelled = 0 AND invoice_date BETWEEN ? AND ?"),
            {line.value(QStringLiteral("company_id")), u(rec.vType),
             QString(QString::number(*year) + QStringLiteral("-04-01")),
             QString(QString::number(*year + 1) + QStringLiteral("-03-31"))});
        // An aggregate without GROUP BY returns one row even when no note matches, so front() is
        // there, and COALESCE turns the empty sums into 0.
        const double local = totals.front().value(QStringLiteral("local_amount")).toDouble();
        const double inter = totals.front().value(QStringLiteral("inter_amount")).toDouble();
        // Without notes there is nothing to split by. The line stays, and with it the return
        // ledger, because the delete in mergeReturnLedgers spares a ledger that is still named.
        if (!isAmount(local + inter)) continue;

        // Changing the old line and adding the new ones belong together; half of it would leave
        // the journal out of balance.
        SqlTransaction tx(db);
        const double amount = line.value(QStringLiteral("amount")).toDouble();
        const bool onSide = line.value(QStringLiteral("entry_type")).toString() == side;
        // x is the remainder for the return ledger, positive on `side`. With side CREDIT and notes
        // of 600 local and 400 interstate, a credit of 1000 gives 0 and the line goes; 1200 leaves
        // a credit of 200; 900 gives -100, kept as a debit of 100. The credits of 600 and 400
        // added below bring each case back to the old amount.
        const double x = (onSide ? amount : -amount) - (local + inter);
        const QVariant lineId = line.value(QStringLiteral("id"));
        if (money::toPaise(std::abs(x)) >= 1) {
            db.execute(QStringLiteral("UPDATE journal_entries SET entry_type = ?, amount = ? "
                                      "WHERE id = ?"),
                       {x > 0 ? side : opposite(side), money::round(std::abs(x)), lineId});
        } else {
            db.execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {lineId});
        }
        const std::pair<const char*, double> moves[] = {{rec.local, local}, {rec.inter, inter}};
        for (const auto& [ledger, part] : moves) {
            // A year with local notes only gets no empty interstate line.
            if (!isAmount(part)) continue;
            db.execute(QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, "
                                      "entry_type, amount) VALUES (?, ?, ?, ?)"),
                       {line.value(QStringLiteral("journal_id")), u(ledger), side,
                        money::round(part)});
        }
        tx.commit();
    }
}

}  // namespace

void LedgerMerges::mergeReturnLedgers(SqliteDatabase& db) {
    // Runs over all companies, as do the other statements here; a discount ledger with a name of
    // the user's own does not match.
    db.execute(QStringLiteral("UPDATE ledgers SET name_en = ?, name_hi = ? WHERE account_code = ? "
                              "AND name_en = ?"),
               {QStringLiteral("Discount"), u("छूट"), QStringLiteral("ACC_DISCOUNT_ALLOWED"),
                QStringLiteral("Discount Allowed")});
    // Has to come before the delete, which keeps a return ledger as long as a journal line names
    // it, so a remainder left by this step keeps its ledger too.
    for (const ReturnLedger& rec : kReturnLedgers) moveClosingLines(db, rec);

    // A return ledger stays while an opening balance or any voucher (cancelled ones included)
    // of its company still names it.
    db.execute(QStringLiteral(
        "DELETE FROM ledgers WHERE account_code IN (?, ?) "
        "AND ABS(COALESCE(opening_balance, 0)) < 0.005 "
        "AND NOT EXISTS (SELECT 1 FROM journal_entries je JOIN journal_master jm ON jm.id = "
        "je.journal_id WHERE jm.company_id = ledgers.company_id AND je.account_code = "
        "ledgers.account_code) "
        "AND NOT EXISTS (SELECT 1 FROM payment_voucher_master pv WHERE pv.company_id = "
        "ledgers.company_id AND (pv.account_code = ledgers.account_code OR "
        "pv.bank_cash_account_code = ledgers.account_code)) "
        "AND NOT EXISTS (SELECT 1 FROM payment_voucher_extra_lines pl JOIN "
        "payment_voucher_master pv ON pv.id = pl.payment_voucher_id WHERE pv.company_id = "
        "ledgers.company_id AND pl.account_code = ledgers.account_code) "
        "AND NOT EXISTS (SELECT 1 FROM contra_voucher_master cv WHERE cv.company_id = "
        "ledgers.company_id AND (cv.dr_account_code = ledgers.account_code OR "
        "cv.cr_account_code = ledgers.account_code)) "
        "AND NOT EXISTS (SELECT 1 FROM invoice_extra_charges ic JOIN invoice_master im ON im.id "
        "= ic.invoice_id WHERE im.company_id = ledgers.company_id AND ic.account_code = "
        "ledgers.account_code)"),
               {QStringLiteral("ACC_SALES_RETURN"), QStringLiteral("ACC_PURCHASE_RETURN")});
}

void LedgerMerges::mergeInterstateLedgers(SqliteDatabase& db) {
    // Both merges form one transaction: between the steps a balance is present in two ledgers, and
    // vouchers may name a code that is about to go.
    SqlTransaction tx(db);
    for (const InterstateLedger& rec : kInterstateLedgers) {
        const QString drop = u(rec.drop);
        const QString keep = u(rec.keep);
        // A company that has only the `drop` ledger keeps that row, opening balance included,
        // under the new code. The NOT EXISTS test prevents two ledgers with the same code in one
        // company.
        db.execute(QStringLiteral("UPDATE ledgers SET account_code = ? WHERE account_code = ? AND "
                                  "NOT EXISTS (SELECT 1 FROM ledgers k WHERE k.company_id = "
                                  "ledgers.company_id AND k.account_code = ?)"),
                   {keep, drop, keep});
        // After the step above, `drop` is left only in companies that also have `keep`, so no
        // balance is added twice. Balances of 500 and 200 become 700; where there is no `drop` row
        // the subquery is NULL and adds 0. This must precede the delete, which removes the balance
        // it reads.
        db.execute(QStringLiteral("UPDATE ledgers SET opening_balance = COALESCE(opening_balance, "
                                  "0) + COALESCE((SELECT d.opening_balance FROM ledgers d WHERE "
                                  "d.company_id = ledgers.company_id AND d.account_code = ?), 0) "
                                  "WHERE account_code = ?"),
                   {drop, keep});
        // Table and column names cannot be bound as parameters, so they are joined in from the
        // constant list. A new voucher column that holds a ledger code has to be added to that
        // list, or its rows would go on naming the deleted ledger.
        for (const auto& column : kLedgerCodeColumns) {
            db.execute(QStringLiteral("UPDATE ") + u(column[0]) + QStringLiteral(" SET ") +
                           u(column[1]) + QStringLiteral(" = ? WHERE ") + u(column[1]) +
                           QStringLiteral(" = ?"),
                       {keep, drop});
        }
        db.execute(QStringLiteral("DELETE FROM ledgers WHERE account_code = ?"), {drop});
        // The pattern for sales is "Sales - %": a ledger called "Sales - Local" becomes "Sales",
        // while "Shop sales" stays as it is.
        db.execute(QStringLiteral("UPDATE ledgers SET name_en = ?, name_hi = ? WHERE account_code "
                                  "= ? AND name_en LIKE ?"),
                   {u(rec.en), u(rec.hi), keep, QString(u(rec.en) + QStringLiteral(" - %"))});
    }
    tx.commit();
}

void LedgerMerges::applyBusyStyleMasters(SqliteDatabase& db) {
    QStringList companies;
    for (const QVariantMap& row : db.query(QStringLiteral("SELECT id FROM companies")))
        companies << row.value(QStringLiteral("id")).toString();
    // Absent default rows are added first, so that the moves below can rely on the default groups
    // being there. This happens before the transaction below opens, so a failure in the renames
    // does not take the added rows back.
    for (const QString& companyId : companies) {
        DefaultAccountsData::seedGroupsForCompany(db, companyId);
        DefaultAccountsData::seedSystemLedgersForCompany(db, companyId);
    }

    // The renames and moves take effect together, and they name no company because they apply to
    // all of them.
    SqlTransaction tx(db);
    for (const GroupRename& g : kGroupRenames) {
        // Without a new Hindi name the column is left out of the statement, so the stored one
        // survives.
        if (g.hi) {
            db.execute(QStringLiteral("UPDATE account_groups SET name_en = ?, name_hi = ? WHERE "
                                      "group_code = ? AND name_en = ?"),
                       {u(g.en), u(g.hi), u(g.code), u(g.oldEn)});
        } else {
            db.execute(QStringLiteral("UPDATE account_groups SET name_en = ? WHERE group_code = ? "
                                      "AND name_en = ?"),
                       {u(g.en), u(g.code), u(g.oldEn)});
        }
        // Tested apart from the name, so a group the user renamed still moves under its new
        // parent. One that already has a parent stays where it is. is_primary becomes "N" in the
        // same statement because only root groups are primary.
        if (g.under) {
            db.execute(QStringLiteral("UPDATE account_groups SET under_group_code = ?, is_primary "
                                      "= ? WHERE group_code = ? AND under_group_code IS NULL"),
                       {u(g.under), QStringLiteral("N"), u(g.code)});
        }
    }
    for (const LedgerRename& l : kLedgerRenames) {
        if (l.en && l.hi) {
            db.execute(QStringLiteral("UPDATE ledgers SET name_en = ?, name_hi = ? WHERE "
                                      "account_code = ? AND name_en = ?"),
                       {u(l.en), u(l.hi), u(l.code), u(l.oldEn)});
        } else if (l.en) {
            db.execute(QStringLiteral("UPDATE ledgers SET name_en = ? WHERE account_code = ? AND "
                                      "name_en = ?"),
                       {u(l.en), u(l.code), u(l.oldEn)});
        }
        // A ledger moves only out of its earlier default group: ACC_FREIGHT_OUTWARD leaves
        // GRP_DIRECT_EXPENSE for GRP_INDIRECT_EXPENSE, but stays put if it was filed under some
        // other group. As with groups, the name plays no part.
        if (l.group) {
            db.execute(QStringLiteral("UPDATE ledgers SET group_code = ? WHERE account_code = ? "
                                      "AND group_code = ?"),
                       {u(l.group), u(l.code), u(l.oldGroup)});
        }
    }
    tx.commit();
}

}  // namespace orvanta
