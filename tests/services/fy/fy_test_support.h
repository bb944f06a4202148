#pragma once
// What the year-delete tests share: a company on a fresh data root with the clock fixed, and the
// outcome of a task (its value, or the message of the error it ended with).
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <ostream>

#include "../db/db_test_env.h"
#include "fakes/qstring_print.h"
#include "services/cloud/drive_sync_service.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "utils/clock.h"

namespace orvanta::test {


inline const QString kCompany = QStringLiteral("OVCOMP001");

// A selected company on a fresh data root at 3 June 2026, 14:05:09.
class FyCompany {
public:
    FyCompany() {
        Clock::setFixed(QDateTime(QDate(2026, 6, 3), QTime(14, 5, 9)));
        DatabaseHelper::instance().selectCompany(kCompany);
        db_ = DatabaseHelper::instance().database();
    }
    ~FyCompany() {
        db_.reset();
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    FyCompany(const FyCompany&) = delete;
    FyCompany& operator=(const FyCompany&) = delete;

    SqliteDatabase& db() { return *db_; }
    QString folder() const { return QFileInfo(db_->path()).absolutePath(); }
    QStringList backups() const {
        return QDir(folder()).entryList({QStringLiteral("backup_before_fy_delete_*")}, QDir::Files);
    }

private:
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
};

template <typename T>
struct Outcome {
    std::optional<T> value;
    QString error;  // the message of the DataError, empty on success
    bool stateError = false;
};

template <typename T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task) {
    Outcome<T> out;
    try {
        out.value = co_await task;
    } catch (const StateError& e) {
        out.error = e.displayText();
        out.stateError = true;
    } catch (const DataError& e) {
        out.error = e.message();
    }
    co_return out;
}

template <typename T>
Outcome<T> outcome(QCoro::Task<T> task) {
    return QCoro::waitFor(outcomeOf(std::move(task)));
}

}  // namespace orvanta::test
