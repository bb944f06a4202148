#include "company_data_exchange.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/voucher_bulk_write.h"

namespace orvanta {

namespace {

struct LineTable {
    const char* table;
    const char* parentColumn;
    const char* header;
};

constexpr LineTable kLineTables[] = {
    {"invoice_item_entries", "invoice_id", "invoice_master"},
    {"invoice_extra_charges", "invoice_id", "invoice_master"},
    {"payment_clearance_entries", "payment_voucher_id", "payment_voucher_master"},
    {"payment_voucher_extra_lines", "payment_voucher_id", "payment_voucher_master"},
    {"journal_entries", "journal_id", "journal_master"},
};

const LineTable* lineTableOf(const QString& table) {
    for (const auto& l : kLineTables)
        if (table == QLatin1String(l.table)) return &l;
    return nullptr;
}

// A table of the catalogue and how a company's rows are found in it.
struct Table {
    enum class Kind { None, Company, Profile, Line };
    QString name;
    QStringList columns;
    std::unordered_set<std::string> columnSet;  // the same names, for the rows' keys
    Kind kind = Kind::None;
    QString parentColumn;  // Line only
    QString header;        // Line only
    // The column sets a row must not share with another row: the row id and every unique index.
    std::vector<QStringList> uniqueKeys;
};

// RAISES DataError when the catalogue cannot be read.
std::vector<QStringList> uniqueKeysOf(SqliteDatabase& db, const QString& table) {
    std::vector<QStringList> keys;
    const auto primary = db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?) "
                                                 "WHERE pk > 0"),
                                  {table});
    if (primary.size() == 1 && primary.front()
                                       .value(QStringLiteral("type"))
                                       .toString()
                                       .compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        keys.push_back({primary.front().value(QStringLiteral("name")).toString()});
    for (const QVariantMap& index :
         db.query(QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1"),
                  {table})) {
        QStringList columns;
        for (const QVariantMap& c :
             db.query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                      {index.value(QStringLiteral("name"))}))
            columns << c.value(QStringLiteral("name")).toString();
        // An index on an expression has a column without a name; it cannot be checked here.
        if (!columns.isEmpty() && !columns.contains(QString())) keys.push_back(columns);
    }
    return keys;
}

QStringList catalogueNames(SqliteDatabase& db) {
    QStringList names;
    for (const auto& r : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
             "AND name NOT LIKE 'android_%'"))) {
        // The month totals are a cache of the books: never exported, imported or deleted as
        // rows (the voucher tables' triggers keep them).
        const QString name = r.value(QStringLiteral("name")).toString();
        if (!LedgerMonthTotals::tableNames().contains(name)) names << name;
    }
    return names;
}

// RAISES DataError when the column list cannot be read.
Table describe(SqliteDatabase& db, const QString& name, const QStringList& catalogue) {
    Table t;
    t.name = name;
    t.columns = db.tableColumns(name);
    for (const QString& c : t.columns) t.columnSet.insert(c.toStdString());
    if (t.columns.contains(QStringLiteral("company_id"))) {
        t.kind = Table::Kind::Company;
    } else if (name == QStringLiteral("companies") && t.columns.contains(QStringLiteral("id"))) {
        t.kind = Table::Kind::Profile;
    } else if (const LineTable* line = lineTableOf(name)) {
        const QString header = QString::fromUtf8(line->header);
        if (t.columns.contains(QString::fromUtf8(line->parentColumn)) &&
            catalogue.contains(header) &&
            db.tableColumns(header).contains(QStringLiteral("company_id"))) {
            t.kind = Table::Kind::Line;
            t.parentColumn = QString::fromUtf8(line->parentColumn);
            t.header = header;
        }
    }
    if (t.kind == Table::Kind::Company || t.kind == Table::Kind::Line)
        t.uniqueKeys = uniqueKeysOf(db, name);
    return t;
}

// The condition that selects the company's rows; its one parameter is the company id.
QString conditionOf(const Table& t) {
    switch (t.kind) {
        case Table::Kind::Company:
            return QStringLiteral("company_id = ?");
        case Table::Kind::Profile:
            return QStringLiteral("id = ?");
        case Table::Kind::Line:
            return quoteIdentifier(t.parentColumn) + QStringLiteral(" IN (SELECT id FROM ") +
                   quoteIdentifier(t.header) + QStringLiteral(" WHERE company_id = ?)");
        case Table::Kind::None:
            break;
    }
    return QString();
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names) quoted << quoteIdentifier(n);
    return quoted.join(QStringLiteral(", "));
}

