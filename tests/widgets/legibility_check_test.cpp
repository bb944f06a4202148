// The tests' legibility check itself: it finds each kind of unreadable text it is meant to find
// (a text in its background's colour, a sign with no room in its button, a field too low for its
// line, an "&" taken for a mnemonic, a text under a sibling or past its box's edge, a table cell
// or heading that cannot be read, a Tab stop that draws no focus) and passes the readable forms.
#include <gtest/gtest.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <functional>

#include "fakes/app_theme_scope.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A table of one party, its column headed "Party", its rows numbered.
QTableWidget* table(const QString& party) {
    auto* t = new QTableWidget(1, 1);
    t->setHorizontalHeaderLabels({u("Party")});
    t->setItem(0, 0, new QTableWidgetItem(party));
    t->setColumnWidth(0, 200);
    return t;
}

// One widget on a white page under the program's theme, shown at its place.
struct Page {
    Page() {
        page.setObjectName(u("page"));
        page.setStyleSheet(u("#page { background: white; }"));
        page.resize(400, 200);
    }
    template <typename W>
    W* put(W* w, QRect at) {
        w->setParent(&page);
        w->setGeometry(at);
        return w;
    }
    void show() {
        page.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    QWidget page;
};

}  // namespace

TEST(LegibilityCheck, ContrastRatiosOfKnownPairs) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.02);
    EXPECT_NEAR(contrastRatio(QColor(0x1A, 0x36, 0x5D), Qt::white),
                contrastRatio(Qt::white, QColor(0x1A, 0x36, 0x5D)), 1e-9);
}

TEST(LegibilityCheck, FindsTheUnreadableAndPassesTheReadable) {
    const AppThemeScope theme;
    struct Case {
        const char* what;
        std::function<QWidget*(Page&)> make;
        const char* fault;  // the fault's words, or nothing for a readable widget
    } cases[] = {
        {"dark on white",
         [](Page& p) {
             return p.put(new QLabel(u("Sales")), {10, 10, 200, 30});
         },
         nullptr},
        {"navy on navy",
         [](Page& p) {
             auto* l = p.put(new QLabel(u("Sales")), {10, 10, 200, 30});
             l->setStyleSheet(u("background: #1A365D; color: #1A237E;"));
             return l;
         },
         "contrast"},
        {"white on white",
         [](Page& p) {
             auto* b = p.put(new QPushButton(u("--/--/----")), {10, 10, 200, 36});
             b->setStyleSheet(u("QPushButton { background: white; }"));
             return b;
         },
         "no text drawn"},
        {"a sign with no room",
         [](Page& p) {
             return p.put(new QPushButton(u("+")), {10, 10, 36, 40});
         },
         "clipped"},
        {"a sign with room",
         [](Page& p) {
             auto* b = p.put(new QPushButton(u("+")), {10, 10, 36, 40});
             b->setStyleSheet(u("QPushButton { padding: 6px 0px; }"));
             return b;
         },
         nullptr},
        {"a field too low",
         [](Page& p) {
             return p.put(new QLineEdit(u("secret")), {10, 10, 200, 30});
         },
         "clipped"},
        {"a field high enough",
         [](Page& p) {
             return p.put(new QLineEdit(u("secret")), {10, 10, 200, 44});
         },
         nullptr},
        {"an ampersand before a blank",
         [](Page& p) {
             return p.put(new QPushButton(u("Save & Print")), {10, 10, 240, 44});
         },
         "mnemonic"},
        {"a doubled ampersand",
         [](Page& p) {
             return p.put(new QPushButton(u("Save && Print")), {10, 10, 240, 44});
         },
         nullptr},
        {"under a sibling",
         [](Page& p) {
             auto* l = p.put(new QLabel(u("Active Company")), {10, 10, 200, 30});
             auto* cover = p.put(new QWidget, {0, 0, 400, 60});
             cover->setStyleSheet(u("background: #1A365D;"));
             cover->setAttribute(Qt::WA_StyledBackground);
             return l;
         },
         "no text drawn"},
        {"a text past its box's edge",
         [](Page& p) {
             auto* box = p.put(new QFrame, {10, 10, 120, 40});
             auto* l = new QLabel(u("Adj.: INV-0001; 23,600.00 Dr"), box);
             l->setGeometry(0, 0, 320, 30);
             return box;
         },
         "runs past the edge"},
        {"a readable table",
         [](Page& p) { return p.put(table(u("Asha Traders")), {10, 10, 300, 150}); },
         nullptr},
        {"a cell in its ground's colour",
         [](Page& p) {
             QTableWidget* t = table(u("Asha Traders"));
             t->item(0, 0)->setBackground(QColor(0x1A, 0x36, 0x5D));
             t->item(0, 0)->setForeground(QColor(0x1A, 0x23, 0x7E));
             return p.put(t, {10, 10, 300, 150});
         },
         "row 0 col 0 \"Asha Traders\": contrast"},
        {"a cell too low for its line",
         [](Page& p) {
             QTableWidget* t = table(u("Asha Traders"));
             t->verticalHeader()->hide();
             t->verticalHeader()->setMinimumSectionSize(6);
             t->setRowHeight(0, 9);
             return p.put(t, {10, 10, 300, 150});
         },
         "clipped"},
        {"a white heading on white",
         [](Page& p) {
             QTableWidget* t = table(u("Asha Traders"));
             t->horizontalHeader()->setStyleSheet(
                 u("QHeaderView::section { background: white; color: white; }"));
             return p.put(t, {10, 10, 300, 150});
         },
         "section 0 \"Party\": no text drawn"},
    };
    for (const Case& c : cases) {
        Page p;
        QWidget* w = c.make(p);
        p.show();
        const QStringList faults = legibilityFaults(w);
        if (c.fault) {
            ASSERT_EQ(faults.size(), 1) << c.what << ": " << faults.join(u("; ")).toStdString();
            EXPECT_TRUE(faults[0].contains(u(c.fault)))
                << c.what << ": " << faults[0].toStdString();
        } else {
            EXPECT_EQ(faults, QStringList()) << c.what;
        }
    }
}

