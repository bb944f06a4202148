#include "bank_reconciliation_helper.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <algorithm>

#include "services/db/sqlite_database.h"
#include "services/reports/drill_filter.h"
#include "services/reports/ledger_report_helper.h"

namespace orvanta {

namespace {

// name_en of the company's ledger, its code when the name is null, NULL without a ledger.
QString label(const char* codeColumn) {
    return QStringLiteral("(SELECT COALESCE(l.name_en, l.account_code) FROM ledgers l WHERE "
                          "l.company_id = pv.company_id AND l.account_code = ") +
           QString::fromUtf8(codeColumn) + QStringLiteral(")");
}

const QString kBankLines = QStringLiteral(
    "(SELECT 1 FROM payment_voucher_extra_lines b WHERE b.payment_voucher_id = pv.id AND "
    "b.line_side = 'BANK')");

const QString kOwnVouchers = QStringLiteral(
    "pv.company_id = ? AND pv.bank_cash_account_code = ? AND pv.voucher_date <= ? AND "
    "pv.is_cancelled = 0");

const QString kColumns = QStringLiteral(
    "pv.id AS voucher_id, pv.voucher_date AS entry_date, pv.voucher_type AS voucher_type, "
    "pv.voucher_no AS voucher_no, ");

std::optional<QString> optionalText(const SqlStatement& st, int i) {
    if (st.isNull(i)) return std::nullopt;
    return st.text(i);
}

// The payment and receipt rows of the bank (all of them, or only those without a clearing
// date, filtered inside each select so that cleared rows cost no label look-ups).
std::vector<BankTxnRow> brVoucherRows(SqliteDatabase& db, const QString& bankCode,
                                      const QString& companyId, const QString& toIso,
                                      bool onlyUncleared) {
    const auto open = [onlyUncleared](const char* table, const char* id) -> QString {
        if (!onlyUncleared) return QString();
        return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM bank_reconciliation_status c "
                              "WHERE c.company_id = ? AND c.bank_account_code = ? AND "
                              "c.src_table = '") +
               QString::fromLatin1(table) + QStringLiteral("' AND c.src_id = ") +
               QString::fromLatin1(id) + QStringLiteral(")");
    };
    // A voucher whose header bank is the bank gives one "PAYMENT" row: with no extra line of
    // side "BANK", its first party line's share (1); spread over several banks, the total less
    // the other banks' lines (3). With no bank line, each further party line is a
    // "PAYMENT_LINE" row (2). Every bank line on the bank is a "PAYMENT" row keyed by its
    // voucher (4). One walk over the bank's vouchers serves 1 and 3.
    const QString sql =
        QStringLiteral("SELECT u.src_table, u.src_id, u.voucher_id, u.entry_date, u.voucher_type, "
                       "u.voucher_no, u.other_label, u.amount, s.clr_date FROM (") +
        QStringLiteral("SELECT 'PAYMENT' AS src_table, pv.id AS src_id, ") + kColumns +
        label("pv.account_code") +
        QStringLiteral(" AS other_label, pv.total_amount - CASE WHEN EXISTS ") + kBankLines +
        QStringLiteral(" THEN COALESCE((SELECT SUM(x.amount) FROM payment_voucher_extra_lines x "
                       "WHERE x.payment_voucher_id = pv.id AND x.line_side = 'BANK'), 0) ELSE "
                       "COALESCE((SELECT SUM(x.amount) FROM payment_voucher_extra_lines x WHERE "
                       "x.payment_voucher_id = pv.id AND x.line_side <> 'BANK'), 0) END AS amount "
                       "FROM payment_voucher_master pv WHERE ") +
        kOwnVouchers + open("PAYMENT", "pv.id") +
        QStringLiteral(" UNION ALL SELECT 'PAYMENT_LINE', x.id, ") + kColumns +
        label("x.account_code") +
        QStringLiteral(", x.amount FROM payment_voucher_extra_lines x JOIN "
                       "payment_voucher_master pv ON pv.id = x.payment_voucher_id WHERE ") +
        kOwnVouchers + QStringLiteral(" AND x.line_side <> 'BANK' AND NOT EXISTS ") + kBankLines +
        open("PAYMENT_LINE", "x.id") + QStringLiteral(" UNION ALL SELECT 'PAYMENT', pv.id, ") +
        kColumns + label("pv.account_code") +
        // The few bank lines on this bank lead (CROSS JOIN keeps them the outer loop);
        // led by the vouchers, SQLite would walk every voucher of the company.
        QStringLiteral(", x.amount FROM payment_voucher_extra_lines x CROSS JOIN "
                       "payment_voucher_master pv ON pv.id = x.payment_voucher_id WHERE "
                       "pv.company_id = ? AND x.account_code = ? AND pv.voucher_date <= ? AND "
                       "pv.is_cancelled = 0 AND x.line_side = 'BANK'") +
        open("PAYMENT", "pv.id") +
        QStringLiteral(") u LEFT JOIN bank_reconciliation_status s ON s.company_id = ? AND "
                       "s.bank_account_code = ? AND s.src_table = u.src_table AND "
                       "s.src_id = u.src_id ORDER BY u.entry_date, u.voucher_id, u.src_table, "
                       "u.src_id");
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
        row.clrDate = optionalText(st, 8);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<QVariantMap> BankReconciliationHelper::getBankLedgers(const QString& companyId) {
    auto db = LedgerReportHelper::_requireDb();
    QStringList cols;
    for (const QString& c : db->tableColumns(QStringLiteral("ledgers"))) cols << quoteIdentifier(c);
    return db->query(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM ledgers WHERE company_id = ? AND "
                                        "group_code = 'GRP_BANK_ACCOUNTS' ORDER BY name_en"),
                     {companyId});
}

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
    SqlStatement st(
        db, QStringLiteral(
                "SELECT cv.id, cv.voucher_no, cv.voucher_date, cv.dr_account_code, "
                "cv.total_amount, "
                "(SELECT l.name_en FROM ledgers l WHERE l.company_id = cv.company_id AND "
                "l.account_code = cv.dr_account_code) AS dr_name, "
                "(SELECT l.name_en FROM ledgers l WHERE l.company_id = cv.company_id AND "
                "l.account_code = cv.cr_account_code) AS cr_name "
                "FROM contra_voucher_master cv WHERE cv.company_id = ? AND cv.is_cancelled = 0 "
                "AND cv.voucher_date <= ? AND (cv.dr_account_code = ? OR cv.cr_account_code = ?) "
                "ORDER BY cv.voucher_date, cv.id"));
    st.bindAll({companyId, toIso, bankCode, bankCode});
    std::vector<BankTxnRow> rows;
    while (st.step()) {
        BankTxnRow row;
        row.srcTable = QStringLiteral("CONTRA");
        row.srcId = row.voucherId = st.int64(0);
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
    for (auto* more : {&BankReconciliationHelper::_openingBankItemRows,
                       &BankReconciliationHelper::_contraRows}) {
        for (BankTxnRow& row : more(db, bankCode, companyId, toIso)) rows.push_back(std::move(row));
    }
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
    for (BankTxnRow& row : _openingBankItemRows(db, bankCode, companyId, toIso))
        if (!row.clrDate) rows.push_back(std::move(row));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BankTxnRow& a, const BankTxnRow& b) { return a.date < b.date; });
    return rows;
}

