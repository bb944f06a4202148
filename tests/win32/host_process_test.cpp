// orvanta.exe itself, started as a process: its exit codes, what it hands the engine, and the
// resources it carries.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugin_order.h"

namespace {

// Cuts the path before its last separator, so the result has no trailing backslash and callers add
// their own.
std::wstring folderOfThisProgram() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// The host must lie in the same folder as this test program.
std::wstring hostPath() {
    return folderOfThisProgram() + L"\\orvanta.exe";
}

struct HostRun {
    DWORD exitCode = 0;
    // A multimap because keys such as "arg" and "registrar" repeat. Entries with equal keys keep
    // the order they were inserted in, so values() returns them in the order of the report's
    // lines.
    std::multimap<std::string, std::string> report;  // what the engine saw, key=value lines
    std::vector<std::string> values(const std::string& key) const {
        std::vector<std::string> out;
        auto [from, to] = report.equal_range(key);
        for (auto it = from; it != to; ++it) out.push_back(it->second);
        return out;
    }
};

// Starts the host with `arguments` after the program path and the engine's controls in its
// environment; waits for it to end.
HostRun runHost(const std::wstring& arguments, const std::vector<std::wstring>& controls) {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // Asking for a name with the number 0 also creates the file, empty, and the host then appends
    // to it.
    wchar_t reportFile[MAX_PATH] = {};
    ::GetTempFileNameW(temp, L"orv", 0, reportFile);

    std::vector<std::pair<std::wstring, std::wstring>> env = {
        {L"ORVANTA_TEST_ENGINE_REPORT", reportFile}};
    // Each control is NAME=value, split at the first equals sign, so the value may contain further
    // ones.
    for (const auto& c : controls) {
        const auto eq = c.find(L'=');
        env.emplace_back(c.substr(0, eq), c.substr(eq + 1));
    }
    // The variables are set in this process because the host inherits its environment:
    // CreateProcessW is given no block of its own.
    for (const auto& [name, value] : env) ::SetEnvironmentVariableW(name.c_str(), value.c_str());

    // The path is quoted because it may contain spaces. CreateProcessW may write to the command
    // line, so it needs this modifiable string and not a literal.
    std::wstring commandLine = L"\"" + hostPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    HostRun run;
    const BOOL started = ::CreateProcessW(hostPath().c_str(), commandLine.data(), nullptr, nullptr,
                                          FALSE, 0, nullptr, nullptr, &startup, &process);
    // The host has its own copy of the environment by now. Clearing the variables here keeps the
    // controls of one run out of the next.
    for (const auto& [name, value] : env) ::SetEnvironmentVariableW(name.c_str(), nullptr);
    EXPECT_TRUE(started) << "error " << ::GetLastError();
    if (!started) return run;
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);

