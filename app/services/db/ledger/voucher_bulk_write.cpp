/*
 * Lifts the triggers and non-unique indexes that would be paid for at every voucher row, and
 * restores them once the rows are written. The constructor stores the name and CREATE text of each
 * object before dropping it, and finish() runs those texts again and then marks the days that the
 * lifted triggers did not see. The lists of stored objects link the two halves: an empty list
 * means that nothing was lifted, so that part of finish() is skipped. Order matters: construct
 * inside a transaction, write the rows, call movedTo() if they changed company, then finish().
 */
#include "services/db/ledger/voucher_bulk_write.h"

#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/db/ledger/ledger_month_cache.h"

namespace orvanta {

namespace {

constexpr const char* kBulkVoucherTables[] = {
    "invoice_master",          "invoice_item_entries",        "invoice_extra_charges",
    "journal_master",          "journal_entries",             "contra_voucher_master",
    "payment_voucher_master",  "payment_voucher_extra_lines", "payment_clearance_entries",
    "bank_reconciliation_status"};

// The vouchers and their date columns: the day of every line is its voucher's.
constexpr std::pair<const char*, const char*> kBulkDatedTables[] = {
    {"invoice_master", "invoice_date"},
    {"payment_voucher_master", "voucher_date"},
    {"contra_voucher_master", "voucher_date"},
    {"journal_master", "voucher_date"}};

// The page cache while the indexes are made again, in KiB.
constexpr qint64 kIndexSortKiB = 16 * 1024;

}  // namespace

// If a statement throws here, the destructor does not run, so only the caller's rollback brings
// back what was already dropped.
VoucherBulkWrite::VoucherBulkWrite(SqliteDatabase& db, const QString& companyId)
    : db_(db), companyId_(companyId) {
    // GLOB takes the underscores literally, where LIKE would match any character there.
    if (LedgerMonthCache::intact(db_)) {
        SqlStatement st(db_, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                            "'trigger' AND name GLOB 'ledger_month_*'"));
        while (st.step()) triggers_.emplace_back(st.text(0), st.text(1));
    }
    // finish() inserts into this table only when returnTriggers_ holds something, so without the
    // table that insert is never reached.
    if (db_.tableExists(QStringLiteral("gstr9_kept_marks"))) {
        SqlStatement st(db_, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                            "'trigger' AND name GLOB 'gstr9_kept_invoice_*'"));
        while (st.step()) returnTriggers_.emplace_back(st.text(0), st.text(1));
    }
    // The test is for a row of any company, not just this one: a single row keeps the table's
    // indexes in place.
    for (const char* table : kBulkVoucherTables) {
        const QString name = QString::fromLatin1(table);
        if (!db_.tableExists(name) ||
            db_.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM ") + quoteIdentifier(name) +
                       u')')
                .value_or(0)
                .toBool())
            continue;
        // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have a null sql and cannot be
        // dropped, so they are passed over.
        SqlStatement st(db_, QStringLiteral("SELECT m.name, m.sql FROM sqlite_master m JOIN "
                                            "pragma_index_list(?) l ON l.name = m.name WHERE "
                                            "m.type = 'index' AND m.sql IS NOT NULL AND "
                                            "l.\"unique\" = 0 ORDER BY m.rowid"));
        st.bind(1, name);
        while (st.step()) indexes_.emplace_back(st.text(0), st.text(1));
    }
    // The drops wait until the schema queries above are closed, as SQLite refuses to drop an index
    // while a read is still open on the connection.
    for (const auto& [name, sql] : triggers_)
        db_.execute(QStringLiteral("DROP TRIGGER ") + quoteIdentifier(name));
    for (const auto& [name, sql] : returnTriggers_)
        db_.execute(QStringLiteral("DROP TRIGGER ") + quoteIdentifier(name));
    for (const auto& [name, sql] : indexes_)
        db_.execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(name));
}

VoucherBulkWrite::~VoucherBulkWrite() {
    if (finished_) return;
    try {
        finish();
    } catch (const DataError&) {
        // The caller's transaction failed on the way and rolls back: the dropped objects
        // come back with it.
    }
}

void VoucherBulkWrite::finish() {
    // Set before the work, so that a finish() that throws is not run a second time by the
    // destructor.
    finished_ = true;
    {
        // An index is sorted in as much memory as the page cache may take: made again under a
        // small cache, a million vouchers' indexes sort in 16 MB beside the cache, not in 64.
        const qint64 cache = db_.scalar(QStringLiteral("PRAGMA cache_size")).value_or(0).toLongLong();
        // A negative cache_size is in KiB, a positive one in pages. So -65536 is lowered to
        // -16384, while -2000 or a page count stays as it is.
        const bool lowered = !indexes_.empty() && cache < -kIndexSortKiB;
        struct CacheBack {
            SqliteDatabase& db;
            qint64 size;
            bool due;
            // Runs also when a CREATE INDEX throws; an exception leaving a destructor would end
            // the program, hence the catch.
            ~CacheBack() {
                if (!due) return;
                try {
                    db.executeScript(QStringLiteral("PRAGMA cache_size = %1").arg(size));
                } catch (const DataError&) {
                    // The connection fails as a whole then: the next statement says so.
                }
            }
        } back{db_, cache, lowered};
        if (lowered) db_.executeScript(QStringLiteral("PRAGMA cache_size = %1").arg(-kIndexSortKiB));
        for (const auto& [name, sql] : indexes_) db_.execute(sql);
    }
    indexes_.clear();
    if (!returnTriggers_.empty()) {
        for (const auto& [name, sql] : returnTriggers_) db_.execute(sql);
        returnTriggers_.clear();
        db_.execute(QStringLiteral("INSERT OR IGNORE INTO gstr9_kept_marks (company_id, day) "
                                   "SELECT DISTINCT company_id, invoice_date FROM invoice_master "
                                   "WHERE company_id = ? AND voucher_type IN ('SALE', "
                                   "'CREDIT_NOTE', 'PURCHASE', 'DEBIT_NOTE')"),
                    {companyId_});
    }
    // Without lifted triggers no month marks are owed.
    if (triggers_.empty()) return;
    for (const auto& [name, sql] : triggers_) db_.execute(sql);
    triggers_.clear();
    for (const auto& [table, date] : kBulkDatedTables) {
        const QString column = QString::fromLatin1(date);
        // A date stored as '2024-04-05 10:30:00' marks '2024-04-05'; typeof leaves out null and
        // numeric dates. Names are joined in because SQL cannot bind them, and they come only from
        // the constant table above.
        db_.execute(QStringLiteral("INSERT OR IGNORE INTO ledger_month_marks (company_id, "
                                   "day) SELECT DISTINCT company_id, substr(") +
                        column + QStringLiteral(", 1, 10) FROM ") + QString::fromLatin1(table) +
                        QStringLiteral(" WHERE company_id = ? AND typeof(") + column +
                        QStringLiteral(") = 'text'"),
                    {companyId_});
    }
}

bool VoucherBulkWrite::companyHasVouchers(SqliteDatabase& db, const QString& companyId) {
    // One bound value serves all four ?1, and each EXISTS stops at its first row.
    const auto found = db.scalar(
        QStringLiteral("SELECT EXISTS(SELECT 1 FROM invoice_master WHERE company_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM payment_voucher_master WHERE company_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM journal_master WHERE company_id = ?1) "
                       "OR EXISTS(SELECT 1 FROM contra_voucher_master WHERE company_id = ?1)"),
        {companyId});
    return found.value_or(0).toBool();
}

}  // namespace orvanta
