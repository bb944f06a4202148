// The Windows conversion of the command line against the rules both host halves share.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "argument_text.h"
#include "command_line.h"

using namespace orvanta::host;

// Each case runs through both WideToUtf8 and utf16ToUtf8Strict against the same expected text, so
// the two converters cannot drift apart unnoticed. Text that cannot be converted is expected as an
// empty string, not as a partial result, while text that is merely too long is cut to
// kMaxArgumentUnits units.
TEST(WideToUtf8, ConvertsAsTheSharedRulesSay) {
    const std::wstring lone = std::wstring(L"a") + wchar_t(0xD800) + L"b";
    const std::wstring loneLow = std::wstring(1, wchar_t(0xDC00)) + L"x";
    // A pair that straddles the limit is cut in two, leaving a lone high surrogate.
    const std::wstring cutPair = std::wstring(kMaxArgumentUnits - 1, L'x') + L"\U0001F600";
    struct Case {
        const char* name;
        std::wstring text;
        std::string utf8;
    } cases[] = {
        {"empty", L"", ""},
        {"plain", L"abc", "abc"},
        {"devanagari", L"\u0939\u093f", "\xE0\xA4\xB9\xE0\xA4\xBF"},
        {"surrogate pair", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", lone, ""},
        {"lone low surrogate", loneLow, ""},
        {"longer than the limit", std::wstring(40000, L'x'), std::string(kMaxArgumentUnits, 'x')},
        {"exactly the limit", std::wstring(kMaxArgumentUnits, L'y'),
         std::string(kMaxArgumentUnits, 'y')},
        {"pair cut at the limit", cutPair, ""},
    };
    // Null has to be checked apart from the table, whose std::wstring texts cannot hold it.
    EXPECT_EQ(WideToUtf8(nullptr), "");
    for (const auto& c : cases) {
        EXPECT_EQ(WideToUtf8(c.text.c_str()), c.utf8) << c.name;
        // wchar_t is 16 bits wide on Windows, so the same units can be viewed as char16_t.
        const std::u16string_view units(reinterpret_cast<const char16_t*>(c.text.c_str()),
                                        c.text.size());
        EXPECT_EQ(utf16ToUtf8Strict(units), c.utf8) << c.name << " (shared rules)";
    }
}

// An argument that fails to convert stays in the list as an empty string, so those after it keep
// their positions. The program path is left out of the list.
TEST(CollectArguments, SplitsTheLineAndKeepsThePlacesOfFailedConversions) {
    // The two empty entries expected for this line have different causes: the first is the lone
    // surrogate that fails to convert, the second is the quoted empty argument.
    const std::wstring withLone =
        std::wstring(L"orvanta.exe first ") + wchar_t(0xD83D) + L" \"\" last";
    struct Case {
        const char* name;
        std::wstring line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"no arguments", L"orvanta.exe", {}},
        {"quoted program path", L"\"C:\\Program Files\\Orvanta\\orvanta.exe\"", {}},
        {"an empty argument", L"orvanta.exe \"\"", {""}},
        {"a lone surrogate", withLone, {"first", "", "", "last"}},
        {"quoted words", L"orvanta.exe \"two words\" \u0939", {"two words", "\xE0\xA4\xB9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollectArgumentsFrom(c.line.c_str()), c.arguments) << c.name;
    EXPECT_TRUE(CollectArgumentsFrom(nullptr).empty());
}
