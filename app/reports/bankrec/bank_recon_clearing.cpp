/*
 * Runs a change to bank clearing dates as one job on a company's database and turns an exception
 * thrown on the way into text, so callers test a string and need no catch.
 */
#include "reports/bankrec/bank_recon_clearing.h"

#include <functional>

#include "services/db/database_helper.h"
#include "utils/data_error.h"

namespace orvanta::bank_recon_clearing {

namespace {

QCoro::Task<QString> write(QString companyId, std::function<void()> change, QString fallback) {
    QString failure;
    try {
        auto body = [&change](SqliteDatabase&) {
            change();
            return true;
        };
        co_await runOnCompanyDatabase(companyId, body);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        // An exception without text still has to yield a message, since callers read an empty
        // string as success.
        if (failure.isEmpty()) failure = fallback;
    }
    co_return failure;
}

}  // namespace

QCoro::Task<QString> set(QString companyId, QString bankCode,
                         std::vector<BankReconciliationHelper::Clearing> clearings,
                         QString fallback) {
    // Capturing by reference holds because this coroutine's frame keeps the parameters until the
    // awaited write has ended.
    std::function<void()> change = [&] {
        BankReconciliationHelper::setClearedAll(bankCode, companyId, clearings);
    };
    auto writing = write(companyId, std::move(change), std::move(fallback));
    co_return co_await std::move(writing);
}

QCoro::Task<QString> unset(QString companyId, QString bankCode, std::vector<BankTxnRow> rows,
                           QString fallback) {
    std::function<void()> change = [&] {
        BankReconciliationHelper::unsetClearedAll(bankCode, companyId, rows);
    };
    auto writing = write(companyId, std::move(change), std::move(fallback));
    co_return co_await std::move(writing);
}

}  // namespace orvanta::bank_recon_clearing
