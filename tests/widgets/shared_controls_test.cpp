// The small shared controls: the required field, the labelled row, the maker's footer and
// the app bar, the notice bar's action notice, the compact row of report outputs, a dialog's
// wrapped paragraph.
#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <optional>

#include "fakes/app_theme_scope.h"
#include "fakes/legibility.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "services/config/deployment_settings.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/bars/report_output_bar.h"
#include "widgets/bars/smart_navigation.h"
#include "widgets/buttons/report_output_buttons.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/fields/labeled_field.h"
#include "widgets/wrapped_text.h"

using namespace orvanta;

TEST(CustomRequiredField, BlankAfterTrimmingGivesTheRequiredMessage) {
    const QString message = QStringLiteral("Company name is required");
    struct Case {
        const char* text;
        bool blank;
    } cases[] = {{"", true}, {"   \t", true}, {" a ", false}, {"Shree", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = CustomRequiredField::check(QString::fromLatin1(c.text), message);
        EXPECT_EQ(result.has_value(), c.blank);
        if (c.blank) {
            EXPECT_EQ(*result, message);
        }
    }
}

TEST(CustomRequiredField, ShowsTheCheckOnValidationAndTheScreensErrorAtAllTimes) {
    CustomRequiredField field(QStringLiteral("Name"), QStringLiteral("Required"));
    EXPECT_FALSE(field.shownError());
    EXPECT_EQ(field.validate(), std::optional<QString>(QStringLiteral("Required")));
    EXPECT_EQ(field.shownError(), std::optional<QString>(QStringLiteral("Required")));

    field.setText(QStringLiteral("Shree"));
    EXPECT_FALSE(field.validate());
    field.setErrorText(QStringLiteral("This name already exists"));
    EXPECT_EQ(field.shownError(),
              std::optional<QString>(QStringLiteral("This name already exists")));
}

TEST(CustomRequiredField, RunsItsFormattersOnEveryEdit) {
    const InputFormatter upper = [](const TextEditValue&, const TextEditValue& after) {
        return TextEditValue{after.text.toUpper(), after.selectionBase, after.selectionExtent};
    };
    CustomRequiredField field(QStringLiteral("Code"), QStringLiteral("Required"), {upper});
    QTest::keyClicks(field.lineEdit(), QStringLiteral("ab1"));
    EXPECT_EQ(field.text(), QStringLiteral("AB1"));
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 3);
}

TEST(LabeledField, LabelOf110AGapOf8AndTheFieldTakesTheRest) {
    LabeledField row(QStringLiteral("Party"), new QLineEdit());
    row.resize(500, 40);
    row.show();
    EXPECT_EQ(row.label()->width(), 110);
    EXPECT_EQ(row.field()->x(), 118);
    EXPECT_EQ(row.field()->geometry().right(), 499);
}

namespace {
using BrandFooterTest = test::AppTestFixture;
}

TEST_F(BrandFooterTest, ShowsTheMakersContactDetailsFromTheSettings) {
    const auto s = DeploymentSettings::fromJson(Json::parse(R"({"maker": {"phones": ["+91 1",
        "+91 2"], "web_address": "www.maker.example"}})"));
    EXPECT_EQ(s.maker.phones, QStringList({QStringLiteral("+91 1"), QStringLiteral("+91 2")}));
    EXPECT_EQ(
        DeploymentSettings::fromJson(Json::parse(R"({"maker": {"phones": "+91 3"}})")).maker.phones,
        QStringList{QStringLiteral("+91 3")})
        << "a single number is a list of one";
    EXPECT_EQ(s.maker.name, QStringLiteral("Tavinor")) << "built-in value";
    EXPECT_EQ(s.maker.logoAsset, QStringLiteral("assets/tavinor_logo.png")) << "built-in value";
    EXPECT_TRUE(DeploymentSettings::fromJson(Json()).cloudProject.is_object());

    const MakerContact& maker = DeploymentSettings::instance().maker;
    BrandFooter footer(maker);
    EXPECT_EQ(footer.phoneLabel()->text(), maker.phones.join(QStringLiteral(", ")));
    EXPECT_EQ(footer.webLabel()->text(), maker.webAddress);
    EXPECT_FALSE(footer.logoLabel()->pixmap().isNull()) << "the shipped logo is found";
    EXPECT_EQ(footer.logoLabel()->pixmap().height(), BrandFooter::kLogoHeight);
}

