// The manual's content, its key markup, its search and its English key tables.
#include <gtest/gtest.h>

#include <QtCore/QSet>

#include "language/app_language_notifier.h"
#include "manual/manual_content.h"
#include "manual/manual_pdf.h"
#include "manual/manual_search.h"

using namespace orvanta;

namespace {

// Pins the manual's content, key markup, search and help key table to exact texts and counts.
// topicNamed() looks a topic up in the whole manual, while titles() lists what a search has left,
// in order. The content and search tests both rely on 9 chapters and 48 topics, so a new topic
// changes totals in both, and the f12 list too if its text mentions that key. The last test
// changes the process-wide language and has to put it back itself, as there is no fixture.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

const ManualTopic& topicNamed(const QString& title) {
    // Returns the first match, which is enough because titles are checked to be unique. The
    // reference points into the list from chapters(), so it relies on that list outliving the
    // call.
    for (const ManualChapter& c : ManualContent::chapters())
        for (const ManualTopic& t : c.topics)
            if (t.title == title) return t;
    // A mistyped or renamed title throws, which gtest reports as a failure of the calling test.
    throw std::runtime_error("no topic " + title.toStdString());
}

QStringList titles(const ManualSearch& search) {
    QStringList out;
    for (const ManualChapter& c : search.chapters())
        for (const ManualTopic& t : c.topics) out << t.title;
    return out;
}

TEST(ManualContentTest, NineChaptersOfUniqueTopicsWithStepsAndTheirKeyTables) {
    const auto& chapters = ManualContent::chapters();
    QStringList chapterTitles;
    for (const ManualChapter& c : chapters) chapterTitles << c.title;
    EXPECT_EQ(chapterTitles, (QStringList{u("Company"), u("Masters and Settings"), u("Vouchers"),
                                          u("Bank"), u("Reports"), u("GST and TDS"),
                                          u("Fixed Assets"), u("Data"), u("Security and Help")}));
    // Declared outside the chapter loop, so a title may not repeat even in another chapter. Titles
    // serve as identifiers: the contents list jumps to "topic:Add Company", and two equal titles
    // would share one target.
    QSet<QString> seen;
    int count = 0;
    for (const ManualChapter& c : chapters) {
        for (const ManualTopic& t : c.topics) {
            ++count;
            EXPECT_FALSE(seen.contains(t.title)) << t.title.toStdString();
            seen.insert(t.title);
            EXPECT_FALSE(t.steps.isEmpty()) << t.title.toStdString();
        }
    }
    EXPECT_EQ(count, 48);

    // Shortcut and menu path as the table has them.
    EXPECT_EQ(topicNamed(u("Switch Company")).shortcut, u("Alt + Ctrl + U"));
    // nullopt means the topic has no menu path or shortcut at all, which is not the same as an
    // empty text.
    EXPECT_EQ(topicNamed(u("Change Financial Year")).menuPath, std::nullopt);
    EXPECT_EQ(topicNamed(u("Move to a New Computer")).shortcut, std::nullopt);
    EXPECT_EQ(topicNamed(u("Import Data (Excel)")).menuPath, u("Help > Import Data (Excel)"));
    EXPECT_EQ(topicNamed(u("Copy a Voucher")).shortcut, u("F12"));

    // Key tables, row counts and a few rows word for word.
    const std::pair<const char*, int> sizes[] = {{"Open Company", 3},
                                                 {"Add Account", 1},
                                                 {"Sale Bill", 12},
                                                 {"Purchase", 10},
                                                 {"Sale Return", 11},
                                                 {"Purchase Return", 11},
                                                 {"Payment", 11},
                                                 {"Receipt", 10},
                                                 {"Journal", 10},
                                                 {"Contra", 10},
                                                 {"Bank Reconciliation", 4},
                                                 {"Help Keys", 5},
                                                 {"Add Company", 0},
                                                 {"Ledger", 0}};
    // A size of 0 means that the topic has steps but no key table.
    for (const auto& [name, n] : sizes) EXPECT_EQ(topicNamed(u(name)).keys.size(), n) << name;
    const auto& sale = topicNamed(u("Sale Bill")).keys;
    EXPECT_EQ(sale[0].key, u("F2"));
    EXPECT_EQ(sale[0].description, u("Save & Print"));
    // Index 11 is the last of the 12 rows, so first and last row together show that the order is
    // kept.
    EXPECT_EQ(sale[11].description, u("Close the bill"));
    const auto& payment = topicNamed(u("Payment")).keys;
    EXPECT_EQ(payment[10].key, u("Alt/Ctrl + P"));
    EXPECT_EQ(topicNamed(u("Receipt")).keys.last().key, u("Alt/Ctrl + X"));
    EXPECT_EQ(topicNamed(u("Sale Return")).keys[9].key, u("Alt/Ctrl + P"));
    EXPECT_EQ(topicNamed(u("Bank Reconciliation")).keys[1].description,
              u("Change Date (the date range)"));

    // Asserted because the next line reads index 3, which a shorter list would not have.
    ASSERT_EQ(ManualContent::howToRead().size(), 6);
    EXPECT_EQ(ManualContent::howToRead()[3].key, u("Menu: Transactions > Sale > Add"));
    EXPECT_EQ(ManualContent::coverSubtitle(),
              u("Orvanta for Desktop  -  Every function with its shortcut key"));
}

TEST(ManualContentTest, KeyMarkupNeedsSomethingBetweenTheBrackets) {
    using S = QList<ManualSpan>;
    // The brackets are dropped, the spaces around them stay with the plain text, and the flag
    // marks the key. "Press [F1] now" gives three spans, the middle one being the key F1.
    EXPECT_EQ(ManualContent::spans(u("Press [F1] now")),
              (S{{u("Press "), false}, {u("F1"), true}, {u(" now"), false}}));
    // An opening bracket without a closing one, or a pair with nothing inside, stays in the text
    // as written and does not split it.
    EXPECT_EQ(ManualContent::spans(u("a [ b")), (S{{u("a [ b"), false}}));
    EXPECT_EQ(ManualContent::spans(u("a [] b")), (S{{u("a [] b"), false}}));
    // A text that is all key gives a single span, with no empty ones before or after it.
    EXPECT_EQ(ManualContent::spans(u("[Alt + F12]")), (S{{u("Alt + F12"), true}}));
    EXPECT_EQ(ManualContent::spans(u("x [ok")), (S{{u("x [ok"), false}}));
}

TEST(ManualSearchTest, FindsTopicsByAnyTextIgnoringCase) {
    ManualSearch search;
    EXPECT_FALSE(search.searching());
    // With no search text every topic counts as found.
    EXPECT_EQ(search.foundCount(), 48);
    const QList<ManualContentsEntry> all = search.contents();
    // 60 entries: the page on how to read the manual, 9 chapters, 48 topics and 2 more, the last
    // being Support.
    ASSERT_EQ(all.size(), 1 + 9 + 48 + 2);
    EXPECT_EQ(all.first().jumpId, u("How to read this manual"));
    EXPECT_EQ(all[1].jumpId, u("chapter:Company"));
    EXPECT_EQ(all[2].jumpId, u("topic:Add Company"));
    EXPECT_FALSE(all[2].chapterLevel);
    EXPECT_EQ(all.last().jumpId, u("Support"));

    // Typed in lower case although the manual writes F12. Copy a Voucher, for one, has it as its
    // shortcut.
    search.setText(u("f12"));
    EXPECT_TRUE(search.searching());
    const QStringList f12{u("Open a Second Company"),
                          u("Sale Bill"),
                          u("Purchase"),
                          u("Sale Return"),
                          u("Purchase Return"),
                          u("Payment"),
                          u("Receipt"),
                          u("Journal"),
                          u("Contra"),
                          u("Copy a Voucher")};
    EXPECT_EQ(titles(search), f12);
    EXPECT_EQ(search.foundCount(), 10);
    const QList<ManualContentsEntry> entries = search.contents();
    // While searching, the contents hold only chapters and topics, so the first chapter moves up
    // from second place to first.
    EXPECT_EQ(entries.first().jumpId, u("chapter:Company"));
    for (const ManualContentsEntry& e : entries) {
        EXPECT_NE(e.jumpId, u("How to read this manual"));
        EXPECT_NE(e.jumpId, u("All Shortcut Keys"));
        EXPECT_NE(e.jumpId, u("Support"));
    }
    // Spaces around the search text are ignored.
    search.setText(u("  f12 "));
    EXPECT_EQ(titles(search), f12);

    ManualSearch upper, mixed, lower;
    upper.setText(u("SALE"));
    mixed.setText(u("Sale"));
    lower.setText(u("sale"));
    EXPECT_EQ(titles(upper), titles(mixed));
    EXPECT_EQ(titles(upper), titles(lower));
    EXPECT_TRUE(titles(lower).contains(u("Sale Bill")));
    // A topic naming a sale only in a key row is found.
    ManualTopic keyOnly{u("T"), std::nullopt, std::nullopt,
                        u(""),  {u("step")},  {{u("F5"), u("List of SALE bills")}},
                        {}};
    // The row says SALE in capitals and the rest of the topic says nothing of a sale, so only the
    // key table can give this match.
    EXPECT_TRUE(ManualSearch::matches(keyOnly, u("sale")));
    EXPECT_FALSE(ManualSearch::matches(keyOnly, u("purchase")));
    // The brackets of the markup are part of the text.
    EXPECT_TRUE(ManualSearch::matches(topicNamed(u("Help Keys")), u("[f1]")));

    search.setText(u("zzz"));
    // Without a matching topic the chapter headings go too, leaving the contents empty.
    EXPECT_TRUE(search.nothingFound());
    EXPECT_TRUE(search.contents().isEmpty());
    // Only spaces is the same as no search: the full manual comes back instead of an empty result.
    search.setText(u("   "));
    EXPECT_FALSE(search.searching());
    EXPECT_EQ(search.foundCount(), 48);
}

TEST(ManualSearchTest, HelpKeysAreEnglishOnOneLineWhateverTheLanguage) {
    // If helpKeys() followed the current language, the descriptions below would come back in
    // Hindi.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    // The second field of each row is a string table key, not a text: vtype_sale comes back as
    // "Sale".
    const QList<ManualKeyRow> rows = ManualPdf::helpKeys({{u("Alt/Ctrl + F8"), u("vtype_sale")},
                                                          {u("X"), u("no_such_key_here")},
                                                          {u("Y"), u("txn_tile_journal")}});
    // Reset before the assertions, because a failing ASSERT leaves the test at once and would keep
    // Hindi set for the tests after it.
    AppLanguageNotifier::resetForTests();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].key, u("Alt/Ctrl + F8"));
    EXPECT_EQ(rows[0].description, u("Sale"));
    // An unknown key comes back as itself, the same last fallback that AppStrings has.
    EXPECT_EQ(rows[1].description, u("no_such_key_here"));
    EXPECT_EQ(rows[2].description, u("Journal Voucher"));
    EXPECT_EQ(ManualPdf::helpKeys(HelpKeyLists::general()).size(), 23);
}

}  // namespace
