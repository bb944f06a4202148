/*
 * Holds the values behind the TDS report screen and runs its database reads and exports as
 * coroutines. open() finds the year, the accounts and the default period, then loads a quarter;
 * until it succeeds, fyStartYear_ is empty and loading or exporting a quarter does nothing.
 * Changes are announced by changed, and messages by noticed after it, so a listener already sees
 * the new values when a message arrives. A coroutine that uses members after a wait first checks
 * through a QPointer that the object still exists.
 */
#include "reports/tds/tds_report_state.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include "language/app_strings.h"
#include "reports/tds/tds_excel_exporter.h"
#include "services/accounts/tds_ledgers.h"
#include "services/db/company_books.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/files/csv_writer.h"
#include "utils/money.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

// Carries both results of open()'s single read of the books. An empty activeYear makes open() fall
// back to the financial year of today.
struct TdsOpening {
    std::optional<int> activeYear;
    std::vector<TdsReportScreenState::Account> accounts;
};

// The id and quarter are taken by value so that they live in the coroutine's frame; the lambda
// refers to them there until the awaited read ends. books is only a reference and must outlive the
// task.
QCoro::Task<std::vector<TdsReportSection>> tdsBuildQuarter(CompanyBooks& books, QString companyId,
                                                           TdsQuarter quarter) {
    auto build = [&companyId, &quarter](SqliteDatabase& db) {
        return TdsReportHelper::build(db, companyId, quarter);
    };
    co_return co_await runOnBooks(books, companyId, build);
}

}  // namespace

