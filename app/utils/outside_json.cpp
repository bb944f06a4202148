#include "outside_json.h"

#include <istream>

namespace orvanta {

namespace {

// Counts the containers open around each value and stops the read past the limit.
class DepthLimit {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return fits(); }
    bool boolean(bool) { return fits(); }
    bool number_integer(number_integer_t) { return fits(); }
    bool number_unsigned(number_unsigned_t) { return fits(); }
    bool number_float(number_float_t, const string_t&) { return fits(); }
    bool string(string_t&) { return fits(); }
    bool binary(binary_t&) { return fits(); }
    bool start_object(std::size_t) { return open(); }
    bool key(string_t&) { return true; }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  private:
    bool fits() const { return depth_ <= OutsideJson::kMaxDepth; }
    bool open() {
        if (!fits()) return false;
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    int depth_ = 0;
};

}  // namespace

namespace {

// Parses `input` (anything nlohmann reads) with the nesting limit. RAISES OutsideJsonError.
template <typename Input>
Json parseWithinDepth(Input&& input) {
    using Kind = OutsideJsonError::Kind;
    // The callback sees every value with the depth it sits at. Past the limit it keeps nothing
    // more (the parser's own stack is on the heap, so it reads on safely) and the text is
    // refused afterwards.
    bool tooDeep = false;
    const Json::parser_callback_t limitDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > OutsideJson::kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    Json value;
    try {
        value = Json::parse(std::forward<Input>(input), limitDepth, /*allow_exceptions=*/true);
    } catch (const Json::exception& e) {
        throw OutsideJsonError(Kind::notJson,
                               QStringLiteral("not valid JSON: ") + QString::fromUtf8(e.what()));
    }
    if (tooDeep)
        throw OutsideJsonError(Kind::tooDeep, QStringLiteral("JSON nests deeper than %1 levels")
                                                  .arg(OutsideJson::kMaxDepth));
    return value;
}

}  // namespace

Json OutsideJson::parse(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes)
        throw OutsideJsonError(OutsideJsonError::Kind::tooLarge,
                               QStringLiteral("JSON of %1 bytes is larger than the limit of %2")
                                   .arg(qulonglong(text.size()))
                                   .arg(qulonglong(maxBytes)));
    return parseWithinDepth(text);
}

Json OutsideJson::parseStream(std::istream& in) {
    if (!in) throw OutsideJsonError(OutsideJsonError::Kind::notJson, QStringLiteral("nothing to read"));
    return parseWithinDepth(in);
}

bool OutsideJson::accepts(std::istream& in) {
    if (!in) return false;
    DepthLimit limit;
    try {
        return Json::sax_parse(in, &limit, nlohmann::detail::input_format_t::json, /*strict=*/true);
    } catch (const Json::exception&) {
        return false;
    }
}

Json OutsideJson::parseOrDiscarded(std::string_view text, std::size_t maxBytes) {
    try {
        return parse(text, maxBytes);
    } catch (const OutsideJsonError&) {
        return Json(Json::value_t::discarded);
    }
}

}  // namespace orvanta
