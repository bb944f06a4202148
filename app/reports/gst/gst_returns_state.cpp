/*
 * Keeps the four picked dates and, when a card is opened, turns its pair into ISO text for the
 * summary. choose() is the one way a date gets in and it announces the change; open() either
 * returns a complete set of arguments or emits a notice and returns nothing.
 */
#include "reports/gst/gst_returns_state.h"

#include "language/app_strings.h"
#include "utils/clock.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

std::size_t gstDateSlot(GstReturnsScreenState::Return card, bool starting) {
    return std::size_t(card) * 2 + (starting ? 0 : 1);
}

}  // namespace

GstReturnsScreenState::GstReturnsScreenState(QString companyId, QObject* parent)
    : QObject(parent), companyId_(std::move(companyId)) {}

std::optional<QDate> GstReturnsScreenState::date(Return card, bool starting) const {
    return dates_[gstDateSlot(card, starting)];
}

void GstReturnsScreenState::choose(Return card, bool starting, const std::optional<QDate>& picked) {
    // An invalid date is ignored like a dismissed picker, so a slot that is set holds a valid date
    // and open() need not test for one.
    if (!picked || !picked->isValid()) return;
    dates_[gstDateSlot(card, starting)] = *picked;
    Q_EMIT changed();
}

QString GstReturnsScreenState::boxText(Return card, bool starting) const {
    const std::optional<QDate>& d = dates_[gstDateSlot(card, starting)];
    return d ? ReportFormat::_display(*d) : placeholder();
}

QDate GstReturnsScreenState::pickerStart() {
    return Clock::today();
}

std::optional<GstReturnsScreenState::Opening> GstReturnsScreenState::open(Return card) {
    const std::optional<QDate> from = date(card, true);
    const std::optional<QDate> to = date(card, false);
    if (!from || !to) {
        // Stored before the signal, so a slot that calls notice() finds the text it was sent.
        notice_ = AppStrings::of(card == Return::gstr1
                                     ? QStringLiteral("gst_returns_gstr1_select_dates")
                                     : QStringLiteral("gst_returns_gstr9_select_dates"));
        Q_EMIT noticed(*notice_);
        return std::nullopt;
    }
    Opening opening{companyId_, ReportFormat::_iso(*from), ReportFormat::_iso(*to), QString()};
    if (card == Return::gstr9) opening.fyLabel = fyLabel(*from, *to);
    return opening;
}

// The label follows the two calendar years as picked: 1 April to 30 September 2024 gives
// "2024-24".
QString GstReturnsScreenState::fyLabel(const QDate& from, const QDate& to) {
    return QString::number(from.year()) + QLatin1Char('-') + QString::number(to.year()).mid(2);
}

QString GstReturnsScreenState::title(Return card) {
    return card == Return::gstr1 ? QStringLiteral("GSTR-1") : QStringLiteral("GSTR-9");
}

}  // namespace orvanta
