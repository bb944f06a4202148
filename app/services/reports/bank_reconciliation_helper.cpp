/*
 * Reconciles a bank ledger with the bank's own figure: it gathers payments, receipts, opening
 * items and contras as rows, finds those without a clearing date and works the bank balance out
 * from the book balance. Single rows feed the summary, while the categorized lists hold the same
 * rows merged per voucher and split by direction and starting date. Clearing dates are written per
 * single row under its srcTable and srcId, the pair by which the reads find them again, so both
 * sides must spell these tags alike. Clearing or reopening a whole list runs in one transaction.
 */
#include "bank_reconciliation_helper.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <algorithm>

#include "services/db/sqlite_database.h"
#include "services/reports/drill_filter.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_lines.h"

namespace orvanta {

namespace {

QString sqlOf(const char* text) { return QString::fromUtf8(text); }

// The lines a bank account takes from payments and receipts, by the posting rule: the voucher's
// bank or cash account (P2), its party (P1) and its extra lines (X).
const VoucherLine& bankLine() { return VoucherLines::line("P2"); }
const VoucherLine& partyLine() { return VoucherLines::line("P1"); }
const VoucherLine& extraLine() { return VoucherLines::line("X"); }
const char* voucherAlias() { return VoucherLines::table(bankLine().table).alias; }

// name_en of the company's ledger whose code `codeSql` gives, its code when the name is null,
// NULL without a ledger.
QString label(const QString& codeSql) {
    // The company comes from the voucher row of the enclosing select and not from a placeholder,
    // so using a label adds nothing to the bound values. The enclosing select must therefore hold
    // the voucher table under its alias.
    return QStringLiteral("(SELECT COALESCE(l.name_en, l.account_code) FROM ledgers l WHERE "
                          "l.company_id = ") +
           sqlOf(voucherAlias()) + QLatin1Char('.') + sqlOf(VoucherLines::kCompanyColumn) +
           QStringLiteral(" AND l.account_code = ") + codeSql + QLatin1Char(')');
}

// Whether the payment or receipt has lines on the bank's side (a bank besides its own).
QString hasBankLines() { return VoucherLines::anySql(*bankLine().debit.less, voucherAlias()); }

// The bank's own live payments and receipts up to a date: company, bank, date bound in turn.
QString ownVouchers() {
    // Dates are compared as text, which gives calendar order because yyyy-mm-dd has a fixed width.
    // The alias is put directly before kLiveCondition, so that condition must open with a column
    // name of the voucher table.
    const VoucherTable& vouchers = VoucherLines::table(bankLine().table);
    const QString h = sqlOf(vouchers.alias) + QLatin1Char('.');
    return h + sqlOf(VoucherLines::kCompanyColumn) + QStringLiteral(" = ? AND ") +
           sqlOf(bankLine().account) + QStringLiteral(" = ? AND ") + h + sqlOf(vouchers.date) +
           QStringLiteral(" <= ? AND ") + h + sqlOf(VoucherLines::kLiveCondition);
}

// The select list shared by the three branches of brVoucherRows. It ends in a comma, so an
// expression has to follow it. A UNION takes its column names from the first branch and matches
// the others by position, so every branch must put these columns in the same place.
QString columns() {
    const VoucherTable& vouchers = VoucherLines::table(bankLine().table);
    const QString h = sqlOf(vouchers.alias) + QLatin1Char('.');
    return h + QStringLiteral("id AS voucher_id, ") + h + sqlOf(vouchers.date) +
           QStringLiteral(" AS entry_date, ") + h + sqlOf(vouchers.typeColumn) +
           QStringLiteral(" AS voucher_type, ") + h + sqlOf(vouchers.numberColumn) +
           QStringLiteral(" AS voucher_no, ");
}

// Keeps SQL NULL apart from a stored text: a clrDate without a value is what marks a row as
// uncleared.
std::optional<QString> optionalText(const SqlStatement& st, int i) {
    if (st.isNull(i)) return std::nullopt;
    return st.text(i);
}

// The payment and receipt rows of the bank (all of them, or only those without a clearing
// date, filtered inside each select so that cleared rows cost no label look-ups).
std::vector<BankTxnRow> brVoucherRows(SqliteDatabase& db, const QString& bankCode,
                                      const QString& companyId, const QString& toIso,
                                      bool onlyUncleared) {
    // The filter of one branch, empty when cleared rows are wanted too. It asks whether a status
    // row exists, not what its clr_date holds, so unsetClearedDate has to delete that row to make
    // an entry uncleared again. It brings two placeholders, company and then bank, which the
    // argument loop below must supply.
    const auto open = [onlyUncleared](const char* table, const QString& id) -> QString {
        if (!onlyUncleared) return QString();
        return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM bank_reconciliation_status c "
                              "WHERE c.company_id = ? AND c.bank_account_code = ? AND "
                              "c.src_table = '") +
               QString::fromLatin1(table) + QStringLiteral("' AND c.src_id = ") +
               id + QStringLiteral(")");
    };
    // A voucher whose header bank is the bank gives one "PAYMENT" row: with no extra line of
    // side "BANK", its first party line's share (1: the party's line); spread over several
    // banks, the bank's own line (3). With no bank line, each further party line is a
    // "PAYMENT_LINE" row (2). Every bank line on the bank is a "PAYMENT" row keyed by its
    // voucher (4). One walk over the bank's vouchers serves 1 and 3.
    const VoucherTable& vouchers = VoucherLines::table(bankLine().table);
    const VoucherTable& extras = VoucherLines::table(extraLine().table);
    const QString h = sqlOf(vouchers.alias) + QLatin1Char('.');
    const QString x = sqlOf(extras.alias) + QLatin1Char('.');
    // The rules P2 and P1 must both define debit.less, since it is dereferenced here. Its
    // condition tells the extra lines of the bank's side from those of the party's side.
    const QString bankSide = sqlOf(bankLine().debit.less->only);
    const QString partySide = sqlOf(partyLine().debit.less->only);
    // %1 takes the join keyword: the two branches over extra lines share the tables and the ON
    // clause and differ in whether the join order is forced.
    const QString extrasOf = sqlOf(extras.name) + QLatin1Char(' ') + sqlOf(extras.alias) +
                             QStringLiteral(" %1 ") + sqlOf(vouchers.name) + QLatin1Char(' ') +
                             sqlOf(vouchers.alias) + QStringLiteral(" ON ") + h +
                             QStringLiteral("id = ") + x + sqlOf(extras.parent);
    // A voucher 7 paid from this bank to two parties, 300 and 200, gives PAYMENT with id 7 and
    // 300, and PAYMENT_LINE with the extra line's id and 200; _merged later adds them up to 500.
    // The outer LEFT JOIN keeps rows that have no status row and leaves their clr_date NULL.
    // Within a voucher, ordering by src_table puts PAYMENT before PAYMENT_LINE, so _merged takes
    // the group's label from the voucher's own row.
    const QString sql =
        QStringLiteral("SELECT u.src_table, u.src_id, u.voucher_id, u.entry_date, u.voucher_type, "
                       "u.voucher_no, u.other_label, u.amount, s.clr_date FROM (") +
        QStringLiteral("SELECT 'PAYMENT' AS src_table, ") + h + QStringLiteral("id AS src_id, ") +
        columns() + label(sqlOf(bankLine().label.sql)) + QStringLiteral(" AS other_label, CASE WHEN ") +
        hasBankLines() + QStringLiteral(" THEN ") + VoucherLines::amountSql(bankLine()) +
        QStringLiteral(" ELSE ") + VoucherLines::amountSql(partyLine()) +
        QStringLiteral(" END AS amount FROM ") + sqlOf(vouchers.name) + QLatin1Char(' ') +
        sqlOf(vouchers.alias) + QStringLiteral(" WHERE ") + ownVouchers() + open("PAYMENT", h + QStringLiteral("id")) +
        QStringLiteral(" UNION ALL SELECT 'PAYMENT_LINE', ") + x + QStringLiteral("id, ") +
        columns() + label(sqlOf(extraLine().account)) + QStringLiteral(", ") +
        VoucherLines::amountSql(extraLine()) + QStringLiteral(" FROM ") +
        extrasOf.arg(QStringLiteral("JOIN")) + QStringLiteral(" WHERE ") + ownVouchers() +
        QStringLiteral(" AND ") + partySide + QStringLiteral(" AND NOT ") + hasBankLines() +
        open("PAYMENT_LINE", x + QStringLiteral("id")) + QStringLiteral(" UNION ALL SELECT 'PAYMENT', ") + h +
        QStringLiteral("id, ") + columns() + label(sqlOf(bankLine().label.sql)) +
        QStringLiteral(", ") + VoucherLines::amountSql(extraLine()) + QStringLiteral(" FROM ") +
        // The few bank lines on this bank lead (CROSS JOIN keeps them the outer loop);
        // led by the vouchers, SQLite would walk every voucher of the company.
        extrasOf.arg(QStringLiteral("CROSS JOIN")) + QStringLiteral(" WHERE ") + h +
        sqlOf(VoucherLines::kCompanyColumn) + QStringLiteral(" = ? AND ") + sqlOf(extraLine().account) +
        QStringLiteral(" = ? AND ") + h + sqlOf(vouchers.date) + QStringLiteral(" <= ? AND ") + h +
        sqlOf(VoucherLines::kLiveCondition) + QStringLiteral(" AND ") + bankSide +
        open("PAYMENT", h + QStringLiteral("id")) +
        QStringLiteral(") u LEFT JOIN bank_reconciliation_status s ON s.company_id = ? AND "
                       "s.bank_account_code = ? AND s.src_table = u.src_table AND "
                       "s.src_id = u.src_id ORDER BY u.entry_date, u.voucher_id, u.src_table, "
                       "u.src_id");
    // The values follow the placeholders in text order: each branch takes company, bank and date,
    // then company and bank again for its filter, and the outer join takes the last two. That
    // makes 11 values, or 17 with onlyUncleared. A placeholder added to a single branch would no
    // longer fit this loop.
    QVariantList args;
    for (int i = 0; i < 3; ++i) {
        args << companyId << bankCode << toIso;
        if (onlyUncleared) args << companyId << bankCode;
    }
    args << companyId << bankCode;
    SqlStatement st(db, sql);
    st.bindAll(args);
    std::vector<BankTxnRow> rows;
    while (st.step()) {
        BankTxnRow row;
        row.srcTable = st.text(0);
        row.srcId = st.int64(1);
        row.voucherId = st.int64(2);
        row.date = st.text(3);
        row.voucherType = st.text(4);
        row.voucherNo = st.text(5);
        row.otherLabel = st.text(6);
        row.amount = st.real(7);
        // Without a value when the LEFT JOIN found no status row. With onlyUncleared that holds
        // for every row, as the filter has already dropped those that have one.
        row.clrDate = optionalText(st, 8);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<QVariantMap> BankReconciliationHelper::getBankLedgers(const QString& companyId) {
    // The handle from _requireDb is a temporary that lives until the full expression ends, so the
    // reference passed on stays valid for the whole call. The other overloads that take no
    // database do the same.
    return getBankLedgers(*LedgerReportHelper::_requireDb(), companyId);
}

std::vector<QVariantMap> BankReconciliationHelper::getBankLedgers(SqliteDatabase& db,
                                                                  const QString& companyId) {
    QStringList cols;
    // Column names cannot be bound as values, so each is quoted as an identifier. The list is read
    // from the database, so a column added to ledgers appears in the maps without a change here.
    for (const QString& c : db.tableColumns(QStringLiteral("ledgers"))) cols << quoteIdentifier(c);
    return db.query(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ledgers WHERE company_id = ? AND "
                                       "group_code = 'GRP_BANK_ACCOUNTS' ORDER BY name_en"),
                    {companyId});
}

// Gives payments and receipts alone, cleared ones included; opening items and contras join them
// only in _allBankRows.
std::vector<BankTxnRow> BankReconciliationHelper::voucherRows(const QString& bankCode,
                                                              const QString& companyId,
                                                              const QString& toIso) {
    return _paymentReceiptRows(*LedgerReportHelper::_requireDb(), bankCode, companyId, toIso);
}

std::vector<BankTxnRow> BankReconciliationHelper::_paymentReceiptRows(SqliteDatabase& db,
                                                                      const QString& bankCode,
                                                                      const QString& companyId,
                                                                      const QString& toIso) {
    return brVoucherRows(db, bankCode, companyId, toIso, false);
}

std::vector<BankTxnRow> BankReconciliationHelper::_unclearedPaymentReceiptRows(
    SqliteDatabase& db, const QString& bankCode, const QString& companyId, const QString& toIso) {
    return brVoucherRows(db, bankCode, companyId, toIso, true);
}

// Reads the items recorded against the ledger's opening balance, cleared ones included. They
// belong to no voucher, so the item's own id serves as both srcId and voucherId. The tag
// OPENING_BANK_ITEM later sends a clearing date back to this table instead of the status table.
std::vector<BankTxnRow> BankReconciliationHelper::_openingBankItemRows(SqliteDatabase& db,
                                                                       const QString& bankCode,
                                                                       const QString& companyId,
                                                                       const QString& toIso) {
    SqlStatement st(db, QStringLiteral("SELECT id, item_type, ref_no, ref_date, amount, clr_date "
                                       "FROM opening_balance_bank_items WHERE company_id = ? AND "
                                       "account_code = ? AND ref_date <= ? ORDER BY ref_date ASC"));
    st.bindAll({companyId, bankCode, toIso});
    std::vector<BankTxnRow> rows;
    while (st.step()) {
        BankTxnRow row;
        row.srcTable = QStringLiteral("OPENING_BANK_ITEM");
        row.srcId = row.voucherId = st.int64(0);
        // Only the exact text DEPOSITED makes a receipt; any other item_type counts as a payment.
        row.voucherType = st.text(1) == QLatin1String("DEPOSITED") ? QStringLiteral("RECEIPT")
                                                                   : QStringLiteral("PAYMENT");
        row.voucherNo = st.text(2);
        row.date = st.text(3);
        row.otherLabel = QStringLiteral("Opening Balance");
        row.amount = st.real(4);
        row.clrDate = optionalText(st, 5);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<BankTxnRow> BankReconciliationHelper::_contraRows(SqliteDatabase& db,
                                                              const QString& bankCode,
                                                              const QString& companyId,
                                                              const QString& toIso) {
    // The contra's debited (C1) and credited (C2) accounts, by the posting rule; the other
    // side's ledger name labels it.
    const VoucherLine& debited = VoucherLines::line("C1");
    const VoucherLine& credited = VoucherLines::line("C2");
    const VoucherTable& contras = VoucherLines::table(debited.table);
    const QString h = sqlOf(contras.alias) + QLatin1Char('.');
    // Looks a name up through the label of a posting line, which gives the account on the opposite
    // side. That is why the credited line's label yields dr_name and the debited line's label
    // yields cr_name. Unlike label(), it does not fall back to the account code.
    const auto nameOf = [&h](const char* codeSql) {
        return QStringLiteral("(SELECT l.name_en FROM ledgers l WHERE l.company_id = ") + h +
               sqlOf(VoucherLines::kCompanyColumn) + QStringLiteral(" AND l.account_code = ") +
               sqlOf(codeSql) + QLatin1Char(')');
    };
    SqlStatement st(
        db, QStringLiteral("SELECT ") + h + QStringLiteral("id, ") + h + sqlOf(contras.numberColumn) +
                QStringLiteral(", ") + h + sqlOf(contras.date) + QStringLiteral(", ") +
                sqlOf(debited.account) + QStringLiteral(", ") + VoucherLines::amountSql(debited) +
                QStringLiteral(", ") + nameOf(credited.label.sql) + QStringLiteral(" AS dr_name, ") +
                nameOf(debited.label.sql) + QStringLiteral(" AS cr_name FROM ") + sqlOf(contras.name) +
                QLatin1Char(' ') + sqlOf(contras.alias) + QStringLiteral(" WHERE ") + h +
                sqlOf(VoucherLines::kCompanyColumn) + QStringLiteral(" = ? AND ") + h +
                sqlOf(VoucherLines::kLiveCondition) + QStringLiteral(" AND ") + h + sqlOf(contras.date) +
                QStringLiteral(" <= ? AND (") + sqlOf(debited.account) + QStringLiteral(" = ? OR ") +
                sqlOf(credited.account) + QStringLiteral(" = ?) ORDER BY ") + h + sqlOf(contras.date) +
                QStringLiteral(", ") + h + QStringLiteral("id"));
    // The date is bound before the bank here, unlike in ownVouchers, and the bank twice, because
    // it may stand on either side of the contra.
    st.bindAll({companyId, toIso, bankCode, bankCode});
    std::vector<BankTxnRow> rows;
    while (st.step()) {
        BankTxnRow row;
        row.srcTable = QStringLiteral("CONTRA");
        row.srcId = row.voucherId = st.int64(0);
        // Money comes in when the bank is the debited account. For cash paid into the bank, column
        // 3 holds the bank, so isDeposit is true and the label comes from column 6, the credited
        // cash account; a withdrawal takes column 5, the debited one.
        row.isDeposit = st.text(3) == bankCode;
        row.voucherNo = st.text(1);
        row.date = st.text(2);
        row.voucherType = QStringLiteral("CONTRA");
        row.otherLabel = *row.isDeposit ? st.text(6) : st.text(5);
        row.amount = st.real(4);
        row.clrDate = row.date;  // a contra clears on its own date
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<BankTxnRow> BankReconciliationHelper::_allBankRows(SqliteDatabase& db,
                                                               const QString& bankCode,
                                                               const QString& companyId,
                                                               const QString& toIso) {
    std::vector<BankTxnRow> rows = _paymentReceiptRows(db, bankCode, companyId, toIso);
    // Both functions share one signature, so they can be called through a pointer; their order
    // here decides the order of rows with equal dates.
    for (auto* more : {&BankReconciliationHelper::_openingBankItemRows,
                       &BankReconciliationHelper::_contraRows}) {
        for (BankTxnRow& row : more(db, bankCode, companyId, toIso)) rows.push_back(std::move(row));
    }
    // The sort compares dates alone, and being stable it leaves rows of one date as they were
    // added: payments and receipts, then opening items, then contras. The lines of a voucher also
    // keep the order the statement gave them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BankTxnRow& a, const BankTxnRow& b) { return a.date < b.date; });
    return rows;
}

std::vector<BankTxnRow> BankReconciliationHelper::_unclearedBankRows(SqliteDatabase& db,
                                                                     const QString& bankCode,
                                                                     const QString& companyId,
                                                                     const QString& toIso) {
    // The rows of _allBankRows without a clearing date, in its order: a contra is cleared on
    // its own date, so none is read; cleared payment rows are left out by the statement.
    std::vector<BankTxnRow> rows = _unclearedPaymentReceiptRows(db, bankCode, companyId, toIso);
    // The returned vector lives for the whole loop, so its rows can be moved out. The test is
    // needed because the query for opening items returns cleared ones too.
    for (BankTxnRow& row : _openingBankItemRows(db, bankCode, companyId, toIso))
        if (!row.clrDate) rows.push_back(std::move(row));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BankTxnRow& a, const BankTxnRow& b) { return a.date < b.date; });
    return rows;
}

// Gives the single rows, each with the srcTable and srcId under which it is cleared;
// getUnclearedVoucherEntries gathers the same rows per voucher.
std::vector<BankTxnRow> BankReconciliationHelper::getUnclearedEntries(const QString& bankCode,
                                                                      const QString& companyId,
                                                                      const QString& toIso) {
    return _unclearedBankRows(*LedgerReportHelper::_requireDb(), bankCode, companyId, toIso);
}

std::vector<BankTxnRow> BankReconciliationHelper::getUnclearedVoucherEntries(
    const QString& bankCode, const QString& companyId, const QString& toIso) {
    return _merged(getUnclearedEntries(bankCode, companyId, toIso));
}

// Gathers the rows of a voucher at the position of its first row, so the incoming order is kept.
// The first pass collects and the second settles the form: a voucher with one row becomes that
// plain row again, while one with several shows their sum and keeps them in lines.
// setClearedForRow and unsetClearedAll build on this, taking empty lines to mean that the row's
// own srcTable and srcId are the key.
std::vector<BankTxnRow> BankReconciliationHelper::_merged(std::vector<BankTxnRow> uncleared) {
    std::vector<BankTxnRow> places;
    // Holds positions and not pointers, because push_back may relocate the elements of places.
    QHash<qint64, size_t> placeOfVoucher;
    for (BankTxnRow& row : uncleared) {
        // Rows that are not voucher lines bypass the map, so their voucherId, which may equal the
        // id of an unrelated voucher, groups nothing.
        if (!row.isVoucherLine()) {
            places.push_back(std::move(row));
            continue;
        }
        const auto it = placeOfVoucher.constFind(row.voucherId);
        if (it == placeOfVoucher.constEnd()) {
            placeOfVoucher.insert(row.voucherId, places.size());
            // The copy has to be taken before the row is moved into lines; it gives the group the
            // date, number and label of its first row.
            BankTxnRow group = row;
            group.lines.push_back(std::move(row));
            places.push_back(std::move(group));
        } else {
            places[*it].lines.push_back(std::move(row));
        }
    }
    for (BankTxnRow& place : places) {
        if (!place.isVoucherLine()) continue;
        if (place.lines.size() == 1) {
            // The temporary copy is needed because the source lies inside place.lines, which the
            // assignment itself replaces.
            place = BankTxnRow(place.lines.front());
            continue;
        }
        double total = 0.0;
        for (const BankTxnRow& line : place.lines) total += line.amount;
        // Shares of 300 and 200 show as 500. A direction flag or clearing date copied from the
        // first row would not speak for all the lines, so both are emptied and remain only on the
        // lines.
        place.amount = total;
        place.isDeposit.reset();
        place.clrDate.reset();
    }
    return places;
}

// Gives zero when the company has no such ledger or the ledger has no opening stored.
double BankReconciliationHelper::_ledgerOwnOpeningBalance(SqliteDatabase& db,
                                                          const QString& bankCode,
                                                          const QString& companyId) {
    const auto v = db.scalar(QStringLiteral("SELECT opening_balance FROM ledgers WHERE "
                                            "company_id = ? AND account_code = ? LIMIT 1"),
                             {companyId, bankCode});
    return v && v->isValid() ? v->toDouble() : 0.0;
}

// Adds the movement from 2000-01-01 to toIso to the stored opening. With an opening of 1000, older
// lines of 40 and lines of 250 in the range, the balance before the next day is 1290 and the one
// before 2000 is 1040, so the result is 1000 + 1290 - 1040 = 1250. Lines dated before 2000 cancel
// out.
double BankReconciliationHelper::_bookBalance(SqliteDatabase& db, const QString& bankCode,
                                              const QString& companyId, const QString& toIso) {
    const double own = _ledgerOwnOpeningBalance(db, bankCode, companyId);
    const QDate end = QDate::fromString(toIso, QStringLiteral("yyyy-MM-dd"));
    // Text that does not parse as a date has no next day to ask for, so the ledger's entries are
    // summed one by one with the text as given.
    if (!end.isValid()) {
        double movement = 0.0;
        for (const LedgerRow& row : LedgerReportHelper::getLedgerEntries(
                 db, bankCode, companyId, QStringLiteral("2000-01-01"), toIso))
            movement += row.debit - row.credit;
        return own + movement;
    }
    // The lines dated 2000-01-01 to toIso: the balance before the next day less the balance
    // before 2000-01-01 (each holds the stored opening once), read through the month totals.
    const QString start = QStringLiteral("2000-01-01");
    const double before = LedgerReportHelper::getOpeningBalance(db, bankCode, companyId, start);
    const QDate next = end.addDays(1);
    if (next.year() <= 9999) {
        return own +
               LedgerReportHelper::getOpeningBalance(db, bankCode, companyId,
                                                     next.toString(QStringLiteral("yyyy-MM-dd"))) -
               before;
    }
    // 9999-12-31, the end of the books, has no next day that a date text can name ("10000-01-01"
    // sorts below every date): the lines of that last day are added to the balance before it,
    // bounded above by a blob, which SQLite orders above every text.
    const LedgerMovement lastDay = LedgerReportHelper::derivedAccountRangeTotals(
        db, bankCode, companyId, toIso, QVariant(QByteArray(1, '\xff')));
    // The balance before toIso leaves out the lines of that day, so adding lastDay counts them
    // exactly once.
    return own + LedgerReportHelper::getOpeningBalance(db, bankCode, companyId, toIso) - before +
           lastDay.debit - lastDay.credit;
}

// Expects the uncleared rows up to toIso, the same date as the book balance; rows that reach
// further would correct the balance for entries it does not hold.
BankReconSummary BankReconciliationHelper::_summaryOf(SqliteDatabase& db, const QString& bankCode,
                                                     const QString& companyId,
                                                     const QString& fromIso, const QString& toIso,
                                                     const std::vector<BankTxnRow>& uncleared) {
    BankReconSummary s;
    s.bookBalance = _bookBalance(db, bankCode, companyId, toIso);
    // The value of drillFilterOf is used as an array index, so the enumerators must run from 0 to
    // 3 in the order of the array.
    for (const BankTxnRow& row : uncleared) {
        // In DrillFilter's order.
        double* buckets[] = {&s.depositedBefore, &s.depositedWithin, &s.issuedBefore,
                             &s.issuedWithin};
        *buckets[int(drillFilterOf(row, fromIso))] += row.amount;
    }
    // An uncleared deposit is in the books but not yet at the bank, so it comes off; an uncleared
    // payment has lowered the books alone, so it goes back on. With a book balance of 1000,
    // deposits of 300 and payments of 200 uncleared, the bank shows 1000 - 300 + 200 = 900.
    s.bankBalance = s.bookBalance - (s.depositedBefore + s.depositedWithin) + s.issuedBefore +
                    s.issuedWithin;
    return s;
}

BankReconSummary BankReconciliationHelper::getSummary(const QString& bankCode,
                                                      const QString& companyId,
                                                      const QString& fromIso,
                                                      const QString& toIso) {
    return getSummary(*LedgerReportHelper::_requireDb(), bankCode, companyId, fromIso, toIso);
}

BankReconSummary BankReconciliationHelper::getSummary(SqliteDatabase& db, const QString& bankCode,
                                                      const QString& companyId,
                                                      const QString& fromIso,
                                                      const QString& toIso) {
    // toIso limits both the rows and the book balance, while fromIso only divides the uncleared
    // amounts into before and within. The bank balance counts both parts.
    return _summaryOf(db, bankCode, companyId, fromIso, toIso,
                      _unclearedBankRows(db, bankCode, companyId, toIso));
}

BankReconciliationHelper::Reconciliation BankReconciliationHelper::getReconciliation(
    const QString& bankCode, const QString& companyId, const QString& fromIso,
    const QString& toIso) {
    return getReconciliation(*LedgerReportHelper::_requireDb(), bankCode, companyId, fromIso,
                             toIso);
}

BankReconciliationHelper::Reconciliation BankReconciliationHelper::getReconciliation(
    SqliteDatabase& db, const QString& bankCode, const QString& companyId, const QString& fromIso,
    const QString& toIso) {
    // One reading of the rows serves the summary and the lists, so the two rest on the same
    // entries. The summary must be taken first, because _merged is then handed the rows by move
    // and leaves this vector without them.
    std::vector<BankTxnRow> uncleared = _unclearedBankRows(db, bankCode, companyId, toIso);
    Reconciliation out;
    out.summary = _summaryOf(db, bankCode, companyId, fromIso, toIso, uncleared);
    out.entries = _categorized(_merged(std::move(uncleared)), fromIso);
    return out;
}

BankReconCategorizedEntries BankReconciliationHelper::getCategorizedUnclearedEntries(
    const QString& bankCode, const QString& companyId, const QString& fromIso,
    const QString& toIso) {
    return _categorized(getUnclearedVoucherEntries(bankCode, companyId, toIso), fromIso);
}

// Takes the merged rows by value and moves each into one of four lists, keeping their order. A
// merged voucher goes as a whole into a single list.
BankReconCategorizedEntries BankReconciliationHelper::_categorized(std::vector<BankTxnRow> merged,
                                                                   const QString& fromIso) {
    BankReconCategorizedEntries out;
    for (BankTxnRow& row : merged) {
        // In DrillFilter's order.
        std::vector<BankTxnRow>* lists[] = {&out.depositedBefore, &out.depositedWithin,
                                            &out.issuedBefore, &out.issuedWithin};
        // As in _summaryOf, the enumerator is the index, so the two arrays must change together if
        // DrillFilter does.
        lists[int(drillFilterOf(row, fromIso))]->push_back(std::move(row));
    }
    return out;
}

// Clears a row in either of the forms _merged produces. A plain row is its own key; a merged
// voucher has no key for its total, so every one of its lines receives the same date.
void BankReconciliationHelper::setClearedForRow(const QString& bankCode, const QString& clrIso,
                                                const QString& companyId, const BankTxnRow& row) {
    if (row.lines.empty()) {
        setClearedDate(bankCode, clrIso, companyId, row.srcId, row.srcTable);
        return;
    }
    for (const BankTxnRow& line : row.lines)
        setClearedDate(bankCode, clrIso, companyId, line.srcId, line.srcTable);
}

void BankReconciliationHelper::setClearedDate(const QString& bankCode, const QString& clrIso,
                                              const QString& companyId, qint64 srcId,
                                              const QString& srcTable) {
    auto db = LedgerReportHelper::_requireDb();
    // The date of an opening item is kept on the item itself, found by id and company; bankCode
    // plays no part in this branch.
    if (srcTable == QLatin1String("OPENING_BANK_ITEM")) {
        db->execute(QStringLiteral("UPDATE opening_balance_bank_items SET clr_date = ? WHERE "
                                   "id = ? AND company_id = ?"),
                    {clrIso, srcId, companyId});
        return;
    }
    // The bank belongs to the key, so a voucher spread over two banks is cleared at each of them
    // separately. SQLite's OR REPLACE overwrites an earlier date only where a uniqueness
    // constraint of the table covers the key.
    db->execute(QStringLiteral("INSERT OR REPLACE INTO bank_reconciliation_status (company_id, "
                               "bank_account_code, src_table, src_id, clr_date) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {companyId, bankCode, srcTable, srcId, clrIso});
}

// Reverses setClearedDate in the way each read tests for it. An opening item must stay, so only
// its date becomes NULL; a status row is deleted, because its mere presence keeps the entry out of
// the uncleared rows.
void BankReconciliationHelper::unsetClearedDate(const QString& bankCode, const QString& companyId,
                                                qint64 srcId, const QString& srcTable) {
    auto db = LedgerReportHelper::_requireDb();
    if (srcTable == QLatin1String("OPENING_BANK_ITEM")) {
        db->execute(QStringLiteral("UPDATE opening_balance_bank_items SET clr_date = NULL WHERE "
                                   "id = ? AND company_id = ?"),
                    {srcId, companyId});
        return;
    }
    db->execute(QStringLiteral("DELETE FROM bank_reconciliation_status WHERE company_id = ? AND "
                               "bank_account_code = ? AND src_table = ? AND src_id = ?"),
                {companyId, bankCode, srcTable, srcId});
}

// Each clearing carries its own date, and a merged voucher takes several writes. The immediate
// transaction claims SQLite's write lock before the first of them, and the commit is reached only
// after the last.
void BankReconciliationHelper::setClearedAll(const QString& bankCode, const QString& companyId,
                                             const std::vector<Clearing>& clearings) {
    auto db = LedgerReportHelper::_requireDb();
    // The single writes run on the same database and join this transaction.
    SqlTransaction tx(*db, TransactionMode::Immediate);
    for (const Clearing& c : clearings) setClearedForRow(bankCode, c.clrIso, companyId, c.row);
    tx.commit();
}

void BankReconciliationHelper::unsetClearedAll(const QString& bankCode, const QString& companyId,
                                               const std::vector<BankTxnRow>& rows) {
    auto db = LedgerReportHelper::_requireDb();
    SqlTransaction tx(*db, TransactionMode::Immediate);
    for (const BankTxnRow& row : rows) {
        // The same two forms as in setClearedForRow: a row without lines is reopened under its own
        // key, a merged voucher line by line.
        if (row.lines.empty()) {
            unsetClearedDate(bankCode, companyId, row.srcId, row.srcTable);
            continue;
        }
        for (const BankTxnRow& line : row.lines)
            unsetClearedDate(bankCode, companyId, line.srcId, line.srcTable);
    }
    tx.commit();
}

}  // namespace orvanta
