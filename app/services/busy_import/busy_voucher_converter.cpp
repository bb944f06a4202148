/*
 * Turns the exported vouchers into invoice, payment, contra and journal rows and inserts them.
 * convertAll checks dates, indexes the stored opening bills, then walks the vouchers by date with
 * receipts and payments last, so that a settlement can find its bill in billIndex_. _insert
 * answers with a row number, not a database id, and BusyRowWriter swaps it for the id when binding
 * a later row. With two threads a maker fills batches in RowQueue while the calling thread writes
 * them, so conversion code must not touch the database. Vouchers that fit no table of their own
 * become journals.
 */
#include "busy_voucher_converter.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>

#include "services/db/sqlite_database.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// The columns of payment_clearance_entries that name what a clearance settles. A Link carries one
// of them beside the row's id, and _tdsJournal compares against them to tell an invoice from a
// journal.
const QString kInvoiceLink = QStringLiteral("against_invoice_id");
const QString kJournalLink = QStringLiteral("against_journal_id");
const QString kClearanceLink = QStringLiteral("against_clearance_id");
const QString kOpeningLink = QStringLiteral("against_opening_bill_id");

// Applied when a value is stored, after the summing in whole milli-rupees is done.
double _paise(double rupees) { return money::round(rupees, 2); }
double _rupeesOfMilli(qint64 milli) { return double(milli) / 1000.0; }
// Stores an empty text as NULL instead of as an empty string.
QVariant _orNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Takes exactly ten characters. 2024-02-30 gives the parts 2024, 2 and 30, which QDate finds to be
// no day, so it is refused.
bool _isRealDate(const QString& date) {
    if (date.size() != 10) return false;
    // yyyy-mm-dd in ASCII digits is a day of the calendar or none; any other text is left to
    // QDate's own reading.
    int parts[3] = {0, 0, 0};
    // Once `plain` turns false the loop ends and the parts, perhaps half filled, are not used.
    bool plain = date[4] == u'-' && date[7] == u'-';
    for (qsizetype i = 0; plain && i < 10; ++i) {
        if (i == 4 || i == 7) continue;
        const char16_t c = date[i].unicode();
        plain = c >= u'0' && c <= u'9';
        int& part = parts[i < 4 ? 0 : i < 7 ? 1 : 2];
        part = part * 10 + (c - u'0');
    }
    if (plain) return QDate(parts[0], parts[1], parts[2]).isValid();
    return QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid();
}

QString _kindLabel(BusyVoucherKind kind) {
    switch (kind) {
        case BusyVoucherKind::sale: return QStringLiteral("Sale");
        case BusyVoucherKind::purchase: return QStringLiteral("Purchase");
        case BusyVoucherKind::saleReturn: return QStringLiteral("Sale Return");
        case BusyVoucherKind::purchaseReturn: return QStringLiteral("Purchase Return");
        case BusyVoucherKind::receipt: return QStringLiteral("Receipt");
        case BusyVoucherKind::payment: return QStringLiteral("Payment");
        case BusyVoucherKind::journal: return QStringLiteral("Journal");
        case BusyVoucherKind::contra: return QStringLiteral("Contra");
    }
    return QString();
}

// Counts the references by which a voucher settles an existing bill. Bills and plain journals have
// no row to keep them in, so they are added to refsNotCarried for the result.
int _method2Count(const BusyVoucher& v) {
    int n = 0;
    for (const BusyEntry& e : v.entries)
        for (const BusyBillRef& r : e.billRefs) n += r.method == 2 ? 1 : 0;
    return n;
}

// The first rate written before a "%" in a tax category ("GST 18%" -> 18).
double _rateOf(const QString& taxCategory) {
    // Compiled once, on the first call. A category without a percentage gives 0, so its lines
    // carry no tax.
    static const QRegularExpression kRate(QStringLiteral("(\\d+(\\.\\d+)?)\\s*%"));
    const auto m = kRate.match(taxCategory);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

}  // namespace

