/*
 * Holds the logic behind the e-services cards and the figures the income-tax computation asks for.
 * The state object combines the fixed card table with the applicability notifiers and with login
 * flags read one by one from the store, and announces each change through one signal. The
 * computation side first settles company, year and dates, then hands out loaders that read the
 * books only when called. Three of those loaders meet in one shared record, so that the profit and
 * loss account is worked out once. Coroutines here copy or share what they need, since their owner
 * may go away while they wait.
 */
#include "screens/eservices/e_services_state.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include "models/notifiers/app_notifiers.h"
#include "models/notifiers/value_notifier.h"
#include "services/db/company_books.h"
#include "services/eservices/e_service_credential_repository.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

EServiceLoginStore EServiceLoginStore::repository() {
    EServiceLoginStore store;
    // The closures capture nothing and take their arguments by value, so all they use lives in the
    // coroutine's own frame.
    store.exists = [](QString companyId, EServiceType type) -> QCoro::Task<bool> {
        co_return co_await EServiceCredentialRepository::exists(std::move(companyId), type);
    };
    store.get = [](QString companyId,
                   EServiceType type) -> QCoro::Task<std::optional<EServiceCredential>> {
        co_return co_await EServiceCredentialRepository::get(std::move(companyId), type);
    };
    store.save = [](EServiceCredential credential) -> QCoro::Task<void> {
        try {
            co_await EServiceCredentialRepository::save(std::move(credential));
        } catch (const DataError& e) {
            // The repository's sentence ends with the store's code in parentheses: the form shows
            // the code alone.
            const QString& text = e.message();
            // In "Save failed (locked)" the brackets stand at 12 and 19, so mid(13, 6) gives
            // "locked". The last pair counts, and a message without one is passed on whole.
            const qsizetype open = text.lastIndexOf(QLatin1Char('('));
            const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
            throw DataError(open >= 0 && close > open ? text.mid(open + 1, close - open - 1)
                                                      : text);
        }
    };
    return store;
}

// Applying this twice changes nothing, so callers may pass either a raw or an effective
// identifier.
QString eServiceCompanyId(const QString& companyId) {
    return companyId.isEmpty() ? QStringLiteral("default") : companyId;
}

// The two flags are needsGst and needsTds, in that order. This order also decides how cards are
// laid out and in which order the store is asked.
const std::vector<EServiceCardConfig>& eServiceCards() {
    static const std::vector<EServiceCardConfig> cards = {
        {EServiceType::gst, true, false},         {EServiceType::eWayBill, true, false},
        {EServiceType::eFiling, false, false},    {EServiceType::tdsEFiling, false, true},
        {EServiceType::traces, false, true},      {EServiceType::computation, false, false},
    };
    return cards;
}

EServicesState::EServicesState(QString companyId, EServiceLoginStore store, QObject* parent)
    : QObject(parent), companyId_(eServiceCompanyId(companyId)), store_(std::move(store)) {
    // Each flag starts false, so no pencil shows until the store has answered for its type.
    for (EServiceType type : kEServiceTypes) saved_[type] = false;
    connect(&isGstApplicableNotifier(), &ValueNotifierBase::changed, this,
            &EServicesState::changed);
    connect(&isTdsApplicableNotifier(), &ValueNotifierBase::changed, this,
            &EServicesState::changed);
}

EServicesState::~EServicesState() {
    closed_.end();
}

// With GST off and TDS on this gives eFiling, tdsEFiling, traces and computation. A card hidden
// here keeps its saved flag for when it returns.
std::vector<EServiceType> EServicesState::visibleCards(bool gstApplies, bool tdsApplies) {
    std::vector<EServiceType> out;
    for (const EServiceCardConfig& card : eServiceCards()) {
        if (card.needsGst && !gstApplies) continue;
        if (card.needsTds && !tdsApplies) continue;
        out.push_back(card.type);
    }
    return out;
}

std::vector<EServiceType> EServicesState::visibleCards() const {
    return visibleCards(isGstApplicableNotifier().value(), isTdsApplicableNotifier().value());
}

bool EServicesState::showsPencil(EServiceType type) const {
    if (type == EServiceType::computation) return false;
    const auto it = saved_.find(type);
    return it != saved_.end() && it->second;
}

