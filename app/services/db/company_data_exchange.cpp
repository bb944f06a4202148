#include "company_data_exchange.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileDevice>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "services/db/sqlite_database.h"
#include "services/db/derived_tables.h"
#include "services/db/ledger/voucher_bulk_write.h"
#include "utils/data_error.h"
#include "utils/outside_json.h"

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
    std::vector<std::vector<std::string>> uniqueKeyNames;  // the same, for the rows' keys
    std::string parentKey;                                 // parentColumn, for the rows' keys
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
        if (!DerivedTables::isDerived(name)) names << name;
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
    for (const QStringList& key : t.uniqueKeys) {
        std::vector<std::string> names;
        for (const QString& c : key) names.push_back(c.toStdString());
        t.uniqueKeyNames.push_back(std::move(names));
    }
    t.parentKey = t.parentColumn.toStdString();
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

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether toValue makes a value of `j`: a plain value, no object or list.
bool isPlain(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
        case Json::value_t::boolean:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
        case Json::value_t::string:
            return true;
        default:
            return false;
    }
}

// Binds the plain value `j` as toValue's value of it binds: ASCII text straight as its bytes
// (the same bytes its QString gives), every other value through toValue.
void bindPlain(SqlStatement& st, int index, const Json& j) {
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if (isAscii(text)) {
            st.bindText(index, QByteArrayView(text.data(), qsizetype(text.size())));
            return;
        }
    }
    st.bind(index, *toValue(j));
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
    ImportWriter(SqliteDatabase& db, const QString& target)
        : db_(db), target_(target), targetUtf8_(target.toStdString()) {}

    // Why the row may not be written, or an empty text when it may.
    QString refusal(const Table* table, const Json& row) {
        if (!table) return QStringLiteral("no such table in this database");
        if (table->kind == Table::Kind::None) return QStringLiteral("not a table of a company");
        if (!row.is_object() || row.empty()) return QStringLiteral("not a row");
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!table->columnSet.count(it.key()))
                return QStringLiteral("no column ") + qs(it.key());
            if (!isPlain(it.value())) return QStringLiteral("not a plain value in ") + qs(it.key());
        }
        switch (table->kind) {
            case Table::Kind::Company:
                if (!namesTarget(row, "company_id"))
                    return QStringLiteral("row of another company");
                break;
            case Table::Kind::Profile:
                if (!namesTarget(row, "id")) return QStringLiteral("row of another company");
                break;
            case Table::Kind::Line: {
                const auto it = row.find(table->parentKey);
                if (it == row.end() || !it->is_number_integer())
                    return QStringLiteral("line without its header");
                const std::vector<qint64>& own = ownHeaders(table->header);
                if (!std::binary_search(own.begin(), own.end(), it->get<qint64>()))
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
    // not replaced either. RAISES DataError.
    QString clash(const Table& table, const Json& row) {
        if (onlyOwnRows(table)) return QString();
        for (std::size_t k = 0; k < table.uniqueKeys.size(); ++k) {
            const QStringList& key = table.uniqueKeys[k];
            const std::vector<std::string>& names = table.uniqueKeyNames[k];
            std::array<const Json*, 8> few{};
            std::vector<const Json*> many;
            const Json** values = few.data();
            if (names.size() > few.size()) {
                many.resize(names.size());
                values = many.data();
            }
            std::size_t found = 0;
            for (const std::string& column : names) {
                const auto it = row.find(column);
                if (it == row.end() || it->is_null()) break;  // NULLs never meet in a unique key
                values[found++] = &*it;
            }
            if (found != names.size()) continue;
            SqlStatement& st = keyLookup(table, k);
            st.reset();
            for (std::size_t i = 0; i < found; ++i) bindPlain(st, int(i + 1), *values[i]);
            while (st.step()) {
                if (st.isNull(0) || !isTarget(st)) {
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
        std::unique_ptr<SqlStatement>& st = insertFor(table, row);
        if (!st) {
            QStringList names;
            for (auto it = row.begin(); it != row.end(); ++it) names << qs(it.key());
            st = std::make_unique<SqlStatement>(
                db_, QStringLiteral("INSERT OR REPLACE INTO ") + quoteIdentifier(table.name) +
                         QStringLiteral(" (") + quotedList(names) + QStringLiteral(") VALUES (") +
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                         QLatin1Char(')'));
        }
        st->reset();
        int index = 0;
        for (auto it = row.begin(); it != row.end(); ++it) bindPlain(*st, ++index, it.value());
        try {
            st->step();
        } catch (const DataError&) {
            st->reset();
            throw;
        }
        st->reset();
    }

  private:
    // Whether a table of company rows held none but the target company's when the import
    // began: it then never holds another's, since every row written is the company's (its
    // company_id checked) and a replace only takes rows away, and no row can meet another
    // company's. A line's company is its header's, which a replace can take away: lines are
    // always looked up. RAISES DataError.
    bool onlyOwnRows(const Table& table) {
        if (table.kind != Table::Kind::Company) return false;
        const auto known = onlyOwn_.find(&table);
        if (known != onlyOwn_.end()) return known->second;
        SqlStatement st(db_, QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(table.name) +
                                 QStringLiteral(" WHERE company_id IS NOT ? LIMIT 1"));
        st.bindText(1, QByteArrayView(targetUtf8_.data(), qsizetype(targetUtf8_.size())));
        const bool own = !st.step();
        onlyOwn_[&table] = own;
        return own;
    }
    // Whether the row's `key` is the target company's identifier (a missing or non-text value
    // counts as the empty text).
    bool namesTarget(const Json& row, const char* key) const {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string()) return target_.isEmpty();
        const std::string& text = it->get_ref<const std::string&>();
        if (isAscii(text)) return text == targetUtf8_;
        return qs(text) == target_;
    }
    // Whether column 0 of the statement's row is the target company's identifier as text.
    bool isTarget(const SqlStatement& st) const {
        const QByteArrayView bytes = st.utf8(0);
        if (bytes == QByteArrayView(targetUtf8_.data(), qsizetype(targetUtf8_.size()))) return true;
        if (isAscii(std::string_view(bytes.data(), std::size_t(bytes.size())))) return false;
        return st.text(0) == target_;
    }
    // The insert of `table` for the row's keys (in the row's order), null until it is made.
    std::unique_ptr<SqlStatement>& insertFor(const Table& table, const Json& row) {
        std::vector<InsertShape>& shapes = inserts_[&table];
        for (InsertShape& shape : shapes) {
            if (shape.keys.size() != row.size()) continue;
            auto it = row.begin();
            std::size_t i = 0;
            while (i < shape.keys.size() && it.key() == shape.keys[i]) {
                ++i;
                ++it;
            }
            if (i == shape.keys.size()) return shape.statement;
        }
        InsertShape& made = shapes.emplace_back();
        for (auto it = row.begin(); it != row.end(); ++it) made.keys.push_back(it.key());
        return made.statement;
    }

    // The ids of the company's rows of a header table, in order (a sorted list holds a
    // million of them in 8 MB, a hashed set in five times that). RAISES DataError.
    const std::vector<qint64>& ownHeaders(const QString& header) {
        auto found = headers_.find(header);
        if (found != headers_.end()) return found->second;
        std::vector<qint64>& ids = headers_[header];
        SqlStatement st(db_, QStringLiteral("SELECT id FROM ") + quoteIdentifier(header) +
                                 QStringLiteral(" WHERE company_id = ? AND id IS NOT NULL ORDER BY id"));
        st.bind(1, target_);
        while (st.step()) ids.push_back(st.int64(0));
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

    // An insert of a table and the keys (columns) of the rows it writes.
    struct InsertShape {
        std::vector<std::string> keys;
        std::unique_ptr<SqlStatement> statement;
    };

    SqliteDatabase& db_;
    QString target_;
    std::string targetUtf8_;
    std::unordered_map<const Table*, std::vector<InsertShape>> inserts_;
    std::unordered_map<const Table*, bool> onlyOwn_;
    std::map<std::pair<QString, std::size_t>, std::unique_ptr<SqlStatement>> lookups_;
    std::map<QString, std::vector<qint64>> headers_;
};

// The export's text on its way to a file: gathered in a buffer, written out in pieces of
// kPiece bytes, and taken back to an earlier length when a table fails halfway.
class ExportText {
  public:
    explicit ExportText(QFileDevice& out) : out_(out), start_(out.pos()) {
        buffer_.reserve(kPiece + kPiece / 8);
    }
    std::string& buffer() { return buffer_; }
    qint64 length() const { return written_ + qint64(buffer_.size()); }
    // Whether writing to the file failed (the export stops; a table's failure does not).
    bool failed() const { return failed_; }
    void spill() {
        if (buffer_.size() >= kPiece) flush();
    }
    // RAISES DataError.
    void flush() {
        if (buffer_.empty()) return;
        if (out_.write(buffer_.data(), qint64(buffer_.size())) != qint64(buffer_.size()))
            fail();
        written_ += qint64(buffer_.size());
        buffer_.clear();
    }
    // RAISES DataError.
    void takeBack(qint64 length) {
        if (length >= written_) {
            buffer_.resize(std::size_t(length - written_));
            return;
        }
        buffer_.clear();
        if (!out_.resize(start_ + length) || !out_.seek(start_ + length)) fail();
        written_ = length;
    }

  private:
    static constexpr std::size_t kPiece = std::size_t(1) << 20;
    [[noreturn]] void fail() {
        failed_ = true;
        throw DataError(QStringLiteral("The books' export cannot be written: ") + out_.errorString());
    }
    QFileDevice& out_;
    qint64 start_ = 0;
    qint64 written_ = 0;
    bool failed_ = false;
    std::string buffer_;
};

// A statement of the export read column by column as SQLite holds each value, with the errors
// of SqlStatement.
class ExportRows {
  public:
    // RAISES DataError.
    ExportRows(SqliteDatabase& db, const QString& sql, const QByteArray& companyId) : db_(db), sql_(sql) {
        db_.runFailureHook(sql_);
        const QByteArray text = sql_.toUtf8();
        const int rc = sqlite3_prepare_v2(db_.handle(), text.constData(), -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) {
            db_.noteFailure(rc);
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db_.handle()));
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw DataError(msg + QStringLiteral(" (") + sql_ + QLatin1Char(')'));
        }
        sqlite3_bind_text(stmt_, 1, companyId.constData(), int(companyId.size()), SQLITE_TRANSIENT);
    }
    ~ExportRows() { sqlite3_finalize(stmt_); }
    ExportRows(const ExportRows&) = delete;
    ExportRows& operator=(const ExportRows&) = delete;

    // RAISES DataError.
    bool next() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) db_.check(rc, sql_);
        return false;
    }

    // Appends column `i` as exportCompany's value of it dumps: text that is plain ASCII as it
    // is, every other text and blob through the same conversions and the same dump.
    void appendColumn(std::string& out, int i) const {
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER: {
                std::array<char, 24> digits{};
                const auto end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                               qint64(sqlite3_column_int64(stmt_, i)));
                out.append(digits.data(), end.ptr);
                return;
            }
            case SQLITE_FLOAT: {
                const double x = sqlite3_column_double(stmt_, i);
                if (!std::isfinite(x)) {
                    out += "null";
                    return;
                }
                // The shortest digits that read back as x, as the JSON library writes them.
                std::array<char, 64> digits{};
                char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), x);
                out.append(digits.data(), end);
                return;
            }
            case SQLITE_TEXT: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                const int n = sqlite3_column_bytes(stmt_, i);
                const std::string_view text(t ? t : "", std::size_t(t ? n : 0));
                if (plainAscii(text)) return appendQuoted(out, text);
                out += Json(QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString())
                           .dump(-1, ' ', false, Json::error_handler_t::replace);
                return;
            }
            case SQLITE_BLOB: {
                const auto* b = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
                const int n = sqlite3_column_bytes(stmt_, i);
                const std::string_view bytes(b ? b : "", std::size_t(b ? n : 0));
                if (plainAscii(bytes)) return appendQuoted(out, bytes);
                out += Json(std::string(bytes)).dump(-1, ' ', false, Json::error_handler_t::replace);
                return;
            }
            default:
                out += "null";
        }
    }

  private:
    // Text that a JSON string holds as it is: no control character, quote, backslash or
    // byte above ASCII.
    static bool plainAscii(std::string_view text) {
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u >= 0x7f || u == '"' || u == '\\') return false;
        }
        return true;
    }
    static void appendQuoted(std::string& out, std::string_view text) {
        out += '"';
        out.append(text);
        out += '"';
    }

    SqliteDatabase& db_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::string dumpedText(const QString& text) {
    return Json(text.toStdString()).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// How many rows an import writes before it lifts the month cache's triggers and rebuilds the
// voucher tables' indexes afterwards: below it, the rebuild costs more than it saves.
constexpr std::size_t kBulkImportRows = 2000;
// The voucher tables whose rows tell whether the company has vouchers.
constexpr const char* kVoucherHeaders[] = {"invoice_master", "payment_voucher_master",
                                           "journal_master", "contra_voucher_master"};

// One import through the caller's transaction: the catalogue described once, the rows taken
// one at a time (header rows before line rows, as the caller gives them), and for a restore
// the bulk write around them.
class CompanyImport {
  public:
    // RAISES DataError when the catalogue cannot be read.
    CompanyImport(SqliteDatabase& db, const QString& target)
        : db_(db), target_(target), catalogue_(catalogueNames(db)), writer_(db, target) {
        for (const QString& name : catalogue_) {
            try {
                known_.push_back(describe(db, name, catalogue_));
            } catch (const DataError&) {
                // Its rows are refused as rows of an unknown table.
            }
        }
    }

    // A large import into a company without vouchers (a restore) writes them in bulk: every
    // row written is the company's, so marking all its months afterwards is what the
    // triggers would have marked row by row. RAISES DataError.
    void begin(std::size_t rowsToWrite) {
        const bool vouchersKnown = std::all_of(
            std::begin(kVoucherHeaders), std::end(kVoucherHeaders),
            [this](const char* header) { return catalogue_.contains(QLatin1String(header)); });
        if (rowsToWrite >= kBulkImportRows && vouchersKnown &&
            !VoucherBulkWrite::companyHasVouchers(db_, target_))
            bulk_.emplace(db_, target_);
    }

    // Whether the rows are written in bulk (see begin): the month cache's triggers lifted, so
    // that the order of the tables' rows matters only for lines and their headers.
    bool inBulk() const { return bulk_.has_value(); }

    const Table* find(const QString& name) const {
        for (const Table& t : known_)
            if (t.name == name) return &t;
        return nullptr;
    }
    // Whether the rows of `name` are lines, taken after every header row.
    bool isLine(const QString& name) const {
        const Table* table = find(name);
        return table ? table->kind == Table::Kind::Line : lineTableOf(name) != nullptr;
    }

    void notList(const QString& name) {
        skipRow(name, QStringLiteral("not a list of rows"));
        ++skipped_;
    }

    // Writes the row of `name` (`table` its description, nullptr when unknown) or counts it
    // skipped with its reason.
    void take(const Table* table, const QString& name, const Json& row) {
        QString reason = writer_.refusal(table, row);
        if (reason.isEmpty()) {
            try {
                reason = writer_.clash(*table, row);
            } catch (const DataError& e) {
                reason = e.message();
            }
        }
        if (reason.isEmpty()) {
            try {
                writer_.insert(*table, row);
            } catch (const DataError& e) {
                reason = e.message();
            }
        }
        if (!reason.isEmpty()) {
            skipRow(name, reason);
            ++skipped_;
        }
    }

    // Moves the rows written to `to` by `move` inside the bulk write, when it is one and `to`
    // has no vouchers; whether it did. RAISES DataError, and what `move` raises.
    bool moveInBulk(const QString& to, const std::function<void()>& move) {
        if (!bulk_ || !move || to.isEmpty() || VoucherBulkWrite::companyHasVouchers(db_, to))
            return false;
        move();
        bulk_->movedTo(to);
        return true;
    }

    // Ends the bulk write; how many rows were skipped. RAISES DataError.
    int finish() {
        if (bulk_) bulk_->finish();
        return skipped_;
    }

  private:
    SqliteDatabase& db_;
    QString target_;
    QStringList catalogue_;
    std::vector<Table> known_;
    std::optional<VoucherBulkWrite> bulk_;
    ImportWriter writer_;
    int skipped_ = 0;
};

// What a reading of a map of tables hands on: for each of its keys (a table name, `place` its
// position among the keys from 0) whether that table is wanted; for a wanted one, whether its
// value is a list, and each of its rows, built alone.
struct MapVisit {
    std::function<bool(const std::string& table, std::size_t place)> wants;
    std::function<void(bool isList)> value;
    std::function<void(std::size_t index, const Json& row)> row;
    // The number of values in the table's list (wanted or not), when the list ends.
    std::function<void(const std::string& table, std::size_t place, std::size_t count)> listEnd;
};

// Reads a map of tables as it streams (the parser's events), building nothing but the row of a
// wanted table at hand. A value nested in a row stands as an empty object or list (never a
// plain value), whatever it holds; a row that is not an object is handed as what it is. A value
// deeper than OutsideJson allows stops the read, as OutsideJson::accepts refuses it.
class MapReader {
  public:
    explicit MapReader(const MapVisit& visit) : visit_(visit) {}
    bool notMap() const { return notMap_; }
    bool tooDeep() const { return tooDeep_; }

    bool null() {
        return plain([] { return Json(nullptr); });
    }
    bool boolean(bool v) {
        return plain([v] { return Json(v); });
    }
    bool number_integer(Json::number_integer_t v) {
        return plain([v] { return Json(v); });
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return plain([v] { return Json(v); });
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        return plain([v] { return Json(v); });
    }
    bool string(Json::string_t& v) {
        return plain([&v] { return Json(std::move(v)); });
    }
    bool binary(Json::binary_t&) {
        return plain([] { return Json(); });
    }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        if (skip_ > 0) return true;
        if (depth_ == 1) {
            table_ = std::move(k);
            wanted_ = visit_.wants(table_, place_++);
        } else if (depth_ == 3) {
            rowKey_ = std::move(k);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

  private:
    // Whether the value at hand sits deeper than OutsideJson allows (the containers open
    // around it counted), noted so.
    bool pastDepth() {
        if (depth_ + skip_ <= OutsideJson::kMaxDepth) return false;
        tooDeep_ = true;
        return true;
    }
    // A plain value, `make` building it only where it is kept.
    template <typename Make>
    bool plain(const Make& make) {
        if (pastDepth()) return false;
        if (skip_ > 0) return true;
        switch (depth_) {
            case 0:
                notMap_ = true;
                return false;
            case 1:
                if (wanted_) visit_.value(false);
                return true;
            case 2:
                if (wanted_) visit_.row(index_, make());
                ++index_;
                return true;
            default:
                if (wanted_) row_[rowKey_] = make();
                return true;
        }
    }
    bool open(bool object) {
        if (pastDepth()) return false;
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        switch (depth_) {
            case 0:
                if (!object) {
                    notMap_ = true;
                    return false;
                }
                depth_ = 1;
                return true;
            case 1:
                if (wanted_) visit_.value(!object);
                if (object) {
                    skip_ = 1;
                } else {
                    depth_ = 2;
                    index_ = 0;
                }
                return true;
            case 2:
                if (object) {
                    depth_ = 3;
                    if (wanted_) row_ = Json::object();
                } else {
                    if (wanted_) visit_.row(index_, Json::array());
                    ++index_;
                    skip_ = 1;
                }
                return true;
            default:
                if (wanted_) row_[rowKey_] = object ? Json::object() : Json::array();
                skip_ = 1;
                return true;
        }
    }
    bool close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        switch (depth_) {
            case 3:
                if (wanted_) visit_.row(index_, row_);
                ++index_;
                depth_ = 2;
                return true;
            case 2:
                if (visit_.listEnd) visit_.listEnd(table_, place_ - 1, index_);
                depth_ = 1;
                return true;
            default:
                depth_ = 0;
                return true;
        }
    }

    const MapVisit& visit_;
    int depth_ = 0;  // 1 in the map, 2 in a table's list, 3 in a row
    int skip_ = 0;   // the levels of a value passed over
    bool notMap_ = false;
    bool tooDeep_ = false;
    bool wanted_ = false;
    std::string table_;
    std::size_t place_ = 0;
    std::size_t index_ = 0;
    std::string rowKey_;
    Json row_;
};

// RAISES DataError when the file cannot be read, does not read as JSON or is not an object.
void readMap(const QString& path, const MapVisit& visit) {
    std::ifstream in;
    std::vector<char> buffer(std::size_t(1) << 20);
    in.rdbuf()->pubsetbuf(buffer.data(), std::streamsize(buffer.size()));
    in.open(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!in) throw DataError(QStringLiteral("The map of tables cannot be read: ") + path);
    MapReader reader(visit);
    bool read = false;
    try {
        read = Json::sax_parse(in, &reader, nlohmann::detail::input_format_t::json, /*strict=*/true);
    } catch (const Json::exception& e) {
        throw DataError(QStringLiteral("The map of tables does not read: ") + QString::fromUtf8(e.what()));
    }
    if (reader.notMap()) throw DataError(QStringLiteral("The file is not a map of tables"));
    if (reader.tooDeep())
        throw DataError(QStringLiteral("The map of tables nests deeper than %1 levels")
                            .arg(OutsideJson::kMaxDepth));
    if (!read) throw DataError(QStringLiteral("The map of tables does not read as JSON"));
}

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

void CompanyDataExchange::writeCompany(SqliteDatabase& db, const QString& companyId,
                                       QFileDevice& out) {
    ExportText text(out);
    text.buffer() += '{';
    bool firstTable = true;
    const QByteArray company = companyId.toUtf8();
    const QStringList catalogue = catalogueNames(db);
    for (const QString& name : catalogue) {
        const qint64 tableStart = text.length();
        try {
            const Table t = describe(db, name, catalogue);
            if (t.kind == Table::Kind::None) continue;
            ExportRows rows(db,
                            QStringLiteral("SELECT ") + quotedList(t.columns) + QStringLiteral(" FROM ") +
                                quoteIdentifier(name) + QStringLiteral(" WHERE ") + conditionOf(t),
                            company);
            // Each column's key with what comes before it: the row's brace or a comma.
            std::vector<std::string> keys;
            for (const QString& c : t.columns)
                keys.push_back((keys.empty() ? "{" : ",") + dumpedText(c) + ':');
            bool any = false;
            while (rows.next()) {
                std::string& b = text.buffer();
                if (any) {
                    b += ',';
                } else {
                    if (!firstTable) b += ',';
                    b += dumpedText(name);
                    b += ":[";
                    any = true;
                }
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    b += keys[i];
                    rows.appendColumn(b, int(i));
                }
                b += '}';
                text.spill();
            }
            if (any) {
                text.buffer() += ']';
                firstTable = false;
            }
        } catch (const DataError& e) {
            if (text.failed()) throw;
            text.takeBack(tableStart);
            debugLine(QStringLiteral("Export-company skipped for ") + name + QStringLiteral(": ") +
                      e.message());
        }
    }
    text.buffer() += '}';
    text.flush();
}

