// Renders a sample text of every family of the string table in Hindi and in Punjabi into a PNG
// in the build tree, so that a reviewer can see that Devanagari and Gurmukhi are shaped.
#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include "language/app_strings.h"

using namespace orvanta;

TEST(StringSamplePage, RendersEveryFamilyInHindiAndPunjabi) {
    // One key of each family: shell and common words, company administration, masters,
    // vouchers, reports and returns.
    const char* keys[] = {"save", "dsk_welcome_message", "cp_delete_fy_done_template",
                          "dsk_hsn_sac", "acc_breakdown_mismatch_note", "bimp_bad_file_template"};
    QWidget page;
    page.setStyleSheet(QStringLiteral("background: white; color: black;"));
    auto* grid = new QGridLayout(&page);
    QFont font(QStringLiteral("Noto Sans"));
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Devanagari"),
                      QStringLiteral("Noto Sans Gurmukhi")});
    font.setPointSize(13);
    page.setFont(font);
    int row = 0;
    for (const char* k : keys) {
        const QString key = QString::fromLatin1(k);
        int col = 0;
        for (AppLanguage lang : {AppLanguage::english, AppLanguage::hindi, AppLanguage::punjabi}) {
            const QString text = AppStrings::get(key, lang);
            EXPECT_FALSE(text.isEmpty());
            if (lang != AppLanguage::english && key != QStringLiteral("dsk_hsn_sac")) {
                EXPECT_NE(text, AppStrings::get(key, AppLanguage::english)) << k;
            }
            auto* label = new QLabel(text, &page);
            label->setWordWrap(true);
            label->setMinimumWidth(380);
            grid->addWidget(label, row, col++);
        }
        ++row;
    }
    page.resize(1200, 520);
    page.show();
    const QString dir = qEnvironmentVariable("ORVANTA_BUILD_DIR") + QStringLiteral("/screens");
    QDir().mkpath(dir);
    EXPECT_TRUE(page.grab().save(dir + QStringLiteral("/string_samples_hi_pa.png")));
}