QCoro::Task<> EServicesState::refreshSavedStatus() {
    // The watch and the copies are taken before the first wait, because this object may be gone
    // when the coroutine resumes.
    const Lifeline::Watch closed = closed_.watch();
    const EServiceLoginStore store = store_;
    const QString companyId = companyId_;
    try {
        for (const EServiceCardConfig& card : eServiceCards()) {
            if (card.type == EServiceType::computation) continue;
            QCoro::Task<bool> asking = store.exists(companyId, card.type);
            const bool stored = co_await asking;
            // Must stand between the wait and the first use of a member: past this point saved_
            // and the signal need a living object.
            if (closed.expired()) co_return;
            saved_[card.type] = stored;
            // Sent after every answer, so pencils show one at a time and those already read
            // survive a later failure.
            Q_EMIT changed();
        }
    } catch (const std::exception& e) {
        // A failed question may also return after the object has gone, hence the same test here.
        if (closed.expired()) co_return;
        qDebug().noquote() << QStringLiteral("Error in _refreshSavedStatus: ") + messageOf(e);
    }
}

EServiceComputationArgs EServiceComputationArgs::of(
    const QString& companyId, std::optional<int> activeStartYear,
    const std::function<std::optional<QString>(const QString& key)>& pref) {
    EServiceComputationArgs out;
    out.companyId = eServiceCompanyId(companyId);
    // The preference keys are built from the effective identifier, so an empty one reads
    // "default_name".
    out.companyName = pref(out.companyId + QStringLiteral("_name"))
                          .value_or(QStringLiteral("Unknown Name"));
    out.pan = pref(out.companyId + QStringLiteral("_pan")).value_or(QStringLiteral("XXXXX0000X"));
    // Belongs with the fallback label "2025-26" below; the two must change together, or label and
    // dates would disagree.
    int start = 2025;
    if (activeStartYear) {
        start = *activeStartYear;
        // The second year is cut to two digits and padded: 2025 gives "2025-26", and 2099 gives
        // "2099-00".
        out.financialYear = QString::number(start) + QLatin1Char('-') +
                            QStringLiteral("%1").arg((start + 1) % 100, 2, 10, QLatin1Char('0'));
    } else {
        // A label "YYYY-YY" whose second year follows the first; anything else is unreadable.
        static const QRegularExpression label(QStringLiteral("^(\\d{4})-(\\d{2})$"));
        const QString stored = pref(out.companyId + QStringLiteral("_financial_year"))
                                   .value_or(QString())
                                   .trimmed();
        const auto m = label.match(stored);
        // "2024-25" passes since 2025 % 100 is 25, and "1999-00" passes since 2000 % 100 is 0;
        // "2024-26" is refused and takes the fallback.
        if (m.hasMatch() && (m.captured(1).toInt() + 1) % 100 == m.captured(2).toInt()) {
            start = m.captured(1).toInt();
            out.financialYear = stored;
        } else {
            out.financialYear = QStringLiteral("2025-26");
        }
    }
    // A start of 2024 gives 2024-04-01 to 2025-03-31.
    out.fromDate = QString::number(start) + QStringLiteral("-04-01");
    out.toDate = QString::number(start + 1) + QStringLiteral("-03-31");
    return out;
}

// Held by shared pointer from the loaders and from each running computation, so it lives until the
// last of them ends. It moves from not started, to started, to done, and does not go back.
struct EServiceComputationLoaders::Shared {
    CompanyBooks* books = nullptr;
    EServiceComputationArgs args;
    bool started = false;
    bool done = false;
    int computations = 0;
    ProfitLossResult result;
    std::exception_ptr error;
    ValueNotifierBase finished;
};

