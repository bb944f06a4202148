/*
 * Reads the dashboard's figures for one company from the database: recent vouchers by type, the
 * last week's sales and purchases, the month's GST and the TDS balances. Each figure is a separate
 * read on the caller's connection, so they can be asked for in any order. Dates are compared as
 * yyyy-mm-dd text, which sorts in date order only while each stored date keeps that form. The sums
 * taken here go through whole paise before they are returned.
 */
#include "services/reports/dashboard_figures.h"

#include <algorithm>
#include <cstdlib>

#include "services/accounts/tds_ledgers.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/json.h"
#include "utils/money.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

constexpr int kDashRecentLimit = 20;

// The zero padding makes text order equal date order: 5 March 2024 gives 2024-03-05, while
// 2024-3-5 would sort after 2024-12-01.
QString dashIsoDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// A NULL column becomes an empty string, so callers test only for emptiness.
QString dashText(const SqlStatement& st, int i) {
    return st.isNull(i) ? QString() : st.text(i);
}

// The snapshot's non-empty "name" when the text is a JSON object, else nothing.
QString dashSnapshotName(const QString& snapshot) {
    // Payments and receipts select NULL as their snapshot, so they leave here without a parse.
    if (snapshot.trimmed().isEmpty()) return QString();
    const Json parsed = OutsideJson::parseOrDiscarded(snapshot, OutsideJson::kMaxStoredBytes);
    if (!parsed.is_object()) return QString();
    const auto it = parsed.find("name");
    if (it == parsed.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get<std::string>());
}

// Going through whole paise drops the binary residue of a sum of doubles: 0.1 + 0.2 comes back as
// 0.3.
double dashRounded(double sum) {
    return money::fromPaise(money::toPaise(sum));
}

}  // namespace

// This is both the order of the groups and a filter: recent() reads vouchers of a type not listed
// here but puts them in no group.
const std::vector<QString>& DashboardFigures::recentTypeOrder() {
    static const std::vector<QString> order{
        QStringLiteral("SALE"),        QStringLiteral("PURCHASE"), QStringLiteral("DEBIT_NOTE"),
        QStringLiteral("CREDIT_NOTE"), QStringLiteral("PAYMENT"),  QStringLiteral("RECEIPT")};
    return order;
}