namespace {

// The insert of one row of `table` with `columns`, every value bound.
QString _insertSql(const QString& table, const QStringList& columns) {
    // The marks stand in the order of `columns`, so the values must be bound in that same order,
    // from 1 on.
    QStringList quoted, marks;
    for (const QString& column : columns) {
        quoted.append(quoteIdentifier(column));
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (") +
           quoted.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
}

}  // namespace

// Rows of the conversion ready to be bound: each value as SQLite takes it, text already in
// UTF-8, all of it in a few buffers that are used again for the next rows.
struct BusyRowBatch {
    // `row` stands for a row made earlier in the conversion, whose database id is not known until
    // that row has been written.
    enum class Kind : quint8 { null, integer, real, text, blob, row };
    struct Value {
        Kind kind = Kind::null;
        qint64 integer = 0;  // also the conversion row of a BusyRowRef
        double real = 0;
        // An offset and not a pointer, because `bytes` may move to a new place as it grows.
        size_t at = 0, size = 0;  // text or blob in `bytes`
    };
    struct Row {
        int shape = 0;  // the conversion's own number of the table and column list
        // The row's values are values[firstValue] up to, but not including, values[firstValue +
        // valueCount].
        size_t firstValue = 0, valueCount = 0;
        QString sql;  // for the first row of a shape only
    };
    std::vector<Row> rows;
    std::vector<Value> values;
    std::string bytes;

    // The vectors keep their capacity, which is why a written batch is worth handing back to be
    // filled again.
    void clear() {
        rows.clear();
        values.clear();
        bytes.clear();
    }

    // Each value as SqlStatement::bind would bind it.
    void add(int shape, QString sql, const BusyRowValues& row) {
        static const QMetaType kRowRef = QMetaType::fromType<BusyRowRef>();
        // values.size() is read before the row's values are appended, so it is the index of the
        // first of them.
        rows.push_back(Row{shape, values.size(), row.size(), std::move(sql)});
        for (const auto& [column, v] : row) {
            Value out;
            // Tested before the switch: a row reference is a type of the program's own, and the
            // default branch would store it as text.
            if (v.metaType() == kRowRef) {
                out.kind = Kind::row;
                out.integer = v.value<BusyRowRef>().row;
            } else if (!v.isValid() || v.isNull()) {
                out.kind = Kind::null;
            } else {
                switch (v.typeId()) {
                    case QMetaType::Bool:
                    case QMetaType::Int:
                    case QMetaType::UInt:
                    case QMetaType::LongLong:
                    case QMetaType::ULongLong:
                    case QMetaType::Long:
                        out.kind = Kind::integer;
                        out.integer = v.toLongLong();
                        break;
                    case QMetaType::Double:
                    case QMetaType::Float:
                        out.kind = Kind::real;
                        out.real = v.toDouble();
                        break;
                    case QMetaType::QByteArray: {
                        const QByteArray b = v.toByteArray();
                        out.kind = Kind::blob;
                        out.at = bytes.size();
                        out.size = size_t(b.size());
                        bytes.append(b.constData(), size_t(b.size()));
                        break;
                    }
                    case QMetaType::QString:
                        out.kind = Kind::text;
                        // Reads the string where it lies in the variant, without making a copy of
                        // it.
                        _appendText(*static_cast<const QString*>(v.constData()), out);
                        break;
                    default:
                        out.kind = Kind::text;
                        _appendText(v.toString(), out);
                }
            }
            values.push_back(out);
        }
    }

  private:
    // Looks for a character beyond ASCII first. Pure ASCII is copied one byte per character
    // without a temporary; other text goes through toUtf8, where one character may take several
    // bytes. The size is therefore measured from the growth of `bytes` and not from the text's
    // length.
    void _appendText(QStringView text, Value& out) {
        out.at = bytes.size();
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        bool ascii = true;
        for (qsizetype i = 0; ascii && i < n; ++i) ascii = p[i] < 0x80;
        if (ascii) {
            bytes.resize(out.at + size_t(n));
            for (qsizetype i = 0; i < n; ++i) bytes[out.at + size_t(i)] = char(p[i]);
        } else {
            const QByteArray utf8 = text.toUtf8();
            bytes.append(utf8.constData(), size_t(utf8.size()));
        }
        out.size = bytes.size() - out.at;
    }
};

BusyRowWriter::BusyRowWriter(SqliteDatabase& db) : db_(db) {}
BusyRowWriter::~BusyRowWriter() = default;

// Inserts one row at once and returns its database id. A table and column list seen before uses
// its prepared statement again; a new one is prepared and kept. The order of the columns counts:
// the same names in another order make another statement.
qint64 BusyRowWriter::insert(const QString& table, const BusyRowValues& row) {
    // Found by a hash of the table and column names, and checked against them, so that a row
    // costs no key text of its own.
    size_t h = qHash(table);
    for (const auto& [column, value] : row) h = h * 31 + qHash(column);
    Prepared* found = nullptr;
    // Different column lists can share a hash, so the names of each candidate are compared before
    // it is taken.
    auto range = statements_.equal_range(h);
    for (auto it = range.first; it != range.second && !found; ++it) {
        Prepared& p = it->second;
        bool same = p.table == table && p.columns.size() == qsizetype(row.size());
        for (size_t i = 0; same && i < row.size(); ++i) same = p.columns[qsizetype(i)] == row[i].first;
        if (same) found = &p;
    }
    if (!found) {
        QStringList columns;
        for (const auto& [column, value] : row) columns.append(column);
        const QString sql = _insertSql(table, columns);
        auto statement = std::make_shared<SqlStatement>(db_, sql);
        found = &statements_.emplace(h, Prepared{table, columns, sql, std::move(statement)})->second;
    } else {
        // Preparing a statement already asks the failure hook, so a statement used again must ask
        // it here for the hook to see this row too.
        db_.runFailureHook(found->sql);
    }
    SqlStatement& st = *found->statement;
    // The statement still stands where the last row left it and must be reset before new values
    // are bound.
    st.reset();
    int i = 1;
    for (const auto& [column, value] : row) st.bind(i++, value);
    st.step();
    return db_.lastInsertRowId();
}

// Writes the batch's rows in the order they were made. Two numberings depend on that order: a
// shape's number is its place in converted_, and a row's number is its place in convertedIds_.
// Skipping or reordering a row would make later references point to the wrong id.
void BusyRowWriter::insertConverted(const BusyRowBatch& batch) {
    using Kind = BusyRowBatch::Kind;
    for (const BusyRowBatch::Row& row : batch.rows) {
        // Shapes are numbered 0, 1, 2 and so on as they first appear, so a number equal to the
        // size of converted_ means a shape not met yet. That row, and no later one of its shape,
        // brings the SQL text.
        if (size_t(row.shape) == converted_.size()) {
            // Its first row: the statement is prepared (the failure hook is asked then).
            converted_.push_back({row.sql, std::make_unique<SqlStatement>(db_, row.sql)});
        } else {
            db_.runFailureHook(converted_[size_t(row.shape)].first);
        }
        SqlStatement& st = *converted_[size_t(row.shape)].second;
        st.reset();
        for (size_t k = 0; k < row.valueCount; ++k) {
            const BusyRowBatch::Value& v = batch.values[row.firstValue + k];
            const int index = int(k) + 1;
            switch (v.kind) {
                case Kind::null: st.bind(index, QVariant()); break;
                case Kind::integer: st.bind(index, QVariant(v.integer)); break;
                case Kind::real: st.bind(index, QVariant(v.real)); break;
                case Kind::text: st.bindText(index, QByteArrayView(batch.bytes.data() + v.at, qsizetype(v.size))); break;
                case Kind::blob:
                    // fromRawData wraps the batch's bytes without copying them, so the batch must
                    // stay unchanged while the value is in use.
                    st.bind(index, QVariant(QByteArray::fromRawData(batch.bytes.data() + v.at, qsizetype(v.size))));
                    break;
                // The row referred to must come earlier in the conversion; at() throws if its id
                // is not there yet.
                case Kind::row: st.bind(index, QVariant(convertedIds_.at(size_t(v.integer)))); break;
            }
        }
        st.step();
        // Kept for every converted row, even one that nothing refers to, so that position and row
        // number stay equal.
        convertedIds_.push_back(db_.lastInsertRowId());
    }
}

// The keys of unitCodes must be in lower case to be found. A unit without an entry is stored under
// its own name in capitals, so "Pcs" becomes "PCS".
QString BusyConversionState::unitCodeOf(const QString& unitName) const {
    const auto it = unitCodes.constFind(unitName.toLower());
    return it != unitCodes.constEnd() ? *it : unitName.toUpper();
}

namespace {

// Thrown where a row is made once the writing has ended, to stop the making.
struct BusyWritingStopped {};

}  // namespace

// Rows handed from the thread that makes them to the database's thread in batches, with only a
// few batches waiting at any time, so that the rows in between hold little memory; written
// batches come back to be filled again.
class BusyVoucherConverter::RowQueue {
  public:
    // With at most 8 batches waiting, no more than 8 x 256 = 2048 rows stand between the threads,
    // besides the batch being filled and the one being written.
    static constexpr size_t kBatchRows = 256;

    // On the making thread: the batch being filled.
    BusyRowBatch& filling() { return filling_; }
    // On the making thread, when a row is added. RAISES BusyWritingStopped once the writing
    // has ended.
    void rowAdded() {
        // The batch is handed over as soon as it holds 256 rows. _put may wait for room here, and
        // it answers false once stop() has been called.
        if (filling_.rows.size() >= kBatchRows && !_put()) throw BusyWritingStopped();
    }
    // On the making thread, once: the last rows handed over and how the making ended.
    void finish(std::exception_ptr failure) noexcept {
        // An exception must not leave this noexcept function. One raised while the last rows are
        // handed over is kept, unless the making had already failed, in which case the first
        // failure is the one reported.
        try {
            if (!filling_.rows.empty()) _put();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        // finished_ is set after the last batch is queued and under the same mutex, so the writer
        // cannot see the end while rows are still to come.
        const std::lock_guard lock(mutex_);
        finished_ = true;
        failure_ = std::move(failure);
        ready_.notify_one();
    }
    // On the database's thread: `batch` (written) given back and the next one taken, or false
    // once the making has finished and every batch is taken.
    bool take(BusyRowBatch& batch) {
        std::unique_lock lock(mutex_);
        // The batch is empty on the first call and has nothing to give back. Later it is cleared
        // and put among the spares, and a fresh one takes its place, since a moved-from batch has
        // no defined content.
        if (!batch.rows.empty()) {
            batch.clear();
            spare_.push_back(std::move(batch));
            batch = BusyRowBatch();
        }
        // Both conditions are needed: waiting for batches alone would hang once the maker has
        // finished with nothing left in the queue.
        ready_.wait(lock, [&] { return finished_ || !waiting_.empty(); });
        // Tested after the wait and without regard to finished_, so batches queued before the end
        // are still taken.
        if (waiting_.empty()) return false;
        batch = std::move(waiting_.front());
        waiting_.pop_front();
        room_.notify_one();
        return true;
    }
    // On the database's thread: no more rows are taken.
    void stop() {
        // Sets the flag under the mutex and wakes a maker that waits for room; its _put then
        // returns false, and rowAdded throws to end the conversion.
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        room_.notify_all();
    }
    // Complete once take() has returned false, because finish() sets the failure together with
    // finished_.
    std::exception_ptr failure() {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

  private:
    static constexpr size_t kMostWaiting = 8;

    // Queues the batch being filled and leaves an empty one in its place, a spare one if the
    // writer has given any back. Waits while 8 batches are queued and returns false, queueing
    // nothing, once the writing has stopped.
    bool _put() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || waiting_.size() < kMostWaiting; });
        if (stopped_) return false;
        // From here on the batch belongs to the queue. The maker must go on with another one, so
        // filling_ is replaced before the function returns.
        waiting_.push_back(std::move(filling_));
        filling_ = BusyRowBatch();
        if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
        }
        ready_.notify_one();
        return true;
    }

