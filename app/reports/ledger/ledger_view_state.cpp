/*
 * Keeps one account's statement: it reads the lines in a coroutine and works out running balances,
 * totals and closing from the opening balance and the lines not hidden. A long statement is
 * published in two steps, a first screenful and then the whole, with a pause between them for the
 * view to paint. Each change to the lines, the opening or the hidden keys is followed by recompute
 * and then the changed signal, so listeners find sums that fit the lines. The printed statement is
 * made from the same figures.
 */
#include "reports/ledger/ledger_view_state.h"

#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <memory>

#include "reports/report_address.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/data_error.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

// The result of one load, carried out of the unit of work.
struct LedgerViewLoad {
    std::vector<LedgerRow> lines;
    // Keyed by the groupKey of the grouped line, which is how the view finds the deductions behind
    // it.
    std::map<QString, std::vector<TdsDeduction>> groups;
    // Stays 0 when the statement is to start without an opening balance.
    double opening = 0;
};

// Reads the first stretches of the period, a day, then a week, then a month, until they hold
// a screenful of lines. True when they do and the statement goes on beyond them.
bool firstStretch(LedgerStatementReader& reader, const QString& from, std::vector<LedgerRow>& rows) {
    const QDate start = QDate::fromString(from, Qt::ISODate);
    // Without a usable start date there are no stretches to count, and the caller reads the period
    // in one go.
    if (!start.isValid()) return false;
    // The days are counted from the start and not added up: from 1 April the bounds are 2 April, 8
    // April and 2 May. Each read adds to the same rows.
    for (const int days : {1, 7, 31}) {
        reader.read(rows, start.addDays(days).toString(Qt::ISODate));
        // False here does not make the rows useless: they are all there is, so the caller shows
        // them once, as the whole statement.
        if (reader.atEnd()) return false;
        if (rows.size() >= LedgerViewState::kFirstScreenful) return true;
    }
    return false;
}

// The pause that lets the first lines be drawn: one turn of the event loop; for a state whose
// view says when it drew them, until it did (a window paints some turns of the loop after its
// update), the state is gone, or `waitMs` have passed.
QCoro::Task<bool> untilDrawn(QPointer<LedgerViewState> state, int waitMs) {
    // The state may be destroyed during any of these pauses, so the pointer is tested again after
    // each one before it is used.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!state || !state->drawnByView()) co_return true;
    QElapsedTimer waited;
    waited.start();
    // The time limit matters for a window that is not painting, such as a minimised one: the load
    // goes on without it.
    while (state && !state->firstLinesDrawn() && waited.elapsed() < waitMs)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return true;
}

}  // namespace

