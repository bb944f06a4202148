#pragma once
// What an import wrote, and the refusals a screen shows as a bad state.
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

#include "utils/data_error.h"

namespace orvanta {

// The import's own refusals (a company with vouchers, a group or account that cannot be placed,
// a voucher's account missing, a voucher date that is no date, balances that do not match).
// Database and money errors stay plain DataError.
class BusyImportRefusal : public DataError {
  public:
    explicit BusyImportRefusal(const QString& message) : DataError(message) {}
};

struct BusyImportResult {
    int groupsNew = 0;
    int accountsNew = 0;
    int accountsMatched = 0;
    int openingBills = 0;
    int itemsNew = 0;
    int invoices = 0;
    int payments = 0;
    int journals = 0;
    int contras = 0;
    int cancelledVouchers = 0;
    QStringList asJournal;
    QStringList unmatchedRefs;
    int refsNotCarried = 0;
    int tdsLinked = 0;
    // "sales", "credit_note", "debit_note" -> (prefix, next number)
    QMap<QString, std::pair<QString, qint64>> nextNumbers;
};

}  // namespace orvanta
