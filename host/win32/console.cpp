#include "console.h"

#include <windows.h>

#include <io.h>
#include <cstdio>
#include <iostream>

#include "orvanta/engine.h"

namespace orvanta::host {

void OpenOwnConsole() {
    if (!::AllocConsole()) return;
    // A stream that cannot be reopened on the console still reaches it through descriptor 1.
    if (!std::freopen("CONOUT$", "w", stdout)) ::_dup2(::_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr)) ::_dup2(::_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
    std::wcout.clear();
    std::wcerr.clear();
    engine::resyncOutputStreams();
}

}  // namespace orvanta::host
