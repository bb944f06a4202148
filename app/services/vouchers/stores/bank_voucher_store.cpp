/*
 * Stores a payment or receipt as one header row plus the clearance, extra line and challan rows
 * that point to it, and rebuilds the value from those rows. Saving runs refusal, opens a
 * VoucherSave, writes the rows through it and commits. Reading goes through rows, which matches
 * the header by id, company and type before the child tables are queried. The link column is added
 * on the way in and taken off with the ids on the way out, so callers don't handle either.
 */
#include "services/vouchers/stores/bank_voucher_store.h"

#include "services/db/sqlite_database.h"
#include "services/vouchers/stores/stored_rows.h"
#include "services/vouchers/voucher_save.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const QString kPaymentMaster = QStringLiteral("payment_voucher_master");
const QString kPaymentClearances = QStringLiteral("payment_clearance_entries");
const QString kPaymentExtraLines = QStringLiteral("payment_voucher_extra_lines");
const QString kPaymentChallans = QStringLiteral("tds_challans");
const QString kPaymentLink = QStringLiteral("payment_voucher_id");

// Takes the row by value, so the link goes into a copy and the caller's voucher stays as it was.
RowMap linkedToPayment(RowMap row, qint64 id) {
    row.insert(kPaymentLink, id);
    return row;
}

// Strips what the store added, so that a voucher read back can compare equal to the one that was
// saved.
std::vector<RowMap> unlinkedFromPayment(const std::vector<QVariantMap>& rows) {
    std::vector<RowMap> out;
    for (const QVariantMap& row : rows)
        out.push_back(stored_rows::without(row, {QStringLiteral("id"), kPaymentLink}));
    return out;
}

}  // namespace

bool BankVoucher::operator==(const BankVoucher& other) const {
    return stored_rows::same(header, other.header) &&
           stored_rows::same(clearances, other.clearances) &&
           stored_rows::same(extraLines, other.extraLines) &&
           stored_rows::same(tdsChallan, other.tdsChallan);
}

bool BankVoucherStore::numberTaken(SqliteDatabase& db, const QString& companyId,
                                   const QString& voucherType, const QString& voucherNo) {
    // A found row yields a value and no row yields none, so has_value is the answer; the 1 itself
    // is not looked at. The status of the voucher plays no part in the match.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM payment_voucher_master WHERE company_id = ? AND "
                               "voucher_type = ? AND voucher_no = ? LIMIT 1"),
                {companyId, voucherType, voucherNo})
        .has_value();
}

qint64 BankVoucherStore::countInMonth(SqliteDatabase& db, const QString& companyId,
                                      const QString& voucherType, const QString& bankCashCode,
                                      const QString& instType, const QDate& month) {
    // Any day of the month will do, as it is moved to the 1st. The bounds are bare yyyy-MM texts,
    // which sort before the full dates of their month: for December 2024, "2024-12-01" is at or
    // after "2024-12" and "2024-12-31" is before "2025-01".
    const QDate first(month.year(), month.month(), 1);
    // The month as a range of the stored yyyy-mm-dd texts, so the lookup index serves it.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM payment_voucher_master WHERE "
                               "company_id = ? AND voucher_type = ? AND "
                               "bank_cash_account_code = ? AND inst_type = ? AND "
                               "voucher_date >= ? AND voucher_date < ?"),
                {companyId, voucherType, bankCashCode, instType,
                 first.toString(QStringLiteral("yyyy-MM")),
                 first.addMonths(1).toString(QStringLiteral("yyyy-MM"))})
        .value_or(QVariant(0))
        .toLongLong();
}

// The checks run in order and the first that fails gives the message, so a voucher with several
// faults reports one at a time.
QString BankVoucherStore::refusal(const BankVoucher& voucher) {
    const RowMap& h = voucher.header;
    const QString type = stored_rows::text(h, "voucher_type");
    if (type != QLatin1String("PAYMENT") && type != QLatin1String("RECEIPT"))
        return QStringLiteral("no payment or receipt has the voucher type ") + type;
    if (QString why = stored_rows::companyAndDateRefusal(h); !why.isEmpty()) return why;
    if (stored_rows::text(h, "account_code").trimmed().isEmpty())
        return QStringLiteral("a voucher needs its party");
    if (stored_rows::text(h, "bank_cash_account_code").trimmed().isEmpty())
        return QStringLiteral("a voucher needs its bank or cash account");
    // A total that is absent or not a number reads as 0 here and is refused with the same message.
    // The test is made in paise, so it agrees with the precision the amounts are compared in
    // elsewhere.
    if (money::toPaise(h.value(QStringLiteral("total_amount")).toDouble()) <= 0)
        return QStringLiteral("a voucher's total is above zero");
    if (voucher.tdsChallan && type != QLatin1String("PAYMENT"))
        return QStringLiteral("only a payment carries a TDS challan");
    return QString();
}

