// Lookup with its fallbacks, template filling, and the stored interface language.
#include <gtest/gtest.h>
#include <QtTest/QSignalSpy>

#include <optional>

#include "fakes/temp_dir.h"
#include "language/app_language_notifier.h"
#include "services/prefs/app_language_store.h"
#include "language/app_strings.h"
#include "language/string_table_file.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "fakes/utf8_text.h"

using namespace orvanta;

namespace {

// Runs text lookup, template filling and the language preference against the real table, store and
// notifier, which are shared by the whole process. The fixture resets that state around each test,
// so a language set in one test does not leak into the next. AppStrings::of() and template_() take
// no language and follow the current one, which the tests move through AppLanguageStore or the
// notifier. Translations are compared with the table's own cells, so rewording one does not break
// a test.
class AppStringsTest : public ::testing::Test {
  protected:
    // root_ is a member, so it is constructed before this runs and the resets happen with the
    // temporary data root already in place.
    void SetUp() override {
        DesktopPaths::resetForTests();
        PreferenceStore::resetForTests();
        AppLanguageNotifier::resetForTests();
    }
    void TearDown() override {
        // Runs before root_ is destroyed, while the temporary folder still exists.
        PreferenceStore::resetForTests();
        AppLanguageNotifier::resetForTests();
    }
    test::TempDataRoot root_;
};

// The table's own cell, or English where the cell is still empty.
QString expected(const QString& key, AppLanguage language) {
    for (const auto& row : StringTableFile::readCompiledIn()) {
        if (row.key != key) continue;
        // The enum value is the column index, so the enumerators must keep the table's order:
        // English 0, Hindi 1, Punjabi 2.
        const QString& cell = row.texts[static_cast<int>(language)];
        return cell.isEmpty() ? row.texts[0] : cell;
    }
    // A key missing from the table gives an empty string here but the key itself from AppStrings,
    // so a mistyped key fails the comparison.
    return {};
}

}  // namespace

TEST_F(AppStringsTest, LooksUpTheLanguageThenEnglishThenTheKey) {
    EXPECT_EQ(AppStrings::get(s("save"), AppLanguage::english), s("Save"));
    EXPECT_EQ(AppStrings::get(s("save"), AppLanguage::hindi),
              expected(s("save"), AppLanguage::hindi));
    for (auto language : {AppLanguage::english, AppLanguage::hindi, AppLanguage::punjabi}) {
        EXPECT_EQ(AppStrings::get(s("mimp_p_unknownCode"), language), s("mimp_p_unknownCode"));
        EXPECT_EQ(AppStrings::get(s("fychg_moved"), language), s("fychg_moved"));
    }
    // No language has been set yet, so this also shows that a reset notifier starts in English.
    EXPECT_EQ(AppStrings::of(s("dnote_title")), s("PURCHASE RETURN"));
    AppLanguageStore::set(AppLanguage::punjabi);
    EXPECT_EQ(AppStrings::of(s("save")), expected(s("save"), AppLanguage::punjabi));
    EXPECT_EQ(AppStrings::of(s("no_such_key")), s("no_such_key"));
}

