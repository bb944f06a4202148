// VoucherDbHelper: a party's bill-wise items, its open items and the first-in-first-out
// allocation of an amount over them.
#include <QtCore/QStringList>

#include <algorithm>

#include "services/db/sqlite_database.h"
#include "services/vouchers/voucher_db_helper.h"

namespace orvanta {

namespace {

// Clearances of non-cancelled vouchers of the company dated up to a date, summed per item that
// `column` points at. Bound: company, date.
QString clearedPer(const char* column) {
    const QString c = QString::fromUtf8(column);
    return QStringLiteral("(SELECT pc.") + c +
           QStringLiteral(" AS ref_id, SUM(pc.amount_cleared) AS amount FROM "
                          "payment_clearance_entries pc JOIN payment_voucher_master pv ON "
                          "pv.id = pc.payment_voucher_id WHERE pv.company_id = ? AND "
                          "pv.is_cancelled = 0 AND pv.voucher_date <= ? AND pc.") +
           c + QStringLiteral(" IS NOT NULL GROUP BY pc.") + c + QStringLiteral(")");
}

// DEBIT lines to the party in non-cancelled TDS journals of the company dated up to a date,
// summed per bill or journal that `column` points at. Bound: party, company, date.
QString tdsPer(const char* column) {
    const QString c = QString::fromUtf8(column);
    return QStringLiteral("(SELECT jm.") + c +
           QStringLiteral(" AS ref_id, SUM(je.amount) AS amount FROM journal_entries je JOIN "
                          "journal_master jm ON jm.id = je.journal_id WHERE je.entry_type = "
                          "'DEBIT' AND je.account_code = ? AND jm.company_id = ? AND "
                          "jm.is_cancelled = 0 AND jm.voucher_date <= ? AND jm.") +
           c + QStringLiteral(" IS NOT NULL GROUP BY jm.") + c + QStringLiteral(")");
}

QVariantMap item(const char* source, const QString& vType, qint64 refId, const QString& refNo,
                 const QString& refDate, const QString& drCr, int sign, double original,
                 double adjusted, double tds) {
    return {{QStringLiteral("source"), QString::fromUtf8(source)},
            {QStringLiteral("v_type"), vType},
            {QStringLiteral("ref_id"), refId},
            {QStringLiteral("ref_no"), refNo},
            {QStringLiteral("ref_date"), refDate},
            {QStringLiteral("dr_cr"), drCr},
            {QStringLiteral("sign"), sign},
            {QStringLiteral("original"), original},
            {QStringLiteral("adjusted"), adjusted},
            {QStringLiteral("tds"), tds},
            {QStringLiteral("balance_due"), std::max(0.0, original - adjusted - tds)}};
}

QString storedSide(const SqlStatement& st, int i) {
    const QString side = st.isNull(i) ? QString() : st.text(i);
    return side.isEmpty() ? QStringLiteral("DR") : side;
}

QString opposite(const QString& side) {
    return side == QLatin1String("CR") ? QStringLiteral("DR") : QStringLiteral("CR");
}

void sortByRefDate(std::vector<QVariantMap>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value(QStringLiteral("ref_date")).toString() <
               b.value(QStringLiteral("ref_date")).toString();
    });
}

}  // namespace

