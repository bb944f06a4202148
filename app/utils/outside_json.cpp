#include "outside_json.h"

namespace orvanta {

Json OutsideJson::parse(std::string_view text, std::size_t maxBytes) {
    using Kind = OutsideJsonError::Kind;
    if (text.size() > maxBytes)
        throw OutsideJsonError(Kind::tooLarge,
                               QStringLiteral("JSON of %1 bytes is larger than the limit of %2")
                                   .arg(qulonglong(text.size()))
                                   .arg(qulonglong(maxBytes)));
    // The callback sees every value with the depth it sits at. Past the limit it keeps nothing
    // more (the parser's own stack is on the heap, so it reads on safely) and the text is
    // refused afterwards.
    bool tooDeep = false;
    const Json::parser_callback_t limitDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    Json value;
    try {
        value = Json::parse(text.begin(), text.end(), limitDepth, /*allow_exceptions=*/true);
    } catch (const Json::exception& e) {
        throw OutsideJsonError(Kind::notJson,
                               QStringLiteral("not valid JSON: ") + QString::fromUtf8(e.what()));
    }
    if (tooDeep)
        throw OutsideJsonError(Kind::tooDeep,
                               QStringLiteral("JSON nests deeper than %1 levels").arg(kMaxDepth));
    return value;
}

Json OutsideJson::parseOrDiscarded(std::string_view text, std::size_t maxBytes) {
    try {
        return parse(text, maxBytes);
    } catch (const OutsideJsonError&) {
        return Json(Json::value_t::discarded);
    }
}

}  // namespace orvanta
