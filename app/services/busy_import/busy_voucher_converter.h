#pragma once
// The export's vouchers turned into rows of the voucher tables, inside the import's transaction:
// bills with their lines and extra charges, journals, contras, receipts and payments with their
// extra lines and bill-wise settlements. A voucher that does not fit its kind's shape is stored
// as a journal of all its entries, so that every balance stays right.
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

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

// Inserts with one prepared statement per table and column list; values always bound. The
// database's failure hook is asked before every row.
class BusyRowWriter {
  public:
    explicit BusyRowWriter(SqliteDatabase& db);
    ~BusyRowWriter();
    BusyRowWriter(const BusyRowWriter&) = delete;
    BusyRowWriter& operator=(const BusyRowWriter&) = delete;
    // Returns the new row's id. RAISES DataError.
    qint64 insert(const QString& table, const std::vector<std::pair<QString, QVariant>>& row);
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

class BusyVoucherConverter {
  public:
    BusyVoucherConverter(BusyRowWriter& writer, BusyConversionState& state);
    // Every voucher, receipts and payments after the rest, each kind by date. RAISES
    // BusyImportRefusal for a voucher naming an account that is not imported or a voucher that
    // is not cancelled whose date is no real date; DataError for the database.
    void convertAll(const std::vector<BusyVoucher>& vouchers);

  private:
    struct Link {
        QString column;
        qint64 id = 0;
    };

    QString _codeOf(const QString& name) const;
    QString _key(const QString& code, const QString& refNo) const;
    const Link* _link(const QString& code, const QString& refNo) const;
    QString _journalNumber(const QString& text);
    qint64 _storeAsJournal(const BusyVoucher& v, const QString& number,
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
    QHash<QString, Link> billIndex_;
    QSet<QString> journalNumbers_;
    int journalCounter_ = 1;
};

}  // namespace orvanta
