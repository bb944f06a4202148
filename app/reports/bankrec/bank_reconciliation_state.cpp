/*
 * Turns the choice of a bank ledger and two dates into reconciliation figures, panel lines and
 * print data. init() fills the ledger list and picks its first entry, viewReport() computes a
 * summary for the current choice, and lines() and print() yield nothing until that summary exists.
 * Changing the bank or a date drops the summary, so the figures kept belong to the choice on
 * display. init() and viewReport() work on local copies and touch the members after a wait only
 * once a QPointer has shown that the object still exists.
 */
#include "reports/bankrec/bank_reconciliation_state.h"

#include <QtCore/QPointer>

#include "reports/report_address.h"
#include "services/ai/ai_provider_settings.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/money.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

QString brShown(const QDate& d) { return date_text::hyphenated(d); }

// A total shows when it holds at least a paisa.
bool brNotZero(double v) { return !money::isSettled(v); }

}  // namespace

BankReconciliationState::BankReconciliationState(ReportSources sources, QString companyId,
                                                 QObject* parent)
    : QObject(parent), sources_(std::move(sources)), companyId_(std::move(companyId)) {
    to_ = Clock::today();
    // to_ has to be set first, because the start is worked out from it: with today at 10 February
    // 2025 the period runs from 1 April 2024 to 10 February 2025.
    from_ = ReportFormat::_fyStartFor(to_);
}

QCoro::Task<> BankReconciliationState::init() {
    QPointer<BankReconciliationState> self(this);
    // The query lambda captures this copy by reference; it lives in the coroutine's frame, so it
    // outlasts the object if that is destroyed during the wait.
    const QString companyId = companyId_;
    std::vector<QVariantMap> banks;
    QString failure;
    try {
        auto read = [&companyId](SqliteDatabase& db) {
            return BankReconciliationHelper::getBankLedgers(db, companyId);
        };
        banks = co_await runOnBooks(*sources_.books, companyId, read);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        // An empty notice means success to the code below, so an exception without text is given a
        // wording of its own.
        if (failure.isEmpty()) failure = QStringLiteral("The bank accounts could not be read");
    }
    // The wait may have outlived the object; sources_ in the next step is a member, so the check
    // comes before it and again after the second wait.
    if (!self) co_return;
    const std::vector<AiProvider> providers =
        co_await AiProviderSettings::getConfiguredProviders(sources_.prefs);
    if (!self) co_return;
    banks_ = std::move(banks);
    aiAvailable_ = !providers.empty();
    notice_ = failure;
    // After a failed read the list is empty too, so this picks no bank, and without one canView()
    // is false.
    if (!banks_.empty()) {
        bankCode_ = banks_.front().value(QStringLiteral("account_code")).toString();
        bankName_ = banks_.front().value(QStringLiteral("name_en")).toString();
    }
    loaded_ = true;
    Q_EMIT changed();
    if (!notice_.isEmpty()) Q_EMIT failed(notice_);
}

// A code that is not in the list changes nothing and emits nothing. Choosing the current bank
// again still drops the summary.
void BankReconciliationState::chooseBank(const QString& accountCode) {
    for (const QVariantMap& bank : banks_) {
        if (bank.value(QStringLiteral("account_code")).toString() != accountCode) continue;
        bankCode_ = accountCode;
        bankName_ = bank.value(QStringLiteral("name_en")).toString();
        summary_.reset();
        Q_EMIT changed();
        return;
    }
}

void BankReconciliationState::setFromDate(const QDate& date) {
    from_ = date;
    summary_.reset();
    Q_EMIT changed();
}

void BankReconciliationState::setToDate(const QDate& date) {
    to_ = date;
    summary_.reset();
    Q_EMIT changed();
}

QCoro::Task<> BankReconciliationState::viewReport() {
    if (!canView()) co_return;
    QPointer<BankReconciliationState> self(this);
    // Set before the first wait, so a second call made meanwhile stops at canView().
    computing_ = true;
    Q_EMIT changed();
    const QString companyId = companyId_;
    // These copies record what the query was asked for; the members may change during the wait and
    // are compared with them afterwards.
    const QString bank = *bankCode_;
    const QString from = ReportFormat::_iso(from_);
    const QString to = ReportFormat::_iso(to_);
    std::optional<BankReconSummary> summary;
    QString failure;
    try {
        auto read = [&](SqliteDatabase& db) {
            return BankReconciliationHelper::getSummary(db, bank, companyId, from, to);
        };
        summary = co_await runOnBooks(*sources_.books, companyId, read);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        if (failure.isEmpty()) failure = QStringLiteral("The reconciliation could not be computed");
    }
    if (!self) co_return;
    // Ends the computing state for a failed or outdated run as well; otherwise canView() would
    // stay false.
    computing_ = false;
    notice_ = failure;
    // A bank or date chosen while it ran makes these figures another period's.
    if (bankCode_ == bank && ReportFormat::_iso(from_) == from && ReportFormat::_iso(to_) == to)
        summary_ = summary;
    Q_EMIT changed();
    if (!notice_.isEmpty()) Q_EMIT failed(notice_);
}