    BusyRowBatch filling_;  // the making thread's own
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<BusyRowBatch> waiting_;
    std::vector<BusyRowBatch> spare_;
    bool finished_ = false, stopped_ = false;
    std::exception_ptr failure_;
};

// Keeps references to the writer and the state, which must both outlive the converter.
// state.result must not be null, since it is dereferenced here.
BusyVoucherConverter::BusyVoucherConverter(BusyRowWriter& writer, BusyConversionState& state,
                                           BusyConversionThreads threads)
    : writer_(writer), state_(state), result_(*state.result), threads_(threads) {}

// Defined here because RowQueue and BusyRowBatch are complete types only from this file on.
BusyVoucherConverter::~BusyVoucherConverter() = default;

// Returns the number of the row's table and column list. The addresses of the names are compared
// first, which costs less than reading their text; on a miss _shapeByName decides by the text.
// `sql` is filled only for a new shape and is otherwise left as it came.
int BusyVoucherConverter::_shapeOf(const QString& table, const BusyRowValues& row, QString& sql) {
    // Rows of one kind are made at one place with the same names: found by where they lie.
    size_t seen = std::hash<const void*>()(table.constData()) + size_t(table.size());
    for (const auto& [column, value] : row)
        seen = seen * 31 + std::hash<const void*>()(column.constData()) + size_t(column.size());
    auto known = seenShapes_.equal_range(seen);
    for (auto it = known.first; it != known.second; ++it) {
        const SeenShape& s = it->second;
        // The same address and length mean the same text. The converse does not hold, so a
        // mismatch proves nothing and leads to the search by name.
        const auto same = [](const QString& a, const QString& b) {
            return a.constData() == b.constData() && a.size() == b.size();
        };
        bool match = same(s.table, table) && s.columns.size() == qsizetype(row.size());
        for (size_t i = 0; match && i < row.size(); ++i) match = same(s.columns[qsizetype(i)], row[i].first);
        if (match) return s.shape;
    }
    const int shape = _shapeByName(table, row, sql);
    // The stored QStrings share the names' buffers and so keep them alive; without that an address
    // could later belong to another text. Equal column lists written at two places, such as
    // journal_entries in _storeAsJournal and in _tdsJournal, may get two entries here but have one
    // shape number.
    SeenShape added{table, {}, shape};
    for (const auto& [column, value] : row) added.columns.append(column);
    seenShapes_.emplace(seen, std::move(added));
    return shape;
}

// Finds the shape by the text of the names or adds a new one. Column order is part of the shape,
// because values are bound by position.
int BusyVoucherConverter::_shapeByName(const QString& table, const BusyRowValues& row, QString& sql) {
    size_t h = qHash(table);
    for (const auto& [column, value] : row) h = h * 31 + qHash(column);
    auto range = shapeIds_.equal_range(h);
    for (auto it = range.first; it != range.second; ++it) {
        const auto& [shapeTable, columns] = shapes_[size_t(it->second)];
        bool same = shapeTable == table && columns.size() == qsizetype(row.size());
        for (size_t i = 0; same && i < row.size(); ++i) same = columns[qsizetype(i)] == row[i].first;
        if (same) return it->second;
    }
    QStringList columns;
    for (const auto& [column, value] : row) columns.append(column);
    sql = _insertSql(table, columns);
    // Numbers run from 0 without gaps, in the order of first use; insertConverted relies on this
    // to know when a statement has to be prepared.
    const int shape = int(shapes_.size());
    shapes_.emplace_back(table, std::move(columns));
    shapeIds_.emplace(h, shape);
    return shape;
}

// Makes one row and returns a reference to it, which a later row can take as a value, for example
// as its journal_id. The reference is a running number and not a database id, so it means
// something only to insertConverted. With a queue the row is written later by the other thread;
// without one it is written before this returns.
QVariant BusyVoucherConverter::_insert(const QString& table, BusyRowValues&& row) {
    // Counted up once per row made, which has to match the one id that insertConverted keeps per
    // row written.
    QVariant ref = QVariant::fromValue(BusyRowRef{rowsMade_++});
    QString sql;
    const int shape = _shapeOf(table, row, sql);
    if (queue_) {
        queue_->filling().add(shape, std::move(sql), row);
        queue_->rowAdded();
    } else {
        // A batch of one row, emptied after each write so that its memory is used again.
        BusyRowBatch& one = *inTurn_;
        one.add(shape, std::move(sql), row);
        writer_.insertConverted(one);
        one.clear();
    }
    return ref;
}

// Gives the ledger code of an account name. A name without a code raises a refusal, which ends the
// whole conversion and not just the voucher.
QString BusyVoucherConverter::_codeOf(const QString& name) const {
    return codes_.of(name, [&](const QString& n) {
        const auto it = state_.codeByName.constFind(n);
        if (it == state_.codeByName.constEnd())
            throw BusyImportRefusal(QStringLiteral("Voucher ka khaata import mein nahi hai: ") + n);
        return *it;
    });
}

