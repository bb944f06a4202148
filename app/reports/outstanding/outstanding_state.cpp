/*
 * Holds the choices of the outstanding report, computes it from the company's books and prepares
 * its printing. The setters change only the choices; viewReport takes a copy of them, reads the
 * books and stores the rows together with the group, date and kind they belong to. billsFor and
 * _printReport work from that stored set, so they match the table on screen even after the choices
 * have moved on. Both coroutines check that the object still exists after waiting, before they
 * touch a member, and report failures through notice_ and changed.
 */
#include "reports/outstanding/outstanding_state.h"

#include <QtCore/QPointer>

#include <cmath>

#include "reports/report_address.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/reports/outstanding_report_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

// One read fills one list and leaves the other empty, so moving both into the state also clears
// the rows of the other kind.
struct OutstandingResult {
    std::vector<PartyBalance> summary;
    std::vector<PartyAgeing> ageing;
};

// The callers treat an empty failure string as success, so an exception without text must still
// yield words; fallback must not be empty.
QString failureText(const std::exception& e, const char* fallback) {
    const QString text = messageOf(e);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

}  // namespace

QString OutstandingScreenState::groupLabelOf(const QString& groupCode) {
    return groupCode == debtorsCode() ? QStringLiteral("Sundry Debtors")
                                      : QStringLiteral("Sundry Creditors");
}

QString OutstandingScreenState::shownDate(const QDate& date) {
    return date_text::hyphenated(date);
}

QString OutstandingScreenState::_fmt(double amount) {
    return ReportFormat::formatIndianAmount(amount);
}

// The sign goes into the side alone: for -500 the amount is formatted from 500, while drCr
// receives -500.
QString OutstandingScreenState::withSide(double balance) {
    return ReportFormat::formatIndianAmount(std::fabs(balance)) + QLatin1Char(' ') +
           ReportFormat::drCr(balance);
}

OutstandingScreenState::OutstandingScreenState(ReportSources sources, QString companyId,
                                               std::optional<QString> groupCode,
                                               std::optional<QString> reportDate, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), companyId_(std::move(companyId)) {
    groupCode_ = groupCode && !groupCode->isEmpty() ? *groupCode : debtorsCode();
    // One clock reading serves all three dates, so they cannot disagree when the day changes
    // during construction.
    const QDateTime now = Clock::now();
    reportDate_ = now.date();
    if (reportDate && !reportDate->isEmpty()) {
        const QDate given = QDate::fromString(*reportDate, QStringLiteral("yyyy-MM-dd"));
        // Text that is no valid yyyy-MM-dd date, such as 2024-13-01, leaves today as the report
        // date, but the View on opening still takes place.
        if (given.isValid()) reportDate_ = given;
        viewsOnOpen_ = true;
    }
    // 2592000 seconds are 30 days of 86400, so noon on 31 March gives 1 March.
    starting_ = now.addSecs(-2592000).date();
    ending_ = now.date();
}

// Like the other setters, emits changed even for an equal value and leaves the computed rows,
// group and date as they were.
void OutstandingScreenState::setGroupCode(const QString& code) {
    groupCode_ = code;
    Q_EMIT changed();
}

void OutstandingScreenState::setReportDate(const QDate& date) {
    reportDate_ = date;
    Q_EMIT changed();
}

void OutstandingScreenState::setAgeing(bool on) {
    ageing_ = on;
    Q_EMIT changed();
}

void OutstandingScreenState::setStartingDate(const QDate& date) {
    starting_ = date;
    Q_EMIT changed();
}

void OutstandingScreenState::setEndingDate(const QDate& date) {
    ending_ = date;
    Q_EMIT changed();
}