    std::ifstream in(reportFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Splitting at the first equals sign leaves any later one in the value; a line without one
        // is skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos) run.report.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    // Closed before the deletion, since Windows would not delete the file while this stream holds
    // it open.
    in.close();
    ::DeleteFileW(reportFile);
    return run;
}

// The sizes are compared first because the subtraction would wrap around for a text shorter than
// the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(HostProcess, ShowsTheWindowOnTheFirstFrameAndEndsWithZeroWhenItIsClosed) {
    // Carries an argument that cannot be converted through the real command line; it must reach
    // the engine as an empty string in its place.
    const std::wstring arguments = std::wstring(L"first ") + wchar_t(0xD800) + L" \"\" last";
    const HostRun run = runHost(
        arguments, {L"ORVANTA_TEST_ENGINE_DPI=120", L"ORVANTA_TEST_ENGINE_CLOSE_AFTER_FRAME=1"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.values("visible"), std::vector<std::string>{"1"});
    // Left, top, width and height at 120 DPI, the same rectangle the window tests expect for an
    // origin of 10,10 and a size of 1280 by 720.
    EXPECT_EQ(run.values("rect"), std::vector<std::string>{"12,12,1600,900"});
    EXPECT_EQ(run.values("title"), std::vector<std::string>{"Orvanta"});
    EXPECT_EQ(run.values("arg"), (std::vector<std::string>{"first", "", "", "last"}));
    // This check ends the test on failure, because the next line indexes the first element.
    ASSERT_EQ(run.values("library").size(), 1u);
    EXPECT_TRUE(endsWith(run.values("library")[0], "\\data\\app.so"));
    EXPECT_TRUE(endsWith(run.values("icu")[0], "\\data\\icudtl.dat"));
    // The whole list is compared, so a missing, repeated or misplaced plug-in fails the test.
    const std::vector<std::string> order(orvanta::host::kPluginOrder.begin(),
                                         orvanta::host::kPluginOrder.end());
    EXPECT_EQ(run.values("registrar"), order);
}

TEST(HostProcess, EndsWithOneAndShowsNothingWhenTheEngineMakesNoView) {
    const HostRun run = runHost(L"", {L"ORVANTA_TEST_ENGINE_VIEW=0"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.values("view"), std::vector<std::string>{"none"});
    // The "visible" line is written only when a frame is drawn, so its absence shows that no frame
    // came.
    EXPECT_TRUE(run.values("visible").empty());
}

// Resource data has no terminator, so the length comes from SizeofResource. A missing resource
// gives an empty string, which the checks on its content then fail.
std::string resourceText(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = ::FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    return std::string(static_cast<const char*>(::LockResource(loaded)),
                       ::SizeofResource(module, found));
}

// The value found points into the block, so it is copied out. Its length counts the terminator,
// which is dropped: "Orvanta" is reported as 8 characters and copied as 7.
std::wstring versionString(const std::vector<char>& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
        return {};
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(HostProcess, CarriesTheIconGroupTheManifestAndTheVersionBlock) {
    // Loaded as data, so the resources can be read without running any of the host's code.
    HMODULE module = ::LoadLibraryExW(hostPath().c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);

    // Icon group: a 6-byte header and a 14-byte entry per image.
    const std::string group = resourceText(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    // Reads two bytes, low byte first. They go through unsigned char because a plain char of 0x80
    // or more would be sign-extended and spoil the result.
    const auto word = [&group](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(group[at]) |
                                     (static_cast<unsigned char>(group[at + 1]) << 8));
    };
    // The word at offset 4 is the number of images. With 7 of them the group must be exactly 6 + 7
    // * 14 = 104 bytes, which also keeps the reads in the loop inside the data.
    ASSERT_EQ(word(4), 7u);
    ASSERT_EQ(group.size(), 6u + 7u * 14u);
    std::vector<unsigned> sizes;
    for (std::size_t i = 0; i < 7; ++i) {
        const std::size_t entry = 6 + i * 14;
        const unsigned width = static_cast<unsigned char>(group[entry]);
        // The width is stored in one byte, which cannot hold 256; the icon format writes 0 for it.
        sizes.push_back(width == 0 ? 256 : width);
        EXPECT_EQ(word(entry + 6), 32u) << "bits of image " << i;
    }
    EXPECT_EQ(sizes, (std::vector<unsigned>{16, 24, 32, 48, 64, 128, 256}));

    const std::string manifest = resourceText(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
    ::FreeLibrary(module);

    DWORD unused = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(hostPath().c_str(), &unused);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(hostPath().c_str(), 0, size, block.data()));
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"FileDescription", L"Orvanta"},     {L"ProductName", L"Orvanta"},
        {L"CompanyName", L"Tavinor"},         {L"FileVersion", L"1.0.0+1"},
        {L"ProductVersion", L"1.0.0+1"},      {L"InternalName", L"orvanta"},
        {L"OriginalFilename", L"orvanta.exe"}};
    for (const auto& [name, value] : expected) EXPECT_EQ(versionString(block, name), value) << name;
}

}  // namespace
