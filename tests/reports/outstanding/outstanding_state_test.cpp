// The outstanding report's state and the pending bills' state over the outstanding books: the
// choices a route or the balance sheet opens with, View keeping its kind, group and date with
// the rows and the print using them (through fake print and file-dialog channels), an empty
// result, a failed View, and the bill entries' texts and vouchers.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "documents/report_output.h"
#include "fakes/books_fixture.h"
#include "fakes/fake_channels.h"
#include "fakes/outstanding_books.h"
#include "fakes/pdf_tool.h"
#include "fakes/report_books.h"
#include "fakes/utf8_text.h"
#include "reports/outstanding/outstanding_bills_state.h"
#include "reports/outstanding/outstanding_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kOsCo = s("OVCOMP001");

class OutstandingStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Ten days after the report date most checks use, so a state that fell back on today would
        // show 10-04-2025 instead of 31-03-2025.
        Clock::setFixed(QDateTime(QDate(2025, 4, 10), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kOsCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kOsCo);
        ids_ = writeOutstandingBooks(*books_);
        PreferenceStore::instance().setString(kOsCo + s("_name"), s("Shree Ganesh Traders"));
        // Saved documents go to a temporary folder that is removed together with the fixture.
        DocumentSaver::setDownloadsFolder(downloads_.path());
        // The three fakes stand in for the platform: print answers false, launcher answers true,
        // and the save dialog picks saved.pdf whatever name it is offered. The offered name
        // therefore has to be read from the recorded call.
        channels_.fake("print", [](const std::string&, const Json&) { return Json(false); });
        channels_.fake("launcher", [](const std::string&, const Json&) { return Json(true); });
        channels_.fake("file_dialog", [this](const std::string&, const Json&) {
            return Json(downloads_.filePath(s("saved.pdf")).toStdString());
        });
    }
    void TearDown() override {
        Clock::reset();
        // The folder setting outlives the fixture, so it is cleared before the temporary directory
        // it points to is gone.
        DocumentSaver::setDownloadsFolder(QString());
    }
    // The print routine run as the PDF button runs it; the saved document's text. savedName()
    // is what the last save dialog offered.
    QString savedPdfOf(const std::function<QCoro::Task<>()>& action) {
        // The file of an earlier print is removed first. Otherwise a print that wrote nothing
        // would hand back the old document's text and pass.
        QFile::remove(downloads_.filePath(s("saved.pdf")));
        // The scope tells the print routine which output is wanted, so the same routine serves the
        // PDF here and the Excel sheet in a later test.
        QCoro::waitFor(ReportOutputScope::run(ReportOutput::pdf,
                                              [&](ReportOutputScope::Carry) { return action(); }));
        QFile f(downloads_.filePath(s("saved.pdf")));
        // No file gives an empty text, and the caller's contains() checks then fail.
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return PdfTool(f.readAll()).text();
    }
    // Returns the arguments of the last dialog call as JSON text, not the bare file name, which is
    // why the tests use contains() and not equality. With no dialog call it is empty.
    QString savedName() const {
        QString last;
        for (const RecordedCall& c : channels_.calls())
            if (c.plugin == "file_dialog") last = QString::fromStdString(c.args.dump());
        return last;
    }

    // Members are destroyed in reverse order, so the database environment outlives the books and
    // the connection that use it.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    OutstandingBookIds ids_;
    QTemporaryDir downloads_;
    FakeChannels channels_;
};

}  // namespace

TEST_F(OutstandingStateTest, TheRouteAndTheBalanceSheetOpenWithTheirChoices) {
    // With no group or date given, the state falls back on Sundry Debtors and today. The starting
    // date is 30 days before today: 10-04-2025 less 30 days is 11-03-2025.
    OutstandingScreenState route(processReportSources(), kOsCo);
    EXPECT_EQ(route.groupCode(), s("GRP_SUNDRY_DEBTORS"));
    EXPECT_EQ(route._groupLabel(), s("Sundry Debtors"));
    EXPECT_EQ(OutstandingScreenState::shownDate(route.reportDate()), s("10-04-2025"));
    EXPECT_FALSE(route.ageing());
    EXPECT_EQ(OutstandingScreenState::shownDate(route.startingDate()), s("11-03-2025"));
    EXPECT_EQ(OutstandingScreenState::shownDate(route.endingDate()), s("10-04-2025"));
    EXPECT_FALSE(route.viewsOnOpen());
    // The three flags are joined so that the check fails if even one of them is true.
    EXPECT_FALSE(route.showsSummary() || route.showsAgeing() || route.offersOutput());

    OutstandingScreenState sheet(processReportSources(), kOsCo, s("GRP_SUNDRY_CREDITORS"),
                                 s("2025-03-31"));
    // viewsOnOpen() merely reports the choice to the page. The state does not start by itself, so
    // the test runs the View.
    EXPECT_TRUE(sheet.viewsOnOpen());
    EXPECT_EQ(sheet._groupLabel(), s("Sundry Creditors"));
    QCoro::waitFor(sheet.viewReport());
    ASSERT_TRUE(sheet.showsSummary());
    // The rows hold parties alone. The Total row seen in the page's table is not among them.
    ASSERT_EQ(sheet.summaryRows().size(), 1u);
    EXPECT_EQ(sheet.summaryRows()[0].partyName, s("Kappa Suppliers"));
    // withSide drops the sign and puts the side after the amount.
    EXPECT_EQ(OutstandingScreenState::withSide(sheet.summaryRows()[0].balance), s("9,700.00 Cr"));
}

