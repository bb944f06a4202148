// The report table model: a row is made only when the view shows it (a long report on screen
// makes a screenful, not all of its rows), and every look of a line gives its cells a ground
// only together with the ink written on it, as the theme pairs them.
#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtTest/QTest>
#include <QtWidgets/QTableView>

#include <memory>

#include "fakes/utf8_text.h"
#include "reports/report_table_model.h"
#include "theme/app_colors.h"

using namespace orvanta;

namespace {

// `count` plain rows "row <i>" with an amount, counting how many are made.
ReportLines countedLines(int count, std::shared_ptr<int> made) {
    ReportLines lines;
    lines.count = count;
    // The lambda holds its own share of the counter, so the count stays valid for as long as the
    // model keeps the lambda, and the test reads the same number.
    lines.line = [made](int i) {
        ++*made;
        ReportLine line;
        line.cells = {ReportLineCell::plain(s("row %1").arg(i)), ReportLineCell::amount(i)};
        return line;
    };
    return lines;
}

}  // namespace

TEST(ReportTableModel, ALongReportMakesOnlyTheRowsOnScreen) {
    ReportTableModel model({{s("Name")}, {s("Amount"), Qt::AlignRight}}, nullptr);
    auto made = std::make_shared<int>(0);
    model.show(countedLines(200000, made));
    QTableView* view = reportTableView(s("rtmView"), &model, nullptr);
    // The view was made without a parent, so this pointer owns it. Being declared after the model,
    // it is destroyed first and never outlives the model it shows.
    const std::unique_ptr<QTableView> owner(view);
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // Runs the event loop a little longer after the window is exposed, so that the view can lay
    // itself out and ask for its rows.
    QTest::qWait(20);
    EXPECT_EQ(model.rowCount(), 200000);
    // Without this lower bound, a view that never asked for a row would pass the check below.
    EXPECT_GT(*made, 0);
    EXPECT_LT(*made, 2000) << "the rows off screen are not made";

    // Scrolled to the end, the last row is read as it was made.
    const int before = *made;
    view->scrollToBottom();
    QTest::qWait(20);
    // Counts only what was made since `before`: a jump to the end that made the rows in between
    // would add nearly 200000.
    EXPECT_LT(*made - before, 2000);
    EXPECT_EQ(model.index(199999, 0).data().toString(), s("row 199999"));
    // Amounts carry two decimals and Indian grouping, so 199999 reads 1,99,999.00.
    EXPECT_EQ(model.index(199999, 1).data().toString(), s("1,99,999.00"));
    EXPECT_EQ(model.index(200000, 0).data(), QVariant()) << "no row past the end";
}

TEST(ReportTableModel, EachLookPairsItsGroundWithItsInk) {
    // An empty ground or ink means the model returns an invalid QVariant for that role. A link is
    // marked either by an underline or by its ink, depending on `links`, not by both.
    struct Case {
        const char* what;
        ReportLineLook look;
        bool link;
        ReportTableModel::Links links;
        QVariant ground;
        QVariant ink;
        bool bold;
        bool underline;
    };
    const QColor band = AppColors::color(AppColors::reportBand);
    const QColor ink = AppColors::color(AppColors::inkOnLight);
    const Case cases[] = {
        {"plain", ReportLineLook::plain, false, ReportTableModel::Links::underlined, {}, {},
         false, false},
        {"underlined link", ReportLineLook::plain, true, ReportTableModel::Links::underlined, {},
         {}, false, true},
        {"link in its ink", ReportLineLook::plain, true, ReportTableModel::Links::inLinkInk, {},
         AppColors::color(AppColors::linkInk), false, false},
        {"total", ReportLineLook::total, false, ReportTableModel::Links::underlined, band, ink,
         true, false},
        {"difference", ReportLineLook::difference, false, ReportTableModel::Links::underlined,
         AppColors::color(AppColors::warningGround), AppColors::color(AppColors::warningInk),
         true, false},
    };
    for (const Case& c : cases) {
        // The link style is fixed when the model is built, so each case needs a model of its own;
        // the look and the link flag travel with the line.
        ReportTableModel model({{s("Name")}, {s("Amount"), Qt::AlignRight}}, nullptr, c.links);
        ReportLines lines;
        lines.count = 1;
        lines.line = [&c](int) {
            ReportLine line;
            line.look = c.look;
            ReportLineCell name = ReportLineCell::plain(s("Asha Traders"));
            name.link = c.link;
            line.cells = {name, ReportLineCell::amount(-12.5)};
            return line;
        };
        model.show(lines);
        const QModelIndex name = model.index(0, 0);
        EXPECT_EQ(name.data(Qt::BackgroundRole), c.ground) << c.what;
        EXPECT_EQ(name.data(Qt::ForegroundRole), c.ink) << c.what;
        // The rule runs one way: ink may come without a ground, as for a link in its ink, but a
        // ground must not come without ink.
        if (name.data(Qt::BackgroundRole).isValid()) {
            EXPECT_TRUE(name.data(Qt::ForegroundRole).isValid()) << c.what << ": a ground alone";
        }
        const QFont font = name.data(Qt::FontRole).value<QFont>();
        EXPECT_EQ(font.bold(), c.bold) << c.what;
        EXPECT_EQ(font.underline(), c.underline) << c.what;
        EXPECT_EQ(model.index(0, 1).data().toString(), s("-12.50")) << c.what;
        // The column was declared with Qt::AlignRight alone; the model adds the vertical centring.
        EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  Qt::AlignRight | Qt::AlignVCenter)
            << c.what;
    }
}
