#pragma once
// The e-way bill number and date the portal issued, kept on a saved sale bill or debit note
// (invoice_master.eway_bill_no, eway_bill_date). A save is one immediate transaction: the bound
// update and its sync_log "UPDATE" row under a batch of its own.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

namespace orvanta {

class SqliteDatabase;

struct EwayBillEntry {
    qint64 invoiceId = 0;
    std::optional<QString> number;  // 12 decimal digits; none stored as NULL
    std::optional<QString> date;    // yyyy-mm-dd; none stored as NULL

    bool operator==(const EwayBillEntry& other) const = default;
};

class EwayBillNumberStore {
  public:
    // Exactly 12 decimal digits.
    static bool isBillNumber(const QString& text);
    // Why the entry cannot be stored, or empty: no bill id (0 or below), a number that is not
    // 12 digits, a date that is not yyyy-mm-dd.
    static QString refusal(const EwayBillEntry& entry);
    // Stores the entry on the company's bill. RAISES DataError with refusal()'s message or
    // "no bill with id <id>" before anything is written, and for a failure on the way, with
    // nothing of it kept.
    static void save(SqliteDatabase& db, const QString& companyId, const EwayBillEntry& entry);
    // The number and date the company's bill `invoiceId` holds (blank text read as none);
    // nothing when there is no such bill. RAISES DataError.
    static std::optional<EwayBillEntry> read(SqliteDatabase& db, const QString& companyId,
                                             qint64 invoiceId);
};

}  // namespace orvanta