TEST_F(AppStringsTest, TemplatesFillInTheOrderGivenAsPlainText) {
    struct Case {
        const char* key;
        AppStrings::Values values;
        const char* want;
    };
    // Entries are applied one after another to the whole text. With n first, "Record {n} of
    // {total}" becomes "Record {total} of {total}", and total then fills both places with 9. With
    // total first, the {total} that n inserts comes too late to be filled. An entry without a
    // placeholder is ignored, and a placeholder without an entry stays as written.
    const Case cases[] = {
        {"dsk_window_limit_title", {{s("count"), s("4")}}, "Orvanta is already open in 4 windows"},
        {"csetup_fy_starts_template", {{s("year"), s("2025")}}, "FY 2025, starting 1st April 2025"},
        // The first entry inserts the second's placeholder: the second fills it ...
        {"dsk_record_of_template", {{s("n"), s("{total}")}, {s("total"), s("9")}}, "Record 9 of 9"},
        // ... but not in the opposite order.
        {"dsk_record_of_template",
         {{s("total"), s("9")}, {s("n"), s("{total}")}},
         "Record {total} of 9"},
        {"dsk_fy_span_template",
         {{s("from"), s("2024")}, {s("unused"), s("x")}},
         "2024-{to} ({count} Yr)"},
        // Values are never patterns; names match with their case.
        {"acc_scan_failed_template",
         {{s("ERROR"), s("no")}, {s("error"), s("$1 \\1 .*")}},
         "Scan failed: $1 \\1 .*"},
        {"txn_fy_lock_notice_template",
         {{s("fy"), s("2024-25")}},
         "Data for F.Y. 2024-25 will be locked on 30 September at 23:59:59 hrs."},
        {"not_in_table_template", {{s("count"), s("4")}}, "not_in_table_template"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppStrings::template_(s(c.key), c.values), s(c.want)) << c.key;
}

TEST_F(AppStringsTest, LoadReadsOnlyTheExactCodes) {
    struct Case {
        std::optional<const char*> stored;
        AppLanguage want;
    };
    const Case cases[] = {{"hi", AppLanguage::hindi},          {"pa", AppLanguage::punjabi},
                          {"en", AppLanguage::english},        {"HI", AppLanguage::english},
                          {"hindi", AppLanguage::english},     {"", AppLanguage::english},
                          {std::nullopt, AppLanguage::english}};
    const QString key = QString::fromLatin1(AppLanguageStore::kPreferenceKey);
    for (const auto& c : cases) {
        auto& prefs = PreferenceStore::instance();
        if (c.stored)
            prefs.setString(key, s(*c.stored));
        else
            prefs.remove(key);
        // Starts from a language other than the expected one, so load() has to change it. If it
        // started in English, the "HI" row would pass even if load() did nothing.
        appLanguageNotifier().setValue(c.want == AppLanguage::english ? AppLanguage::punjabi
                                                                      : AppLanguage::english);
        AppLanguageStore::load();
        EXPECT_EQ(appLanguageNotifier().value(), c.want) << c.stored.value_or("(none)");
        EXPECT_EQ(prefs.get(key).isValid(), c.stored.has_value());  // nothing written back
    }
}

TEST_F(AppStringsTest, SetSwitchesBeforeStoringAndAlwaysStores) {
    const QString key = QString::fromLatin1(AppLanguageStore::kPreferenceKey);
    auto& prefs = PreferenceStore::instance();
    // Stays nullopt if the signal never fires, which keeps that case apart from "(none)", a signal
    // that came before anything was stored.
    std::optional<QString> storedWhenNotified;
    QObject::connect(&appLanguageNotifier(), &AppLanguageNotifier::changed, &appLanguageNotifier(),
                     [&] { storedWhenNotified = prefs.getString(key).value_or(s("(none)")); });
    QSignalSpy spy(&appLanguageNotifier(), &AppLanguageNotifier::changed);

    AppLanguageStore::set(AppLanguage::hindi);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(storedWhenNotified, s("(none)"));
    EXPECT_EQ(prefs.getString(key), s("hi"));

    // Changes the stored code without telling the notifier, so store and current language disagree
    // before the same language is set again.
    prefs.setString(key, s("en"));
    AppLanguageStore::set(AppLanguage::hindi);
    EXPECT_EQ(spy.count(), 1);                 // already current: nobody hears of it ...
    EXPECT_EQ(prefs.getString(key), s("hi"));  // ... but the code is written again

    AppLanguageStore::set(AppLanguage::punjabi);
    AppLanguageStore::set(AppLanguage::english);
    // One signal each for Hindi, Punjabi and English; the repeated Hindi added none.
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(1).at(0).value<AppLanguage>(), AppLanguage::punjabi);
    EXPECT_EQ(prefs.getString(key), s("en"));
    // The lambda holds references to locals of this test but is tied to the notifier, so it must
    // be disconnected before those locals go out of scope.
    QObject::disconnect(&appLanguageNotifier(), &AppLanguageNotifier::changed,
                        &appLanguageNotifier(), nullptr);
}
