/*
 * Stores journals and contra vouchers and reads them back. A journal is a header with entries and
 * perhaps a linked TDS journal, which is a second header with its own entries pointing back to the
 * first; a contra is a single row. Saving a journal runs refusal, then the balance check, then
 * opens a VoucherSave, settles the TDS number, writes and commits. Reading strips the ids and
 * links that write put in, while the row functions return the stored columns as they are.
 */
#include "services/vouchers/stores/dc_voucher_store.h"

#include "services/db/sqlite_database.h"
#include "services/vouchers/journal_balance.h"
#include "services/vouchers/stores/stored_rows.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_save.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const QString kDcJournals = QStringLiteral("journal_master");
const QString kDcEntries = QStringLiteral("journal_entries");
const QString kDcJournalLink = QStringLiteral("journal_id");
// Links one journal_master row to another, the TDS journal to its journal, whereas journal_id
// links an entry to its header.
const QString kDcTdsLink = QStringLiteral("tds_against_journal_id");
const QString kDcId = QStringLiteral("id");

// Works on a copy, so links can be filled in without changing the voucher the caller passed as
// const.
RowMap dcWithValue(RowMap row, const QString& column, const QVariant& value) {
    row.insert(column, value);
    return row;
}

// What a journal's and a contra's header both need.
QString dcHeaderRefusal(const RowMap& h) {
    if (QString why = stored_rows::companyAndDateRefusal(h); !why.isEmpty()) return why;
    if (stored_rows::text(h, "voucher_no").trimmed().isEmpty())
        return QStringLiteral("a voucher needs its number");
    return QString();
}

// The empty case has to be caught here: with no lines both sides total 0, and
// journal_balance::require would accept it.
QString dcEntriesRefusal(const std::vector<RowMap>& entries) {
    if (entries.empty()) return QStringLiteral("a journal needs its entries");
    for (const RowMap& entry : entries)
        if (stored_rows::text(entry, "account_code").trimmed().isEmpty())
            return QStringLiteral("a journal entry needs its account");
    return QString();
}

// Sorting by id restores the order of the entries, as write inserts them one after another in
// vector order.
std::vector<RowMap> dcEntriesOf(SqliteDatabase& db, qint64 journalId) {
    std::vector<RowMap> entries;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT * FROM journal_entries WHERE journal_id = ? ORDER BY id"),
                  {journalId}))
        entries.push_back(stored_rows::without(row, {kDcId, kDcJournalLink}));
    return entries;
}

}  // namespace

bool LinkedTdsJournal::operator==(const LinkedTdsJournal& other) const {
    return stored_rows::same(header, other.header) && stored_rows::same(entries, other.entries);
}

// The optionals compare by value: two journals without a TDS part match there, one with and one
// without differ, and two with it go on to LinkedTdsJournal's own comparison.
bool JournalVoucher::operator==(const JournalVoucher& other) const {
    return stored_rows::same(header, other.header) && stored_rows::same(entries, other.entries) &&
           tds == other.tds;
}

bool ContraVoucher::operator==(const ContraVoucher& other) const {
    return stored_rows::same(row, other.row);
}

QString DcVoucherStore::refusal(const JournalVoucher& journal) {
    if (QString why = dcHeaderRefusal(journal.header); !why.isEmpty()) return why;
    if (QString why = dcEntriesRefusal(journal.entries); !why.isEmpty()) return why;
    // Covers the linked journal's entries; its company_id is tested later, in write.
    if (journal.tds) return dcEntriesRefusal(journal.tds->entries);
    return QString();
}

QString DcVoucherStore::refusal(const ContraVoucher& contra) {
    const RowMap& r = contra.row;
    if (QString why = dcHeaderRefusal(r); !why.isEmpty()) return why;
    // Trimmed before the comparison below, so "CASH" and "CASH " count as one account and are
    // refused as the two sides of a contra.
    const QString debit = stored_rows::text(r, "dr_account_code").trimmed();
    const QString credit = stored_rows::text(r, "cr_account_code").trimmed();
    if (debit.isEmpty()) return QStringLiteral("a contra needs its debit account");
    if (credit.isEmpty()) return QStringLiteral("a contra needs its credit account");
    if (debit == credit) return QStringLiteral("a contra's two sides are two accounts");
    // A missing or unreadable total becomes 0 and is refused. One amount serves both sides of a
    // contra, so there is no balance to check.
    if (money::toPaise(r.value(QStringLiteral("total_amount")).toDouble()) <= 0)
        return QStringLiteral("a voucher's total is above zero");
    return QString();
}

// Ids dictate the order: the journal's header gives the id for its entries and for the TDS
// header's back link, and the TDS header gives the id for its own entries. The caller must have
// checked, balanced and numbered the voucher, and must commit afterwards.
qint64 DcVoucherStore::write(VoucherSave& save, const JournalVoucher& journal) {
    const qint64 id = save.insertLogged(kDcJournals, journal.header);
    for (const RowMap& row : journal.entries)
        save.insertLogged(kDcEntries, dcWithValue(row, kDcJournalLink, id));
    if (journal.tds) {
        // By this point the main journal's rows are already inserted. The throw is still harmless
        // to the books because save has not reached its commit.
        const QVariant company = journal.tds->header.value(QStringLiteral("company_id"));
        // The linked journal's log rows carry its own company, which must be text like any
        // header's.
        if (company.typeId() != QMetaType::QString)
            throw DataError(QStringLiteral("company_id must be text"));
        const QString linkedCompany = company.toString();
        // The company is passed explicitly for the linked header and again for each linked entry;
        // the main journal's rows above leave that argument out.
        const qint64 linkedId = save.insertLogged(
            kDcJournals, dcWithValue(journal.tds->header, kDcTdsLink, id), linkedCompany);
        for (const RowMap& row : journal.tds->entries)
            save.insertLogged(kDcEntries, dcWithValue(row, kDcJournalLink, linkedId),
                              linkedCompany);
    }
    return id;
}

