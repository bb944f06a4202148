#pragma once
// Input formatters: each turns one edit of a text field (its value before and after the edit)
// into the value the field keeps, as an Udyam number or title-case formatter does.
#include <QtCore/QString>

#include <functional>

namespace orvanta {

struct TextEditValue {
    QString text;
    int cursor = 0;  // position of the text cursor, 0 .. text.size()
};

using InputFormatter =
    std::function<TextEditValue(const TextEditValue& before, const TextEditValue& after)>;

}  // namespace orvanta
