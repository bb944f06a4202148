// The compiled-in string table: its shape, its keys and the texts that must survive loading.
#include <gtest/gtest.h>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <iostream>
#include <map>

#include "language/app_strings.h"
#include "language/string_table_file.h"
#include "utils/data_error.h"

using namespace orvanta;

namespace {

// Checks the compiled-in string table row by row, and the parser on small inputs written out in
// the test. Texts are indexed 0 for English, 1 for Hindi and 2 for Punjabi; both translations must
// be present, keep the English placeholders and line breaks, and differ from the English except
// for a few listed texts. Keys in ownKeys() are held to the exact placeholders given there, while
// the remaining ones are only counted. Adding or removing a key therefore means updating the fixed
// totals, and ownKeys() too if the key belongs there.
QSet<QString> placeholders(const QString& text) {
    // Only letters and digits count between the braces: "{fy}" is a placeholder, while "{}" or
    // "{my_name}" is plain text to these tests.
    static const QRegularExpression re(QStringLiteral("\\{[A-Za-z0-9]+\\}"));
    QSet<QString> out;
    for (const auto& m : re.globalMatch(text)) out.insert(m.captured());
    return out;
}

// The placeholders of a text with their repeats, in sorted order.
QStringList placeholderMultiset(const QString& text) {
    // Must stay the same pattern as in placeholders(), or the two helpers would disagree on what a
    // placeholder is.
    static const QRegularExpression re(QStringLiteral("\\{[A-Za-z0-9]+\\}"));
    QStringList out;
    for (const auto& m : re.globalMatch(text)) out << m.captured();
    // Sorting lets a translation move its placeholders to suit its word order. "{n} of {total}"
    // matches "{total} / {n}", but a text that repeats {n} does not match one that has it once,
    // which a set would miss.
    out.sort();
    return out;
}

// The placeholder lists include the braces, because captured() returns the whole match. The
// literals are read as Latin-1, so keep them to ASCII.
QSet<QString> names(std::initializer_list<const char*> list) {
    QSet<QString> out;
    for (const char* n : list) out.insert(QString::fromLatin1(n));
    return out;
}

// The keys whose texts we wrote ourselves, with the placeholders their screens fill.
const std::map<QString, QSet<QString>>& ownKeys() {
    // The lambda runs once, on the first call, and later calls return the same map. That is why an
    // iterator from one ownKeys() call can be compared with end() from another.
    static const std::map<QString, QSet<QString>> keys = [] {
        std::map<QString, QSet<QString>> m;
        // An empty set is a requirement, not a gap: the English text of these keys must hold no
        // placeholder at all, so adding one to the table fails the test until it is listed here.
        for (const char* k : {"csetup_profile_saved",        "sale_select_party_and_item",
                              "sale_eway_must_be_12_digits", "sale_eway_details_updated",
                              "sale_error_updating_details", "sale_warning_title",
                              "sale_ewb_edit_warning_body",  "sale_yes_unlock",
                              "sale_challan_autofilled",     "brecon_select_bank",
                              "brecon_no_bank_ledger",       "brecon_upload_statement",
                              "brecon_view_report",          "brecon_ai_file_kind",
                              "brecon_ai_title",             "brecon_ai_confirm_save",
                              "ledgerview_no_entries",
                              "ledgerview_show_all",         "depr_title",
                              "depr_calculate_now",          "depr_recalculate",
                              "depr_particulars_header",     "depr_total_label",
                              "depr_print_report_button", "pl_closing_stock_invalid"})
            m[QString::fromLatin1(k)] = {};
        // A placeholder does not depend on the key's ending: this key, vnum_save_failed and
        // bser_save_failed take one without ending in "_template".
        m[QStringLiteral("ewb_required_badge")] = names({"{tax}"});
        m[QStringLiteral("sale_ewb_json_saved_template")] = names({"{path}"});
        m[QStringLiteral("sale_ewb_json_save_error_template")] = names({"{error}"});
        m[QStringLiteral("sale_scan_failed_template")] = names({"{error}"});
        m[QStringLiteral("depr_not_calculated_template")] = names({"{fy}"});
        m[QStringLiteral("depr_summary_template")] = names({"{fy}", "{count}"});
        m[QStringLiteral("depr_calc_success_template")] = names({"{fy}"});
        m[QStringLiteral("vnum_save_failed")] = names({"{error}"});
        m[QStringLiteral("bser_save_failed")] = names({"{error}"});
        m[QStringLiteral("logout")] = {};
        m[QStringLiteral("pf_logout_confirm_title")] = {};
        m[QStringLiteral("alloc_over_amount_template")] = names({"{allocated}", "{amount}"});
        m[QStringLiteral("acc_group_save_failed_template")] = names({"{error}"});
        m[QStringLiteral("acc_opening_bill_in_use_template")] = names({"{ref}"});
        m[QStringLiteral("acc_opening_bill_settles_bill_template")] = names({"{ref}"});
        m[QStringLiteral("acc_carried_settlement_note")] = {};
        // The order inside names() does not matter, since sets are compared; only which
        // placeholders occur counts.
        m[QStringLiteral("bill_total_mismatch_template")] = names({"{total}", "{parts}"});
        m[QStringLiteral("note_qty_exceeds_bill_template")] = names({"{item}", "{left}", "{qty}"});
        m[QStringLiteral("note_taxable_exceeds_bill_template")] = names({"{amount}", "{left}"});
        m[QStringLiteral("note_tax_exceeds_bill_template")] = names({"{amount}", "{left}"});
        m[QStringLiteral("note_bill_cancelled")] = {};
        m[QStringLiteral("note_bill_cancelled_mark")] = {};
        m[QStringLiteral("acc_group_has_subgroups_cannot_delete")] = {};
        m[QStringLiteral("acc_account_in_use_cannot_delete")] = {};
        m[QStringLiteral("csetup_bank_in_use")] = {};
        m[QStringLiteral("csetup_save_failed_template")] = names({"{error}"});
        m[QStringLiteral("chq_item_does_not_fit_template")] = names({"{item}"});
        m[QStringLiteral("chq_format_save_failed_template")] = names({"{error}"});
        m[QStringLiteral("gst_json_hsn_refused_template")] = names({"{code}", "{bill}"});
        m[QStringLiteral("gst_json_number_refused_template")] = names({"{number}"});
        m[QStringLiteral("gst_json_number_refused_locked_template")] =
            names({"{numbers}", "{months}"});
        m[QStringLiteral("gst_return_not_a_number_template")] = names({"{bill}", "{column}"});
        m[QStringLiteral("cp_delete_fy_progress")] = {};
        m[QStringLiteral("cp_preparing_books_template")] = names({"{built}", "{missing}"});
        m[QStringLiteral("cp_delete_fy_ledgers_made_template")] = names({"{codes}"});
        m[QStringLiteral("cp_delete_fy_settled_early_template")] = names({"{bills}"});
        m[QStringLiteral("chq_font_bold")] = {};
        m[QStringLiteral("bank_date_label")] = {};
        m[QStringLiteral("bank_inst_type_label")] = {};
        m[QStringLiteral("bank_bank_name_label")] = {};
        m[QStringLiteral("chq_font_regular")] = {};
        m[QStringLiteral("acc_opening_bills_summary_template")] = names({"{count}", "{amount}"});
        m[QStringLiteral("acc_uncleared_cheques_summary_template")] =
            names({"{issued}", "{deposited}"});
        // More keys without placeholders. Assigning through operator[] overwrites silently, so a
        // key entered twice in this map shows only as a smaller total in the size check.
        for (const char* k : {"cn_pick_party", "dnote_pick_party", "note_add_item",
                              "dnote_eway_required", "note_no_duplicate", "cn_saved",
                              "dnote_saved", "dnote_pick_party_and_item", "dnote_unknown_reason"})
            m[QString::fromLatin1(k)] = {};
        m[QStringLiteral("note_save_error_template")] = names({"{error}"});
        m[QStringLiteral("note_items_copied_template")] = names({"{count}"});
        m[QStringLiteral("dnote_ewb_json_saved_template")] = names({"{path}"});
        m[QStringLiteral("dnote_ewb_json_save_error_template")] = names({"{error}"});
        m[QStringLiteral("vnum_note_number_too_long_template")] = names({"{error}"});
        m[QStringLiteral("api_enter_key_template")] = names({"{provider}"});
        m[QStringLiteral("api_get_key_template")] = names({"{provider}"});
        for (const char* k : {"api_could_not_launch_url", "api_key_read_failed", "api_key_save_failed"})
            m[QString::fromLatin1(k)] = {};
        for (const char* k :
             {"bs_as_on_date", "bs_pl_unclosed_years", "bs_view_failed", "bs_print_failed"})
            m[QString::fromLatin1(k)] = {};
        return m;
    }();
    return keys;
}

}  // namespace

