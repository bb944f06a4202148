/*
 * Holds what the balance sheet screen shows: the chosen preset and date, the last computed result
 * with its annexure blocks, and the latest notice. Choosing a date does not compute anything;
 * view() reads the books for it, and lines() and printInput() then work from the stored result.
 * The result keeps its own date, so moving the date box cannot mislabel it. Changes are announced
 * through changed, and failures_ counts errors so that a listener can spot a new one.
 */
#include "reports/balancesheet/balance_sheet_state.h"

#include <QtCore/QPointer>

#include <algorithm>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "reports/report_address.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/reports/balance_sheet_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

using BsLine = BalanceSheetLine;

// A line of the system's own wording in the current language, else the document's text.
QString bssLabel(const BSLineItem& item) {
    return item.textKey.isEmpty() ? item.nameEn : AppStrings::of(item.textKey);
}

// Headings and their lines signed as their side counts them (bsShownOnSide).
void bssHeading(std::vector<BsLine>& out, const BSHeading& h, bool liabilities) {
    out.push_back({BsLine::Kind::heading, h.title, bsShownOnSide(h.net, liabilities)});
    for (const BSLineItem& item : h.items)
        out.push_back(
            {BsLine::Kind::item, bssLabel(item), bsShownOnSide(item.net, liabilities)});
}

// Blocks marked asPerAnnexure become a single heading carrying partyLink, without their items;
// other blocks are listed in full and get no link.
void bssBlocks(std::vector<BsLine>& out, const std::vector<BSSubGroup>& blocks,
               BsLine::Link partyLink, bool liabilities) {
    for (const BSSubGroup& b : blocks) {
        const double shown = bsShownOnSide(b.net, liabilities);
        if (b.asPerAnnexure) {
            out.push_back({BsLine::Kind::heading, b.title, shown, BsLine::Tint::none, partyLink});
            continue;
        }
        out.push_back({BsLine::Kind::heading, b.title, shown});
        for (const BSLineItem& item : b.items)
            out.push_back(
                {BsLine::Kind::item, bssLabel(item), bsShownOnSide(item.net, liabilities)});
    }
}

}  // namespace

BalanceSheetScreenState::BalanceSheetScreenState(ReportSources sources, QString companyId,
                                                 QObject* parent)
    : QObject(parent), sources_(std::move(sources)), companyId_(std::move(companyId)) {
    // The active year must be read before dateOf() is called, because that picks the 31 March from
    // it.
    activeStartYear_ = activeFYStartYearNotifier().value();
    asOnDate_ = dateOf(BalanceSheetPreset::currentFyEnd);
    // The connection ends with this state, when the screen closes.
    connect(&activeFYStartYearNotifier(), &ValueNotifierBase::changed, this,
            &BalanceSheetScreenState::activeYearChanged);
}

QDate BalanceSheetScreenState::dateOf(BalanceSheetPreset preset) const {
    const QDate today = Clock::today();
    switch (preset) {
        case BalanceSheetPreset::today:
            return today;
        case BalanceSheetPreset::currentFyEnd:
            // An active start year of 2024 gives 31 March 2025 here and 31 March 2024 for the
            // previous year end. Without an active year, both are worked out from today's date.
            return activeStartYear_ ? QDate(*activeStartYear_ + 1, 3, 31)
                                    : ReportFormat::_fyEndFor(today);
        case BalanceSheetPreset::previousFyEnd:
            return activeStartYear_ ? QDate(*activeStartYear_, 3, 31)
                                    : QDate(ReportFormat::_fyStartFor(today).year(), 3, 31);
        case BalanceSheetPreset::currentMonthEnd:
            // Going to the first of next month and back one day copes with any month length: 10
            // February 2024 leads to 1 March and then to 29 February.
            return QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
        case BalanceSheetPreset::custom:
            break;
    }
    return asOnDate_;
}

// The result on show stays as it is until view() runs. The signal goes out even if the preset is
// unchanged, as the screen needs it to restore the clicked chip.
void BalanceSheetScreenState::choosePreset(BalanceSheetPreset preset) {
    preset_ = preset;
    asOnDate_ = dateOf(preset);
    Q_EMIT changed();
}

void BalanceSheetScreenState::setAsOnDate(const QDate& date) {
    asOnDate_ = date;
    // Set even when the date happens to equal a preset's, so that no chip claims a date picked by
    // hand.
    preset_ = BalanceSheetPreset::custom;
    Q_EMIT changed();
}

void BalanceSheetScreenState::activeYearChanged() {
    activeStartYear_ = activeFYStartYearNotifier().value();
    // A date picked by hand is left alone when the active year changes. If the active year is
    // cleared, the date also stays where it was.
    if (preset_ == BalanceSheetPreset::currentFyEnd && activeStartYear_)
        asOnDate_ = QDate(*activeStartYear_ + 1, 3, 31);
    Q_EMIT changed();
}

