#pragma once
// The writes both reconciliation pages make when entries are cleared or their clearing is
// undone: each runs on the company's database and answers, in words, what went wrong.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <vector>

#include "services/reports/bank_reconciliation_helper.h"

namespace orvanta::bank_recon_clearing {

// Each gives the failure's message (`fallback` where the failure says nothing), or an empty
// text once written; nothing is written on a failure.
// Sets the clearing dates of `clearings` in the books of `companyId`'s bank `bankCode`.
QCoro::Task<QString> set(QString companyId, QString bankCode,
                         std::vector<BankReconciliationHelper::Clearing> clearings,
                         QString fallback);
// Removes the clearing dates of `rows`.
QCoro::Task<QString> unset(QString companyId, QString bankCode, std::vector<BankTxnRow> rows,
                           QString fallback);

}  // namespace orvanta::bank_recon_clearing
