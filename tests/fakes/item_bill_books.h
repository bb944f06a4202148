#pragma once
// What a test hands an item bill's state: the process's own books, preferences and drive (for a
// test that sets the process up: a data root, a selected company), or books over one database
// the test holds, a preference file of its own and a counting drive, with nothing of the
// process set up.
#include <QtCore/QString>

#include <memory>
#include <utility>

#include "fakes/counting_drive_sync.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/company_books.h"
#include "services/lookup/pincode_lookup.h"
#include "services/prefs/preference_store.h"
#include "vouchers/common/item_bill_sources.h"

namespace orvanta::test {

// DatabaseHelper's books and the process-wide preferences and drive, asked on every call.
inline const ItemBillSources& processSources() {
    static DatabaseBooks books;
    static const ItemBillSources sources{
        &books,
        []() -> PreferenceStore& { return PreferenceStore::instance(); },
        []() -> DriveSyncService& { return DriveSyncService::instance(); },
        []() -> PincodeLookup& { return PincodeLookup::instance(); },
    };
    return sources;
}

// Books over one database: every read and every unit of work use it, whatever company they
// name. Counts the units.
class OneDatabaseBooks final : public CompanyBooks {
  public:
    explicit OneDatabaseBooks(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
    std::shared_ptr<SqliteDatabase> database() override { return db_; }
    QCoro::Task<bool> runWithCompany(QString companyId, Work work) override {
        ++units;
        lastCompany = companyId;
        Unit unit(db_);
        co_return co_await work(unit);
    }
    int units = 0;
    QString lastCompany;

  private:
    class Unit final : public BooksUnit {
      public:
        explicit Unit(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
        std::shared_ptr<SqliteDatabase> database() override { return db_; }
        QCoro::Task<bool> carry(QCoro::Task<bool> task) override {
            co_return co_await std::move(task);
        }

      private:
        std::shared_ptr<SqliteDatabase> db_;
    };
    std::shared_ptr<SqliteDatabase> db_;
};

// A test's own sources: books over `db`, the preference file `prefsPath`, a counting drive, a
// PIN-code look-up and a maker of its own (none unless the test names one).
struct OwnSources {
    OwnSources(std::shared_ptr<SqliteDatabase> db, const QString& prefsPath)
        : books(std::move(db)), prefs(prefsPath), drive(syncs) {}
    ItemBillSources sources() {
        return {&books, [this]() -> PreferenceStore& { return prefs; },
                [this]() -> DriveSyncService& { return drive; },
                [this]() -> PincodeLookup& { return pincodes; }, maker};
    }
    OneDatabaseBooks books;
    PreferenceStore prefs;
    CountingDriveSync::Log syncs;
    CountingDriveSync drive;
    PincodeLookup pincodes;
    MakerContact maker;
};

}  // namespace orvanta::test