// The header goes first because its new id is the link that the other rows carry. The clearances
// and extra lines are inserted in the order of their vectors, which is the order rows reads them
// back in. Nothing is checked or committed here; both are up to the caller.
qint64 BankVoucherStore::write(VoucherSave& save, const BankVoucher& voucher) {
    const qint64 id = save.insertLogged(kPaymentMaster, voucher.header);
    for (const RowMap& row : voucher.clearances)
        save.insertLogged(kPaymentClearances, linkedToPayment(row, id));
    for (const RowMap& row : voucher.extraLines)
        save.insertLogged(kPaymentExtraLines, linkedToPayment(row, id));
    if (voucher.tdsChallan)
        save.insertLogged(kPaymentChallans, linkedToPayment(*voucher.tdsChallan, id));
    return id;
}

qint64 BankVoucherStore::save(const std::shared_ptr<SqliteDatabase>& db, const BankVoucher& voucher,
                              DriveSyncService* drive) {
    // Checked before VoucherSave is constructed, so a refused voucher starts no save at all.
    if (const QString why = refusal(voucher); !why.isEmpty()) throw DataError(why);
    const RowMap& h = voucher.header;
    VoucherSave save(db, h.value(QStringLiteral("company_id")),
                     h.value(QStringLiteral("voucher_date")), stored_rows::text(h, "voucher_type"));
    // Has to come before commit, since the commit is what asks the drive for the sync.
    if (drive) save.syncThrough(*drive);
    const qint64 id = write(save, voucher);
    // An exception from write skips this line, and the rows inserted so far are not kept.
    save.commit();
    return id;
}

std::optional<BankVoucherRows> BankVoucherStore::rows(SqliteDatabase& db, const QString& companyId,
                                                      const QString& voucherType, qint64 id) {
    // The child queries below filter by voucher id alone, so this is the step that ties the id to
    // the company and type.
    const std::vector<QVariantMap> headers = db.query(
        QStringLiteral("SELECT * FROM payment_voucher_master WHERE id = ? AND company_id = ? AND "
                       "voucher_type = ?"),
        {id, companyId, voucherType});
    if (headers.empty()) return std::nullopt;
    BankVoucherRows stored{headers.front(), {}, {}};
    stored.clearances = db.query(
        QStringLiteral("SELECT * FROM payment_clearance_entries WHERE payment_voucher_id = ? "
                       "ORDER BY id"),
        {id});
    // Sorted by SQLite's built-in row number, not by an id column as the clearances are.
    stored.extraLines = db.query(
        QStringLiteral("SELECT * FROM payment_voucher_extra_lines WHERE payment_voucher_id = ? "
                       "ORDER BY rowid"),
        {id});
    return stored;
}

std::optional<BankVoucher> BankVoucherStore::read(SqliteDatabase& db, const QString& companyId,
                                                  const QString& voucherType, qint64 id) {
    const std::optional<BankVoucherRows> stored = rows(db, companyId, voucherType, id);
    if (!stored) return std::nullopt;
    BankVoucher voucher;
    voucher.header = stored_rows::without(stored->header, {QStringLiteral("id")});
    voucher.clearances = unlinkedFromPayment(stored->clearances);
    voucher.extraLines = unlinkedFromPayment(stored->extraLines);
    // A BankVoucher holds at most one challan and write inserts at most one, so the first row is
    // enough. The type is not tested: a voucher without a challan finds no row and tdsChallan
    // stays empty.
    const std::vector<QVariantMap> challans = db.query(
        QStringLiteral("SELECT * FROM tds_challans WHERE payment_voucher_id = ? ORDER BY id "
                       "LIMIT 1"),
        {id});
    if (!challans.empty()) voucher.tdsChallan = unlinkedFromPayment(challans).front();
    return voucher;
}

}  // namespace orvanta
