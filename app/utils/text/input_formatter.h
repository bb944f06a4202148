#pragma once
// Input formatters: each turns one edit of a text field (its value before and after the edit)
// into the value the field keeps, as the Udyam number or a title-case formatter does.
#include <functional>

#include "utils/text/udyam_number_input_formatter.h"  // TextEditValue

namespace orvanta {

using InputFormatter =
    std::function<TextEditValue(const TextEditValue& before, const TextEditValue& after)>;

}  // namespace orvanta