TEST(StringTable, HoldsEveryKeyWithEnglishAndTheQuotedPlaceholders) {
    const auto rows = StringTableFile::readCompiledIn();
    std::map<QString, StringTableFile::Row> byKey;
    // emplace() keeps the first row of a repeated key and drops the later one, so byKey would end
    // up smaller than rows. Both sizes being 1305 proves the keys unique.
    for (const auto& row : rows) byKey.emplace(row.key, row);
    // The sizes are asserted, not just expected: with a wrong row count the tallies further down
    // would fail as well and hide the cause.
    ASSERT_EQ(rows.size(), 1305u);
    ASSERT_EQ(byKey.size(), 1305u);
    ASSERT_EQ(ownKeys().size(), 91u);

    // Both tallies leave out the keys in ownKeys(), whose placeholders are compared by name
    // instead.
    int listedWithPlaceholders = 0, templatesWithPlaceholders = 0;
    int emptyHindi = 0, emptyPunjabi = 0;
    QSet<QString> notLowerCase;
    static const QRegularExpression lowerSnake(QStringLiteral("^[a-z][a-z0-9_]*$"));
    for (const auto& row : rows) {
        const QString& en = row.texts[0];
        EXPECT_FALSE(en.isEmpty()) << row.key.toStdString();
        EXPECT_EQ(AppStrings::get(row.key, AppLanguage::english), en);
        // Exceptions are collected and compared as one set after the loop, so a new mixed-case key
        // fails and so does the loss of a known one.
        if (!lowerSnake.match(row.key).hasMatch()) notLowerCase.insert(row.key);
        const auto holds = placeholders(en);
        const auto own = ownKeys().find(row.key);
        if (own != ownKeys().end()) {
            // Equality works both ways. depr_summary_template must hold {fy} and {count}: a text
            // with only {fy} fails, and so does one with a third name.
            EXPECT_EQ(holds, own->second) << row.key.toStdString();
        } else if (!holds.isEmpty()) {
            ++listedWithPlaceholders;
            if (row.key.endsWith(QStringLiteral("_template"))) ++templatesWithPlaceholders;
        }
        // A translation carries exactly the placeholders of the English text.
        for (int lang : {1, 2}) {
            // The conditional picks the counter itself, so the increment lands on emptyHindi for 1
            // and on emptyPunjabi for 2.
            if (row.texts[lang].isEmpty()) ++(lang == 1 ? emptyHindi : emptyPunjabi);
            // An empty translation fails here too if the English has placeholders. The check is
            // not fatal, so the loop still reaches every row and the totals stay complete.
            EXPECT_EQ(placeholderMultiset(row.texts[lang]), placeholderMultiset(en))
                << row.key.toStdString();
            EXPECT_EQ(row.texts[lang].count(QLatin1Char('\n')), en.count(QLatin1Char('\n')))
                << row.key.toStdString();
        }
    }
    // 112 listed keys hold placeholders and 94 of them end in "_template", so 18 carry one under
    // another kind of name. A changed total means a text gained or lost its placeholders, or a key
    // moved into or out of ownKeys().
    EXPECT_EQ(listedWithPlaceholders, 112);
    EXPECT_EQ(templatesWithPlaceholders, 94);
    EXPECT_EQ(notLowerCase, names({"mimp_p_duplicateInFile", "mimp_p_groupMissing",
                                   "mimp_p_nameUnreadable", "mimp_p_fixedAsset",
                                   "mimp_p_badGstin", "mimp_p_badPan",
                                   "mimp_p_badUnit", "mimp_p_badHsn", "mimp_p_badGstRate"}));

    // at() throws for a missing key, which fails the test, where operator[] would quietly add an
    // empty row.
    const auto en = [&](const char* key) { return byKey.at(QString::fromLatin1(key)).texts[0]; };
    EXPECT_EQ(en("dsk_welcome_message"),
              QStringLiteral("Manage your business with simplicity,\naccuracy and confidence."));
    // The leading space belongs to the text; a reader that trimmed its cells would lose it.
    EXPECT_TRUE(en("acc_breakdown_mismatch_note").startsWith(QLatin1Char(' ')));
    EXPECT_EQ(en("dsk_brand_slogan"), QString::fromUtf8("Your Business  •  Our Focus"));
    EXPECT_EQ(en("cp_delete_fy_done_template"),
              QStringLiteral("F.Y. {fy} deleted ({count} vouchers).\n\nBackup copy:\n{path}"));
    // The quotes are ordinary characters of the text. A reader that took them as cell delimiters,
    // as in CSV, would strip them.
    EXPECT_TRUE(en("bimp_bad_file_template").startsWith(QStringLiteral("\"{file}\"")));

    // Every key has all three texts.
    EXPECT_EQ(emptyHindi, 0);
    EXPECT_EQ(emptyPunjabi, 0);
    // Ties index 1 to Hindi. Swapped Hindi and Punjabi columns would pass every count and
    // placeholder check above.
    EXPECT_EQ(byKey.at(QStringLiteral("save")).texts[1], QString::fromUtf8("सेव करें"));
}

