#include "ledger_indexes.h"

#include <QtCore/QSet>

#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

struct Index {
    const char* name;
    const char* sql;
};

constexpr Index kIndexes[] = {
    {"idx_ledger_invoice_party",
     "CREATE INDEX IF NOT EXISTS idx_ledger_invoice_party ON invoice_master (company_id, "
     "account_code, invoice_date)"},
    {"idx_ledger_invoice_date",
     "CREATE INDEX IF NOT EXISTS idx_ledger_invoice_date ON invoice_master (company_id, "
     "invoice_date)"},
    {"idx_ledger_charge_account",
     "CREATE INDEX IF NOT EXISTS idx_ledger_charge_account ON invoice_extra_charges "
     "(account_code)"},
    {"idx_ledger_payment_party",
     "CREATE INDEX IF NOT EXISTS idx_ledger_payment_party ON payment_voucher_master (company_id, "
     "account_code, voucher_date)"},
    {"idx_ledger_payment_bank",
     "CREATE INDEX IF NOT EXISTS idx_ledger_payment_bank ON payment_voucher_master (company_id, "
     "bank_cash_account_code, voucher_date)"},
    // The bank reconciliation walks every voucher of a bank: with the cancelled mark beside
    // the date its tests need no row, only the uncleared ones are read.
    {"idx_bankrec_payment_bank",
     "CREATE INDEX IF NOT EXISTS idx_bankrec_payment_bank ON payment_voucher_master "
     "(company_id, bank_cash_account_code, is_cancelled, voucher_date)"},
    {"idx_ledger_extra_line_voucher",
     "CREATE INDEX IF NOT EXISTS idx_ledger_extra_line_voucher ON payment_voucher_extra_lines "
     "(payment_voucher_id)"},
    {"idx_ledger_extra_line_account",
     "CREATE INDEX IF NOT EXISTS idx_ledger_extra_line_account ON payment_voucher_extra_lines "
     "(account_code)"},
    {"idx_ledger_journal_entry_account",
     "CREATE INDEX IF NOT EXISTS idx_ledger_journal_entry_account ON journal_entries "
     "(account_code)"},
    {"idx_ledger_journal_entry_journal",
     "CREATE INDEX IF NOT EXISTS idx_ledger_journal_entry_journal ON journal_entries (journal_id, "
     "account_code)"},
    {"idx_ledger_contra_dr",
     "CREATE INDEX IF NOT EXISTS idx_ledger_contra_dr ON contra_voucher_master (company_id, "
     "dr_account_code, voucher_date)"},
    {"idx_ledger_contra_cr",
     "CREATE INDEX IF NOT EXISTS idx_ledger_contra_cr ON contra_voucher_master (company_id, "
     "cr_account_code, voucher_date)"},
    // Covering indexes of the balances of every ledger and of the statements: each holds the
    // columns a query reads, so the rows themselves are not visited. The bills and the payments
    // in the order of the balances' grouping (party, type), so they are summed without a sort.
    {"idx_ledger_invoice_totals",
     "CREATE INDEX IF NOT EXISTS idx_ledger_invoice_totals ON invoice_master (company_id, "
     "account_code, voucher_type, is_cancelled, invoice_date, grand_total, taxable_amount, "
     "cgst_total, sgst_total, igst_total, round_off)"},
    {"idx_ledger_payment_totals",
     "CREATE INDEX IF NOT EXISTS idx_ledger_payment_totals ON payment_voucher_master "
     "(company_id, account_code, bank_cash_account_code, voucher_type, is_cancelled, "
     "voucher_date, total_amount)"},
    {"idx_ledger_charge_total",
     "CREATE INDEX IF NOT EXISTS idx_ledger_charge_total ON invoice_extra_charges (invoice_id, "
     "amount)"},
    {"idx_ledger_charge_lines",
     "CREATE INDEX IF NOT EXISTS idx_ledger_charge_lines ON invoice_extra_charges (account_code, "
     "invoice_id, amount)"},
    {"idx_ledger_extra_line_sides",
     "CREATE INDEX IF NOT EXISTS idx_ledger_extra_line_sides ON payment_voucher_extra_lines "
     "(payment_voucher_id, line_side, amount)"},
    {"idx_ledger_extra_line_lines",
     "CREATE INDEX IF NOT EXISTS idx_ledger_extra_line_lines ON payment_voucher_extra_lines "
     "(account_code, payment_voucher_id, line_side, amount)"},
    {"idx_ledger_journal_lines",
     "CREATE INDEX IF NOT EXISTS idx_ledger_journal_lines ON journal_entries (journal_id, "
     "account_code, entry_type, amount)"},
    // The derived bill lines of the sales, purchase, tax and round-off ledgers, in the order
    // of a statement (date, then bill): a statement or balance of those ledgers reads every
    // bill of its period, and from here neither visits the bills themselves nor sorts them.
    {"idx_ledger_invoice_lines",
     "CREATE INDEX IF NOT EXISTS idx_ledger_invoice_lines ON invoice_master (company_id, "
     "invoice_date, id, voucher_type, is_cancelled, account_code, invoice_no, taxable_amount, "
     "cgst_total, sgst_total, igst_total, round_off)"},
    // The vouchers of a few dates in date order, covering what the ledger lines read: the
    // month totals cache totals one month, and a read derives the month its date cuts.
    {"idx_ledger_invoice_month",
     "CREATE INDEX IF NOT EXISTS idx_ledger_invoice_month ON invoice_master (company_id, "
     "invoice_date, is_cancelled, account_code, voucher_type, grand_total, taxable_amount, "
     "cgst_total, sgst_total, igst_total, round_off)"},
    {"idx_ledger_payment_month",
     "CREATE INDEX IF NOT EXISTS idx_ledger_payment_month ON payment_voucher_master (company_id, "
     "voucher_date, is_cancelled, account_code, bank_cash_account_code, voucher_type, "
     "total_amount)"},
    {"idx_ledger_contra_month",
     "CREATE INDEX IF NOT EXISTS idx_ledger_contra_month ON contra_voucher_master (company_id, "
     "voucher_date, is_cancelled, dr_account_code, cr_account_code, total_amount)"},
    // The date first: with the company first it would also win the plans of the queries that
    // find a bill's TDS journals by their own indexes.
    {"idx_ledger_journal_month",
     "CREATE INDEX IF NOT EXISTS idx_ledger_journal_month ON journal_master (voucher_date, "
     "company_id, is_cancelled)"},
    // The GST returns' reads of a period's bills in date, then bill order, and of each bill's
    // item lines: every column they read is in the index, so neither the bills (with their
    // snapshots' other members) nor the lines are visited, and a year is one range of each.
    // The bills' index holds the four bill types by a condition that only the GST readers
    // state (GstBillLines::kIndexedTypes): a statement of the ledgers that it would cover too
    // keeps its narrower index.
    {"idx_gst_invoice_returns",
     "CREATE INDEX IF NOT EXISTS idx_gst_invoice_returns ON invoice_master (company_id, "
     "invoice_date, id, voucher_type, is_cancelled, invoice_no, company_state_code, "
     "customer_state_code, original_invoice_id, account_code, taxable_amount, cgst_total, "
     "sgst_total, igst_total, grand_total, party_snapshot_json) "
     "WHERE voucher_type IN ('SALE', 'CREDIT_NOTE', 'PURCHASE', 'DEBIT_NOTE')"},
    {"idx_gst_item_lines",
     "CREATE INDEX IF NOT EXISTS idx_gst_item_lines ON invoice_item_entries (invoice_id, id, "
     "hsn_cd, uqc_code, gst_rate, quantity, rate, discount_amount, cgst_amount, sgst_amount, "
     "igst_amount)"},
    // A bill's own lines (a saved bill opened for viewing), without reading every line.
    {"idx_invoice_item_invoice",
     "CREATE INDEX IF NOT EXISTS idx_invoice_item_invoice ON invoice_item_entries (invoice_id)"},
    // A bill's or an advance's clearances, and a voucher's own, without reading every clearance.
    {"idx_clearance_against_invoice",
     "CREATE INDEX IF NOT EXISTS idx_clearance_against_invoice ON payment_clearance_entries "
     "(against_invoice_id)"},
    {"idx_clearance_against_journal",
     "CREATE INDEX IF NOT EXISTS idx_clearance_against_journal ON payment_clearance_entries "
     "(against_journal_id)"},
    {"idx_clearance_against_clearance",
     "CREATE INDEX IF NOT EXISTS idx_clearance_against_clearance ON payment_clearance_entries "
     "(against_clearance_id)"},
    {"idx_clearance_against_opening_bill",
     "CREATE INDEX IF NOT EXISTS idx_clearance_against_opening_bill ON payment_clearance_entries "
     "(against_opening_bill_id)"},
    {"idx_clearance_voucher",
     "CREATE INDEX IF NOT EXISTS idx_clearance_voucher ON payment_clearance_entries "
     "(payment_voucher_id)"},
    // The bills that name a bill series in their company snapshot (whether a series may still
    // be deleted). The expression is the one BillSeriesStore::isUsed compares, so SQLite can
    // use it; a damaged snapshot indexes as NULL instead of failing.
    {"idx_invoice_snapshot_series",
     "CREATE INDEX IF NOT EXISTS idx_invoice_snapshot_series ON invoice_master (company_id, "
     "(CASE WHEN json_valid(company_snapshot_json) THEN json_extract(company_snapshot_json, "
     "'$.seriesId') END))"},
    // The TDS journals of a bill or of a journal bill.
    {"idx_journal_tds_invoice",
     "CREATE INDEX IF NOT EXISTS idx_journal_tds_invoice ON journal_master "
     "(tds_against_invoice_id)"},
    {"idx_journal_tds_journal",
     "CREATE INDEX IF NOT EXISTS idx_journal_tds_journal ON journal_master "
     "(tds_against_journal_id)"},
    // The TDS already taken for a party, read back from the TDS journals' credit lines, and the
    // credits to one account (a party's journal bills, a TDS ledger's deductions), both without
    // reading the entries themselves.
    {"idx_journal_entry_tds_party",
     "CREATE INDEX IF NOT EXISTS idx_journal_entry_tds_party ON journal_entries "
     "(tds_party_code, journal_id, tds_section_code, tds_base_amount) "
     "WHERE tds_party_code IS NOT NULL"},
    {"idx_journal_entry_credit",
     "CREATE INDEX IF NOT EXISTS idx_journal_entry_credit ON journal_entries "
     "(account_code, journal_id, amount) WHERE entry_type = 'CREDIT'"},
    // Whether a bill number is taken (a sale's save): one entry, not a walk over every bill of
    // the type.
    {"idx_invoice_number",
     "CREATE INDEX IF NOT EXISTS idx_invoice_number ON invoice_master (company_id, voucher_type, "
     "invoice_no)"},
    // The numbers of a series by their length, then as text: within one length the digits
    // order as their values, so the highest number of a series is a seek per length.
    {"idx_invoice_number_length",
     "CREATE INDEX IF NOT EXISTS idx_invoice_number_length ON invoice_master (company_id, "
     "voucher_type, length(invoice_no), invoice_no)"},
    // A payment's TDS challan, read when the payment is viewed.
    {"idx_tds_challan_voucher",
     "CREATE INDEX IF NOT EXISTS idx_tds_challan_voucher ON tds_challans (payment_voucher_id)"},
    {"idx_opening_bill_party",
     "CREATE INDEX IF NOT EXISTS idx_opening_bill_party ON opening_balance_bills (company_id, "
     "account_code)"},
    // The carried settlements of an item, by the item they settle.
    {"idx_opening_bill_settles",
     "CREATE INDEX IF NOT EXISTS idx_opening_bill_settles ON opening_balance_bills (settles_kind, "
     "settles_id, account_code, company_id, bill_date, amount) WHERE settles_id IS NOT NULL"},
    // A party's bills and notes as the bill-wise items read them (number, date, amount), so
    // that an outstanding report over a whole group reads no bill itself.
    {"idx_billwise_invoice",
     "CREATE INDEX IF NOT EXISTS idx_billwise_invoice ON invoice_master (company_id, "
     "account_code, voucher_type, is_cancelled, invoice_date, grand_total, invoice_no)"},
    // What was cleared against each bill, in the clearances' own order (the order their sum
    // adds them in), with the voucher and the amount: the sums read no clearance row.
    // The journals that carry a party's bill number, which a group's bill-wise items read.
    {"idx_billwise_journal_bill",
     "CREATE INDEX IF NOT EXISTS idx_billwise_journal_bill ON journal_master (company_id, "
     "voucher_date) WHERE party_bill_no IS NOT NULL AND party_bill_no <> ''"},
    {"idx_billwise_clearance",
     "CREATE INDEX IF NOT EXISTS idx_billwise_clearance ON payment_clearance_entries "
     "(against_invoice_id, id, payment_voucher_id, amount_cleared)"},
    // A bill's TDS journals as its bill-wise item sums them (by journal id), with what the sum
    // tests of each: only journals against a bill are held, so the look-up for one of the
    // many bills that have none ends in a small index.
    {"idx_billwise_tds_invoice",
     "CREATE INDEX IF NOT EXISTS idx_billwise_tds_invoice ON journal_master "
     "(tds_against_invoice_id, id, company_id, is_cancelled, voucher_date) "
     "WHERE tds_against_invoice_id IS NOT NULL"},
    // The on-account amounts of a party's vouchers, which its open items read voucher by
    // voucher: only those clearances are held, not the voucher's clearances of bills.
    {"idx_clearance_on_account",
     "CREATE INDEX IF NOT EXISTS idx_clearance_on_account ON payment_clearance_entries "
     "(payment_voucher_id) WHERE clearance_type = 'ON_ACCOUNT'"},
};

}  // namespace

void LedgerIndexes::ensure(SqliteDatabase& db, const Progress& progress) {
    const QStringList lacking = missing(db);
    int built = 0;
    for (const Index& index : kIndexes) {
        if (!lacking.contains(QString::fromUtf8(index.name))) continue;
        if (progress) progress(built, static_cast<int>(lacking.size()));
        db.execute(QString::fromUtf8(index.sql));
        ++built;
    }
    if (progress && built > 0) progress(built, built);
}

QStringList LedgerIndexes::names() {
    QStringList names;
    for (const Index& index : kIndexes) names << QString::fromUtf8(index.name);
    return names;
}

QStringList LedgerIndexes::missing(SqliteDatabase& db) {
    QSet<QString> present;
    SqlStatement st(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    while (st.step()) present.insert(st.text(0));
    QStringList lacking;
    for (const QString& name : names())
        if (!present.contains(name)) lacking << name;
    return lacking;
}

}  // namespace orvanta
