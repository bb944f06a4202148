/*
 * Holds the period, the closing stock and the last result, and shapes that result into rows for
 * the screen, the drill-down and the printout. A change of period is announced at once, and then
 * the closing stock for the new end date is read. view posts the stock if it is not locked,
 * computes, and stores the result under a higher serial. The coroutines watch the object through a
 * QPointer and stop if it is gone when they resume. Their failures end in notice_.
 */
#include "reports/profitloss/profit_loss_state.h"

#include <QtCore/QPointer>

#include <cmath>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "reports/report_address.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "utils/report_format.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

bool plPositive(double amount) { return money::toMilli(amount) > 0; }
bool plNegative(double amount) { return money::toMilli(amount) < 0; }

PlScreenRow plLine(const QString& label, double amount) { return {label, amount, false, PlTint::none, {}}; }

PlScreenRow plResultLine(const char* label, double amount, PlTint tint) {
    return {QString::fromLatin1(label), amount, true, tint, {}};
}

// Flipped lines get no key to open, so on the screen they are plain text.
void plFlipped(std::vector<PlScreenRow>& side, const PLHeading& heading) {
    for (const PLLineItem& item : heading.flippedItems) side.push_back(plLine(item.nameEn, item.amount));
}

// A heading line: always shown when `always`, else only with a total above 0; it opens its
// drill-down when always shown or when it has own-side lines.
void plHeadingLine(std::vector<PlScreenRow>& side, const PLHeading& heading, PlHeadingKey key,
                   bool always) {
    if (!always && !plPositive(heading.total)) return;
    PlScreenRow row = plLine(heading.title, heading.total);
    if (always || !heading.items.empty()) row.opens = key;
    side.push_back(std::move(row));
}

// With a debit total of 1000 and a credit total of 1200, the difference row shows 200 and the
// total row 1200. Totals within 0.005 of each other leave the difference unset.
void plClose(PlScreenBlock& block, double debitTotal, double creditTotal) {
    block.debitTotal = debitTotal;
    block.creditTotal = creditTotal;
    if (!money::withinMilli(debitTotal, creditTotal, 5))
        block.difference = plResultLine("Diff in Books", std::abs(debitTotal - creditTotal), PlTint::amber);
    block.total = plResultLine("Total", std::max(debitTotal, creditTotal), PlTint::blueGrey);
}

// The fallback keeps the message from being empty. print relies on this, since it takes an empty
// failure as success.
QString plMessage(const std::exception& e, const char* fallback) {
    const QString message = messageOf(e);
    return message.isEmpty() ? QString::fromLatin1(fallback) : message;
}

}  // namespace

ProfitLossScreenState::ProfitLossScreenState(ReportSources sources, QString companyId,
                                             QObject* parent)
    : QObject(parent), sources_(std::move(sources)), companyId_(std::move(companyId)) {
    // The active year must be read before rangeOf is called, because rangeOf uses it for the start
    // of the year.
    activeStartYear_ = activeFYStartYearNotifier().value();
    std::tie(from_, to_) = rangeOf(ProfitLossPreset::currentFy);
    connect(&activeFYStartYearNotifier(), &ValueNotifierBase::changed, this,
            &ProfitLossScreenState::activeYearChanged);
}

// The two year presets follow the active year when one is set, and the month presets follow
// today's date. Custom has no range of its own and gives back the present dates.
std::pair<QDate, QDate> ProfitLossScreenState::rangeOf(ProfitLossPreset preset) const {
    const QDate today = Clock::today();
    const QDate fyStart = activeStartYear_ ? QDate(*activeStartYear_, 4, 1)
                                           : ReportFormat::_fyStartFor(today);
    switch (preset) {
        case ProfitLossPreset::currentFy:
            return {fyStart, ReportFormat::_fyEndFor(fyStart)};
        case ProfitLossPreset::previousFy:
            // With an active year of 2024 this gives 1 April 2023 to 31 March 2024.
            return {QDate(fyStart.year() - 1, 4, 1), QDate(fyStart.year(), 3, 31)};
        case ProfitLossPreset::currentMonth: {
            const QDate first(today.year(), today.month(), 1);
            return {first, first.addMonths(1).addDays(-1)};
        }
        case ProfitLossPreset::previousMonth: {
            const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
            // Going one month on from the first and one day back finds the last day whatever the
            // month's length. On 15 March 2024 the first is 1 February and the last 29 February.
            return {first, first.addMonths(1).addDays(-1)};
        }
        case ProfitLossPreset::custom:
            break;
    }
    return {from_, to_};
}

