/*
 * Holds the period, the preset and the last loaded rows of the trial balance, and tells its
 * listeners through changed() whenever one of them moves. The chosen dates and the loaded dates
 * are kept apart: choosing touches only the first, and a successful load() copies them to the
 * second together with the rows. Printing works from the loaded set, so paper matches the rows
 * even after the boxes have changed. The active financial year comes from a shared notifier and is
 * remembered here for working out the year presets.
 */
#include "reports/trialbalance/trial_balance_state.h"

#include "models/notifiers/app_notifiers.h"
#include "reports/report_address.h"
#include "reports/trialbalance/trial_balance_pdf.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/report_format.h"

namespace orvanta {

QString trialBalancePresetText(TrialBalancePreset preset) {
    switch (preset) {
        case TrialBalancePreset::currentFy:
            return QStringLiteral("_PresetRange.currentFy");
        case TrialBalancePreset::previousFy:
            return QStringLiteral("_PresetRange.previousFy");
        case TrialBalancePreset::currentMonth:
            return QStringLiteral("_PresetRange.currentMonth");
        case TrialBalancePreset::previousMonth:
            return QStringLiteral("_PresetRange.previousMonth");
        case TrialBalancePreset::custom:
            break;
    }
    return QStringLiteral("_PresetRange.custom");
}

TrialBalanceScreenState::TrialBalanceScreenState(ReportSources sources, QString companyId,
                                                 QObject* parent)
    : QObject(parent), sources_(std::move(sources)), companyId_(std::move(companyId)) {
    // Must come before rangeOf(), which reads the remembered year to find where the financial year
    // starts.
    activeStartYear_ = activeFYStartYearNotifier().value();
    std::tie(from_, to_) = rangeOf(TrialBalancePreset::currentFy);
    connect(&activeFYStartYearNotifier(), &ValueNotifierBase::changed, this,
            &TrialBalanceScreenState::activeYearChanged);
}

std::pair<QDate, QDate> TrialBalanceScreenState::rangeOf(TrialBalancePreset preset) const {
    const QDate today = Clock::today();
    // An active year of 2025 gives 1 April 2025 to 31 March 2026 for the current year and 1 April
    // 2024 to 31 March 2025 for the previous one. Without an active year the start is worked out
    // from today. The month presets go by today in either case.
    const QDate fyStart = activeStartYear_ ? QDate(*activeStartYear_, 4, 1)
                                           : ReportFormat::_fyStartFor(today);
    switch (preset) {
        case TrialBalancePreset::currentFy:
            return {fyStart, QDate(fyStart.year() + 1, 3, 31)};
        case TrialBalancePreset::previousFy:
            return {QDate(fyStart.year() - 1, 4, 1), QDate(fyStart.year(), 3, 31)};
        case TrialBalancePreset::currentMonth: {
            const QDate first(today.year(), today.month(), 1);
            // Going to the next month's first day and one day back finds the last day for any
            // month length: 1 February 2024 becomes 1 March, then 29 February.
            return {first, first.addMonths(1).addDays(-1)};
        }
        case TrialBalancePreset::previousMonth: {
            // Starts from the first of the month, so January steps back cleanly into the year
            // before: 15 January 2026 gives 1 to 31 December 2025.
            const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
            return {first, first.addMonths(1).addDays(-1)};
        }
        case TrialBalancePreset::custom:
            break;
    }
    return {from_, to_};
}

QString TrialBalanceScreenState::subtitleOf(TrialBalancePreset preset) const {
    const auto [from, to] = rangeOf(preset);
    return date_text::slashed(from) + QStringLiteral(" - ") +
           date_text::slashed(to);
}

void TrialBalanceScreenState::choosePreset(TrialBalancePreset preset) {
    preset_ = preset;
    std::tie(from_, to_) = rangeOf(preset);
    Q_EMIT changed();
}

void TrialBalanceScreenState::setFromDate(const QDate& date) {
    from_ = date;
    // Besides marking the right button, this stops activeYearChanged() from replacing a date
    // picked by hand.
    preset_ = TrialBalancePreset::custom;
    Q_EMIT changed();
}

void TrialBalanceScreenState::setToDate(const QDate& date) {
    to_ = date;
    preset_ = TrialBalancePreset::custom;
    Q_EMIT changed();
}

void TrialBalanceScreenState::activeYearChanged() {
    activeStartYear_ = activeFYStartYearNotifier().value();
    // A custom range or a month keeps its dates. changed() is emitted regardless, because the year
    // presets' subtitles depend on the year.
    if (preset_ == TrialBalancePreset::currentFy) std::tie(from_, to_) = rangeOf(preset_);
    Q_EMIT changed();
}

QCoro::Task<> TrialBalanceScreenState::load() {
    if (loading_) co_return;
    // This object may be destroyed while the read is awaited, so after the await no member may be
    // touched until this pointer has been tested.
    QPointer<TrialBalanceScreenState> self(this);
    loading_ = true;
    Q_EMIT changed();
    // Copies in the coroutine's own frame: the read can refer to them without needing this object,
    // and dates changed meanwhile cannot be stored against rows read for the earlier ones.
    const QString companyId = companyId_;
    const QDate from = from_;
    const QDate to = to_;
    const QString toText = ReportFormat::_iso(to);
    std::vector<TrialBalanceRow> rows;
    QString failure;
    try {
        auto read = [&companyId, &toText](SqliteDatabase& db) {
            // Only the To date reaches the query. From does not alter the balances; it is kept for
            // the printed heading and for the statements opened from the rows.
            return TrialBalanceHelper::getTrialBalance(db, companyId, toText);
        };
        rows = co_await runOnBooks(*sources_.books, companyId, read);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        // An empty text means success further down, so an exception without a message needs words
        // of its own or it would replace the rows with none.
        if (failure.isEmpty()) failure = QStringLiteral("The trial balance could not be read");
    }
    if (!self) co_return;
    loading_ = false;
    notice_ = failure;
    if (failure.isEmpty()) {
        rows_ = std::move(rows);
        loadedFrom_ = from;
        loadedTo_ = to;
    }
    Q_EMIT changed();
}

TrialBalancePdfInput TrialBalanceScreenState::printInput() const {
    PreferenceStore& prefs = sources_.prefs();
    TrialBalancePdfInput in;
    // The letterhead is read afresh for each print, while the dates and rows are those of the last
    // successful load.
    in.address = ReportAddress::block(prefs, companyId_);
    in.gstin = ReportAddress::text(prefs, companyId_, "gstin");
    in.companyName = ReportAddress::text(prefs, companyId_, "name");
    in.fromText = date_text::slashed(loadedFrom_);
    in.toText = date_text::slashed(loadedTo_);
    in.rows = rows_;
    return in;
}

QCoro::Task<> TrialBalanceScreenState::print() {
    if (rows_.empty()) co_return;
    TrialBalancePdfInput in = printInput();
    // The document gets its own copy of the rows, so a load finishing meanwhile cannot alter it,
    // and no member is used after the await.
    co_await TrialBalancePdfGenerator::generateAndPrint(std::move(in));
}

}  // namespace orvanta
