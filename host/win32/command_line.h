#pragma once
// The process command line as the engine takes it: UTF-8 arguments after the program path.
#include <string>
#include <vector>

namespace orvanta::host {

// The arguments of this process's command line (GetCommandLineW) without the program path.
std::vector<std::string> CollectArguments();

// The same for a given command line, split by the system's rules (CommandLineToArgvW). Each
// argument goes through WideToUtf8, so one that does not convert keeps its place as "". A line
// that cannot be split, or a null one, gives no arguments.
std::vector<std::string> CollectArgumentsFrom(const wchar_t* commandLine);

// One UTF-16 argument as UTF-8. Only the units before the terminating zero count, at most
// 32,767 of them. Null or empty text, and invalid UTF-16 such as a lone surrogate, give "".
std::string WideToUtf8(const wchar_t* text);

}  // namespace orvanta::host
