#pragma once
// The export's vouchers turned into rows of the voucher tables, inside the import's transaction:
// bills with their lines and extra charges, journals, contras, receipts and payments with their
// extra lines and bill-wise settlements. A voucher that does not fit its kind's shape is stored
// as a journal of all its entries, so that every balance stays right. The rows are made on a
// thread of their own and written, in the order made, on the database's thread, which meanwhile
// does nothing else.
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <optional>
#include <utility>
#include <vector>

#include "services/busy_import/busy_data.h"
#include "services/busy_import/busy_import_result.h"

namespace orvanta {

class SqliteDatabase;
class SqlStatement;

// A row of the conversion, known before it is written: a value holding one is bound as the row's
// id, which the writer keeps as it writes the conversion's rows in turn.
struct BusyRowRef {
    qint64 row = 0;  // the conversion's rows counted from 0
};

using BusyRowValues = std::vector<std::pair<QString, QVariant>>;
struct BusyRowBatch;

// Inserts with one prepared statement per table and column list; values always bound. The
// database's failure hook is asked before every row.
class BusyRowWriter {
  public:
    explicit BusyRowWriter(SqliteDatabase& db);
    ~BusyRowWriter();
    BusyRowWriter(const BusyRowWriter&) = delete;
    BusyRowWriter& operator=(const BusyRowWriter&) = delete;
    // Returns the new row's id. RAISES DataError.
    qint64 insert(const QString& table, const BusyRowValues& row);
    // The conversion's next rows, in turn, each one's id kept for the BusyRowRef that names it.
    // RAISES DataError.
    void insertConverted(const BusyRowBatch& batch);
    SqliteDatabase& database() { return db_; }

  private:
    struct Prepared {
        QString table;
        QStringList columns;
        QString sql;
        std::shared_ptr<SqlStatement> statement;
    };
    SqliteDatabase& db_;
    std::unordered_multimap<size_t, Prepared> statements_;
    // The conversion's statements by its numbers of their shapes, and its rows' ids.
    std::vector<std::pair<QString, std::unique_ptr<SqlStatement>>> converted_;
    std::vector<qint64> convertedIds_;
};

// What the run knows when the vouchers are converted.
struct BusyConversionState {
    struct Ledger {
        QString groupCode;
        QString nameEn;
    };
    QString companyId;
    QHash<QString, QString> codeByName;  // exact export account name -> account code
    QHash<QString, Ledger> ledgers;      // account code -> its ledger
    QHash<QString, QString> unitCodes;   // lower-case unit name -> UQC code
    QString companyStateCode;
    BusyImportResult* result = nullptr;

    // The unit code of a unit name: its export unit's UQC, else the name upper-cased.
    QString unitCodeOf(const QString& unitName) const;
};

// Whether the rows are made on a thread of their own while the database's thread writes them,
// or made and written in turn on the database's thread. Both write the same rows in the same
// order.
enum class BusyConversionThreads { one, two };

// Answers kept for texts of the export by where their characters lie: the vouchers share one
// QString per distinct name, so a name met again costs no hash of its characters. Each text is
// kept with its answer, so that its characters stay where they are while the answer is kept;
// texts of one place and size are then the same text.
template <typename T>
class BusyTextMemo {
  public:
    template <typename Make>
    const T& of(const QString& text, Make&& make) {
        const Key key{text.constData(), text.size()};
        auto it = memo_.find(key);
        if (it == memo_.end()) it = memo_.emplace(key, Entry{text, make(text)}).first;
        return it->second.answer;
    }

  private:
    struct Key {
        const QChar* at;
        qsizetype size;
        bool operator==(const Key& o) const { return at == o.at && size == o.size; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.at) * 31 + size_t(k.size);
        }
    };
    struct Entry {
        QString text;
        T answer;
    };
    std::unordered_map<Key, Entry, KeyHash> memo_;
};

class BusyVoucherConverter {
  public:
    BusyVoucherConverter(BusyRowWriter& writer, BusyConversionState& state,
                         BusyConversionThreads threads = BusyConversionThreads::two);
    ~BusyVoucherConverter();
    BusyVoucherConverter(const BusyVoucherConverter&) = delete;
    BusyVoucherConverter& operator=(const BusyVoucherConverter&) = delete;
    // Every voucher, receipts and payments after the rest, each kind by date; called on the
    // database's thread, returns once every row is written or nothing more will be. RAISES
    // BusyImportRefusal for a voucher naming an account that is not imported or a voucher that
    // is not cancelled whose date is no real date; DataError for the database or an amount
    // beyond money's range. A failure while the rows are made ends the writing after the rows
    // made before it, as a failure in writing ends the making.
    void convertAll(const std::vector<BusyVoucher>& vouchers);

  private:
    struct Link {
        QString column;
        QVariant id;  // a stored row's id, or the BusyRowRef of a row of this conversion
    };
    class RowQueue;

    QString _codeOf(const QString& name) const;
    QString _key(const QString& code, const QString& refNo) const;
    const Link* _link(const QString& code, const QString& refNo) const;
    QString _journalNumber(const QString& text);
    // The row for `table`, written now or queued; its BusyRowRef.
    QVariant _insert(const QString& table, BusyRowValues&& row);
    // The number of the row's table and column list; for a new one also its insert in `sql`.
    int _shapeOf(const QString& table, const BusyRowValues& row, QString& sql);
    int _shapeByName(const QString& table, const BusyRowValues& row, QString& sql);
    void _convert(const std::vector<BusyVoucher>& vouchers);
    void _convertAlongside(const std::vector<BusyVoucher>& vouchers);
    QVariant _storeAsJournal(const BusyVoucher& v, const QString& number,
                           const std::optional<QString>& partyBillNo);
    void _listAsJournal(const QString& typeText, const BusyVoucher& v);
    void _bill(const BusyVoucher& v);
    void _journal(const BusyVoucher& v);
    bool _tdsJournal(const BusyVoucher& v);
    void _contra(const BusyVoucher& v);
    void _receiptOrPayment(const BusyVoucher& v);
    void _fillIndexFromOpenings();

    BusyRowWriter& writer_;
    BusyConversionState& state_;
    BusyImportResult& result_;
    BusyConversionThreads threads_;
    std::unique_ptr<RowQueue> queue_;       // while the rows are made alongside
    std::unique_ptr<BusyRowBatch> inTurn_;  // while they are made and written in turn
    qint64 rowsMade_ = 0;
    std::unordered_multimap<size_t, int> shapeIds_;
    std::vector<std::pair<QString, QStringList>> shapes_;  // table, columns
    // The shapes of rows by where their table's and columns' names lie, each with those names.
    struct SeenShape {
        QString table;
        QStringList columns;
        int shape = 0;
    };
    std::unordered_multimap<size_t, SeenShape> seenShapes_;
    mutable BusyTextMemo<QString> codes_;  // export account name -> account code
    BusyTextMemo<QString> unitCodes_;
    BusyTextMemo<double> rates_;
    QHash<QString, Link> billIndex_;
    QSet<QString> journalNumbers_;
    int journalCounter_ = 1;
};

}  // namespace orvanta