TEST(StringTableFile, DecodesEscapesAndRejectsMalformedRows) {
    // The input mixes a byte order mark, both kinds of line ending and a blank line. In the file
    // the escapes are two characters each, so the doubled backslashes here stand for single ones.
    const auto rows =
        StringTableFile::parse(QByteArray("\xEF\xBB\xBFkey\ten\thi\tpa\r\n"
                                          "a\t  two\\nlines\\tand \\\\n\t\t\r\n"
                                          "\n"
                                          "b\tB\tbee\tbi\n"));
    // Only a and b count as rows; the header and the blank line do not.
    ASSERT_EQ(rows.size(), 2u);
    // Leading spaces stay, \n and \t become a line break and a tab, and a double backslash becomes
    // one. The n after it is then a plain letter, so the text ends in a backslash and an n, not in
    // a line break.
    EXPECT_EQ(rows[0].texts[0], QStringLiteral("  two\nlines\tand \\n"));
    // The parser leaves an empty cell empty; falling back to English is the lookup's work.
    EXPECT_TRUE(rows[0].texts[1].isEmpty());
    EXPECT_EQ(rows[1].texts[2], QStringLiteral("bi"));

    // A row needs exactly four cells, so three tabs. The malformed rows each carry one defect
    // under a correct header, so the exception can be put down to that defect. In the lone
    // backslash case, the tab after it ends the cell and leaves nothing to escape.
    for (const char* bad : {"key\ten\thi\n",                          // header
                            "key\ten\thi\tpa\na\tA\t\n",              // too few cells
                            "key\ten\thi\tpa\na\tA\t\t\t\n",          // too many cells
                            "key\ten\thi\tpa\na\tA\t\t\na\tB\t\t\n",  // repeated key
                            "key\ten\thi\tpa\n\tA\t\t\n",             // empty key
                            "key\ten\thi\tpa\na\tA\\x\t\t\n",         // unknown escape
                            "key\ten\thi\tpa\na\tA\\\t\t\n",          // lone backslash
                            "key\ten\thi\tpa\na\t\xff\t\t\n",         // not UTF-8
                            ""})
        EXPECT_THROW(StringTableFile::parse(QByteArray(bad)), DataError) << bad;
}

// A Hindi or Punjabi text equal to the English one is an untranslated text, unless it is a code
// or a name written alike in every language.
TEST(StringTable, EveryTextIsTranslatedButCodesAndNames) {
    // These are English texts, not keys: each row whose English is exactly one of them is exempt,
    // whatever its key. "TDS" is exempt, but a longer text containing it is not.
    static const QSet<QString> alike =
        names({"GSTIN", "TDS", "TRACES", "D/C", "Google Drive", "{name}"});
    // Gathers each offending key with its language, so one run lists all the missing translations
    // instead of stopping at the first.
    QStringList untranslated;
    for (const auto& row : StringTableFile::readCompiledIn()) {
        const QString& en = row.texts[0];
        if (alike.contains(en)) continue;
        // An empty cell is not equal to the English and passes here; the test that counts empty
        // cells catches it.
        if (row.texts[1] == en) untranslated << row.key + QStringLiteral(" (hi): ") + en;
        if (row.texts[2] == en) untranslated << row.key + QStringLiteral(" (pa): ") + en;
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
}