TEST_F(BrandFooterTest, AppBarCentresItsTitleEndsInTheNavigationAndHidesItsArrowInTheShell) {
    NavigatorStack nav;
    nav.push(new QWidget());
    auto* page = new QWidget();
    auto* bar = new AppBar(QStringLiteral("vtype_journal"), AppScreen::purchase,
                           AppBar::Leading::backArrow, page);
    bar->setFixedWidth(800);
    nav.push(page);
    nav.resize(800, 400);
    nav.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->height(), 60);
    EXPECT_EQ(bar->title(), QStringLiteral("Journal"));
    auto* title = bar->findChild<QLabel*>(QStringLiteral("appBarTitle"));
    EXPECT_EQ(title->geometry().center().x() - bar->rect().center().x(), 0) << "centred";
    SmartNavigation* navigation = bar->smartNavigation();
    EXPECT_EQ(navigation->screen(), AppScreen::purchase);
    EXPECT_EQ(navigation->size(), QSize(0, 0)) << "takes no space";
    EXPECT_GE(navigation->mapTo(bar, QPoint()).x(), title->geometry().right());
    ASSERT_TRUE(bar->backArrowShown());
    auto* back = bar->findChild<QWidget*>(QStringLiteral("appBarBack"));
    ASSERT_TRUE(back && back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(nav.depth(), 1) << "the arrow closes the page";

    // In a container that leaves its pages through its own keys and menus: no arrow.
    QWidget area;
    area.setProperty("hidesBackArrow", true);
    AppBar inside(QStringLiteral("vtype_journal"), AppScreen::welcome, AppBar::Leading::backArrow,
                  &area);
    area.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(inside.backArrowShown());
    EXPECT_FALSE(inside.findChild<QWidget*>(QStringLiteral("appBarBack"))->isVisible());
}

// The icon row: fixed tooltips whatever icon and label it is given, disabled until it has a
// routine, and each button starts the routine with its own output kind in force.
using ReportOutputButtonsTest = test::AppTestFixture;

TEST_F(ReportOutputButtonsTest, TooltipsDisablingAndTheKindOfEachButton) {
    ReportOutputButtons row({}, QColor(Qt::white), QIcon(), QStringLiteral("Print Report"));
    const std::vector<QToolButton*> buttons = {row.printButton(), row.pdfButton(),
                                               row.excelButton()};
    EXPECT_EQ(row.printButton()->toolTip(), QStringLiteral("Print"));
    EXPECT_EQ(row.pdfButton()->toolTip(), QStringLiteral("Save as PDF"));
    EXPECT_EQ(row.excelButton()->toolTip(), QStringLiteral("Export to Excel"));
    for (QToolButton* b : buttons) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(b->text().isEmpty());
        // Drawn in the given colour on a clear ground, not a filled square.
        const QImage image = b->icon().pixmap(20, 20).toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        int coloured = 0, clear = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) > 200 && qRed(px) > 200 && qGreen(px) > 200 && qBlue(px) > 200)
                    ++coloured;
                else if (qAlpha(px) == 0)
                    ++clear;
            }
        EXPECT_GT(coloured, 10);
        EXPECT_GT(clear, image.width() * image.height() / 3);
        EXPECT_FALSE(b->icon().isNull());
        b->click();  // nothing to run: no crash, nothing started
    }

    std::vector<ReportOutput> seen;
    row.setAction([&seen]() -> QCoro::Task<> {
        seen.push_back(ReportOutputScope::current());
        return []() -> QCoro::Task<> { co_return; }();
    });
    for (QToolButton* b : buttons) {
        EXPECT_TRUE(b->isEnabled());
        b->click();
    }
    EXPECT_EQ(seen, (std::vector<ReportOutput>{ReportOutput::print, ReportOutput::pdf,
                                               ReportOutput::excel}));
    EXPECT_EQ(ReportOutputScope::current(), ReportOutput::print);
}

// Every report shows the same output icons: a second report's buttons take the icons the first
// one loaded or drew (the same icon, not made again), drawn as the style draws them; another
// colour is an icon of its own.
TEST_F(ReportOutputButtonsTest, ASecondReportTakesTheIconsTheFirstOneMade) {
    ReportOutputButtons first({}, QColor(Qt::white), QIcon(), QStringLiteral("Print"));
    ReportOutputButtons second({}, QColor(Qt::white), QIcon(), QStringLiteral("Print"));
    ReportOutputButtons dark({}, QColor(Qt::black), QIcon(), QStringLiteral("Print"));
    ReportOutputBar barOne({}, QStringLiteral("Print"));
    ReportOutputBar barTwo({}, QStringLiteral("Print"));
    const struct {
        const char* name;
        QIcon one, two;
        std::optional<QStyle::StandardPixmap> styleOwn;
    } cases[] = {
        {"print", first.printButton()->icon(), second.printButton()->icon(), std::nullopt},
        {"pdf", first.pdfButton()->icon(), second.pdfButton()->icon(), std::nullopt},
        {"excel", first.excelButton()->icon(), second.excelButton()->icon(), std::nullopt},
        {"bar print", barOne.printButton()->icon(), barTwo.printButton()->icon(),
         QStyle::SP_FileDialogDetailedView},
        {"bar pdf", barOne.pdfButton()->icon(), barTwo.pdfButton()->icon(), QStyle::SP_FileIcon},
        {"bar excel", barOne.excelButton()->icon(), barTwo.excelButton()->icon(),
         QStyle::SP_FileDialogListView},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.one.isNull()) << c.name;
        EXPECT_EQ(c.one.cacheKey(), c.two.cacheKey()) << c.name;
        if (c.styleOwn) {
            EXPECT_EQ(c.one.pixmap(20, 20).toImage(),
                      barOne.style()->standardIcon(*c.styleOwn).pixmap(20, 20).toImage())
                << c.name;
        }
    }
    EXPECT_NE(dark.printButton()->icon().cacheKey(), first.printButton()->icon().cacheKey());
    EXPECT_NE(dark.printButton()->icon().pixmap(20, 20).toImage(),
              first.printButton()->icon().pixmap(20, 20).toImage());
}

