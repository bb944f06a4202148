/*
 * Checks the three parts of typing a Udyam registration number: building the prefix for a state
 * code, matching a whole number, and formatting each edit of the field. The formatter is given the
 * value before and after an edit and answers the value to show, cursor included.
 */
#include <gtest/gtest.h>

#include "utils/text/udyam_number_input_formatter.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

// The code is trimmed and put in capitals; a three-letter, empty or missing code becomes XX. The
// full pattern wants capitals and seven closing digits.
TEST(UdyamNumber, PrefixAndFullPattern) {
    EXPECT_EQ(buildUdyamPrefix(u" pb "_s), u"UDYAM-PB-"_s);
    EXPECT_EQ(buildUdyamPrefix(u"PUN"_s), u"UDYAM-XX-"_s);
    EXPECT_EQ(buildUdyamPrefix(u""_s), u"UDYAM-XX-"_s);
    EXPECT_EQ(buildUdyamPrefix(std::nullopt), u"UDYAM-XX-"_s);
    EXPECT_TRUE(kUdyamFullRegex().match(u"UDYAM-PB-12-3456789"_s).hasMatch());
    EXPECT_FALSE(kUdyamFullRegex().match(u"UDYAM-PB-12-345678"_s).hasMatch());
    EXPECT_FALSE(kUdyamFullRegex().match(u"udyam-pb-12-3456789"_s).hasMatch());
}

TEST(UdyamNumber, FormatterKeepsThePrefixAndDigitsOnly) {
    const UdyamNumberInputFormatter formatter(u"udyam-pb-"_s);
    // Both values carry the cursor at their end, as after plain typing.
    const auto edit = [&](const QString& before, const QString& after) {
        return formatter.formatEditUpdate(TextEditValue::collapsed(before, int(before.size())),
                                          TextEditValue::collapsed(after, int(after.size())));
    };
    struct Case {
        const char* before;
        const char* after;
        const char* shown;
    };
    // Digits after the prefix are kept, a hyphen goes in after the second once a third follows,
    // and digits past the ninth are dropped: ab12cd34 gives 12-34.
    const Case cases[] = {
        {"UDYAM-PB-", "UDYAM-PB-1", "UDYAM-PB-1"},
        {"UDYAM-PB-1", "UDYAM-PB-12", "UDYAM-PB-12"},
        {"UDYAM-PB-12", "UDYAM-PB-123", "UDYAM-PB-12-3"},
        {"UDYAM-PB-", "ab12cd34", "UDYAM-PB-12-34"},
        {"UDYAM-PB-", "UDYAM-PB-12-34567890", "UDYAM-PB-12-3456789"},
        {"UDYAM-PB-12-3456789", "UDYAM-PB-12-34567890", "UDYAM-PB-12-3456789"},
        {"UDYAM-PB-12", "UDYAM-P-12", "UDYAM-PB-12"},  // a broken prefix: prefix plus digits
        {"UDYAM-PB-12", "udyam-pb-129", "UDYAM-PB-12-9"},
        {"UDYAM-PB-1", "", "UDYAM-PB-"},
    };
    for (const Case& c : cases) {
        const QString shown = QString::fromLatin1(c.shown);
        EXPECT_EQ(edit(QString::fromLatin1(c.before), QString::fromLatin1(c.after)),
                  TextEditValue::collapsed(shown, int(shown.size())))
            << c.after;
    }

    // Only the cursor moved: into the prefix it goes to the end, elsewhere it stays.
    const QString text = u"UDYAM-PB-12"_s;
    // The prefix is nine characters long, so 3 lies inside it and moves to 11, while 9 is the
    // first place after it and stays.
    EXPECT_EQ(formatter.formatEditUpdate(TextEditValue::collapsed(text, 11),
                                         TextEditValue::collapsed(text, 3)),
              TextEditValue::collapsed(text, 11));
    EXPECT_EQ(formatter.formatEditUpdate(TextEditValue::collapsed(text, 11),
                                         TextEditValue::collapsed(text, 9)),
              TextEditValue::collapsed(text, 9));
    const TextEditValue selection{text, 9, 11};
    EXPECT_EQ(formatter.formatEditUpdate(TextEditValue::collapsed(text, 11), selection), selection);
}
