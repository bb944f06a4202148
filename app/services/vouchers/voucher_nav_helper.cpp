/*
 * Maps a voucher type to its table and date column, and builds the queries for cancelling and for
 * stepping between vouchers from that map. _source() is the base: tableOf(), cancelInfo() and
 * neighbourId() all go through it and return nothing for a type it does not know. Table and column
 * names are joined into the SQL as quoted identifiers, while ids, dates, company and type are
 * bound as values. The methods keep no state and only read.
 */
#include "voucher_nav_helper.h"

#include <QtCore/QVariantList>

#include "services/db/sqlite_database.h"

namespace orvanta {

std::optional<VoucherSource> VoucherNavHelper::_source(const QString& type) {
    if (type == QLatin1String("SALE") || type == QLatin1String("PURCHASE") ||
        type == QLatin1String("CREDIT_NOTE") || type == QLatin1String("DEBIT_NOTE"))
        return VoucherSource{QStringLiteral("invoice_master"), QStringLiteral("invoice_date"),
                             true};
    if (type == QLatin1String("PAYMENT") || type == QLatin1String("RECEIPT"))
        return VoucherSource{QStringLiteral("payment_voucher_master"),
                             QStringLiteral("voucher_date"), true};
    // No type filter for this table or the contra one: each serves a single type here.
    if (type == QLatin1String("JOURNAL"))
        return VoucherSource{QStringLiteral("journal_master"), QStringLiteral("voucher_date"),
                             false};
    if (type == QLatin1String("CONTRA"))
        return VoucherSource{QStringLiteral("contra_voucher_master"),
                             QStringLiteral("voucher_date"), false};
    return std::nullopt;
}

std::optional<QString> VoucherNavHelper::tableOf(const QString& voucherType) {
    if (auto source = _source(voucherType)) return source->table;
    return std::nullopt;
}

// Repeats the table names of _source(), so a table added there must be added here too.
bool VoucherNavHelper::isVoucherTable(const QString& table) {
    return table == QLatin1String("invoice_master") ||
           table == QLatin1String("payment_voucher_master") ||
           table == QLatin1String("journal_master") ||
           table == QLatin1String("contra_voucher_master");
}

std::optional<VoucherCancelInfo> VoucherNavHelper::cancelInfo(SqliteDatabase& db,
                                                              const QString& voucherType,
                                                              qint64 voucherId) {
    const auto source = _source(voucherType);
    if (!source) return std::nullopt;
    // The table name comes from the fixed map above, never from outside.
    const auto rows = db.query(QStringLiteral("SELECT * FROM ") + quoteIdentifier(source->table) +
                                   QStringLiteral(" WHERE id = ? LIMIT 1"),
                               {voucherId});
    if (rows.empty()) return std::nullopt;
    const QVariantMap& row = rows.front();
    if (row.value(QStringLiteral("is_cancelled")).toInt() == 1) return std::nullopt;
    VoucherCancelInfo info;
    info.date = row.value(source->dateColumn).toString();
    // A missing key gives an invalid QVariant, which reads as an empty string, so a row without
    // this column counts as having no e-way bill. A number of blanks alone counts as none too.
    info.hasEwayBill = !row.value(QStringLiteral("eway_bill_no")).toString().trimmed().isEmpty();
    return info;
}

std::optional<qint64> VoucherNavHelper::neighbourId(SqliteDatabase& db, const QString& companyId,
                                                    std::optional<qint64> currentId, bool forward,
                                                    const QString& voucherType) {
    const auto source = _source(voucherType);
    if (!source) return std::nullopt;
    const QString table = quoteIdentifier(source->table);
    const QString date = quoteIdentifier(source->dateColumn);

    QString sql = QStringLiteral("SELECT id FROM ") + table +
                  QStringLiteral(" WHERE company_id = ? AND is_cancelled = 0");
    // The values must be added in the order of the placeholders: company, type if the table has
    // one, then date, date and id.
    QVariantList params{companyId};
    if (source->hasVoucherType) {
        sql += QStringLiteral(" AND voucher_type = ?");
        params << voucherType;
    }
    if (currentId) {
        // Reads the date without asking whether the voucher is cancelled, so stepping away from a
        // cancelled voucher still works.
        const auto current = db.scalar(QStringLiteral("SELECT ") + date + QStringLiteral(" FROM ") +
                                           table + QStringLiteral(" WHERE id = ?"),
                                       {*currentId});
        if (!current) return std::nullopt;
        const QString op = forward ? QStringLiteral(">") : QStringLiteral("<");
        // Compares by date and then by id, so vouchers of one day are not skipped. Forward from id
        // 7 on 2024-05-02, id 9 of the same day comes before id 3 of 2024-05-03. The outer
        // brackets are needed because AND binds tighter than OR: without them the second branch
        // would escape the company, type and cancelled filters.
        sql += QStringLiteral(" AND (") + date + QLatin1Char(' ') + op + QStringLiteral(" ? OR (") +
               date + QStringLiteral(" = ? AND id ") + op + QStringLiteral(" ?))");
        params << *current << *current << *currentId;
    } else if (forward) {
        return std::nullopt;
    }
    // Date and id must run in the same direction as the comparison, so that LIMIT 1 takes the
    // nearest voucher and not the farthest. With no current voucher there is no bound, and
    // descending order yields the newest.
    const QString dir = forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    sql += QStringLiteral(" ORDER BY ") + date + dir + QStringLiteral(", id") + dir +
           QStringLiteral(" LIMIT 1");
    const auto id = db.scalar(sql, params);
    if (!id) return std::nullopt;
    return id->toLongLong();
}

}  // namespace orvanta
