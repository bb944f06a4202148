#pragma once
// The import of another accounting program's data export into an empty company.
#include <QtCore/QString>

#include "services/busy_import/busy_import_plan.h"
#include "services/busy_import/busy_import_result.h"
#include "services/busy_import/busy_voucher_converter.h"

namespace orvanta {

class SqliteDatabase;

class BusyImporter {
  public:
    // True when no voucher of the company is stored: none of invoice_master,
    // payment_voucher_master, journal_master and contra_voucher_master holds a row of it.
    // RAISES DataError.
    static bool isCompanyEmpty(SqliteDatabase& db, const QString& companyId);

    // Pairs every group, account and item of the merged export with the company's group,
    // ledger or item of the same name key (NameKey), or none; an account is required when a
    // voucher names it (cancelled ones too), its opening is at least one paisa or it has a bill
    // reference; an item is used when a bill line names it or the export has no vouchers.
    // Writes nothing. RAISES DataError for the database.
    static BusyImportPlan buildPlan(SqliteDatabase& db, const QString& companyId,
                                    const BusyData& data);

    // Writes the plan into the empty company in one immediate transaction: groups, ledgers
    // (new or merged), bill-wise openings, items, every voucher, the export's financial year;
    // then proves every ledger's balance against the export's closing balance, derives the
    // company's month totals and the annual return's kept sums, and commits.
    // Writes no change-log rows and asks for no sync. `db` must be the company's own database
    // (the balance proof reads the books through it) and must not be inside a transaction.
    // RAISES BusyImportRefusal for the import's own refusals and DataError for the database or
    // an amount beyond money's range; nothing is written then. The vouchers' rows are made on a
    // second thread while this one writes them, unless `threads` says one.
    static BusyImportResult run(SqliteDatabase& db, const QString& companyId,
                                const BusyImportPlan& plan, const QString& companyGstin,
                                BusyConversionThreads threads = BusyConversionThreads::two);
};

}  // namespace orvanta