std::vector<BankTxnRow> BankReconciliationHelper::getUnclearedEntries(const QString& bankCode,
                                                                      const QString& companyId,
                                                                      const QString& toIso) {
    return _unclearedBankRows(*LedgerReportHelper::_requireDb(), bankCode, companyId, toIso);
}

std::vector<BankTxnRow> BankReconciliationHelper::getUnclearedVoucherEntries(
    const QString& bankCode, const QString& companyId, const QString& toIso) {
    return _merged(getUnclearedEntries(bankCode, companyId, toIso));
}

std::vector<BankTxnRow> BankReconciliationHelper::_merged(std::vector<BankTxnRow> uncleared) {
    std::vector<BankTxnRow> places;
    QHash<qint64, size_t> placeOfVoucher;
    for (BankTxnRow& row : uncleared) {
        if (!row.isVoucherLine()) {
            places.push_back(std::move(row));
            continue;
        }
        const auto it = placeOfVoucher.constFind(row.voucherId);
        if (it == placeOfVoucher.constEnd()) {
            placeOfVoucher.insert(row.voucherId, places.size());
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
            place = BankTxnRow(place.lines.front());
            continue;
        }
        double total = 0.0;
        for (const BankTxnRow& line : place.lines) total += line.amount;
        place.amount = total;
        place.isDeposit.reset();
        place.clrDate.reset();
    }
    return places;
}

