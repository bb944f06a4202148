#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::host {

// Longest argument taken, in UTF-16 units; longer text is cut there.
inline constexpr std::size_t kMaxArgumentUnits = 0x7FFF;

// Converts one UTF-16 argument (units up to the first zero, at most kMaxArgumentUnits) to UTF-8.
// Invalid UTF-16 (a lone surrogate) gives the empty string, as does an empty argument.
std::string utf16ToUtf8Strict(std::u16string_view units);

// Takes a UTF-8 argument as it is when it is valid UTF-8, else the empty string.
std::string validUtf8OrEmpty(std::string_view bytes);

// The arguments after the program path, each converted by `convert`; a failed conversion keeps
// its position as an empty string.
template <typename Arg, typename Convert>
std::vector<std::string> collectArguments(const std::vector<Arg>& argv, Convert convert) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < argv.size(); ++i) out.push_back(convert(argv[i]));
    return out;
}

}  // namespace orvanta::host
