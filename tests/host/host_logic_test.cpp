/*
 * Checks the host's helpers for the start window's geometry and for command-line arguments.
 * Arguments arrive as UTF-16 or as bytes and must come out as valid UTF-8, or as an empty string
 * when malformed. collectArguments is given the conversion as a callable, so the same positional
 * rules are tested with both kinds.
 */
#include <gtest/gtest.h>

#include "argument_text.h"
#include "host_geometry.h"

using namespace orvanta::host;

// Each value is multiplied by dpi / 96, so the 96 row shows the unscaled start values and 120
// turns 1280 into 1600.
TEST(HostGeometry, ScalesStartGeometryByDpiTruncatingTowardZero) {
    struct Case {
        unsigned dpi;
        WindowRect expected;
    } cases[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}},  // 1.75: 17.5 truncates to 17
        {100, {10, 10, 1333, 750}},   // 10.41 -> 10, 1333.33 -> 1333
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaleForDpi(kStartX, kStartY, kStartWidth, kStartHeight, c.dpi), c.expected)
            << "dpi " << c.dpi;
    }
}

TEST(ArgumentText, Utf16ConversionRules) {
    EXPECT_EQ(utf16ToUtf8Strict(u""), "");
    EXPECT_EQ(utf16ToUtf8Strict(u"abc"), "abc");
    EXPECT_EQ(utf16ToUtf8Strict(u"\u0939\u093f"), "\xE0\xA4\xB9\xE0\xA4\xBF");  // Devanagari
    EXPECT_EQ(utf16ToUtf8Strict(u"\U0001F600"), "\xF0\x9F\x98\x80");            // surrogate pair
    // One unpaired surrogate empties the whole result; the valid 'a' and 'b' around it are not
    // kept.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(utf16ToUtf8Strict(lone), "");
    const char16_t loneLow[] = {0xDC00, 0};
    EXPECT_EQ(utf16ToUtf8Strict(loneLow), "");
    // Text stops at the first zero unit.
    const char16_t embedded[] = {u'a', 0, u'b'};
    // The explicit length carries the view past the zero, so the conversion itself has to stop
    // there.
    EXPECT_EQ(utf16ToUtf8Strict(std::u16string_view(embedded, 3)), "a");
    // Longer than 32,767 units: cut there.
    std::u16string longText(40000, u'x');
    // Each 'x' becomes one byte, so the byte count equals the number of units kept.
    EXPECT_EQ(utf16ToUtf8Strict(longText).size(), kMaxArgumentUnits);
}

TEST(ArgumentText, CollectArgumentsKeepsPositionsOfFailedConversions) {
    const char16_t lone[] = {0xD83D, 0};
    std::vector<std::u16string> argv = {u"orvanta.exe", u"first", lone, u"", u"last"};
    auto args = collectArguments(argv, [](const std::u16string& a) { return utf16ToUtf8Strict(a); });
    // The program name is left out, while the failed conversion stays as an empty string, so
    // "last" remains the fourth argument.
    EXPECT_EQ(args, (std::vector<std::string>{"first", "", "", "last"}));

    std::vector<std::u16string> onlyProgram = {u"orvanta.exe"};
    EXPECT_TRUE(collectArguments(onlyProgram, [](const std::u16string& a) {
                    return utf16ToUtf8Strict(a);
                }).empty());
}

TEST(ArgumentText, Utf8ArgumentsAreTakenOnlyWhenValid) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"\xE0\xA4\xB9", "\xE0\xA4\xB9"},
        {"bad\xFF", ""},
        {"\xE0\xA4", ""},           // truncated sequence
        {"\xC0\xAF", ""},           // overlong "/"
        {"\xED\xA0\x80", ""},       // encoded surrogate
        {"\xF4\x90\x80\x80", ""},   // past U+10FFFF
        {"", ""},
    };
    // A bad byte anywhere empties the whole argument: "bad\xFF" does not come back as "bad".
    for (const auto& c : cases) EXPECT_EQ(validUtf8OrEmpty(c.in), c.out) << c.in;
    std::vector<std::string> argv = {"orvanta", "a", "bad\xFF", "c"};
    EXPECT_EQ(collectArguments(argv, [](const std::string& a) { return validUtf8OrEmpty(a); }),
              (std::vector<std::string>{"a", "", "c"}));
}
