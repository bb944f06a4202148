#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "fakes/pdf_tool.h"
#include "fakes/utf8_text.h"
#include "documents/report_page_flow.h"
#include "utils/report_format.h"

using namespace orvanta;
using test::PdfTool;

namespace {

constexpr double kMargin = 24;

// A ledger-like report: a letterhead on page 1, a "(contd.)" line and the column titles on
// later pages when asked, then `rows` lines of which every seventh wraps over two lines, and
// a shaded total row.
struct LedgerLike {
    QString company = s("Shree Ganesh Traders");
    int rows = 80;
    bool repeatHeading = true;

    ReportTable head{{{1.3}, {2.2}, {0, 70}}, ReportTable::Rules::grid};
    ReportTable body{{{1.3}, {2.2}, {0, 70}}, ReportTable::Rules::betweenRows};

    ReportRow titles() const {
        ReportRow r;
        for (const char* t : {"Date", "Account", "Amount (Rs.)"})
            r.cells.push_back(ReportCell{.text = s(t), .header = true});
        r.shade = PdfCommon::kBand;
        return r;
    }
    static QString account(int i) {
        return i % 7 == 0 ? s("A party whose long name and address run over two lines of the "
                              "account column, Ludhiana, Punjab ") +
                                QString::number(i)
                          : s("Party ") + QString::number(i);
    }

    RenderedDocument render() const {
        ReportPageFlow::Parts parts;
        parts.firstPageHeading = [this](ReportPageFlow& f) {
            f.text(company, PdfTextStyle{16, true}, Qt::AlignHCenter);
            f.text(s("12 Mall Rd\nCivil Lines, Punjab-141001"), PdfTextStyle{8}, Qt::AlignHCenter);
            f.space(8);
            f.text(s("Account Ledger"), PdfTextStyle{12, true}, Qt::AlignHCenter);
            f.space(6);
            f.textPair(s("Account : Cash"), PdfTextStyle{10, true},
                       s("From 01-04-2025 to 31-03-2026"), PdfTextStyle{9});
            f.space(6);
            f.row(head, titles());
        };
        if (repeatHeading)
            parts.laterPageHeading = [this](ReportPageFlow& f) {
                f.text(company + s(" - Account Ledger (contd.)"), PdfTextStyle{10, true});
                f.space(4);
                f.row(head, titles());
            };
        parts.body = [this](ReportPageFlow& f) {
            for (int i = 1; i <= rows; ++i) {
                ReportRow r;
                r.cells = {{s("Row ") + QString::number(i)},
                           {account(i)},
                           {ReportFormat::formatIndianAmount(i * 1000.5), CellAlign::right}};
                f.row(body, r);
            }
            ReportRow total;
            total.cells = {{},
                           {s("Grand Total"), CellAlign::left, PdfTextStyle{9, true}},
                           {s("1,23,456.00"), CellAlign::right, PdfTextStyle{9, true}}};
            total.shade = PdfCommon::kBand;
            f.row(body, total);
        };
        return ReportPageFlow::render(ReportPaper{.title = s("Account Ledger")}, parts);
    }
};

std::vector<LaidOutBox> textBoxes(const RenderedDocument& doc, const QString& text) {
    std::vector<LaidOutBox> out;
    for (const LaidOutBox& b : doc.boxes)
        if (b.kind == LaidOutBox::Kind::text && b.text == text) out.push_back(b);
    return out;
}

// Every laid-out box stands inside the margins of its page.
void expectInsideTheMargins(const RenderedDocument& doc, double width, double height) {
    const QRectF frame(kMargin, kMargin, width - 2 * kMargin, height - 2 * kMargin);
    for (const LaidOutBox& b : doc.boxes) {
        EXPECT_GE(b.rect.left(), frame.left() - 0.01) << b.text.toStdString();
        EXPECT_LE(b.rect.right(), frame.right() + 0.01) << b.text.toStdString();
        EXPECT_GE(b.rect.top(), frame.top() - 0.01) << b.text.toStdString();
        EXPECT_LE(b.rect.bottom(), frame.bottom() + 0.01) << b.text.toStdString();
    }
}

}  // namespace

