#pragma once
// The settling of a voucher date outside the company's active financial year before a save:
// the save goes on, stops for the user to change the date, or makes the date's year active.
#include <QtCore/QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "services/vouchers/voucher_dialogs.h"

namespace orvanta {

class SqliteDatabase;

class VoucherYearCheck {
  public:
    // True when the save may go on with the date as it is: the company has no active year, the
    // date lies in it, or the user chose "Switch FY" (the year is then made active, with the
    // closed-years changes shown before and the closing summary after, while the screen is
    // shown). False when the caller must stop so the user can change the date. RAISES DataError
    // from the database.
    static QCoro::Task<bool> resolveFYMismatch(QString companyId, VoucherDialogs& dialogs,
                                               std::shared_ptr<SqliteDatabase> db, QString date);
};

}  // namespace orvanta