Json toJson(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return nullptr;
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return v.toLongLong();
        case QMetaType::Double:
            return v.toDouble();
        case QMetaType::QByteArray:
            return v.toByteArray().toStdString();
        default:
            return v.toString().toStdString();
    }
}

// A plain JSON value as a value to bind; nullopt for objects and lists.
std::optional<QVariant> toValue(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return QVariant();
        case Json::value_t::boolean:
            return QVariant::fromValue<qint64>(j.get<bool>() ? 1 : 0);
        case Json::value_t::number_integer:
            return QVariant::fromValue(j.get<qint64>());
        case Json::value_t::number_unsigned:
            return QVariant::fromValue(static_cast<qint64>(j.get<quint64>()));
        case Json::value_t::number_float:
            return QVariant(j.get<double>());
        case Json::value_t::string:
            return QVariant(QString::fromStdString(j.get<std::string>()));
        default:
            return std::nullopt;
    }
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

void debugLine(const QString& text) {
    qDebug().noquote() << text;
}

void skipRow(const QString& table, const QString& reason) {
    debugLine(QStringLiteral("Import-company row skipped for ") + table + QStringLiteral(": ") +
              reason);
}

// The statements of one import, each prepared once and bound again for every row: the insert
// of a table for each set of columns its rows come with, the look-up of each unique key, and
// the ids of the company's header rows that its lines are checked against.
class ImportWriter {
  public:
    ImportWriter(SqliteDatabase& db, const QString& target) : db_(db), target_(target) {}

    // Why the row may not be written, or an empty text when it may.
    QString refusal(const Table* table, const Json& row) {
        if (!table) return QStringLiteral("no such table in this database");
        if (table->kind == Table::Kind::None) return QStringLiteral("not a table of a company");
        if (!row.is_object() || row.empty()) return QStringLiteral("not a row");
        for (const auto& [key, value] : row.items()) {
            if (!table->columnSet.count(key)) return QStringLiteral("no column ") + qs(key);
            if (!toValue(value)) return QStringLiteral("not a plain value in ") + qs(key);
        }
        auto textAt = [&row](const char* key) -> QString {
            const auto it = row.find(key);
            return it != row.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
        };
        switch (table->kind) {
            case Table::Kind::Company:
                if (textAt("company_id") != target_) return QStringLiteral("row of another company");
                break;
            case Table::Kind::Profile:
                if (textAt("id") != target_) return QStringLiteral("row of another company");
                break;
            case Table::Kind::Line: {
                const auto it = row.find(table->parentColumn.toStdString());
                if (it == row.end() || !it->is_number_integer())
                    return QStringLiteral("line without its header");
                if (!ownHeaders(table->header).count(it->get<qint64>()))
                    return QStringLiteral("line whose header is not the company's");
                break;
            }
            case Table::Kind::None:
                break;
        }
        return QString();
    }

    // Why the row would replace a row of another company (INSERT OR REPLACE deletes every row
    // it meets on a unique key), or an empty text when every row it meets is the company's own.
    // A line belongs to the company of its header; a line without one belongs to nobody and is
    // not replaced either.
    QString clash(const Table& table, const Json& row) {
        for (std::size_t k = 0; k < table.uniqueKeys.size(); ++k) {
            const QStringList& key = table.uniqueKeys[k];
            QVariantList values;
            for (const QString& column : key) {
                const auto it = row.find(column.toStdString());
                if (it == row.end() || it->is_null()) break;  // NULLs never meet in a unique key
                values << *toValue(*it);
            }
            if (values.size() != key.size()) continue;
            SqlStatement& st = keyLookup(table, k);
            st.reset();
            st.bindAll(values);
            while (st.step()) {
                if (st.isNull(0) || st.text(0) != target_) {
                    st.reset();
                    return QString(table.kind == Table::Kind::Line
                                       ? QStringLiteral(
                                             "a line of another company's voucher has the same ")
                                       : QStringLiteral("a row of another company has the same ")) +
                           key.join(QStringLiteral(", "));
                }
            }
        }
        return QString();
    }

