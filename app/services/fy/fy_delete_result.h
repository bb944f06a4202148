#pragma once
#include <QtCore/QString>

namespace orvanta {

// The outcome of deleting one financial year.
struct FyDeleteResult {
    int fyStartYear = 0;   // start year of the deleted year
    int voucherCount = 0;  // header rows deleted: payments and receipts, bills, journals, contras
    QString backupPath;    // the copy taken before the delete; empty from the database step alone
};

}  // namespace orvanta
