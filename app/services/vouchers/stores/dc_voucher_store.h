#pragma once
// The store of journals and contra vouchers: it checks a JournalVoucher or a ContraVoucher,
// saves it in one transaction on the voucher save road (every row followed by its sync_log row,
// the commit on disk before the cloud sync is asked for) and reads a saved voucher back as the
// same value.
//
//   const qint64 id = DcVoucherStore::save(db, journal);
//   const std::optional<JournalVoucher> again = DcVoucherStore::readJournal(*db, company, id);
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include "services/vouchers/stores/dc_voucher.h"

namespace orvanta {

class DriveSyncService;
class SqliteDatabase;
class VoucherSave;

class DcVoucherStore {
  public:
    // Why the voucher cannot be stored, or empty. A journal: no company, a date that is not
    // yyyy-mm-dd, no number, no entry, an entry without its account (its TDS journal's too).
    // A contra: as a journal, and no debit or no credit account, the same account on both
    // sides, a total not above zero. Balance is journal_balance's check, made by save().
    static QString refusal(const JournalVoucher& journal);
    static QString refusal(const ContraVoucher& contra);

    // Saves the journal into `db` in one transaction: its header, its entries (journal_id
    // filled in), then the TDS journal numbered as LinkedTdsJournal says and its entries, every
    // row logged under one batch (the TDS journal's log rows carry its own company). Returns
    // the journal's id.
    // RAISES DataError with refusal()'s message or journal_balance's before anything is
    // written, as VoucherSave does (a locked date among them), and for any failure on the way,
    // with nothing of it kept.
    // The commit asks `drive` for the company's sync (none: the process-wide drive).
    static qint64 save(const std::shared_ptr<SqliteDatabase>& db, const JournalVoucher& journal,
                       DriveSyncService* drive = nullptr);
    // The contra's row, logged; a number taken raises as any failure. Returns its id.
    // RAISES as above.
    static qint64 save(const std::shared_ptr<SqliteDatabase>& db, const ContraVoucher& contra,
                       DriveSyncService* drive = nullptr);
    // The rows of `journal` written and logged inside `save`, unchecked and numbered as given;
    // the journal's id. RAISES DataError (for a TDS journal whose company_id is not text
    // among them).
    static qint64 write(VoucherSave& save, const JournalVoucher& journal);

    // The voucher `id` of the company as it was saved; nothing when there is none.
    // RAISES DataError.
    static std::optional<JournalVoucher> readJournal(SqliteDatabase& db, const QString& companyId,
                                                     qint64 id);
    static std::optional<ContraVoucher> readContra(SqliteDatabase& db, const QString& companyId,
                                                   qint64 id);

    // The stored rows of the voucher `id` of the company, ids kept, for a screen that reads
    // them leniently: the journal's header, its entries in their order each with the name_en
    // of its ledger (NULL for a ledger not found), the contra's row. RAISES DataError.
    static std::optional<QVariantMap> journalHeaderRow(SqliteDatabase& db, const QString& companyId,
                                                       qint64 id);
    static std::vector<QVariantMap> journalEntryRows(SqliteDatabase& db, const QString& companyId,
                                                     qint64 id);
    static std::optional<QVariantMap> contraRow(SqliteDatabase& db, const QString& companyId,
                                                qint64 id);
};

}  // namespace orvanta
