/*
 * Loads the dashboard's figures one section at a time and turns amounts, months and balances into
 * the text and sizes its cards show. refresh() clears the results and hands run() a load and a
 * store function for each section; run() yields to the event loop, calls the load, stores its
 * result or the fallback, then emits sectionLoaded. What ties these steps together is generation_,
 * which marks the runs of an earlier refresh as stale. The database figures come from
 * DashboardFigures and FinancialYearHelper, the last GSTR-1 from the preferences. The formatting
 * functions are static and work without a loaded state.
 */
#include "screens/desktop/welcome/transactions_state.h"

#include <qcoro/qcorotimer.h>
#include <QtCore/QDebug>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/last_gstr1_json.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/clock.h"
#include "utils/date_text.h"
#include "utils/money.h"

namespace orvanta {

namespace {

constexpr int kBarBox = 90;
// A zero or very small amount still gets a bar of this height.
constexpr int kBarMinimum = 4;

}  // namespace

TransactionsState::TransactionsState(const DesktopSources& sources, QString companyId,
                                     QObject* parent)
    : QObject(parent),
      companyId_(std::move(companyId)),
      books_(sources.books),
      prefs_(sources.prefs) {}

// The GSTR-1 and year notice results may be empty even after loading, so their flags are tested;
// for the other four a filled optional is itself the sign of arrival.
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
    // While the coroutine was suspended the state may have been destroyed or refresh() called
    // again. The pointer has to be tested before generation_ is read through it.
    if (!self || self->generation_ != generation) co_return;
    T result = std::move(fallback);
    try {
        // The load is a plain call with no suspension, so the check above still holds when the
        // result is stored. If it throws, the assignment never happens and `result` keeps the
        // fallback.
        result = load(*self);
    } catch (const std::exception& e) {
        // A null prefix means that the failure is not logged; the fallback is stored either way.
        if (errorPrefix)
            qDebug().noquote() << QString::fromUtf8(errorPrefix) + QString::fromUtf8(e.what());
    }
    // Storing comes before the signal so that a slot reading the section finds its new value. The
    // section counts as loaded after a failure too, which lets allLoaded() become true.
    store(*self, std::move(result));
    Q_EMIT self->sectionLoaded(section);
}

void TransactionsState::refresh() {
    // Raising the number before anything else makes runs still waiting from an earlier refresh end
    // without storing or signalling.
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

    // The returned task is dropped on purpose: a QCoro task starts at once and its coroutine
    // carries on without the task object. The lambdas capture nothing and get the state as an
    // argument, so they hold no reference that could outlive it.
    run(
        self, generation, Section::recent,
        "Error fetching recent transactions: ", std::vector<RecentGroup>{},
        [](S& s) {
            return fetchRecentTransactions(*s.books_->database(), s.companyId_, Clock::today());
        },
        [](S& s, std::vector<RecentGroup> r) { s.recent_ = std::move(r); });
    run(
        self, generation, Section::week, "Error fetching week summary: ", WeekSummary{},
        [](S& s) { return fetchWeekSummary(*s.books_->database(), s.companyId_, Clock::now()); },
        [](S& s, WeekSummary r) { s.week_ = r; });
    run(
        self, generation, Section::gst, "Error fetching GST/E-Way summary: ", GstMonthSummary{},
        [](S& s) { return fetchGstSummary(*s.books_->database(), s.companyId_, Clock::today()); },
        [](S& s, GstMonthSummary r) { s.gst_ = r; });
    run(
        self, generation, Section::gstr1, nullptr, std::optional<Gstr1Info>{},
        [](S& s) { return fetchLastGstr1Info(s.prefs_(), s.companyId_); },
        [](S& s, std::optional<Gstr1Info> r) {
            // An empty value is a valid outcome here, so the flag records that the load has
            // finished.
            s.gstr1_ = std::move(r);
            s.gstr1Loaded_ = true;
        });
    run(
        self, generation, Section::tds,
        "Error fetching TDS pending: ", std::vector<TdsPendingLine>{},
        [](S& s) { return fetchTdsPending(*s.books_->database(), s.companyId_, Clock::today()); },
        [](S& s, std::vector<TdsPendingLine> r) { s.tds_ = std::move(r); });
    // The year notice stays silent when it cannot be read.
    run(
        self, generation, Section::fyNotice, nullptr, std::optional<int>{},
        [](S& s) {
            return FinancialYearHelper::lockNoticeFYFor(*s.books_->database(), s.companyId_);
        },
        [](S& s, std::optional<int> r) {
            s.fyNotice_ = r;
            s.fyNoticeLoaded_ = true;
        });
}

