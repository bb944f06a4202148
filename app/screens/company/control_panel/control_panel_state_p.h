#pragma once
// What the control panel's state files share.
#include <QtCore/QDebug>
#include <QtCore/QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

inline QString fill(const char* key, const AppStrings::Values& values) {
    return AppStrings::template_(QString::fromLatin1(key), values);
}

inline QString errorText(const std::exception& e) {
    if (const auto* state = dynamic_cast<const StateError*>(&e)) return state->displayText();
    return messageOf(e);
}

inline void debugLine(const QString& text) {
    qDebug().noquote() << text;
}

template <typename T>
QCoro::Task<bool> keepResult(QCoro::Task<T> task, std::optional<T>& into) {
    into.emplace(co_await std::move(task));
    co_return true;
}

// Runs the task `start()` makes as one unit of work on the company's books, carried so that
// what it calls finds the company in force across its awaits; returns the task's result or
// passes on its error. `start` is the caller's named object.
template <typename Start>
auto carriedOnBooks(CompanyBooks& books, QString companyId, Start& start)
    -> QCoro::Task<typename std::invoke_result_t<Start&>::value_type> {
    using T = typename std::invoke_result_t<Start&>::value_type;
    std::optional<T> result;
    CompanyBooks::Work work = [&start, &result](BooksUnit& unit) -> QCoro::Task<bool> {
        QCoro::Task<bool> kept = keepResult<T>(start(), result);
        co_return co_await unit.carry(std::move(kept));
    };
    auto running = books.runWithCompany(std::move(companyId), std::move(work));
    co_await std::move(running);
    co_return std::move(*result);
}

inline const QString& nameKey() {
    static const QString key = QStringLiteral("active_company_name");
    return key;
}

}  // namespace

}  // namespace orvanta