    // RAISES DataError when the row cannot be inserted.
    void insert(const Table& table, const Json& row) {
        std::string columns = table.name.toStdString();
        for (const auto& [key, value] : row.items()) {
            columns += '\0';
            columns += key;
        }
        std::unique_ptr<SqlStatement>& st = inserts_[columns];
        if (!st) {
            QStringList names;
            for (const auto& [key, value] : row.items()) names << qs(key);
            st = std::make_unique<SqlStatement>(
                db_, QStringLiteral("INSERT OR REPLACE INTO ") + quoteIdentifier(table.name) +
                         QStringLiteral(" (") + quotedList(names) + QStringLiteral(") VALUES (") +
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                         QLatin1Char(')'));
        }
        st->reset();
        int index = 0;
        for (const auto& [key, value] : row.items()) st->bind(++index, *toValue(value));
        try {
            st->step();
        } catch (const DataError&) {
            st->reset();
            throw;
        }
        st->reset();
    }

  private:
    // RAISES DataError.
    const std::unordered_set<qint64>& ownHeaders(const QString& header) {
        auto found = headers_.find(header);
        if (found != headers_.end()) return found->second;
        std::unordered_set<qint64>& ids = headers_[header];
        SqlStatement st(db_, QStringLiteral("SELECT id FROM ") + quoteIdentifier(header) +
                                 QStringLiteral(" WHERE company_id = ? AND id IS NOT NULL"));
        st.bind(1, target_);
        while (st.step()) ids.insert(st.int64(0));
        return ids;
    }

    // RAISES DataError.
    SqlStatement& keyLookup(const Table& table, std::size_t k) {
        std::unique_ptr<SqlStatement>& st = lookups_[{table.name, k}];
        if (st) return *st;
        QStringList conditions;
        for (const QString& column : table.uniqueKeys[k])
            conditions << QStringLiteral("x.") + quoteIdentifier(column) + QStringLiteral(" = ?");
        const QString owner =
            table.kind == Table::Kind::Line
                ? QString(QStringLiteral("SELECT h.company_id FROM ") +
                          quoteIdentifier(table.name) + QStringLiteral(" AS x LEFT JOIN ") +
                          quoteIdentifier(table.header) + QStringLiteral(" AS h ON h.id = x.") +
                          quoteIdentifier(table.parentColumn))
                : QString(QStringLiteral("SELECT x.company_id FROM ") +
                          quoteIdentifier(table.name) + QStringLiteral(" AS x"));
        st = std::make_unique<SqlStatement>(
            db_, owner + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
        return *st;
    }

    SqliteDatabase& db_;
    QString target_;
    std::unordered_map<std::string, std::unique_ptr<SqlStatement>> inserts_;
    std::map<std::pair<QString, std::size_t>, std::unique_ptr<SqlStatement>> lookups_;
    std::map<QString, std::unordered_set<qint64>> headers_;
};

// How many rows an import writes before it lifts the month cache's triggers and rebuilds the
// voucher tables' indexes afterwards: below it, the rebuild costs more than it saves.
constexpr std::size_t kBulkImportRows = 2000;
// The voucher tables whose rows tell whether the company has vouchers.
constexpr const char* kVoucherHeaders[] = {"invoice_master", "payment_voucher_master",
                                           "journal_master", "contra_voucher_master"};

}  // namespace

Json CompanyDataExchange::exportCompany(SqliteDatabase& db, const QString& companyId) {
    Json result = Json::object();
    const QStringList catalogue = catalogueNames(db);
    for (const QString& name : catalogue) {
        try {
            const Table t = describe(db, name, catalogue);
            if (t.kind == Table::Kind::None) continue;
            const auto rows = db.query(QStringLiteral("SELECT ") + quotedList(t.columns) +
                                           QStringLiteral(" FROM ") + quoteIdentifier(name) +
                                           QStringLiteral(" WHERE ") + conditionOf(t),
                                       {companyId});
            if (rows.empty()) continue;
            Json list = Json::array();
            for (const QVariantMap& r : rows) {
                Json row = Json::object();
                // Column order of the table, not the map's sorted keys.
                for (const QString& c : t.columns) row[c.toStdString()] = toJson(r.value(c));
                list.push_back(std::move(row));
            }
            result[name.toStdString()] = std::move(list);
        } catch (const DataError& e) {
            debugLine(QStringLiteral("Export-company skipped for ") + name + QStringLiteral(": ") +
                      e.message());
        }
    }
    return result;
}

