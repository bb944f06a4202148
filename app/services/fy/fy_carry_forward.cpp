/*
 * Rewrites what is still open at a cut-over date as opening rows, so that it outlives the vouchers
 * of the year before it. earlySettlements collects payments made before the cut-over for items
 * dated on or after it, and run takes that list back as an argument. run first lowers the existing
 * opening bills, then adds the early settlements, then carries each party's bills and advances and
 * last the uncleared bank items. Bills and advances share one path: later finds what newer
 * vouchers settled, and toOpeningBill writes the new bill and moves those links to it. No
 * transaction is opened here, so keeping the steps together is up to the caller.
 */
#include "fy_carry_forward.h"

#include <QtCore/QDate>

#include <algorithm>
#include <cmath>

#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/money.h"

namespace orvanta {

using namespace Qt::Literals::StringLiterals;

namespace {

// One setting for the whole process, shared by every object of the class; while it is empty no
// step is left out.
std::optional<FyCarryForward::Step>& skippedStep() {
    static std::optional<FyCarryForward::Step> step;
    return step;
}

// The link columns of a clearance; `column` is pasted into SQL, so only these pass.
const QString& linkColumn(const QString& column) {
    static const QStringList known{u"against_invoice_id"_s, u"against_journal_id"_s,
                                   u"against_clearance_id"_s, u"against_opening_bill_id"_s};
    // The reference returned points into the static list, not at the argument, so callers may hold
    // on to it.
    const auto it = std::find(known.begin(), known.end(), column);
    if (it == known.end()) throw DataError(u"Not a clearance link: "_s + column);
    return *it;
}

bool missing(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

}  // namespace

void FyCarryForward::skipStepForTests(std::optional<Step> step) { skippedStep() = step; }

// An empty optional equals no step, so this is false for all of them unless one was set.
bool FyCarryForward::skipped(Step step) const { return skippedStep() == step; }

// The cut-over is compared as text here and in SQL, so it has to be yyyy-MM-dd like the stored
// dates. It is the first day that is kept: a voucher dated on it counts as later, one dated the
// day before as early.
FyCarryForward::FyCarryForward(SqliteDatabase& db, QString companyId, QString cutOver)
    : db_(db), companyId_(std::move(companyId)), cutOver_(std::move(cutOver)) {}

void FyCarryForward::run(const QStringList& parties, const QStringList& banks,
                         const std::vector<EarlySettlement>& early) {
    if (!skipped(Step::OpeningBills)) openingBills();
    if (!skipped(Step::EarlySettlements))
        for (const EarlySettlement& e : early) {
            // Also drops a TDS journal with no debit line on the party's account: its SUM is NULL,
            // which reads as 0 paise.
            if (e.paise <= 0) continue;
            // The settlement becomes a bill on the side opposite to its item, under the number and
            // date of the voucher that paid. settles_kind and settles_id name the item, for
            // instance "invoice" or "invoice_tds" with the invoice's id; a filled settles_id also
            // keeps the row out of openingBills on a further run.
            db_.execute(
                u"INSERT INTO opening_balance_bills (company_id, account_code, bill_ref, "
                u"bill_date, amount, dr_cr, settles_kind, settles_id) VALUES (?, ?, ?, ?, ?, ?, "
                u"?, ?)"_s,
                {companyId_, e.party, e.voucherNo, e.voucherDate, money::fromPaise(e.paise),
                 e.side, e.tds ? e.source + u"_tds"_s : e.source, e.itemId});
        }
    for (const QString& party : parties) {
        if (!skipped(Step::PartyBills)) partyBills(party);
        if (!skipped(Step::Advances)) advances(party);
    }
    if (!skipped(Step::BankItems))
        for (const QString& bank : banks) bankItems(bank);
}

// Looks at the clearances of one item made by vouchers dated on or after the cut-over. A cancelled
// voucher sets any but adds nothing to sum, because its row still holds a link that has to be
// moved although it settles nothing. With 300.00 from a live voucher and 200.00 from a cancelled
// one, any is true and sum is 300.00.
FyCarryForward::Later FyCarryForward::later(const QString& column, qint64 id) const {
    Later out;
    SqlStatement st(db_, u"SELECT c.amount_cleared, COALESCE(p.is_cancelled, 0) FROM "
                         u"payment_clearance_entries c CROSS JOIN payment_voucher_master p "
                         u"ON p.id = c.payment_voucher_id WHERE c."_s +
                             linkColumn(column) +
                             u" = ? AND p.company_id = ? AND p.voucher_date >= ?"_s);
    st.bindAll({id, companyId_, cutOver_});
    qint64 paise = 0;
    while (st.step()) {
        out.any = true;
        if (st.int64(1) == 0) paise += money::toPaise(st.real(0));
    }
    out.sum = money::fromPaise(paise);
    return out;
}

// Writes one opening bill for an item and then points the item's later clearances at it;
// clearances of vouchers before the cut-over keep their old link. An amount below zero is stored
// as 0, and an item without a date gets the day before the cut-over, 2025-03-31 for 2025-04-01.
void FyCarryForward::toOpeningBill(const QString& party, const QVariant& reference,
                                   const QVariant& date, double amount, const QString& side,
                                   const QString& column, qint64 id) {
    const QString& link = linkColumn(column);
    db_.execute(u"INSERT INTO opening_balance_bills (company_id, account_code, bill_ref, "
                u"bill_date, amount, dr_cr) VALUES (?, ?, ?, ?, ?, ?)"_s,
                {companyId_, party, reference.isNull() ? QString() : reference.toString(),
                 missing(date) ? _dayBefore(cutOver_) : date.toString(),
                 std::max(0.0, _r2(amount)), side});
    // The new bill's id, which the update below puts into against_opening_bill_id while it empties
    // the old link column.
    const qint64 openingId = db_.lastInsertRowId();
    // The item's own clearances come through the link's index; each one's voucher by its key.
    db_.execute(u"UPDATE payment_clearance_entries SET "_s + link +
                    u" = NULL, against_opening_bill_id = ? WHERE "_s + link +
                    u" = ? AND EXISTS (SELECT 1 FROM payment_voucher_master p WHERE p.id = "
                    u"payment_clearance_entries.payment_voucher_id AND p.company_id = ? AND "
                    u"p.voucher_date >= ?)"_s,
                {openingId, id, companyId_, cutOver_});
}

// Takes off each opening bill what live vouchers before the cut-over have cleared, since those
// clearances no longer count once their year is gone. Rows with a settles_id are settlements and
// not bills, so they are left as they are.
void FyCarryForward::openingBills() {
    const auto rows = db_.query(
        u"SELECT ob.id AS id, ob.amount AS amount, COALESCE((SELECT SUM(c.amount_cleared) FROM "
        u"payment_clearance_entries c CROSS JOIN payment_voucher_master p ON p.id = "
        u"c.payment_voucher_id WHERE c.against_opening_bill_id = ob.id AND p.company_id = ? AND "
        u"p.voucher_date < ? AND p.is_cancelled = 0), 0) AS early FROM opening_balance_bills ob "
        u"WHERE ob.company_id = ? AND ob.settles_id IS NULL ORDER BY ob.id"_s,
        {companyId_, cutOver_, companyId_});
    for (const QVariantMap& row : rows) {
        const qint64 early = money::toPaise(row.value(u"early"_s).toDouble());
        // Nothing was cleared early, so the stored amount is already right, whatever later
        // vouchers do with it.
        if (early == 0) continue;
        const qint64 id = row.value(u"id"_s).toLongLong();
        const qint64 rest = money::toPaise(row.value(u"amount"_s).toDouble()) - early;
        // A bill of 1000.00 with 400.00 cleared early stays at 600.00. Cleared in full it is
        // deleted, unless a later voucher still links to it: then it stays at 0.00 so that the
        // link has a row to point at. The floor of 0 also covers a bill cleared for more than its
        // amount.
        if (rest >= 1 || later(u"against_opening_bill_id"_s, id).any) {
            db_.execute(u"UPDATE opening_balance_bills SET amount = ? WHERE id = ?"_s,
                        {money::fromPaise(std::max<qint64>(0, rest)), id});
        } else {
            db_.execute(u"DELETE FROM opening_balance_bills WHERE id = ?"_s, {id});
        }
    }
}

// Carries the party's invoices and journal bills from before the cut-over, asking for the list of
// items once for each voucher side.
void FyCarryForward::partyBills(const QString& party) {
    for (const QString& side : {u"PAYMENT"_s, u"RECEIPT"_s}) {
        for (const QVariantMap& item : VoucherDbHelper::getBillWiseItems(party, companyId_, side)) {
            const QString source = item.value(u"source"_s).toString();
            QString column;
            if (source == u"invoice"_s)
                column = u"against_invoice_id"_s;
            else if (source == u"journal"_s)
                column = u"against_journal_id"_s;
            else
                continue;  // opening bills were brought up to the cut-over already
            const QString refDate = item.value(u"ref_date"_s).toString();
            // Text order equals date order for yyyy-MM-dd. An item dated on the cut-over itself
            // stays a normal voucher; one with an empty date sorts first, is carried, and gets its
            // date in toOpeningBill.
            if (!(refDate < cutOver_)) continue;
            const qint64 id = item.value(u"ref_id"_s).toLongLong();
            // Must be read before toOpeningBill, which empties this link on the very rows counted
            // here. Worked through: original 1000.00, TDS 50.00 and 700.00 adjusted, of which
            // 300.00 later, gives 1000 - 50 - (700 - 300) = 550.00 for the new bill. The later
            // 300.00 then settles that bill down to the 250.00 really due.
            const Later settled = later(column, id);
            // Carried when at least a paisa is due, or when something later settles it.
            if (money::isSettled(item.value(u"balance_due"_s).toDouble()) && !settled.any) continue;
            // `adjusted` counts clearances of every date: taking the later ones back out leaves
            // what was settled before the cut-over. `tds` counts every TDS journal, since the
            // later ones lose their link to the bill with the deleted year.
            const double open =
                money::fromPaise(money::toPaise(item.value(u"original"_s).toDouble()) -
                                 money::toPaise(item.value(u"tds"_s).toDouble()) -
                                 (money::toPaise(item.value(u"adjusted"_s).toDouble()) -
                                  money::toPaise(settled.sum)));
            const QString vType = item.value(u"v_type"_s).toString();
            // Sales and debit notes are owed by the party and go to DR; every other type, journal
            // bills included, goes to CR.
            const QString drCr = vType == u"SALE"_s || vType == u"DEBIT_NOTE"_s ? u"DR"_s : u"CR"_s;
            toOpeningBill(party, item.value(u"ref_no"_s), refDate, open, drCr, column, id);
        }
    }
}

// Carries the party's on-account amounts from live vouchers before the cut-over. The query brings
// two deductions for each: "early", used by live vouchers before the cut-over, and "carried", used
// according to opening rows that name this advance in settles_id, as run writes them for early
// settlements.
void FyCarryForward::advances(const QString& party) {
    const auto rows = db_.query(
        u"SELECT c.id AS id, c.ref_no AS ref_no, c.ref_date AS ref_date, p.voucher_date AS "
        u"voucher_date, c.dr_cr AS dr_cr, c.amount_cleared AS amount, COALESCE((SELECT "
        u"SUM(x.amount_cleared) FROM payment_clearance_entries x CROSS JOIN payment_voucher_master q "
        u"ON q.id = x.payment_voucher_id WHERE x.against_clearance_id = c.id AND q.company_id = "
        u"? AND q.voucher_date < ? AND q.is_cancelled = 0), 0) AS early, COALESCE((SELECT "
        u"SUM(o.amount) FROM opening_balance_bills o WHERE o.settles_kind = 'clearance' AND "
        u"o.settles_id = c.id AND o.company_id = ? AND o.bill_date < ?), 0) AS carried FROM "
        u"payment_clearance_entries c JOIN payment_voucher_master p ON p.id = "
        u"c.payment_voucher_id WHERE c.clearance_type = 'ON_ACCOUNT' AND p.company_id = ? AND "
        u"p.account_code = ? AND p.voucher_date < ? AND p.is_cancelled = 0 ORDER BY c.id"_s,
        {companyId_, cutOver_, companyId_, cutOver_, companyId_, party, cutOver_});
    for (const QVariantMap& row : rows) {
        const qint64 id = row.value(u"id"_s).toLongLong();
        const Later used = later(u"against_clearance_id"_s, id);
        // An advance of 1000.00 with 300.00 used early and 200.00 in carried rows leaves 500.00
        // open. Later uses are not taken off here, only in the test below.
        const qint64 open = money::toPaise(row.value(u"amount"_s).toDouble()) -
                            money::toPaise(row.value(u"early"_s).toDouble()) -
                            money::toPaise(row.value(u"carried"_s).toDouble());
        // Carried when more than a paisa is left after the later uses, or when used later.
        if (open - money::toPaise(used.sum) <= 1 && !used.any) continue;
        // An advance may have no reference date of its own; the date of its voucher then stands
        // in.
        const QVariant refDate =
            missing(row.value(u"ref_date"_s)) ? row.value(u"voucher_date"_s) : row.value(u"ref_date"_s);
        const QString side =
            missing(row.value(u"dr_cr"_s)) ? u"DR"_s : row.value(u"dr_cr"_s).toString();
        // The amount still includes what later vouchers use, because their clearances move to this
        // bill and are counted against it there. Taking them off here as well would count them
        // twice.
        toOpeningBill(party, row.value(u"ref_no"_s), refDate, money::fromPaise(open), side,
                      u"against_clearance_id"_s, id);
    }
}

// Copies the bank's voucher rows up to the day before the cut-over that had not cleared by then,
// so that they can still be matched against a statement.
void FyCarryForward::bankItems(const QString& bank) {
    for (const BankTxnRow& row :
         BankReconciliationHelper::voucherRows(bank, companyId_, _dayBefore(cutOver_))) {
        // With a cut-over of 2025-04-01, a cheque cleared on 2025-03-30 is done with. One cleared
        // on 2025-04-03 is carried along with that date, and one not cleared at all is carried
        // with NULL.
        if (row.clrDate && *row.clrDate < cutOver_) continue;  // cleared within the deleted year
        const auto inst = db_.scalar(
            u"SELECT inst_no FROM payment_voucher_master WHERE id = ?"_s, {row.voucherId});
        // The instrument number comes first, trimmed so that blanks count as none; the voucher
        // number takes its place when it is empty. A label, if there is one, follows after " / ".
        QString reference = inst ? inst->toString().trimmed() : QString();
        if (reference.isEmpty()) reference = row.voucherNo;
        if (!row.otherLabel.isEmpty()) reference += u" / "_s + row.otherLabel;
        db_.execute(
            u"INSERT INTO opening_balance_bank_items (company_id, account_code, "
            u"item_type, ref_no, ref_date, amount, clr_date) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {companyId_, bank, row.countsAsDeposit() ? u"DEPOSITED"_s : u"ISSUED"_s, reference,
             row.date, money::round(row.amount),
             row.clrDate ? QVariant(*row.clrDate) : QVariant()});
    }
}

namespace {

// Whatever is not "CR" counts as the debit side, so an empty text also turns into "CR".
QString oppositeSide(const QString& side) {
    return side == u"CR"_s ? u"DR"_s : u"CR"_s;
}

}  // namespace

std::vector<FyCarryForward::EarlySettlement> FyCarryForward::earlySettlements() const {
    // One row per settlement: the item (source, id, party, number, its real side), the
    // voucher, the amount and whether it is TDS. Real side: a sale or debit note is owed by
    // the party (DR), a purchase, credit note or journal bill owed to it (CR); an advance
    // stands on its stored side ("DR" when none).
    const auto rows = db_.query(
        u"SELECT 'invoice' AS source, im.id AS item_id, im.account_code AS party, im.invoice_no "
        u"AS item_ref, CASE WHEN im.voucher_type IN ('SALE', 'DEBIT_NOTE') THEN 'DR' ELSE 'CR' "
        u"END AS item_side, p.voucher_no AS voucher_no, p.voucher_date AS voucher_date, "
        u"c.amount_cleared AS amount, 0 AS tds FROM payment_clearance_entries c JOIN "
        u"payment_voucher_master p ON p.id = c.payment_voucher_id JOIN invoice_master im ON "
        u"im.id = c.against_invoice_id WHERE p.company_id = ?1 AND p.voucher_date < ?2 AND "
        u"p.is_cancelled = 0 AND im.company_id = ?1 AND im.invoice_date >= ?2 AND "
        u"im.is_cancelled = 0 "
        u"UNION ALL SELECT 'journal', jm.id, p.account_code, jm.party_bill_no, 'CR', "
        u"p.voucher_no, p.voucher_date, c.amount_cleared, 0 FROM payment_clearance_entries c "
        u"JOIN payment_voucher_master p ON p.id = c.payment_voucher_id JOIN journal_master jm ON "
        u"jm.id = c.against_journal_id WHERE p.company_id = ?1 AND p.voucher_date < ?2 AND "
        u"p.is_cancelled = 0 AND jm.company_id = ?1 AND jm.voucher_date >= ?2 AND "
        u"jm.is_cancelled = 0 "
        u"UNION ALL SELECT 'clearance', a.id, q.account_code, a.ref_no, COALESCE(NULLIF(a.dr_cr, "
        u"''), 'DR'), p.voucher_no, p.voucher_date, c.amount_cleared, 0 FROM "
        u"payment_clearance_entries c JOIN payment_voucher_master p ON p.id = "
        u"c.payment_voucher_id JOIN payment_clearance_entries a ON a.id = c.against_clearance_id "
        u"JOIN payment_voucher_master q ON q.id = a.payment_voucher_id WHERE p.company_id = ?1 "
        u"AND p.voucher_date < ?2 AND p.is_cancelled = 0 AND q.company_id = ?1 AND "
        u"q.voucher_date >= ?2 AND q.is_cancelled = 0 AND a.clearance_type = 'ON_ACCOUNT' "
        u"UNION ALL SELECT 'invoice', im.id, im.account_code, im.invoice_no, CASE WHEN "
        u"im.voucher_type IN ('SALE', 'DEBIT_NOTE') THEN 'DR' ELSE 'CR' END, t.voucher_no, "
        u"t.voucher_date, (SELECT SUM(e.amount) FROM journal_entries e WHERE e.journal_id = t.id "
        u"AND e.entry_type = 'DEBIT' AND e.account_code = im.account_code), 1 FROM journal_master "
        u"t JOIN invoice_master im ON im.id = t.tds_against_invoice_id WHERE t.company_id = ?1 "
        u"AND t.voucher_date < ?2 AND t.is_cancelled = 0 AND im.company_id = ?1 AND "
        u"im.invoice_date >= ?2 AND im.is_cancelled = 0 "
        u"UNION ALL SELECT 'journal', b.id, e.account_code, b.party_bill_no, 'CR', t.voucher_no, "
        u"t.voucher_date, e.amount, 1 FROM journal_master t JOIN journal_master b ON b.id = "
        u"t.tds_against_journal_id JOIN journal_entries e ON e.journal_id = t.id AND "
        u"e.entry_type = 'DEBIT' WHERE t.company_id = ?1 AND t.voucher_date < ?2 AND "
        u"t.is_cancelled = 0 AND b.company_id = ?1 AND b.voucher_date >= ?2 AND b.is_cancelled = 0 "
        u"AND e.account_code IN (SELECT x.account_code FROM journal_entries x WHERE x.journal_id "
        u"= b.id AND x.entry_type = 'CREDIT') "
        u"ORDER BY 1, 2, 6"_s,
        {companyId_, cutOver_});

    std::vector<EarlySettlement> out;
    // A UNION takes its column names from the first select. The others match by position alone, so
    // a column added or moved in one must be changed in all five, and the numbers in ORDER BY
    // checked.
    for (const QVariantMap& row : rows) {
        EarlySettlement e;
        e.source = row.value(u"source"_s).toString();
        e.itemId = row.value(u"item_id"_s).toLongLong();
        e.tds = row.value(u"tds"_s).toInt() == 1;
        e.party = row.value(u"party"_s).toString();
        e.itemRef = row.value(u"item_ref"_s).toString();
        e.voucherNo = row.value(u"voucher_no"_s).toString();
        e.voucherDate = row.value(u"voucher_date"_s).toString();
        // Turned here once: the query gives the side of the item, while run stores this value
        // unchanged as the side of the settlement.
        e.side = oppositeSide(row.value(u"item_side"_s).toString());
        e.paise = money::toPaise(row.value(u"amount"_s).toDouble());
        out.push_back(std::move(e));
    }
    return out;
}

double FyCarryForward::_r2(double value) { return money::round(value, 2); }

// Goes through the calendar, so month ends and leap years come out right: 2024-03-01 gives
// 2024-02-29. A text that is no date throws, so no opening row is written with an empty date.
QString FyCarryForward::_dayBefore(const QString& date) {
    const QDate day = QDate::fromString(date, u"yyyy-MM-dd"_s);
    if (!day.isValid()) throw DataError(u"Not a date: "_s + date);
    return day.addDays(-1).toString(u"yyyy-MM-dd"_s);
}

}  // namespace orvanta