// Makes references comparable within one ledger: for a code C, both " Inv-7 " and "inv-7" give
// "C|inv-7". The code is part of the key because two parties may use the same bill number.
QString BusyVoucherConverter::_key(const QString& code, const QString& refNo) const {
    return code + u'|' + refNo.trimmed().toLower();
}

// Returns null when the ledger has no such bill so far. The pointer leads into billIndex_, so it
// must not be used after the next insert there.
const BusyVoucherConverter::Link* BusyVoucherConverter::_link(const QString& code,
                                                              const QString& refNo) const {
    const auto it = billIndex_.constFind(_key(code, refNo));
    return it == billIndex_.constEnd() ? nullptr : &*it;
}

// Gives a number not yet used by a journal or contra of this conversion, since both take theirs
// from here. A blank text becomes "JV-" with the running counter. A number already taken gets a
// suffix: a second "12" becomes "12-2" and a third "12-3".
QString BusyVoucherConverter::_journalNumber(const QString& text) {
    QString number = text.trimmed();
    if (number.isEmpty()) number = QStringLiteral("JV-") + QString::number(journalCounter_++);
    QString candidate = number;
    for (int k = 2; journalNumbers_.contains(candidate); ++k)
        candidate = number + u'-' + QString::number(k);
    journalNumbers_.insert(candidate);
    return candidate;
}

// Puts the company's stored opening bills into the index before any voucher, so the openings must
// have been written by then. Rows with a settles_id are left out.
void BusyVoucherConverter::_fillIndexFromOpenings() {
    SqlStatement st(writer_.database(),
                    QStringLiteral("SELECT id, account_code, bill_ref FROM opening_balance_bills "
                                   "WHERE company_id = ? AND settles_id IS NULL ORDER BY id"));
    st.bind(1, state_.companyId);
    while (st.step()) {
        const QString key = _key(st.text(1), st.isNull(2) ? QString() : st.text(2));
        // Of openings with the same key, the lowest id is kept. A voucher's bill with that key
        // takes its place later, as the other inserts do not check. The id is a real database id
        // here, because the row is already stored.
        if (!billIndex_.contains(key)) billIndex_.insert(key, Link{kOpeningLink, QVariant(st.int64(0))});
    }
}

// Checks every voucher's date before the first row is made, so a bad date is refused before any
// voucher is written. The openings are read before a second thread starts, which keeps the
// database with the calling thread.
void BusyVoucherConverter::convertAll(const std::vector<BusyVoucher>& vouchers) {
    // A voucher that counts must carry a real date: one the reader could not read (or read
    // into a day that does not exist) would be stored where no report finds it.
    for (const BusyVoucher& v : vouchers) {
        // A cancelled voucher may keep an unreadable date, which goes into its row as it is.
        if (!v.cancelled && !_isRealDate(v.date))
            throw BusyImportRefusal(QStringLiteral("Voucher ki tareekh sahi nahi hai: ") +
                                    _kindLabel(v.kind) + u' ' + v.voucherNo + QStringLiteral(" (") +
                                    v.dateText + u')');
    }
    _fillIndexFromOpenings();
    if (threads_ == BusyConversionThreads::two) {
        _convertAlongside(vouchers);
    } else {
        inTurn_ = std::make_unique<BusyRowBatch>();
        _convert(vouchers);
    }
}

// Makes the rows on a second thread and writes them on this one. Whichever side fails, the maker
// is joined before this returns or throws, and the failure is raised on the calling thread. Rows
// written before a failure are not taken back here; that is left to the caller's transaction.
void BusyVoucherConverter::_convertAlongside(const std::vector<BusyVoucher>& vouchers) {
    queue_ = std::make_unique<RowQueue>();
    RowQueue& queue = *queue_;
    std::thread maker;
    try {
        // An exception that left the thread's function would end the program, so each is caught
        // here and handed to finish(). BusyWritingStopped is not kept as a failure: it means that
        // the writer ended first, with an exception of its own.
        maker = std::thread([this, &queue, &vouchers] {
            std::exception_ptr failure;
            try {
                _convert(vouchers);
            } catch (const BusyWritingStopped&) {
            } catch (...) {
                failure = std::current_exception();
            }
            queue.finish(std::move(failure));
        });
    } catch (const std::system_error&) {
        // _insert chooses its way by whether queue_ is set, so the queue must be gone before the
        // conversion runs on this thread.
        queue_.reset();  // no thread to be had: made and written in turn
        inTurn_ = std::make_unique<BusyRowBatch>();
        _convert(vouchers);
        return;
    }
    // However the writing ends, the maker is stopped and waited for before anything else.
    struct Joined {
        RowQueue& queue;
        std::thread& maker;
        ~Joined() {
            // stop() has to come before join(): a maker that waits for room in a full queue would
            // otherwise never end. After a normal end it changes nothing.
            queue.stop();
            maker.join();
        }
    } joined{queue, maker};
    BusyRowBatch batch;
    while (queue.take(batch)) writer_.insertConverted(batch);
    // take() has returned false, so the maker has finished and its failure, if there was one, is
    // in place. The rows made before it have been written by now.
    if (std::exception_ptr failure = queue.failure()) std::rethrow_exception(failure);
}

