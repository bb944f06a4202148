/*
 * Writes an e-way bill number and date onto a bill's row and reads them back. save runs refusal
 * first, then does the update and its log entry in one transaction, so neither is kept without the
 * other. An absent value travels as an empty optional and is stored as NULL; read turns NULL and
 * blank text back into an empty optional.
 */
#include "services/vouchers/eway_bill_number_store.h"

#include <QtCore/QDate>
#include <QtCore/QVariant>

#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

QVariant ewayStored(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

// Trimming only decides whether the text is blank; other text comes back exactly as stored, spaces
// included.
std::optional<QString> ewayRead(const QVariant& value) {
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

}  // namespace

bool EwayBillNumberStore::isBillNumber(const QString& text) {
    if (text.size() != 12) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString EwayBillNumberStore::refusal(const EwayBillEntry& entry) {
    if (entry.invoiceId <= 0) return QStringLiteral("an e-way bill number needs its bill");
    if (entry.number && !isBillNumber(*entry.number))
        return QStringLiteral("an e-way bill number is 12 digits");
    // The length is tested as well because Qt's ISO parse can accept a date with more text after
    // it. The parse in turn refuses days that do not exist, such as 2025-02-30.
    if (entry.date && (entry.date->size() != 10 ||
                       !QDate::fromString(*entry.date, Qt::ISODate).isValid()))
        return QStringLiteral("an e-way bill date is yyyy-mm-dd");
    return QString();
}

void EwayBillNumberStore::save(SqliteDatabase& db, const QString& companyId,
                               const EwayBillEntry& entry) {
    if (const QString why = refusal(entry); !why.isEmpty()) throw DataError(why);
    SqlTransaction txn(db, TransactionMode::Immediate);
    // Both columns are written each time, so an entry without a date clears a stored one. No row
    // changed means the id is unknown or belongs to another company, and the throw leaves before
    // the commit.
    if (db.execute(QStringLiteral("UPDATE invoice_master SET eway_bill_no = ?, eway_bill_date = ? "
                                  "WHERE id = ? AND company_id = ?"),
                   {ewayStored(entry.number), ewayStored(entry.date), entry.invoiceId,
                    companyId}) == 0)
        throw DataError(QStringLiteral("no bill with id ") + QString::number(entry.invoiceId));
    // Logged like every write, so the cloud copy and a restore keep the number.
    SyncLogHelper::logEntry(txn, SyncLogHelper::newBatchId(), companyId, QStringLiteral("UPDATE"),
                            QStringLiteral("invoice_master"), entry.invoiceId);
    txn.commit();
}

std::optional<EwayBillEntry> EwayBillNumberStore::read(SqliteDatabase& db,
                                                       const QString& companyId,
                                                       qint64 invoiceId) {
    const std::vector<QVariantMap> rows = db.query(
        QStringLiteral("SELECT eway_bill_no, eway_bill_date FROM invoice_master WHERE id = ? AND "
                       "company_id = ? LIMIT 1"),
        {invoiceId, companyId});
    if (rows.empty()) return std::nullopt;
    return EwayBillEntry{invoiceId, ewayRead(rows.front().value(QStringLiteral("eway_bill_no"))),
                         ewayRead(rows.front().value(QStringLiteral("eway_bill_date")))};
}

}  // namespace orvanta
