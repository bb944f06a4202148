#pragma once
// What the transactions dashboard shows and every rule it applies, apart from its widgets: the
// six figures read from the company database and the preferences, their formats, and the card's
// choices (bar heights, the GST balance cell, the TDS lines, the lock notices).
//
// The loads are static functions that raise DataError; the state runs each as a coroutine of
// its own, catches its error (the dashboard never shows one) and keeps its fallback. Results of
// a refresh that was superseded, or that arrive after the state went, are dropped.
#include <qcoro/qcorotask.h>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "language/app_language.h"
#include "screens/desktop/desktop_sources.h"
#include "services/reports/dashboard_figures.h"

namespace orvanta {

class CompanyBooks;
class PreferenceStore;
class SqliteDatabase;

struct Gstr1Info {
    QString date;
    QString month;
};

class TransactionsState final : public QObject {
    Q_OBJECT
  public:
    enum class Section { recent, week, gst, gstr1, tds, fyNotice };
    // Every load reads the books of `sources`, the last GSTR-1 its preferences.
    TransactionsState(const DesktopSources& sources, QString companyId, QObject* parent = nullptr);

    const QString& companyId() const { return companyId_; }

    // Forgets the figures and starts the six loads; each result arrives on its own
    // (sectionLoaded). Nothing waits for another.
    void refresh();
    // How many refreshes ran (the first one in the constructor's caller).
    int refreshCount() const { return generation_; }
    // True once every section of the latest refresh has its result.
    bool allLoaded() const;

    // Each result, or nothing while it loads.
    const std::optional<std::vector<RecentGroup>>& recent() const { return recent_; }
    const std::optional<WeekSummary>& week() const { return week_; }
    const std::optional<GstMonthSummary>& gst() const { return gst_; }
    // Loaded and absent are told apart by gstr1Loaded().
    const std::optional<Gstr1Info>& gstr1() const { return gstr1_; }
    bool gstr1Loaded() const { return gstr1Loaded_; }
    const std::optional<std::vector<TdsPendingLine>>& tds() const { return tds_; }
    const std::optional<int>& fyLockNotice() const { return fyNotice_; }
    bool fyNoticeLoaded() const { return fyNoticeLoaded_; }

    // ---- the loads (RAISE DataError) --------------------------------------------------------

    // Per type in the order of recentTypeOrder(): every record dated `today`, then the first
    // one that is not, from the 20 latest non-cancelled bills and the 20 latest payments and
    // receipts (date, then id, descending). Types without a record are left out.
    static std::vector<RecentGroup> fetchRecentTransactions(SqliteDatabase& db,
                                                            const QString& companyId,
                                                            const QDate& today);
    // Sales and purchases dated from the day of `now` minus 7 days on (later dates too), and
    // the balance still due on every sale bill.
    static WeekSummary fetchWeekSummary(SqliteDatabase& db, const QString& companyId,
                                        const QDateTime& now);
    // The tax of the month of `today`: sales less credit notes, purchases less debit notes.
    static GstMonthSummary fetchGstSummary(SqliteDatabase& db, const QString& companyId,
                                           const QDate& today);
    // The company's last GSTR-1 JSON saved (LastGstr1JsonPrefs) when both texts are stored.
    static std::optional<Gstr1Info> fetchLastGstr1Info(const PreferenceStore& prefs,
                                                       const QString& companyId);
    // The tile's text of it: "16-12-2026 for 11-2026" in the language now (the saving day and
    // the return's month); texts not of those forms shown as stored.
    static QString lastGstr1Text(const Gstr1Info& info);
    // Every ACC_TDS_ ledger but ACC_TDS_RECEIVABLE, by name, whose balance up to `today` is at
    // least half a rupee away from zero: its name (its code without one) and its credit
    // balance.
    static std::vector<TdsPendingLine> fetchTdsPending(SqliteDatabase& db, const QString& companyId,
                                                       const QDate& today);

    // ---- formats and card rules --------------------------------------------------------------

    // "SALE", "PURCHASE", "DEBIT_NOTE", "CREDIT_NOTE", "PAYMENT", "RECEIPT".
    static const std::vector<QString>& recentTypeOrder();
    // String-table key of a type's name ("vtype_sale", ...).
    static QString typeNameKey(const QString& voucherType);
    // "₹12,34,567.50", "₹-1,234.00".
    static QString formatGstAmount(double amount);
    // "₹2.5 Lac" (the lakh suffix in `language`), "₹12k", "₹950".
    static QString formatIndianAmount(double amount, AppLanguage language);
    // "₹12346": whole rupees, ungrouped.
    static QString formatRecentAmount(double amount);
    // Height of a bar in its 90-pixel box: amount / max(sales, purchase, 1) x 90, at least 4.
    static int barHeight(double amount, const WeekSummary& week);
    // True when the balance cell reads "GST Payable" (balance zero or more), false for "ITC
    // Carry-forward"; its value is the magnitude.
    static bool gstPayable(const GstMonthSummary& gst);
    // A TDS line's amount: the magnitude, " Dr" after a debit balance.
    static QString tdsAmountText(double amount);
    // The sum of the lines, in whole paise.
    static double tdsTotal(const std::vector<TdsPendingLine>& lines);
    // The month the GSTR-1 notice names while it is due (VoucherLockHelper): the month before
    // today's as "Dec-2025"; nothing otherwise.
    static std::optional<QString> gstr1NoticeMonth();

  Q_SIGNALS:
    void sectionLoaded(Section section);

  private:
    template <typename T, typename Load, typename Store>
    static QCoro::Task<> run(QPointer<TransactionsState> self, int generation,
                             Section section, const char* errorPrefix, T fallback, Load load,
                             Store store);

    QString companyId_;
    CompanyBooks* books_;
    std::function<PreferenceStore&()> prefs_;
    int generation_ = 0;
    std::optional<std::vector<RecentGroup>> recent_;
    std::optional<WeekSummary> week_;
    std::optional<GstMonthSummary> gst_;
    std::optional<Gstr1Info> gstr1_;
    bool gstr1Loaded_ = false;
    std::optional<std::vector<TdsPendingLine>> tds_;
    std::optional<int> fyNotice_;
    bool fyNoticeLoaded_ = false;
};

}  // namespace orvanta