// The limit applies to each table before the rows are split by type. If the 20 latest bills are
// all sales, an older purchase is not read and PURCHASE gets no group.
std::vector<RecentGroup> DashboardFigures::recent(SqliteDatabase& db, const QString& companyId,
                                                 const QDate& today) {
    // One statement: the 20 latest bills and the 20 latest payments and receipts, each with
    // its party's ledger name (one look-up a row).
    SqlStatement st(
        db,
        QStringLiteral(
            "SELECT * FROM (SELECT im.voucher_type, im.invoice_no, im.invoice_date, "
            "im.grand_total, im.id, im.party_snapshot_json, (SELECT l.name_en FROM ledgers l "
            "WHERE l.company_id = im.company_id AND l.account_code = im.account_code ORDER BY "
            "l.rowid LIMIT 1), im.account_code FROM invoice_master im WHERE im.company_id = ? AND "
            "im.is_cancelled = 0 ORDER BY im.invoice_date DESC, im.id DESC LIMIT ?) "
            "UNION ALL SELECT * FROM (SELECT pv.voucher_type, pv.voucher_no, pv.voucher_date, "
            "pv.total_amount, pv.id, NULL, (SELECT l.name_en FROM ledgers l WHERE "
            "l.company_id = pv.company_id AND l.account_code = pv.account_code ORDER BY l.rowid "
            "LIMIT 1), pv.account_code FROM payment_voucher_master pv WHERE pv.company_id = ? "
            "AND pv.is_cancelled = 0 ORDER BY pv.voucher_date DESC, pv.id DESC LIMIT ?)"));
    st.bindAll({companyId, kDashRecentLimit, companyId, kDashRecentLimit});
    std::vector<RecentVoucher> all;
    while (st.step()) {
        RecentVoucher v;
        v.voucherType = dashText(st, 0);
        v.voucherNo = dashText(st, 1);
        v.date = dashText(st, 2);
        v.amount = st.isNull(3) ? 0.0 : st.real(3);
        v.id = st.isNull(4) ? 0 : st.int64(4);
        // The name held in the bill's snapshot wins over the ledger's present name. The ledger
        // name is used only when the row has an account code; otherwise the party stays empty.
        v.partyName = dashSnapshotName(dashText(st, 5));
        if (v.partyName.isEmpty() && !dashText(st, 7).trimmed().isEmpty())
            v.partyName = dashText(st, 6);
        all.push_back(std::move(v));
    }
    // The two halves arrive one after the other, so they are merged newest first here. The
    // grouping below depends on this order, since it takes the first row it meets that is not
    // dated today.
    std::stable_sort(all.begin(), all.end(), [](const RecentVoucher& a, const RecentVoucher& b) {
        if (a.date != b.date) return a.date > b.date;
        return a.id > b.id;
    });

    const QString todayText = dashIsoDate(today);
    std::vector<RecentGroup> groups;
    for (const QString& type : recentTypeOrder()) {
        RecentGroup group{type, {}};
        // Points into `all`, which must not change while the groups are built. With today
        // 2024-03-05 and sales dated 03-05, 03-05, 03-02 and 03-01, the group holds the first
        // three.
        const RecentVoucher* earlier = nullptr;
        for (const RecentVoucher& v : all) {
            if (v.voucherType != type) continue;
            if (v.date == todayText)
                group.rows.push_back(v);
            else if (!earlier)
                earlier = &v;
        }
        if (earlier) group.rows.push_back(*earlier);
        if (!group.rows.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

WeekSummary DashboardFigures::week(SqliteDatabase& db, const QString& companyId,
                                   const QDateTime& now) {
    // The start day counts in full: at 15:00 on 2024-03-08 the start is 2024-03-01, and a bill of
    // any hour that day is included.
    const QString start = dashIsoDate(now.addSecs(-7 * 24 * 3600).date());
    SqlStatement st(
        db, QStringLiteral("SELECT COALESCE(SUM(CASE WHEN voucher_type = 'SALE' THEN grand_total "
                           "END), 0), COALESCE(SUM(CASE WHEN voucher_type = 'PURCHASE' THEN "
                           "grand_total END), 0) FROM invoice_master WHERE company_id = ? AND "
                           "is_cancelled = 0 AND invoice_date >= ? AND voucher_type IN ('SALE', "
                           "'PURCHASE')"));
    st.bindAll({companyId, start});
    // An aggregate without GROUP BY yields one row even when no bill matches, and COALESCE turns
    // its NULL sums into 0.
    st.step();
    WeekSummary week;
    week.sales = dashRounded(st.real(0));
    week.purchase = dashRounded(st.real(1));
    // No date is passed, so the week's start does not limit this figure.
    week.pending = VoucherDbHelper::pendingSaleBalance(db, companyId);
    return week;
}

GstMonthSummary DashboardFigures::gstMonth(SqliteDatabase& db, const QString& companyId,
                                           const QDate& today) {
    // The month as a date range (the same rows as "yyyy-mm-%" for yyyy-mm-dd dates), so the
    // date index serves.
    const QDate first(today.year(), today.month(), 1);
    SqlStatement st(
        db, QStringLiteral("SELECT voucher_type, COALESCE(SUM(cgst_total + sgst_total + "
                           "igst_total), 0) FROM invoice_master WHERE company_id = ? AND "
                           "is_cancelled = 0 AND invoice_date >= ? AND invoice_date < ? AND "
                           "voucher_type IN ('SALE', 'CREDIT_NOTE', 'PURCHASE', 'DEBIT_NOTE') "
                           "GROUP BY voucher_type"));
    // The end is exclusive, so the month's length does not matter: in December 2024 the range runs
    // from 2024-12-01 to before 2025-01-01.
    st.bindAll({companyId, dashIsoDate(first), dashIsoDate(first.addMonths(1))});
    // GROUP BY returns no row for a type without bills, so these zeros stand for it.
    qint64 sale = 0, creditNote = 0, purchase = 0, debitNote = 0;
    while (st.step()) {
        const QString type = st.text(0);
        const qint64 tax = money::toPaise(st.real(1));
        if (type == QLatin1String("SALE")) sale = tax;
        if (type == QLatin1String("CREDIT_NOTE")) creditNote = tax;
        if (type == QLatin1String("PURCHASE")) purchase = tax;
        if (type == QLatin1String("DEBIT_NOTE")) debitNote = tax;
    }
    // Notes reduce their own side: sales tax 1800 less credit notes 180 gives output 1620, and
    // with input 900 the net is 720. The net is negative when input is larger.
    const qint64 output = sale - creditNote;
    const qint64 input = purchase - debitNote;
    return {money::fromPaise(output), money::fromPaise(input), money::fromPaise(output - input)};
}

std::vector<TdsPendingLine> DashboardFigures::tdsPending(SqliteDatabase& db,
                                                         const QString& companyId,
                                                         const QDate& today) {
    // The ledger engine's balance (stored opening included) of every line up to today.
    const QString tomorrow = dashIsoDate(today.addDays(1));
    std::vector<TdsPendingLine> lines;
    for (const auto& [code, name] : TdsLedgers::list(db, companyId, TdsLedgers::Which::payable)) {
        // An opening balance stops before its date, so asking for tomorrow's takes in today's
        // lines.
        const qint64 balance =
            money::toPaise(LedgerReportHelper::getOpeningBalance(db, code, companyId, tomorrow));
        // Balances under half a rupee either way are left out: 49 paise is skipped, 50 is kept.
        if (std::llabs(balance) < 50) continue;
        // The sign is turned so that a balance of -1250 shows as 1250 payable; a positive balance
        // shows as negative. A ledger without a name shows its code.
        lines.emplace_back(name.isEmpty() ? code : name, money::fromPaise(-balance));
    }
    return lines;
}

}  // namespace orvanta
