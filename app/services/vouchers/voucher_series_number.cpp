#include "voucher_series_number.h"

#include <QtCore/QByteArray>

#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

constexpr qsizetype kMostDigits = 18;

// The value of `number` when it is `head` followed by one to eighteen digits.
std::optional<qint64> seriesValue(QByteArrayView number, const QByteArray& head) {
    if (!number.startsWith(head)) return std::nullopt;
    const QByteArrayView digits = number.sliced(head.size());
    if (digits.isEmpty() || digits.size() > kMostDigits) return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The bills' numbers, read through the number index by length (in characters, as SQLite's
// length() counts them) from the longest a number of the series can have down. Within one
// length the digits order as their values, so the first number of the series in a length is
// that length's highest; one without a leading zero is above every shorter one, and the read
// ends there. Each step is a seek: the next length any number of the kind has, then the top of
// the series in it.
std::optional<qint64> highestBill(SqliteDatabase& db, const QString& companyId,
                                  const QString& voucherType, const QString& prefix,
                                  const QByteArray& head) {
    SqlStatement lengths(db,
                         QStringLiteral("SELECT length(invoice_no) FROM invoice_master WHERE "
                                        "company_id = ?1 AND voucher_type = ?2 AND "
                                        "length(invoice_no) <= ?3 ORDER BY length(invoice_no) "
                                        "DESC LIMIT 1"),
                         SqlStatement::KeepPrepared{});
    SqlStatement numbers(
        db,
        QStringLiteral("SELECT invoice_no FROM invoice_master WHERE company_id = ?1 AND "
                       "voucher_type = ?2 AND length(invoice_no) = ?3 AND invoice_no >= ?4 AND "
                       "invoice_no < ?5 ORDER BY invoice_no DESC"),
        SqlStatement::KeepPrepared{});
    const QByteArray low = QByteArray(head).append('0');
    const QByteArray high = QByteArray(head).append(':');
    const qint64 shortest = prefix.toUcs4().size() + 1;
    std::optional<qint64> highest;
    for (qint64 longest = shortest - 1 + kMostDigits; longest >= shortest;) {
        lengths.reset();
        lengths.bind(1, companyId);
        lengths.bind(2, voucherType);
        lengths.bind(3, longest);
        if (!lengths.step() || lengths.isNull(0)) break;
        const qint64 length = lengths.int64(0);
        if (length < shortest) break;
        numbers.reset();
        numbers.bind(1, companyId);
        numbers.bind(2, voucherType);
        numbers.bind(3, length);
        numbers.bindText(4, low);
        numbers.bindText(5, high);
        while (numbers.step()) {
            if (numbers.isNull(0)) continue;
            const QByteArrayView number = numbers.utf8(0);
            const std::optional<qint64> value = seriesValue(number, head);
            if (!value) continue;
            if (!highest || *value > *highest) highest = value;
            if (number.at(head.size()) != '0') return highest;
            break;
        }
        longest = length - 1;
    }
    return highest;
}

}  // namespace

std::optional<qint64> VoucherSeriesNumber::highestInBooks(SqliteDatabase& db, Books books,
                                                          const QString& companyId,
                                                          const QString& prefix) {
    // A number of the series is the prefix followed by one to eighteen digits, so that
    // "OV/Sales/12A" or a longer prefix of another series never counts and one past the highest
    // still fits. Every such number lies between the prefix followed by "0" and the prefix
    // followed by ":" (the character after "9"), byte for byte as the index orders text: only
    // that range of the number index is read (?1 the company, ?2 and ?3 the range), and each
    // number's digits are tested here, without a function call per row.
    const QByteArray head = prefix.toUtf8();
    if (books != Books::journals && books != Books::contras)
        return highestBill(db, companyId,
                           books == Books::creditNotes  ? QStringLiteral("CREDIT_NOTE")
                           : books == Books::debitNotes ? QStringLiteral("DEBIT_NOTE")
                                                        : QStringLiteral("SALE"),
                           prefix, head);
    const QString sql = QStringLiteral("SELECT voucher_no FROM ") +
                        (books == Books::journals ? QStringLiteral("journal_master")
                                                  : QStringLiteral("contra_voucher_master")) +
                        QStringLiteral(" WHERE company_id = ?1 AND voucher_no >= ?2 AND "
                                       "voucher_no < ?3");
    SqlStatement st(db, sql, SqlStatement::KeepPrepared{});
    st.bind(1, companyId);
    st.bindText(2, QByteArray(head).append('0'));
    st.bindText(3, QByteArray(head).append(':'));
    std::optional<qint64> highest;
    while (st.step()) {
        if (st.isNull(0)) continue;
        const std::optional<qint64> value = seriesValue(st.utf8(0), head);
        if (value && (!highest || *value > *highest)) highest = value;
    }
    return highest;
}

}  // namespace orvanta