qint64 DcVoucherStore::save(const std::shared_ptr<SqliteDatabase>& db,
                            const JournalVoucher& journal, DriveSyncService* drive) {
    if (const QString why = refusal(journal); !why.isEmpty()) throw DataError(why);
    // Each journal must balance by itself. Checked together, a journal 100 rupees over on debit
    // would be hidden by a TDS journal 100 over on credit.
    journal_balance::require(journal.entries);
    if (journal.tds) journal_balance::require(journal.tds->entries);
    const RowMap& h = journal.header;
    VoucherSave save(db, h.value(QStringLiteral("company_id")),
                     h.value(QStringLiteral("voucher_date")), QStringLiteral("JOURNAL"));
    // Set before either path below commits, because the commit makes the sync request.
    if (drive) save.syncThrough(*drive);
    if (!journal.tds) {
        const qint64 id = write(save, journal);
        save.commit();
        return id;
    }
    // Numbered inside the transaction: no other window's journal can take the number between.
    JournalVoucher numbered = journal;
    // A reference into the copy, so the number given here is what write stores while the caller's
    // value keeps the one it asked for. If "T-7" is taken, the row is saved as "T-7-2", and the
    // caller learns this by reading the journal back.
    RowMap& tdsHeader = numbered.tds->header;
    tdsHeader.insert(
        QStringLiteral("voucher_no"),
        VoucherDbHelper::uniqueJournalVoucherNo(*db, stored_rows::text(tdsHeader, "voucher_no")));
    const qint64 id = write(save, numbered);
    save.commit();
    return id;
}

qint64 DcVoucherStore::save(const std::shared_ptr<SqliteDatabase>& db, const ContraVoucher& contra,
                            DriveSyncService* drive) {
    if (const QString why = refusal(contra); !why.isEmpty()) throw DataError(why);
    VoucherSave save(db, contra.row.value(QStringLiteral("company_id")),
                     contra.row.value(QStringLiteral("voucher_date")), QStringLiteral("CONTRA"));
    if (drive) save.syncThrough(*drive);
    const qint64 id = save.insertLogged(QStringLiteral("contra_voucher_master"), contra.row);
    save.commit();
    return id;
}

std::optional<QVariantMap> DcVoucherStore::journalHeaderRow(SqliteDatabase& db,
                                                            const QString& companyId, qint64 id) {
    const std::vector<QVariantMap> rows = db.query(
        QStringLiteral("SELECT * FROM journal_master WHERE id = ? AND company_id = ? LIMIT 1"),
        {id, companyId});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// The company's placeholder stands in the join, ahead of the one for the journal id, hence the
// order of the arguments. It selects the ledger and does not filter the entries. Moved to the
// WHERE clause, that condition would drop entries whose ledger is not found, which the LEFT JOIN
// keeps.
std::vector<QVariantMap> DcVoucherStore::journalEntryRows(SqliteDatabase& db,
                                                          const QString& companyId, qint64 id) {
    return db.query(
        QStringLiteral("SELECT e.account_code, e.entry_type, e.amount, e.narration, l.name_en "
                       "FROM journal_entries e LEFT JOIN ledgers l ON l.account_code = "
                       "e.account_code AND l.company_id = ? WHERE e.journal_id = ? ORDER BY "
                       "e.id ASC"),
        {companyId, id});
}

std::optional<QVariantMap> DcVoucherStore::contraRow(SqliteDatabase& db, const QString& companyId,
                                                     qint64 id) {
    const std::vector<QVariantMap> rows = db.query(
        QStringLiteral("SELECT * FROM contra_voucher_master WHERE id = ? AND company_id = ? "
                       "LIMIT 1"),
        {id, companyId});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::optional<JournalVoucher> DcVoucherStore::readJournal(SqliteDatabase& db,
                                                          const QString& companyId, qint64 id) {
    const std::optional<QVariantMap> header = journalHeaderRow(db, companyId, id);
    if (!header) return std::nullopt;
    JournalVoucher journal;
    journal.header = stored_rows::without(*header, {kDcId});
    journal.entries = dcEntriesOf(db, id);
    // Looked up by the back link alone, without the company, since a linked journal is saved under
    // its own company_id. The id is already known to belong to the company asked for, because the
    // header was found above.
    const std::vector<QVariantMap> linked = db.query(
        QStringLiteral("SELECT * FROM journal_master WHERE tds_against_journal_id = ? ORDER BY "
                       "id LIMIT 1"),
        {id});
    if (!linked.empty()) {
        const qint64 linkedId = linked.front().value(kDcId).toLongLong();
        // The back link was added by write, so it comes off with the id. The main header loses its
        // id alone and keeps whatever its own tds_against_journal_id column holds.
        journal.tds = LinkedTdsJournal{stored_rows::without(linked.front(), {kDcId, kDcTdsLink}),
                                       dcEntriesOf(db, linkedId)};
    }
    return journal;
}

std::optional<ContraVoucher> DcVoucherStore::readContra(SqliteDatabase& db,
                                                        const QString& companyId, qint64 id) {
    const std::optional<QVariantMap> row = contraRow(db, companyId, id);
    if (!row) return std::nullopt;
    return ContraVoucher{stored_rows::without(*row, {kDcId})};
}

}  // namespace orvanta
