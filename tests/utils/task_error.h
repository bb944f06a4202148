#pragma once
// QCoro::waitFor never returns from a task that raised: await it here and answer the message.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "utils/data_error.h"

namespace orvanta::test {

inline QCoro::Task<std::optional<QString>> errorOf(QCoro::Task<> task) {
    try {
        co_await task;
    } catch (const DataError& e) {
        co_return e.message();
    }
    co_return std::nullopt;
}

}  // namespace orvanta::test