TEST_F(OutstandingStateTest, ViewKeepsItsKindGroupAndDateAndPrintUsesThem) {
    OutstandingScreenState state(processReportSources(), kOsCo);
    state.setReportDate(QDate(2025, 3, 31));
    QCoro::waitFor(state.viewReport());
    ASSERT_TRUE(state.showsSummary());
    EXPECT_EQ(state.summaryRows().size(), 3u);

    // New choices select only what the next View computes: the summary stays shown and printed.
    state.setAgeing(true);
    state.setGroupCode(s("GRP_SUNDRY_CREDITORS"));
    state.setReportDate(QDate(2025, 4, 5));
    EXPECT_TRUE(state.showsSummary());
    EXPECT_FALSE(state.showsAgeing());
    const QString summary = savedPdfOf([&state] { return state._printReport(); });
    EXPECT_TRUE(summary.contains(s("Group Balances"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(s("Sundry Debtors")));
    EXPECT_TRUE(summary.contains(s("31-03-2025")));
    EXPECT_TRUE(savedName().contains(s("Outstanding-Sundry_Debtors-31-03-2025.pdf")))
        << savedName().toStdString();
    // The bills page gets the group and date of the shown result, not the newer choices, so its
    // figures agree with the row it was opened from. The date is passed year first.
    const auto bills = state.billsFor(0);
    ASSERT_TRUE(bills);
    EXPECT_EQ(bills->partyName, s("Alpha & Sons"));
    EXPECT_EQ(bills->groupCode, s("GRP_SUNDRY_DEBTORS"));
    EXPECT_EQ(bills->reportDate, s("2025-03-31"));
    // The three parties have indexes 0 to 2, so 3 is the table's Total row, which has no party and
    // yields nothing.
    EXPECT_FALSE(state.billsFor(3));  // the Total row

    // The next View computes the creditors' ageing on 05-04-2025 and prints it.
    QCoro::waitFor(state.viewReport());
    ASSERT_TRUE(state.showsAgeing());
    // One result is held at a time: an ageing View that succeeds empties the summary's rows.
    EXPECT_TRUE(state.summaryRows().empty());
    const QString ageing = savedPdfOf([&state] { return state._printReport(); });
    EXPECT_TRUE(ageing.contains(s("Outstanding Ageing Analysis")));
    EXPECT_TRUE(ageing.contains(s("Kappa Suppliers")));
    EXPECT_TRUE(savedName().contains(s("Outstanding-Ageing-Sundry_Creditors-05-04-2025.pdf")));
    // The same routine run for Excel offers the same name with another ending. The fake dialog
    // still answers saved.pdf, so the offered name is checked and not the file.
    QCoro::waitFor(ReportOutputScope::run(
        ReportOutput::excel, [&state](ReportOutputScope::Carry) { return state._printReport(); }));
    EXPECT_TRUE(savedName().contains(s("Outstanding-Ageing-Sundry_Creditors-05-04-2025.xlsx")))
        << savedName().toStdString();

    // Nobody in the group: the hint and no bar.
    db_->execute(s("DELETE FROM ledgers WHERE group_code = 'GRP_SUNDRY_CREDITORS'"));
    // A View that succeeds with no rows takes the earlier ageing off the page, whereas a failed
    // View, tested next, leaves the old rows in place.
    QCoro::waitFor(state.viewReport());
    EXPECT_FALSE(state.showsAgeing() || state.showsSummary() || state.offersOutput());
}

TEST_F(OutstandingStateTest, AFailedViewEndsBusyShowsTheNoticeAndKeepsTheRows) {
    OutstandingScreenState state(processReportSources(), kOsCo, s("GRP_SUNDRY_DEBTORS"),
                                 s("2025-03-31"));
    // A good View comes first, so that there are rows for the failed one to keep.
    QCoro::waitFor(state.viewReport());
    ASSERT_EQ(state.summaryRows().size(), 3u);
    state.setAgeing(true);
    // The hook sees the text of each statement: a message makes that statement fail and an empty
    // string lets it through. Only reads naming opening_balance_bills fail here.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("opening_balance_bills")) ? s("database disk image is malformed")
                                                        : QString();
    });
    QCoro::waitFor(state.viewReport());
    // Taken off again so that the last View can succeed.
    db_->setFailureHook({});
    EXPECT_FALSE(state.busy());
    EXPECT_TRUE(state.notice().contains(s("malformed"))) << state.notice().toStdString();
    // Ageing is already chosen, but the kind on show changes only when a View succeeds, so the
    // summary stays with its three rows.
    EXPECT_TRUE(state.showsSummary());
    EXPECT_EQ(state.summaryRows().size(), 3u);
    QCoro::waitFor(state.viewReport());
    // The next good View clears the notice and at last shows the ageing that was asked for.
    EXPECT_TRUE(state.notice().isEmpty());
    EXPECT_EQ(state.ageingRows().size(), 3u);
}