void ProfitLossScreenState::choosePreset(ProfitLossPreset preset) {
    preset_ = preset;
    std::tie(from_, to_) = rangeOf(preset);
    // The new dates are shown straight away; the stock for them follows with a second changed
    // signal once it has been read.
    Q_EMIT changed();
    refreshStockFields();
}

void ProfitLossScreenState::setFromDate(const QDate& date) {
    from_ = date;
    // A date set by hand makes the period custom, so a later change of the active year leaves both
    // dates as they are.
    preset_ = ProfitLossPreset::custom;
    Q_EMIT changed();
    refreshStockFields();
}

void ProfitLossScreenState::setToDate(const QDate& date) {
    to_ = date;
    preset_ = ProfitLossPreset::custom;
    Q_EMIT changed();
    refreshStockFields();
}

void ProfitLossScreenState::setStockText(const QString& text) {
    // Typing is ignored while the stock is locked. No signal is sent, since the field already
    // shows the text.
    if (locked_ || text == stockText_) return;
    stockText_ = text;
}

void ProfitLossScreenState::activeYearChanged() {
    activeStartYear_ = activeFYStartYearNotifier().value();
    if (preset_ == ProfitLossPreset::currentFy) std::tie(from_, to_) = rangeOf(preset_);
    Q_EMIT changed();
    refreshStockFields();
}

QCoro::Task<> ProfitLossScreenState::refreshStockFields() {
    QPointer<ProfitLossScreenState> self(this);
    // The company and the date are copied into the coroutine's own frame. The lambda below refers
    // to them while the read is under way, when this object may already be gone.
    const QString companyId = companyId_;
    const QString toText = ReportFormat::_iso(to_);
    std::optional<std::pair<double, bool>> read;
    QString failure;
    try {
        // The lock depends on the end date, so it is asked for together with the balance, and both
        // change as a pair.
        auto stock = [&companyId, &toText](SqliteDatabase& db) {
            return std::pair{ProfitLossHelper::getStockBalance(db, toText, companyId),
                             ProfitLossHelper::isClosingStockLocked(toText)};
        };
        read = co_await runOnBooks(*sources_.books, companyId, stock);
    } catch (const std::exception& e) {
        failure = plMessage(e, "The closing stock could not be read");
    }
    if (!self) co_return;
    // A successful read replaces the text in the field with the stored balance. A failed one
    // leaves the text and the lock as they were and only sets the notice.
    if (read) {
        stockText_ = money::fixedText(read->first);
        locked_ = read->second;
        notice_.clear();
    } else {
        notice_ = failure;
    }
    Q_EMIT changed();
}

// Grouping commas, spaces and the rupee sign are dropped before reading, so "₹ 1,25,000.50" is
// read as 125000.50.
std::optional<double> ProfitLossScreenState::readClosingStock(const QString& text) {
    QString plain;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char(',') || c == QChar(0x20B9)) continue;
        plain += c;
    }
    // A field left blank, or holding only a rupee sign, counts as a stock of zero and not as an
    // error.
    if (plain.isEmpty()) return 0.0;
    // Beyond what money holds the figure is refused as one that reads as no number; stockNote
    // says which of the two it is.
    return figure_limits::readAmount(plain);
}

// Worked out from the text each time, so the note goes away as soon as the figure fits again.
QString ProfitLossScreenState::stockNote() const {
    QString plain = stockText_;
    plain.remove(QLatin1Char(','));
    plain.remove(QChar(0x20B9));
    return figure_limits::refusesAmount(plain) ? amount_text::tooLargeText() : QString();
}

