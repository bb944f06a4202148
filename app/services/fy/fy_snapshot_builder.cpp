/*
 * Reads one company's vouchers dated in a financial year and reduces each to a short entry with a
 * fingerprint of its stored rows, with or without the year's movement per ledger. A Capture object
 * serves one call: it fixes the date range, loads the ledger codes and names, then takes each
 * voucher table in turn. Child rows are read first and grouped by header id, and each header then
 * picks up its own group, is hashed together with it and becomes one entry.
 */
#include "fy_snapshot_builder.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <cmath>
#include <vector>

#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/fy/fy_fingerprint.h"
#include "services/reports/profit_loss_helper.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// A stored row: its columns in table order with the values the database returned.
struct StoredRow {
    // columns[i] names values[i]; readRows fills both from the same column list.
    QStringList columns;
    std::vector<QVariant> values;

    // An unknown column gives an invalid QVariant instead of an error; text() turns that into an
    // empty string and amountOf() into 0.
    QVariant value(const QString& column) const {
        const auto i = columns.indexOf(column);
        return i < 0 ? QVariant() : values[static_cast<size_t>(i)];
    }
    QString text(const QString& column) const {
        const QVariant v = value(column);
        return v.isValid() ? v.toString() : QString();
    }
    // The row as a JSON object without the columns in `skip`.
    Json toJson(const QStringList& skip) const {
        Json object = Json::object();
        for (size_t i = 0; i < values.size(); ++i) {
            const QString& column = columns[static_cast<qsizetype>(i)];
            // A skipped column never reaches the fingerprint, so a change in it alone goes
            // unnoticed there.
            if (skip.contains(column)) continue;
            object[column.toStdString()] = jsonOf(values[i]);
        }
        return object;
    }
    // Chooses the JSON form by the type of the value. A type without a case here, an invalid value
    // included, becomes null.
    static Json jsonOf(const QVariant& v) {
        switch (v.typeId()) {
            case QMetaType::LongLong: return Json(v.toLongLong());
            case QMetaType::Double: return Json(v.toDouble());
            case QMetaType::QString: return Json(v.toString().toStdString());
            case QMetaType::QByteArray: return Json(v.toByteArray().toStdString());
            default: return Json(nullptr);
        }
    }
};