LedgerViewState::LedgerViewState(ReportSources sources, QString companyId, QString accountCode,
                                 QString accountName, QString fromIso, QString toIso,
                                 bool skipOpening, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      companyId_(std::move(companyId)),
      accountCode_(std::move(accountCode)),
      accountName_(std::move(accountName)),
      fromIso_(std::move(fromIso)),
      toIso_(std::move(toIso)),
      skipOpening_(skipOpening) {
    recompute();
}

std::optional<double> LedgerViewState::runningBalance(size_t line) const {
    // The balance stored for a hidden line is only a filler of 0, so it is never handed out.
    if (line >= lines_.size() || hiddenLine_[line]) return std::nullopt;
    return balances_[line];
}

QString LedgerViewState::periodText() const {
    return QStringLiteral("From ") + ReportFormat::_displayDate(fromIso_) + QStringLiteral(" to ") +
           ReportFormat::_displayDate(toIso_);
}

QString LedgerViewState::openingText() const {
    // The text comes from the PDF generator, so the page and the printed statement word the
    // opening alike; closingText does the same.
    return LedgerPdfGenerator::openingText(opening_, skipOpening_);
}

QString LedgerViewState::closingText() const {
    return LedgerPdfGenerator::closingText(closing_);
}

QString LedgerViewState::balanceText(double balance) {
    return ReportFormat::formatIndianAmount(std::fabs(balance)) + QLatin1Char(' ') +
           ReportFormat::drCr(balance);
}

// Has to run after each change to the lines, the opening or the hidden keys. With an opening of
// 1,000, a debit of 500, a hidden debit of 200 and a credit of 300, the balances are 1,500, none
// and 1,200; the totals are 500 and 300, and the closing is 1,200.
void LedgerViewState::recompute() {
    const size_t n = lines_.size();
    hiddenLine_.assign(n, 0);
    balances_.assign(n, 0.0);
    totalDebit_ = 0;
    totalCredit_ = 0;
    double running = opening_;
    const bool anyHidden = !hidden_.isEmpty();
    for (size_t i = 0; i < n; ++i) {
        const LedgerRow& row = lines_[i];
        // Hiding goes by the line's key and not its position, so it lasts through a reload that
        // moves the lines.
        if (anyHidden && hidden_.contains(row.hideKey())) {
            hiddenLine_[i] = 1;
            continue;
        }
        totalDebit_ += row.debit;
        totalCredit_ += row.credit;
        running += row.debit - row.credit;
        balances_[i] = running;
    }
    closing_ = running;
}

// Takes a copy, because the load goes on adding to its own rows. The drawn mark is cleared before
// the signal, so only a paint that follows these lines ends the wait.
void LedgerViewState::showFirstLines(const std::vector<LedgerRow>& lines, double opening) {
    whole_ = false;
    firstLinesDrawn_ = false;
    lines_ = lines;
    opening_ = opening;
    recompute();
    Q_EMIT changed();
}

QCoro::Task<> LedgerViewState::load() {
    // A load asked for while one is running is dropped, not queued.
    if (running_) co_return;
    QPointer<LedgerViewState> self(this);
    running_ = true;
    loading_ = true;
    Q_EMIT changed();
    // Copies kept in the coroutine, since the members are gone if the state is destroyed while the
    // work is still under way.
    const QString companyId = companyId_;
    const QString account = accountCode_;
    const QString from = fromIso_;
    const QString to = toIso_;
    const bool skip = skipOpening_;
    // A TDS payable account's lines are grouped from all of them, so they are shown whole.
    const bool firstLines = lines_.empty() && !TdsReportHelper::isTdsPayable(account);
    const double openingBefore = opening_;
    LedgerViewLoad loaded;
    QString failure;
    try {
        // The captured references point into the suspended load, which stays alive until this work
        // has ended. Only self can turn null meanwhile, and it is tested after the pause.
        CompanyBooks::Work work = [&loaded, &companyId, &account, &from, &to, &self, skip,
                                   firstLines](BooksUnit& unit) -> QCoro::Task<bool> {
            // Held for the whole body: it pauses while its first lines are drawn, and the
            // company may be released meanwhile (its handle is then closed, never freed).
            const std::shared_ptr<SqliteDatabase> held = unit.database();
            SqliteDatabase& db = *held;
            LedgerViewLoad out;
            if (!skip)
                out.opening = LedgerReportHelper::getOpeningBalance(db, account, companyId, from);
            std::vector<LedgerRow> rows;
            auto reader = std::make_unique<LedgerStatementReader>(db, account, companyId, from, to);
            if (firstLines && firstStretch(*reader, from, rows)) {
                if (!self) co_return false;
                self->showFirstLines(rows, out.opening);
                QCoro::Task<bool> turn = untilDrawn(self, kDrawWaitMs);
                co_await unit.carry(std::move(turn));
                if (!self) co_return false;
                unit.database();  // raises when the company was released during the pause
                // Lines read before and after a change to the books would not fit together, so the
                // rows, the reader and the opening balance are all started again.
                if (reader->booksChanged()) {
                    rows.clear();
                    reader =
                        std::make_unique<LedgerStatementReader>(db, account, companyId, from, to);
                    if (!skip)
                        out.opening =
                            LedgerReportHelper::getOpeningBalance(db, account, companyId, from);
                }
            }
            // Goes on from where the first stretches stopped, or reads the whole period when there
            // were none or the reader is new.
            reader->read(rows);
            TdsGroupedRows grouped =
                TdsReportHelper::groupRows(db, companyId, from, account, std::move(rows), to);
            out.lines = std::move(grouped.rows);
            out.groups = std::move(grouped.groups);
            // Handed over as the last step, so a read that fails halfway leaves nothing half
            // filled.
            loaded = std::move(out);
            co_return true;
        };
        QCoro::Task<bool> running = sources_.books->runWithCompany(companyId, std::move(work));
        co_await std::move(running);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        // An empty text means success below, so an error without a message needs one of its own.
        if (failure.isEmpty()) failure = QStringLiteral("The ledger could not be read");
    }
    // Nothing of the object may be touched after the wait until this test has passed.
    if (!self) co_return;
    running_ = false;
    loading_ = false;
    notice_ = failure;
    // A failed refresh keeps the older statement on show, since whole_ is still true. If only
    // first lines were showing, they are taken away and the earlier opening comes back.
    if (failure.isEmpty()) {
        lines_ = std::move(loaded.lines);
        groups_ = std::move(loaded.groups);
        opening_ = loaded.opening;
        // Keeps the selection on a line when there are fewer now: 9 becomes 3 with four lines, and
        // 0 with none.
        if (selection_ >= static_cast<int>(lines_.size()))
            selection_ = std::max(0, static_cast<int>(lines_.size()) - 1);
    } else if (!whole_) {
        // The first lines shown were of this load: the last lines were none.
        lines_.clear();
        opening_ = openingBefore;
        selection_ = 0;
    }
    // Set after the branches above, because the failure case still has to see the old value.
    whole_ = true;
    recompute();
    Q_EMIT changed();
}

void LedgerViewState::toggleHide(size_t line) {
    if (line >= lines_.size()) return;
    const QString key = lines_[line].hideKey();
    // Removing reports whether the key was there, so one call both tests and shows; otherwise the
    // key is added. Lines that share a key are hidden and shown together.
    if (!hidden_.remove(key)) hidden_.insert(key);
    recompute();
    Q_EMIT changed();
}

void LedgerViewState::toggleHideSelected() {
    if (selection_ < 0) return;
    toggleHide(static_cast<size_t>(selection_));
}

void LedgerViewState::showAll() {
    if (hidden_.isEmpty()) return;
    hidden_.clear();
    recompute();
    Q_EMIT changed();
}

bool LedgerViewState::moveSelection(int step) {
    if (lines_.empty()) return false;
    const int last = static_cast<int>(lines_.size()) - 1;
    // Held within the lines, so Up on the first line stays at 0, returns false and sends no
    // signal.
    const int next = std::clamp(selection_ + step, 0, last);
    if (next == selection_) return false;
    selection_ = next;
    Q_EMIT changed();
    return true;
}

void LedgerViewState::select(size_t line) {
    if (line >= lines_.size() || static_cast<int>(line) == selection_) return;
    selection_ = static_cast<int>(line);
    Q_EMIT changed();
}

QVariantMap LedgerViewState::voucherArgs(const QString& companyId, qint64 voucherId) {
    return {{QStringLiteral("companyId"), companyId},
            {QStringLiteral("mode"), QStringLiteral("view")},
            {QStringLiteral("voucherId"), voucherId}};
}

LedgerViewState::Activation LedgerViewState::activationOf(size_t line) const {
    Activation a;
    if (line >= lines_.size()) return a;
    const LedgerRow& row = lines_[line];
    a.line = line;
    // A grouped line stands for several deductions and has no single voucher to open, so this is
    // decided before any route is looked up.
    if (row.groupKey) {
        a.kind = Activation::Kind::tdsDetails;
        return a;
    }
    a.kind = Activation::Kind::voucher;
    a.route = LedgerReportHelper::routeNameFor(row.vType);
    a.args = voucherArgs(companyId_, row.srcId);
    return a;
}

LedgerViewState::Activation LedgerViewState::activationOfSelected() const {
    if (selection_ < 0) return {};
    return activationOf(static_cast<size_t>(selection_));
}

QString LedgerViewState::tdsSubheading(const LedgerRow& line) {
    return line.otherLabel + QStringLiteral(" · Cr ") + ReportFormat::formatIndianAmount(line.credit);
}

QString LedgerViewState::tdsRowSubtitle(const TdsDeduction& d) {
    // The date comes first, and the bill number and base amount follow only when the deduction has
    // them, so no empty separators appear.
    QStringList parts{ReportFormat::_displayDate(d.date)};
    if (!d.billNo.isEmpty()) parts << QStringLiteral("Bill ") + d.billNo;
    if (d.baseAmount) parts << QStringLiteral("Amt ") + ReportFormat::formatIndianAmount(*d.baseAmount);
    return parts.join(QStringLiteral(" · "));
}

// Leaves out hidden lines as the totals and the closing do, so the printed rows add up to the
// printed sums.
std::vector<LedgerPdfRow> LedgerViewState::printedLines() const {
    std::vector<LedgerPdfRow> rows;
    rows.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (hiddenLine_[i]) continue;
        const LedgerRow& r = lines_[i];
        const double balance = balances_[i];
        // The balance goes out as an amount and a side: -1,200 becomes 1,200 with false, while
        // zero and above give true.
        rows.push_back({ReportFormat::_displayDate(r.entryDate),
                        LedgerReportHelper::typeLabel(r.vType), r.voucherNo, r.otherLabel, r.debit,
                        r.credit, std::fabs(balance), !ReportFormat::isBelowZero(balance)});
    }
    return rows;
}