int CompanyDataExchange::importRows(SqlTransaction& txn, const Json& tables,
                                    const QString& targetCompanyId) {
    CompanyImport import(txn.database(), targetCompanyId);
    if (!tables.is_object()) return 0;
    std::size_t rowsToWrite = 0;
    for (const auto& [key, rows] : tables.items())
        if (rows.is_array()) rowsToWrite += rows.size();
    import.begin(rowsToWrite);
    // Headers before lines, whatever order the map has: a line is taken only when its header
    // row is already the company's.
    for (const bool linePass : {false, true}) {
        for (const auto& [key, rows] : tables.items()) {
            const QString name = qs(key);
            if (import.isLine(name) != linePass) continue;
            if (!rows.is_array()) {
                import.notList(name);
                continue;
            }
            const Table* table = import.find(name);
            for (const Json& row : rows) import.take(table, name, row);
        }
    }
    return import.finish();
}

CompanyDataExchange::MapFile::MapFile(QString path) : path_(std::move(path)) {
    std::map<std::size_t, std::size_t> listSizes;  // place -> rows
    std::map<std::size_t, QString> firstIds;       // a companies list's place -> its first row's id
    MapVisit visit;
    visit.value = [](bool) {};
    std::size_t companiesPlace = 0;
    visit.wants = [this, &companiesPlace](const std::string& table, std::size_t place) {
        lastPlace_[table] = place;
        companiesPlace = place;
        return table == "companies";
    };
    visit.row = [&firstIds, &companiesPlace](std::size_t index, const Json& row) {
        if (index != 0) return;
        const auto id = row.is_object() ? row.find("id") : row.end();
        firstIds[companiesPlace] =
            row.is_object() && id != row.end() && id->is_string() ? qs(id->get<std::string>()) : QString();
    };
    visit.listEnd = [&listSizes](const std::string&, std::size_t place, std::size_t count) {
        listSizes[place] = count;
    };
    readMap(path_, visit);
    for (const auto& [table, place] : lastPlace_) {
        const auto size = listSizes.find(place);
        if (size != listSizes.end()) rows_ += size->second;
    }
    const auto companies = lastPlace_.find("companies");
    if (companies != lastPlace_.end()) {
        const auto first = firstIds.find(companies->second);
        if (first != firstIds.end()) firstCompanyId_ = first->second;
    }
}

