#include "gst_json_text.h"

namespace orvanta {

GstJsonText::GstJsonText()
    : serializer_(nlohmann::detail::output_adapter<char, std::string>(text_), ' ') {}

void GstJsonText::next() {
    if (afterKey_) {  // the member's value follows its key on the same line
        afterKey_ = false;
        return;
    }
    if (counts_.empty()) return;
    if (counts_.back()++ > 0) text_ += ',';
    text_ += '\n';
    text_.append(2 * counts_.size(), ' ');
}

void GstJsonText::open(char bracket) {
    next();
    text_ += bracket;
    counts_.push_back(0);
}

void GstJsonText::close(char bracket) {
    const size_t count = counts_.back();
    counts_.pop_back();
    if (count > 0) {
        text_ += '\n';
        text_.append(2 * counts_.size(), ' ');
    }
    text_ += bracket;
}

void GstJsonText::key(std::string_view key) {
    next();
    text_ += '"';
    text_.append(key);
    text_ += "\": ";
    afterKey_ = true;
}

void GstJsonText::value(const Json& scalar) {
    next();
    serializer_.dump(scalar, false, false, 0);
}

}  // namespace orvanta