TdsReportScreenState::TdsReportScreenState(ReportSources sources, QString companyId,
                                           QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      companyId_(std::move(companyId)),
      builder_([books = sources_.books](QString companyId, TdsQuarter quarter) {
          return tdsBuildQuarter(*books, std::move(companyId), quarter);
      }) {}

// Accepts the id as plain text or as the "companyId" entry of a map. Types are compared strictly,
// without conversion: a number under that key gives an empty string, like a missing key.
QString TdsReportScreenState::companyIdFrom(const QVariant& argument) {
    if (argument.typeId() == QMetaType::QString) return argument.toString();
    if (argument.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = argument.toMap();
        const auto it = map.constFind(QStringLiteral("companyId"));
        if (it != map.constEnd() && it->typeId() == QMetaType::QString) return it->toString();
    }
    return QString();
}

// Quarters count from April: 15 August is quarter 2 and 10 February is quarter 4.
int TdsReportScreenState::quarterOf(const QDate& date) {
    const int m = date.month();
    if (m >= 4 && m <= 6) return 1;
    if (m >= 7 && m <= 9) return 2;
    if (m >= 10) return 3;
    return 4;
}

// January to March belong to the year that began the April before: 10 February 2026 gives 2025, 1
// April 2026 gives 2026.
int TdsReportScreenState::fyStartOf(const QDate& date) {
    return date.month() < 4 ? date.year() - 1 : date.year();
}

QCoro::Task<> TdsReportScreenState::open() {
    QPointer<TdsReportScreenState> self(this);
    // A local copy, because the read below refers to it and must not depend on this object
    // surviving the wait.
    const QString companyId = companyId_;
    TdsOpening opening;
    try {
        auto read = [&companyId](SqliteDatabase& db) {
            TdsOpening out;
            out.activeYear = FinancialYearHelper::getActiveFYStartYear(db, companyId);
            for (const TdsLedger& l : TdsLedgers::list(db, companyId, TdsLedgers::Which::all))
                out.accounts.push_back({l.code, l.name});
            return out;
        };
        opening = co_await runOnBooks(*sources_.books, companyId, read);
    } catch (const std::exception& e) {
        // fyStartYear_ stays empty on this path, so choosing a quarter afterwards changes the
        // number but loads nothing.
        if (!self) co_return;
        qDebug().noquote() << QStringLiteral("TDS report load error: ") + messageOf(e);
        loading_ = false;
        Q_EMIT changed();
        setNotice(messageOf(e), true);
        co_return;
    }
    if (!self) co_return;

    const QDate today = Clock::today();
    const int todaysYear = fyStartOf(today);
    const int year = opening.activeYear.value_or(todaysYear);
    fyStartYear_ = year;
    accounts_ = std::move(opening.accounts);
    companyName_ =
        sources_.prefs().getString(companyId_ + QStringLiteral("_name")).value_or(QString());
    // Today's quarter makes sense only in today's year; for another active year the first quarter
    // is shown.
    quarter_ = year == todaysYear ? quarterOf(today) : 1;
    from_ = QDate(year, 4, 1);
    const QDate yearEnd(year + 1, 3, 31);
    // The period ends today if today lies in the active year, otherwise at the year's end. On 15
    // August 2025, active year 2025 gives 15 August 2025, and active year 2024 gives 31 March
    // 2025.
    to_ = (today >= from_ && today < yearEnd) ? today : yearEnd;
    selected_.reset();
    // The job work account is preferred, then the first in the list. With no accounts the
    // selection stays empty.
    for (const Account& a : accounts_)
        if (a.code == QLatin1String("ACC_TDS_JOB_WORK")) selected_ = a.code;
    if (!selected_ && !accounts_.empty()) selected_ = accounts_.front().code;
    Q_EMIT changed();
    QCoro::Task<> loading = loadQuarter();
    co_await std::move(loading);
}

// A number outside 1 to 4 is ignored without a signal.
QCoro::Task<> TdsReportScreenState::chooseQuarter(int quarter) {
    if (quarter < 1 || quarter > 4) co_return;
    quarter_ = quarter;
    QCoro::Task<> loading = loadQuarter();
    co_await std::move(loading);
}

// Builds the sections for the current year and quarter. Both are copied before the wait, as
// quarter_ may change while the build runs.
QCoro::Task<> TdsReportScreenState::loadQuarter() {
    if (!fyStartYear_) co_return;
    QPointer<TdsReportScreenState> self(this);
    // Each load takes the next number. If quarter 1 starts as load 2 and quarter 3 as load 3, load
    // 2 no longer matches when it ends and leaves loading_ and the sections to load 3.
    const int serial = ++loadSerial_;
    const TdsQuarter quarter{*fyStartYear_, quarter_};
    loading_ = true;
    Q_EMIT changed();
    std::vector<TdsReportSection> built;
    // The error is kept until after the check below, so that an outdated load that failed shows no
    // message either.
    std::optional<QString> error;
    try {
        QCoro::Task<std::vector<TdsReportSection>> building = builder_(companyId_, quarter);
        built = co_await std::move(building);
    } catch (const std::exception& e) {
        error = messageOf(e);
    }
    // Only the latest load shows; an earlier one that ends later is dropped.
    if (!self || serial != loadSerial_) co_return;
    loading_ = false;
    if (error) {
        qDebug().noquote() << QStringLiteral("TDS report load error: ") + *error;
        // Without this, the sections of the quarter shown before would stay under the newly chosen
        // one.
        sections_.clear();
        Q_EMIT changed();
        setNotice(*error, true);
        co_return;
    }
    sections_ = std::move(built);
    Q_EMIT changed();
}

// Works on copies of the name, quarter and sections, so choosing another quarter during the export
// cannot mix two quarters in one file.
QCoro::Task<> TdsReportScreenState::exportQuarter() {
    if (!canExportQuarter() || !fyStartYear_) co_return;
    QString name = companyName_;
    TdsQuarter quarter{*fyStartYear_, quarter_};
    std::vector<TdsReportSection> sections = sections_;
    QCoro::Task<> running = runExport(
        TdsExcelExporter::quarterFileName(quarter),
        [name, quarter, sections]() -> QCoro::Task<std::optional<QString>> {
            return TdsExcelExporter::exportAndSave(name, quarter, sections);
        });
    co_await std::move(running);
}

// Takes the account and period as they are now. The ledger is read inside the work function, which
// runs only after the question about replacing a file is settled, so a refusal costs no read.
QCoro::Task<> TdsReportScreenState::exportLedger() {
    if (!canExportLedger()) co_return;
    const QString companyId = companyId_;
    const QString name = companyName_;
    const QString account = *selected_;
    const QString accountName = selectedAccountName();
    const QString from = ReportFormat::_iso(from_);
    const QString to = ReportFormat::_iso(to_);
    QCoro::Task<> running = runExport(
        TdsExcelExporter::ledgerFileName(accountName, from, to),
        [books = sources_.books, companyId, name, account, accountName, from,
         to]() -> QCoro::Task<std::optional<QString>> {
            auto read = [&companyId, &account, &from, &to](SqliteDatabase& db) {
                return TdsReportHelper::groupedLedger(db, companyId, from, account, to);
            };
            TdsGroupedLedger ledger = co_await runOnBooks(*books, companyId, read);
            QCoro::Task<std::optional<QString>> saving =
                TdsExcelExporter::exportLedger(name, from, std::move(ledger), accountName, to);
            co_return co_await std::move(saving);
        });
    co_await std::move(running);
}

// Common path of both exports: mark as running, ask, do the work, report.
QCoro::Task<> TdsReportScreenState::runExport(
    QString fileName, std::function<QCoro::Task<std::optional<QString>>()> work) {
    QPointer<TdsReportScreenState> self(this);
    // Set before the question, so that the export buttons are already off while it is open.
    exporting_ = true;
    Q_EMIT changed();
    QCoro::Task<bool> asking = DocumentSaver::mayWrite(ask_, std::move(fileName));
    const bool mayWrite = co_await std::move(asking);
    if (!self) co_return;
    // Keeping the existing file is the user's choice, so the notice is not an error, and
    // savedPath_ keeps its value.
    if (!mayWrite) {
        exporting_ = false;
        Q_EMIT changed();
        setNotice(AppStrings::of(QStringLiteral("gst_file_kept")), false);
        co_return;
    }
    std::optional<QString> path;
    try {
        QCoro::Task<std::optional<QString>> running = work();
        path = co_await std::move(running);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("TDS report export error: ") + messageOf(e);
        // A failure by exception ends like a saver that returned no path; finishExport() shows the
        // same error for both.
        path.reset();
    }
    if (!self) co_return;
    finishExport(path);
}

// An empty path means failure and also replaces the path of an earlier export, so savedPath_
// reflects the last one that was carried out.
void TdsReportScreenState::finishExport(const std::optional<QString>& path) {
    exporting_ = false;
    savedPath_ = path;
    Q_EMIT changed();
    setNotice(AppStrings::of(path ? QStringLiteral("gst_excel_saved")
                                  : QStringLiteral("gst_excel_save_error")),
              !path);
}

void TdsReportScreenState::setNotice(QString text, bool error) {
    notice_ = Notice{text, error};
    Q_EMIT noticed(text, error);
}

// The code is not checked against the list; for an unknown one selectedAccountName() returns an
// empty string.
void TdsReportScreenState::selectAccount(const QString& code) {
    selected_ = code;
    Q_EMIT changed();
}

// The period belongs to the ledger only, so a new date does not reload the quarter.
void TdsReportScreenState::setFrom(const QDate& date) {
    from_ = date;
    Q_EMIT changed();
}

void TdsReportScreenState::setTo(const QDate& date) {
    to_ = date;
    Q_EMIT changed();
}

QString TdsReportScreenState::selectedAccountName() const {
    if (!selected_) return QString();
    for (const Account& a : accounts_)
        if (a.code == *selected_) return a.name;
    return QString();
}

QString TdsReportScreenState::yearHeading() const {
    if (!fyStartYear_) return QString();
    // The second year is padded to two digits: 2025 gives 2025-26, 2008 gives 2008-09 and 2099
    // gives 2099-00.
    const QString year = QString::number(*fyStartYear_) + QLatin1Char('-') +
                         QStringLiteral("%1").arg((*fyStartYear_ + 1) % 100, 2, 10, QLatin1Char('0'));
    return AppStrings::template_(QStringLiteral("tds_report_fy"), {{QStringLiteral("year"), year}});
}

QString TdsReportScreenState::display(const QDate& date) {
    return ReportFormat::_displayDate(ReportFormat::_iso(date));
}

QString TdsReportScreenState::rupees(double amount) {
    return QStringLiteral("₹") + CsvWriter::amount(amount, 0);
}

// Adds up in whole paise and converts back once at the end, so fractions of a double do not build
// up: 0.10 and 0.20 add as 10 + 20 = 30 paise.
QString TdsReportScreenState::sectionSummary(const TdsReportSection& section) {
    qint64 tds = 0;
    for (double v : section.monthTds()) tds += money::toPaise(v);
    qint64 interest = 0;
    for (double v : section.interest) interest += money::toPaise(v);
    qint64 paid = 0;
    for (const TdsReportChallan& c : section.challans) paid += money::toPaise(c.amount);
    const auto whole = [](qint64 paise) { return CsvWriter::amount(money::fromPaise(paise), 0); };
    return AppStrings::template_(QStringLiteral("tds_report_section_summary"),
                                 {{QStringLiteral("tds"), whole(tds)},
                                  {QStringLiteral("interest"), whole(interest)},
                                  {QStringLiteral("paid"), whole(paid)}});
}

}  // namespace orvanta