// Orders the vouchers with a counting sort over the distinct dates, then converts bills, journals
// and contras in that order, and receipts and payments in a second pass. Nothing here may use the
// database, as this can run on the maker's thread.
void BusyVoucherConverter::_convert(const std::vector<BusyVoucher>& vouchers) {
    // By date, vouchers of one date in export order: each distinct date's rank among the
    // dates, and the vouchers taken rank by rank.
    QHash<QString, int> rankOf;
    for (const BusyVoucher& v : vouchers) rankOf.insert(v.date, 0);
    QStringList dates = rankOf.keys();
    // yyyy-mm-dd sorts as text in calendar order.
    std::sort(dates.begin(), dates.end());
    for (qsizetype k = 0; k < dates.size(); ++k) rankOf[dates[k]] = int(k);
    // starts[r] becomes the first place in `order` for date rank r. For ranks 1, 0, 1 the counts
    // are 0, 1, 2 and their running sums 0, 1, 3; the vouchers are then taken as 1, 0, 2. Vouchers
    // of one date keep their export order because they are placed from first to last.
    std::vector<size_t> starts(size_t(dates.size()) + 1, 0);
    std::vector<int> ranks(vouchers.size());
    for (size_t i = 0; i < vouchers.size(); ++i) {
        ranks[i] = rankOf.value(vouchers[i].date);
        ++starts[size_t(ranks[i]) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<size_t> order(vouchers.size());
    for (size_t i = 0; i < vouchers.size(); ++i) order[starts[size_t(ranks[i])]++] = i;
    // Receipts and payments wait until the other vouchers are done, so a receipt of 1 April that
    // names a bill of 5 April still finds it in billIndex_.
    std::vector<size_t> later;
    for (size_t i : order) {
        const BusyVoucher& v = vouchers[i];
        // A cancelled voucher is counted and still converted, with is_cancelled set in its row.
        if (v.cancelled) ++result_.cancelledVouchers;
        switch (v.kind) {
            case BusyVoucherKind::receipt:
            case BusyVoucherKind::payment:
                later.push_back(i);
                break;
            case BusyVoucherKind::journal:
                _journal(v);
                break;
            case BusyVoucherKind::contra:
                _contra(v);
                break;
            default:
                _bill(v);
                break;
        }
    }
    for (size_t i : later) _receiptOrPayment(vouchers[i]);
}

// Stores the voucher's entries as they are, under a number made free by _journalNumber. Besides
// true journals it takes the bills, contras, receipts and payments that do not fit their own
// tables; an absent partyBillNo is stored as NULL.
QVariant BusyVoucherConverter::_storeAsJournal(const BusyVoucher& v, const QString& number,
                                             const std::optional<QString>& partyBillNo) {
    // The codes are resolved before the master row is made, so an unknown account is refused
    // before a row of this voucher exists.
    std::vector<QString> codes;
    codes.reserve(v.entries.size());
    for (const BusyEntry& e : v.entries) codes.push_back(_codeOf(e.account));
    const QVariant id = _insert(
        QStringLiteral("journal_master"),
        {{QStringLiteral("company_id"), state_.companyId},
         {QStringLiteral("voucher_no"), _journalNumber(number)},
         {QStringLiteral("voucher_date"), v.date},
         {QStringLiteral("narration"), v.narration},
         {QStringLiteral("is_cancelled"), v.cancelled ? 1 : 0},
         {QStringLiteral("party_bill_no"), partyBillNo ? QVariant(*partyBillNo) : QVariant()}});
    for (size_t k = 0; k < v.entries.size(); ++k) {
        const BusyEntry& e = v.entries[k];
        _insert(QStringLiteral("journal_entries"),
                       {{QStringLiteral("journal_id"), id},
                        {QStringLiteral("account_code"), codes[k]},
                        {QStringLiteral("entry_type"),
                         e.debit ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT")},
                        {QStringLiteral("amount"), e.amount}});
    }
    ++result_.journals;
    return id;
}

// Tells the user which vouchers were kept as journals, in the form "SALE 12 (2024-04-05)".
void BusyVoucherConverter::_listAsJournal(const QString& typeText, const BusyVoucher& v) {
    result_.asJournal.append(typeText + u' ' + v.voucherNo + QStringLiteral(" (") + v.date + u')');
}

// Sorts the voucher's entries into party, main ledger, taxes, round-off and charges. If every
// entry finds a place it makes an invoice with its item lines and charges; one entry that does not
// fit turns the whole voucher into a journal, so that no amount is lost.
void BusyVoucherConverter::_bill(const BusyVoucher& v) {
    struct Shape {
        const char* type;
        // The side on which the main ledger and the taxes count as positive; the party stands on
        // the other. In a sale, credits of 1000 sales and 90 + 90 tax count as plus, and the
        // party's debit of 1180 is negated twice to give plus 1180.
        bool positiveDebit;
        const char* mainLedger;
        const char* taxEnding;
        // Whether an entry on another ledger that is not a system ledger may become an extra
        // charge. For the two return types it may not, and such a voucher becomes a journal.
        bool charges;
    };
    static const Shape kSale{"SALE", false, "ACC_SALES_LOCAL", "OUTPUT", true};
    static const Shape kPurchase{"PURCHASE", true, "ACC_PURCHASE_LOCAL", "INPUT", true};
    static const Shape kSaleReturn{"CREDIT_NOTE", true, "ACC_SALES_LOCAL", "OUTPUT", false};
    static const Shape kPurchaseReturn{"DEBIT_NOTE", false, "ACC_PURCHASE_LOCAL", "INPUT", false};
    const Shape& shape = v.kind == BusyVoucherKind::sale       ? kSale
                         : v.kind == BusyVoucherKind::purchase ? kPurchase
                         : v.kind == BusyVoucherKind::saleReturn ? kSaleReturn
                                                                 : kPurchaseReturn;
    // The texts of the four shapes, made once.
    struct Codes {
        QString type, main, cgst, sgst, igst;
        explicit Codes(const Shape& s)
            : type(QString::fromLatin1(s.type)),
              main(QString::fromLatin1(s.mainLedger)),
              cgst(QStringLiteral("ACC_CGST_") + QString::fromLatin1(s.taxEnding)),
              sgst(QStringLiteral("ACC_SGST_") + QString::fromLatin1(s.taxEnding)),
              igst(QStringLiteral("ACC_IGST_") + QString::fromLatin1(s.taxEnding)) {}
    };
    // The order must agree with the indexes chosen just below.
    static const Codes kCodes[] = {Codes(kSale), Codes(kPurchase), Codes(kSaleReturn),
                                   Codes(kPurchaseReturn)};
    const Codes& codes = kCodes[&shape == &kSale       ? 0
                                : &shape == &kPurchase ? 1
                                : &shape == &kSaleReturn ? 2
                                                         : 3];
    const QString& type = codes.type;
    const QString& main = codes.main;
    const QString& cgstCode = codes.cgst;
    const QString& sgstCode = codes.sgst;
    const QString& igstCode = codes.igst;

    // Looked up without _codeOf, because a party without a ledger should lead to a journal here
    // and not to a refusal. The accounts of the entries are still refused when unknown.
    const auto partyIt = state_.codeByName.constFind(v.party);
    const QString partyCode =
        partyIt == state_.codeByName.constEnd() ? QString() : *partyIt;
    bool fits = !partyCode.isEmpty() && !LedgerReportHelper::isSystemLedger(partyCode) &&
                !v.entries.empty();
    // Sums in milli-rupees, so thousands of lines add up without drift.
    qint64 party = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0, roundOff = 0;
    // One sum per ledger, in the order the ledgers first appear in the voucher.
    std::vector<std::pair<QString, qint64>> charges;
    for (const BusyEntry& e : v.entries) {
        const QString code = _codeOf(e.account);
        const qint64 amount = money::toMilli(e.amount);
        // Positive on the side where this type of bill carries its taxable value, negative on the
        // other.
        const qint64 signedMilli = e.debit == shape.positiveDebit ? amount : -amount;
        // The party is compared first, so its entries are never taken for a charge.
        if (code == partyCode) party -= signedMilli;
        else if (code == main) taxable += signedMilli;
        else if (code == cgstCode) cgst += signedMilli;
        else if (code == sgstCode) sgst += signedMilli;
        else if (code == igstCode) igst += signedMilli;
        else if (code == QLatin1String("ACC_ROUND_OFF")) roundOff += signedMilli;
        else if (shape.charges && !LedgerReportHelper::isSystemLedger(code)) {
            auto c = std::find_if(charges.begin(), charges.end(),
                                  [&](const auto& p) { return p.first == code; });
            if (c == charges.end()) charges.emplace_back(code, signedMilli);
            else c->second += signedMilli;
        } else {
            fits = false;
        }
    }
    // A tax may be below zero by up to 5 milli-rupees, half a paisa: -3 passes and is stored as 0,
    // while -6 makes the voucher a journal. The party's total has to be above zero.
    if (cgst < -5 || sgst < -5 || igst < -5 || party <= 0) fits = false;
    // A cancelled bill has nothing to add up when its entries are gone; with a known party it
    // still becomes an invoice row, with all totals zero.
    if (v.cancelled && v.entries.empty() && !partyCode.isEmpty()) fits = true;
    if (!fits) {
        // The type goes before the number, as in "SALE-12", to keep it apart from a journal
        // numbered 12.
        _storeAsJournal(v, type + u'-' + v.voucherNo, std::nullopt);
        _listAsJournal(QString(type).replace(u'_', u' '), v);
        return;
    }
    // The stored taxable amount includes the extra charges, which are also listed one by one in
    // invoice_extra_charges.
    qint64 taxableAll = taxable;
    for (const auto& c : charges) taxableAll += c.second;
    // The first two characters of a GSTIN are its state code. Without one the customer is taken to
    // be in the company's own state.
    const QString customerState =
        v.partyGstin.size() >= 2 ? v.partyGstin.left(2) : state_.companyStateCode;
    // The totals come from the ledger entries and not from the item lines, and the grand total is
    // the party's own amount, so the invoice agrees with what was posted to the ledgers.
    const QVariant id = _insert(
        QStringLiteral("invoice_master"),
        {{QStringLiteral("company_id"), state_.companyId},
         {QStringLiteral("voucher_type"), type},
         {QStringLiteral("invoice_no"), v.voucherNo},
         {QStringLiteral("invoice_date"), v.date},
         {QStringLiteral("account_code"), partyCode},
         {QStringLiteral("company_state_code"), state_.companyStateCode},
         {QStringLiteral("customer_state_code"), customerState},
         {QStringLiteral("supply_type"),
          v.partyGstin.isEmpty() ? QStringLiteral("B2C-Small") : QStringLiteral("B2B")},
         {QStringLiteral("taxable_amount"), _paise(_rupeesOfMilli(taxableAll))},
         {QStringLiteral("cgst_total"), _paise(_rupeesOfMilli(std::max<qint64>(cgst, 0)))},
         {QStringLiteral("sgst_total"), _paise(_rupeesOfMilli(std::max<qint64>(sgst, 0)))},
         {QStringLiteral("igst_total"), _paise(_rupeesOfMilli(std::max<qint64>(igst, 0)))},
         {QStringLiteral("round_off"), _paise(_rupeesOfMilli(roundOff))},
         {QStringLiteral("grand_total"), _paise(_rupeesOfMilli(party))},
         {QStringLiteral("narration"), v.narration},
         {QStringLiteral("is_cancelled"), v.cancelled ? 1 : 0},
         {QStringLiteral("source"), QStringLiteral("MANUAL")}});
    // Decided by the tax that was posted, not by comparing the state codes.
    const bool interState = igst > 5;
    for (const BusyItemLine& line : v.itemLines) {
        const double rate = rates_.of(line.taxCategory, _rateOf);
        // The line's tax is worked out from its rate: 1000 net at 18% gives 180, stored as 90 + 90
        // within the state or as 180 IGST between states.
        const double tax = _paise(line.netAmount * rate / 100.0);
        const double half = interState ? 0.0 : _paise(tax / 2.0);
        // The discount is what the net amount lacks from quantity times price: 10 x 100 with 950
        // net gives 50. A net amount above that product gives 0 and not a negative discount.
        _insert(
            QStringLiteral("invoice_item_entries"),
            {{QStringLiteral("invoice_id"), id},
             {QStringLiteral("item_name"), line.itemName},
             {QStringLiteral("hsn_cd"), line.hsn},
             {QStringLiteral("uqc_code"),
              unitCodes_.of(line.unit, [&](const QString& u) { return state_.unitCodeOf(u); })},
             {QStringLiteral("quantity"), line.quantity},
             {QStringLiteral("rate"), line.price},
             {QStringLiteral("discount_amount"),
              _paise(std::max(0.0, line.quantity * line.price - line.netAmount))},
             {QStringLiteral("gst_rate"), rate},
             {QStringLiteral("cgst_amount"), half},
             {QStringLiteral("sgst_amount"), half},
             {QStringLiteral("igst_amount"), interState ? tax : 0.0},
             {QStringLiteral("item_description"), _orNull(line.description)}});
    }
    for (const auto& [code, milli] : charges) {
        // Less than half a paisa would be stored as 0.00, so no row is made for it. A negative
        // charge keeps its sign.
        if (std::llabs(milli) < 5) continue;
        _insert(QStringLiteral("invoice_extra_charges"),
                       {{QStringLiteral("invoice_id"), id},
                        {QStringLiteral("account_code"), code},
                        {QStringLiteral("description"), state_.ledgers.value(code).nameEn},
                        {QStringLiteral("amount"), _paise(_rupeesOfMilli(milli))}});
    }
    // Lets later journals, receipts and payments find the bill by party and number. A cancelled
    // bill is left out so that nothing settles against it. For a repeated key the later bill
    // counts.
    if (!v.cancelled) billIndex_.insert(_key(partyCode, v.voucherNo), Link{kInvoiceLink, id});
    ++result_.invoices;
    result_.refsNotCarried += _method2Count(v);
}

// Recognises a journal that moves tax withheld on bills from the party to a duties ledger, and
// stores one linked journal for each bill it names. Returns false before making any row, so that
// _journal can store the same voucher in the plain way.
bool BusyVoucherConverter::_tdsJournal(const BusyVoucher& v) {
    if (v.cancelled || v.entries.size() != 2) return false;
    const BusyEntry* partyEntry = nullptr;
    const BusyEntry* taxEntry = nullptr;
    // The first entry whose ledger is not a system ledger, else the first entry.
    for (const BusyEntry& e : v.entries)
        if (!partyEntry && !LedgerReportHelper::isSystemLedger(_codeOf(e.account))) partyEntry = &e;
    if (!partyEntry) partyEntry = &v.entries.front();
    for (const BusyEntry& e : v.entries)
        if (!taxEntry && !e.debit) taxEntry = &e;
    if (!taxEntry) taxEntry = &v.entries.back();
    // Also proves that the two are different entries, as one must be a debit and the other a
    // credit. Without bill references there is nothing to link.
    if (!partyEntry->debit || taxEntry->debit || partyEntry->billRefs.empty()) return false;
    const QString partyCode = _codeOf(partyEntry->account);
    const QString taxCode = _codeOf(taxEntry->account);
    std::vector<const Link*> links;
    qint64 refs = 0;
    for (const BusyBillRef& r : partyEntry->billRefs) {
        // Journals are converted in date order among the bills, so only a bill already converted
        // can be found here.
        const Link* link = _link(partyCode, r.refNo);
        // One unsuitable reference rejects the whole voucher. A link to an opening bill or to a
        // clearance does not qualify, because the journal row has columns for an invoice and for a
        // journal only.
        if (r.method != 2 || money::toMilli(r.value) <= 5 || !link ||
            (link->column != kInvoiceLink && link->column != kJournalLink))
            return false;
        links.push_back(link);
        refs += money::toMilli(r.value);
    }
    // The references must add up to the entry within one paisa: 500.00 against 499.99 differs by
    // 10 milli-rupees and passes, against 499.98 by 20 and does not.
    if (std::llabs(money::toMilli(partyEntry->amount) - refs) >= 11) return false;
    if (state_.ledgers.value(taxCode).groupCode != QLatin1String("GRP_DUTIES_TAXES")) return false;
    // The rows start here, after the last test. The pointers in `links` stay good because nothing
    // is added to billIndex_ in this loop.
    for (size_t k = 0; k < partyEntry->billRefs.size(); ++k) {
        const BusyBillRef& r = partyEntry->billRefs[k];
        const bool onInvoice = links[k]->column == kInvoiceLink;
        // Several references give the same voucher number more than once, and _journalNumber tells
        // them apart: voucher 7 with two bills becomes "7" and "7-2" if both are free.
        const QString number = v.voucherNo.trimmed().isEmpty()
                                   ? QStringLiteral("TDS-") + r.refNo
                                   : v.voucherNo;
        const QVariant id = _insert(
            QStringLiteral("journal_master"),
            {{QStringLiteral("company_id"), state_.companyId},
             {QStringLiteral("voucher_no"), _journalNumber(number)},
             {QStringLiteral("voucher_date"), v.date},
             {QStringLiteral("narration"), v.narration},
             {QStringLiteral("is_cancelled"), 0},
             {onInvoice ? QStringLiteral("tds_against_invoice_id")
                        : QStringLiteral("tds_against_journal_id"),
              links[k]->id}});
        // Both sides carry the reference's value, so each of the journals balances by itself.
        for (const auto& [code, side] : {std::pair{partyCode, QStringLiteral("DEBIT")},
                                         std::pair{taxCode, QStringLiteral("CREDIT")}}) {
            _insert(QStringLiteral("journal_entries"),
                           {{QStringLiteral("journal_id"), id},
                            {QStringLiteral("account_code"), code},
                            {QStringLiteral("entry_type"), side},
                            {QStringLiteral("amount"), r.value}});
        }
    }
    // Counted as one voucher, however many journals it was split into; tdsLinked counts the bills.
    ++result_.journals;
    result_.tdsLinked += int(partyEntry->billRefs.size());
    return true;
}

// Tries the tax form first, then stores a plain journal. The first credit entry with a reference
// of method 1 makes the journal a bill of that ledger, which later vouchers can settle.
void BusyVoucherConverter::_journal(const BusyVoucher& v) {
    if (_tdsJournal(v)) return;
    std::optional<QString> partyBillNo;
    QString billAccount;
    for (const BusyEntry& e : v.entries) {
        if (e.debit || partyBillNo) continue;
        for (const BusyBillRef& r : e.billRefs) {
            if (r.method == 1) {
                partyBillNo = r.refNo;
                billAccount = e.account;
                break;
            }
        }
    }
    const QVariant id = _storeAsJournal(v, v.voucherNo, partyBillNo);
    // Filed under the ledger of the entry that held the reference, since the settling voucher will
    // name the same ledger.
    if (partyBillNo && !v.cancelled)
        billIndex_.insert(_key(_codeOf(billAccount), *partyBillNo), Link{kJournalLink, id});
    result_.refsNotCarried += _method2Count(v);
}

// A contra row has room for one debit and one credit ledger, so a voucher with any other number of
// entries is stored as a journal.
void BusyVoucherConverter::_contra(const BusyVoucher& v) {
    const BusyEntry* dr = nullptr;
    const BusyEntry* cr = nullptr;
    int debits = 0, credits = 0;
    for (const BusyEntry& e : v.entries) {
        if (e.debit) ++debits, dr = &e;
        else ++credits, cr = &e;
    }
    if (debits != 1 || credits != 1) {
        _listAsJournal(QStringLiteral("CONTRA"), v);
        _storeAsJournal(v, QStringLiteral("CONTRA-") + v.voucherNo, std::nullopt);
        return;
    }
    const QString drCode = _codeOf(dr->account);
    const QString crCode = _codeOf(cr->account);
    // Shares the numbering of the journals, so the two cannot take the same number. A blank number
    // is passed on as blank to get a "JV-" one, and inst_no keeps the export's own number.
    const QString number = _journalNumber(
        v.voucherNo.trimmed().isEmpty() ? QString() : QStringLiteral("CON-") + v.voucherNo);
    _insert(QStringLiteral("contra_voucher_master"),
                   {{QStringLiteral("company_id"), state_.companyId},
                    {QStringLiteral("voucher_no"), number},
                    {QStringLiteral("voucher_date"), v.date},
                    {QStringLiteral("dr_account_code"), drCode},
                    {QStringLiteral("cr_account_code"), crCode},
                    {QStringLiteral("total_amount"), dr->amount},
                    {QStringLiteral("inst_no"), v.voucherNo},
                    {QStringLiteral("narration"), v.narration},
                    {QStringLiteral("is_cancelled"), v.cancelled ? 1 : 0}});
    ++result_.contras;
}

// Stores a receipt or payment as one master row for the first party and the bank or cash ledger,
// extra lines for the other entries, a clearance for each bill reference, and the bank's clearing
// dates. It runs after the other vouchers, so their bills can be found.
void BusyVoucherConverter::_receiptOrPayment(const BusyVoucher& v) {
    const bool payment = v.kind == BusyVoucherKind::payment;
    std::vector<const BusyEntry*> partySide, otherSide;
    // In a payment the parties are debited, in a receipt they are credited; the bank stands on the
    // other side.
    for (const BusyEntry& e : v.entries) (e.debit == payment ? partySide : otherSide).push_back(&e);
    const BusyEntry* bank = nullptr;
    QString bankCode;
    // The first ledger on the other side that is not a system ledger is taken as the bank or cash
    // account.
    for (const BusyEntry* e : otherSide) {
        const QString code = _codeOf(e->account);
        if (!LedgerReportHelper::isSystemLedger(code)) {
            bank = e;
            bankCode = code;
            break;
        }
    }
    if (partySide.empty() || !bank) {
        _listAsJournal(payment ? QStringLiteral("PAYMENT") : QStringLiteral("RECEIPT"), v);
        _storeAsJournal(v, (payment ? QStringLiteral("PAY-") : QStringLiteral("REC-")) + v.voucherNo,
                        std::nullopt);
        return;
    }
    std::vector<QString> partyCodes;
    // The total is that of the party side. In a receipt of 1000 with 990 to the bank and 10 to a
    // discount ledger, it is 1000 and the 10 becomes a BANK line.
    qint64 total = 0;
    for (const BusyEntry* e : partySide) {
        partyCodes.push_back(_codeOf(e->account));
        total += money::toMilli(e->amount);
    }
    // The first instrument number found on an entry, or the voucher's own number if there is none.
    QString instrument;
    for (const BusyEntry& e : v.entries)
        if (instrument.isEmpty() && !e.instrumentNo.isEmpty()) instrument = e.instrumentNo;
    if (instrument.isEmpty()) instrument = v.voucherNo;
    const QString type = payment ? QStringLiteral("PAYMENT") : QStringLiteral("RECEIPT");
    const QVariant id = _insert(
        QStringLiteral("payment_voucher_master"),
        {{QStringLiteral("company_id"), state_.companyId},
         {QStringLiteral("voucher_type"), type},
         {QStringLiteral("voucher_no"), v.voucherNo},
         {QStringLiteral("voucher_date"), v.date},
         {QStringLiteral("account_code"), partyCodes.front()},
         {QStringLiteral("bank_cash_account_code"), bankCode},
         {QStringLiteral("total_amount"), _paise(_rupeesOfMilli(total))},
         {QStringLiteral("inst_no"), instrument},
         {QStringLiteral("narration"), v.narration},
         {QStringLiteral("is_cancelled"), v.cancelled ? 1 : 0}});
    // Place 0 stays empty, because the first party's amount belongs to the master row and has no
    // line of its own.
    std::vector<QVariant> mainLineIds(partySide.size());
    for (size_t k = 1; k < partySide.size(); ++k)
        mainLineIds[k] = _insert(QStringLiteral("payment_voucher_extra_lines"),
                                        {{QStringLiteral("payment_voucher_id"), id},
                                         {QStringLiteral("account_code"), partyCodes[k]},
                                         {QStringLiteral("amount"), partySide[k]->amount},
                                         {QStringLiteral("line_side"), QStringLiteral("MAIN")}});
    bool bankLines = false;
    for (const BusyEntry* e : otherSide) {
        if (e == bank) continue;
        bankLines = true;
        _insert(QStringLiteral("payment_voucher_extra_lines"),
                       {{QStringLiteral("payment_voucher_id"), id},
                        {QStringLiteral("account_code"), _codeOf(e->account)},
                        {QStringLiteral("amount"), e->amount},
                        {QStringLiteral("line_side"), QStringLiteral("BANK")}});
    }
    const QString label = payment ? QStringLiteral("Payment") : QStringLiteral("Receipt");
    for (size_t k = 0; k < partySide.size(); ++k) {
        const BusyEntry& e = *partySide[k];
        for (const BusyBillRef& r : e.billRefs) {
            const qint64 milli = money::toMilli(r.value);
            // A reference below half a paisa clears nothing that could be stored.
            if (std::llabs(milli) < 5) continue;
            // A positive value lies on the party's side, debit for a payment and credit for a
            // receipt. The sign goes into dr_cr and the amount is stored without it: -200 in a
            // receipt becomes DR 200.
            const bool onPartySide = payment ? milli > 0 : milli < 0;
            std::vector<std::pair<QString, QVariant>> row{
                {QStringLiteral("payment_voucher_id"), id},
                {QStringLiteral("ref_no"), r.refNo},
                {QStringLiteral("ref_date"), r.date.isEmpty() ? v.date : r.date},
                {QStringLiteral("dr_cr"), onPartySide ? QStringLiteral("DR") : QStringLiteral("CR")},
                {QStringLiteral("amount_cleared"), std::abs(r.value)}};
            // Only method 2 settles an existing bill, and it is searched for under this entry's
            // own ledger.
            const Link* link = r.method == 2 ? _link(partyCodes[k], r.refNo) : nullptr;
            if (link) {
                row.emplace_back(QStringLiteral("clearance_type"), QStringLiteral("ADJUSTMENT"));
                row.emplace_back(link->column, link->id);
                _insert(QStringLiteral("payment_clearance_entries"), std::move(row));
                continue;
            }
            row.emplace_back(QStringLiteral("clearance_type"), QStringLiteral("ON_ACCOUNT"));
            const QVariant clearance = _insert(QStringLiteral("payment_clearance_entries"), std::move(row));
            // An amount that settles no bill can itself be settled by a later receipt or payment,
            // so it is indexed as a clearance. These vouchers run in date order, so only later
            // ones find it.
            if (r.method != 2 && !v.cancelled)
                billIndex_.insert(_key(partyCodes[k], r.refNo), Link{kClearanceLink, clearance});
            // The bill named was not found: the amount is kept on account and listed for the user,
            // so it is not lost.
            if (r.method == 2)
                result_.unmatchedRefs.append(e.account + QStringLiteral(": ") + r.refNo +
                                             QStringLiteral(" (") + label + u' ' + v.voucherNo +
                                             QStringLiteral(", ") + v.date + u')');
        }
    }
    // Clearing dates are kept only for ledgers of the bank group, so a cash account gets none, nor
    // does a cancelled voucher.
    if (!v.cancelled &&
        state_.ledgers.value(bankCode).groupCode == QLatin1String("GRP_BANK_ACCOUNTS")) {
        const auto clear = [&](const QString& srcTable, const QVariant& srcId, const QString& date) {
            _insert(QStringLiteral("bank_reconciliation_status"),
                           {{QStringLiteral("company_id"), state_.companyId},
                            {QStringLiteral("bank_account_code"), bankCode},
                            {QStringLiteral("src_table"), srcTable},
                            {QStringLiteral("src_id"), srcId},
                            {QStringLiteral("clr_date"), date}});
        };
        // With BANK lines the voucher is cleared as a whole, by one row with the first clearing
        // date found on an entry.
        if (bankLines) {
            for (const BusyEntry& e : v.entries) {
                if (!e.clearDate.isEmpty()) {
                    clear(QStringLiteral("PAYMENT"), id, e.clearDate);
                    break;
                }
            }
        } else {
            // Otherwise each party line is cleared by itself, on its own date or else the bank
            // entry's. The first refers to the master row, the others to their extra lines,
            // matching how mainLineIds was filled.
            for (size_t k = 0; k < partySide.size(); ++k) {
                const QString date =
                    partySide[k]->clearDate.isEmpty() ? bank->clearDate : partySide[k]->clearDate;
                if (date.isEmpty()) continue;
                if (k == 0) clear(QStringLiteral("PAYMENT"), id, date);
                else clear(QStringLiteral("PAYMENT_LINE"), mainLineIds[k], date);
            }
        }
    }
    ++result_.payments;
}

}  // namespace orvanta