QCoro::Task<> BalanceSheetScreenState::view() {
    // A second call during a load returns at once, so two reads cannot finish in the wrong order
    // and overwrite each other.
    if (loading_) co_return;
    QPointer<BalanceSheetScreenState> self(this);
    loading_ = true;
    Q_EMIT changed();
    // Local copies live in the coroutine and stay valid while it waits, even if this object is
    // destroyed, and the read refers to them. They also tie the result to the date it was asked
    // for if the user picks another one meanwhile.
    const QString companyId = companyId_;
    const QDate date = asOnDate_;
    const QString dateText = ReportFormat::_iso(date);
    BalanceSheetView computed;
    QString failure;
    try {
        auto read = [&companyId, &dateText](SqliteDatabase& db) {
            return BalanceSheetHelper::getView(db, dateText, companyId);
        };
        computed = co_await runOnBooks(*sources_.books, companyId, read);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        // An empty failure text means success further down, so an exception without a message
        // needs a text of its own.
        if (failure.isEmpty()) failure = uiText("bs_view_failed");
    }
    // The screen may have been closed during the wait, and no member may be touched then. That is
    // why the outcome was kept in locals up to here.
    if (!self) co_return;
    loading_ = false;
    notice_ = failure;
    if (!failure.isEmpty()) ++failures_;
    // A failure leaves the earlier result, its blocks and its date together and unchanged.
    if (failure.isEmpty()) {
        result_ = std::move(computed.result);
        assets_ = std::move(computed.assets);
        liabilities_ = std::move(computed.liabilities);
        resultDate_ = date;
    }
    Q_EMIT changed();
}

std::vector<BalanceSheetLine> BalanceSheetScreenState::lines() const {
    std::vector<BsLine> out;
    if (!result_) return out;
    const BalanceSheetResult& r = *result_;
    const double l = r.totalLiabilities;
    const double a = r.totalAssets;
    const double p = r.currentYearProfit;
    // A gap within 5 thousandths counts as balanced: 1000.000 against 1000.004 gives no difference
    // line.
    const bool differs = !money::withinMilli(l, a, 5);
    const double t = std::max(l, a);

    out.push_back({BsLine::Kind::band, QStringLiteral("LIABILITIES")});
    bssHeading(out, r.capital, true);
    if (!r.profitLossAccount.items.empty()) bssHeading(out, r.profitLossAccount, true);
    if (p > 0)
        out.push_back({BsLine::Kind::result, uiText("bs_profit_current_year"), p,
                       BsLine::Tint::profit});
    bssHeading(out, r.loans, true);
    bssBlocks(out, liabilities_, BsLine::Link::creditors, true);
    // The smaller side gets the line that brings it up to the shared total. Liabilities of 1000
    // and assets of 1200 give a line of 200 here, none under the assets, and 1200 as both totals.
    if (differs && a > l)
        out.push_back({BsLine::Kind::difference, QStringLiteral("Diff in Books"), a - l,
                       BsLine::Tint::difference});
    out.push_back({BsLine::Kind::total, QStringLiteral("Total"), t, BsLine::Tint::total});

    out.push_back({BsLine::Kind::band, QStringLiteral("ASSETS")});
    // The sign is turned so that a loss reads as a positive asset: -500 is shown as 500.
    if (p < 0)
        out.push_back({BsLine::Kind::result, uiText("bs_loss_current_year"), -p,
                       BsLine::Tint::loss});
    // This line appears even at zero, but without its link to the depreciation schedule once the
    // total is settled.
    out.push_back({BsLine::Kind::heading, r.fixedAssets.title, r.fixedAssets.net,
                   BsLine::Tint::none,
                   money::isSettled(r.fixedAssets.total) ? BsLine::Link::none
                                                         : BsLine::Link::fixedAssets});
    if (!money::isSettled(r.investments.total) && r.investments.total > 0)
        bssHeading(out, r.investments, false);
    bssBlocks(out, assets_, BsLine::Link::debtors, false);
    if (differs && l > a)
        out.push_back({BsLine::Kind::difference, QStringLiteral("Diff in Books"), l - a,
                       BsLine::Tint::difference});
    out.push_back({BsLine::Kind::total, QStringLiteral("Total"), t, BsLine::Tint::total});
    return out;
}

QString BalanceSheetScreenState::outstandingGroupOf(BalanceSheetLine::Link link) {
    switch (link) {
        case BalanceSheetLine::Link::creditors:
            return QStringLiteral("GRP_SUNDRY_CREDITORS");
        case BalanceSheetLine::Link::debtors:
            return QStringLiteral("GRP_SUNDRY_DEBTORS");
        case BalanceSheetLine::Link::none:
        case BalanceSheetLine::Link::fixedAssets:
            break;
    }
    // openLink() takes the empty string to mean that there is no outstanding report to open.
    return QString();
}

BalanceSheetPdfInput BalanceSheetScreenState::printInput() const {
    PreferenceStore& prefs = sources_.prefs();
    BalanceSheetPdfInput in;
    // The date comes from the shown result, not from the date box, so the printed heading matches
    // the printed figures.
    in.asOnText = ReportFormat::_display(resultDate_);
    in.address = ReportAddress::block(prefs, companyId_);
    in.gstin = ReportAddress::text(prefs, companyId_, "gstin");
    in.companyName = ReportAddress::text(prefs, companyId_, "name");
    in.assetsAnnexure = assets_;
    in.liabilitiesAnnexure = liabilities_;
    if (result_) in.result = *result_;
    return in;
}

QCoro::Task<> BalanceSheetScreenState::print() {
    if (!result_) co_return;
    QPointer<BalanceSheetScreenState> self(this);
    QString failure;
    try {
        // The input is gathered inside the try block, so an exception while reading the company's
        // details is reported like a printing error.
        BalanceSheetPdfInput in = printInput();
        QCoro::Task<> printing = BalanceSheetPdfGenerator::generateAndPrint(std::move(in));
        co_await std::move(printing);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        if (failure.isEmpty()) failure = uiText("bs_print_failed");
    }
    if (!self) co_return;
    // Success clears the notice left by an earlier failure; a failure also raises the count, which
    // makes the screen post it.
    notice_ = failure;
    if (!failure.isEmpty()) ++failures_;
    Q_EMIT changed();
}

}  // namespace orvanta
