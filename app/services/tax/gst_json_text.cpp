#include "gst_json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

namespace orvanta {

namespace {

// Where the library's serializer writes what it writes itself: the end of the text.
class GstBytesOut : public nlohmann::detail::output_adapter_protocol<char> {
  public:
    explicit GstBytesOut(QByteArray& out) : out_(out) {}
    void write_character(char c) override { out_ += c; }
    void write_characters(const char* s, std::size_t length) override {
        out_.append(s, static_cast<qsizetype>(length));
    }

  private:
    QByteArray& out_;
};

}  // namespace

GstJsonText::GstJsonText() : serializer_(std::make_shared<GstBytesOut>(text_), ' ') {}

void GstJsonText::next() {
    if (afterKey_) {  // the member's value follows its key on the same line
        afterKey_ = false;
        return;
    }
    if (counts_.empty()) return;
    breakLine(counts_.back()++ > 0);
}

void GstJsonText::breakLine(bool comma) {
    // A comma, the line break and the deepest indent written here, cut to what is needed.
    static constexpr size_t kIndents = 128;
    static const std::string breaks = ",\n" + std::string(kIndents, ' ');
    const size_t indent = 2 * counts_.size();
    if (indent > kIndents) {
        if (comma) text_ += ',';
        text_ += '\n';
        text_.append(static_cast<qsizetype>(indent), ' ');
        return;
    }
    text_.append(breaks.data() + (comma ? 0 : 1), static_cast<qsizetype>((comma ? 2 : 1) + indent));
}

void GstJsonText::open(char bracket) {
    next();
    text_ += bracket;
    counts_.push_back(0);
}

void GstJsonText::close(char bracket) {
    const size_t count = counts_.back();
    counts_.pop_back();
    if (count > 0) breakLine(false);
    text_ += bracket;
}

void GstJsonText::key(std::string_view key) {
    next();
    text_ += '"';
    text_.append(key.data(), static_cast<qsizetype>(key.size()));
    text_.append("\": ", 3);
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
        text_ += "null";
        return;
    }
    // The library's own writing of a double (its shortest form, ".0" on a whole number).
    std::array<char, 64> digits;
    char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number);
    text_.append(digits.data(), static_cast<qsizetype>(end - digits.data()));
}

void GstJsonText::value(qint64 number) {
    next();
    std::array<char, 24> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    text_.append(digits.data(), static_cast<qsizetype>(written.ptr - digits.data()));
}

void GstJsonText::value(std::string_view utf8) {
    if (!gstIsPlainText(utf8.data(), utf8.size())) {
        next();
        serializer_.dump(Json(std::string(utf8)), false, false, 0);
        return;
    }
    next();
    text_ += '"';
    text_.append(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text_ += '"';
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
    text_ += '"';
    const qsizetype at = text_.size();
    text_.resize(at + static_cast<qsizetype>(size));
    char* out = text_.data() + at;
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(chars[i].unicode());
    text_ += '"';
}

}  // namespace orvanta
