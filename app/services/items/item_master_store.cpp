/*
 * Reads and writes the items table and searches and extends the HSN code list, with every value
 * bound to its statement as a parameter. Each change to an item opens a transaction, runs its
 * statement, adds a log entry through the same transaction and commits last, so the commit covers
 * both. Insert and update first pass the record through one shared check and throw before a
 * transaction exists. The class keeps no state of its own: the caller supplies the database on
 * each call.
 */
#include "item_master_store.h"

#include "models/hsn_sac_model.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

#include <cmath>

namespace orvanta {

namespace {

// Ids travel through this class as text. Text that is no whole number gives nullopt, which makes
// read() find nothing and leaves the log entry without a record id.
std::optional<qint64> idOf(const QString& id) {
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The order here must match the column lists of both the INSERT and the UPDATE, because the
// placeholders are positional. Moving one value means changing both statements.
QVariantList itemValues(const ItemRecord& item) {
    return {item.companyId, item.itemName, item.purchasePrice, item.sellingPrice,
            item.hsnCode,   item.gstRate,  item.unit};
}

// Takes the caller's open transaction, so it has to run before that transaction commits. Each call
// draws a new batch id, so every item change forms a batch of its own.
void log(SqlTransaction& txn, const QString& companyId, const char* operation,
         std::optional<qint64> id) {
    SyncLogHelper::logEntry(txn, SyncLogHelper::newBatchId(), companyId,
                            QString::fromLatin1(operation), QStringLiteral("items"), id);
}

}  // namespace

// Prices are compared as whole paise, so floating-point noise doesn't make two records differ. The
// rate goes through the same conversion just for its two decimals: 18.0 and 18.001 count as equal,
// 18.0 and 18.5 don't. The text fields must match exactly, letter case included.
bool ItemRecord::operator==(const ItemRecord& other) const {
    return companyId == other.companyId && itemName == other.itemName &&
           money::toPaise(purchasePrice) == money::toPaise(other.purchasePrice) &&
           money::toPaise(sellingPrice) == money::toPaise(other.sellingPrice) &&
           hsnCode == other.hsnCode && money::toPaise(gstRate) == money::toPaise(other.gstRate) &&
           unit == other.unit;
}

QString HsnSearchResult::text() const {
    return code + QStringLiteral(" — ") + description;
}

std::vector<HsnSearchResult> ItemMasterStore::searchHsn(SqliteDatabase& db, const QString& text) {
    const QString trimmed = text.trimmed();
    // Counted after trimming, so " 8 " is one character and returns without a query.
    if (trimmed.size() < 2) return {};
    // The percent signs let the text match anywhere: "84" becomes "%84%" and hits both 8471 and
    // 3084. The same pattern is bound three times, once per searched column, followed by the row
    // limit.
    const QString pattern = u'%' + trimmed + u'%';
    const auto rows = db.query(
        QStringLiteral("SELECT hsn_cd, hsn_description, gst_rate, is_dynamic, uqc_code, keywords, "
                       "business_category, remarks FROM hsn_sac_master "
                       "WHERE hsn_cd LIKE ? OR hsn_description LIKE ? OR keywords LIKE ? "
                       "ORDER BY hsn_cd ASC LIMIT ?"),
        {pattern, pattern, pattern, kSearchLimit});
    std::vector<HsnSearchResult> out;
    out.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        // The whole row goes through the model although a hit keeps just three of its fields, so a
        // row the model rejects stops the entire search.
        const HsnSacModel m = HsnSacModel::fromMap(row);
        out.push_back({m.hsnCd, m.hsnDescription, m.gstRate});
    }
    return out;
}

// Unlike searchHsn(), this compares the code as given: it isn't trimmed and partial matches don't
// count. The selected 1 is a mere marker; what matters is whether a row came back.
bool ItemMasterStore::hsnExists(SqliteDatabase& db, const QString& code) {
    return db
        .scalar(QStringLiteral("SELECT 1 FROM hsn_sac_master WHERE hsn_cd = ? LIMIT 1"), {code})
        .has_value();
}

// A plain INSERT with no look-up before it; hsnExists() is the way to ask first whether the code
// is already listed.
void ItemMasterStore::addHsnCode(SqliteDatabase& db, const QString& code, double gstRate,
                                 const QString& unit) {
    db.execute(QStringLiteral("INSERT INTO hsn_sac_master (hsn_cd, hsn_description, gst_rate, "
                              "uqc_code, keywords) VALUES (?, ?, ?, ?, ?)"),
               {code, QStringLiteral("User Auto-Added Code"), gstRate,
                unit.isEmpty() ? QStringLiteral("PCS") : unit, code});
}

QStringList ItemMasterStore::otherItemNames(SqliteDatabase& db, const QString& companyId,
                                            const std::optional<QString>& exceptId) {
    QStringList names;
    for (const QVariantMap& row : db.query(
             QStringLiteral("SELECT id, item_name FROM items WHERE company_id = ?"), {companyId})) {
        // Ids are compared as text because exceptId is text, whatever type the column yields.
        // Without an exceptId no row is skipped.
        if (exceptId && row.value(QStringLiteral("id")).toString() == *exceptId) continue;
        names.append(row.value(QStringLiteral("item_name")).toString());
    }
    return names;
}

// SQLite's NOCASE folds just the letters A to Z, so "Bolt" finds "BOLT" while accented letters
// must match exactly. The name is not trimmed here.
std::optional<QVariantMap> ItemMasterStore::findItem(SqliteDatabase& db, const QString& companyId,
                                                     const QString& name) {
    const auto rows = db.query(QStringLiteral("SELECT * FROM items WHERE company_id = ? AND "
                                              "item_name = ? COLLATE NOCASE LIMIT 1"),
                               {companyId, name});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<QVariantMap> ItemMasterStore::listItems(SqliteDatabase& db, const QString& companyId) {
    return db.query(QStringLiteral("SELECT * FROM items WHERE company_id = ?"), {companyId});
}

std::optional<ItemRecord> ItemMasterStore::read(SqliteDatabase& db, const QString& id) {
    const std::optional<qint64> n = idOf(id);
    // An id that is no number ends here without a query; otherwise the number, not the text, is
    // bound.
    if (!n) return std::nullopt;
    const auto rows = db.query(QStringLiteral("SELECT company_id, item_name, purchase_price, "
                                              "selling_price, hsn_code, gst_rate, unit FROM items "
                                              "WHERE id = ?"),
                               {*n});
    if (rows.empty()) return std::nullopt;
    const QVariantMap& r = rows.front();
    const auto text = [&r](const char* column) {
        const QVariant v = r.value(QLatin1String(column));
        return v.isNull() ? QString() : v.toString();
    };
    ItemRecord item;
    item.companyId = text("company_id");
    item.itemName = text("item_name");
    item.purchasePrice = r.value(QStringLiteral("purchase_price")).toDouble();
    item.sellingPrice = r.value(QStringLiteral("selling_price")).toDouble();
    item.hsnCode = text("hsn_code");
    item.gstRate = r.value(QStringLiteral("gst_rate")).toDouble();
    item.unit = text("unit");
    return item;
}

// The checks run in order and the first that fails supplies the message, so a record with several
// faults reports one of them. Blank means empty after trimming, but the record itself is left
// untrimmed. Prices need only be finite; a negative one passes.
QString ItemMasterStore::refusal(const ItemRecord& item) {
    if (item.companyId.trimmed().isEmpty()) return QStringLiteral("an item needs its company");
    if (item.itemName.trimmed().isEmpty()) return QStringLiteral("an item needs a name");
    if (!std::isfinite(item.purchasePrice) || !std::isfinite(item.sellingPrice))
        return QStringLiteral("an item's price is no number");
    // The finite test is needed besides the range: NaN compares false with both limits and would
    // slip through. 0 and 100 are accepted, 100.5 is refused.
    if (!std::isfinite(item.gstRate) || item.gstRate < 0 || item.gstRate > 100)
        return QStringLiteral("no GST rate: ") + QString::number(item.gstRate);
    return {};
}

qint64 ItemMasterStore::insertItem(SqliteDatabase& db, const ItemRecord& item) {
    // Thrown ahead of the transaction, so a refused record touches nothing in the database.
    if (const QString why = refusal(item); !why.isEmpty()) throw DataError(why);
    SqlTransaction txn(db);
    db.execute(
        QStringLiteral("INSERT INTO items (company_id, item_name, purchase_price, "
                       "selling_price, hsn_code, gst_rate, unit) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        itemValues(item));
    // Read before log() runs: the log entry is an insert too, and would replace the last row id
    // with its own.
    const qint64 id = db.lastInsertRowId();
    log(txn, item.companyId, "INSERT", id);
    txn.commit();
    return id;
}

void ItemMasterStore::updateItem(SqliteDatabase& db, const QString& id, const ItemRecord& item) {
    if (const QString why = refusal(item); !why.isEmpty()) throw DataError(why);
    SqlTransaction txn(db);
    QVariantList values = itemValues(item);
    // The id becomes the eighth value, for the placeholder in the WHERE clause after the seven
    // columns.
    values.append(id);
    db.execute(
        QStringLiteral("UPDATE items SET company_id = ?, item_name = ?, purchase_price = ?, "
                       "selling_price = ?, hsn_code = ?, gst_rate = ?, unit = ? WHERE id = ?"),
        values);
    log(txn, item.companyId, "UPDATE", idOf(id));
    txn.commit();
}

// The row is chosen by id alone; companyId serves just the log entry. There is no record to check,
// so refusal() plays no part.
void ItemMasterStore::deleteItem(SqliteDatabase& db, const QString& companyId, const QString& id) {
    SqlTransaction txn(db);
    db.execute(QStringLiteral("DELETE FROM items WHERE id = ?"), {id});
    log(txn, companyId, "DELETE", idOf(id));
    txn.commit();
}

}  // namespace orvanta