// An action notice replaces what is shown and waiting, stays past the time of a plain notice,
// runs its action once by its button, gives way to the next notice, and leaves with its owner.
TEST(NoticeBarAction, StaysUntilDismissedReplacedOrItsOwnerGoes) {
    QWidget page;
    page.resize(600, 300);
    page.show();
    NoticeBar* bar = NoticeBar::of(&page);
    bar->post(QStringLiteral("one"));
    bar->post(QStringLiteral("two"));
    int runs = 0;
    auto owner = std::make_unique<QObject>();
    bar->postAction(QStringLiteral("Marked as cleared"), NoticeBar::Tone::success,
                    QStringLiteral("Undo"), [&runs] { ++runs; }, owner.get());
    EXPECT_EQ(bar->shownText(), QStringLiteral("Marked as cleared"));
    EXPECT_TRUE(bar->pendingTexts().isEmpty());
    EXPECT_EQ(bar->actionOwner(), owner.get());
    QTest::qWait(NoticeBar::kShowMs + 200);
    EXPECT_EQ(bar->shownText(), QStringLiteral("Marked as cleared"));
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(bar->hasAction());
    EXPECT_FALSE(bar->triggerAction());
    EXPECT_EQ(runs, 1);

    bar->postAction(QStringLiteral("again"), NoticeBar::Tone::success, QStringLiteral("Undo"),
                    [&runs] { ++runs; }, owner.get());
    bar->post(QStringLiteral("later"));
    EXPECT_EQ(bar->shownText(), QStringLiteral("later"));
    EXPECT_FALSE(bar->hasAction());

    bar->postAction(QStringLiteral("third"), NoticeBar::Tone::success, QStringLiteral("Undo"),
                    [&runs] { ++runs; }, owner.get());
    owner.reset();
    EXPECT_FALSE(bar->hasAction());
    EXPECT_NE(bar->shownText(), QStringLiteral("third"));
    EXPECT_EQ(runs, 1);
}


// A dialog's paragraph of Hindi and Latin words keeps room for all its lines: as the dialog is
// first shown (its width cut to the screen after its height was worked out for a wider one),
// made narrower, and given a longer text; selectable or not (laid out as a document or as plain
// text). Its lines are as high as the scripts on them, so a height for another width falls short.
TEST(WrappedText, TheDialogKeepsRoomForEveryLineOfItsParagraph) {
    const test::AppThemeScope theme;  // the program's fonts, Devanagari among them
    const QString text = QString::fromUtf8(
        "इस Voucher में पहले से E-Way Bill नं. है। इस Voucher को रद्द करने से पहले आपको सरकारी "
        "पोर्टल पर E-Way Bill रद्द करना होगा।\n\nक्या आपने E-Way Bill पहले ही रद्द कर दिया है?");
    for (const bool selectable : {false, true}) {
        SCOPED_TRACE(selectable);
        QDialog dialog;
        keepTextHeight(&dialog);
        auto* column = new QVBoxLayout(&dialog);
        auto* paragraph = new WrappedText(text);
        if (selectable) paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(paragraph);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new QPushButton(QString::fromUtf8("नहीं")));
        column->addLayout(row);
        const auto holdsItsText = [&](const char* when) {
            QApplication::processEvents();
            EXPECT_EQ(test::textClipping(paragraph), QString()) << when;
            EXPECT_GE(paragraph->height(), paragraph->heightForWidth(paragraph->width())) << when;
        };
        dialog.show();
        holdsItsText("shown");
        dialog.resize(300, dialog.height());
        holdsItsText("made narrower");
        paragraph->setText(text + QStringLiteral("\n\n") + text);
        holdsItsText("given a longer text");
        dialog.resize(300, 40);
        holdsItsText("made lower");
    }
}