QCoro::Task<> ProfitLossScreenState::view() {
    // A second View is ignored while one is running. loading_ is set before the first suspension,
    // so two cannot start side by side.
    if (loading_) co_return;
    // A notice shown before is posted again when this view fails the same way.
    if (!notice_.isEmpty()) {
        notice_.clear();
        Q_EMIT changed();
    }
    const std::optional<double> closing = readClosingStock(stockText_);
    // A figure too large says so beside the field, not in the notice bar.
    if (!stockNote().isEmpty()) {
        // changed goes first so that the note is on show before stockRefused moves the focus to
        // the field.
        Q_EMIT changed();
        Q_EMIT stockRefused();
        co_return;
    }
    if (!closing) {
        notice_ = uiText("pl_closing_stock_invalid");
        Q_EMIT changed();
        co_return;
    }
    QPointer<ProfitLossScreenState> self(this);
    loading_ = true;
    Q_EMIT changed();
    // The inputs are fixed here, before the wait, so changes made meanwhile do not mix two periods
    // in one result. The work refers to these locals, which live in this frame until the wait is
    // over.
    const QString companyId = companyId_;
    const QString fromText = ReportFormat::_iso(from_);
    const QString toText = ReportFormat::_iso(to_);
    const bool locked = locked_;
    const double closingStock = *closing;
    std::optional<ProfitLossResult> computed;
    QString failure;
    try {
        CompanyBooks::Work work = [&](BooksUnit& unit) -> QCoro::Task<bool> {
            const std::shared_ptr<SqliteDatabase> db = unit.database();
            // The adjustment is posted before the reads below. A locked stock is not posted again,
            // but its figure still enters the result.
            if (!locked)
                ProfitLossHelper::postClosingStockAdjustment(db, toText, companyId, closingStock);
            const double opening = ProfitLossHelper::getOpeningStock(*db, companyId, fromText);
            computed = ProfitLossHelper::getProfitLoss(*db, companyId, fromText, toText,
                                                       closingStock, opening);
            co_return true;
        };
        QCoro::Task<bool> running = sources_.books->runWithCompany(companyId, std::move(work));
        co_await std::move(running);
    } catch (const std::exception& e) {
        failure = plMessage(e, "The profit and loss account could not be computed");
    }
    if (!self) co_return;
    // Exceptions are caught above, so success and failure both arrive here and loading_ cannot
    // stay set. On success failure is empty, which also clears the notice.
    loading_ = false;
    notice_ = failure;
    // After a failure the earlier result and its serial stay, so the screen can show it again
    // without rebuilding it.
    if (computed) {
        result_ = std::move(computed);
        ++resultSerial_;
    }
    Q_EMIT changed();
}

// Needs a result, which drillDown checks before it calls. The reference points into result_ and
// ends when the next view replaces it.
const PLHeading& ProfitLossScreenState::heading(PlHeadingKey key) const {
    const ProfitLossResult& r = *result_;
    switch (key) {
        case PlHeadingKey::purchase:
            return r.purchase;
        case PlHeadingKey::directExpenses:
            return r.directExpenses;
        case PlHeadingKey::sales:
            return r.sales;
        case PlHeadingKey::directIncome:
            return r.directIncome;
        case PlHeadingKey::indirectExpenses:
            return r.indirectExpenses;
        case PlHeadingKey::indirectIncome:
            break;
    }
    return r.indirectIncome;
}

std::optional<PlDrillDownRequest> ProfitLossScreenState::drillDown(PlHeadingKey key) const {
    if (!result_) return std::nullopt;
    // The period is that of the result and not of the date boxes, so the ledgers opened match the
    // figures on show.
    return PlDrillDownRequest{companyId_, heading(key), result_->fromDate, result_->toDate};
}

PlScreenBlock ProfitLossScreenState::tradingBlock() const {
    return result_ ? tradingBlockOf(*result_) : PlScreenBlock{};
}

PlScreenBlock ProfitLossScreenState::profitLossBlock() const {
    return result_ ? profitLossBlockOf(*result_) : PlScreenBlock{};
}