// ---- the loads ----------------------------------------------------------------------------

std::vector<RecentGroup> TransactionsState::fetchRecentTransactions(
    SqliteDatabase& db, const QString& companyId, const QDate& today) {
    return DashboardFigures::recent(db, companyId, today);
}

WeekSummary TransactionsState::fetchWeekSummary(SqliteDatabase& db, const QString& companyId,
                                                const QDateTime& now) {
    return DashboardFigures::week(db, companyId, now);
}

GstMonthSummary TransactionsState::fetchGstSummary(SqliteDatabase& db, const QString& companyId,
                                                   const QDate& today) {
    return DashboardFigures::gstMonth(db, companyId, today);
}

std::optional<Gstr1Info> TransactionsState::fetchLastGstr1Info(const PreferenceStore& prefs,
                                                               const QString& companyId) {
    const std::optional<LastGstr1Json> last = LastGstr1JsonPrefs::read(prefs, companyId);
    if (!last) return std::nullopt;
    return Gstr1Info{last->date, last->month};
}

QString TransactionsState::lastGstr1Text(const Gstr1Info& info) {
    const QDate day = QDate::fromString(info.date, Qt::ISODate);
    // The month is split only if it is six characters that form a real month: "112026" is tested
    // as "01112026" and becomes "11-2026", while "132026" fails and is shown unchanged.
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
    return DashboardFigures::tdsPending(db, companyId, today);
}

// ---- formats and card rules ---------------------------------------------------------------

const std::vector<QString>& TransactionsState::recentTypeOrder() {
    return DashboardFigures::recentTypeOrder();
}

// For example "DEBIT_NOTE" gives "vtype_debit_note".
QString TransactionsState::typeNameKey(const QString& voucherType) {
    return QStringLiteral("vtype_") + voucherType.toLower();
}

QString TransactionsState::formatGstAmount(double amount) {
    return QStringLiteral("₹") + money::formatIndian(amount, 2);
}

QString TransactionsState::formatIndianAmount(double amount, AppLanguage language) {
    // The branch is chosen from the unrounded amount: 250000 gives 2.5 with the lakh suffix, but
    // 99999 stays below the limit and gives "₹100k". Negative amounts match neither limit and are
    // written out in whole rupees.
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
    // Negative zero compares equal to 0 but would print as "-0", so it is replaced by plain zero.
    return QStringLiteral("₹") + QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

int TransactionsState::barHeight(double amount, const WeekSummary& week) {
    // The 1.0 keeps the divisor above zero in a week without sales or purchases. With sales of
    // 50000 and purchases of 20000 the bars are 90 and 36; an amount of 1000 would come to 1.8,
    // round to 2 and be raised to 4.
    const double largest = std::max({week.sales, week.purchase, 1.0});
    const double height = amount / largest * kBarBox;
    return std::max(kBarMinimum, static_cast<int>(money::round(height, 0)));
}

bool TransactionsState::gstPayable(const GstMonthSummary& gst) {
    // The sign is judged after conversion to paise, not on the raw double.
    return money::toPaise(gst.gstBalance) >= 0;
}

QString TransactionsState::tdsAmountText(double amount) {
    // Magnitude and sign both come from the same paise value, so " Dr" can't follow an amount that
    // converts to zero. For example -1500 gives "₹1,500.00 Dr".
    const qint64 paise = money::toPaise(amount);
    return formatGstAmount(money::fromPaise(std::llabs(paise))) +
           (paise < 0 ? QStringLiteral(" Dr") : QString());
}

double TransactionsState::tdsTotal(const std::vector<TdsPendingLine>& lines) {
    // Adding integers keeps binary fraction errors from building up over the lines. An empty list
    // gives zero.
    qint64 total = 0;
    for (const auto& line : lines) total += money::toPaise(line.second);
    return money::fromPaise(total);
}

std::optional<QString> TransactionsState::gstr1NoticeMonth() {
    if (!VoucherLockHelper::isGstr1LockNoticeDue()) return std::nullopt;
    const QDate today = Clock::today();
    // These names are fixed English text and do not follow the app language.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // QDate moves a day the shorter month lacks to that month's end, so 31 March still leads to
    // February. In January the step also changes the year: 10 January 2026 gives "Dec-2025".
    const QDate previous = today.addMonths(-1);
    return QString::fromLatin1(kMonths[previous.month() - 1]) + QLatin1Char('-') +
           QString::number(previous.year());
}

}  // namespace orvanta