QCoro::Task<> OutstandingScreenState::viewReport() {
    if (busy_) co_return;
    QPointer<OutstandingScreenState> self(this);
    busy_ = true;
    Q_EMIT changed();
    // The setters stay usable during the wait, so the query and the labels stored afterwards use
    // these copies. They live in the coroutine's frame, which also keeps the references captured
    // by read valid across co_await.
    const QString companyId = companyId_;
    const QString group = groupCode_;
    const QDate date = reportDate_;
    const bool ageing = ageing_;
    const QString dateText = ReportFormat::_iso(date);
    OutstandingResult result;
    QString failure;
    try {
        auto read = [&companyId, &group, &dateText, ageing](SqliteDatabase& db) {
            OutstandingResult r;
            if (ageing)
                r.ageing = OutstandingReportHelper::getAgeing(db, companyId, group, dateText);
            else
                r.summary =
                    OutstandingReportHelper::getGroupSummary(db, companyId, group, dateText);
            return r;
        };
        result = co_await runOnBooks(*sources_.books, companyId, read);
    } catch (const std::exception& e) {
        failure = failureText(e, "The outstanding report could not be read");
    }
    if (!self) co_return;
    busy_ = false;
    // Success stores an empty text here and so clears an earlier notice. After a failure the old
    // rows stay together with their own group, date and kind.
    notice_ = failure;
    if (failure.isEmpty()) {
        summary_ = std::move(result.summary);
        ageingRows_ = std::move(result.ageing);
        computedAgeing_ = ageing;
        computedGroup_ = group;
        computedDate_ = date;
    }
    Q_EMIT changed();
}

std::optional<OutstandingBillsArgs> OutstandingScreenState::billsFor(int row) const {
    if (row < 0) return std::nullopt;
    const auto index = static_cast<size_t>(row);
    OutstandingBillsArgs args{
        companyId_, {}, {}, computedGroup_, ReportFormat::_iso(computedDate_)};
    // The strict bound also rejects the Total line: with three parties, rows 0 to 2 match and row
    // 3 returns nothing.
    if (showsSummary() && index < summary_.size()) {
        args.accountCode = summary_[index].accountCode;
        args.partyName = summary_[index].partyName;
        return args;
    }
    if (showsAgeing() && index < ageingRows_.size()) {
        args.accountCode = ageingRows_[index].accountCode;
        args.partyName = ageingRows_[index].partyName;
        return args;
    }
    return std::nullopt;
}

OutstandingPrintHead OutstandingScreenState::printHead() const {
    PreferenceStore& prefs = sources_.prefs();
    OutstandingPrintHead head;
    head.address = ReportAddress::block(prefs, companyId_);
    head.gstin = ReportAddress::text(prefs, companyId_, "gstin");
    head.companyName = ReportAddress::text(prefs, companyId_, "name");
    head.groupLabel = groupLabelOf(computedGroup_);
    head.dateText = shownDate(computedDate_);
    return head;
}

QCoro::Task<> OutstandingScreenState::_printReport() {
    if (!offersOutput()) co_return;
    QPointer<OutstandingScreenState> self(this);
    QString failure;
    try {
        // Built inside the try so that an unreadable company profile ends up as a notice, like a
        // failed print.
        OutstandingPrintHead head = printHead();
        if (computedAgeing_) {
            // The rows are copied because a View finishing during the print would replace the
            // member's contents.
            std::vector<PartyAgeing> rows = ageingRows_;
            co_await OutstandingPdfGenerator::generateAgeingAndPrint(std::move(head),
                                                                     std::move(rows));
        } else {
            std::vector<PartyBalance> rows = summary_;
            co_await OutstandingPdfGenerator::generateSummaryAndPrint(std::move(head),
                                                                      std::move(rows));
        }
    } catch (const std::exception& e) {
        failure = failureText(e, "The outstanding report could not be printed");
    }
    if (!self) co_return;
    // A successful print with no standing notice changes nothing, so no signal is sent and the
    // tables are not refilled.
    if (!failure.isEmpty() || !notice_.isEmpty()) {
        notice_ = failure;
        Q_EMIT changed();
    }
}

}  // namespace orvanta