namespace {

QCoro::Task<ProfitLossResult> sharedProfitLoss(
    std::shared_ptr<EServiceComputationLoaders::Shared> s) {
    // Nothing suspends between this test and the wait, so with callers on one thread the finishing
    // signal cannot slip past in between.
    if (s->started && !s->done) {
        auto waiting = qCoro(&s->finished, &ValueNotifierBase::changed);
        co_await std::move(waiting);
    }
    if (!s->started) {
        // Set before the first suspension, so a second caller arriving during the work waits
        // instead of starting its own.
        s->started = true;
        ++s->computations;
        const EServiceComputationArgs a = s->args;
        // Captures a by reference, which holds because this frame stays suspended until the work
        // on the books is over.
        auto count = [&a](SqliteDatabase& db) {
            // The two stock helpers take company and date in opposite orders, and getProfitLoss
            // wants closing before opening. The types match either way, so a swap would compile.
            const double opening = ProfitLossHelper::getOpeningStock(db, a.companyId, a.fromDate);
            const double closing = ProfitLossHelper::getStockBalance(db, a.toDate, a.companyId);
            return ProfitLossHelper::getProfitLoss(db, a.companyId, a.fromDate, a.toDate, closing,
                                                   opening);
        };
        try {
            QCoro::Task<ProfitLossResult> computing = runOnBooks(*s->books, a.companyId, count);
            s->result = co_await computing;
        } catch (...) {
            // The error is kept instead of thrown here, so that the waiting callers are still
            // woken; each then gets it rethrown below. It stays for later calls too, with no
            // second attempt.
            s->error = std::current_exception();
        }
        // Result or error, then done, then the signal: woken callers read the outcome at once.
        s->done = true;
        Q_EMIT s->finished.changed();
    }
    if (s->error) std::rethrow_exception(s->error);
    co_return s->result;
}

enum class PlFigure { net, sales, purchase };

QCoro::Task<double> profitLossFigure(std::shared_ptr<EServiceComputationLoaders::Shared> s,
                                     PlFigure figure) {
    QCoro::Task<ProfitLossResult> computing = sharedProfitLoss(std::move(s));
    const ProfitLossResult r = co_await computing;
    switch (figure) {
        case PlFigure::sales:
            co_return r.sales.total;
        case PlFigure::purchase:
            co_return r.purchase.total;
        case PlFigure::net:
            break;
    }
    co_return r.netProfit;
}

}  // namespace

EServiceComputationLoaders::EServiceComputationLoaders(CompanyBooks& books,
                                                       EServiceComputationArgs args)
    : shared_(std::make_shared<Shared>()) {
    shared_->books = &books;
    shared_->args = std::move(args);
}

int EServiceComputationLoaders::computations() const {
    return shared_->computations;
}

QCoro::Task<double> EServiceComputationLoaders::periodBalance(CompanyBooks& books,
                                                              QString companyId,
                                                              QString accountCode, QString fromDate,
                                                              QString toDate) {
    auto sum = [&companyId, &accountCode, &fromDate, &toDate](SqliteDatabase& db) {
        qint64 paise = 0;
        // Summing whole paise keeps rounding errors from piling up: debits of 100.10 and 50.20
        // less a credit of 30.00 are 10010 + 5020 - 3000 = 12030, returned as 120.30. No entries
        // give zero, and larger credits a negative balance.
        for (const LedgerRow& row :
             LedgerReportHelper::getLedgerEntries(db, accountCode, companyId, fromDate, toDate))
            paise += money::toPaise(row.debit) - money::toPaise(row.credit);
        return money::fromPaise(paise);
    };
    QCoro::Task<double> reading = runOnBooks(books, companyId, sum);
    co_return co_await reading;
}

ItrLoaders EServiceComputationLoaders::loaders() const {
    const std::shared_ptr<Shared> s = shared_;
    ItrLoaders out;
    // Each loader hands its values to a coroutine of its own: a closure's captures would die
    // with the closure while the computation is still awaited.
    out.netProfit = [s]() { return profitLossFigure(s, PlFigure::net); };
    out.salesTotal = [s]() { return profitLossFigure(s, PlFigure::sales); };
    out.purchaseTotal = [s]() { return profitLossFigure(s, PlFigure::purchase); };
    const EServiceComputationArgs a = s->args;
    CompanyBooks* books = s->books;
    // The account balances skip the shared record: each call reads the books anew and does not
    // count in computations().
    out.tdsReceivable = [books, a]() {
        return periodBalance(*books, a.companyId, QStringLiteral("ACC_TDS_RECEIVABLE"), a.fromDate,
                             a.toDate);
    };
    out.advanceTax = [books, a]() {
        return periodBalance(*books, a.companyId, QStringLiteral("ACC_ADVANCE_TAX"), a.fromDate,
                             a.toDate);
    };
    return out;
}

}  // namespace orvanta