PlScreenBlock ProfitLossScreenState::tradingBlockOf(const ProfitLossResult& r) {
    PlScreenBlock block;
    block.debit.push_back(plLine(QStringLiteral("Opening Stock"), r.openingStock));
    // Purchase and sales are shown even at zero, while direct expenses and direct income appear
    // only with a total above zero.
    plHeadingLine(block.debit, r.purchase, PlHeadingKey::purchase, true);
    plHeadingLine(block.debit, r.directExpenses, PlHeadingKey::directExpenses, false);
    plFlipped(block.debit, r.sales);
    plFlipped(block.debit, r.directIncome);
    if (plPositive(r.grossProfit))
        block.debit.push_back(plResultLine("Gross Profit", r.grossProfit, PlTint::green));

    block.credit.push_back(plLine(QStringLiteral("Closing Stock"), r.closingStock));
    plHeadingLine(block.credit, r.sales, PlHeadingKey::sales, true);
    plHeadingLine(block.credit, r.directIncome, PlHeadingKey::directIncome, false);
    plFlipped(block.credit, r.purchase);
    plFlipped(block.credit, r.directExpenses);
    if (plNegative(r.grossProfit))
        block.credit.push_back(plResultLine("Gross Loss", -r.grossProfit, PlTint::red));
    // The totals are not summed from the rows. They come from the same ProfitLossTotals as the
    // printed tables, which keeps the screen and the paper in agreement.
    const ProfitLossTotals t = ProfitLossTotals::of(r);
    plClose(block, t.tradingDebit, t.tradingCredit);
    return block;
}

PlScreenBlock ProfitLossScreenState::profitLossBlockOf(const ProfitLossResult& r) {
    PlScreenBlock block;
    // No heading of this account is always shown, so an account without indirect figures has only
    // its gross and nett result lines, if any, and the total.
    plHeadingLine(block.debit, r.indirectExpenses, PlHeadingKey::indirectExpenses, false);
    plFlipped(block.debit, r.indirectIncome);
    // The gross result crosses over from the trading account: a loss opens as a debit here, while
    // a profit is the first credit line below.
    if (plNegative(r.grossProfit)) block.debit.push_back(plLine(QStringLiteral("Gross Loss b/d"), -r.grossProfit));
    if (plPositive(r.netProfit))
        block.debit.push_back(plResultLine("Nett Profit", r.netProfit, PlTint::green));

    if (plPositive(r.grossProfit)) block.credit.push_back(plLine(QStringLiteral("Gross Profit b/d"), r.grossProfit));
    plHeadingLine(block.credit, r.indirectIncome, PlHeadingKey::indirectIncome, false);
    plFlipped(block.credit, r.indirectExpenses);
    if (plNegative(r.netProfit))
        block.credit.push_back(plResultLine("Nett Loss", -r.netProfit, PlTint::red));
    const ProfitLossTotals t = ProfitLossTotals::of(r);
    plClose(block, t.plDebit, t.plCredit);
    return block;
}

ProfitLossPdfInput ProfitLossScreenState::printInput() const {
    PreferenceStore& prefs = sources_.prefs();
    ProfitLossPdfInput in;
    in.address = ReportAddress::block(prefs, companyId_);
    in.gstin = ReportAddress::text(prefs, companyId_, "gstin");
    in.companyName = ReportAddress::text(prefs, companyId_, "name");
    if (result_) {
        in.result = *result_;
        // The result keeps its dates as ISO text, so 2025-03-31 is parsed and shown as 31/03/2025.
        in.periodEnd = ReportFormat::_display(QDate::fromString(result_->toDate, Qt::ISODate));
    }
    return in;
}

QCoro::Task<> ProfitLossScreenState::print() {
    if (!result_) co_return;
    QPointer<ProfitLossScreenState> self(this);
    QString failure;
    try {
        // The input holds a copy of the result taken before the first wait, so a View that
        // finishes during printing does not change what is printed.
        ProfitLossPdfInput in = printInput();
        QCoro::Task<> printing = ProfitLossPdfGenerator::generateAndPrint(std::move(in));
        co_await std::move(printing);
    } catch (const std::exception& e) {
        failure = plMessage(e, "The profit and loss account could not be printed");
    }
    // Success sends no signal and leaves any notice alone; only a failure is announced.
    if (!self || failure.isEmpty()) co_return;
    notice_ = failure;
    Q_EMIT changed();
}

}  // namespace orvanta
