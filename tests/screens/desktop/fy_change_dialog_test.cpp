// The closed-years changes dialog: its texts, and one dialog per year in turn.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "fakes/company_db.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/years/closed_year_changes_dialog.h"
#include "screens/desktop/years/closed_year_changes_texts.h"

using namespace orvanta;

namespace {

// Decodes the literal as UTF-8, so expected texts holding "—" or "→" compare equal to what the
// dialog shows.
QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Handling one event may post another, so one pass could stop short of the dialog being shown or
// closed. No time is waited: a timer that is not yet due stays pending.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

FyChangeReport report(int year) {
    FyChangeReport r;
    r.fyStartYear = year;
    r.voucherChanges.push_back(
        {t("ADDED"), t("SALE"), t("7"), t("2024-05-01"), t("Ravi"), std::nullopt, 100.0});
    r.balanceChanges.push_back({t("Cash"), 10.0, -20.0});
    return r;
}

class FyChangeDialogTest : public test::AppTestFixture {};

}  // namespace

TEST(ClosedYearChangesTexts, AmountsBalancesDatesAndDescriptions) {
    // The sign turns into the side: negative is Cr, positive is Dr. An amount that rounds to zero
    // has no side, and negative zero must not print a minus.
    EXPECT_EQ(ClosedYearChangesTexts::balance(-1250.5), t("1250.50 Cr"));
    EXPECT_EQ(ClosedYearChangesTexts::balance(1250.5), t("1250.50 Dr"));
    EXPECT_EQ(ClosedYearChangesTexts::balance(0.004), t("0.00"));
    EXPECT_EQ(ClosedYearChangesTexts::balance(-0.0), t("0.00"));
    EXPECT_EQ(ClosedYearChangesTexts::amount(-0.0), t("0.00"));
    EXPECT_EQ(ClosedYearChangesTexts::amount(0.004), t("0.00"));
    // Unlike balance(), amount() drops the sign without naming a side.
    EXPECT_EQ(ClosedYearChangesTexts::amount(-1250.5), t("1250.50"));
    EXPECT_EQ(ClosedYearChangesTexts::netResult(2024, -300), t("Net Loss (2024-25): 300.00"));
    EXPECT_EQ(ClosedYearChangesTexts::netResult(2024, 0), t("Net Profit (2024-25): 0.00"));
    EXPECT_EQ(ClosedYearChangesTexts::title(2099), t("Changes in F.Y. 2099-00"));
    EXPECT_EQ(ClosedYearChangesTexts::date(t("2025-03-07")), t("07-03-2025"));
    // Only the dashed ISO form is turned round; other text comes back unchanged.
    EXPECT_EQ(ClosedYearChangesTexts::date(t("2025/03/07")), t("2025/03/07"));
    EXPECT_EQ(ClosedYearChangesTexts::description(t("CREDIT_NOTE"), t("12"), t("Ravi")),
              t("SALE RETURN 12 — Ravi"));
    EXPECT_EQ(ClosedYearChangesTexts::description(t("DEBIT_NOTE"), t("3"), QString()),
              t("PURCHASE RETURN 3"));
    EXPECT_EQ(ClosedYearChangesTexts::description(t("JOURNAL"), t("J1"), QString()),
              t("JOURNAL J1"));
    // Both amounts are compared as shown, after rounding: 500.004 reads 500.00 like its partner,
    // so one figure appears, while 500.005 reads 500.01 and gets the arrow. A missing side leaves
    // the other figure alone.
    struct Case {
        std::optional<double> before, after;
        const char* shown;
    } cases[] = {
        {500.00, 500.004, "500.00"},       {500.0, 500.005, "500.00 → 500.01"},
        {500.0, 510.0, "500.00 → 510.00"}, {250.0, std::nullopt, "250.00"},
        {std::nullopt, 75.5, "75.50"},     {std::nullopt, std::nullopt, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClosedYearChangesTexts::voucherAmount(c.before, c.after), t(c.shown));
    EXPECT_EQ(ClosedYearChangesTexts::kind(t("CANCELLED")), t("Cancelled"));
}

TEST_F(FyChangeDialogTest, OneDialogPerYearOlderFirstEachAfterTheOneBefore) {
    QWidget context;
    context.resize(800, 600);
    context.show();
    bool done = false;
    std::vector<FyChangeReport> reports{report(2022), report(2023)};
    // The coroutine reaches its captures through this lambda, so run and the locals it refers to
    // must outlive the task.
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<> show = ClosedYearChangesDialog::showReports(&context, reports, true);
        co_await std::move(show);
        done = true;
    };
    auto task = run();
    settle();
    auto dialogs = [&]() { return context.findChildren<ClosedYearChangesDialog*>(); };
    // Two reports were passed, yet one dialog exists: the second waits for the first to close.
    ASSERT_EQ(dialogs().size(), 1);
    ClosedYearChangesDialog* first = dialogs().front();
    EXPECT_EQ(first->windowTitle(), t("Changes in F.Y. 2022-23"));
    EXPECT_EQ(QApplication::focusWidget(), first->okButton());
    const QStringList texts = [&]() {
        QStringList all;
        for (QLabel* l : first->findChildren<QLabel*>()) all << l->text();
        return all;
    }();
    EXPECT_TRUE(texts.contains(AppStrings::of(t("fychg_intro_session"))));
    EXPECT_TRUE(texts.contains(t("SALE 7 — Ravi")));
    EXPECT_TRUE(texts.contains(t("01-05-2024")));
    EXPECT_TRUE(texts.contains(t("10.00 Dr → 20.00 Cr")));
    QTest::keyClick(first->okButton(), Qt::Key_Return);
    settle();
    // Closing the first year must not finish the task while 2023 is still to be shown.
    EXPECT_FALSE(done);
    const auto open = context.findChildren<ClosedYearChangesDialog*>();
    // The closed dialog may still be a child of context, so the second is found by being visible.
    ClosedYearChangesDialog* second = nullptr;
    for (ClosedYearChangesDialog* d : open)
        if (d->isVisible()) second = d;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), t("Changes in F.Y. 2023-24"));
    QTest::mouseClick(second->okButton(), Qt::LeftButton);
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(done);
}

TEST_F(FyChangeDialogTest, NoSnapshotShowsNothing) {
    QWidget context;
    context.show();
    auto db = test::newCompanyDatabase();
    // The wait has to end with nobody pressing OK, which holds when a new database opens no
    // dialog.
    QCoro::waitFor(ClosedYearChangesDialog::checkAndShow(&context, db, t("C1"), 2025));
    EXPECT_TRUE(context.findChildren<ClosedYearChangesDialog*>().isEmpty());
}
