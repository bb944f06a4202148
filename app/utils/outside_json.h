#pragma once
// JSON that comes from outside the program (a file another machine wrote, a network answer):
// parsed with a size limit and a nesting limit, so that no recursive step (serialising,
// comparing, copying) ever runs on a value deep enough to exhaust the stack.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <iosfwd>
#include <string_view>

#include "utils/data_error.h"
#include "utils/json.h"

namespace orvanta {

// Why outside JSON was refused; the message says it in words.
class OutsideJsonError : public DataError {
  public:
    enum class Kind { notJson, tooLarge, tooDeep };
    OutsideJsonError(Kind kind, const QString& message) : DataError(message), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

class OutsideJson {
  public:
    // The deepest a value may sit: the top-level value is at depth 0, its members at depth 1.
    static constexpr int kMaxDepth = 64;

    // The value of `text`. RAISES OutsideJsonError when the text is longer than `maxBytes`, is
    // not one JSON value (invalid UTF-8 in a string included), or holds a value deeper than
    // kMaxDepth.
    static Json parse(std::string_view text, std::size_t maxBytes);
    static Json parse(const QByteArray& text, std::size_t maxBytes) {
        return parse(std::string_view(text.constData(), std::size_t(text.size())), maxBytes);
    }

    // The longest JSON text a preference or a row of the books may hold when read back (bill
    // series, cheque formats, the snapshots of a bill).
    static constexpr std::size_t kMaxStoredBytes = std::size_t(16) << 20;

    // As parse, for a stream of any length (a whole snapshot of the books): only the nesting is
    // bounded. RAISES OutsideJsonError.
    static Json parseStream(std::istream& in);
    // Whether `in` holds one JSON value no deeper than kMaxDepth, read as it streams and never
    // built, so a file of any length can be checked before it is parsed whole.
    static bool accepts(std::istream& in);

    // As parse, but a text parse refuses reads as a discarded value (is_discarded()).
    static Json parseOrDiscarded(std::string_view text, std::size_t maxBytes);
    static Json parseOrDiscarded(const QString& text, std::size_t maxBytes) {
        const QByteArray utf8 = text.toUtf8();
        return parseOrDiscarded(std::string_view(utf8.constData(), std::size_t(utf8.size())),
                                maxBytes);
    }
};

}  // namespace orvanta