TEST(ReportPageFlow, ThreePagesKeepRowsWholeAndNumberEveryPage) {
    const LedgerLike report;
    const RenderedDocument doc = report.render();
    test::keepPdfForReview(s("report-three-pages"), doc.bytes);
    ASSERT_EQ(doc.pages, 3);
    expectInsideTheMargins(doc, 595, 842);

    // The letterhead once, the repeated heading on the later pages, the titles on every page.
    ASSERT_EQ(textBoxes(doc, report.company).size(), 1u);
    EXPECT_EQ(textBoxes(doc, report.company).front().page, 1);
    const auto contd = textBoxes(doc, report.company + s(" - Account Ledger (contd.)"));
    ASSERT_EQ(contd.size(), 2u);
    EXPECT_EQ(contd[0].page, 2);
    EXPECT_EQ(contd[1].page, 3);
    const auto titles = textBoxes(doc, s("Date"));
    ASSERT_EQ(titles.size(), 3u);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(titles[size_t(p)].page, p + 1);

    // Each row's cells share one page and one top, below that page's titles and above the
    // footer; rows keep their order.
    const auto footerTop = [&](int page) {
        const auto f = textBoxes(doc, QStringLiteral("Page %1 / 3").arg(page));
        EXPECT_EQ(f.size(), 1u) << page;
        return f.empty() ? 0.0 : f.front().rect.top();
    };
    int lastPage = 1;
    double lastTop = 0;
    for (int i = 1; i <= report.rows; ++i) {
        const auto first = textBoxes(doc, s("Row ") + QString::number(i));
        const auto middle = textBoxes(doc, LedgerLike::account(i));
        const auto amount = textBoxes(doc, ReportFormat::formatIndianAmount(i * 1000.5));
        ASSERT_TRUE(first.size() == 1 && middle.size() == 1 && amount.size() == 1) << i;
        const LaidOutBox& a = first.front();
        EXPECT_EQ(middle.front().page, a.page) << i;
        EXPECT_EQ(amount.front().page, a.page) << i;
        EXPECT_LT(middle.front().rect.bottom(), footerTop(a.page)) << i;
        EXPECT_GT(a.rect.top(), titles[size_t(a.page - 1)].rect.bottom()) << i;
        EXPECT_TRUE(a.page > lastPage || (a.page == lastPage && a.rect.top() > lastTop)) << i;
        lastPage = a.page;
        lastTop = a.rect.top();
    }
    EXPECT_EQ(textBoxes(doc, s("Grand Total")).front().page, 3);
    for (const LaidOutBox& f : textBoxes(doc, s("Page 1 / 3"))) EXPECT_EQ(f.pointSize, 7);

    const PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    for (int p = 1; p <= 3; ++p) {
        const QString text = tool.text(p);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / 3").arg(p))) << p;
        EXPECT_EQ(text.contains(s("Account Ledger (contd.)")), p > 1) << p;
    }
}

TEST(ReportPageFlow, WithoutALaterHeadingThePageStartsWithTheBody) {
    LedgerLike report;
    report.repeatHeading = false;
    const RenderedDocument doc = report.render();
    ASSERT_GE(doc.pages, 2);
    EXPECT_EQ(textBoxes(doc, s("Date")).size(), 1u);
    // The first row of page 2 sits at the top margin, inset by its cell padding.
    double top = 1e9;
    for (const LaidOutBox& b : doc.boxes)
        if (b.page == 2 && b.kind == LaidOutBox::Kind::text) top = std::min(top, b.rect.top());
    EXPECT_NEAR(top, kMargin + 5, 0.01);
    EXPECT_TRUE(textBoxes(doc, report.company + s(" - Account Ledger (contd.)")).empty());
}

