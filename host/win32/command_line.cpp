/*
 * Turns the process command line into the UTF-8 arguments for the engine project. The system
 * splits the line, and the pieces go through collectArguments with WideToUtf8 as the converter,
 * which gives an empty string when a piece cannot be converted.
 */
#include "command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

#include "argument_text.h"

namespace orvanta::host {

std::vector<std::string> CollectArguments() {
    return CollectArgumentsFrom(::GetCommandLineW());
}

std::vector<std::string> CollectArgumentsFrom(const wchar_t* commandLine) {
    if (!commandLine) return {};
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(commandLine, &count);
    if (!split) return {};
    // These pointers lead into the block CommandLineToArgvW allocated, so it is freed only after
    // the conversion has copied the text.
    const std::vector<const wchar_t*> argv(split, split + count);
    std::vector<std::string> arguments =
        collectArguments(argv, [](const wchar_t* argument) { return WideToUtf8(argument); });
    ::LocalFree(split);
    return arguments;
}

std::string WideToUtf8(const wchar_t* text) {
    if (!text) return {};
    // With an explicit length the sizes below count no terminating zero: "é" is one unit and gives
    // a two-byte string.
    const int units = static_cast<int>(::wcsnlen(text, kMaxArgumentUnits));
    // With WC_ERR_INVALID_CHARS an unpaired surrogate fails the conversion instead of turning
    // into U+FFFD; an empty argument also answers 0.
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0,
                                           nullptr, nullptr);
    if (size == 0) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), size,
                              nullptr, nullptr) == 0)
        return {};
    return utf8;
}

}  // namespace orvanta::host
