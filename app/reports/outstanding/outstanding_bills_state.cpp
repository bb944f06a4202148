/*
 * Loads one party's open bills, turns them into display texts and routes, and prints them. Loading
 * and printing are coroutines that may outlive the object, so each holds a QPointer to it and
 * stops after its wait if the object is gone. Both turn an exception into the notice and emit
 * changed() so the view redraws. Opening a voucher and printing both work from the last successful
 * load, never from a fresh read.
 */
#include "reports/outstanding/outstanding_bills_state.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include "reports/report_address.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/outstanding_report_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// The fallback is used only when the exception carries no text, so a failure always leaves a
// notice that is not empty.
QString billsFailure(const std::exception& e, const char* fallback) {
    const QString text = messageOf(e);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

}  // namespace

OutstandingBillsScreenState::OutstandingBillsScreenState(ReportSources sources,
                                                         OutstandingBillsArgs args, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), args_(std::move(args)) {}

OutstandingBillTexts OutstandingBillsScreenState::textsOf(const OutstandingBill& bill,
                                                          const QString& daysWord) {
    OutstandingBillTexts t;
    t.title = bill.refNo + kDot + OutstandingBillsPdfGenerator::_typeLabel(bill.vType);
    t.dated = ReportFormat::_displayDate(bill.refDate) + kDot + QString::number(bill.age) +
              QLatin1Char(' ') + daysWord;
    // The amount part is always there, while TDS and Adj join only when above zero: 1000 with TDS
    // 100 and nothing adjusted gives "Amt 1,000.00 · TDS 100.00".
    QStringList parts{QStringLiteral("Amt ") + ReportFormat::formatIndianAmount(bill.original)};
    if (money::exceedsPaise(bill.tds, 0))
        parts << QStringLiteral("TDS ") + ReportFormat::formatIndianAmount(bill.tds);
    if (money::exceedsPaise(bill.adjusted, 0))
        parts << QStringLiteral("Adj ") + ReportFormat::formatIndianAmount(bill.adjusted);
    t.amounts = parts.join(kDot);
    t.pending = ReportFormat::formatIndianAmount(bill.pending());
    t.reduces = bill.sign < 0;
    return t;
}

std::optional<OutstandingVoucherRoute> OutstandingBillsScreenState::_open(int row) const {
    // Before the first load there are no bills, so every row is refused here; the bounds check
    // also covers a row left over from a longer list.
    if (!billWise_ || row < 0 || row >= static_cast<int>(billWise_->bills.size()))
        return std::nullopt;
    const OutstandingBill& bill = billWise_->bills[static_cast<size_t>(row)];
    if (bill.source == QLatin1String("opening_balance")) return std::nullopt;
    OutstandingVoucherRoute r;
    r.route = LedgerReportHelper::routeNameFor(bill.vType);
    r.argument = {{QStringLiteral("companyId"), args_.companyId},
                  {QStringLiteral("mode"), QStringLiteral("view")},
                  {QStringLiteral("voucherId"), bill.refId}};
    return r;
}

QCoro::Task<> OutstandingBillsScreenState::_load() {
    QPointer<OutstandingBillsScreenState> self(this);
    loading_ = true;
    Q_EMIT changed();
    // The read uses this copy, which lives in the coroutine frame, so it does not depend on the
    // state still existing.
    const OutstandingBillsArgs a = args_;
    std::optional<PartyBillWise> answer;
    QString failure;
    try {
        auto read = [&a](SqliteDatabase& db) {
            return OutstandingReportHelper::billWiseForParty(db, a.accountCode, a.companyId,
                                                             a.groupCode, a.reportDate);
        };
        answer = co_await runOnBooks(*sources_.books, a.companyId, read);
    } catch (const std::exception& e) {
        failure = billsFailure(e, "The pending bills could not be read");
    }
    // No member may be touched before this check, since the object can be destroyed during the
    // wait.
    if (!self) co_return;
    loading_ = false;
    // After a successful read the failure is empty, so this also clears an older notice.
    notice_ = failure;
    if (answer) billWise_ = std::move(answer);
    Q_EMIT changed();
}

OutstandingBillsPdfInput OutstandingBillsScreenState::printInput() const {
    PreferenceStore& prefs = sources_.prefs();
    const ReportContact contact = ReportAddress::contact(prefs, args_.companyId);
    OutstandingBillsPdfInput in;
    in.address = ReportAddress::block(prefs, args_.companyId);
    in.email = contact.email;
    in.gstin = ReportAddress::text(prefs, args_.companyId, "gstin");
    in.msme = contact.msme;
    in.companyName = ReportAddress::text(prefs, args_.companyId, "name");
    in.mobile = contact.mobile;
    // A copy, so a load that finishes during printing cannot change the bills being printed.
    in.billWise = *billWise_;
    in.receivable = receivable();
    in.partyName = args_.partyName;
    in.reportDate = args_.reportDate;
    return in;
}

QCoro::Task<> OutstandingBillsScreenState::_print() {
    if (!billWise_) co_return;
    QPointer<OutstandingBillsScreenState> self(this);
    QString failure;
    try {
        // Built inside the try because reading the profile can throw as well.
        OutstandingBillsPdfInput in = printInput();
        co_await OutstandingBillsPdfGenerator::generateAndPrint(std::move(in));
    } catch (const std::exception& e) {
        failure = billsFailure(e, "The pending bills could not be printed");
    }
    if (!self) co_return;
    // A successful print clears an earlier notice; with no failure and no earlier notice nothing
    // changed, so no signal is sent.
    if (!failure.isEmpty() || !notice_.isEmpty()) {
        notice_ = failure;
        Q_EMIT changed();
    }
}

}  // namespace orvanta