std::vector<QVariantMap> VoucherDbHelper::getBillWiseItems(const QString& partyCode,
                                                           const QString& companyId,
                                                           const QString& voucherType,
                                                           const QString& asOnDate) {
    auto db = sharedDatabase();
    const bool payment = voucherType == QLatin1String("PAYMENT");
    const QString mainType = payment ? QStringLiteral("PURCHASE") : QStringLiteral("SALE");
    const QString returnType = payment ? QStringLiteral("DEBIT_NOTE") : QStringLiteral("CREDIT_NOTE");
    std::vector<QVariantMap> items;

    SqlStatement bills(
        *db, QStringLiteral("SELECT im.id, im.voucher_type, im.invoice_no, im.invoice_date, "
                            "im.grand_total, COALESCE(adj.amount, 0), COALESCE(tds.amount, 0) "
                            "FROM invoice_master im LEFT JOIN ") +
                 clearedPer("against_invoice_id") +
                 QStringLiteral(" adj ON adj.ref_id = im.id LEFT JOIN ") +
                 tdsPer("tds_against_invoice_id") +
                 QStringLiteral(" tds ON tds.ref_id = im.id WHERE im.company_id = ? AND "
                                "im.account_code = ? AND im.voucher_type IN (?, ?) AND "
                                "im.is_cancelled = 0 AND im.invoice_date <= ?"));
    bills.bindAll({companyId, asOnDate, partyCode, companyId, asOnDate, companyId, partyCode,
                   mainType, returnType, asOnDate});
    while (bills.step()) {
        const bool isReturn = bills.text(1) == returnType;
        items.push_back(item("invoice", bills.text(1), bills.int64(0), bills.text(2),
                             bills.text(3), isReturn ? QStringLiteral("CR") : QStringLiteral("DR"),
                             isReturn ? -1 : 1, bills.real(4), bills.real(5), bills.real(6)));
    }

    SqlStatement openings(
        *db, QStringLiteral("SELECT ob.id, ob.bill_ref, ob.bill_date, ob.amount, ob.dr_cr, "
                            "COALESCE(adj.amount, 0) FROM opening_balance_bills ob LEFT JOIN ") +
                 clearedPer("against_opening_bill_id") +
                 QStringLiteral(" adj ON adj.ref_id = ob.id WHERE ob.company_id = ? AND "
                                "ob.account_code = ?"));
    openings.bindAll({companyId, asOnDate, companyId, partyCode});
    while (openings.step()) {
        const QString side = storedSide(openings, 4);
        const bool plus = payment ? side == QLatin1String("CR") : side == QLatin1String("DR");
        const QString ref = openings.isNull(1) ? QString() : openings.text(1);
        items.push_back(item("opening_balance", QStringLiteral("OPENING"), openings.int64(0),
                             ref.isEmpty() ? QStringLiteral("Opening Balance") : ref,
                             openings.text(2), side, plus ? 1 : -1, openings.real(3),
                             openings.real(5), 0.0));
    }

    if (payment) {
        SqlStatement journals(
            *db, QStringLiteral("SELECT j.id, j.party_bill_no, j.voucher_date, j.original, "
                                "COALESCE(adj.amount, 0), COALESCE(tds.amount, 0) FROM ("
                                "SELECT jm.id AS id, jm.party_bill_no AS party_bill_no, "
                                "jm.voucher_date AS voucher_date, SUM(je.amount) AS original "
                                "FROM journal_master jm JOIN journal_entries je ON "
                                "je.journal_id = jm.id WHERE jm.company_id = ? AND "
                                "jm.is_cancelled = 0 AND jm.party_bill_no IS NOT NULL AND "
                                "jm.party_bill_no <> '' AND jm.voucher_date <= ? AND "
                                "je.entry_type = 'CREDIT' AND je.account_code = ? "
                                "GROUP BY jm.id) j LEFT JOIN ") +
                     clearedPer("against_journal_id") +
                     QStringLiteral(" adj ON adj.ref_id = j.id LEFT JOIN ") +
                     tdsPer("tds_against_journal_id") +
                     QStringLiteral(" tds ON tds.ref_id = j.id"));
        journals.bindAll({companyId, asOnDate, partyCode, companyId, asOnDate, partyCode,
                          companyId, asOnDate});
        while (journals.step()) {
            items.push_back(item("journal", QStringLiteral("JOURNAL"), journals.int64(0),
                                 journals.text(1), journals.text(2), QStringLiteral("DR"), 1,
                                 journals.real(3), journals.real(4), journals.real(5)));
        }
    }
    sortByRefDate(items);
    return items;
}

