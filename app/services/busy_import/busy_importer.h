#pragma once
// The import of another accounting program's data export into an empty company.
#include <QtCore/QString>

namespace orvanta {

class SqliteDatabase;

class BusyImporter {
  public:
    // True when no voucher of the company is stored: none of invoice_master,
    // payment_voucher_master, journal_master and contra_voucher_master holds a row of it.
    // RAISES DataError.
    static bool isCompanyEmpty(SqliteDatabase& db, const QString& companyId);
};

}  // namespace orvanta
