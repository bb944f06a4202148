// The Windows entry of the desktop host: console, COM, the engine's project, the main window and
// the message loop on the starting thread.
#include <windows.h>

#include <objbase.h>

#include <memory>
#include <string>

#include "command_line.h"
#include "console.h"
#include "host_geometry.h"
#include "host_window.h"

namespace {

std::wstring Utf8ToWide(const char* text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
    wide.resize(static_cast<std::size_t>(size - 1));
    return wide;
}

// The folder of the executable, in UTF-8.
std::string ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) path.resize(slash);
    return orvanta::host::WideToUtf8(path.c_str());
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    using namespace orvanta;
    // Output reaches the console of the prompt that started us; a console of our own opens only
    // under a debugger.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) host::OpenOwnConsole();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto project = std::make_unique<engine::EngineProject>(
        engine::EngineProject::fromDataFolder(ExecutableFolder(), "data"));
    project->arguments = host::CollectArguments();

    int exitCode = 0;
    auto window = std::make_unique<host::HostWindow>(*project);
    if (!window->Open(Utf8ToWide(host::kWindowTitle), {host::kStartX, host::kStartY},
                      {host::kStartWidth, host::kStartHeight})) {
        // COM stays initialised on this path; the process ends anyway.
        exitCode = 1;
    } else {
        window->SetQuitWhenClosed(true);
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::CoUninitialize();
        exitCode = 0;
    }
    window.reset();
    project.reset();
    return exitCode;
}
