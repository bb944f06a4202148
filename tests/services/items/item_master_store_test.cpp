// The item master's store on a company file of its own: an item is read back as saved, each
// write with its sync_log row; what it refuses or fails on leaves no row and no log row.
#include <gtest/gtest.h>

#include <limits>

#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/items/item_master_store.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

// Builds a complete record in which only the name and the rate vary, so a test can change one
// property and still compare whole records with ==.
ItemRecord item(const char* name, double rate = 18) {
    return {kCo, s(name), 412.35, 499.99, s("6109"), rate, s("PCS")};
}

// Each test gets a new fixture object, so rows and log entries do not carry over from one test to
// the next. env_ is declared before db_, so it is built first and destroyed last, after the
// fixture has dropped its share of the database.
class ItemMasterStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
    }
    // The table name is spliced into the SQL text, so pass only literal names. COUNT(*) yields one
    // row even for an empty table, which is why the result is dereferenced without a check.
    qint64 count(const char* table) {
        return db_->scalar(s("SELECT COUNT(*) FROM ") + s(table))->toLongLong();
    }
    // Gives entries such as "INSERT 1" in the order of their ids, so the newest write stands last.
    QStringList log() {
        QStringList out;
        for (const QVariantMap& r : db_->query(
                 s("SELECT operation, record_id FROM sync_log WHERE table_name = 'items' "
                   "ORDER BY id")))
            out << r.value(s("operation")).toString() + s(" ") +
                       r.value(s("record_id")).toString();
        return out;
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace

TEST_F(ItemMasterStoreTest, AnItemIsReadBackAsSavedWithItsLogRows) {
    // The middle record has zero amounts and empty texts, and the last a fractional rate of 0.25,
    // which a column or bind that cut to whole numbers would lose.
    const std::vector<ItemRecord> items = {
        item("सूती कमीज़"),
        {kCo, s("Labour charge"), 0, 150, QString(), 0, QString()},
        item("Rate in quarters", 0.25),
    };
    for (const ItemRecord& i : items) {
        SCOPED_TRACE(i.itemName.toStdString());
        const qint64 id = ItemMasterStore::insertItem(*db_, i);
        EXPECT_EQ(ItemMasterStore::read(*db_, QString::number(id)), i);
        ItemRecord changed = i;
        changed.sellingPrice += 0.01;
        changed.unit = s("KGS");
        ItemMasterStore::updateItem(*db_, QString::number(id), changed);
        EXPECT_EQ(ItemMasterStore::read(*db_, QString::number(id)), changed);
        // The log grows over the passes of the loop, so only its last two rows belong to the item
        // at hand.
        EXPECT_EQ(log().mid(log().size() - 2),
                  (QStringList{s("INSERT ") + QString::number(id),
                               s("UPDATE ") + QString::number(id)}));
    }
    // Ids are passed as text: a number without a row and a text that is no number both give an
    // empty result, not an exception.
    EXPECT_FALSE(ItemMasterStore::read(*db_, s("9999")));
    EXPECT_FALSE(ItemMasterStore::read(*db_, s("one")));
}

TEST_F(ItemMasterStoreTest, ARefusedItemWritesNothing) {
    const qint64 kept = ItemMasterStore::insertItem(*db_, item("Kept"));
    // Saving the kept item logged a row of its own; with that row gone, each later count of the
    // log must be exactly 0.
    db_->execute(s("DELETE FROM sync_log"));
    struct Case {
        const char* name;
        ItemRecord item;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"no company", {QString(), s("Shirt"), 1, 2, s("6109"), 5, s("PCS")}},
        {"a blank name", item("   ")},
        {"a price that is no number", {kCo, s("Shirt"), nan, 2, s("6109"), 5, s("PCS")}},
        {"an endless price",
         {kCo, s("Shirt"), 1, std::numeric_limits<double>::infinity(), s("6109"), 5, s("PCS")}},
        {"the unread rate of a GST item", item("Shirt", -1)},
        {"a rate above 100", item("Shirt", 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reason is fetched first because both write calls must throw a DataError with this
        // very text.
        const QString why = ItemMasterStore::refusal(c.item);
        EXPECT_FALSE(why.isEmpty());
        // Pass 0 tries an insert and pass 1 an update of the kept row, so both ways of writing
        // must apply the same check.
        for (int update = 0; update < 2; ++update) {
            try {
                if (update)
                    ItemMasterStore::updateItem(*db_, QString::number(kept), c.item);
                else
                    ItemMasterStore::insertItem(*db_, c.item);
                ADD_FAILURE() << "saved";
            } catch (const DataError& e) {
                EXPECT_EQ(e.message(), why);
            }
        }
        // One item, equal to the saved one, shows that the insert added nothing and the update
        // changed no column.
        EXPECT_EQ(count("items"), 1);
        EXPECT_EQ(count("sync_log"), 0);
        EXPECT_EQ(ItemMasterStore::read(*db_, QString::number(kept)), item("Kept"));
    }
}

TEST_F(ItemMasterStoreTest, AFailingLogRowLeavesNothing) {
    const qint64 kept = ItemMasterStore::insertItem(*db_, item("Kept"));
    db_->execute(s("DELETE FROM sync_log"));
    // A non-empty text makes the matching statement fail, an empty one lets it run. Only the log
    // row fails here, so the item's own statement has to be undone with it.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("INSERT INTO sync_log")) ? s("disk full") : QString();
    });
    EXPECT_THROW(ItemMasterStore::insertItem(*db_, item("New")), DataError);
    EXPECT_THROW(ItemMasterStore::updateItem(*db_, QString::number(kept), item("Renamed")),
                 DataError);
    EXPECT_THROW(ItemMasterStore::deleteItem(*db_, kCo, QString::number(kept)), DataError);
    db_->setFailureHook({});
    EXPECT_EQ(count("items"), 1);
    EXPECT_EQ(count("sync_log"), 0);
    EXPECT_EQ(ItemMasterStore::read(*db_, QString::number(kept)), item("Kept"));
    // A transaction left open after the failure would take later writes on this connection into
    // it.
    EXPECT_FALSE(db_->inTransaction());
}
