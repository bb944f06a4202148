#pragma once
// The read model of the voucher list: the saved, not cancelled vouchers of one type of a
// company, newest first (one date: the later saved first), and for sale bills and credit notes
// of a company with bill series the series and the company's name.
//
//   const ListedVouchers list = VoucherListReader::read(*db, company, "SALE");
#include <QtCore/QString>

#include <vector>

#include "services/vouchers/bills/bill_series.h"

namespace orvanta {

class SqliteDatabase;

struct VoucherListEntry {
    qint64 id = 0;
    QString voucherNo;
    QString voucherDate;
    double amount = 0.0;
    QString partyName;
    // Bills, when asked for: the series their company snapshot names (empty for the own
    // letterhead or a snapshot that is no JSON object).
    QString seriesId;
    QString drName;  // contra only
    QString crName;
};

struct ListedVouchers {
    std::vector<VoucherListEntry> entries;
    // Empty unless the type is a sale bill or a credit note and the company has bill series;
    // the company name is read only then.
    std::vector<BillSeries> series;
    QString companyName;
};

class VoucherListReader {
  public:
    // The vouchers of `type` ("SALE", "PURCHASE", "CREDIT_NOTE", "DEBIT_NOTE", "PAYMENT",
    // "RECEIPT", "CONTRA", "JOURNAL"; any other code: none) in list order, bills with their
    // series ids when `withSeriesIds`. A voucher whose party ledger is gone lists with an empty
    // name. RAISES DataError for a database error.
    static std::vector<VoucherListEntry> entries(SqliteDatabase& db, const QString& companyId,
                                                 const QString& type, bool withSeriesIds = false);

    // The entries of `type` with, for sale bills and credit notes, the company's bill series,
    // its name (the profile preference) and every entry's series id. RAISES DataError.
    static ListedVouchers read(SqliteDatabase& db, const QString& companyId, const QString& type);
};

}  // namespace orvanta
