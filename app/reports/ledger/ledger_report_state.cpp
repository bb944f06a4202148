/*
 * Holds the choices behind the ledger entry page, reads the company's ledgers and decides whether
 * a statement may open. The setters store a value and emit changed, which the page answers by
 * redrawing; loadLedgers does so only when the notice changes. Dates are stored unchecked, and
 * viewChoice judges them when the statement is asked for. The picker's search works on indices
 * into one unchanging vector of rows.
 */
#include "reports/ledger/ledger_report_state.h"

#include <QtCore/QPointer>

#include <exception>

#include "language/app_language_notifier.h"
#include "services/db/company_books.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/report_format.h"

namespace orvanta {

QString ledgerNameIn(const QVariantMap& ledger, AppLanguage language) {
    const QVariant name = ledger.value(language == AppLanguage::hindi ? QStringLiteral("name_hi")
                                                                      : QStringLiteral("name_en"));
    return name.isNull() ? QString() : name.toString();
}

AccountPickerState::AccountPickerState(std::vector<QVariantMap> ledgers, AppLanguage language)
    : ledgers_(std::move(ledgers)), language_(language) {
    // lowered_ runs parallel to ledgers_, index for index, so a keystroke lowers only the search
    // text and not every name again.
    lowered_.reserve(ledgers_.size());
    for (const QVariantMap& row : ledgers_) lowered_.push_back(ledgerNameIn(row, language_).toLower());
    setSearch(QString());
}

void AccountPickerState::setSearch(const QString& text) {
    search_ = text;
    const QString needle = text.toLower();
    shown_.clear();
    // An empty search matches every row. With Cash, Sharma Traders and Cashew Store, "CAS" becomes
    // "cas" and shown_ holds 0 and 2.
    for (size_t i = 0; i < lowered_.size(); ++i)
        if (lowered_[i].contains(needle)) shown_.push_back(i);
}

QString AccountPickerState::nameOf(size_t row) const {
    return row < ledgers_.size() ? ledgerNameIn(ledgers_[row], language_) : QString();
}

QString AccountPickerState::groupOf(size_t row) const {
    return row < ledgers_.size() ? ledgers_[row].value(QStringLiteral("group_code")).toString()
                                 : QString();
}

LedgerReportState::LedgerReportState(ReportSources sources, QString companyId, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), companyId_(std::move(companyId)) {
    // To is set first because From is worked out from it.
    to_ = Clock::today();
    from_ = ReportFormat::_fyStartFor(to_);
}

QString LedgerReportState::accountName() const {
    return account_ ? ledgerNameIn(*account_, appLanguageNotifier().value()) : QString();
}

QCoro::Task<std::optional<std::vector<QVariantMap>>> LedgerReportState::loadLedgers() {
    QPointer<LedgerReportState> self(this);
    // Copied into the coroutine, so the lambda's reference stays good even if this object is
    // deleted during the read.
    const QString companyId = companyId_;
    std::vector<QVariantMap> rows;
    QString failure;
    try {
        auto read = [&companyId](SqliteDatabase& db) {
            return LedgerReportHelper::getAllLedgersForDropdown(db, companyId);
        };
        rows = co_await runOnBooks(*sources_.books, companyId, read);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        // An empty failure means success further down, so an error without a message must be given
        // some text.
        if (failure.isEmpty()) failure = QStringLiteral("The ledgers could not be read");
    }
    // No member may be touched after the wait until this check has passed.
    if (!self) co_return std::nullopt;
    // A successful load clears an older notice; the same failure twice in a row emits nothing the
    // second time.
    if (failure != notice_) {
        notice_ = failure;
        Q_EMIT changed();
    }
    if (!failure.isEmpty()) co_return std::nullopt;
    co_return rows;
}

void LedgerReportState::choose(std::optional<QVariantMap> ledger) {
    if (!ledger) return;
    account_ = std::move(ledger);
    Q_EMIT changed();
}

void LedgerReportState::setFromDate(const QDate& date) {
    from_ = date;
    Q_EMIT changed();
}

void LedgerReportState::setToDate(const QDate& date) {
    to_ = date;
    Q_EMIT changed();
}

void LedgerReportState::setSkipOpening(bool skip) {
    // Ends the loop when the value is set from code: changed makes the page check its box, and the
    // box's toggled signal calls back here with the same value.
    if (skip == skipOpening_) return;
    skipOpening_ = skip;
    Q_EMIT changed();
}

LedgerReportState::ViewChoice LedgerReportState::viewChoice() const {
    ViewChoice c;
    if (!account_) {
        c.refusalKey = QStringLiteral("ledger_select_account_first");
        return c;
    }
    // From 2 April to 1 April is refused; 1 April to 1 April gives a one-day statement.
    if (from_ > to_) {
        c.refusalKey = QStringLiteral("ledger_from_before_to");
        return c;
    }
    c.accountCode = account_->value(QStringLiteral("account_code")).toString();
    c.accountName = accountName();
    c.fromIso = ReportFormat::_iso(from_);
    c.toIso = ReportFormat::_iso(to_);
    c.skipOpening = skipOpening_;
    return c;
}

}  // namespace orvanta