int CompanyDataExchange::importRows(SqlTransaction& txn, const MapFile& tables,
                                    const QString& targetCompanyId) {
    bool moved = false;
    return importRows(txn, tables, targetCompanyId, QString(), {}, moved);
}

int CompanyDataExchange::importRows(SqlTransaction& txn, const MapFile& tables,
                                    const QString& targetCompanyId, const QString& movedTo,
                                    const std::function<void()>& move, bool& moved) {
    CompanyImport import(txn.database(), targetCompanyId);
    import.begin(tables.rows_);
    // Headers before lines, as above. A bulk write of a file whose every line table comes after
    // its header table (as the export writes them) takes the rows in one read, as they come:
    // each line then meets its header's rows written already. Otherwise the file is read once
    // for the headers and once for the lines.
    bool headersLead = import.inBulk();
    for (const auto& [key, place] : tables.lastPlace_) {
        const Table* table = import.find(qs(key));
        if (!table || table->kind != Table::Kind::Line) continue;
        const auto header = tables.lastPlace_.find(table->header.toStdString());
        if (header != tables.lastPlace_.end() && header->second > place) headersLead = false;
    }
    const std::vector<std::optional<bool>> passes =
        headersLead ? std::vector<std::optional<bool>>{std::nullopt}
                    : std::vector<std::optional<bool>>{false, true};
    for (const std::optional<bool> linePass : passes) {
        QString name;
        const Table* table = nullptr;
        MapVisit visit;
        visit.wants = [&](const std::string& key, std::size_t place) {
            const auto last = tables.lastPlace_.find(key);
            if (last == tables.lastPlace_.end() || last->second != place) return false;
            name = qs(key);
            if (linePass && import.isLine(name) != *linePass) return false;
            table = import.find(name);
            return true;
        };
        visit.value = [&](bool isList) {
            if (!isList) import.notList(name);
        };
        visit.row = [&](std::size_t, const Json& row) { import.take(table, name, row); };
        readMap(tables.path_, visit);
    }
    moved = import.moveInBulk(movedTo, move);
    return import.finish();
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
