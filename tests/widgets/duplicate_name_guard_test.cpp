// The duplicate-name guard: normalised comparison, change calls, the focus held on a duplicate,
// and a loader that answers late.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "widgets/fields/duplicate_name_guard.h"

using namespace orvanta;

namespace {

QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Several passes, since handling one event can post another that only a later pass delivers.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A QCoro task starts at once and this one awaits nothing, so its list is ready when the call
// returns. The coroutine reads the list through the lambda's capture, so the lambda must outlive a
// running task.
DuplicateNameGuard::Loader names(QStringList list) {
    return [list]() -> QCoro::Task<QStringList> { co_return list; };
}

}  // namespace

TEST(DuplicateNameGuard, NormalisesBlanksCaseAndUnicodeSpaces) {
    for (const char* text : {"  Ram   Traders ", "RAM\tTRADERS", "ram\u00A0traders",
                             "ram\u2003\u2003traders", "ram\ntraders"})
        EXPECT_EQ(DuplicateNameGuard::normalize(t(text)), t("ram traders")) << text;

    QLineEdit field;
    // The blank entries are there to show that an empty field is no duplicate even when the loaded
    // list holds blanks.
    DuplicateNameGuard guard(&field, names({t("Ram Traders"), t(""), t("  ")}), {});
    QCoro::waitFor(guard.reload());
    for (const char* text : {"ram-traders", "", "   "}) {
        field.setText(t(text));
        EXPECT_FALSE(guard.isDuplicate()) << text;
    }
    field.setText(t(" RAM  traders"));
    EXPECT_TRUE(guard.isDuplicate());
}

TEST(DuplicateNameGuard, ReportsFlipsOnlyAndHoldsTheFocusWhileDuplicate) {
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    auto* field = new QLineEdit(&form);
    auto* next = new QLineEdit(&form);
    column->addWidget(field);
    column->addWidget(next);
    form.show();
    // focusWidget() answers for the active window, so without this the focus checks below would
    // have nothing to compare.
    QApplication::setActiveWindow(&form);
    int changes = 0;
    DuplicateNameGuard guard(field, names({t("ram traders")}), [&]() { ++changes; });
    guard.attach();
    field->setFocus();
    settle();
    QTest::keyClicks(field, t("ram traders"));
    // Eleven keys, one call: only the last letter completes the taken name.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(guard.duplicate());
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(changes, 2);
    // The Backspace ended the duplicate, the second flip. This key leads from one free name to
    // another, so the count stays at 2.
    QTest::keyClicks(field, t("x"));
    EXPECT_EQ(changes, 2);
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST(DuplicateNameGuard, ALoaderThatAnswersAfterDisposeChangesNothing) {
    auto field = std::make_unique<QLineEdit>();
    field->setText(t("Ram"));
    int changes = 0;
    auto late = []() -> QCoro::Task<QStringList> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        co_return QStringList{QStringLiteral("ram")};
    };
    {
        DuplicateNameGuard guard(field.get(), late, [&]() { ++changes; });
        guard.attach();
        // Comes while the loader still sleeps its 30 ms. "Ram" matches the late "ram", so a list
        // taken in after this would show as a duplicate.
        guard.dispose();
        QTest::qWait(60);
        EXPECT_FALSE(guard.isDuplicate());
    }
    {  // The guard and its field gone before the answer.
        auto* guard = new DuplicateNameGuard(field.get(), late, [&]() { ++changes; });
        guard->attach();
        delete guard;
        field.reset();
        QTest::qWait(60);
    }
    // One counter serves both blocks, so zero covers the disposed guard and the deleted one.
    EXPECT_EQ(changes, 0);
}
