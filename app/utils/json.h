#pragma once
// Stored and exported JSON keeps its key order: always the ordered variant.
#include <nlohmann/json.hpp>

namespace orvanta {
using Json = nlohmann::ordered_json;
}