std::vector<QVariantMap> VoucherDbHelper::getOpenItemsForParty(const QString& partyCode,
                                                               const QString& companyId,
                                                               const QString& voucherType) {
    // On a payment the stored sides of opening bills and on-account amounts read the other way
    // round: a supplier's opening bill (stored "CR") is what the payment settles, and an
    // earlier advance (stored "DR") only offsets it.
    const bool flip = voucherType == QLatin1String("PAYMENT");
    std::vector<QVariantMap> open;
    for (const QVariantMap& bill : getBillWiseItems(partyCode, companyId, voucherType)) {
        const double due = bill.value(QStringLiteral("balance_due")).toDouble();
        if (!(due > 0.01)) continue;
        const QString source = bill.value(QStringLiteral("source")).toString();
        QString side = bill.value(QStringLiteral("dr_cr")).toString();
        if (flip && source == QLatin1String("opening_balance")) side = opposite(side);
        open.push_back({{QStringLiteral("source"), source},
                        {QStringLiteral("ref_id"), bill.value(QStringLiteral("ref_id"))},
                        {QStringLiteral("ref_no"), bill.value(QStringLiteral("ref_no"))},
                        {QStringLiteral("ref_date"), bill.value(QStringLiteral("ref_date"))},
                        {QStringLiteral("dr_cr"), side},
                        {QStringLiteral("balance_due"), due}});
    }

    auto db = sharedDatabase();
    SqlStatement onAccount(
        *db, QStringLiteral("SELECT pc.id, pc.ref_no, pc.ref_date, pc.dr_cr, pc.amount_cleared, "
                            "COALESCE(used.amount, 0) FROM payment_clearance_entries pc JOIN "
                            "payment_voucher_master pv ON pv.id = pc.payment_voucher_id LEFT JOIN "
                            "(SELECT c.against_clearance_id AS ref_id, SUM(c.amount_cleared) AS "
                            "amount FROM payment_clearance_entries c JOIN payment_voucher_master "
                            "v ON v.id = c.payment_voucher_id WHERE v.company_id = ? AND "
                            "v.is_cancelled = 0 AND c.against_clearance_id IS NOT NULL GROUP BY "
                            "c.against_clearance_id) used ON used.ref_id = pc.id WHERE "
                            "pc.clearance_type = 'ON_ACCOUNT' AND pv.company_id = ? AND "
                            "pv.account_code = ? AND pv.voucher_type = ? AND pv.is_cancelled = 0"));
    onAccount.bindAll({companyId, companyId, partyCode, voucherType});
    while (onAccount.step()) {
        const double rest = onAccount.real(4) - onAccount.real(5);
        if (!(rest > 0.01)) continue;
        const QString side = storedSide(onAccount, 3);
        open.push_back({{QStringLiteral("source"), QStringLiteral("clearance")},
                        {QStringLiteral("ref_id"), onAccount.int64(0)},
                        {QStringLiteral("ref_no"), onAccount.text(1)},
                        {QStringLiteral("ref_date"), onAccount.text(2)},
                        {QStringLiteral("dr_cr"), flip ? opposite(side) : side},
                        {QStringLiteral("balance_due"), rest}});
    }
    sortByRefDate(open);
    return open;
}

std::vector<QVariantMap> VoucherDbHelper::suggestFifoAllocation(
    const std::vector<QVariantMap>& openItems, double amount) {
    std::vector<QVariantMap> allocation;
    double remaining = amount;
    for (const QVariantMap& open : openItems) {
        if (remaining <= 0.01) break;
        const double due = open.value(QStringLiteral("balance_due")).toDouble();
        double allocated = due;
        if (open.value(QStringLiteral("dr_cr")).toString() == QLatin1String("CR")) {
            remaining += due;
        } else {
            allocated = std::min(due, remaining);
            remaining -= allocated;
        }
        QVariantMap copy = open;
        copy.insert(QStringLiteral("allocated"), allocated);
        copy.insert(QStringLiteral("selected"), true);
        allocation.push_back(std::move(copy));
    }
    return allocation;
}

}  // namespace orvanta