int CompanyDataExchange::importRows(SqlTransaction& txn, const Json& tables,
                                    const QString& targetCompanyId) {
    SqliteDatabase& db = txn.database();
    const QStringList catalogue = catalogueNames(db);
    std::vector<Table> known;
    for (const QString& name : catalogue) {
        try {
            known.push_back(describe(db, name, catalogue));
        } catch (const DataError&) {
            // Its rows are refused below as rows of an unknown table.
        }
    }
    auto find = [&known](const QString& name) -> const Table* {
        for (const Table& t : known)
            if (t.name == name) return &t;
        return nullptr;
    };

    int skipped = 0;
    if (!tables.is_object()) return skipped;
    // A large import into a company without vouchers (a restore) writes them in bulk: every
    // row written is the company's, so marking all its months afterwards is what the
    // triggers would have marked row by row.
    std::size_t rowsToWrite = 0;
    for (const auto& [key, rows] : tables.items())
        if (rows.is_array()) rowsToWrite += rows.size();
    std::optional<VoucherBulkWrite> bulk;
    const bool vouchersKnown = std::all_of(
        std::begin(kVoucherHeaders), std::end(kVoucherHeaders),
        [&catalogue](const char* header) { return catalogue.contains(QLatin1String(header)); });
    if (rowsToWrite >= kBulkImportRows && vouchersKnown &&
        !VoucherBulkWrite::companyHasVouchers(db, targetCompanyId))
        bulk.emplace(db, targetCompanyId);
    ImportWriter writer(db, targetCompanyId);
    // Headers before lines, whatever order the map has: a line is taken only when its header
    // row is already the company's.
    for (const bool linePass : {false, true}) {
        for (const auto& [key, rows] : tables.items()) {
            const QString name = qs(key);
            const Table* table = find(name);
            const bool isLine =
                table ? table->kind == Table::Kind::Line : lineTableOf(name) != nullptr;
            if (isLine != linePass) continue;
            if (!rows.is_array()) {
                skipRow(name, QStringLiteral("not a list of rows"));
                ++skipped;
                continue;
            }
            for (const Json& row : rows) {
                QString reason = writer.refusal(table, row);
                if (reason.isEmpty()) {
                    try {
                        reason = writer.clash(*table, row);
                    } catch (const DataError& e) {
                        reason = e.message();
                    }
                }
                if (reason.isEmpty()) {
                    try {
                        writer.insert(*table, row);
                    } catch (const DataError& e) {
                        reason = e.message();
                    }
                }
                if (!reason.isEmpty()) {
                    skipRow(name, reason);
                    ++skipped;
                }
            }
        }
    }
    if (bulk) bulk->finish();
    return skipped;
}

bool CompanyDataExchange::deleteCompanyRow(SqlTransaction& txn, const QString& table,
                                           const QVariant& id, const QString& companyId) {
    SqliteDatabase& db = txn.database();
    const QStringList catalogue = catalogueNames(db);
    if (!catalogue.contains(table)) return false;
    const Table t = describe(db, table, catalogue);
    if (t.kind == Table::Kind::None || !t.columns.contains(QStringLiteral("id"))) return false;
    db.execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(table) +
                   QStringLiteral(" WHERE id = ? AND ") + conditionOf(t),
               {id, companyId});
    return true;
}

void CompanyDataExchange::deleteCompany(SqlTransaction& txn, const QString& companyId) {
    SqliteDatabase& db = txn.database();
    const QStringList catalogue = catalogueNames(db);
    std::vector<Table> tables;
    for (const QString& name : catalogue) {
        try {
            tables.push_back(describe(db, name, catalogue));
        } catch (const DataError& e) {
            debugLine(QStringLiteral("Delete-company cleanup skipped for ") + name +
                      QStringLiteral(": ") + e.message());
        }
    }
    // Lines first: they are found through headers that are still there.
    for (const bool linePass : {true, false}) {
        for (const Table& t : tables) {
            if (t.kind == Table::Kind::None || (t.kind == Table::Kind::Line) != linePass) continue;
            try {
                db.execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(t.name) +
                               QStringLiteral(" WHERE ") + conditionOf(t),
                           {companyId});
            } catch (const DataError& e) {
                debugLine(QStringLiteral("Delete-company cleanup skipped for ") + t.name +
                          QStringLiteral(": ") + e.message());
            }
        }
    }
}

}  // namespace orvanta
