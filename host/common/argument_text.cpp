/*
 * Brings program arguments to UTF-8 on an all-or-nothing basis: one bad sequence empties the whole
 * text. One function transcodes UTF-16, joining surrogate pairs before encoding them; the other
 * checks text already in UTF-8 and returns it unchanged. An empty result can therefore mean either
 * empty or invalid input.
 */
#include "argument_text.h"

namespace orvanta::host {

namespace {
// Checks nothing itself: the caller must pass a code point that is no surrogate and at most
// U+10FFFF.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::string utf16ToUtf8Strict(std::u16string_view units) {
    std::size_t len = 0;
    while (len < units.size() && len < kMaxArgumentUnits && units[len] != 0) ++len;
    std::string out;
    for (std::size_t i = 0; i < len; ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate in last place has no partner, even when the length limit cut the
            // partner off.
            if (i + 1 >= len) return {};
            const char16_t low = units[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) return {};
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return {};
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::string validUtf8OrEmpty(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        // n is the number of continuation bytes still due; a continuation byte in lead position
        // matches no pattern and is refused.
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return {};
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return {};
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return {};
            // E2 82 AC grows from 0x2 through 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return {};
        i += n + 1;
    }
    return std::string(s);
}

}  // namespace orvanta::host
