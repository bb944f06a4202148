#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

// The outcome of deleting one financial year.
struct FyDeleteResult {
    int fyStartYear = 0;   // start year of the deleted year
    int voucherCount = 0;  // header rows deleted: payments and receipts, bills, journals, contras
    QString backupPath;    // the copy taken before the delete; empty from the database step alone
    // Oldest-year delete: account codes with postings but no ledger row, given one so that
    // their balances carry ("ACC_SALES_LOCAL", ...).
    QStringList ledgersMade;
    // Oldest-year delete: bills, journal bills and advances of the kept years settled in part by
    // a voucher of the deleted year, that part carried as an on-account opening bill of the
    // party: "party | item number | voucher number".
    QStringList billsSettledEarly;
};

}  // namespace orvanta
