/*
 * Keeps one table of index definitions and serves it in two ways: ensure() runs each statement
 * against a database, and names() lists the same entries without touching one. Both walk the table
 * from top to bottom, so creation order and listed order agree.
 */
#include "ledger_indexes.h"

#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

struct Index {
    const char* name;
    const char* sql;
};

// Each name stands twice, alone and inside its statement, and the two must match or names()
// reports an index that does not exist. IF NOT EXISTS looks at the name only: changed columns
// under an old name leave existing files with the old index.
constexpr Index kIndexes[] = {
    {"idx_ledger_invoice_party", "CREATE INDEX IF NOT EXISTS idx_ledger_invoice_party ON invoice_master (company_id, account_code, invoice_date)"},
    {"idx_ledger_invoice_date", "CREATE INDEX IF NOT EXISTS idx_ledger_invoice_date ON invoice_master (company_id, invoice_date)"},
    {"idx_ledger_charge_account", "CREATE INDEX IF NOT EXISTS idx_ledger_charge_account ON invoice_extra_charges (account_code)"},
    {"idx_ledger_payment_party", "CREATE INDEX IF NOT EXISTS idx_ledger_payment_party ON payment_voucher_master (company_id, account_code, voucher_date)"},
    {"idx_ledger_payment_bank", "CREATE INDEX IF NOT EXISTS idx_ledger_payment_bank ON payment_voucher_master (company_id, bank_cash_account_code, voucher_date)"},
    {"idx_ledger_extra_line_voucher", "CREATE INDEX IF NOT EXISTS idx_ledger_extra_line_voucher ON payment_voucher_extra_lines (payment_voucher_id)"},
    {"idx_ledger_extra_line_account", "CREATE INDEX IF NOT EXISTS idx_ledger_extra_line_account ON payment_voucher_extra_lines (account_code)"},
    {"idx_ledger_journal_entry_account", "CREATE INDEX IF NOT EXISTS idx_ledger_journal_entry_account ON journal_entries (account_code)"},
    {"idx_ledger_contra_dr", "CREATE INDEX IF NOT EXISTS idx_ledger_contra_dr ON contra_voucher_master (company_id, dr_account_code, voucher_date)"},
    {"idx_ledger_contra_cr", "CREATE INDEX IF NOT EXISTS idx_ledger_contra_cr ON contra_voucher_master (company_id, cr_account_code, voucher_date)"},
};

}  // namespace

// The indexed tables must exist already. Repeating the call is harmless, as present indexes are
// skipped.
void LedgerIndexes::ensure(SqliteDatabase& db) {
    for (const Index& index : kIndexes) db.execute(QString::fromUtf8(index.sql));
}

QStringList LedgerIndexes::names() {
    QStringList names;
    for (const Index& index : kIndexes) names << QString::fromUtf8(index.name);
    return names;
}

}  // namespace orvanta
