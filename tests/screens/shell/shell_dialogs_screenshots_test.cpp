// Saves the company dialogs and the screen saver as PNG files under <build>/screenshots, in
// English and Hindi: the security dialog in both modes, the company list, a closed-year changes
// dialog, and the saver's quote, clock and password card.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include "fakes/legibility.h"
#include "fakes/pictures_only.h"
#include "fakes/qstring_print.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/companies/desktop_company_list_page.h"
#include "screens/desktop/years/closed_year_changes_dialog.h"
#include "screens/saver/saver_window.h"
#include "screens/saver/screen_saver_state.h"
#include "screens/security/security_dialog.h"
#include "theme/app_theme.h"

using namespace orvanta;

namespace {

QString t(const char* s) {
    return QString::fromUtf8(s);
}

// start and stop only flip the flag and the interval is dropped, so time never passes by itself; a
// test calls fired() when it wants the timeout to happen.
struct ManualTimer final : SaverTimer {
    void start(int) override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    bool active = false;
};

class DialogShots : public test::AppTestFixture {
  protected:
    // The theme goes in after the base set-up and before a test body builds its widgets, so the
    // pictures and the legibility checks see the themed look.
    void SetUp() override {
        AppTestFixture::SetUp();
        AppTheme::light().install();
    }
    // Returns void because a gtest ASSERT leaves the function with a plain return. A failed save
    // ends only this helper, and the calling test carries on with its next picture.
    static void save(QWidget& w, const QString& name) {
        w.show();
        // Showing a widget queues layout and paint events, and handling those can queue more,
        // hence several passes before the grab.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name)));
    }
    static std::vector<AppLanguage> languages() {
        return {AppLanguage::english, AppLanguage::hindi};
    }
    // Any language other than English gets the Hindi ending, so a third entry in languages() would
    // overwrite the Hindi pictures unless it gets a case here.
    static QString suffix(AppLanguage l) {
        return l == AppLanguage::english ? t("_en.png") : t("_hi.png");
    }
};

}  // namespace

// Both modes read under the theme, the typed password's dots whole in their field.
TEST_F(DialogShots, SecurityDialogs) {
    for (AppLanguage l : languages()) {
        // The language is switched before the dialogs are built, so they are made in it from the
        // start.
        appLanguageNotifier().setValue(l);
        SecurityDialog verify(t("C1"), t("Ram"), SecurityDialogState::Mode::verify,
                              AppStrings::template_(t("sec_open_company_reason"),
                                                    {{t("name"), t("Shree Ganesh Traders")}}),
                              nullptr, {});
        verify.passwordField()->setText(t("secret"));
        save(verify, t("security_verify") + suffix(l));
        // Runs after save(), when the dialog has been shown and laid out. Comparing with an empty
        // list makes a failure print the faults themselves, and the suffix tells which language
        // had them.
        EXPECT_EQ(test::legibilityFaults(&verify), QStringList()) << suffix(l).toStdString();
        SecurityDialog setup(t("C1"), QString(), SecurityDialogState::Mode::setup, QString(),
                             nullptr, {});
        setup.passwordField()->setText(t("secret"));
        save(setup, t("security_setup") + suffix(l));
        EXPECT_EQ(test::legibilityFaults(&setup), QStringList()) << suffix(l).toStdString();
    }
}

