/*
 * Keeps the list of uncleared entries, the current index and the period, and runs the reads and
 * writes behind them. `load` fills the list for one filter; clearing writes the dates and then
 * drops the rows from the list, while undoing writes and loads afresh. Coroutines that use members
 * after a wait first check a QPointer, as the object may be gone by then. `current_` is clamped
 * whenever the list is replaced or shortened, so it is a valid index unless the list is empty.
 */
#include "reports/bankrec/bank_recon_drill_down_state.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include <algorithm>

#include "reports/bankrec/bank_recon_clearing.h"
#include "services/db/database_helper.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/report_format.h"
#include "utils/text/typed_date.h"

namespace orvanta {

namespace {

QString ddFailure(const std::exception& e, const char* fallback) {
    QString text = messageOf(e);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// An id identifies an entry only together with the table it comes from.
bool ddSameEntry(const BankTxnRow& a, const BankTxnRow& b) {
    return a.srcTable == b.srcTable && a.srcId == b.srcId;
}

}  // namespace

BankReconDrillDownState::BankReconDrillDownState(QString companyId, QString bankCode,
                                                 QString bankName, QString fromIso, QString toIso,
                                                 DrillFilter filter, QObject* parent)
    : QObject(parent),
      companyId_(std::move(companyId)),
      bankCode_(std::move(bankCode)),
      bankName_(std::move(bankName)),
      from_(std::move(fromIso)),
      to_(std::move(toIso)),
      filter_(filter) {}

// Summed in whole paise, since adding doubles drifts: 0.10 and 0.20 become 10 + 20 = 30 paise and
// come back as 0.30.
double BankReconDrillDownState::depositTotal() const {
    qint64 paise = 0;
    for (const BankTxnRow& r : entries_)
        if (r.countsAsDeposit()) paise += money::toPaise(r.amount);
    return money::fromPaise(paise);
}

double BankReconDrillDownState::withdrawalTotal() const {
    qint64 paise = 0;
    for (const BankTxnRow& r : entries_)
        if (!r.countsAsDeposit()) paise += money::toPaise(r.amount);
    return money::fromPaise(paise);
}

// Opening items are tested first; after that, any voucher type other than RECEIPT reads as a
// payment.
QString BankReconDrillDownState::typeText(const BankTxnRow& row) {
    if (row.isOpeningItem()) return QStringLiteral("Opening");
    return row.voucherType == QLatin1String("RECEIPT") ? QStringLiteral("Rcpt")
                                                       : QStringLiteral("Pymt");
}

QString BankReconDrillDownState::counterText() const {
    if (entries_.empty()) return {};
    return QStringLiteral("Entry No : ") + QString::number(current_ + 1) + QStringLiteral(" / ") +
           QString::number(entries_.size());
}

// The read is given the ending date only; the starting date decides, through drillFilterOf, which
// filter an entry falls under. A failed read leaves the previous entries and index in place.
QCoro::Task<> BankReconDrillDownState::load() {
    QPointer<BankReconDrillDownState> self(this);
    loading_ = true;
    Q_EMIT changed();
    // Copied so that the read uses no member: the object can be deleted while the read is pending,
    // but the coroutine's locals remain.
    const QString companyId = companyId_;
    const QString bank = bankCode_;
    const QString to = to_;
    std::vector<BankTxnRow> rows;
    QString failure;
    try {
        auto read = [&](SqliteDatabase&) {
            return BankReconciliationHelper::getUnclearedEntries(bank, companyId, to);
        };
        rows = co_await runOnCompanyDatabase(companyId, read);
    } catch (const std::exception& e) {
        failure = ddFailure(e, "The uncleared entries could not be read");
    }
    if (!self) co_return;
    loading_ = false;
    if (failure.isEmpty()) {
        std::erase_if(rows, [this](const BankTxnRow& r) { return drillFilterOf(r, from_) != filter_; });
        entries_ = std::move(rows);
        // The position is kept where possible: index 4 becomes 2 when only 3 entries remain.
        current_ = entries_.empty() ? 0 : std::clamp(current_, 0, int(entries_.size()) - 1);
    }
    Q_EMIT changed();
    if (!failure.isEmpty()) Q_EMIT failed(failure);
}

void BankReconDrillDownState::move(int n) {
    if (entries_.empty()) return;
    setCurrent(current_ + n);
}

// An index out of range is clamped, so a page move near either end stops at the first or last
// entry.
void BankReconDrillDownState::setCurrent(int index) {
    if (entries_.empty()) return;
    current_ = std::clamp(index, 0, int(entries_.size()) - 1);
    Q_EMIT changed();
}

// Searches the loaded entries only, so lines of the voucher that fall under another filter are not
// found. If entries 0, 2 and 5 share a voucher, the siblings of 0 are 2 and 5. An index out of
// range or an entry that is no voucher line gives an empty list.
std::vector<BankTxnRow> BankReconDrillDownState::siblingsOf(int index) const {
    std::vector<BankTxnRow> out;
    if (index < 0 || index >= int(entries_.size())) return out;
    const BankTxnRow& of = entries_[size_t(index)];
    if (!of.isVoucherLine()) return out;
    for (const BankTxnRow& r : entries_)
        if (r.isVoucherLine() && r.voucherId == of.voucherId && !ddSameEntry(r, of))
            out.push_back(r);
    return out;
}

std::optional<QString> BankReconDrillDownState::parseClearingDate(const QString& typed) {
    const std::optional<QDate> d = TypedDate::parse(typed);
    if (!d) return std::nullopt;
    return ReportFormat::_iso(*d);
}

std::optional<std::pair<QString, QString>> BankReconDrillDownState::parsePeriod(
    const QString& from, const QString& to) {
    const std::optional<QDate> f = TypedDate::parse(from);
    const std::optional<QDate> t = TypedDate::parse(to);
    // The same day at both ends is a valid period; only an ending date before the starting one is
    // refused.
    if (!f || !t || *t < *f) return std::nullopt;
    return std::make_pair(ReportFormat::_iso(*f), ReportFormat::_iso(*t));
}

QCoro::Task<> BankReconDrillDownState::clearCurrent(QString clrIso, bool full) {
    if (entries_.empty()) co_return;
    QPointer<BankReconDrillDownState> self(this);
    // Copies, because the entries are erased from the list below while these rows are still needed
    // for `cleared`, whose receiver can pass them to `undo`.
    std::vector<BankTxnRow> rows{entries_[size_t(current_)]};
    if (full)
        for (BankTxnRow& s : siblingsOf(current_)) rows.push_back(std::move(s));
    std::vector<BankReconciliationHelper::Clearing> clearings;
    for (const BankTxnRow& r : rows) clearings.push_back({clrIso, r});
    auto writing = bank_recon_clearing::set(companyId_, bankCode_, std::move(clearings),
                                            QStringLiteral("The entry could not be cleared"));
    const QString failure = co_await std::move(writing);
    if (!failure.isEmpty())
        qDebug().noquote() << QStringLiteral("BankReconDrillDown.clear: ") + failure;
    if (!self) co_return;
    if (!failure.isEmpty()) {
        Q_EMIT failed(failure);
        co_return;
    }
    std::erase_if(entries_, [&rows](const BankTxnRow& e) {
        return std::any_of(rows.begin(), rows.end(),
                           [&e](const BankTxnRow& r) { return ddSameEntry(e, r); });
    });
    // The index stays, so after a single clearing the following entry becomes current; clearing
    // the last of 5 moves it from 4 to 3.
    current_ = entries_.empty() ? 0 : std::clamp(current_, 0, int(entries_.size()) - 1);
    Q_EMIT changed();
    Q_EMIT cleared(rows);
}

QCoro::Task<> BankReconDrillDownState::undo(std::vector<BankTxnRow> rows) {
    QPointer<BankReconDrillDownState> self(this);
    auto writing = bank_recon_clearing::unset(companyId_, bankCode_, std::move(rows),
                                              QStringLiteral("The clearing could not be undone"));
    const QString failure = co_await std::move(writing);
    if (!self) co_return;
    if (!failure.isEmpty()) {
        Q_EMIT failed(failure);
        co_return;
    }
    // Reading again, instead of putting the rows back by hand, restores them in the read's order
    // and under the present filter and period.
    QCoro::Task<> loading = load();
    co_await std::move(loading);
}

QCoro::Task<> BankReconDrillDownState::changePeriod(QString fromIso, QString toIso) {
    from_ = std::move(fromIso);
    to_ = std::move(toIso);
    // `load` keeps the index, so a new period has to reset it to begin at the first entry.
    current_ = 0;
    QCoro::Task<> loading = load();
    co_await std::move(loading);
}

std::optional<BankReconDrillDownState::VoucherRoute> BankReconDrillDownState::voucherOfCurrent()
    const {
    if (entries_.empty()) return std::nullopt;
    const BankTxnRow& r = entries_[size_t(current_)];
    if (r.isOpeningItem()) return std::nullopt;
    VoucherRoute out;
    out.route = LedgerReportHelper::routeNameFor(r.voucherType);
    out.argument = {{QStringLiteral("companyId"), companyId_},
                    {QStringLiteral("mode"), QStringLiteral("view")},
                    {QStringLiteral("voucherId"), r.voucherId}};
    return out;
}

}  // namespace orvanta