// A text half under a sibling still has readable pixels: the share of them that shows tells.
TEST(LegibilityCheck, TheShareOfATextThatShows) {
    Page p;
    auto* label = p.put(new QLabel(u("ACME Traders")), {10, 10, 200, 30});
    auto* cover = p.put(new QWidget, {0, 25, 400, 40});
    cover->setStyleSheet(u("background: #1A365D;"));
    cover->setAttribute(Qt::WA_StyledBackground);
    p.show();
    const QString text = label->text();
    const auto blank = [&] { label->setText(QString()); };
    const auto restore = [&] { label->setText(text); };
    EXPECT_GE(textContrast(label, blank, restore), 4.5);  // what shows is readable
    EXPECT_LT(inkShown(label, blank, restore), 0.9);
    cover->hide();
    EXPECT_NEAR(inkShown(label, blank, restore), 1.0, 0.02);
    EXPECT_EQ(label->text(), text);
}

// Tab through a page: a stop whose focus draws nothing is named, the ones that show are not.
TEST(LegibilityCheck, AFocusThatShowsNothingIsFound) {
    const AppThemeScope theme;
    Page p;
    auto* name = p.put(new QLineEdit(u("Asha")), {10, 10, 200, 44});
    auto* blind = p.put(new QWidget, {10, 60, 200, 30});
    blind->setObjectName(u("blindStop"));
    blind->setFocusPolicy(Qt::StrongFocus);
    p.put(new QPushButton(u("Save")), {10, 100, 200, 44});
    p.show();
    p.page.activateWindow();
    QApplication::setActiveWindow(&p.page);
    name->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QStringList faults = unseenFocusStops(&p.page, 2);
    ASSERT_EQ(faults.size(), 1) << faults.join(u("; ")).toStdString();
    EXPECT_TRUE(faults[0].contains(u("blindStop"))) << faults[0].toStdString();
    EXPECT_TRUE(faults[0].contains(u("the focus shows nothing"))) << faults[0].toStdString();
}

// A shown box of no height (a panel's empty list of lines) beside a focused field: the check
// measures nothing in it and paints nothing for it. The window's grab of an empty area would
// paint the whole window with no painter behind it, the field's cursor first.
TEST(LegibilityCheck, ABoxOfNoHeightIsPassedOver) {
    const AppThemeScope theme;
    Page p;
    auto* field = p.put(new QLineEdit(u("Asha")), {10, 10, 200, 44});
    auto* empty = p.put(new QWidget, {10, 60, 200, 0});
    auto* nothing = p.put(new QLabel(u("Narration")), {10, 70, 0, 30});
    p.show();
    p.page.activateWindow();
    QApplication::setActiveWindow(&p.page);
    field->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(textContrast(empty), -1);
    EXPECT_EQ(textContrast(nothing), 0);  // a text with no room draws none
    EXPECT_EQ(legibilityFaults(&p.page), QStringList{u("- (QLabel) \"Narration\": no text drawn")});
}
