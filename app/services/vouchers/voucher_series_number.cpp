#include "voucher_series_number.h"

#include "services/db/kept_statements.h"
#include "services/db/sqlite_database.h"

namespace orvanta {

std::optional<qint64> VoucherSeriesNumber::highestInBooks(SqliteDatabase& db, Books books,
                                                          const QString& companyId,
                                                          const QString& prefix) {
    // ?1 the company, ?2 the prefix; the number part is compared as digits only, so that
    // "OV/Sales/12A" or a longer prefix of another series never counts, and at most eighteen of
    // them, so that one past it still fits. Such a number lies between the prefix followed by
    // "0" and the prefix followed by ":" (the character after "9"): that range of the number
    // index is read, not every number of the type.
    QString sql;
    switch (books) {
        case Books::sales:
        case Books::creditNotes:
        case Books::debitNotes:
            sql = QStringLiteral(
                "SELECT MAX(CAST(substr(invoice_no, length(?2) + 1) AS INTEGER)) FROM "
                "invoice_master WHERE company_id = ?1 AND voucher_type = ?3 AND invoice_no >= "
                "?2 || '0' AND invoice_no < ?2 || ':' AND substr(invoice_no, 1, length(?2)) = ?2 "
                "AND length(invoice_no) - length(?2) "
                "BETWEEN 1 AND 18 AND substr(invoice_no, length(?2) + 1) NOT GLOB '*[^0-9]*'");
            break;
        case Books::journals:
        case Books::contras:
            sql = QStringLiteral(
                      "SELECT MAX(CAST(substr(voucher_no, length(?2) + 1) AS INTEGER)) FROM ") +
                  (books == Books::journals ? QStringLiteral("journal_master")
                                            : QStringLiteral("contra_voucher_master")) +
                  QStringLiteral(
                      " WHERE company_id = ?1 AND voucher_no >= ?2 || '0' AND voucher_no < ?2 || "
                      "':' AND substr(voucher_no, 1, length(?2)) = ?2 AND "
                      "length(voucher_no) - length(?2) BETWEEN 1 AND 18 AND "
                      "substr(voucher_no, length(?2) + 1) NOT GLOB '*[^0-9]*'");
            break;
    }
    const QString type = books == Books::creditNotes  ? QStringLiteral("CREDIT_NOTE")
                         : books == Books::debitNotes ? QStringLiteral("DEBIT_NOTE")
                                                      : QStringLiteral("SALE");
    const std::optional<QVariant> highest =
        books == Books::journals || books == Books::contras
            ? KeptStatements::scalar(db, sql, {companyId, prefix})
            : KeptStatements::scalar(db, sql, {companyId, prefix, type});
    if (!highest || !highest->isValid() || highest->isNull()) return std::nullopt;
    return highest->toLongLong();
}

}  // namespace orvanta
