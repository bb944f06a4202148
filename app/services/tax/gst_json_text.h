#pragma once
// A JSON document written as text while it is walked, member by member, in the layout that
// Json::dump(2) gives the same document (Gstr1JsonBuilder::portalJsonText): a return of a
// hundred thousand bills is then never held as a tree. Scalars come out byte for byte as the
// tree's dump writes them: whole paise and plain ASCII texts are written here in the library's
// forms, every other scalar by the library's own serializer.
// The text is kept as the UTF-8 bytes a file holds, so that it is handed on without a copy.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "utils/json.h"

namespace orvanta {

class GstJsonText {
  public:
    GstJsonText();

    // A container: an object's members are each a key and then one value or container.
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next member. REQUIRES: inside an object; `key` needs no escaping.
    void key(std::string_view key);
    // A scalar (number, string, boolean, null) as an array's element or a member's value.
    // RAISES the library's type_error for a string that is not UTF-8, as its dump does.
    void value(const Json& scalar);
    // The same for the scalars a return is mostly made of, without making a Json of each:
    // numbers and texts of printable ASCII are written here as the library writes them, any
    // other text by the library.
    void value(double number);
    void value(qint64 number);
    void value(int number) { value(static_cast<qint64>(number)); }
    void value(std::string_view utf8);
    void value(const char* utf8) { value(std::string_view(utf8)); }
    void value(const QString& text);
    // A whole number of paise, as the library writes the double nearest it (1250 as 12.5).
    struct Paise {
        qint64 count = 0;
    };
    void value(Paise amount);
    // A member whose value is a scalar.
    template <typename T>
    void member(std::string_view name, const T& v) {
        key(name);
        value(v);
    }

    // Room for a text of `bytes` in all, so that it need not move as it grows.
    void reserve(qsizetype bytes) { text_.reserve(bytes); }
    // The text so far, UTF-8; whole once every container is closed. Moving it out ends the
    // writing.
    QByteArray& text() {
        text_.resize(used_);
        return text_;
    }

  private:
    class BytesOut;

    // The next `n` bytes of the text, to be written now.
    char* room(qsizetype n) {
        if (text_.size() - used_ < n) grow(n);
        char* at = text_.data() + used_;
        used_ += n;
        return at;
    }
    void put(char c) { *room(1) = c; }
    void put(const char* bytes, qsizetype n) {
        if (n > 0) std::memcpy(room(n), bytes, static_cast<size_t>(n));
    }
    void put(std::string_view bytes) { put(bytes.data(), static_cast<qsizetype>(bytes.size())); }
    // Makes room for `n` bytes more, the text's room doubled.
    void grow(qsizetype n);
    void open(char bracket);
    void close(char bracket);
    // Before an element of the innermost container: its separator and indent.
    void next();
    // A line break and the indent of the innermost container, after a comma when `comma`.
    void breakLine(bool comma);
    // Writes `number` when it is a whole number of paise the library writes as that decimal;
    // false, having written nothing, for any other.
    bool writePaise(double number);
    // Paise below kPaiseLimit (10^13 rupees) in the library's form of their double.
    void putPaise(qint64 paise);
    static constexpr qint64 kPaiseLimit = 1'000'000'000'000'000;
    static constexpr size_t kIndents = 128;
    static const std::array<char, 2 + kIndents> kBreaks;

    // Written up to used_; the rest of its size is room not yet written.
    QByteArray text_;
    qsizetype used_ = 0;
    nlohmann::detail::serializer<Json> serializer_;
    // Per open container, how many elements it has so far.
    std::vector<size_t> counts_;
    bool afterKey_ = false;
};

}  // namespace orvanta