double BankReconciliationHelper::_ledgerOwnOpeningBalance(SqliteDatabase& db,
                                                          const QString& bankCode,
                                                          const QString& companyId) {
    const auto v = db.scalar(QStringLiteral("SELECT opening_balance FROM ledgers WHERE "
                                            "company_id = ? AND account_code = ? LIMIT 1"),
                             {companyId, bankCode});
    return v && v->isValid() ? v->toDouble() : 0.0;
}

double BankReconciliationHelper::_bookBalance(SqliteDatabase& db, const QString& bankCode,
                                              const QString& companyId, const QString& toIso) {
    const double own = _ledgerOwnOpeningBalance(db, bankCode, companyId);
    const QDate end = QDate::fromString(toIso, QStringLiteral("yyyy-MM-dd"));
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
    return own + LedgerReportHelper::getOpeningBalance(db, bankCode, companyId, toIso) - before +
           lastDay.debit - lastDay.credit;
}

BankReconSummary BankReconciliationHelper::_summaryOf(SqliteDatabase& db, const QString& bankCode,
                                                     const QString& companyId,
                                                     const QString& fromIso, const QString& toIso,
                                                     const std::vector<BankTxnRow>& uncleared) {
    BankReconSummary s;
    s.bookBalance = _bookBalance(db, bankCode, companyId, toIso);
    for (const BankTxnRow& row : uncleared) {
        // In DrillFilter's order.
        double* buckets[] = {&s.depositedBefore, &s.depositedWithin, &s.issuedBefore,
                             &s.issuedWithin};
        *buckets[int(drillFilterOf(row, fromIso))] += row.amount;
    }
    s.bankBalance = s.bookBalance - (s.depositedBefore + s.depositedWithin) + s.issuedBefore +
                    s.issuedWithin;
    return s;
}

BankReconSummary BankReconciliationHelper::getSummary(const QString& bankCode,
                                                      const QString& companyId,
                                                      const QString& fromIso,
                                                      const QString& toIso) {
    auto db = LedgerReportHelper::_requireDb();
    return _summaryOf(*db, bankCode, companyId, fromIso, toIso,
                      _unclearedBankRows(*db, bankCode, companyId, toIso));
}

BankReconciliationHelper::Reconciliation BankReconciliationHelper::getReconciliation(
    const QString& bankCode, const QString& companyId, const QString& fromIso,
    const QString& toIso) {
    auto db = LedgerReportHelper::_requireDb();
    std::vector<BankTxnRow> uncleared = _unclearedBankRows(*db, bankCode, companyId, toIso);
    Reconciliation out;
    out.summary = _summaryOf(*db, bankCode, companyId, fromIso, toIso, uncleared);
    out.entries = _categorized(_merged(std::move(uncleared)), fromIso);
    return out;
}

BankReconCategorizedEntries BankReconciliationHelper::getCategorizedUnclearedEntries(
    const QString& bankCode, const QString& companyId, const QString& fromIso,
    const QString& toIso) {
    return _categorized(getUnclearedVoucherEntries(bankCode, companyId, toIso), fromIso);
}

BankReconCategorizedEntries BankReconciliationHelper::_categorized(std::vector<BankTxnRow> merged,
                                                                   const QString& fromIso) {
    BankReconCategorizedEntries out;
    for (BankTxnRow& row : merged) {
        // In DrillFilter's order.
        std::vector<BankTxnRow>* lists[] = {&out.depositedBefore, &out.depositedWithin,
                                            &out.issuedBefore, &out.issuedWithin};
        lists[int(drillFilterOf(row, fromIso))]->push_back(std::move(row));
    }
    return out;
}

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
    if (srcTable == QLatin1String("OPENING_BANK_ITEM")) {
        db->execute(QStringLiteral("UPDATE opening_balance_bank_items SET clr_date = ? WHERE "
                                   "id = ? AND company_id = ?"),
                    {clrIso, srcId, companyId});
        return;
    }
    db->execute(QStringLiteral("INSERT OR REPLACE INTO bank_reconciliation_status (company_id, "
                               "bank_account_code, src_table, src_id, clr_date) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {companyId, bankCode, srcTable, srcId, clrIso});
}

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