TEST(ReportPageFlow, OnePageReport) {
    LedgerLike report;
    report.rows = 3;
    const RenderedDocument doc = report.render();
    EXPECT_EQ(doc.pages, 1);
    const PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = tool.text();
    EXPECT_TRUE(text.contains(s("Page 1 / 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("Grand Total")));
    EXPECT_TRUE(tool.info().contains(s("595 x 842 pts (A4)")));
}

// An outlined table broken over two pages is closed at the foot of the first page and opened
// again at the head of the second, on a landscape page.
TEST(ReportPageFlow, OutlineClosesOnEachPageOfALandscapeTable) {
    const ReportTable table{{{3}, {1.1}}, ReportTable::Rules::outline};
    ReportPageFlow::Parts parts;
    parts.body = [&](ReportPageFlow& f) {
        for (int i = 1; i <= 40; ++i) {
            ReportRow r;
            r.cells = {{s("Line ") + QString::number(i)}, {s("10.00"), CellAlign::right}};
            f.row(table, r);
        }
        ReportRow spacer;
        spacer.minHeight = 6;
        f.row(table, spacer);
    };
    const RenderedDocument doc = ReportPageFlow::render(
        ReportPaper{.landscape = true, .margin = kMargin, .title = s("Bank Reconciliation")},
        parts);
    ASSERT_EQ(doc.pages, 2);
    expectInsideTheMargins(doc, 842, 595);
    // Per page: the horizontal rules of the outline, at the top of its first row and at the
    // bottom of its last.
    std::map<int, std::vector<QRectF>> across;
    std::map<int, std::pair<double, double>> texts;  // page -> highest top, lowest bottom
    for (const LaidOutBox& b : doc.boxes) {
        if (b.kind == LaidOutBox::Kind::rule && b.rect.height() == 0)
            across[b.page].push_back(b.rect);
        if (b.kind == LaidOutBox::Kind::text && b.text.startsWith(s("Line "))) {
            auto [it, fresh] = texts.try_emplace(b.page, b.rect.top(), b.rect.bottom());
            if (!fresh) {
                it->second.first = std::min(it->second.first, b.rect.top());
                it->second.second = std::max(it->second.second, b.rect.bottom());
            }
        }
    }
    for (int p = 1; p <= 2; ++p) {
        ASSERT_EQ(across[p].size(), 2u) << p;
        EXPECT_NEAR(across[p][0].top(), texts[p].first - 5, 0.01) << p;
        EXPECT_GT(across[p][1].top(), texts[p].second) << p;
        EXPECT_NEAR(across[p][0].width(), 842 - 2 * kMargin, 0.01) << p;
    }
    const PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    EXPECT_TRUE(tool.info().contains(s("842 x 595 pts"))) << tool.info().toStdString();
    EXPECT_TRUE(tool.text(2).contains(s("Page 2 / 2")));
}

// Two tables of one kind with a gap between them (the trading and the profit and loss
// account) are two tables: each has its own top border.
TEST(ReportPageFlow, TablesApartAreBorderedApart) {
    const ReportTable table{{{3}, {1.2}}, ReportTable::Rules::grid};
    ReportPageFlow::Parts parts;
    parts.body = [&](ReportPageFlow& f) {
        for (const char* name : {"Trading", "Profit and Loss"}) {
            ReportRow r;
            r.cells = {{s(name)}, {s("0.00"), CellAlign::right}};
            f.row(table, r);
            f.row(table, r);
            f.space(14);
        }
    };
    const RenderedDocument doc = ReportPageFlow::render(ReportPaper{}, parts);
    // Per table: a rule above each of its two rows and one below the last.
    std::vector<double> across;
    for (const LaidOutBox& b : doc.boxes)
        if (b.kind == LaidOutBox::Kind::rule && b.rect.height() == 0)
            across.push_back(b.rect.top());
    std::sort(across.begin(), across.end());
    across.erase(std::unique(across.begin(), across.end()), across.end());
    ASSERT_EQ(across.size(), 6u);
    const double second = textBoxes(doc, s("Profit and Loss")).front().rect.top() - 5;
    EXPECT_TRUE(std::any_of(across.begin(), across.end(),
                            [&](double y) { return std::abs(y - second) < 0.01; }));
}

// A block taller than a page is drawn on a page of its own rather than moved on for ever.
TEST(ReportPageFlow, ABlockTallerThanAPageTakesItsOwnPage) {
    ReportPageFlow::Parts parts;
    parts.body = [](ReportPageFlow& f) {
        f.text(s("Before"), PdfTextStyle{9});
        f.block(2000, [](PdfCanvas& c, const QRectF& box) { c.filler(box, s("tall")); });
        f.text(s("After"), PdfTextStyle{9});
    };
    const RenderedDocument doc = ReportPageFlow::render(ReportPaper{}, parts);
    EXPECT_EQ(doc.pages, 3);
    EXPECT_EQ(textBoxes(doc, s("After")).front().page, 3);
}

TEST(ReportPageFlow, DevanagariNamesEmbedTheirFace) {
    LedgerLike report;
    report.company = s("श्री गुरु कृपा ट्रेडर्स");
    report.rows = 2;
    const RenderedDocument doc = report.render();
    test::keepPdfForReview(s("report-devanagari"), doc.bytes);
    const PdfTool tool(doc.bytes);
    const QString fonts = tool.fonts();
    EXPECT_TRUE(fonts.contains(s("NotoSansDevanagari"))) << fonts.toStdString();
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(s(" yes "))) << line.toStdString();
        }
    }
}

// A figures column takes the width its widest figure needs from the column that gives way, at
// most two thirds of that column's own; columns that need nothing more keep their shares.
TEST(ReportPageFlow, FiguresColumnsTakeTheirWidthFromTheNames) {
    ReportTable t;
    t.columns = {{.share = 0, .fixed = 30}, {.share = 3, .givesWay = true}, {.share = 1},
                 {.share = 1, .figures = true}};
    EXPECT_EQ(t.fittedWidths(530, {0, 0, 0, 80}), t.widths(530));
    const std::vector<double> wide = t.fittedWidths(530, {0, 0, 500, 120});
    EXPECT_DOUBLE_EQ(wide[0], 30);
    EXPECT_DOUBLE_EQ(wide[2], 100) << "not a figures column";
    EXPECT_DOUBLE_EQ(wide[3], 120);
    EXPECT_DOUBLE_EQ(wide[1], 280);
    const std::vector<double> huge = t.fittedWidths(530, {0, 0, 0, 1000});
    EXPECT_DOUBLE_EQ(huge[1], 100) << "a third of its own stays";
    t.columns[1].givesWay = false;
    const std::vector<double> shared = t.fittedWidths(530, {0, 0, 0, 120});
    EXPECT_DOUBLE_EQ(shared[1] + shared[2], 380) << "every other column gives way";
    EXPECT_DOUBLE_EQ(shared[1], 285);
}