TEST_F(OutstandingStateTest, BillEntriesFooterAndTheirVouchers) {
    OutstandingBillsScreenState alpha(
        processReportSources(),
        {kOsCo, s("ALPHA"), s("Alpha & Sons"), s("GRP_SUNDRY_DEBTORS"), s("2025-03-31")});
    // Nothing is loaded yet, so index 0 has no bill behind it and opens nothing.
    EXPECT_FALSE(alpha._open(0));
    QCoro::waitFor(alpha._load());
    ASSERT_TRUE(alpha.billWise());
    const auto& bills = alpha.billWise()->bills;
    ASSERT_EQ(bills.size(), 7u);
    // The word for days is handed in by the caller, so the page can pass it in its own language.
    const OutstandingBillTexts s104 = OutstandingBillsScreenState::textsOf(bills[2], s("days"));
    EXPECT_EQ(s104.title, s("S-104 \u00B7 Sale"));
    EXPECT_EQ(s104.dated, s("29-01-2025 \u00B7 61 days"));
    EXPECT_EQ(s104.amounts, s("Amt 1,000.00 \u00B7 Adj 400.00"));
    EXPECT_EQ(s104.pending, s("600.00"));
    const OutstandingBillTexts cn7 = OutstandingBillsScreenState::textsOf(bills[4], s("days"));
    EXPECT_EQ(cn7.title, s("CN-7 \u00B7 Sale Ret."));
    // With nothing adjusted the Adj part is left out, where S-104 above shows both amounts.
    EXPECT_EQ(cn7.amounts, s("Amt 500.00"));
    EXPECT_EQ(cn7.pending, s("-500.00"));
    // The credit note lowers the balance: its pending amount is negative and the flag tells the
    // page so.
    EXPECT_TRUE(cn7.reduces);
    // Index 6 is S-101. Its entry leads to the sales route in view mode with the voucher's id,
    // which is compared with the id kept when the books were written.
    const auto open = alpha._open(6);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->route, s("/sales"));
    EXPECT_EQ(open->argument.value(s("companyId")).toString(), kOsCo);
    EXPECT_EQ(open->argument.value(s("mode")).toString(), s("view"));
    EXPECT_EQ(open->argument.value(s("voucherId")).toLongLong(), ids_.s101);

    // The print: the party's document under its name.
    const QString printed = savedPdfOf([&alpha] { return alpha._print(); });
    EXPECT_TRUE(printed.contains(s("Bill-wise Outstanding (Receivable)")));
    EXPECT_TRUE(savedName().contains(s("Outstanding-Alpha_Sons-31-03-2025.pdf")));

    OutstandingBillsScreenState fox(
        processReportSources(),
        {kOsCo, s("FOX"), s("Foxtrot Mills"), s("GRP_SUNDRY_DEBTORS"), s("2025-03-31")});
    QCoro::waitFor(fox._load());
    ASSERT_EQ(fox.billWise()->bills.size(), 1u);
    EXPECT_EQ(OutstandingBillsScreenState::textsOf(fox.billWise()->bills[0], s("days")).title,
              s("Opening Balance \u00B7 Opening"));
    // The index is valid this time, but an opening balance has no voucher to open.
    EXPECT_FALSE(fox._open(0));

    // A failed reload keeps the list and shows its notice.
    db_->setFailureHook([](const QString& sql) {
        return sql.contains(s("invoice_master")) ? s("disk I/O error") : QString();
    });
    QCoro::waitFor(alpha._load());
    db_->setFailureHook({});
    EXPECT_FALSE(alpha.loading());
    EXPECT_TRUE(alpha.notice().contains(s("disk I/O")));
    EXPECT_EQ(alpha.billWise()->bills.size(), 7u);
}
