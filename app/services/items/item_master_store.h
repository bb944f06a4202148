#pragma once
// The items of a company (table items) and the HSN/SAC code list (hsn_sac_master) as the item
// master reads and writes them. Every write to items is one transaction with its sync_log row.
// All functions RAISE DataError when a statement fails.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

namespace orvanta {

class SqliteDatabase;

// One HSN/SAC hit: from the code list, from a loaded item ("Loaded Code") or from a scan.
struct HsnSearchResult {
    QString code;
    QString description;
    std::optional<double> gstRate;  // percent
    // "<code> — <description>"
    QString text() const;
};

// The values of one items row as the item master writes it.
struct ItemRecord {
    QString companyId;
    QString itemName;  // trimmed
    double purchasePrice = 0;
    double sellingPrice = 0;
    QString hsnCode;  // empty when GST does not apply
    double gstRate = 0;
    QString unit;  // a unit code

    // Field by field, the prices to the paisa and the rate to its hundredth.
    bool operator==(const ItemRecord& other) const;
};

class ItemMasterStore {
  public:
    static constexpr int kSearchLimit = 25;

    // Codes whose code, description or keywords contain the trimmed text (LIKE, bound), by
    // code, at most kSearchLimit; none for fewer than 2 characters. A row that HsnSacModel
    // refuses raises.
    static std::vector<HsnSearchResult> searchHsn(SqliteDatabase& db, const QString& text);
    // Whether the code list holds exactly `code`.
    static bool hsnExists(SqliteDatabase& db, const QString& code);
    // Adds a code the list does not hold: "User Auto-Added Code", the rate, the unit ("PCS"
    // when empty) as its unit code, the code as its keywords. One statement, not logged.
    static void addHsnCode(SqliteDatabase& db, const QString& code, double gstRate,
                           const QString& unit);

    // item_name of every item of the company but the one whose id is `exceptId`.
    static QStringList otherItemNames(SqliteDatabase& db, const QString& companyId,
                                      const std::optional<QString>& exceptId);
    // The item of that name, in any letter case (at most one row).
    static std::optional<QVariantMap> findItem(SqliteDatabase& db, const QString& companyId,
                                               const QString& name);
    // Every item of the company, in the order the database gives them.
    static std::vector<QVariantMap> listItems(SqliteDatabase& db, const QString& companyId);

    // The item of `id` as it was saved; nothing when there is none or `id` is no number.
    static std::optional<ItemRecord> read(SqliteDatabase& db, const QString& id);

    // Why `item` cannot be stored, or empty: no company, a blank name, a price or rate that is
    // no finite number, a rate below 0 or above 100.
    static QString refusal(const ItemRecord& item);
    // Inserts the item and its "INSERT" log row; the new id. RAISES DataError with refusal()'s
    // message before anything is written.
    static qint64 insertItem(SqliteDatabase& db, const ItemRecord& item);
    // Updates the item of `id` and logs "UPDATE" (record id none when `id` is not a number).
    // RAISES DataError with refusal()'s message before anything is written.
    static void updateItem(SqliteDatabase& db, const QString& id, const ItemRecord& item);
    // Deletes the item of `id` and logs "DELETE".
    static void deleteItem(SqliteDatabase& db, const QString& companyId, const QString& id);
};

}  // namespace orvanta