std::vector<BankReconciliationState::Line> BankReconciliationState::lines() const {
    std::vector<Line> out;
    if (!summary_) return out;
    const BankReconSummary& s = *summary_;
    const QString f = brShown(from_);
    const QString t = brShown(to_);
    out.push_back({QStringLiteral("Bank Balance as per ledger as on ") + t, s.bookBalance, true,
                   false, std::nullopt});
    // `total` decides whether the line appears and `amount` is what it shows: uncleared deposits
    // of 500 pass the test as 500 and appear as -500, while a total of 0 adds no line.
    const auto add = [&out](QString label, double amount, double total, DrillFilter drill) {
        if (brNotZero(total)) out.push_back({std::move(label), amount, false, false, drill});
    };
    add(QStringLiteral("Less: Cheques deposited before ") + f + QStringLiteral(" but not cleared"),
        -s.depositedBefore, s.depositedBefore, DrillFilter::depositsBefore);
    add(QStringLiteral("Less: Cheques deposited from ") + f + QStringLiteral(" to ") + t +
            QStringLiteral(" but not cleared"),
        -s.depositedWithin, s.depositedWithin, DrillFilter::depositsWithin);
    add(QStringLiteral("Add: Cheques issued before ") + f + QStringLiteral(" but not cleared"),
        s.issuedBefore, s.issuedBefore, DrillFilter::paymentsBefore);
    add(QStringLiteral("Add: Cheques issued from ") + f + QStringLiteral(" to ") + t +
            QStringLiteral(" but not cleared"),
        s.issuedWithin, s.issuedWithin, DrillFilter::paymentsWithin);
    out.push_back({QStringLiteral("Actual Bank Balance as on ") + t, s.bankBalance, true, true,
                   std::nullopt});
    return out;
}

// The number is printed without its sign; drCr() gets the signed value and supplies the suffix
// that tells the two sides apart.
QString BankReconciliationState::balanceText(double value) {
    return ReportFormat::formatIndianAmount(value < 0 ? -value : value) + QStringLiteral(" ") +
           ReportFormat::drCr(value);
}

BankReconPdfInput BankReconciliationState::printInput() const {
    PreferenceStore& prefs = sources_.prefs();
    const QString bank = bankCode_.value_or(QString());
    const QString from = ReportFormat::_iso(from_);
    const QString to = ReportFormat::_iso(to_);
    BankReconPdfInput in;
    in.bankName = bankName_.value_or(QString());
    in.address = ReportAddress::block(prefs, companyId_);
    in.gstin = ReportAddress::text(prefs, companyId_, "gstin");
    in.companyName = ReportAddress::text(prefs, companyId_, "name");
    BankReconciliationHelper::Reconciliation read = BankReconciliationHelper::getReconciliation(
        *sources_.books->database(), bank, companyId_, from, to);
    in.entries = std::move(read.entries);
    in.fromText = brShown(from_);
    in.summary = read.summary;
    in.toText = brShown(to_);
    return in;
}

QCoro::Task<> BankReconciliationState::print() {
    if (!summary_ || !bankCode_) co_return;
    QPointer<BankReconciliationState> self(this);
    QString failure;
    try {
        // The handle passed in goes unused: printInput() takes the database from sources_ itself,
        // which is why it has to run inside this unit of work.
        auto read = [this](SqliteDatabase&) { return printInput(); };
        BankReconPdfInput in = co_await runOnBooks(*sources_.books, companyId_, read);
        QCoro::Task<> printing = BankReconciliationPdfGenerator::generateAndPrint(std::move(in));
        co_await std::move(printing);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        if (failure.isEmpty()) failure = QStringLiteral("The statement could not be printed");
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        notice_ = failure;
        Q_EMIT changed();
        Q_EMIT failed(notice_);
    }
}

}  // namespace orvanta
