#include "screens/desktop/welcome/transactions_state.h"

#include <qcoro/qcorotimer.h>
#include <QtCore/QDebug>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>

#include "language/app_strings.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/last_gstr1_json.h"
#include "services/prefs/preference_store.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/clock.h"
#include "utils/json.h"
#include "utils/money.h"
#include "utils/outside_json.h"
#include "utils/date_text.h"

namespace orvanta {

namespace {

constexpr int kRecentLimit = 20;
constexpr int kBarBox = 90;
constexpr int kBarMinimum = 4;

QString isoDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString textOrEmpty(const SqlStatement& st, int i) {
    return st.isNull(i) ? QString() : st.text(i);
}

// The snapshot's non-empty "name" when the text is a JSON object, else nothing.
QString snapshotName(const QString& snapshot) {
    if (snapshot.trimmed().isEmpty()) return QString();
    const Json parsed = OutsideJson::parseOrDiscarded(snapshot, OutsideJson::kMaxStoredBytes);
    if (!parsed.is_object()) return QString();
    const auto it = parsed.find("name");
    if (it == parsed.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get<std::string>());
}

double rounded(double sum) {
    return money::fromPaise(money::toPaise(sum));
}

}  // namespace

TransactionsState::TransactionsState(QString companyId, DatabaseSource database,
                                                       QObject* parent)
    : QObject(parent), companyId_(std::move(companyId)), database_(std::move(database)) {
    if (!database_) database_ = []() { return DatabaseHelper::instance().database(); };
}

bool TransactionsState::allLoaded() const {
    return recent_ && week_ && gst_ && gstr1Loaded_ && tds_ && fyNoticeLoaded_;
}

template <typename T, typename Load, typename Store>
QCoro::Task<> TransactionsState::run(QPointer<TransactionsState> self,
                                              int generation, Section section,
                                              const char* errorPrefix, T fallback, Load load,
                                              Store store) {
    // Back to the event loop first, so that the sections show their progress and the six
    // loads are separate steps.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || self->generation_ != generation) co_return;
    T result = std::move(fallback);
    try {
        result = load(*self);
    } catch (const std::exception& e) {
        if (errorPrefix)
            qDebug().noquote() << QString::fromUtf8(errorPrefix) + QString::fromUtf8(e.what());
    }
    store(*self, std::move(result));
    Q_EMIT self->sectionLoaded(section);
}

void TransactionsState::refresh() {
    const int generation = ++generation_;
    recent_.reset();
    week_.reset();
    gst_.reset();
    gstr1_.reset();
    gstr1Loaded_ = false;
    tds_.reset();
    fyNotice_.reset();
    fyNoticeLoaded_ = false;
    QPointer<TransactionsState> self(this);
    using S = TransactionsState;

    run(
        self, generation, Section::recent,
        "Error fetching recent transactions: ", std::vector<RecentGroup>{},
        [](S& s) { return fetchRecentTransactions(*s.database_(), s.companyId_, Clock::today()); },
        [](S& s, std::vector<RecentGroup> r) { s.recent_ = std::move(r); });
    run(
        self, generation, Section::week, "Error fetching week summary: ", WeekSummary{},
        [](S& s) { return fetchWeekSummary(*s.database_(), s.companyId_, Clock::now()); },
        [](S& s, WeekSummary r) { s.week_ = r; });
    run(
        self, generation, Section::gst, "Error fetching GST/E-Way summary: ", GstMonthSummary{},
        [](S& s) { return fetchGstSummary(*s.database_(), s.companyId_, Clock::today()); },
        [](S& s, GstMonthSummary r) { s.gst_ = r; });
    run(
        self, generation, Section::gstr1, nullptr, std::optional<Gstr1Info>{},
        [](S& s) { return fetchLastGstr1Info(PreferenceStore::instance(), s.companyId_); },
        [](S& s, std::optional<Gstr1Info> r) {
            s.gstr1_ = std::move(r);
            s.gstr1Loaded_ = true;
        });
    run(
        self, generation, Section::tds,
        "Error fetching TDS pending: ", std::vector<TdsPendingLine>{},
        [](S& s) { return fetchTdsPending(*s.database_(), s.companyId_, Clock::today()); },
        [](S& s, std::vector<TdsPendingLine> r) { s.tds_ = std::move(r); });
    // The year notice stays silent when it cannot be read.
    run(
        self, generation, Section::fyNotice, nullptr, std::optional<int>{},
        [](S& s) { return FinancialYearHelper::lockNoticeFYFor(*s.database_(), s.companyId_); },
        [](S& s, std::optional<int> r) {
            s.fyNotice_ = r;
            s.fyNoticeLoaded_ = true;
        });
}

// ---- the loads ----------------------------------------------------------------------------

std::vector<RecentGroup> TransactionsState::fetchRecentTransactions(
    SqliteDatabase& db, const QString& companyId, const QDate& today) {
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
    st.bindAll({companyId, kRecentLimit, companyId, kRecentLimit});
    std::vector<RecentVoucher> all;
    while (st.step()) {
        RecentVoucher v;
        v.voucherType = textOrEmpty(st, 0);
        v.voucherNo = textOrEmpty(st, 1);
        v.date = textOrEmpty(st, 2);
        v.amount = st.isNull(3) ? 0.0 : st.real(3);
        v.id = st.isNull(4) ? 0 : st.int64(4);
        v.partyName = snapshotName(textOrEmpty(st, 5));
        if (v.partyName.isEmpty() && !textOrEmpty(st, 7).trimmed().isEmpty())
            v.partyName = textOrEmpty(st, 6);
        all.push_back(std::move(v));
    }
    std::stable_sort(all.begin(), all.end(), [](const RecentVoucher& a, const RecentVoucher& b) {
        if (a.date != b.date) return a.date > b.date;
        return a.id > b.id;
    });

    const QString todayText = isoDate(today);
    std::vector<RecentGroup> groups;
    for (const QString& type : recentTypeOrder()) {
        RecentGroup group{type, {}};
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

WeekSummary TransactionsState::fetchWeekSummary(SqliteDatabase& db,
                                                         const QString& companyId,
                                                         const QDateTime& now) {
    const QString start = isoDate(now.addSecs(-7 * 24 * 3600).date());
    SqlStatement st(
        db, QStringLiteral("SELECT COALESCE(SUM(CASE WHEN voucher_type = 'SALE' THEN grand_total "
                           "END), 0), COALESCE(SUM(CASE WHEN voucher_type = 'PURCHASE' THEN "
                           "grand_total END), 0) FROM invoice_master WHERE company_id = ? AND "
                           "is_cancelled = 0 AND invoice_date >= ? AND voucher_type IN ('SALE', "
                           "'PURCHASE')"));
    st.bindAll({companyId, start});
    st.step();
    WeekSummary week;
    week.sales = rounded(st.real(0));
    week.purchase = rounded(st.real(1));
    week.pending = VoucherDbHelper::pendingSaleBalance(db, companyId);
    return week;
}

GstMonthSummary TransactionsState::fetchGstSummary(SqliteDatabase& db,
                                                            const QString& companyId,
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
    st.bindAll({companyId, isoDate(first), isoDate(first.addMonths(1))});
    qint64 sale = 0, creditNote = 0, purchase = 0, debitNote = 0;
    while (st.step()) {
        const QString type = st.text(0);
        const qint64 tax = money::toPaise(st.real(1));
        if (type == QLatin1String("SALE")) sale = tax;
        if (type == QLatin1String("CREDIT_NOTE")) creditNote = tax;
        if (type == QLatin1String("PURCHASE")) purchase = tax;
        if (type == QLatin1String("DEBIT_NOTE")) debitNote = tax;
    }
    const qint64 output = sale - creditNote;
    const qint64 input = purchase - debitNote;
    return {money::fromPaise(output), money::fromPaise(input), money::fromPaise(output - input)};
}

std::optional<Gstr1Info> TransactionsState::fetchLastGstr1Info(const PreferenceStore& prefs,
                                                               const QString& companyId) {
    const std::optional<LastGstr1Json> last = LastGstr1JsonPrefs::read(prefs, companyId);
    if (!last) return std::nullopt;
    return Gstr1Info{last->date, last->month};
}

QString TransactionsState::lastGstr1Text(const Gstr1Info& info) {
    const QDate day = QDate::fromString(info.date, Qt::ISODate);
    const bool monthForm = info.month.size() == 6 &&
                           QDate::fromString(QStringLiteral("01") + info.month,
                                             QStringLiteral("ddMMyyyy"))
                               .isValid();
    return AppStrings::template_(
        QStringLiteral("txn_last_gstr1_value_template"),
        {{QStringLiteral("date"),
          day.isValid() ? date_text::hyphenated(day) : info.date},
         {QStringLiteral("month"),
          monthForm ? QString(info.month.left(2) + QLatin1Char('-') + info.month.mid(2))
                    : info.month}});
}

std::vector<TdsPendingLine> TransactionsState::fetchTdsPending(SqliteDatabase& db,
                                                                        const QString& companyId,
                                                                        const QDate& today) {
    SqlStatement st(db, QStringLiteral("SELECT account_code, name_en FROM ledgers WHERE "
                                       "company_id = ? AND account_code GLOB 'ACC_TDS_*' AND "
                                       "account_code <> 'ACC_TDS_RECEIVABLE' ORDER BY name_en"));
    st.bindAll({companyId});
    std::vector<std::pair<QString, QString>> ledgers;
    while (st.step()) ledgers.emplace_back(st.text(0), textOrEmpty(st, 1));

    // The ledger engine's balance (stored opening included) of every line up to today.
    const QString tomorrow = isoDate(today.addDays(1));
    std::vector<TdsPendingLine> lines;
    for (const auto& [code, name] : ledgers) {
        const qint64 balance =
            money::toPaise(LedgerReportHelper::getOpeningBalance(db, code, companyId, tomorrow));
        if (std::llabs(balance) < 50) continue;
        lines.emplace_back(name.isEmpty() ? code : name, money::fromPaise(-balance));
    }
    return lines;
}

// ---- formats and card rules ---------------------------------------------------------------

const std::vector<QString>& TransactionsState::recentTypeOrder() {
    static const std::vector<QString> order{
        QStringLiteral("SALE"),        QStringLiteral("PURCHASE"), QStringLiteral("DEBIT_NOTE"),
        QStringLiteral("CREDIT_NOTE"), QStringLiteral("PAYMENT"),  QStringLiteral("RECEIPT")};
    return order;
}

QString TransactionsState::typeNameKey(const QString& voucherType) {
    return QStringLiteral("vtype_") + voucherType.toLower();
}

QString TransactionsState::formatGstAmount(double amount) {
    return QStringLiteral("₹") + money::formatIndian(amount, 2);
}

QString TransactionsState::formatIndianAmount(double amount, AppLanguage language) {
    if (amount >= 100000)
        return QStringLiteral("₹") + QString::number(money::round(amount / 100000, 1), 'f', 1) +
               QLatin1Char(' ') + AppStrings::get(QStringLiteral("amount_lakh_suffix"), language);
    if (amount >= 1000)
        return QStringLiteral("₹") + QString::number(money::round(amount / 1000, 0), 'f', 0) +
               QLatin1Char('k');
    return formatRecentAmount(amount);
}

QString TransactionsState::formatRecentAmount(double amount) {
    const double whole = money::round(amount, 0);
    return QStringLiteral("₹") + QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

int TransactionsState::barHeight(double amount, const WeekSummary& week) {
    const double largest = std::max({week.sales, week.purchase, 1.0});
    const double height = amount / largest * kBarBox;
    return std::max(kBarMinimum, static_cast<int>(money::round(height, 0)));
}

bool TransactionsState::gstPayable(const GstMonthSummary& gst) {
    return money::toPaise(gst.gstBalance) >= 0;
}

QString TransactionsState::tdsAmountText(double amount) {
    const qint64 paise = money::toPaise(amount);
    return formatGstAmount(money::fromPaise(std::llabs(paise))) +
           (paise < 0 ? QStringLiteral(" Dr") : QString());
}

double TransactionsState::tdsTotal(const std::vector<TdsPendingLine>& lines) {
    qint64 total = 0;
    for (const auto& line : lines) total += money::toPaise(line.second);
    return money::fromPaise(total);
}

std::optional<QString> TransactionsState::gstr1NoticeMonth() {
    if (!VoucherLockHelper::isGstr1LockNoticeDue()) return std::nullopt;
    const QDate today = Clock::today();
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate previous = today.addMonths(-1);
    return QString::fromLatin1(kMonths[previous.month() - 1]) + QLatin1Char('-') +
           QString::number(previous.year());
}

}  // namespace orvanta