// Selects every column of `table`, named and in table order, with the rest of the statement.
std::vector<StoredRow> readRows(SqliteDatabase& db, const QString& table, const QString& rest,
                                const QVariantList& args) {
    // The column list comes from the database and is not fixed here, so a column added to a
    // voucher table also enters the rows' JSON and changes the fingerprints made from them.
    const QStringList columns = db.tableColumns(table);
    QStringList quoted;
    for (const QString& c : columns) quoted << QStringLiteral("t.") + quoteIdentifier(c);
    // The table name and `rest` are put into the statement as text, so callers build them from
    // fixed names in the code and pass values through `args`, in the order of the question marks.
    SqlStatement st(db, QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM ") + table + QStringLiteral(" t ") + rest);
    st.bindAll(args);
    std::vector<StoredRow> rows;
    while (st.step()) {
        StoredRow row{columns, {}};
        for (int i = 0; i < columns.size(); ++i) row.values.push_back(st.value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Leaves out the closing journals (numbers beginning "FYCLOSE-"); %1 is the table alias.
const QString kNotClosing = QStringLiteral(" AND substr(%1voucher_no, 1, 8) <> 'FYCLOSE-'");

class Capture {
public:
    // BETWEEN takes in both ends, so the first and last day of the year belong to the range: for
    // 2024, 1 April 2024 and 31 March 2025.
    Capture(SqliteDatabase& db, const QString& companyId, int startYear)
        : db_(db),
          companyId_(companyId),
          from_(FinancialYearHelper::startDateFor(startYear)),
          to_(FinancialYearHelper::endDateFor(startYear)) {}

    // The ledgers are read first because the labels of bills, payments and contras are looked up
    // in names_. A second call on the same object would append every code to ledgerCodes_ again.
    Json vouchers() {
        readLedgers();
        Json vouchers = Json::object();
        addBills(vouchers);
        addPayments(vouchers);
        addJournals(vouchers);
        addContras(vouchers);
        return vouchers;
    }

    Json run() {
        // This has to come before the loop below: it fills ledgerCodes_, and without it "b" would
        // stay empty.
        Json vouchers = this->vouchers();
        Json movements = Json::object();
        const QHash<QString, double> moved = yearMovements();
        for (const QString& code : ledgerCodes_) {
            // A ledger that is absent from the map counts as 0 and gets no member. The unrounded
            // sum is tested, and rounding applies only to the figure that is stored.
            const double sum = moved.value(code);
            if (!money::isSettled(sum)) movements[code.toStdString()] = money::round(sum);
        }
        return Json{{"v", vouchers}, {"b", movements}};
    }

private:
    QHash<QString, double> yearMovements() {
        return ProfitLossHelper::periodMovements(db_, companyId_, from_, to_);
    }

    void readLedgers() {
        SqlStatement st(db_, QStringLiteral("SELECT account_code, name_en FROM ledgers "
                                            "WHERE company_id = ?"));
        st.bind(1, companyId_);
        while (st.step()) {
            const QString code = st.text(0);
            ledgerCodes_ << code;
            // A null name falls back to the account code, so the label is not lost.
            names_.insert(code, st.isNull(1) ? code : st.text(1));
        }
    }

    // A code without a ledger row is shown as itself, while an empty code gives an empty label.
    QString nameOf(const QString& code) const {
        if (code.isEmpty()) return QString();
        return names_.value(code, code);
    }

    // Children of the year's headers of `headerTable`, grouped by header id, ascending id.
    QHash<qint64, Json> children(const QString& childTable, const QString& link,
                                 const QString& headerTable, const QString& dateColumn,
                                 const QString& headerFilter) {
        // The subselect repeats the company, date and filter conditions of headers(), so that
        // children are picked by the same rule as their headers. A header without children gets no
        // key in the result.
        QHash<qint64, Json> grouped;
        // Ascending id gives each list a fixed order. The fingerprint is taken over the list as
        // text, so the same lines in another order would hash differently.
        const auto rows = readRows(
            db_, childTable,
            QStringLiteral("WHERE t.") + link + QStringLiteral(" IN (SELECT h.id FROM ") +
                headerTable + QStringLiteral(" h WHERE h.company_id = ? AND h.") + dateColumn +
                QStringLiteral(" BETWEEN ? AND ?") + headerFilter + QStringLiteral(") ORDER BY t.id"),
            {companyId_, from_, to_});
        for (const StoredRow& row : rows) {
            Json& list = grouped[row.value(link).toLongLong()];
            // A header id met for the first time has just been given a null value by the lookup
            // above, and it becomes an array here.
            if (list.is_null()) list = Json::array();
            // The line's own id and its link to the header stay out, so a line deleted and written
            // again with the same content, say as id 41 instead of 40, leaves the fingerprint
            // unchanged.
            list.push_back(row.toJson({QStringLiteral("id"), link}));
        }
        return grouped;
    }

    // No row order is asked for. Each entry goes under its own key, so the order cannot affect a
    // fingerprint.
    std::vector<StoredRow> headers(const QString& table, const QString& dateColumn,
                                   const QString& filter) {
        return readRows(db_, table,
                        QStringLiteral("WHERE t.company_id = ? AND t.") + dateColumn +
                            QStringLiteral(" BETWEEN ? AND ?") + filter,
                        {companyId_, from_, to_});
    }

    static Json entry(const QString& type, const QString& number, const QString& date,
                      const QString& party, double amount, const QVariant& cancelled,
                      const Json& fingerprinted) {
        // Only "h" is derived from the hashed rows. For bills, payments and contras "p" comes from
        // the ledger names, so renaming a ledger alone changes "p" and leaves "h" as it was. "c"
        // is 1 for a stored 1 and 0 for anything else.
        return Json{{"t", type.toStdString()},
                    {"n", number.toStdString()},
                    {"d", date.toStdString()},
                    {"p", party.toStdString()},
                    {"a", amount},
                    {"c", cancelled.isValid() && cancelled.toLongLong() == 1 ? 1 : 0},
                    {"h", FyFingerprint::of(fingerprinted).toStdString()}};
    }

    // A header without children yields null, not an empty array, and that null is hashed.
    // Returning [] instead would change the fingerprint of every such voucher.
    static Json childrenOf(const QHash<qint64, Json>& grouped, qint64 id) {
        const auto it = grouped.constFind(id);
        return it == grouped.constEnd() ? Json(nullptr) : *it;
    }

    static double amountOf(const StoredRow& row, const QString& column) {
        const QVariant v = row.value(column);
        return v.isValid() ? v.toDouble() : 0.0;
    }

    void addBills(Json& out) {
        const QString table = QStringLiteral("invoice_master");
        const QString date = QStringLiteral("invoice_date");
        const auto items = children(QStringLiteral("invoice_item_entries"),
                                    QStringLiteral("invoice_id"), table, date, QString());
        const auto charges = children(QStringLiteral("invoice_extra_charges"),
                                      QStringLiteral("invoice_id"), table, date, QString());
        for (const StoredRow& row : headers(table, date, QString())) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // The payment state follows the receipts and payments; it is not part of the bill.
            const Json rows = Json::array(
                {row.toJson({QStringLiteral("id"), QStringLiteral("payment_status")}),
                 childrenOf(items, id), childrenOf(charges, id)});
            // The letter keeps ids of different tables apart: bill 7 is "I7" and payment 7 is
            // "P7".
            out["I" + std::to_string(id)] =
                entry(row.text(QStringLiteral("voucher_type")), row.text(QStringLiteral("invoice_no")),
                      row.text(date), nameOf(row.text(QStringLiteral("account_code"))),
                      amountOf(row, QStringLiteral("grand_total")),
                      row.value(QStringLiteral("is_cancelled")), rows);
        }
    }

    void addPayments(Json& out) {
        const QString table = QStringLiteral("payment_voucher_master");
        const QString date = QStringLiteral("voucher_date");
        const QString link = QStringLiteral("payment_voucher_id");
        const auto clearances =
            children(QStringLiteral("payment_clearance_entries"), link, table, date, QString());
        const auto extra =
            children(QStringLiteral("payment_voucher_extra_lines"), link, table, date, QString());
        for (const StoredRow& row : headers(table, date, QString())) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // The clearance rows are hashed with the header, so a changed clearance alters the
            // fingerprint even when the total stays the same.
            const Json rows = Json::array({row.toJson({QStringLiteral("id")}),
                                           childrenOf(clearances, id), childrenOf(extra, id)});
            out["P" + std::to_string(id)] =
                entry(row.text(QStringLiteral("voucher_type")), row.text(QStringLiteral("voucher_no")),
                      row.text(date), nameOf(row.text(QStringLiteral("account_code"))),
                      amountOf(row, QStringLiteral("total_amount")),
                      row.value(QStringLiteral("is_cancelled")), rows);
        }
    }

    void addJournals(Json& out) {
        const QString table = QStringLiteral("journal_master");
        const QString date = QStringLiteral("voucher_date");
        // The filter is needed under both aliases, h in the subselect and t in the header query,
        // so that closing journals and their lines are both left out.
        const auto lines = children(QStringLiteral("journal_entries"), QStringLiteral("journal_id"),
                                    table, date, kNotClosing.arg(QStringLiteral("h.")));
        for (const StoredRow& row : headers(table, date, kNotClosing.arg(QStringLiteral("t.")))) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            const Json own = childrenOf(lines, id);
            // The amount is the sum of the debit lines alone, since adding both sides would count
            // the journal twice: debits of 600 and 400 against a credit of 1000 give 1000. Without
            // lines it stays 0.
            double debits = 0.0;
            if (own.is_array()) {
                for (const Json& line : own) {
                    // The null default covers a missing member. The number test accepts integers
                    // and reals alike and keeps get<double>() from throwing on a null amount.
                    if (line.value("entry_type", Json()) == Json("DEBIT") &&
                        line.value("amount", Json()).is_number())
                        debits += line["amount"].get<double>();
                }
            }
            const Json rows = Json::array({row.toJson({QStringLiteral("id")}), own});
            // A journal has no single party, so its narration serves as the label.
            out["J" + std::to_string(id)] =
                entry(QStringLiteral("JOURNAL"), row.text(QStringLiteral("voucher_no")),
                      row.text(date), row.text(QStringLiteral("narration")), debits,
                      row.value(QStringLiteral("is_cancelled")), rows);
        }
    }

    void addContras(Json& out) {
        const QString date = QStringLiteral("voucher_date");
        for (const StoredRow& row : headers(QStringLiteral("contra_voucher_master"), date, QString())) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // The credited account comes first, so the label reads from source to destination:
            // cash credited and bank debited gives "Cash → Bank".
            const QString party = nameOf(row.text(QStringLiteral("cr_account_code"))) +
                                  QStringLiteral(" → ") +
                                  nameOf(row.text(QStringLiteral("dr_account_code")));
            // A contra is hashed as its bare header object, without the surrounding array that the
            // other kinds use.
            out["C" + std::to_string(id)] =
                entry(QStringLiteral("CONTRA"), row.text(QStringLiteral("voucher_no")), row.text(date),
                      party, amountOf(row, QStringLiteral("total_amount")),
                      row.value(QStringLiteral("is_cancelled")), row.toJson({QStringLiteral("id")}));
        }
    }

    // Held by reference: the database must outlive the object, which here lasts for one statement.
    SqliteDatabase& db_;
    QString companyId_;
    QString from_;
    QString to_;
    // Filled by readLedgers(), as is names_; both are empty until vouchers() has been called.
    QStringList ledgerCodes_;
    QHash<QString, QString> names_;
};

}  // namespace

Json FySnapshotBuilder::capture(SqliteDatabase& db, const QString& companyId, int startYear) {
    return Capture(db, companyId, startYear).run();
}

Json FySnapshotBuilder::captureVouchers(SqliteDatabase& db, const QString& companyId,
                                        int startYear) {
    // Skips the movement query, but the ledgers are still read for the party labels.
    return Capture(db, companyId, startYear).vouchers();
}

}  // namespace orvanta