LedgerPdfInput LedgerViewState::printInput() const {
    PreferenceStore& prefs = sources_.prefs();
    const ReportContact contact = ReportAddress::contact(prefs, companyId_);
    LedgerPdfInput in;
    in.accountName = accountName_;
    in.address = ReportAddress::block(prefs, companyId_);
    in.email = contact.email;
    in.gstin = ReportAddress::text(prefs, companyId_, "gstin");
    in.msme = contact.msme;
    in.companyName = ReportAddress::text(prefs, companyId_, "name");
    in.closing = closing_;
    in.opening = opening_;
    in.totalCredit = totalCredit_;
    in.totalDebit = totalDebit_;
    in.mobile = contact.mobile;
    in.fromText = ReportFormat::_displayDate(fromIso_);
    in.rows = printedLines();
    in.skipOpening = skipOpening_;
    in.toText = ReportFormat::_displayDate(toIso_);
    return in;
}

QCoro::Task<> LedgerViewState::exportPdf() {
    // During a load the lines may be only the first ones, so there is nothing complete to print.
    if (loading_) co_return;
    QPointer<LedgerViewState> self(this);
    QString failure;
    try {
        // Gathered before the first wait, so hiding a line or a refresh during printing does not
        // alter the page being made.
        LedgerPdfInput in = printInput();
        QCoro::Task<> printing = LedgerPdfGenerator::generateAndPrint(std::move(in));
        co_await std::move(printing);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        if (failure.isEmpty()) failure = QStringLiteral("The ledger could not be printed");
    }
    if (!self || failure.isEmpty()) co_return;
    notice_ = failure;
    Q_EMIT changed();
}

}  // namespace orvanta
