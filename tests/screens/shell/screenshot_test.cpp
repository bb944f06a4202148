// Saves the start-up screens as PNG files under <build>/screenshots for a reviewer to look at: the
// terms screen in English and Hindi and the too-many-windows page (pictures only, made by
// scripts/pictures and skipped by the test suite), and the frame with an open company's name,
// checked as drawn, at the smallest window and at a full-HD maximised one.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include "fakes/app_theme_scope.h"
#include "fakes/desktop_sources.h"
#include "fakes/legibility.h"
#include "fakes/pictures_only.h"
#include "fakes/qstring_print.h"
#include "screens/app_test_fixture.h"
#include "screens/shell/my_app.h"
#include "screens/shell/too_many_windows_app.h"

using namespace orvanta;

namespace {

class Screenshots : public test::AppTestFixture {
  protected:
    static void save(QWidget& w, const QSize& size, const QString& name) {
        w.resize(size);
        w.show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(dir);
        const QImage image = w.grab().toImage();
        ASSERT_EQ(image.size(), size);
        ASSERT_TRUE(image.save(QDir(dir).filePath(name)));
    }
    const QSize smallest{1100, 680};
    const QSize maximised{1920, 1040};
};

}  // namespace

TEST_F(Screenshots, TermsScreenInEnglishAndHindi) {
    ORVANTA_PICTURES_ONLY();
    prefs();
    MyApp app(test::processDesktopSources());
    save(app, smallest, QStringLiteral("terms_en_1100x680.png"));
    save(app, maximised, QStringLiteral("terms_en_1920x1040.png"));
    appLanguageNotifier().setValue(AppLanguage::hindi);
    save(app, smallest, QStringLiteral("terms_hi_1100x680.png"));
}

TEST_F(Screenshots, TooManyWindowsPage) {
    ORVANTA_PICTURES_ONLY();
    TooManyWindowsApp page;
    save(page, smallest, QStringLiteral("too_many_windows_1100x680.png"));
}

// The frame with an open company's name reads under the program's theme (contrast, room for each
// text) at the smallest and a maximised window.
TEST_F(Screenshots, FrameWithAnOpenCompany) {
    const test::AppThemeScope theme;
    prefs().setBool(QStringLiteral("desktop_terms_accepted"), true);
    DesktopTitleBar::company().setValue(QStringLiteral("Shree Ganesh Traders & Sons"));
    MyApp app(test::processDesktopSources());
    save(app, smallest, QStringLiteral("frame_company_1100x680.png"));
    EXPECT_EQ(test::legibilityFaults(&app), QStringList());
    save(app, maximised, QStringLiteral("frame_company_1920x1040.png"));
    EXPECT_EQ(test::legibilityFaults(&app), QStringList());
}