TEST_F(DialogShots, CompanyListAndClosedYearChanges) {
    ORVANTA_PICTURES_ONLY();
    std::vector<DesktopCompanyRow> rows;
    const char* names[] = {"Shree Ganesh Traders & Sons", "Ravi Stores", "Punjab Agro Industries",
                           "Kaveri Textiles Private Limited, Coimbatore Unit", "Om Sai Medicals"};
    // The number is padded to three digits, so i = 0 gives OVCOMP001 and i = 4 gives OVCOMP005.
    // Odd rows, the second and fourth, leave the last field empty so that the picture shows rows
    // with and without it.
    for (int i = 0; i < 5; ++i)
        rows.push_back({QStringLiteral("OVCOMP%1").arg(i + 1, 3, 10, QLatin1Char('0')), t(names[i]),
                        t("2023-24, 2024-25"), i % 2 ? QString() : t("27AAPFU0939F1ZV")});
    FyChangeReport report;
    report.fyStartYear = 2024;
    report.closingRedone = true;
    report.netProfitLoss = -300;
    // One row for each kind of change. The last two values are the amounts before and after: an
    // added voucher has no earlier one, a deleted voucher no later one, and the cancelled one
    // keeps 900 on both sides.
    report.voucherChanges = {
        {t("ADDED"), t("SALE"), t("S-41"), t("2025-01-12"), t("Ravi Stores"), std::nullopt, 11800},
        {t("CHANGED"), t("CREDIT_NOTE"), t("12"), t("2025-02-03"), t("Ravi"), 500, 510},
        {t("DELETED"), t("PAYMENT"), t("P-7"), t("2025-03-07"), QString(), 2500, std::nullopt},
        {t("CANCELLED"), t("DEBIT_NOTE"), t("4"), t("2025-03-20"), t("Punjab Agro"), 900, 900}};
    // The second balance crosses zero: from -1250.5 to 10549.5 is a rise of 11800, the amount of
    // the added sale above.
    report.balanceChanges = {{t("Cash"), 12000.5, 9500.5}, {t("Ravi Stores"), -1250.5, 10549.5}};
    for (AppLanguage l : languages()) {
        appLanguageNotifier().setValue(l);
        DesktopCompanyListPage page(rows, AppStrings::of(t("cp_menu_select_company")), {});
        page.resize(1100, 560);
        save(page, t("company_list") + suffix(l));
        ClosedYearChangesDialog dialog(report, true);
        save(dialog, t("fy_changes") + suffix(l));
    }
}

TEST_F(DialogShots, ScreenSaver) {
    ORVANTA_PICTURES_ONLY();
    ScreenSaverState::Services s;
    s.timers = [](bool) { return std::unique_ptr<SaverTimer>(std::make_unique<ManualTimer>()); };
    s.enabled = []() { return true; };
    s.quotes = []() {
        return QStringList{t("Honesty is the best policy; a clean ledger is its proof.")};
    };
    s.openCompany = []() { return std::make_pair(t("C1"), t("Shree Ganesh Traders")); };
    // A constant in place of chance keeps the pictures the same from run to run.
    s.random = []() { return 0.5; };
    s.isSet = [](QString) -> QCoro::Task<bool> { co_return true; };
    // Every password is refused, so the unlock attempt below leaves the card up to be pictured.
    s.verify = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
    for (AppLanguage l : languages()) {
        appLanguageNotifier().setValue(l);
        // No timer runs by itself here: each is fired by hand, in the order they are made
        // (idle, rotation, clock, arming).
        QWidget main;
        main.resize(1100, 680);
        ScreenSaverState::Services again = s;
        std::vector<ManualTimer*> made;
        // Keeps a plain pointer to each timer while ownership goes to the state. Moving the
        // unique_ptr does not move the timer, so the pointers in made stay good as long as the
        // state keeps its timers.
        again.timers = [&](bool) {
            auto timer = std::make_unique<ManualTimer>();
            made.push_back(timer.get());
            return std::unique_ptr<SaverTimer>(std::move(timer));
        };
        SaverWindow* window = nullptr;
        ScreenSaverState live(again);
        window = new SaverWindow(live, &main);
        window->resize(1100, 680);
        // Hooked up once window points to a real object and before start(), so a change reported
        // from then on can refresh it.
        live.changed = [&]() { window->refresh(); };
        live.start();
        made[0]->fired();  // idle: the saver comes up with a quote
        save(*window, t("saver_quote") + suffix(l));
        made[1]->fired();  // rotation: the clock
        save(*window, t("saver_clock") + suffix(l));
        made[3]->fired();  // armed
        live.activity();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // waitFor runs the event loop until the unlock task has finished, so the refusal is
        // already in when the card is saved.
        QCoro::waitFor(live.unlock(t("typed")));
        save(*window, t("saver_card") + suffix(l));
        // The window was built on live, so it has to go first. main is declared before live and
        // therefore destroyed after it; leaving the window to main would let it outlast its state.
        delete window;
    }
}
