#include "voucher_series_number.h"

#include <QtCore/QByteArray>

#include "services/db/sqlite_database.h"

namespace orvanta {

std::optional<qint64> VoucherSeriesNumber::highestInBooks(SqliteDatabase& db, Books books,
                                                          const QString& companyId,
                                                          const QString& prefix) {
    // A number of the series is the prefix followed by one to eighteen digits, so that
    // "OV/Sales/12A" or a longer prefix of another series never counts and one past the highest
    // still fits. Every such number lies between the prefix followed by "0" and the prefix
    // followed by ":" (the character after "9"), byte for byte as the index orders text: only
    // that range of the number index is read (?1 the company, ?2 and ?3 the range, ?4 the
    // type), and each number's digits are tested here, without a function call per row.
    const bool bills = books != Books::journals && books != Books::contras;
    const QString sql =
        bills ? QStringLiteral(
                    "SELECT invoice_no FROM invoice_master WHERE company_id = ?1 AND "
                    "voucher_type = ?4 AND invoice_no >= ?2 AND invoice_no < ?3")
              : QStringLiteral("SELECT voucher_no FROM ") +
                    (books == Books::journals ? QStringLiteral("journal_master")
                                              : QStringLiteral("contra_voucher_master")) +
                    QStringLiteral(
                        " WHERE company_id = ?1 AND voucher_no >= ?2 AND voucher_no "
                        "< ?3");
    const QByteArray head = prefix.toUtf8();
    SqlStatement st(db, sql, SqlStatement::KeepPrepared{});
    st.bind(1, companyId);
    st.bindText(2, QByteArray(head).append('0'));
    st.bindText(3, QByteArray(head).append(':'));
    if (bills)
        st.bind(4, books == Books::creditNotes  ? QStringLiteral("CREDIT_NOTE")
                   : books == Books::debitNotes ? QStringLiteral("DEBIT_NOTE")
                                                : QStringLiteral("SALE"));
    constexpr qsizetype kMostDigits = 18;
    std::optional<qint64> highest;
    while (st.step()) {
        if (st.isNull(0)) continue;
        const QByteArrayView number = st.utf8(0);
        if (!number.startsWith(head)) continue;
        const QByteArrayView digits = number.sliced(head.size());
        if (digits.isEmpty() || digits.size() > kMostDigits) continue;
        qint64 value = 0;
        bool allDigits = true;
        for (const char c : digits) {
            if (c < '0' || c > '9') {
                allDigits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (allDigits && (!highest || value > *highest)) highest = value;
    }
    return highest;
}

}  // namespace orvanta
