#pragma once
// The voucher tables of the company schema, stated beside the rest of it so that the schema's
// create, catalogue and upgrade read them from here; the voucher engine above saves into them.
#include <QtCore/QStringList>

namespace orvanta {

class SqliteDatabase;

class VoucherSchema {
  public:
    // Runs the thirteen statements, each after the one before: invoice_master,
    // idx_invoice_master_lookup, invoice_item_entries, invoice_extra_charges,
    // idx_invoice_extra_charges_invoice, payment_voucher_master, idx_payment_voucher_lookup,
    // payment_clearance_entries, payment_voucher_extra_lines (if missing), tds_challans (if
    // missing), journal_master, journal_entries, contra_voucher_master. Opens no transaction of
    // its own. RAISES DataError at the first statement that fails (a plain CREATE of a name that
    // exists); the statements after it do not run.
    static void create(SqliteDatabase& db);
    // The names of the thirteen objects, in creation order.
    static QStringList objectNames();
};

}  // namespace orvanta
