#include "gst_json_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace orvanta {

// Where the library's serializer writes what it writes itself: the end of the text.
class GstJsonText::BytesOut : public nlohmann::detail::output_adapter_protocol<char> {
  public:
    explicit BytesOut(GstJsonText& out) : out_(out) {}
    void write_character(char c) override { out_.put(c); }
    void write_characters(const char* s, std::size_t length) override {
        out_.put(s, static_cast<qsizetype>(length));
    }

  private:
    GstJsonText& out_;
};

// A comma, the line break and the deepest indent kept ready, cut to what is needed.
const std::array<char, 2 + GstJsonText::kIndents> GstJsonText::kBreaks = [] {
    std::array<char, 2 + kIndents> breaks;
    breaks.fill(' ');
    breaks[0] = ',';
    breaks[1] = '\n';
    return breaks;
}();

GstJsonText::GstJsonText() : serializer_(std::make_shared<BytesOut>(*this), ' ') {}

void GstJsonText::grow(qsizetype n) {
    text_.resize(std::max(used_ + n, 2 * text_.size() + 4096));
}

void GstJsonText::next() {
    if (afterKey_) {  // the member's value follows its key on the same line
        afterKey_ = false;
        return;
    }
    if (counts_.empty()) return;
    breakLine(counts_.back()++ > 0);
}

void GstJsonText::breakLine(bool comma) {
    const size_t indent = 2 * counts_.size();
    if (indent > kIndents) {
        if (comma) put(',');
        put('\n');
        std::memset(room(static_cast<qsizetype>(indent)), ' ', indent);
        return;
    }
    put(kBreaks.data() + (comma ? 0 : 1), static_cast<qsizetype>((comma ? 2 : 1) + indent));
}

void GstJsonText::open(char bracket) {
    next();
    put(bracket);
    counts_.push_back(0);
}

void GstJsonText::close(char bracket) {
    const size_t count = counts_.back();
    counts_.pop_back();
    if (count > 0) breakLine(false);
    put(bracket);
}

void GstJsonText::key(std::string_view key) {
    // The separator, the line break, the indent, the quoted key and ": " in one piece of room:
    // an object's member is never its first line nor after another key.
    const size_t indent = 2 * counts_.size();
    const bool comma = counts_.back()++ > 0;
    if (indent > kIndents) {
        breakLine(comma);
        put('"');
        put(key);
        put("\": ", 3);
    } else {
        const size_t lead = (comma ? 2 : 1) + indent;
        char* at = room(static_cast<qsizetype>(lead + key.size() + 4));
        std::memcpy(at, kBreaks.data() + (comma ? 0 : 1), lead);
        at += lead;
        *at++ = '"';
        std::memcpy(at, key.data(), key.size());
        std::memcpy(at + key.size(), "\": ", 3);
    }
    afterKey_ = true;
}

namespace {

// Whether the library writes the text between its quotes as it stands: printable ASCII (0x7f
// too) with no quote or backslash. Anything else is escaped, checked as UTF-8, or both.
template <typename Char>
bool gstIsPlainText(const Char* text, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        if (c < 0x20 || c > 0x7f || c == '"' || c == '\\') return false;
    }
    return true;
}

}  // namespace

void GstJsonText::value(const Json& scalar) {
    if (scalar.is_number_float()) return value(scalar.get<double>());
    if (scalar.is_number_integer() && !scalar.is_number_unsigned())
        return value(scalar.get<qint64>());
    if (scalar.is_string()) return value(std::string_view(scalar.get_ref<const std::string&>()));
    next();
    serializer_.dump(scalar, false, false, 0);
}

void GstJsonText::value(double number) {
    next();
    if (!std::isfinite(number)) {
        put("null", 4);
        return;
    }
    if (writePaise(number)) return;
    // The library's own writing of a double (its shortest form, ".0" on a whole number).
    std::array<char, 64> digits;
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number);
    put(digits.data(), static_cast<qsizetype>(end - digits.data()));
}

bool GstJsonText::writePaise(double number) {
    // A double that is the nearest to a whole number of paise below 10^13 rupees: its shortest
    // form is that decimal (no other as short lies within half its spacing), written in the
    // library's form; a zero keeps its sign ("-0.0").
    if (number == 0) {
        if (std::signbit(number))
            put("-0.0", 4);
        else
            put("0.0", 3);
        return true;
    }
    if (!(std::abs(number) < 1e13)) return false;
    const qint64 paise = std::llround(number * 100.0);
    if (static_cast<double>(paise) / 100.0 != number) return false;
    putPaise(paise);
    return true;
}

void GstJsonText::putPaise(qint64 paise) {
    // "12.0", "12.5", "12.34", "-0.05".
    const quint64 magnitude = paise < 0 ? quint64(-paise) : quint64(paise);
    const quint64 whole = magnitude / 100;
    const unsigned cents = unsigned(magnitude % 100);
    std::array<char, 24> digits;
    char* at = digits.data();
    if (paise < 0) *at++ = '-';
    at = std::to_chars(at, digits.data() + digits.size(), whole).ptr;
    *at++ = '.';
    *at++ = char('0' + cents / 10);
    if (cents % 10 != 0) *at++ = char('0' + cents % 10);
    put(digits.data(), static_cast<qsizetype>(at - digits.data()));
}

void GstJsonText::value(Paise amount) {
    next();
    if (amount.count > -kPaiseLimit && amount.count < kPaiseLimit) {
        putPaise(amount.count);
        return;
    }
    std::array<char, 64> digits;
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(),
                                           static_cast<double>(amount.count) / 100.0);
    put(digits.data(), static_cast<qsizetype>(end - digits.data()));
}

void GstJsonText::value(qint64 number) {
    next();
    std::array<char, 24> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    put(digits.data(), static_cast<qsizetype>(written.ptr - digits.data()));
}

void GstJsonText::value(std::string_view utf8) {
    if (!gstIsPlainText(utf8.data(), utf8.size())) {
        next();
        serializer_.dump(Json(std::string(utf8)), false, false, 0);
        return;
    }
    next();
    put('"');
    put(utf8);
    put('"');
}

void GstJsonText::value(const QString& text) {
    const QChar* chars = text.constData();
    const auto size = static_cast<size_t>(text.size());
    if (!gstIsPlainText(reinterpret_cast<const char16_t*>(chars), size)) {
        next();
        serializer_.dump(Json(text.toStdString()), false, false, 0);
        return;
    }
    next();
    put('"');
    char* out = room(static_cast<qsizetype>(size));
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(chars[i].unicode());
    put('"');
}

}  // namespace orvanta
